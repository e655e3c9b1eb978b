// The pop-up edit menu that fields share: cut, copy, paste, insert and
// delete, enabled by the field's kind and what the clipboard holds; an item
// chosen is sent to the field's control, then posted as the field's event.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The edit menu's private message to a field's control: the action code in
// wParam (1 cut, 2 copy, 3 paste, 4 insert, 5 delete), the argument in
// lParam; a zero answer refuses.
constexpr win::UINT kMsgActionEdition = 1530;

// Start-up member: the menu of a previous start released; the menu itself
// is made with the captions of the edition when it is first needed (a beep
// when it cannot be).
win::BOOL MENU_bCreeMenuEdition();
void MENU_vDetruitMenuEdition();
// The pop-up context: the field a pop-up opens for and where; FALSE when
// none is recorded.
void MENU_vSetContexte(CHAMPOBJET* field, int flag, int x, int y);
win::BOOL MENU_bGetContexte(CHAMPOBJET** field, int* flag, int* x, int* y);
// Enables the items for the field (its kind, the clipboard's content).
void MENU_vPrepareMenuEdition(CHAMPOBJET* field);
// Prepares the menu for the field and shows it at (x, y) of the screen.
void MENU_vAfficheMenuEdition(CHAMPOBJET* field, win::HWND owner, int x, int y);
// A menu command (notification 0, no control) of one of the items, for the
// field of the pop-up context: TRUE when the field's control did it (its
// event then posted).
win::BOOL MENU_bCommandeEdition(FENCONTEXTE* window, std::uint16_t code, win::HWND control, std::uint16_t id);
// The edit menu (made when needed; 0 when it cannot be) and an item's
// command id (row 0 to 4; 0 before the menu is made).
win::HMENU MENU_hMenuEdition();
std::uint16_t MENU_nIdEdition(int row);

} // namespace qx
