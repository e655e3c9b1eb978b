// The menu bar: the client area it takes, its items' rectangles, its
// drawing in the classic look (checked on a screenshot), the system menu.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/gdi.h"
#include "win/last_error.h"
#include "win/menu.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"
#include "win/user_errors.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace win;
namespace be = win::backend;

namespace {

// GetSysColor answers a COLORREF with red in the low byte, while the screen pixels read here hold
// red in the high byte: the last test expects 0xFF0000 for RGB(255, 0, 0). Colours must go through
// pixel_of before they are compared with screen_pixel.
std::uint32_t color(int index) { return pixel_of(GetSysColor(index)); }

// The tests rely on the positions: 0 is a popup item, 1 a plain command, 2 a grayed one. Each call
// builds new menus, so no two windows in these tests share one.
HMENU sample_bar() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(bar, MF_POPUP, file, "&File");
    AppendMenuA(bar, MF_STRING, 200, "&Edit");
    AppendMenuA(bar, MF_STRING | MF_GRAYED, 300, "&Help");
    return bar;
}

int client_height(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r.bottom;
}

// Counts the pixels of a colour inside a screen rectangle.
int count_pixels(const RECT& r, std::uint32_t c) {
    int n = 0;
    // Right and bottom are excluded, as is usual for a RECT, so two items that share an edge never
    // count each other's pixels.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += be::screen_pixel(x, y) == c;
    return n;
}

} // namespace

TEST(MenuBar, TakesItsHeightFromTheClientArea) {
    HWND plain = test::top_window("plain");
    HMENU bar = sample_bar();
    // Here the menu is given at creation, while the plain window gets its own later through
    // SetMenu. The comparison of heights holds only while test::top_window's default window has
    // the same outer height and frame as this one.
    HWND with = CreateWindowExA(0, test::log_class(), "with", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                100, 300, 200, 0, bar, 0, nullptr);
    ASSERT_NE(with, 0u);
    EXPECT_EQ(GetMenu(with), bar);
    EXPECT_EQ(client_height(with), client_height(plain) - GetSystemMetrics(SM_CYMENU));
    // SetMenu adds and removes the bar on a window that is already there.
    ASSERT_TRUE(SetMenu(plain, sample_bar()));
    EXPECT_EQ(client_height(plain), client_height(with));
    // Cleared so that the WM_NCCALCSIZE looked for below can only come from taking the bar away,
    // not from creating the window.
    test::log().clear();
    ASSERT_TRUE(SetMenu(with, 0));
    EXPECT_EQ(GetMenu(with), 0u);
    // The roles are now swapped: the plain window has a bar and this one has none, so the
    // difference changes sign.
    EXPECT_EQ(client_height(with), client_height(plain) + GetSystemMetrics(SM_CYMENU));
    EXPECT_FALSE(test::log().of({WM_NCCALCSIZE}).empty());
    EXPECT_TRUE(IsMenu(bar)) << "SetMenu leaves the old menu alive";
    EXPECT_TRUE(DrawMenuBar(plain));
    EXPECT_FALSE(DrawMenuBar(with)) << "no bar to draw";
}

TEST(MenuBar, RefusedToChildWindowsAndBadMenus) {
    HWND top = test::top_window("top");
    HWND child = test::child_window(top, 5, 0, 0, 50, 50);
    // Reset first, so that the code read after the call must have been set by SetMenu itself.
    SetLastError(0);
    // For a child window the menu argument of CreateWindowExA means a child identifier, so there
    // is no place for a menu bar.
    EXPECT_FALSE(SetMenu(child, sample_bar()));
    EXPECT_EQ(GetLastError(), ERROR_CHILD_WINDOW_MENU);
    HMENU gone = CreateMenu();
    DestroyMenu(gone);
    SetLastError(0);
    EXPECT_FALSE(SetMenu(top, gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
}

TEST(MenuBar, ItemRectanglesLineUpUnderTheCaption) {
    HMENU bar = sample_bar();
    HWND h = CreateWindowExA(0, test::log_class(), "bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                             100, 300, 200, 0, bar, 0, nullptr);
    RECT wr;
    GetWindowRect(h, &wr);
    // The client area's top left corner in screen coordinates, the same coordinates
    // GetMenuItemRect answers in.
    POINT origin = test::screen_point(h, 0, 0);
    RECT r[3];
    for (UINT i = 0; i < 3; ++i)
        ASSERT_TRUE(GetMenuItemRect(h, bar, i, &r[i]));
    EXPECT_EQ(r[0].left, wr.left + 4) << "inside the sizing frame";
    // Going down from the window's top: 4 pixels of frame, then the caption, then the bar. The
    // bar's bottom must then meet the client area with no gap.
    EXPECT_EQ(r[0].top, wr.top + 4 + GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(r[0].bottom, origin.y) << "the bar ends where the client area begins";
    EXPECT_EQ(r[0].bottom - r[0].top, GetSystemMetrics(SM_CYMENU));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(r[i].left, r[i - 1].right);
        EXPECT_GT(r[i].right, r[i].left);
    }
    // The bar has positions 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(GetMenuItemRect(h, bar, 3, &r[0]));
    // Each item answers WM_NCHITTEST with HTMENU.
    POINT mid{(r[1].left + r[1].right) / 2, (r[1].top + r[1].bottom) / 2};
    // WM_NCHITTEST takes a screen point packed in lParam, y in the high word and x in the low one.
    // The point is the middle of Edit, well away from any edge.
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, static_cast<LPARAM>((mid.y << 16) | mid.x)), HTMENU);
}

TEST(MenuBar, DrawnInTheClassicLookOnAScreenshot) {
    HMENU bar = sample_bar();
    HWND h = CreateWindowExA(0, test::log_class(), "Menu bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             40, 40, 320, 160, 0, bar, 0, nullptr);
    ASSERT_TRUE(be::screenshot_window(h, "menu_bar.png"));
    std::ifstream png("menu_bar.png", std::ios::binary);
    char sig[8] = {};
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the three
    // characters from index 1.
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    RECT r[3];
    for (UINT i = 0; i < 3; ++i)
        GetMenuItemRect(h, bar, i, &r[i]);
    // The strip in the menu colour, to the right of the last item too.
    RECT wr;
    GetWindowRect(h, &wr);
    // Ten pixels in from the window's right edge lies past Help but still inside the frame, so
    // this pixel belongs to the bar and to no item.
    EXPECT_EQ(be::screen_pixel(wr.right - 10, r[0].top + 2), color(COLOR_MENU));
    EXPECT_EQ(be::screen_pixel(r[0].left + 1, r[0].top + 1), color(COLOR_MENU));
    // Enabled items' text in the menu text colour, the grayed item's in gray.
    EXPECT_GT(count_pixels(r[0], color(COLOR_MENUTEXT)), 10);
    EXPECT_GT(count_pixels(r[1], color(COLOR_MENUTEXT)), 10);
    // A count of zero, and not just a low one, shows that the grayed text is drawn in no part with
    // the normal colour. The test needs the two system colours to differ.
    EXPECT_EQ(count_pixels(r[2], color(COLOR_MENUTEXT)), 0);
    EXPECT_GT(count_pixels(r[2], color(COLOR_GRAYTEXT)), 10);
    // The client area below the bar in the class background.
    POINT c = test::screen_point(h, 5, 5);
    EXPECT_EQ(be::screen_pixel(c.x, c.y), color(COLOR_WINDOW));
    // Changing an item's state shows once the bar is drawn again.
    EnableMenuItem(bar, 200, MF_BYCOMMAND | MF_GRAYED);
    // The rectangles read earlier are used again after this, which relies on graying an item
    // leaving its size and place alone.
    DrawMenuBar(h);
    EXPECT_EQ(count_pixels(r[1], color(COLOR_MENUTEXT)), 0);
    EXPECT_GT(count_pixels(r[1], color(COLOR_GRAYTEXT)), 10);
}

TEST(MenuBar, SystemMenuIsACopyPerWindow) {
    HWND a = test::top_window("a");
    HWND b = test::top_window("b");
    HMENU ma = GetSystemMenu(a, FALSE);
    HMENU mb = GetSystemMenu(b, FALSE);
    ASSERT_TRUE(IsMenu(ma));
    EXPECT_NE(ma, mb);
    // Asking again without revert must not make a second copy, or edits made through the first
    // handle would be lost.
    EXPECT_EQ(GetSystemMenu(a, FALSE), ma) << "the same copy again";
    EXPECT_EQ(GetMenuItemCount(ma), 7);
    // The 0 at index 5 is the separator before Close, which has no command of its own but still
    // takes a position.
    const UINT ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetMenuItemID(ma, i), ids[i]) << i;
    char text[32];
    GetMenuStringA(ma, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Close\tAlt+F4");
    // The whole state is compared, not one masked bit, so a check mark or any other flag on the
    // item would fail here too.
    EXPECT_EQ(GetMenuState(ma, SC_RESTORE, MF_BYCOMMAND), MF_GRAYED) << "not minimised nor maximised";
    EXPECT_EQ(GetMenuState(ma, SC_MAXIMIZE, MF_BYCOMMAND), MF_ENABLED);
    // The copy is the window's own to edit; revert drops it.
    DeleteMenu(ma, SC_SIZE, MF_BYCOMMAND);
    EXPECT_EQ(GetMenuItemCount(mb), 7);
    // With TRUE the call answers no handle. It drops the edited copy, so the old handle dies, and
    // the next plain call builds a new menu with all 7 items, Size among them.
    EXPECT_EQ(GetSystemMenu(a, TRUE), 0u);
    EXPECT_FALSE(IsMenu(ma));
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(a, FALSE)), 7);
    // The style has no WS_SYSMENU, so there is no system menu to copy.
    HWND nosys = test::top_window("n", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetSystemMenu(nosys, FALSE), 0u);
}

TEST(MenuBar, OwnerDrawnItemsAreMeasuredAndDrawnByTheWindow) {
    HMENU bar = CreateMenu();
    // With MF_OWNERDRAW the last argument is not text but a value kept for the owner. It comes
    // back as itemData when the item is measured.
    AppendMenuA(bar, MF_OWNERDRAW, 9, reinterpret_cast<LPCSTR>(0x99));
    AppendMenuA(bar, MF_STRING, 10, "&Next");
    int drawn = 0;
    // Set before the window is created, because the bar has to be measured to be laid out. Setting
    // handled makes the hook's return value the answer to the message.
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            EXPECT_EQ(mi->itemData, 0x99u);
            mi->itemWidth = 50;
            mi->itemHeight = 19;
            handled = true;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            EXPECT_EQ(d->CtlType, ODT_MENU);
            EXPECT_EQ(d->itemID, 9u);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(d->hDC, &d->rcItem, red);
            DeleteObject(red);
            ++drawn;
            handled = true;
            return TRUE;
        }
        return 0;
    };
    HWND h = CreateWindowExA(0, test::log_class(), "od", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                             300, 150, 0, bar, 0, nullptr);
    RECT r0, r1;
    ASSERT_TRUE(GetMenuItemRect(h, bar, 0, &r0));
    ASSERT_TRUE(GetMenuItemRect(h, bar, 1, &r1));
    // The width is exactly the 50 the hook answered, with no padding added, and the next item
    // starts right after it.
    EXPECT_EQ(r0.right - r0.left, 50);
    EXPECT_EQ(r1.left, r0.right);
    // 25 and 9 are about half of the measured 50 by 19, so the pixel read is in the middle of the
    // red fill.
    EXPECT_EQ(be::screen_pixel(r0.left + 25, r0.top + 9), 0xFF0000u);
    EXPECT_GT(drawn, 0);
    // The hook holds a reference to the local counter, so it must be gone before the test returns.
    test::log().hook = nullptr;
}
