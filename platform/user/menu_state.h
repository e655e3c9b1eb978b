// The menu module's records: menus and their items, named by 32-bit
// handles. Private to platform/user.
#pragma once

#include "win/menu.h"

#include <string>
#include <vector>

namespace win::user {

struct MenuItem {
    UINT flags = 0;   // MF_* type and state bits, MF_POPUP for a submenu
    UINT id = 0;      // the command id (0 for a popup item)
    HMENU sub = 0;    // the submenu of a popup item
    std::string text; // with its "&" mnemonic marks
    ULONG_PTR data = 0; // item data (owner-drawn items)
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
    HWND owner = 0; // the window whose bar it is
};

// The live menu of a handle, or nullptr (the checked form sets
// ERROR_INVALID_MENU_HANDLE).
Menu* find_menu(HMENU menu);
Menu* checked_menu(HMENU menu);

// The item named by position or command (searching submenus for a
// command); `owner` receives the menu that holds it.
MenuItem* find_item(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr);

} // namespace win::user
