// The queue: posted messages in order, WM_PAINT only when nothing else is
// there and coalesced, timers on the test clock, and an empty queue that
// reports instead of hanging.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/gdi.h"
#include "win/process.h"
#include "win/time.h"

#include <gtest/gtest.h>

using namespace win;
using test::log;
using test::Logged;

namespace {

// Posts messages, invalidates windows and sets timers, then reads the queue and checks what comes
// out, in which order and at what time. The clock is virtual and moves only when the code waits,
// sleeps or advances it, so deadlines can be compared exactly. Window messages land in the shared
// log, whose hook lets a test handle WM_PAINT itself. Where real code would hang or spin for ever,
// the process exit is caught as an exception instead, and the hook for it has to be taken off
// again afterwards.
class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        clock::set_virtual(133000000000000000ull);
        // Drains what an earlier test left behind, after the clock has been set, so that a test
        // starts with a quiet queue.
        test::pump();
    }
};

TEST_F(Queue, PostedMessagesComeInOrderAndQuitCarriesNoWindow) {
    HWND h = test::top_window("Q");
    test::pump();
    PostMessageA(h, WM_USER + 1, 1, 0);
    PostMessageA(h, WM_USER + 2, 2, 0);
    // Posted before the WM_QUIT below but delivered after it: this quit is handed out only once
    // the posted messages are gone.
    PostQuitMessage(7);
    PostMessageA(h, WM_QUIT, 0, 0); // a quit message with its window, as a loop posts for itself
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2) << "PM_NOREMOVE leaves it";
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 2);
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.hwnd, h) << "posted quit with a window first";
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_EQ(m.wParam, 7u);
    // Filters by window and range.
    PostMessageA(h, WM_USER + 3, 0, 0);
    PostMessageA(0, WM_USER + 4, 0, 0);
    // The filter names h, and the message with that number was posted to no window, so it stays
    // queued for the next call.
    EXPECT_FALSE(PeekMessageA(&m, h, WM_USER + 4, WM_USER + 4, PM_REMOVE));
    // The range begins above WM_USER + 3 and therefore passes over that message although it was
    // posted earlier.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_USER + 4, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 4);
    ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
}

TEST_F(Queue, PaintWaitsForAnEmptyQueueAndIsCoalesced) {
    HWND h = test::top_window("P");
    test::pump();
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    // The two areas merge into their bounding box: left 10 and bottom 20 come from a, top 5 and
    // right 40 from b. Only the second asks for erasing, and that is enough for the whole.
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, TRUE);
    PostMessageA(h, WM_USER, 0, 0);
    std::vector<RECT> painted;
    std::vector<bool> erased;
    log().hook = [&](HWND w, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (w == h && msg == WM_PAINT) {
            handled = true;
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            painted.push_back(ps.rcPaint);
            // BeginPaint leaves fErase FALSE when the background has been erased, so the value is
            // turned round here.
            erased.push_back(ps.fErase == FALSE);
            EndPaint(w, &ps);
        }
        return 0;
    };
    log().clear();
    test::pump();
    log().hook = nullptr;
    auto msgs = log().of({WM_USER, WM_PAINT, WM_ERASEBKGND});
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].msg, WM_USER) << "posted first";
    EXPECT_EQ(msgs[1].msg, WM_PAINT) << "one paint for two invalidations";
    // Logged after WM_PAINT because BeginPaint sends it from within the paint handler.
    EXPECT_EQ(msgs[2].msg, WM_ERASEBKGND);
    EXPECT_NE(msgs[2].wparam, 0u) << "with the paint DC";
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 5);
    EXPECT_EQ(painted[0].right, 40);
    EXPECT_EQ(painted[0].bottom, 20);
    EXPECT_TRUE(erased[0]) << "the class background erased it";
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE)) << "validated";
}

TEST_F(Queue, ParentsPaintBeforeChildrenAndValidationStopsPainting) {
    HWND p = test::top_window("P");
    HWND c = test::child_window(p, 1, 0, 0, 50, 50);
    test::pump();
    // The child is invalidated first, so the order seen below comes from the window tree and not
    // from the order of the calls.
    InvalidateRect(c, nullptr, TRUE);
    InvalidateRect(p, nullptr, TRUE);
    log().clear();
    test::pump();
    auto paints = log().of({WM_PAINT});
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].hwnd, p);
    EXPECT_EQ(paints[1].hwnd, c);
    InvalidateRect(p, nullptr, FALSE);
    // Validates the parent alone; what the invalidation marked in the child stays and is painted
    // by the next pump.
    ValidateRect(p, nullptr);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(p, &r, FALSE));
    log().clear();
    test::pump();
    auto after = log().of({WM_PAINT});
    ASSERT_EQ(after.size(), 1u) << "without WS_CLIPCHILDREN the child was invalidated too";
    EXPECT_EQ(after[0].hwnd, c);
    // UpdateWindow paints at once, without the queue.
    InvalidateRect(c, nullptr, FALSE);
    log().clear();
    // Called on the parent, which has nothing to paint itself: the call has to reach the dirty
    // child below it.
    UpdateWindow(p);
    EXPECT_EQ(log().of({WM_PAINT}).size(), 1u);
    EXPECT_EQ(log().of({WM_PAINT}).at(0).hwnd, c);
    // Hidden windows have nothing to paint.
    ShowWindow(p, SW_HIDE);
    test::pump();
    InvalidateRect(c, nullptr, TRUE);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Queue, APaintThatNeverValidatesIsReportedNotLooped) {
    HWND h = test::top_window("Never");
    test::pump();
    int paints = 0, ncpaints = 0;
    log().hook = [&](HWND w, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (w == h && msg == WM_PAINT) {
            // Claims the message without BeginPaint or ValidateRect, so the update region stays
            // and the queue offers WM_PAINT again at once.
            handled = true;
            ++paints;
        }
        // Adds 1 when the comparison holds. The frame must be painted once, however often the
        // client area comes round again.
        ncpaints += w == h && msg == WM_NCPAINT;
        return 0;
    };
    RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_FRAME);
    catch_exits();
    MSG m;
    try {
        // Only the exception for the endless painting leaves this loop.
        for (;;) {
            ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
            DispatchMessageA(&m);
        }
    } catch (const ProcessExit& e) {
        EXPECT_NE(e.text.find("is never validated"), std::string::npos) << e.text;
    }
    set_exit_hook({});
    log().hook = nullptr;
    EXPECT_GT(paints, 1000);
    EXPECT_EQ(ncpaints, 1) << "the frame was painted once all the same";
    // The window is still dirty; validated here, it no longer offers endless paints to whatever
    // pumps next.
    ValidateRect(h, nullptr);
}

TEST_F(Queue, WindowScrollBarsChangeTheClientArea) {
    HWND h = test::top_window("S", 0, 0, 300, 200);
    RECT before;
    GetClientRect(h, &before);
    log().clear();
    ShowScrollBar(h, SB_VERT, TRUE);
    RECT after;
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    auto sizes = log().of({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lparam), after.right);
    // Range 0 to 99, page 10, position 95. The highest position is 99 - 10 + 1 = 90, so 95 is cut
    // down to it.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90) << "the position stays within max - page + 1";
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 90);
    int lo, hi;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 99);
    // An empty range hides the bar and gives the width back.
    SetScrollRange(h, SB_VERT, 0, 0, TRUE);
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL, 0);
}

// Logs window 0, unlike a WM_TIMER that reaches the window procedure, which makes it visible in
// the log which of the two was called.
void CALLBACK_timer(HWND, UINT, UINT_PTR id, DWORD) { log().all.push_back({0, WM_TIMER, id, 0}); }

TEST_F(Queue, TimersOnTheTestClock) {
    HWND h = test::top_window("T");
    test::pump();
    DWORD start = GetTickCount();
    EXPECT_EQ(SetTimer(h, 5, 100, nullptr), 5u);
    EXPECT_EQ(SetTimer(h, 6, 250, CALLBACK_timer), 6u);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) << "nothing is due yet";
    std::vector<std::pair<UINT_PTR, DWORD>> got;
    log().clear();
    // Nothing else is queued, so each GetMessageA has to wait for the nearest deadline: 100 and
    // 200 for timer 5, 250 for timer 6, then 300 for timer 5.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
        ASSERT_EQ(m.message, WM_TIMER);
        got.push_back({m.wParam, GetTickCount() - start});
        DispatchMessageA(&m);
    }
    // The wait moves the clock to each deadline in turn.
    EXPECT_EQ(got, (std::vector<std::pair<UINT_PTR, DWORD>>{{5, 100}, {5, 200}, {6, 250}, {5, 300}}));
    auto timers = log().of({WM_TIMER});
    ASSERT_EQ(timers.size(), 4u);
    EXPECT_EQ(timers[2], (Logged{0, WM_TIMER, 6, 0})) << "the TIMERPROC got its own";
    EXPECT_EQ(timers[0].hwnd, h);

    // Far overdue, a timer still gives one message.
    clock::advance(1000);
    int fives = 0;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        fives += m.message == WM_TIMER && m.wParam == 5;
    EXPECT_EQ(fives, 1);
    // Re-setting replaces the period; KillTimer stops it.
    SetTimer(h, 5, 1000, nullptr);
    EXPECT_TRUE(KillTimer(h, 6));
    EXPECT_FALSE(KillTimer(h, 6));
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_TRUE(KillTimer(h, 5));
    // A forged TIMERPROC in lParam is not called.
    MSG forged{h, WM_TIMER, 99, reinterpret_cast<LPARAM>(CALLBACK_timer), 0, {}};
    log().clear();
    DispatchMessageA(&forged);
    EXPECT_TRUE(log().all.empty());
    // Destroying the window ends its timers.
    SetTimer(h, 1, 10, nullptr);
    DestroyWindow(h);
    // Well past the 10 ms of the timer, which would be due now had it outlived its window.
    clock::advance(50);
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Queue, ThreadTimersAndPostedMessagesToDeadWindows) {
    static int calls;
    calls = 0;
    // Adds 1 while its replacement adds 100, so the sum tells which procedure ran. The counter is
    // static because these lambdas cannot capture.
    UINT_PTR id = SetTimer(0, 0, 50, [](HWND h, UINT, UINT_PTR, DWORD) { calls += h == 0; });
    EXPECT_NE(id, 0u);
    UINT_PTR id2 = SetTimer(0, 0, 70, nullptr);
    EXPECT_NE(id2, id) << "windowless timers get ids of their own";
    // Due at 60, ahead of id2 at 70, so the first message must carry this id.
    EXPECT_EQ(SetTimer(0, id, 60, [](HWND, UINT, UINT_PTR, DWORD) { calls += 100; }), id) << "an own id is kept";
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_EQ(m.wParam, id);
    DispatchMessageA(&m);
    EXPECT_EQ(calls, 100) << "the replacement's procedure";
    EXPECT_TRUE(KillTimer(0, id));
    EXPECT_TRUE(KillTimer(0, id2));
    // A WM_TIMER posted by hand goes with KillTimer too.
    HWND h = test::top_window("K");
    test::pump();
    SetTimer(h, 3, 1000, nullptr);
    // Puts the message into the queue itself, long before the 1000 ms are over, so KillTimer has
    // to remove a posted entry and not just the timer.
    PostMessageA(h, WM_TIMER, 3, 0);
    KillTimer(h, 3);
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Posting to a dead window fails; sending answers 0.
    DestroyWindow(h);
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 0);
    // Neither a message nor a quit: -1 counts as true in a loop that tests only for zero.
    EXPECT_EQ(GetMessageA(&m, h, 0, 0), -1) << "a filter that is no window";
}

TEST_F(Queue, AnEmptyQueueWithNothingLeftReportsLoudly) {
    test::top_window("E");
    test::pump();
    // Turns the end of the process into a ProcessExit that the test can catch and read.
    catch_exits();
    MSG m;
    try {
        GetMessageA(&m, 0, 0, 0);
        FAIL() << "GetMessageA returned on an empty queue";
    } catch (const ProcessExit& e) {
        EXPECT_NE(e.text.find("no input is left"), std::string::npos) << e.text;
    }
    set_exit_hook({});
}

TEST_F(Queue, TimersAloneStopAtTheIdleLimit) {
    HWND h = test::top_window("E");
    test::pump();
    SetTimer(h, 1, 1000, nullptr);
    // The ticks fall at 1000, 2000 and so on up to 5000; timers alone do not count as progress, so
    // after the fifth the wait is given up.
    backend::set_idle_limit(5000);
    catch_exits();
    MSG m;
    int timers = 0;
    try {
        for (;;) {
            GetMessageA(&m, 0, 0, 0);
            timers += m.message == WM_TIMER;
        }
    } catch (const ProcessExit&) {
    }
    set_exit_hook({});
    EXPECT_EQ(timers, 5);
}

TEST_F(Queue, PollingThatFindsNothingPastItsBudgetIsReported) {
    HWND h = test::top_window("P");
    test::pump();
    backend::set_poll_budget(100);
    catch_exits();
    MSG m;
    // A message taken starts the count again.
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    PostMessageA(h, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    std::string text;
    try {
        PeekMessageA(&m, 0, 0, 0, PM_REMOVE);
    } catch (const ProcessExit& e) {
        text = e.text;
    }
    set_exit_hook({});
    // The budget holds for the whole program; left at 100 it would end later tests that poll.
    backend::set_poll_budget(5000000);
    EXPECT_NE(text.find("polls for ever"), std::string::npos) << text;
}

TEST_F(Queue, SleepMovesTheTickCountAndTheLocalTimeTogether) {
    clock::set_local_offset(0);
    SYSTEMTIME before{}, after{};
    GetLocalTime(&before);
    const DWORD ticks = GetTickCount();
    Sleep(1500);
    GetLocalTime(&after);
    clock::set_local_offset(std::nullopt);
    EXPECT_EQ(GetTickCount() - ticks, 1500u);
    const int ms_before = (before.wMinute * 60 + before.wSecond) * 1000 + before.wMilliseconds;
    const int ms_after = (after.wMinute * 60 + after.wSecond) * 1000 + after.wMilliseconds;
    // Only minutes and below are compared, so a full hour may roll over in between. From 59:59.000
    // to 00:00.500 the difference is 500 - 3599000; adding 3600000 gives 1500 again.
    EXPECT_EQ((ms_after - ms_before + 3600000) % 3600000, 1500);
}

} // namespace
