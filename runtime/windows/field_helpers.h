// Window-level helpers on fields that the bars, the property engine and the
// tables share: a top bar docked across its window, an edit's font changed
// without losing its margins, a table's vertical scroll bar moved or given
// its range, an option group's current option, and the name area of a
// field's descriptor.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Places the field's control at its left and top docking margins, as wide
// as its window's client area less the left and right margins and `height`
// less the top margin high, shown; the field's rectangle is read back from
// the control.
void CHAMP_vAncreHaut(CHAMPOBJET* field, int height);
// Gives the edit control the font (not redrawn) and keeps its left and
// right margins.
void SAISIE_vSetPoliceMarges(win::HWND edit, win::HFONT font);
// Scrolls the window to a table's row through its vertical scroll bar, the
// table not modifiable meanwhile; nothing when the bar is there already or
// the table has none.
void TABLE_vSetPositionVerticale(FENCONTEXTE* window, CHAMPOBJET* table, int row);
// A new maximum of the table's vertical scroll bar (not below its minimum),
// the table not modifiable meanwhile.
void TABLE_vSetMaxVertical(CHAMPOBJET* table, int maximum);
// The current option word of an option group's descriptor; 0 without one.
std::uint16_t CHAMP_nGetDescMot(const CHAMPOBJET* field);
// The 261-byte text area of a field's descriptor (its name or text), made
// when the descriptor has none or a smaller one; null when it cannot be.
char* CHAMP_pszZoneNom(CHAMPOBJET* field);
// Copies at most 260 characters of the text into that area, terminated.
void CHAMP_vCopieNom(CHAMPOBJET* field, const char* text);

// Room of a descriptor's name area.
constexpr std::size_t kTailleZoneNom = 261;

} // namespace qx
