// Accelerator tables: keys typed as a user would, translated into
// WM_COMMAND or WM_SYSCOMMAND.
#include "support/log_window.h"

#include "win/accelerator.h"
#include "layer/backend.h"
#include "win/last_error.h"
#include "win/menu.h"
#include "win/user_errors.h"

#include <gtest/gtest.h>

using namespace win;
namespace be = win::backend;
using test::log;

namespace {

// Feeds simulated keys through a message loop and compares the commands that reach a logging
// window with those this table should give. Entries with FVIRTKEY match a key and its exact
// modifiers; the others match a character, so case counts. Keys have to be queued before run() is
// called, because it drains the queue and returns once that is empty. The tests pass the number of
// entries, 7, by hand, so it must change along with the table.
const ACCEL table[] = {
    {FVIRTKEY | FCONTROL, 'S', 102},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', 103},
    {FVIRTKEY, VK_F5, 104},
    {FVIRTKEY | FALT, VK_RETURN, 105},
    {0, 'q', 106},        // the character q
    {FALT, 'x', 107},     // Alt+x as a character
    {FVIRTKEY | FALT, VK_F4, static_cast<WORD>(SC_CLOSE)},
};

// Runs the queue as an application's loop does, accelerators first; answers
// the WM_COMMAND and WM_SYSCOMMAND the window got.
std::vector<test::Logged> run(HWND hwnd, HACCEL accel) {
    // Cleared first, so the answer covers only the messages handled in this call.
    log().clear();
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        // A translated key has already sent its command and must not be dispatched as well. The
        // character entries match on a later turn, once TranslateMessage has turned the key into a
        // WM_CHAR.
        if (TranslateAcceleratorA(hwnd, accel, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return log().of({WM_COMMAND, WM_SYSCOMMAND});
}

// The modifiers go down before the key and come up after it, so they are held when it is pressed.
void chord(std::initializer_list<int> held, int vk) {
    for (int h : held)
        be::key(h, true);
    be::key_press(vk);
    for (int h : held)
        be::key(h, false);
}

} // namespace

TEST(Accelerators, KeysBecomeCommandsWithOneInTheHighWord) {
    HWND h = test::top_window("acc");
    // Keyboard input goes to the window with the focus.
    SetFocus(h);
    test::pump();
    HACCEL accel = CreateAcceleratorTableA(table, 7);
    ASSERT_NE(accel, 0u);
    struct Case {
        std::vector<int> held;
        int vk;
        UINT msg;
        WPARAM wparam; // 0: nothing
    };
    // The 1 in the high word marks a command as coming from an accelerator, so 102 arrives as
    // 65536 + 102 = 65638. SC_CLOSE comes as WM_SYSCOMMAND without that mark. The Alt+F4 case has
    // to stay last because it closes the window.
    const Case cases[] = {
        {{VK_CONTROL}, 'S', WM_COMMAND, (1u << 16) | 102},
        {{VK_CONTROL, VK_SHIFT}, 'S', WM_COMMAND, (1u << 16) | 103},
        {{}, 'S', 0, 0},             // plain s is typed, not a command
        {{VK_SHIFT}, VK_F5, 0, 0},   // the modifiers must match exactly
        {{}, VK_F5, WM_COMMAND, (1u << 16) | 104},
        {{VK_MENU}, VK_RETURN, WM_COMMAND, (1u << 16) | 105},
        {{}, 'Q', WM_COMMAND, (1u << 16) | 106},
        {{VK_SHIFT}, 'Q', 0, 0},     // Q is not q
        {{VK_MENU}, 'X', WM_COMMAND, (1u << 16) | 107},
        {{VK_MENU}, VK_F4, WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const Case& c : cases) {
        for (int k : c.held)
            be::key(k, true);
        be::key_press(c.vk);
        for (int k : c.held)
            be::key(k, false);
        auto got = run(h, accel);
        if (!c.msg) {
            EXPECT_TRUE(got.empty()) << c.vk;
            continue;
        }
        ASSERT_FALSE(got.empty()) << c.vk;
        EXPECT_EQ(got[0].msg, c.msg) << c.vk;
        EXPECT_EQ(got[0].wparam, c.wparam) << c.vk;
        EXPECT_EQ(got[0].lparam, 0) << c.vk;
        if (c.msg == WM_SYSCOMMAND)
            break; // the window is closed
    }
    EXPECT_FALSE(IsWindow(h)) << "Alt+F4's SC_CLOSE reached DefWindowProcA";
}

TEST(Accelerators, ACommandDisabledInTheMenuIsEaten) {
    // The grayed item has the same id, 102, as the Ctrl+S entry, and that ties the key to the
    // menu's state.
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING | MF_GRAYED, 102, "&Save");
    HWND h = CreateWindowExA(0, test::log_class(), "acc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                             200, 100, 0, bar, 0, nullptr);
    SetFocus(h);
    test::pump();
    HACCEL accel = CreateAcceleratorTableA(table, 7);
    chord({VK_CONTROL}, 'S');
    EXPECT_TRUE(run(h, accel).empty());
    // The window still gets WM_INITMENU, its chance to update the items, even though no command
    // follows.
    EXPECT_EQ(log().of({WM_INITMENU}).size(), 1u);
    EnableMenuItem(bar, 102, MF_ENABLED);
    chord({VK_CONTROL}, 'S');
    auto got = run(h, accel);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wparam, (1u << 16) | 102);
}

TEST(Accelerators, TablesAreCopiedAndDestroyed) {
    HACCEL accel = CreateAcceleratorTableA(table, 7);
    // Without a buffer the call answers the number of entries; with one it copies no more than the
    // count given.
    EXPECT_EQ(CopyAcceleratorTableA(accel, nullptr, 0), 7);
    ACCEL out[3] = {};
    EXPECT_EQ(CopyAcceleratorTableA(accel, out, 3), 3);
    EXPECT_EQ(out[2].key, VK_F5);
    EXPECT_EQ(out[2].cmd, 104);
    EXPECT_EQ(out[1].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    // Reset so that the error read below can only come from the second, failing call.
    SetLastError(0);
    EXPECT_FALSE(DestroyAcceleratorTable(accel));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
    MSG m{};
    EXPECT_EQ(TranslateAcceleratorA(0, accel, &m), 0);
    // An empty table is not created, and the answer is 0.
    EXPECT_EQ(CreateAcceleratorTableA(table, 0), 0u);
}
