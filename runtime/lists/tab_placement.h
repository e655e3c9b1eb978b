// Placing a field on a tab field's item or on a pane pseudo-field: the
// holder's ring of placed fields, in the order of placement.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

// Gives a field placed on a tab field its item N (-1: none of its items):
// shown by its own state when N is the tab's front item and `show` is set,
// else its state stored and its windows kept hidden; FALSE when the tab
// field has no item N.
win::BOOL ONGLET_bPlaceSurItem(CHAMPOBJET* field, CHAMPOBJET* tab, int item, win::BOOL show);
// Places the field on its holder (a tab field's item N, or a pane
// pseudo-field, whose state the field then shows through): appended to the
// holder's ring (unless already on it), the holder kept as the field's
// container and its name as the field's pane name. FALSE for a tab field as
// the field, and for an item a tab field does not have.
win::BOOL ONGLET_AttacheChamp(CHAMPOBJET* field, CHAMPOBJET* holder, int item, win::BOOL show);

// The state a field placed on a tab field shows: invisible (1) when its item
// is not the front one, else the tab field's state with the front item's
// and the field's own.
std::uint8_t ONGLET_nGetEtatChampPlace(const CHAMPOBJET* field);

} // namespace qx
