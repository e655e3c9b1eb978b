// Small routines the window procedures call: the item height of owner-drawn
// lists and combos, a field's own mouse cursor, and a window's text read
// into the shared text block.
#pragma once

#include "win/owner_draw.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// WM_MEASUREITEM of list boxes and combo boxes: the item height of the field
// of the control id when it has one; 14 for a control that is no field of the
// window. TRUE when it gave a height; other control types are left alone.
win::BOOL CHAMP_bMesureElement(FENCONTEXTE* window, win::MEASUREITEMSTRUCT* measure);
// Sets the field's own cursor: TRUE when it has one.
win::BOOL CHAMP_bAppliqueCurseur(const CHAMPOBJET* field);
// The text of a window in the shared text block, grown to hold it (never
// shrunk); empty without a handle or before the block exists.
const char* FEN_pszGetTexte(win::HWND window);

// TRUE when a field may take input: none of the unavailability bits (hidden,
// greyed, inactive, reserved), or the read-only bit. A table without row 0
// takes none unless its description lets an empty table take input.
win::BOOL CHAMP_bSaisissable(const CHAMPOBJET* field);

// Moves an option group's current option to its requested one: with one
// choice among the options the old option's mark is turned over; the
// requested option takes the requested state. Each control changed is
// invalidated when visible; answers the last invalidation's answer (FALSE
// for an option index that is no option of the group).
win::BOOL CHAMP_nSelectOption(FENCONTEXTE* window, std::uint8_t* group_descriptor);

} // namespace qx
