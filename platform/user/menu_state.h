// The menu module's records: menus and their items, named by 32-bit
// handles. Private to platform/user.
#pragma once

#include "win/gdi_types.h"
#include "win/menu.h"

#include <string>
#include <vector>

namespace win::user {

struct MenuItem {
    UINT flags = 0;   // MF_* type and state bits, MF_POPUP for a submenu
    UINT id = 0;      // the command id (0 for a popup item)
    HMENU sub = 0;    // the submenu of a popup item
    std::string text; // with its "&" mnemonic marks
    ULONG_PTR data = 0; // item data (owner-drawn items; the window of HBMMENU_SYSTEM)
    HBITMAP bitmap = 0; // an MF_BITMAP item's bitmap, or an HBMMENU_* value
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

// An open popup menu: its window, the items' rectangles (client
// coordinates), the selected item (-1 for none), the window told.
struct OpenPopup {
    HMENU menu = 0;
    HWND hwnd = 0;
    HWND owner = 0;
    std::vector<RECT> rects;
    int selected = -1;
};

// The outermost popup being tracked (nullptr when no menu is open), and
// the open popup shown in a window.
OpenPopup* open_popup();
OpenPopup* open_popup_of(HWND hwnd);
// The screen rectangle of an item of an open popup menu; false when the
// menu is not open or has no such item.
bool open_item_rect(HMENU menu, UINT position, RECT* rect);
// Measures the items (WM_MEASUREITEM to the owner for owner-drawn ones)
// and answers the size of the popup window.
SIZE layout_popup(OpenPopup& p);
// The class of popup menu windows ("#32768").
LRESULT popup_menu_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Opens a popup menu at (x, y) and runs its loop; answers the chosen
// command, 0 for none. `enter_wparam` is WM_ENTERMENULOOP's (TRUE for
// TrackPopupMenu), `init_menu` the menu of WM_INITMENU (0 for the popup
// itself), `popup_lparam` WM_INITMENUPOPUP's.
struct TrackRequest {
    HMENU menu;
    UINT flags;
    int x, y;
    HWND owner;
    WPARAM enter_wparam;
    HMENU init_menu;
    LPARAM popup_lparam;
};
UINT run_popup(const TrackRequest& rq);

// A menu session of the bar: WM_ENTERMENULOOP and WM_INITMENU at its start,
// the closing WM_MENUSELECT and WM_EXITMENULOOP at its end, and between them
// the popups of its items, each tracked until an item is chosen, the menu
// is closed, or the user goes to another item of the bar: with Left or
// Right (`bar_step` -1 or 1) or with the pointer (`bar_item`).
void begin_menu_loop(HWND owner, WPARAM enter_wparam, HMENU init_menu);
void end_menu_loop(HWND owner, WPARAM enter_wparam);
struct PopupResult {
    UINT chosen = 0;
    int bar_step = 0;
    int bar_item = -1;
};
PopupResult track_bar_popup(HMENU menu, int x, int y, HWND owner, int bar_index);
// The item of the window's menu bar under a screen point, or -1.
int bar_item_at_point(HWND hwnd, POINT screen);

// Shared drawing helpers of the bar and the popups.
HFONT menu_font();
// The item text as shown, up to a tab (the accelerator text follows it).
std::string shown_text(const std::string& text);
// The character after the single "&" of a text, upper-cased; 0 without one.
unsigned char mnemonic_of(const std::string& text);
unsigned char upper_char(unsigned char c);

} // namespace win::user
