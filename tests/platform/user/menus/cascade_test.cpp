// Cascading submenus in a popup menu: opened by Right, Enter or a
// mnemonic, by a press, or by the pointer resting on the item for the delay
// (on the test clock); closed by Left and Escape; the items chosen in them.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/menu.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <functional>

using namespace win;
namespace be = win::backend;
using test::log;

namespace {

// Packs two words as WM_MENUSELECT has them: the item low, its flags high. The low value is not
// masked, so it must fit in 16 bits. For example lo_hi(101, MF_HILITE) is 0x00800065.
constexpr WPARAM lo_hi(UINT lo, UINT hi) { return (static_cast<WPARAM>(hi) << 16) | lo; }

// &Open 101, &Recent (One 201, Two 202), E&xit 103
struct Cascade {
    HMENU menu = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    Cascade() {
        AppendMenuA(recent, MF_STRING, 201, "&One");
        AppendMenuA(recent, MF_STRING, 202, "&Two");
        AppendMenuA(menu, MF_STRING, 101, "&Open");
        // For a popup item the id argument is the submenu's handle. The item therefore has no
        // command id, and the tests address it by its position, 1.
        AppendMenuA(menu, MF_POPUP, recent, "&Recent");
        AppendMenuA(menu, MF_STRING, 103, "E&xit");
    }
};

// An input driver that runs one step each time the queue is empty.
struct Steps : be::InputDriver {
    std::vector<std::function<void()>> steps;
    std::size_t done = 0;
    be::DriverStep next() override {
        // With no step left the driver reports the end of input, and a menu still open then closes
        // instead of waiting for ever.
        if (done >= steps.size())
            return be::DriverStep::Exhausted;
        // The counter moves on before the step runs, so it counts the steps started. The answer is
        // Produced even for a step that only moved the clock.
        steps[done++]();
        return be::DriverStep::Produced;
    }
};

class CascadeMenu : public ::testing::Test {
protected:
    // The hover delay is measured on this clock, so the tests can stop just short of its end
    // without waiting in real time.
    void SetUp() override { clock::set_virtual(133000000000000000ull); }
    // The steps hold references to locals of the test, so the driver must not stay in place for
    // the next one.
    void TearDown() override { be::set_input_driver(nullptr); }
};

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

} // namespace

TEST_F(CascadeMenu, KeysOpenAndCloseTheSubmenu) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int chosen;
    };
    // In the first case two Downs reach Recent, Right opens it with One selected, Down moves to
    // Two and Enter answers 202. After Left or Escape the selection is back on Recent, so Down
    // then gives Exit (103) and Up gives Open (101).
    const Case cases[] = {
        {"Right opens it on its first item", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 202},
        {"Enter opens it", {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, 201},
        {"Left closes it", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 103},
        {"Escape closes it alone", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_UP, VK_RETURN}, 101},
        {"Escape twice closes the menu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, 0},
        {"a mnemonic opens it", {'R', 'T'}, 202},
        {"Right on a command does nothing", {VK_DOWN, VK_RIGHT, VK_RETURN}, 101},
    };
    HWND owner = test::top_window("owner");
    Cascade c;
    for (const Case& k : cases) {
        // The keys are queued in advance because TrackPopupMenu does not return until the menu is
        // closed. Each case must use up its keys, or the rest would spill into the next.
        for (int vk : k.keys)
            be::key_press(vk);
        EXPECT_EQ(TrackPopupMenu(c.menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), k.chosen) << k.name;
        // #32768 is the window class of popup menus, so finding none means that the submenu's
        // window is gone as well as the menu's.
        EXPECT_EQ(FindWindowA("#32768", nullptr), 0u) << k.name << ": every level is closed";
    }
}

TEST_F(CascadeMenu, TheOwnerIsToldOfEachLevel) {
    HWND owner = test::top_window("owner");
    test::pump();
    Cascade c;
    log().clear();
    for (int vk : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN})
        be::key_press(vk);
    ASSERT_TRUE(TrackPopupMenu(c.menu, 0, 200, 200, 0, owner, nullptr));
    // The low word of WM_MENUSELECT is the id for a command but the position for a popup item,
    // hence 1 for Recent. The same position is the lParam of the submenu's WM_INITMENUPOPUP. The
    // flags 0xFFFF with no menu tell that the menu was closed.
    std::vector<test::Logged> expected = {
        {owner, WM_ENTERMENULOOP, TRUE, 0},
        {owner, WM_INITMENU, c.menu, 0},
        {owner, WM_INITMENUPOPUP, c.menu, 0},
        {owner, WM_MENUSELECT, lo_hi(101, MF_HILITE), static_cast<LPARAM>(c.menu)},
        {owner, WM_MENUSELECT, lo_hi(1, MF_POPUP | MF_HILITE), static_cast<LPARAM>(c.menu)},
        {owner, WM_INITMENUPOPUP, c.recent, 1},
        {owner, WM_MENUSELECT, lo_hi(201, MF_HILITE), static_cast<LPARAM>(c.recent)},
        {owner, WM_MENUSELECT, lo_hi(0, 0xFFFF), 0},
        {owner, WM_EXITMENULOOP, TRUE, 0},
    };
    EXPECT_EQ(log().of({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP}),
              expected);
    MSG m;
    // Without TPM_RETURNCMD the command is posted, so it waits in the queue until it is taken
    // here.
    ASSERT_TRUE(PeekMessageA(&m, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, 201u) << "the submenu's item is posted";
}

TEST_F(CascadeMenu, ThePointerOpensTheSubmenuAfterTheDelay) {
    HWND owner = test::top_window("owner");
    Cascade c;
    auto driver = std::make_shared<Steps>();
    RECT recent{}, two{};
    // Both start with the value that fails, so a step that never ran cannot pass unnoticed.
    bool open_early = true, open_later = false;
    driver->steps = {
        [&] {
            // An item has a rectangle only while its menu is open, so it must be asked for inside
            // a step, not before the call.
            ASSERT_TRUE(GetMenuItemRect(owner, c.menu, 1, &recent));
            POINT p = centre(recent);
            be::mouse_move(p.x, p.y);
        },
        [&] { clock::advance(399); },
        [&] {
            // Success of GetMenuItemRect serves as the sign that the submenu is open. At 399 ms it
            // must still fail; the next line adds the last millisecond to make 400.
            open_early = GetMenuItemRect(owner, c.recent, 1, &two);
            clock::advance(1);
        },
        [&] {
            open_later = GetMenuItemRect(owner, c.recent, 1, &two);
            POINT p = centre(two);
            be::click(p.x, p.y);
        },
    };
    be::set_input_driver(driver);
    EXPECT_EQ(TrackPopupMenu(c.menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 202);
    EXPECT_FALSE(open_early) << "not before 400 ms";
    EXPECT_TRUE(open_later);
    // The submenu's first item is level with the item that opened it, to
    // the right of the menu.
    EXPECT_EQ(two.top - 18, recent.top);
    EXPECT_GE(two.left, recent.right);
    EXPECT_EQ(driver->done, driver->steps.size());
}

TEST_F(CascadeMenu, APressOpensTheSubmenuAtOnceAndMovingAwayClosesIt) {
    HWND owner = test::top_window("owner");
    Cascade c;
    auto driver = std::make_shared<Steps>();
    bool opened = false, closed = false;
    driver->steps = {
        [&] {
            RECT r{};
            GetMenuItemRect(owner, c.menu, 1, &r);
            POINT p = centre(r);
            // The clock is not moved in this test, so a submenu that opens can only be due to the
            // press, not to the delay.
            be::click(p.x, p.y);
        },
        [&] {
            RECT r{};
            opened = GetMenuItemRect(owner, c.recent, 0, &r);
            GetMenuItemRect(owner, c.menu, 2, &r);
            POINT p = centre(r);
            be::mouse_move(p.x, p.y); // on Exit
        },
        [&] {
            RECT r{};
            // This step runs after the move has been handled. Exit is then the selected item, and
            // Enter answers its id, 103.
            closed = !GetMenuItemRect(owner, c.recent, 0, &r);
            be::key_press(VK_RETURN);
        },
    };
    be::set_input_driver(driver);
    EXPECT_EQ(TrackPopupMenu(c.menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 103);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
}

TEST_F(CascadeMenu, ResolvingTheDelayNeedsNoMoreInput) {
    // The pointer rests on the item and nothing else comes: the submenu
    // opens when the delay is over, then the menu closes for want of input.
    HWND owner = test::top_window("owner");
    test::pump();
    Cascade c;
    RECT r{};
    // The menu is not open yet, so the point is worked out from where it will appear: 200 + 3 + 18
    // + 9 = 230 is past the frame and Open, halfway down Recent.
    be::mouse_move(200 + 20, 200 + 3 + 18 + 9);
    log().clear();
    EXPECT_EQ(TrackPopupMenu(c.menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
    auto init = log().of({WM_INITMENUPOPUP});
    // One for the menu itself and one for the submenu the resting pointer opened.
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[1].wparam, c.recent);
    EXPECT_FALSE(GetMenuItemRect(owner, c.recent, 0, &r)) << "closed menus have no place";
}

TEST_F(CascadeMenu, GrayedPopupItemsDoNotOpen) {
    HWND owner = test::top_window("owner");
    Cascade c;
    EnableMenuItem(c.menu, 1, MF_BYPOSITION | MF_GRAYED);
    log().clear();
    // Right and Enter must both do nothing on the grayed item. No second level is open, so the
    // single Escape closes the whole menu.
    for (int vk : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN, VK_ESCAPE})
        be::key_press(vk);
    EXPECT_EQ(TrackPopupMenu(c.menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
    EXPECT_EQ(log().of({WM_INITMENUPOPUP}).size(), 1u);
}
