// A window's menu bar and the window: the menu still set when the window is
// destroyed goes with it, HiliteMenuItem draws a bar item highlighted, and
// the items of an open popup have a place on the screen.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/gdi.h"
#include "win/last_error.h"
#include "win/menu.h"
#include "win/syscolors.h"

#include <gtest/gtest.h>

using namespace win;
namespace be = win::backend;
using test::log;

namespace {

// Builds real menus and windows, then checks them through handles, item states and single screen
// pixels. Most tests start from the same two-item bar, hung on a visible window by the two helpers
// below, and ask IsMenu or GetMenuState what became of it. Colours are compared as pixels, so a
// system colour goes through the same conversion as the screen before the two are matched. The
// popup test works from inside the menu's own loop, since the items have a rectangle only while it
// is open.
std::uint32_t color(int index) { return pixel_of(GetSysColor(index)); }

// The popup comes back through the parameter because the tests must follow its fate apart from the
// bar's. By position File is 0 and Edit is 1; Edit's command is 200.
HMENU bar_with_popup(HMENU* popup) {
    HMENU bar = CreateMenu();
    *popup = CreatePopupMenu();
    AppendMenuA(*popup, MF_STRING, 101, "&Open");
    AppendMenuA(bar, MF_POPUP, *popup, "&File");
    AppendMenuA(bar, MF_STRING, 200, "&Edit");
    return bar;
}

HWND window_with(HMENU bar) {
    return CreateWindowExA(0, test::log_class(), "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, 0,
                           bar, 0, nullptr);
}

} // namespace

TEST(WindowMenu, DestroyingTheWindowDestroysItsMenu) {
    HMENU popup = 0;
    HMENU bar = bar_with_popup(&popup);
    HWND w = window_with(bar);
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(popup)) << "with its submenus";
}

TEST(WindowMenu, AMenuTakenOffTheWindowOrAChildsIdSurvives) {
    HMENU popup = 0;
    HMENU bar = bar_with_popup(&popup);
    HWND w = window_with(bar);
    HMENU other = CreateMenu();
    // From here the window owns the other menu and the bar belongs to the test again, so the two
    // must fare differently when the window goes.
    SetMenu(w, other);
    // A child's id that happens to be a menu's handle is no menu of it.
    HWND child = test::child_window(w, static_cast<int>(bar), 0, 0, 50, 50);
    ASSERT_EQ(static_cast<HMENU>(GetDlgCtrlID(child)), bar);
    DestroyWindow(child);
    EXPECT_TRUE(IsMenu(bar));
    DestroyWindow(w);
    EXPECT_TRUE(IsMenu(bar)) << "replaced before, so kept";
    EXPECT_TRUE(IsMenu(popup));
    EXPECT_FALSE(IsMenu(other));
    // A window whose menu was destroyed already goes without trouble.
    HMENU gone = CreateMenu();
    HWND w2 = window_with(gone);
    DestroyMenu(gone);
    // Cleared first, so that the check after the destruction can only see an error set by
    // DestroyWindow itself.
    SetLastError(0);
    EXPECT_TRUE(DestroyWindow(w2));
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(WindowMenu, HiliteMenuItemDrawsTheBarItemSunken) {
    HMENU popup = 0;
    HMENU bar = bar_with_popup(&popup);
    HWND w = window_with(bar);
    RECT edit{};
    // The rectangle is in screen coordinates, which lets its corners be read with screen_pixel
    // directly. Right and bottom are exclusive, hence the - 1 for the last pixel inside.
    GetMenuItemRect(w, bar, 1, &edit);
    EXPECT_EQ(be::screen_pixel(edit.left, edit.top), color(COLOR_MENU));
    EXPECT_TRUE(HiliteMenuItem(w, bar, 200, MF_BYCOMMAND | MF_HILITE));
    EXPECT_TRUE(GetMenuState(bar, 1, MF_BYPOSITION) & MF_HILITE);
    EXPECT_EQ(be::screen_pixel(edit.left, edit.top), color(COLOR_3DSHADOW));
    EXPECT_EQ(be::screen_pixel(edit.right - 1, edit.bottom - 1), color(COLOR_3DHILIGHT));
    EXPECT_TRUE(HiliteMenuItem(w, bar, 1, MF_BYPOSITION | MF_UNHILITE));
    EXPECT_FALSE(GetMenuState(bar, 1, MF_BYPOSITION) & MF_HILITE);
    EXPECT_EQ(be::screen_pixel(edit.left, edit.top), color(COLOR_MENU));
    // The refusals in turn: a position past the two items, a command no item has, a bad window and
    // a bad menu.
    EXPECT_FALSE(HiliteMenuItem(w, bar, 7, MF_BYPOSITION | MF_HILITE));
    EXPECT_FALSE(HiliteMenuItem(w, bar, 999, MF_BYCOMMAND | MF_HILITE));
    EXPECT_FALSE(HiliteMenuItem(0xBAD, bar, 0, MF_BYPOSITION | MF_HILITE));
    EXPECT_FALSE(HiliteMenuItem(w, 0xBAD, 0, MF_BYPOSITION | MF_HILITE));
}

TEST(WindowMenu, ItemsOfAnOpenPopupHaveTheirPlace) {
    HWND owner = test::top_window("owner");
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 1, "&One");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, 2, "&Two");
    RECT one{}, sep{}, two{}, none{};
    // Starts as TRUE so that FALSE at the end proves the hook really asked for the missing fourth
    // item.
    BOOL bad = TRUE;
    log().hook = [&](HWND, UINT msg, WPARAM, LPARAM, bool&) -> LRESULT {
        // Only the first selection measures; once one.bottom is set, later WM_MENUSELECT messages
        // leave the rectangles alone.
        if (msg == WM_MENUSELECT && !one.bottom) {
            GetMenuItemRect(owner, m, 0, &one);
            GetMenuItemRect(owner, m, 1, &sep);
            GetMenuItemRect(owner, m, 2, &two);
            bad = GetMenuItemRect(owner, m, 3, &none);
        }
        return 0;
    };
    // Queued beforehand, as TrackPopupMenu returns only after the menu closes: Down selects an
    // item and so triggers the hook, Escape ends the loop.
    be::key_press(VK_DOWN);
    be::key_press(VK_ESCAPE);
    TrackPopupMenu(m, TPM_RETURNCMD, 300, 250, 0, owner, nullptr);
    // The hook refers to locals of this test and must not outlive them.
    log().hook = nullptr;
    EXPECT_EQ(one.left, 303);
    EXPECT_EQ(one.top, 253);
    EXPECT_EQ(one.bottom, 271);
    EXPECT_EQ(sep.bottom - sep.top, 8);
    EXPECT_EQ(two.top, sep.bottom);
    EXPECT_FALSE(bad);
    RECT after{};
    EXPECT_FALSE(GetMenuItemRect(owner, m, 0, &after)) << "closed";
}
