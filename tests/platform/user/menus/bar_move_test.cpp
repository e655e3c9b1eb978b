// Going from one popup of the menu bar to another while the menu is open:
// Left and Right (wrapping, over the items that open a popup; Right on a
// command of a submenu too), and the pointer over another bar item. One
// menu loop covers them all.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/menu.h"

#include <gtest/gtest.h>

using namespace win;
namespace be = win::backend;
using test::log;

namespace {

// &File (&Open 101, &Recent (&One 111)), &Edit (Cu&t 201, &Copy 202),
// &Now 300, &Help (&About 401)
struct Bar {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    HMENU help = CreatePopupMenu();
    HWND hwnd = 0;
    Bar() {
        AppendMenuA(recent, MF_STRING, 111, "&One");
        AppendMenuA(file, MF_STRING, 101, "&Open");
        AppendMenuA(file, MF_POPUP, recent, "&Recent");
        AppendMenuA(edit, MF_STRING, 201, "Cu&t");
        AppendMenuA(edit, MF_STRING, 202, "&Copy");
        AppendMenuA(help, MF_STRING, 401, "&About");
        AppendMenuA(bar, MF_POPUP, file, "&File");
        AppendMenuA(bar, MF_POPUP, edit, "&Edit");
        AppendMenuA(bar, MF_STRING, 300, "&Now");
        AppendMenuA(bar, MF_POPUP, help, "&Help");
        hwnd = CreateWindowExA(0, test::log_class(), "bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                               300, 0, bar, 0, nullptr);
        test::pump();
        log().clear();
    }
    RECT item(UINT pos) {
        RECT r{};
        GetMenuItemRect(hwnd, bar, pos, &r);
        return r;
    }
    void alt(int letter) {
        be::key(VK_MENU, true);
        be::key_press(letter);
        be::key(VK_MENU, false);
    }
};

std::vector<WPARAM> commands() {
    std::vector<WPARAM> out;
    for (auto& l : log().of({WM_COMMAND}))
        out.push_back(l.wparam);
    return out;
}

std::vector<WPARAM> popups_opened() {
    std::vector<WPARAM> out;
    for (auto& l : log().of({WM_INITMENUPOPUP}))
        out.push_back(l.wparam);
    return out;
}

} // namespace

TEST(MenuBarMoves, LeftAndRightGoOverThePopupsOfTheBar) {
    struct Case {
        const char* name;
        std::vector<int> keys; // after Alt+F
        WPARAM chosen;
    };
    const Case cases[] = {
        {"Right goes to the next item", {VK_RIGHT, VK_DOWN, VK_RETURN}, 201},
        {"the command item is passed over", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, 401},
        {"Left wraps to the last", {VK_LEFT, VK_DOWN, VK_RETURN}, 401},
        {"Right wraps to the first", {VK_LEFT, VK_RIGHT, VK_DOWN, VK_RETURN}, 101},
        {"Right on a command of a submenu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN},
         202},
        {"Left in a submenu closes it", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 101},
    };
    for (const Case& c : cases) {
        Bar b;
        b.alt('F');
        for (int vk : c.keys)
            be::key_press(vk);
        test::pump();
        EXPECT_EQ(commands(), std::vector<WPARAM>{c.chosen}) << c.name;
        EXPECT_EQ(log().of({WM_ENTERMENULOOP}).size(), 1u) << c.name;
        EXPECT_EQ(log().of({WM_EXITMENULOOP}).size(), 1u) << c.name;
        for (UINT i = 0; i < 4; ++i)
            EXPECT_FALSE(GetMenuState(b.bar, i, MF_BYPOSITION) & MF_HILITE) << c.name << " item " << i;
        DestroyWindow(b.hwnd);
    }
}

TEST(MenuBarMoves, EachPopupIsAnnouncedWithItsPosition) {
    Bar b;
    b.alt('F');
    be::key_press(VK_RIGHT);
    be::key_press(VK_RIGHT);
    be::key_press(VK_ESCAPE);
    test::pump();
    EXPECT_EQ(popups_opened(), (std::vector<WPARAM>{b.file, b.edit, b.help}));
    auto init = log().of({WM_INITMENUPOPUP});
    ASSERT_EQ(init.size(), 3u);
    EXPECT_EQ(init[1].lparam, 1);
    EXPECT_EQ(init[2].lparam, 3);
    EXPECT_EQ(log().of({WM_INITMENU}).size(), 1u) << "one loop for the whole walk";
    EXPECT_TRUE(commands().empty());
}

TEST(MenuBarMoves, ThePointerOverAnotherBarItemOpensItsPopup) {
    Bar b;
    RECT file = b.item(0), edit = b.item(1);
    be::click(file.left + 5, file.top + 5);
    be::mouse_move(edit.left + 5, edit.top + 5);
    // Copy is the second item of the Edit popup under its bar item.
    be::click(edit.left + 20, edit.bottom + 3 + 18 + 9);
    test::pump();
    EXPECT_EQ(commands(), std::vector<WPARAM>{202});
    EXPECT_EQ(popups_opened(), (std::vector<WPARAM>{b.file, b.edit}));
    // A press on the item whose popup is open closes it.
    log().clear();
    be::click(file.left + 5, file.top + 5);
    be::click(file.left + 5, file.top + 5);
    test::pump();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(popups_opened(), std::vector<WPARAM>{b.file});
    EXPECT_EQ(FindWindowA("#32768", nullptr), 0u);
}
