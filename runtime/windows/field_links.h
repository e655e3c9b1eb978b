// The pass over a window's field ring that resolves what the description
// gives by name: each field's two neighbour links, its mouse cursor, its
// group and the tab pane it lies on. Groups and panes that no field defines
// become pseudo-fields (field objects without a control) on the window's
// rings of groups and of panes.
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;

// Types of the pseudo-fields.
namespace pseudo_champ {
constexpr std::int16_t Groupe = 14, Volet = 22;
}

// The pass over a field ring (the window's, or a table's columns), see the
// source. `mode` 0 hides the fields it places on panes. FALSE when a pane
// pseudo-field cannot be made.
win::BOOL ONGLET_bCreeVolets(CHAMPOBJET* head, int mode);
// Without a name, the window's field "#ONGLET" when it exists; otherwise a
// new pane pseudo-field of that name (or "#ONGLET") at the tail of the
// window's pane ring, its name entered among the window's field names.
// Null when memory runs out.
CHAMPOBJET* ONGLET_bVoletNom(CHAMPOBJET* pane_ring, const char* name);
// TRUE unless the filter is on and the field lies on another pane than the
// filter names.
win::BOOL ONGLET_bFiltreVolet(const CHAMPOBJET* field, const char* filter, win::BOOL on);
// The name of the pane a field lies on (its creation parameters' tab name),
// "" when none.
const char* ONGLET_pszNomVolet(const CHAMPOBJET* field);

} // namespace qx
