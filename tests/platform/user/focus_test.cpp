// Focus, activation, enabling and capture: the messages, their order and
// their parameters.
#include "support/log_window.h"

#include "layer/backend.h"

#include <gtest/gtest.h>

using namespace win;
using test::log;
using test::Logged;

namespace {

// The tests drive real windows through calls such as SetFocus, then read back what their
// procedures received. log().of(list) picks the listed messages out of the log in order of
// arrival, so one comparison with a vector checks receiver, parameters and order together. These
// four are the messages that a change of activation or focus is judged by here. Tests clear the
// log just before the call under test, because creating and activating windows fills it too.
const std::initializer_list<UINT> focus_msgs = {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS};

// SetFocus answers the window that had the focus before. The first call gives top, since creating
// the top-level window already activated it and gave it the focus.
TEST(Focus, KillFocusBeforeSetFocusWithTheOtherWindowInWparam) {
    HWND top = test::top_window("T");
    HWND a = test::child_window(top, 1, 0, 0, 20, 20);
    HWND b = test::child_window(top, 2, 30, 0, 20, 20);
    EXPECT_EQ(SetFocus(a), top);
    log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(log().of(focus_msgs),
              (std::vector<Logged>{{a, WM_KILLFOCUS, b, 0}, {b, WM_SETFOCUS, a, 0}}));
    EXPECT_EQ(GetFocus(), b);
    log().clear();
    // With no window to receive the focus, one message goes out: the loser's WM_KILLFOCUS with 0
    // in wparam. No WM_SETFOCUS follows.
    EXPECT_EQ(SetFocus(0), b);
    EXPECT_EQ(log().of(focus_msgs), (std::vector<Logged>{{b, WM_KILLFOCUS, 0, 0}}));
    EXPECT_EQ(GetFocus(), 0u);
}

// The focus starts on the child a1, not on a, to tell the two kinds of message apart: the
// activation messages go to the top-level window a, while WM_KILLFOCUS goes to a1, and b's
// WM_SETFOCUS names a1 as the loser.
TEST(Activation, OldWindowIsDeactivatedFirstAndEachNamesTheOther) {
    HWND a = test::top_window("A");
    HWND a1 = test::child_window(a, 1, 0, 0, 20, 20);
    SetFocus(a1);
    // This style lacks WS_VISIBLE, so creating b does not activate it and a is still active for
    // the assertion below. With a visible b, SetActiveWindow(b) would have nothing to change.
    HWND b = test::top_window("B", 400, 100, 200, 200, WS_OVERLAPPEDWINDOW);
    ASSERT_EQ(GetActiveWindow(), a);
    log().clear();
    EXPECT_EQ(SetActiveWindow(b), a);
    EXPECT_EQ(log().of(focus_msgs), (std::vector<Logged>{
                                        {a, WM_NCACTIVATE, FALSE, static_cast<LPARAM>(b)},
                                        {a, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(b)},
                                        {b, WM_NCACTIVATE, TRUE, static_cast<LPARAM>(a)},
                                        {b, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(a)},
                                        {a1, WM_KILLFOCUS, b, 0},
                                        {b, WM_SETFOCUS, a1, 0},
                                    }));
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetForegroundWindow(), b);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b) << "the active window comes to the top";
}

// One SetFocus call makes the focus move twice. Activating b first gives b itself the focus, taken
// from a; then the focus goes from b to b1. That is why the answer is b rather than a: the
// previous focus is the one in force after the activation.
TEST(Activation, FocusIntoAnotherTopLevelWindowActivatesItFirst) {
    HWND a = test::top_window("A");
    HWND b = test::top_window("B");
    HWND b1 = test::child_window(b, 1, 0, 0, 20, 20);
    // Creating b made it active, so a has to be activated again, or focusing b1 would cross no
    // top-level boundary and the activation messages would be missing.
    SetActiveWindow(a);
    log().clear();
    EXPECT_EQ(SetFocus(b1), b) << "the focus the activation gave";
    EXPECT_EQ(log().of(focus_msgs), (std::vector<Logged>{
                                        {a, WM_NCACTIVATE, FALSE, static_cast<LPARAM>(b)},
                                        {a, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(b)},
                                        {b, WM_NCACTIVATE, TRUE, static_cast<LPARAM>(a)},
                                        {b, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(a)},
                                        {a, WM_KILLFOCUS, b, 0},
                                        {b, WM_SETFOCUS, a, 0},
                                        {b, WM_KILLFOCUS, b1, 0},
                                        {b1, WM_SETFOCUS, b, 0},
                                    }));
    EXPECT_EQ(GetFocus(), b1);
}

// DefWindowProc answers WM_ACTIVATE by setting the focus to the window. Here b's WM_ACTIVATE never
// gets that far, so the test shows that the activation itself also sees to the focus when the
// procedure has not.
TEST(Activation, WithoutDefWindowProcTheFocusStillComesToTheWindow) {
    HWND a = test::top_window("A");
    HWND b = test::top_window("B");
    SetActiveWindow(a);
    // Setting handled makes the hook's result the answer in place of the normal processing. It is
    // set for b's WM_ACTIVATE and nothing else, so a is deactivated in the usual way.
    log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        handled = msg == WM_ACTIVATE && h == b;
        return 0;
    };
    SetActiveWindow(b);
    // The hook refers to locals of this test and is kept in the log that all tests share, so it
    // must be taken out before the test ends.
    log().hook = nullptr;
    EXPECT_EQ(GetFocus(), b);
}

TEST(Enabling, DisabledWindowsTakeNoFocusAndLoseIt) {
    HWND top = test::top_window("T");
    HWND c = test::child_window(top, 1, 0, 0, 20, 20);
    SetFocus(c);
    log().clear();
    // EnableWindow answers the previous state as "was disabled": FALSE here, because c was
    // enabled, and TRUE at the later call that enables it again.
    EXPECT_FALSE(EnableWindow(c, FALSE)) << "answers whether it was disabled";
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_EQ(GetFocus(), 0u);
    // The order matters: c is told to cancel its modes and loses the focus first, and WM_ENABLE
    // comes last. WM_KILLFOCUS has 0 in wparam because the focus goes to no window, not to the
    // parent.
    EXPECT_EQ(log().of({WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}),
              (std::vector<Logged>{{c, WM_CANCELMODE, 0, 0}, {c, WM_KILLFOCUS, 0, 0}, {c, WM_ENABLE, FALSE, 0}}));
    EXPECT_EQ(SetFocus(c), 0u);
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_TRUE(EnableWindow(c, TRUE));
    // The focus was on no window, so a successful call answers 0 as well and the result can't show
    // success. Hence the check with GetFocus on the next line.
    EXPECT_NE(SetFocus(c), c);
    EXPECT_EQ(GetFocus(), c);
    // A child of a disabled window takes no focus either.
    EnableWindow(top, FALSE);
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(SetFocus(c), 0u);
    EXPECT_TRUE(IsWindowEnabled(c)) << "IsWindowEnabled is the window's own state";
}

// WM_CAPTURECHANGED goes to the window that loses the capture, with the window that gains it in
// lparam. Moving from a to b therefore logs one message to a naming b, and b hears nothing until
// ReleaseCapture, when lparam is 0.
TEST(Capture, ChangesAreAnnouncedToTheWindowLosingIt) {
    HWND a = test::top_window("A");
    HWND b = test::top_window("B");
    EXPECT_EQ(SetCapture(a), 0u);
    log().clear();
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(log().of({WM_CAPTURECHANGED}),
              (std::vector<Logged>{{a, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(b)}}));
    EXPECT_EQ(GetCapture(), b);
    log().clear();
    ReleaseCapture();
    EXPECT_EQ(log().of({WM_CAPTURECHANGED}), (std::vector<Logged>{{b, WM_CAPTURECHANGED, 0, 0}}));
    EXPECT_EQ(GetCapture(), 0u);
}

TEST(ShowWindow, StatesAndTheirSizeCodes) {
    HWND h = test::top_window("S", 100, 100, 300, 200, WS_OVERLAPPEDWINDOW);
    struct Case {
        int cmd;
        bool visible, iconic, zoomed;
        WPARAM size_code; // of the last WM_SIZE, or -1 for none
    };
    // The rows form one sequence on the same window, so each starts from the state the row before
    // left, and reordering them changes the results. The two SW_RESTORE rows show it: the first
    // leaves the minimised state and returns to maximised, because that was the state before
    // minimising, and the second goes from maximised to normal. The first and last rows only show
    // and hide the window at an unchanged size, so they expect no WM_SIZE.
    const Case cases[] = {
        {SW_SHOWNORMAL, true, false, false, WPARAM(-1)},
        {SW_SHOWMAXIMIZED, true, false, true, SIZE_MAXIMIZED},
        {SW_MINIMIZE, true, true, false, SIZE_MINIMIZED},
        {SW_RESTORE, true, false, true, SIZE_MAXIMIZED}, // back to maximised
        {SW_RESTORE, true, false, false, SIZE_RESTORED},
        {SW_SHOWMINNOACTIVE, true, true, false, SIZE_MINIMIZED},
        {SW_SHOWNORMAL, true, false, false, SIZE_RESTORED},
        {SW_HIDE, false, false, false, WPARAM(-1)},
    };
    for (const Case& c : cases) {
        log().clear();
        ShowWindow(h, c.cmd);
        EXPECT_EQ(IsWindowVisible(h) != 0, c.visible) << c.cmd;
        EXPECT_EQ(IsIconic(h) != 0, c.iconic) << c.cmd;
        EXPECT_EQ(IsZoomed(h) != 0, c.zoomed) << c.cmd;
        auto sizes = log().of({WM_SIZE});
        // The last WM_SIZE is compared, so a change of state may send more than one as long as it
        // ends with the right code. The ASSERT guards the call to back(), which must not be made
        // on an empty vector.
        if (c.size_code == WPARAM(-1)) {
            EXPECT_TRUE(sizes.empty()) << c.cmd;
        } else {
            ASSERT_FALSE(sizes.empty()) << c.cmd;
            EXPECT_EQ(sizes.back().wparam, c.size_code) << c.cmd;
        }
    }
    // The window has been maximised and minimised twice since its creation at 100 with a width of
    // 300. Getting the same numbers back shows that neither state overwrote the normal rectangle.
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 300) << "restored to its normal rectangle";
}

// Both commands minimise b, but with different results. SW_SHOWMINNOACTIVE leaves b active and
// just drops the focus, which SW_RESTORE gives back. SW_MINIMIZE activates the next top-level
// window, a, and a gets the focus with it.
TEST(ShowWindow, MinimizeHandsTheActivationOnAndShowMinNoActiveKeepsIt) {
    HWND a = test::top_window("A");
    HWND b = test::top_window("B");
    ASSERT_EQ(GetActiveWindow(), b);
    ShowWindow(b, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), 0u) << "a minimised window keeps no focus";
    ShowWindow(b, SW_RESTORE);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    ShowWindow(b, SW_MINIMIZE);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

TEST(ShowWindow, OwnedPopupsHideWithTheirOwnerThroughDefWindowProc) {
    HWND owner = test::top_window("Owner");
    HWND popup = test::top_window("Popup", 10, 10, 50, 50, WS_POPUP | WS_VISIBLE, owner);
    log().clear();
    // The pop-up is hidden in two steps. It is sent WM_SHOWWINDOW with SW_PARENTCLOSING in lparam,
    // and DefWindowProc reacts by hiding the window, which sends a second WM_SHOWWINDOW with 0 in
    // lparam, as a direct ShowWindow would.
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(popup));
    auto shows = log().of({WM_SHOWWINDOW});
    ASSERT_GE(shows.size(), 2u);
    EXPECT_EQ(shows[0], (Logged{popup, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING}));
    EXPECT_EQ(shows[1], (Logged{popup, WM_SHOWWINDOW, FALSE, 0}));
    ShowWindow(owner, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(popup));

    // A pop-up whose procedure answers 0 itself stays.
    log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        // A nonzero lparam marks the notice about the owner; a plain ShowWindow sends 0. Holding
        // back just the notice keeps DefWindowProc from acting on it, so the pop-up remains
        // visible while its owner is minimised.
        handled = h == popup && msg == WM_SHOWWINDOW && lp != 0;
        return 0;
    };
    ShowWindow(owner, SW_MINIMIZE);
    log().hook = nullptr;
    EXPECT_TRUE(IsWindowVisible(popup));
}

// ShowOwnedPopups tells the top-level pop-ups that the window owns, and only
// them; showing them again brings back those it hid, not those the
// application hid itself.
TEST(ShowOwnedPopups, TellsTheOwnedTopLevelPopupsOnly) {
    // All the windows below are made with owner as parent or owner, and each differs from popup in
    // one respect. hidden is not visible to begin with, overlapped lacks WS_POPUP, moved is placed
    // under other by SetParent and is no longer top-level, and child has WS_CHILD as well as
    // WS_POPUP. Of these, popup alone may get the notice.
    HWND owner = test::top_window("Owner");
    HWND other = test::top_window("Other");
    HWND popup = test::top_window("Popup", 10, 10, 50, 50, WS_POPUP | WS_VISIBLE, owner);
    HWND hidden = test::top_window("Hidden", 10, 10, 50, 50, WS_POPUP, owner);
    HWND overlapped = test::top_window("Overlapped", 10, 10, 50, 50, WS_OVERLAPPED | WS_VISIBLE, owner);
    HWND moved = test::top_window("Moved", 10, 10, 50, 50, WS_POPUP | WS_VISIBLE, owner);
    SetParent(moved, other);
    HWND child = CreateWindowExA(0, test::log_class(), "", WS_CHILD | WS_POPUP | WS_VISIBLE, 0, 0, 5, 5,
                                 owner, 0, 0, nullptr);
    ASSERT_NE(child, 0u);
    log().clear();
    EXPECT_TRUE(ShowOwnedPopups(owner, FALSE));
    // The notice, then DefWindowProc's own ShowWindow of the pop-up.
    EXPECT_EQ(log().of({WM_SHOWWINDOW}), (std::vector<Logged>{{popup, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING},
                                                               {popup, WM_SHOWWINDOW, FALSE, 0}}));
    EXPECT_FALSE(IsWindowVisible(popup));
    for (HWND h : {overlapped, moved, child})
        EXPECT_TRUE(IsWindowVisible(h)) << h;
    log().clear();
    EXPECT_TRUE(ShowOwnedPopups(owner, TRUE));
    EXPECT_EQ(log().of({WM_SHOWWINDOW}), (std::vector<Logged>{{popup, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING},
                                                               {popup, WM_SHOWWINDOW, TRUE, 0}}));
    EXPECT_TRUE(IsWindowVisible(popup));
    // hidden was not visible when the pop-ups were hidden, so it was not marked for showing again
    // and gets no notice in the second log either.
    EXPECT_FALSE(IsWindowVisible(hidden));
    DestroyWindow(owner);
    EXPECT_FALSE(ShowOwnedPopups(owner, TRUE));
}

// The first half follows the order of the desktop's children. A new top-level window goes to the
// top of its own band, topmost or normal, so the four creations give t, c, b, a although c came
// after t.
TEST(ZOrder, TopmostBandsGetWindowAndDeferredPositions) {
    HWND desk = GetDesktopWindow();
    HWND a = test::top_window("A", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HWND b = test::top_window("B", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HWND t = CreateWindowExA(WS_EX_TOPMOST, test::log_class(), "T", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HWND c = test::top_window("C", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindow(desk, GW_CHILD), t) << "a topmost window stays above";
    EXPECT_EQ(GetWindow(t, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    // HWND_TOPMOST lifts a above t and sets the style bit. HWND_NOTOPMOST then puts it at the head
    // of the normal band, giving t, a, c, b. SWP_NOMOVE and SWP_NOSIZE make the four zeros count
    // for nothing.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(desk, GW_CHILD), a);
    EXPECT_TRUE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(desk, GW_CHILD), t);
    EXPECT_EQ(GetWindow(t, GW_HWNDNEXT), a);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), 0u);

    // Children: first created first; deferred positions apply together.
    // A child asked to activate is told with WM_CHILDACTIVATE, without
    // taking the activation.
    HWND p = test::top_window("P");
    HWND k1 = test::child_window(p, 1, 0, 0, 10, 10);
    HWND k2 = test::child_window(p, 2, 0, 0, 10, 10);
    EXPECT_EQ(GetWindow(p, GW_CHILD), k1);
    EXPECT_EQ(GetWindow(k1, GW_HWNDNEXT), k2);
    HDWP dwp = BeginDeferWindowPos(2);
    // Each call may return a different handle, so the result must replace dwp. k1 keeps its place
    // in the order and k2 asks for the top, so after the end call k2 comes before k1.
    dwp = DeferWindowPos(dwp, k1, 0, 5, 5, 20, 20, SWP_NOZORDER);
    dwp = DeferWindowPos(dwp, k2, HWND_TOP, 40, 5, 20, 20, 0);
    ASSERT_NE(dwp, 0u);
    RECT r;
    GetClientRect(k1, &r);
    EXPECT_EQ(r.right, 10) << "nothing moves before EndDeferWindowPos";
    EXPECT_TRUE(EndDeferWindowPos(dwp));
    GetClientRect(k1, &r);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(GetWindow(p, GW_CHILD), k2);
    EXPECT_FALSE(EndDeferWindowPos(dwp)) << "the handle is spent";
    HWND active = GetActiveWindow();
    log().clear();
    // Without SWP_NOACTIVATE the call asks for activation, which for a child means
    // WM_CHILDACTIVATE. MoveWindow below does not ask for it, so it sends none.
    SetWindowPos(k1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(log().of({WM_CHILDACTIVATE}).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), active);
    log().clear();
    MoveWindow(k1, 1, 1, 5, 5, TRUE);
    EXPECT_TRUE(log().of({WM_CHILDACTIVATE}).empty());
}

TEST(Tree, EnumerationAndPoints) {
    HWND p = test::top_window("P", 0, 0, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = test::child_window(p, 1, 10, 10, 100, 100);
    HWND a1 = test::child_window(a, 11, 5, 5, 20, 20);
    HWND b = test::child_window(p, 2, 200, 10, 100, 100, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    // The enumeration is depth first: a is followed by its own child a1 before its sibling b. The
    // callback returns TRUE because FALSE would stop it early.
    std::vector<HWND> seen;
    EnumChildWindows(
        p, [](HWND h, LPARAM lp) { reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h); return TRUE; },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));
    EXPECT_EQ(WindowFromPoint(test::screen_point(a1, 1, 1)), a1);
    EXPECT_EQ(WindowFromPoint(test::screen_point(b, 1, 1)), b) << "a disabled child is still found";
    // Points are in p's client coordinates. {15, 15} lies in a1 too, as a is at 10 and a1 is 5
    // further in, but the search stops at p's direct children. A point in the client area that no
    // child covers gives p, and one outside it gives 0.
    EXPECT_EQ(ChildWindowFromPoint(p, POINT{15, 15}), a) << "one level only";
    EXPECT_EQ(ChildWindowFromPoint(p, POINT{380, 260}), p);
    EXPECT_EQ(ChildWindowFromPointEx(p, POINT{210, 20}, CWP_SKIPDISABLED), p);
    EXPECT_EQ(ChildWindowFromPoint(p, POINT{-5, 0}), 0u);
    EXPECT_TRUE(IsChild(p, a1));
    EXPECT_FALSE(IsChild(a1, p));
    EXPECT_EQ(GetAncestor(a1, GA_ROOT), p);
    POINT pt{0, 0};
    // a1's origin is 5 inside a, which is 10 inside p, so {0, 0} becomes {15, 15}.
    MapWindowPoints(a1, p, &pt, 1);
    EXPECT_EQ(pt.x, 15);
    EXPECT_EQ(pt.y, 15);
}

} // namespace

namespace {

// Activation leaves for a window that is not one of the application's. The messages still carry a
// nonzero handle for it, but IsWindow denies that handle, so a procedure can't treat it as a
// window here.
TEST(Activation, FromOutsideTheApplicationNamesNoWindowOfOurs) {
    HWND a = test::top_window("A");
    ASSERT_EQ(GetActiveWindow(), a);
    log().clear();
    win::backend::activate_outside();
    auto of_a = [&](std::initializer_list<UINT> only) {
        std::vector<Logged> v;
        for (auto& l : log().of(only))
            if (l.hwnd == a)
                v.push_back(l);
        return v;
    };
    // On the way out WM_ACTIVATEAPP comes after WM_ACTIVATE and before the loss of focus. On the
    // way back it comes first, ahead of WM_ACTIVATE.
    auto msgs = of_a({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS});
    ASSERT_EQ(msgs.size(), 4u);
    HWND foreign = static_cast<HWND>(msgs[1].lparam);
    EXPECT_NE(foreign, 0u);
    EXPECT_FALSE(IsWindow(foreign));
    EXPECT_EQ(msgs[1], (Logged{a, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(foreign)}));
    EXPECT_EQ(msgs[2], (Logged{a, WM_ACTIVATEAPP, FALSE, 0}));
    EXPECT_EQ(msgs[3], (Logged{a, WM_KILLFOCUS, foreign, 0}));
    EXPECT_EQ(GetActiveWindow(), 0u);
    EXPECT_EQ(GetFocus(), 0u);
    log().clear();
    win::backend::click_window(a, 10, 10);
    // The activation by the click happens as the queued input is processed, so the log is read
    // after pumping. WA_CLICKACTIVE tells it apart from activation by a call.
    test::pump();
    auto back = of_a({WM_ACTIVATE, WM_ACTIVATEAPP});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], (Logged{a, WM_ACTIVATEAPP, TRUE, 0}));
    EXPECT_EQ(back[1], (Logged{a, WM_ACTIVATE, WA_CLICKACTIVE, static_cast<LPARAM>(foreign)}));
}

} // namespace
