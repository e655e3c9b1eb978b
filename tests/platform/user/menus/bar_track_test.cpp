// The menu bar opened as a user would: a click on a bar item opens its
// popup, Alt+letter opens the item of that mnemonic, Alt+Space the system
// menu; the chosen command reaches the window.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/menu.h"

#include <gtest/gtest.h>

using namespace win;
namespace be = win::backend;
using test::log;

namespace {

// The member initialisers run before the constructor's body, so both menus exist when the items
// are added and the bar is complete when the window is created with it.
struct BarWindow {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HWND hwnd = 0;
    BarWindow() {
        AppendMenuA(file, MF_STRING, 101, "&Open");
        AppendMenuA(file, MF_STRING, 102, "&Save");
        AppendMenuA(bar, MF_POPUP, file, "&File");
        AppendMenuA(bar, MF_STRING, 200, "&Now");
        hwnd = CreateWindowExA(0, test::log_class(), "bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                               100, 300, 200, 0, bar, 0, nullptr);
        // Messages from creating the window are handled and then dropped from the log, so a test
        // sees only what its own input causes.
        test::pump();
        log().clear();
    }
    RECT item(UINT pos) {
        // Zeroed, so a failed call gives an empty rectangle and not stray values.
        RECT r{};
        GetMenuItemRect(hwnd, bar, pos, &r);
        return r;
    }
};

std::vector<WPARAM> commands() {
    std::vector<WPARAM> out;
    // A menu command has 0 in the high word of wParam, so the whole value can be compared with the
    // item's id.
    for (auto& l : log().of({WM_COMMAND}))
        out.push_back(l.wparam);
    return out;
}

} // namespace

TEST(MenuBarTracking, AClickOpensThePopupAndAnotherChoosesAnItem) {
    BarWindow w;
    RECT file = w.item(0);
    be::click(file.left + 5, file.top + 5);
    // The popup opens under the item: Save is its second item.
    be::click(file.left + 20, file.bottom + 3 + 18 + 9);
    // Both clicks are queued by now. Pumping the first starts the menu loop, and that loop takes
    // the second. It lands 3 + 18 + 9 = 30 pixels below the bar item: past the frame and Open,
    // halfway down Save.
    test::pump();
    EXPECT_EQ(commands(), std::vector<WPARAM>{102});
    auto seq = log().of({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    ASSERT_EQ(seq.size(), 4u);
    // FALSE tells that the loop was started from the bar; menus opened by TrackPopupMenu send
    // TRUE.
    EXPECT_EQ(seq[0], (test::Logged{w.hwnd, WM_ENTERMENULOOP, FALSE, 0}));
    EXPECT_EQ(seq[1], (test::Logged{w.hwnd, WM_INITMENU, w.bar, 0}));
    EXPECT_EQ(seq[2], (test::Logged{w.hwnd, WM_INITMENUPOPUP, w.file, 0}));
    EXPECT_EQ(seq[3].msg, static_cast<UINT>(WM_EXITMENULOOP));
    EXPECT_EQ(GetMenuState(w.bar, 0, MF_BYPOSITION) & MF_HILITE, 0u) << "the bar item is let go";
}

TEST(MenuBarTracking, ACommandItemOnTheBarIsChosenAtOnce) {
    BarWindow w;
    RECT now = w.item(1);
    // Now has no popup, so a single click is enough and no second choice follows.
    be::click(now.left + 5, now.top + 5);
    test::pump();
    EXPECT_EQ(commands(), std::vector<WPARAM>{200});
}

TEST(MenuBarTracking, AltAndAMnemonicOpenTheItemAndALetterChooses) {
    BarWindow w;
    be::key(VK_MENU, true);
    be::key_press('F');
    // Alt is let go before the next letter, so O arrives as a plain key in the open popup and
    // chooses Open there.
    be::key(VK_MENU, false);
    be::key_press('O');
    test::pump();
    EXPECT_EQ(commands(), std::vector<WPARAM>{101});
    // Alt+N is the bar's own command item.
    log().clear();
    be::key(VK_MENU, true);
    be::key_press('N');
    be::key(VK_MENU, false);
    test::pump();
    EXPECT_EQ(commands(), std::vector<WPARAM>{200});
}

TEST(MenuBarTracking, AltSpaceOpensTheSystemMenu) {
    BarWindow w;
    be::key(VK_MENU, true);
    be::key_press(VK_SPACE);
    be::key(VK_MENU, false);
    be::key_press('N'); // Mi&nimize
    test::pump();
    auto sys = log().of({WM_SYSCOMMAND});
    bool minimized = false;
    // The low four bits of a WM_SYSCOMMAND wParam are used by the system and must be masked off
    // before the command is compared.
    for (auto& l : sys)
        minimized |= (l.wparam & 0xFFF0) == SC_MINIMIZE;
    EXPECT_TRUE(minimized);
    EXPECT_TRUE(IsIconic(w.hwnd));
    auto init = log().of({WM_INITMENUPOPUP});
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].wparam, GetSystemMenu(w.hwnd, FALSE));
    // The high word of lParam is 1 for the system menu; the low word, the position, is 0.
    EXPECT_EQ(init[0].lparam, 1 << 16) << "the system menu's flag";
}
