// TrackPopupMenu driven by injected keys and mouse: the messages the owner
// gets, the chosen command posted or answered, mnemonics, WM_MENUCHAR and
// owner-drawn items.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/gdi.h"
#include "win/menu.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"

#include <gtest/gtest.h>

using namespace win;
namespace be = win::backend;
using test::log;

namespace {

// Builds the wParam of WM_MENUSELECT and WM_MENUCHAR: an id, position or character in the low
// word, flags in the high one. lo_hi(0, 0xFFFF) gives 0xFFFF0000, which is sent when the menu
// closes.
constexpr WPARAM lo_hi(UINT lo, UINT hi) { return (static_cast<WPARAM>(hi) << 16) | lo; }

// Open 101, Save 102 (grayed), separator, Close 103, Cl&ear 104
HMENU sample_popup() {
    // The order, the kinds and the flags matter to the tests: they step over the separator, stop
    // on the grayed item, look for the check flag on Close and work out pixel rows from the items
    // above it.
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 101, "&Open");
    AppendMenuA(m, MF_STRING | MF_GRAYED, 102, "&Save\tCtrl+S");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING | MF_CHECKED, 103, "&Close");
    AppendMenuA(m, MF_STRING, 104, "Cl&ear");
    return m;
}

// WM_COMMAND is in the list so that a command sent inside the menu loop would show up as an extra
// entry among the expected messages.
const std::initializer_list<UINT> menu_messages = {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                                   WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND,
                                                   WM_MENUCHAR};

// The WM_COMMAND posted to the owner, taken from the queue (0 without one).
WPARAM posted_command(HWND owner) {
    MSG m;
    // PeekMessageA does not wait, so an empty queue ends the loop. Messages ahead of the command
    // are dispatched as usual; those behind it stay in the queue.
    while (PeekMessageA(&m, owner, 0, 0, PM_REMOVE)) {
        if (m.message == WM_COMMAND)
            return m.wParam;
        DispatchMessageA(&m);
    }
    return 0;
}

} // namespace

TEST(TrackPopupMenu, KeysChooseAnItemWithTheMessageSequence) {
    HWND owner = test::top_window("owner");
    test::pump();
    HMENU m = sample_popup();
    log().clear();
    be::key_press(VK_DOWN); // Open
    be::key_press(VK_DOWN); // Save: grayed, still selectable
    be::key_press(VK_DOWN); // the separator is skipped: Close
    be::key_press(VK_RETURN);
    ASSERT_TRUE(TrackPopupMenu(m, 0, 200, 200, 0, owner, nullptr));
    // The step over the separator leaves no WM_MENUSELECT of its own. The grayed Save does get
    // one, with its state in the flags. None has MF_MOUSESELECT, since keys made the selection.
    std::vector<test::Logged> expected = {
        {owner, WM_ENTERMENULOOP, TRUE, 0},
        {owner, WM_INITMENU, m, 0},
        {owner, WM_INITMENUPOPUP, m, 0},
        {owner, WM_MENUSELECT, lo_hi(101, MF_HILITE), static_cast<LPARAM>(m)},
        {owner, WM_MENUSELECT, lo_hi(102, MF_HILITE | MF_GRAYED), static_cast<LPARAM>(m)},
        {owner, WM_MENUSELECT, lo_hi(103, MF_HILITE | MF_CHECKED), static_cast<LPARAM>(m)},
        {owner, WM_MENUSELECT, lo_hi(0, 0xFFFF), 0},
        {owner, WM_EXITMENULOOP, TRUE, 0},
    };
    EXPECT_EQ(log().of(menu_messages), expected);
    EXPECT_EQ(posted_command(owner), 103u) << "posted after the loop, not sent in it";
    EXPECT_FALSE(IsWindowVisible(FindWindowA("#32768", nullptr)));
}

TEST(TrackPopupMenu, ReturnCmdAnswersInsteadOfPosting) {
    HWND owner = test::top_window("owner");
    HMENU m = sample_popup();
    // With nothing selected yet, Up starts from the bottom of the menu.
    be::key_press(VK_UP); // from the end: Clear
    be::key_press(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 104);
    EXPECT_EQ(posted_command(owner), 0u);
    // Escape closes without a command; Enter on a grayed item chooses nothing.
    be::key_press(VK_DOWN);
    be::key_press(VK_DOWN);
    be::key_press(VK_RETURN);
    // Enter on the grayed Save leaves the menu open, so Escape is still needed to end the call,
    // which then answers 0.
    be::key_press(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
}

TEST(TrackPopupMenu, TheMouseSelectsAndChooses) {
    HWND owner = test::top_window("owner");
    test::pump();
    HMENU m = sample_popup();
    // Items are 18 pixels high below a 3-pixel frame: Open at 3..21,
    // Save 21..39, separator 39..47, Close 47..65.
    log().clear();
    be::mouse_move(320, 310);     // on Open
    be::click(320, 260 + 3 + 18 + 18 + 8 + 9); // on Close
    // The menu's top is at 260, so the click is at y 316, which is 56 below it and in the middle
    // of Close (47..65).
    ASSERT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 260, 0, owner, nullptr), 103);
    auto sel = log().of({WM_MENUSELECT});
    // At least two: the selection of Close and the closing message at the end.
    ASSERT_GE(sel.size(), 2u);
    EXPECT_EQ(sel[0].wparam, lo_hi(103, MF_HILITE | MF_CHECKED | MF_MOUSESELECT));
    // A click on a grayed item leaves the menu open; one outside closes it.
    be::click(320, 260 + 3 + 18 + 9);
    // The first click is at y 290, 30 below the menu's top and so on Save (21..39), which does
    // nothing. Only this second one ends the loop.
    be::click(10, 10);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 260, 0, owner, nullptr), 0);
    // The log was not cleared between the two menus, so it holds one exit from each.
    EXPECT_EQ(log().of({WM_EXITMENULOOP}).size(), 2u);
}

TEST(TrackPopupMenu, MnemonicsChooseAndWmMenuCharAnswersTheRest) {
    HWND owner = test::top_window("owner");
    HMENU m = sample_popup();
    // A letter that matches a command's mnemonic chooses it at once; no Enter follows.
    be::key_press('E'); // Cl&ear
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 104);
    // A letter no item has goes to the owner, whose answer executes item 0.
    log().clear();
    // Messages other than WM_MENUCHAR leave handled untouched and go their usual way.
    log().hook = [](HWND, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (msg != WM_MENUCHAR)
            return 0;
        handled = true;
        return (2 << 16) | 0; // MNC_EXECUTE, position 0
    };
    be::key_press('Z');
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 101);
    auto chars = log().of({WM_MENUCHAR});
    ASSERT_EQ(chars.size(), 1u);
    // The owner gets the character, not the key: lower case, as Shift is not held. MF_POPUP tells
    // that the menu is a popup and not the system menu.
    EXPECT_EQ(chars[0].wparam, lo_hi('z', MF_POPUP));
    EXPECT_EQ(chars[0].lparam, static_cast<LPARAM>(m));
    log().hook = nullptr;
}

TEST(TrackPopupMenu, NoNotifySendsNothingAndNoInputClosesTheMenu) {
    HWND owner = test::top_window("owner");
    test::pump();
    HMENU m = sample_popup();
    log().clear();
    // No key or click is queued, so the menu must close by itself and answer 0, or the test would
    // hang.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, owner, nullptr), 0);
    EXPECT_TRUE(log().of(menu_messages).empty());
}

TEST(TrackPopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    HWND owner = test::top_window("owner");
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_OWNERDRAW, 7, reinterpret_cast<LPCSTR>(0x77));
    AppendMenuA(m, MF_STRING, 8, "Plain");
    // Holds copies, because the structure behind lParam is good only while the message is handled
    // and the checks come after the menu has closed.
    std::vector<DRAWITEMSTRUCT> drawn;
    log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            EXPECT_EQ(mi->CtlType, ODT_MENU);
            EXPECT_EQ(mi->itemID, 7u);
            EXPECT_EQ(mi->itemData, 0x77u);
            // These sizes come back unchanged in rcItem: the checks below expect exactly 120 by
            // 30, with no margin added.
            mi->itemWidth = 120;
            mi->itemHeight = 30;
            handled = true;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            drawn.push_back(*d);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(d->hDC, &d->rcItem, red);
            DeleteObject(red);
            handled = true;
            return TRUE;
        }
        return 0;
    };
    // Down selects the owner-drawn item and causes it to be drawn again; Enter then chooses it
    // like any other, answering 7.
    be::key_press(VK_DOWN);
    be::key_press(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 7);
    log().hook = nullptr;
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].CtlType, ODT_MENU);
    // For a menu item hwndItem holds the menu's handle, not a window's.
    EXPECT_EQ(drawn[0].hwndItem, m);
    EXPECT_EQ(drawn[0].rcItem.right - drawn[0].rcItem.left, 120);
    EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 30);
    // The first drawing is made as the menu opens, before Down is handled, so nothing is selected
    // in it.
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(drawn.back().itemState & ODS_SELECTED, ODS_SELECTED) << "drawn again when selected";
}

TEST(TrackPopupMenu, TheOpenMenuIsDrawnWithItsSelection) {
    HWND owner = test::top_window("owner");
    HMENU m = sample_popup();
    std::uint32_t highlight = 0, face = 0, frame_pixel = 0;
    // The owner probes the screen while the menu is open (on its
    // WM_MENUSELECT for Close), then Escape closes the menu.
    log().hook = [&](HWND, UINT msg, WPARAM wp, LPARAM, bool&) -> LRESULT {
        // The low word is the item's id. The message arrives from inside the menu loop, so the
        // popup's window still exists and can be found and read.
        if (msg == WM_MENUSELECT && (wp & 0xFFFF) == 103) {
            HWND popup = FindWindowA("#32768", nullptr);
            RECT r;
            GetWindowRect(popup, &r);
            be::screenshot_window(popup, "popup_menu.png");
            // 3 + 18 + 18 + 8 = 47 is the top of Close, and one more pixel is just inside it. The
            // x offset of 4 is past the 3-pixel frame and near the item's left edge.
            highlight = be::screen_pixel(r.left + 4, r.top + 3 + 18 + 18 + 8 + 1);
            // Row 4 is just inside Open, which is no longer selected and so shows the plain menu
            // colour.
            face = be::screen_pixel(r.left + 4, r.top + 3 + 1);
            // Column 0 is the outermost line of the frame.
            frame_pixel = be::screen_pixel(r.left, r.top + 10);
        }
        return 0;
    };
    // Three steps select Open, Save and then Close, and the last one sets off the probe above.
    for (int i = 0; i < 3; ++i)
        be::key_press(VK_DOWN);
    be::key_press(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // The hook writes to locals of this test, so it is taken off before they go out of scope.
    log().hook = nullptr;
    EXPECT_EQ(highlight, pixel_of(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(face, pixel_of(GetSysColor(COLOR_MENU)));
    EXPECT_EQ(frame_pixel, pixel_of(GetSysColor(COLOR_3DLIGHT)));
}
