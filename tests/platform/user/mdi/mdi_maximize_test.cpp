// A maximised MDI child: it covers the client with its frame outside, its
// system menu and buttons go on the frame's menu bar, the frame's caption
// names it, and the state passes to the next child activated.
#include "mdi_fixture.h"

#include "win/gdi.h"
#include "win/syscolors.h"

using namespace win;
namespace be = win::backend;
using test::log;
using test::MdiFrame;

namespace {

// Maximises children through messages, ShowWindow and simulated input, then checks the frame's
// menu bar, its caption and the children's rectangles. Each test builds its own MdiFrame, whose
// bar starts with two items, File and Window. While a child is maximised the bar holds six, with
// the system menu in front and three buttons behind, so the item count tells whether the
// decorations are on. Tests that use the mouse take positions from bar_item and pump the queue
// before looking at the result.
std::uint32_t color(int index) { return pixel_of(GetSysColor(index)); }

// GetMenuItemRect answers in screen coordinates, which is what be::click and be::screen_pixel are
// given. If the call fails, the rectangle stays all zero.
RECT bar_item(MdiFrame& f, int pos) {
    RECT r{};
    GetMenuItemRect(f.frame, f.bar, static_cast<UINT>(pos), &r);
    return r;
}

// Six is one system menu, the frame's own two popups and three buttons. A failed ASSERT_EQ leaves
// only this helper, so the calling test still runs on.
void expect_decorated_for(MdiFrame& f, HWND child) {
    ASSERT_EQ(GetMenuItemCount(f.bar), 6);
    EXPECT_EQ(GetSubMenu(f.bar, 0), GetSystemMenu(child, FALSE)) << "the child's system menu first";
    EXPECT_TRUE(GetMenuState(f.bar, 0, MF_BYPOSITION) & MF_BITMAP);
    EXPECT_EQ(GetSubMenu(f.bar, 1), f.file);
    EXPECT_EQ(GetMenuItemID(f.bar, 3), SC_MINIMIZE);
    EXPECT_EQ(GetMenuItemID(f.bar, 4), SC_RESTORE);
    EXPECT_EQ(GetMenuItemID(f.bar, 5), SC_CLOSE);
}

} // namespace

TEST(MdiMaximize, TheChildCoversTheClientAndDecoratesTheFrame) {
    MdiFrame f;
    f.child("One");
    HWND two = f.child("Two");
    SendMessageA(f.client, WM_MDIMAXIMIZE, two, 0);
    EXPECT_TRUE(IsZoomed(two));
    BOOL maximized = FALSE;
    EXPECT_EQ(f.active(&maximized), two);
    EXPECT_TRUE(maximized);
    RECT cr{};
    GetClientRect(two, &cr);
    EXPECT_EQ(cr.right, f.client_size().cx);
    EXPECT_EQ(cr.bottom, f.client_size().cy);
    RECT wr = f.rect_in_client(two);
    EXPECT_EQ(wr.left, -4);
    // The 23 are the same 4 of frame as on the left plus 19 of caption.
    EXPECT_EQ(wr.top, -23) << "frame and caption above the client";
    EXPECT_EQ(f.frame_text(), "Frame - [Two]");
    expect_decorated_for(f, two);
    // The buttons sit at the right end of the bar.
    RECT close = bar_item(f, 5), frame_rect{};
    GetWindowRect(f.frame, &frame_rect);
    // Counting from the frame's right edge, 4 is its border and 2 a gap after the last button.
    EXPECT_EQ(close.right, frame_rect.right - 4 - 2);
    // Its new title shows in the frame's caption.
    SetWindowTextA(two, "Second");
    EXPECT_EQ(f.frame_text(), "Frame - [Second]");
    // The frame's own title changes under it.
    SetWindowTextA(f.frame, "App");
    EXPECT_EQ(f.frame_text(), "App - [Second]");
}

TEST(MdiMaximize, TheBarButtonsArePaintedAsCaptionBoxes) {
    MdiFrame f;
    HWND one = f.child("One");
    ShowWindow(one, SW_MAXIMIZE);
    RECT restore = bar_item(f, 4);
    ASSERT_EQ(restore.right - restore.left, 16);
    // Centring 14 in 19 leaves 5 over, and half of that rounds down to 2.
    int top = restore.top + 2; // 14 high in the 19 of the bar
    EXPECT_EQ(be::screen_pixel(restore.left, top), color(COLOR_3DLIGHT)) << "the raised edge";
    EXPECT_EQ(be::screen_pixel(restore.left + 3, top + 3), color(COLOR_BTNFACE));
    // The middle of a box 14 high is 7 below its top, so cy - 4 is the box's fourth row.
    int cx = (restore.left + restore.right) / 2, cy = top + 7;
    EXPECT_EQ(be::screen_pixel(cx, cy - 4), color(COLOR_BTNTEXT)) << "the restore glyph";
    RECT close = bar_item(f, 5);
    int ccx = (close.left + close.right - 2) / 2 + 1;
    EXPECT_EQ(be::screen_pixel(ccx, cy), color(COLOR_BTNTEXT)) << "the centre of the cross";
    // The system item shows an icon, not the bar's colour alone.
    RECT sys = bar_item(f, 0);
    // Counts the pixels that differ from the menu colour. Asking for more than 20 keeps a few
    // stray ones from passing for an icon.
    int other = 0;
    for (int y = sys.top; y < sys.bottom; ++y)
        for (int x = sys.left; x < sys.right; ++x)
            other += be::screen_pixel(x, y) != color(COLOR_MENU);
    EXPECT_GT(other, 20);
}

TEST(MdiMaximize, ActivatingAnotherChildMaximisesItInstead) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    ShowWindow(two, SW_MAXIMIZE);
    // Two was created last and is active, so this really switches children. The maximised state
    // moves with the activation, and Two must lose it.
    SendMessageA(f.client, WM_MDIACTIVATE, one, 0);
    EXPECT_TRUE(IsZoomed(one));
    EXPECT_FALSE(IsZoomed(two));
    EXPECT_EQ(f.active(), one);
    EXPECT_EQ(f.frame_text(), "Frame - [One]");
    expect_decorated_for(f, one);
    // A new child comes maximised too.
    HWND three = f.child("Three");
    EXPECT_TRUE(IsZoomed(three));
    EXPECT_FALSE(IsZoomed(one));
    EXPECT_EQ(f.active(), three);
    expect_decorated_for(f, three);
}

TEST(MdiMaximize, TheRestoreButtonOnTheBarRestoresTheChild) {
    MdiFrame f;
    HWND one = f.child("One");
    // Taken before maximising, to compare with the place the child returns to.
    RECT normal = f.rect_in_client(one);
    SendMessageA(f.client, WM_MDIMAXIMIZE, one, 0);
    RECT restore = bar_item(f, 4);
    be::click((restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2);
    test::pump();
    EXPECT_FALSE(IsZoomed(one));
    RECT now = f.rect_in_client(one);
    EXPECT_EQ(now.left, normal.left);
    EXPECT_EQ(now.right, normal.right);
    EXPECT_EQ(GetMenuItemCount(f.bar), 2) << "the decorations are taken off";
    EXPECT_EQ(GetSubMenu(f.bar, 0), f.file);
    EXPECT_EQ(f.frame_text(), "Frame");
    // Starts as TRUE so that the check below proves the client wrote FALSE into it.
    BOOL maximized = TRUE;
    EXPECT_EQ(f.active(&maximized), one);
    EXPECT_FALSE(maximized);
}

TEST(MdiMaximize, TheSystemMenuOnTheBarSendsItsCommandsToTheChild) {
    MdiFrame f;
    HWND one = f.child("One");
    f.child("Two");
    SendMessageA(f.client, WM_MDIACTIVATE, one, 0);
    SendMessageA(f.client, WM_MDIMAXIMIZE, one, 0);
    RECT sys = bar_item(f, 0);
    // Leaves only what the click and the key cause in the log.
    log().clear();
    // The click opens the system menu from the bar, and the key then picks Close by its mnemonic.
    be::click(sys.left + 5, sys.top + 5);
    be::key_press('C'); // &Close
    test::pump();
    EXPECT_FALSE(IsWindow(one));
    bool sent = false;
    // The log mixes messages of several windows, so both the receiver and the command have to
    // match.
    for (auto& l : log().of({WM_SYSCOMMAND}))
        sent |= l.hwnd == one && l.wparam == SC_CLOSE;
    EXPECT_TRUE(sent);
    // The next child takes the maximised state over.
    HWND two = f.active();
    EXPECT_TRUE(IsZoomed(two));
    expect_decorated_for(f, two);
    EXPECT_EQ(f.frame_text(), "Frame - [Two]");
    // The last one gone, the bar and caption are the frame's own again.
    SendMessageA(f.client, WM_MDIDESTROY, two, 0);
    EXPECT_EQ(GetMenuItemCount(f.bar), 2);
    EXPECT_EQ(f.frame_text(), "Frame");
}

TEST(MdiMaximize, SetMenuMovesTheDecorationsAndTheWindowList) {
    MdiFrame f;
    HWND one = f.child("One");
    ShowWindow(one, SW_MAXIMIZE);
    HMENU bar2 = CreateMenu();
    HMENU win2 = CreatePopupMenu();
    AppendMenuA(win2, MF_STRING, 300, "&Tile");
    AppendMenuA(bar2, MF_POPUP, win2, "&Windows");
    // The message answers the bar it replaced.
    EXPECT_EQ(static_cast<HMENU>(SendMessageA(f.client, WM_MDISETMENU, bar2, win2)), f.bar);
    EXPECT_EQ(GetMenu(f.frame), bar2);
    EXPECT_EQ(GetMenuItemCount(f.bar), 2) << "the old bar is left as it was";
    EXPECT_EQ(GetMenuItemCount(f.window_menu), 1);
    // One item of its own plus the four decorations.
    EXPECT_EQ(GetMenuItemCount(bar2), 5);
    EXPECT_EQ(GetSubMenu(bar2, 0), GetSystemMenu(one, FALSE));
    // Tile, a separator and the entry for the one child, which is therefore at position 2.
    ASSERT_EQ(GetMenuItemCount(win2), 3);
    EXPECT_EQ(test::menu_text(win2, 2), "&1 One");
    EXPECT_EQ(static_cast<HMENU>(SendMessageA(f.client, WM_MDIREFRESHMENU, 0, 0)), bar2);
    // A value that is no menu handle is refused with 0, and the current bar stays in place.
    EXPECT_EQ(SendMessageA(f.client, WM_MDISETMENU, 0xBAD, 0), 0);
    EXPECT_EQ(GetMenu(f.frame), bar2);
}

TEST(MdiMaximize, MaximisedChildrenDoNotMoveAndFollowTheClientSize) {
    MdiFrame f;
    HWND one = f.child("One");
    SendMessageA(f.client, WM_MDIMAXIMIZE, one, 0);
    RECT before = f.rect_in_client(one);
    // SC_MOVE normally starts a modal move loop; for a maximised child it has to return at once.
    EXPECT_EQ(SendMessageA(one, WM_SYSCOMMAND, SC_MOVE, 0), 0);
    MoveWindow(f.client, 0, 0, 400, 300, TRUE);
    RECT cr{};
    GetClientRect(one, &cr);
    EXPECT_EQ(cr.right, 400);
    EXPECT_EQ(cr.bottom, 300);
    // The child's frame still lies outside the client after the resize, so its left edge has not
    // moved.
    EXPECT_EQ(f.rect_in_client(one).left, before.left);
    // Minimised from maximised, it comes back maximised with its decorations.
    SendMessageA(one, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(GetMenuItemCount(f.bar), 2);
    EXPECT_EQ(f.frame_text(), "Frame");
    SendMessageA(one, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsZoomed(one));
    EXPECT_EQ(GetMenuItemCount(f.bar), 6);
}

TEST(MdiMaximize, DestroyingTheFrameDestroysItsMenu) {
    MdiFrame f;
    HWND one = f.child("One");
    ShowWindow(one, SW_MAXIMIZE);
    // Only the frame is destroyed here; the client and the menus have to go with it. The fixture's
    // destructor then finds no window left to destroy.
    DestroyWindow(f.frame);
    EXPECT_FALSE(IsWindow(f.client));
    EXPECT_FALSE(IsMenu(f.bar));
    EXPECT_FALSE(IsMenu(f.window_menu));
}

TEST(MdiMaximize, ArrangingRestoresTheMaximisedChildFirst) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    ShowWindow(two, SW_MAXIMIZE);
    SendMessageA(f.client, WM_MDICASCADE, 0, 0);
    EXPECT_FALSE(IsZoomed(two));
    EXPECT_EQ(GetMenuItemCount(f.bar), 2);
    // The cascade puts One at the origin and the active child, Two, one step of 22 further in.
    EXPECT_EQ(f.rect_in_client(two).left, 22);
    EXPECT_EQ(f.rect_in_client(one).left, 0);
    // WM_MDIRESTORE restores a maximised child without arranging.
    SendMessageA(f.client, WM_MDIMAXIMIZE, one, 0);
    EXPECT_TRUE(IsZoomed(one));
    SendMessageA(f.client, WM_MDIRESTORE, one, 0);
    EXPECT_FALSE(IsZoomed(one));
    // One returns to the place the cascade gave it, which shows that its normal position outlived
    // the maximising.
    EXPECT_EQ(f.rect_in_client(one).left, 0);
}

TEST(MdiMaximize, AltMinusOpensTheActiveChildsSystemMenu) {
    constexpr int vk_minus = 0xBD;
    // Each pass needs a fresh frame, since the Close command destroys the child.
    for (bool maximized : {false, true}) {
        MdiFrame f;
        f.child("One");
        HWND two = f.child("Two");
        if (maximized)
            ShowWindow(two, SW_MAXIMIZE);
        // Creating and maximising the children is kept out of the log, so the single
        // WM_INITMENUPOPUP expected below belongs to Alt+minus.
        log().clear();
        be::key(VK_MENU, true);
        be::key_press(vk_minus);
        // Alt is up again before C is pressed, so the menu must stay open through the release.
        be::key(VK_MENU, false);
        be::key_press('C'); // &Close
        test::pump();
        EXPECT_FALSE(IsWindow(two)) << maximized;
        auto init = log().of({WM_INITMENUPOPUP});
        ASSERT_EQ(init.size(), 1u) << maximized;
        DestroyWindow(f.frame);
    }
}

TEST(MdiMaximize, DestroyingTheClientGivesTheFrameItsOwnBarAndCaption) {
    MdiFrame f;
    HWND one = f.child("One");
    f.child("Two");
    ShowWindow(one, SW_MAXIMIZE);
    // The frame outlives its client here, so it has to drop both the decorations and the window
    // list. The window menu shrinks from Cascade, a separator and two children to Cascade alone.
    DestroyWindow(f.client);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_EQ(GetMenuItemCount(f.bar), 2);
    EXPECT_EQ(GetMenuItemCount(f.window_menu), 1);
    EXPECT_EQ(f.frame_text(), "Frame");
    EXPECT_TRUE(IsMenu(f.bar));
}
