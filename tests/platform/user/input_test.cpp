// Injected input: the messages a click, a double click, keys, the wheel and
// capture give, and what disabled windows get (nothing).
#include "support/log_window.h"

#include "layer/backend.h"

#include <gtest/gtest.h>

using namespace win;
using test::log;
using test::Logged;
namespace be = win::backend;

namespace {

// Windows log the messages they receive, the backend injects input in screen coordinates, and the
// tests compare the filtered log with what they expect. Injection only queues, so messages reach a
// window once the queue is taken, usually by test::pump(); set-up traffic is cleared from the log
// beforehand. The log's hook may answer a message in a window's place; hooks capture locals by
// reference and are therefore reset before the test ends. xy packs two numbers the way an LPARAM
// carries them, coordinates or a hit code with a message: xy(-1, 2) has 0xFFFF in its low word and
// 2 in its high word.
LPARAM xy(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

TEST(Click, OnAnInactiveWindowActivatesItThenDelivers) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    HWND b = test::top_window("B", 400, 0, 300, 200);
    HWND b1 = test::child_window(b, 1, 10, 10, 50, 50);
    SetActiveWindow(a);
    POINT at = test::screen_point(b1, 5, 6);
    be::mouse_move(at.x, at.y); // the pointer is there before the press
    test::pump();
    // The move has been pumped by now, so the WM_SETCURSOR messages it caused stay out of the
    // sequence compared below.
    log().clear();
    be::click_window(b1, 5, 6);
    test::pump();
    auto seq = log().of({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN,
                         WM_LBUTTONUP});
    const UINT down = WM_LBUTTONDOWN;
    // WM_MOUSEACTIVATE names the top-level window b in wparam and packs the hit code with the
    // mouse message in lparam. The old window is deactivated before the new one is activated, and
    // the press is delivered last. WM_SETCURSOR shows up for b1 and then b because DefWindowProcA
    // passes it to the parent. The final WM_LBUTTONUP has wparam 0: the button is no longer held.
    std::vector<Logged> expected{
        // The child asks its parent first (DefWindowProcA), which answers for both.
        {b1, WM_MOUSEACTIVATE, b, xy(HTCLIENT, down)},
        {b, WM_MOUSEACTIVATE, b, xy(HTCLIENT, down)},
        {a, WM_NCACTIVATE, FALSE, static_cast<LPARAM>(b)},
        {a, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(b)},
        {b, WM_NCACTIVATE, TRUE, static_cast<LPARAM>(a)},
        {b, WM_ACTIVATE, WA_CLICKACTIVE, static_cast<LPARAM>(a)},
        {b1, WM_SETCURSOR, b1, xy(HTCLIENT, down)},
        {b, WM_SETCURSOR, b1, xy(HTCLIENT, down)},
        {b1, WM_LBUTTONDOWN, MK_LBUTTON, xy(5, 6)},
        {b1, WM_SETCURSOR, b1, xy(HTCLIENT, WM_LBUTTONUP)},
        {b, WM_SETCURSOR, b1, xy(HTCLIENT, WM_LBUTTONUP)},
        {b1, WM_LBUTTONUP, 0, xy(5, 6)},
    };
    EXPECT_EQ(seq, expected);
    EXPECT_EQ(GetActiveWindow(), b);
    // The focus goes to b and not to the clicked b1: default activation focuses the top-level
    // window, and a click by itself moves no focus to a child.
    EXPECT_EQ(GetFocus(), b);
    // The second click on the active window does not activate again.
    log().clear();
    be::click_window(b1, 30, 6);
    test::pump();
    EXPECT_TRUE(log().of({WM_MOUSEACTIVATE, WM_ACTIVATE}).empty());
}

TEST(Click, NoActivateAndEatAnswers) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    HWND b = test::top_window("B", 400, 0, 300, 200);
    SetActiveWindow(a);
    // The returned value counts only when handled is set, so the other messages still get their
    // normal treatment although the hook returns the same number for them.
    log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        handled = h == b && msg == WM_MOUSEACTIVATE;
        return MA_NOACTIVATEANDEAT;
    };
    log().clear();
    be::click_window(b, 5, 5);
    test::pump();
    log().hook = nullptr;
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(log().of({WM_LBUTTONDOWN}).empty()) << "the press is eaten";
    // The answer discards the press alone; the release that follows is delivered as usual.
    EXPECT_EQ(log().of({WM_LBUTTONUP}).size(), 1u);
}

TEST(Click, DisabledWindowsGetNoInput) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    HWND b = test::top_window("B", 400, 0, 300, 200);
    HWND a1 = test::child_window(a, 1, 10, 10, 50, 50);
    SetActiveWindow(a);
    // The beep counter keeps running, so the test compares it with a value taken before the click.
    int beeps = message_beep_count();
    EnableWindow(b, FALSE);
    log().clear();
    be::click_window(b, 5, 5);
    test::pump();
    EXPECT_EQ(GetActiveWindow(), a) << "a disabled window is not clicked active";
    EXPECT_TRUE(log().of({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE}).empty());
    EXPECT_EQ(message_beep_count(), beeps + 1) << "one beep for the press";

    EnableWindow(a1, FALSE);
    SetFocus(a);
    log().clear();
    be::click_window(a1, 5, 5);
    be::key_press('A');
    test::pump();
    // The log covers every logging window, so this also shows that the click on the disabled child
    // is not handed to its enabled parent.
    EXPECT_TRUE(log().of({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    EXPECT_EQ(log().of({WM_KEYDOWN}).size(), 1u) << "keys go to the focus, which is enabled";
    EnableWindow(a, FALSE);
    log().clear();
    be::key_press('A');
    be::click_window(a, 100, 100);
    test::pump();
    // WM_SYSKEYDOWN is in the list because keys typed while no window has the focus go to the
    // active window as system keys; a disabled window must not get them that way either.
    EXPECT_TRUE(log().of({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN, WM_SYSKEYDOWN}).empty());
}

TEST(Click, DoubleClicksNeedTheClassStyle) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    // The zeroed structure leaves the class style at 0, without CS_DBLCLKS. That is the one
    // difference that matters here from the class of the other child.
    WNDCLASSA wc{};
    wc.lpfnWndProc = test::log_proc;
    wc.lpszClassName = "NoDouble";
    RegisterClassA(&wc);
    HWND plain = CreateWindowExA(0, "NoDouble", "", WS_CHILD | WS_VISIBLE, 100, 0, 50, 50, a, 0, 0, nullptr);
    // This child covers x 0 to 49 and the plain one 100 to 149, so neither double click can land
    // on the wrong window.
    HWND with = test::child_window(a, 2, 0, 0, 50, 50);
    log().clear();
    be::double_click_window(with, 10, 10);
    be::double_click_window(plain, 10, 10);
    test::pump();
    // Reduces the log to the message ids of one window, in the order they came.
    auto clicks = [&](HWND h) {
        std::vector<UINT> v;
        for (auto& l : log().of({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}))
            if (l.hwnd == h)
                v.push_back(l.msg);
        return v;
    };
    // With CS_DBLCLKS the second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, not
    // in addition to it. Without the style the same input is two ordinary clicks.
    EXPECT_EQ(clicks(with), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(clicks(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST(Click, CaptureRoutesTheMouseInClientCoordinates) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    HWND b = test::top_window("B", 400, 0, 300, 200);
    HWND a1 = test::child_window(a, 1, 10, 10, 50, 50);
    SetActiveWindow(a);
    SetCapture(a1);
    log().clear();
    POINT p = test::screen_point(b, 20, 20);
    be::mouse_button(be::Button::Left, true, p.x, p.y);
    test::pump();
    // The non-client press, the cursor question and the hit test are in the filter so that a count
    // of one proves them absent.
    auto downs = log().of({WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, WM_SETCURSOR, WM_NCHITTEST});
    ASSERT_EQ(downs.size(), 1u) << "no hit test and no cursor question under capture";
    EXPECT_EQ(downs[0].hwnd, a1);
    POINT c = p;
    ScreenToClient(a1, &c);
    // The point lies over b, far to the right of a1, yet it is expressed relative to a1's client
    // origin and may lie outside its rectangle.
    EXPECT_EQ(downs[0].lparam, xy(c.x, c.y));
    EXPECT_EQ(GetActiveWindow(), a);
    ReleaseCapture();
    // Capture is already gone when the release is injected, so it goes to the window under the
    // pointer, b. Clearing the log afterwards loses nothing, because the release is still waiting
    // in the queue.
    be::mouse_button(be::Button::Left, false, p.x, p.y);
    log().clear();
    test::pump();
    EXPECT_EQ(log().of({WM_LBUTTONUP}).at(0).hwnd, b);
}

TEST(Click, NonClientAreaAndCaptionButtons) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    SetActiveWindow(a);
    log().clear();
    be::click(150, 10); // the caption
    test::pump();
    auto nc = log().of({WM_NCLBUTTONDOWN});
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].wparam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(nc[0].lparam, xy(150, 10)) << "screen coordinates";
    // The close box: press and release on it closes the window.
    be::click(300 - 4 - 2 - 8, 4 + 2 + 5);
    test::pump();
    EXPECT_FALSE(IsWindow(a));
}

// Takes messages one at a time instead of pumping, so that it can look at the key state between
// the injection of a key and the retrieval of its message.
TEST(Keys, MessagesCharactersAndKeyState) {
    HWND a = test::top_window("A");
    SetFocus(a);
    log().clear();
    be::key(VK_SHIFT, true);
    be::key('A', true);
    EXPECT_TRUE(GetAsyncKeyState('A') & 0x8000) << "async state follows injection";
    EXPECT_FALSE(GetKeyState('A') & 0x8000) << "thread state follows the queue";
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_SHIFT));
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    EXPECT_TRUE(GetKeyState('A') & 0x8000);
    EXPECT_EQ(m.lParam & 0xFFFF, 1) << "repeat count";
    // Bit 30 is the previous key state and bit 31 the transition. Both are 0 for a fresh press; an
    // auto-repeat would set bit 30 and a release would set both.
    EXPECT_EQ((m.lParam >> 30) & 3, 0) << "was up, goes down";
    // TranslateMessage posts WM_CHAR, which the next PeekMessageA finds. The character is a
    // capital because Shift is down in the thread's key state.
    TranslateMessage(&m);
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    be::key('A', false);
    be::key(VK_SHIFT, false);
    be::key(VK_CONTROL, true);
    // Ctrl with a letter gives its control character: 'C' is 0x43, less 0x40 is 3, the first value
    // expected below. Shift has been released first so that it takes no part.
    be::key_press('C');
    be::key(VK_CONTROL, false);
    be::type_text("a?\xE9");
    log().clear();
    test::pump();
    std::vector<WPARAM> chars;
    for (auto& l : log().of({WM_CHAR}))
        chars.push_back(l.wparam);
    // 0xE9 must arrive as a plain byte value; a sign-extended char would give a huge wparam
    // instead.
    EXPECT_EQ(chars, (std::vector<WPARAM>{3, 'a', '?', 0xE9}));
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST(Keys, AltF4ClosesTheTopLevelWindowFromAChild) {
    HWND a = test::top_window("A");
    HWND a1 = test::child_window(a, 1, 0, 0, 20, 20);
    SetFocus(a1);
    log().clear();
    be::key(VK_MENU, true);
    be::key_press(VK_F4);
    be::key(VK_MENU, false);
    test::pump();
    auto keys = log().of({WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE});
    // The assertion guards the indexing below. It is a lower bound because WM_CLOSE is in the
    // filter too and adds to the list.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[0].hwnd, a1); // Alt itself
    // The lparam is compared with itself, which leaves window, message and key as the real test;
    // the Alt bit is checked separately.
    EXPECT_EQ(keys[1], (Logged{a1, WM_SYSKEYDOWN, VK_F4, keys[1].lparam}));
    EXPECT_TRUE(keys[1].lparam & (1 << 29)) << "the Alt context bit";
    EXPECT_EQ(keys[2].hwnd, a);
    // The keys go to the focused child, but the close command is for the top-level window.
    EXPECT_EQ(keys[3], (Logged{a, WM_SYSCOMMAND, SC_CLOSE, 0}));
    EXPECT_EQ(log().of({WM_CLOSE}).size(), 1u);
    EXPECT_FALSE(IsWindow(a));
}

TEST(Keys, AltAloneAsksForTheMenuAndAltCharacterBeeps) {
    HWND a = test::top_window("A");
    SetFocus(a);
    log().clear();
    int beeps = message_beep_count();
    // Alt pressed and released with no other key between them asks for the menu, with no character
    // in lparam.
    be::key_press(VK_MENU);
    test::pump();
    auto menus = log().of({WM_SYSCOMMAND});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (Logged{a, WM_SYSCOMMAND, SC_KEYMENU, 0}));
    log().clear();
    be::key(VK_MENU, true);
    be::key_press('X');
    be::key(VK_MENU, false);
    test::pump();
    menus = log().of({WM_SYSCHAR, WM_SYSCOMMAND});
    // Two entries, because the release of Alt after another key counts as the end of a combination
    // and sends no second SC_KEYMENU.
    ASSERT_EQ(menus.size(), 2u) << "no menu activation after Alt+X";
    // Shift is up, so the character is a lower-case 'x' although the key code is 'X'. Default
    // handling then passes it on as the lparam of SC_KEYMENU.
    EXPECT_EQ(menus[0], (Logged{a, WM_SYSCHAR, 'x', menus[0].lparam}));
    EXPECT_EQ(menus[1], (Logged{a, WM_SYSCOMMAND, SC_KEYMENU, 'x'}));
    // The count was taken before the lone Alt, so a difference of one also shows that Alt by
    // itself does not beep.
    EXPECT_EQ(message_beep_count(), beeps + 1) << "no menu takes the character";
}

TEST(Wheel, GoesToTheFocusAndUpTheParents) {
    HWND a = test::top_window("A");
    HWND a1 = test::child_window(a, 1, 0, 0, 20, 20);
    SetFocus(a1);
    log().clear();
    be::wheel(5, 5, -WHEEL_DELTA);
    test::pump();
    auto w = log().of({WM_MOUSEWHEEL});
    // The focused child gets the message first, and its default handling passes it to the parent.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].hwnd, a1);
    EXPECT_EQ(w[1].hwnd, a);
    // The delta is a signed number in the high word: -120 is stored as 0xFF88, and without the
    // cast to SHORT it would read as 65416.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(w[1].wparam)), -WHEEL_DELTA);
    int lines = 0;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, 3);
}

TEST(Cursor, SetCursorAsksTheParentFirst) {
    HWND a = test::top_window("A");
    HWND a1 = test::child_window(a, 1, 0, 0, 20, 20);
    HCURSOR wait = LoadCursorA(0, IDC_WAIT);
    EXPECT_EQ(LoadCursorA(0, IDC_WAIT), wait) << "system cursors are shared";
    EXPECT_EQ(LoadCursorA(0, MAKEINTRESOURCEA(1)), 0u);
    // The parent sets a cursor and answers TRUE, which stops the child's default handling before
    // it would set the class cursor.
    log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (h == a && msg == WM_SETCURSOR) {
            handled = true;
            SetCursor(wait);
            return TRUE;
        }
        return 0;
    };
    be::mouse_move(test::screen_point(a1, 3, 3).x, test::screen_point(a1, 3, 3).y);
    test::pump();
    log().hook = nullptr;
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(system_cursor_id(GetCursor()), IDC_WAIT.id);
    // The hook is gone, so nobody claims the cursor on this move and default handling chooses it.
    be::mouse_move(test::screen_point(a1, 4, 4).x, test::screen_point(a1, 4, 4).y);
    test::pump();
    EXPECT_EQ(system_cursor_id(GetCursor()), IDC_ARROW.id) << "the class cursor otherwise";
}

} // namespace
