// A window's own scroll bar (WS_VSCROLL) under the mouse: the press runs a
// modal loop until the release, and WM_VSCROLL goes to the window itself.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/syscolors.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace win;

namespace {

// Queued mouse events become scroll messages inside test::pump, and the tests compare the logged
// codes and positions with what the bar should send. SetUp builds a window whose vertical bar runs
// from position 0 to 91 and stores the bar's screen coordinates, which the tests aim at. The press
// does not come back from the pump until a release is seen, so the release is either queued
// beforehand or supplied by a script driver, which also lets time pass under the held button. The
// horizontal test at the end builds its own window and does without the fixture.
class WindowScrollBar : public ::testing::Test {
protected:
    void SetUp() override {
        // With a virtual clock the repeats depend on the waits a test gives, not on the speed of
        // the machine.
        clock::set_virtual(133000000000000000ull);
        hwnd = test::top_window("Bars", 100, 100, 300, 236, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
        // Values 0 to 100 with a page of 10 leave 100 - 10 + 1 = 91 as the highest position, the
        // figure the drag tests count on.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        test::pump();
        RECT cr{};
        GetClientRect(hwnd, &cr);
        POINT o = test::screen_point(hwnd, cr.right, 0);
        bar_x = o.x + 8;
        bar_top = o.y;
        bar_bottom = o.y + cr.bottom;
        // Drops what was logged while the window was made, so that a test sees just the messages
        // of its own input.
        test::log().clear();
    }
    void TearDown() override {
        backend::set_input_driver(nullptr);
        // Hooks capture the fixture or a test's locals, so none may stay installed once the test
        // is over.
        test::log().hook = nullptr;
    }
    // Holds the button at (x, y) while the clock runs through `waits` (ms
    // each), then releases it there.
    void hold(int x, int y, std::initializer_list<int> waits) {
        // Waits of {199, 1} at (5, 9) give the script "wait 199", "wait 1", "up 5 9". The release
        // has to come last because it ends the modal loop.
        std::string script;
        for (int w : waits)
            script += "wait " + std::to_string(w) + "\n";
        script += "up " + std::to_string(x) + " " + std::to_string(y) + "\n";
        std::string error;
        auto driver = backend::ScriptDriver::parse(script, "held.qxs", &error);
        ASSERT_TRUE(driver) << error;
        backend::set_input_driver(driver);
        backend::mouse_move(x, y);
        backend::mouse_button(backend::Button::Left, true, x, y);
        test::pump();
        // A line left in the script would mean that the loop ended before the release.
        EXPECT_EQ(driver->remaining(), 0u);
        backend::set_input_driver(nullptr);
    }
    // The window scrolls itself by `page` on SB_PAGE*, by one on SB_LINE*
    // and to the thumb at SB_THUMBPOSITION.
    void scroll_itself(int page) {
        // Messages for other windows, or other than the two scroll messages, return with handled
        // untouched. For a scroll message the new position must be stored with SetScrollPos, since
        // the bar does not move its own thumb.
        test::log().hook = [this, page](HWND h, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
            if (h != hwnd || (msg != WM_VSCROLL && msg != WM_HSCROLL))
                return 0;
            int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
            int pos = GetScrollPos(h, bar);
            switch (LOWORD(wp)) {
            case SB_LINEUP: --pos; break;
            case SB_LINEDOWN: ++pos; break;
            case SB_PAGEUP: pos -= page; break;
            case SB_PAGEDOWN: pos += page; break;
            // The position of a finished drag travels in the high word, so it is taken as it is
            // rather than added to the old one.
            case SB_THUMBPOSITION: pos = HIWORD(wp); break;
            default: break;
            }
            SetScrollPos(h, bar, pos, TRUE);
            handled = true;
            return 0;
        };
    }
    std::vector<std::pair<WORD, WORD>> scrolls() {
        std::vector<std::pair<WORD, WORD>> out;
        // Splits wparam into code and position, in order of arrival, and checks on the way that
        // each message came to this window with a zero lparam.
        for (auto& l : test::log().of({WM_VSCROLL})) {
            EXPECT_EQ(l.hwnd, hwnd);
            EXPECT_EQ(l.lparam, 0) << "a window bar, not a control";
            out.push_back({LOWORD(l.wparam), HIWORD(l.wparam)});
        }
        return out;
    }
    HWND hwnd = 0;
    // Screen coordinates: bar_x lies 8 pixels right of the client area, and the bar spans bar_top
    // up to but not including bar_bottom.
    int bar_x = 0, bar_top = 0, bar_bottom = 0;
};

using Codes = std::vector<std::pair<WORD, WORD>>;

TEST_F(WindowScrollBar, AnArrowClickSendsALineToTheWindowItself) {
    EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELONG(bar_x, bar_top + 40)), HTVSCROLL);
    backend::click(bar_x, bar_bottom - 4);
    test::pump();
    EXPECT_EQ(scrolls(), (Codes{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetCapture(), 0u);
    test::log().clear();
    // Forty pixels above the end is past the 16 pixel arrow and inside the track. The thumb is
    // still at the top, as nothing answered the first click with a new position, so the press
    // falls below it and pages down.
    backend::click(bar_x, bar_bottom - 40);
    test::pump();
    EXPECT_EQ(scrolls(), (Codes{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(WindowScrollBar, TheThumbIsDraggedInsideTheLoop) {
    // The track runs from bar_top + 16 to bar_bottom - 16; the thumb starts
    // at its top.
    int track = bar_bottom - bar_top - 32;
    // The thumb's share of the track is the page over the 101 values, with a floor of 8 pixels. A
    // track of 200 gives 200 * 10 / 101 = 19.
    int thumb = std::max(8, track * 10 / 101);
    backend::mouse_move(bar_x, bar_top + 18);
    backend::mouse_button(backend::Button::Left, true, bar_x, bar_top + 18);
    // The press is 2 pixels into the thumb, and the pointer then moves by the thumb's whole free
    // travel, track - thumb, which must map to the last position, 91.
    backend::mouse_move(bar_x, bar_top + 18 + (track - thumb));
    backend::mouse_button(backend::Button::Left, false, bar_x, bar_top + 18 + (track - thumb));
    test::pump();
    EXPECT_EQ(scrolls(), (Codes{{SB_THUMBTRACK, 91}, {SB_THUMBPOSITION, 91}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0) << "the window sets its position itself";
}

TEST_F(WindowScrollBar, AHeldArrowRepeatsOnTheClockUntilTheScriptReleasesIt) {
    std::string error;
    std::string up = "up " + std::to_string(bar_x) + " " + std::to_string(bar_bottom - 4) + "\n";
    // The press sends one line at once. The waits add up to 250 ms and bring two more, matching a
    // first repeat after 200 ms and the next 50 ms later; the release then adds SB_ENDSCROLL.
    auto script = backend::ScriptDriver::parse("wait 199\nwait 1\nwait 50\n" + up, "held.qxs", &error);
    ASSERT_TRUE(script) << error;
    backend::set_input_driver(script);
    backend::mouse_move(bar_x, bar_bottom - 4);
    backend::mouse_button(backend::Button::Left, true, bar_x, bar_bottom - 4);
    test::pump(); // the loop asks the script for more
    EXPECT_EQ(script->remaining(), 0u);
    EXPECT_EQ(scrolls(), (Codes{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(WindowScrollBar, DisabledArrowsTakeNoPress) {
    EXPECT_TRUE(EnableScrollBar(hwnd, SB_VERT, 2)); // ESB_DISABLE_DOWN
    EXPECT_FALSE(EnableScrollBar(hwnd, SB_VERT, 2)) << "no change";
    backend::click(bar_x, bar_bottom - 4);
    test::pump();
    // Not even SB_ENDSCROLL is expected, so the press must not start a scroll at all.
    EXPECT_TRUE(scrolls().empty());
    // 9 names no scroll bar, and the call must refuse it.
    EXPECT_FALSE(EnableScrollBar(hwnd, 9, 0));
}

TEST_F(WindowScrollBar, ABarKeptWithNothingToScrollIsDisabled) {
    // A page of 10 covers all six values from 0 to 5, which leaves nothing to scroll.
    // SIF_DISABLENOSCROLL keeps such a bar in place but disabled; without the flag it would be
    // hidden.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 5, 10, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL) << "kept";
    EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELONG(bar_x, bar_top + 40)), HTVSCROLL);
    for (int y : {bar_top + 4, bar_top + 40, bar_bottom - 4}) {
        // Parts the clicks in virtual time, so that none can pair with the one before as a
        // double-click.
        clock::advance(1000);
        backend::click(bar_x, y);
        test::pump();
    }
    EXPECT_TRUE(scrolls().empty());
    // Something to scroll again: the arrows work.
    si.nMax = 100;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    clock::advance(1000);
    backend::click(bar_x, bar_bottom - 4);
    test::pump();
    EXPECT_EQ(scrolls(), (Codes{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(WindowScrollBar, APressComesAsTheBarsSystemCommand) {
    backend::click(bar_x, bar_bottom - 4);
    test::pump();
    auto seq = test::log().of({WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_VSCROLL});
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0].msg, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(seq[0].wparam, static_cast<WPARAM>(HTVSCROLL));
    EXPECT_EQ(seq[1].msg, static_cast<UINT>(WM_SYSCOMMAND));
    // The hit-test code rides in the low four bits of the command: 0xF070 + 7 = 0xF077.
    EXPECT_EQ(seq[1].wparam, static_cast<WPARAM>(SC_VSCROLL + HTVSCROLL));
    EXPECT_EQ(seq[1].lparam, MAKELONG(bar_x, bar_bottom - 4)) << "the screen point";
    EXPECT_EQ(seq[2].msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(seq[3].msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_TRUE(test::log().of({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty()) << "the loop takes the button";
}

TEST_F(WindowScrollBar, APagingPressStopsWhenTheThumbReachesThePointer) {
    scroll_itself(10);
    int track = bar_bottom - bar_top - 32;
    int thumb = std::max(8, track * 10 / 101);
    int y = bar_top + 16 + track * 3 / 4; // three quarters down the track
    // The waits leave room for twelve pages: one at the press, one at 200 ms and ten at 50 ms
    // steps. The paging has to stop well before that, so the end of the script is not what stops
    // it.
    hold(bar_x, y, {199, 1, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50});
    Codes got = scrolls();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.back(), (std::pair<WORD, WORD>{SB_ENDSCROLL, 0}));
    got.pop_back();
    for (auto& c : got)
        EXPECT_EQ(c, (std::pair<WORD, WORD>{SB_PAGEDOWN, 0}));
    // It stopped on the first page whose thumb covers the pointer.
    int pos = GetScrollPos(hwnd, SB_VERT);
    EXPECT_EQ(pos, static_cast<int>(got.size()) * 10);
    // Maps positions 0 to 91 onto the free travel. With a track of 200 the thumb is 19 and the
    // pointer 150 down: position 60 puts the thumb at 119 to 138, still short, and 70 puts it at
    // 139 to 158, over the pointer. That makes seven pages.
    auto thumb_top = [&](int p) { return bar_top + 16 + (track - thumb) * p / 91; };
    EXPECT_LE(thumb_top(pos), y);
    EXPECT_GT(thumb_top(pos) + thumb, y);
    EXPECT_LE(thumb_top(pos - 10) + thumb, y);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(WindowScrollBar, TheDraggedThumbIsTheTrackPosition) {
    std::vector<std::pair<int, int>> seen; // nTrackPos, nPos at each SB_THUMBTRACK
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool&) -> LRESULT {
        if (h == hwnd && msg == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) {
            // The track position has to be asked for inside the message, while the drag is still
            // on.
            SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
            EXPECT_TRUE(GetScrollInfo(h, SB_VERT, &si));
            EXPECT_EQ(si.nTrackPos, HIWORD(wp));
            seen.push_back({si.nTrackPos, si.nPos});
        }
        return 0;
    };
    int track = bar_bottom - bar_top - 32;
    int thumb = std::max(8, track * 10 / 101);
    int y0 = bar_top + 16 + 2;
    backend::mouse_move(bar_x, y0);
    backend::mouse_button(backend::Button::Left, true, bar_x, y0);
    backend::mouse_move(bar_x, y0 + (track - thumb) / 2);
    backend::mouse_move(bar_x + 300, y0 + (track - thumb) / 2); // far off: back to the start
    backend::mouse_button(backend::Button::Left, false, bar_x + 300, y0 + (track - thumb) / 2);
    test::pump();
    int pixels = track - thumb;
    // Half of the divisor is added to round to the nearest position. With 181 free pixels the
    // thumb moves 90, and (91 * 90 + 90) / 181 gives 45.
    int mid = (91 * (pixels / 2) + pixels / 2) / pixels;
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{mid, 0}, {0, 0}}));
    EXPECT_EQ(scrolls(), (Codes{{SB_THUMBTRACK, static_cast<WORD>(mid)}, {SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0},
                                {SB_ENDSCROLL, 0}}));
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &si));
    EXPECT_EQ(si.nTrackPos, si.nPos) << "no drag: the track position is the position";
}

TEST_F(WindowScrollBar, TheHeldArrowIsDrawnPushed) {
    // The down arrow's box: its top left pixel is the shadow of a flat box
    // while held, the light of a raised one otherwise.
    int left = bar_x - 8, top = bar_bottom - 16;
    std::uint32_t shadow = GetSysColor(COLOR_BTNSHADOW);
    // GetSysColor returns red in the low byte, while screen_pixel has it in the high one, so the
    // outer bytes change places: 0x112233 becomes 0x332211.
    shadow = ((shadow & 0xFF) << 16) | (shadow & 0xFF00) | ((shadow >> 16) & 0xFF);
    std::vector<std::uint32_t> held;
    // The message is sent while the button is down, so the pixel read here shows the held state.
    // The arrow must therefore be repainted before the message goes out.
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool&) -> LRESULT {
        if (h == hwnd && msg == WM_VSCROLL && LOWORD(wp) == SB_LINEDOWN)
            held.push_back(backend::screen_pixel(left, top));
        return 0;
    };
    EXPECT_NE(backend::screen_pixel(left, top), shadow);
    backend::click(bar_x, bar_bottom - 4);
    test::pump();
    EXPECT_EQ(held, (std::vector<std::uint32_t>{shadow}));
    EXPECT_NE(backend::screen_pixel(left, top), shadow) << "raised again after the release";
}

TEST(WindowScrollBarHorizontal, ArrowsSendLeftAndRightAndADisabledBarNothing) {
    clock::set_virtual(133000000000000000ull);
    HWND hwnd = test::top_window("Across", 100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_HSCROLL);
    // Position 50 keeps the thumb off both ends, so that there is track to page in on either side
    // of it.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    test::pump();
    RECT cr{};
    GetClientRect(hwnd, &cr);
    POINT o = test::screen_point(hwnd, 0, cr.bottom);
    int y = o.y + 8;
    EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELONG(o.x + 40, y)), HTHSCROLL);
    struct Case {
        int x;
        WORD code;
    };
    for (Case c : {Case{o.x + 4, SB_LINELEFT}, Case{o.x + cr.right - 4, SB_LINERIGHT}, Case{o.x + 20, SB_PAGELEFT},
                   Case{o.x + cr.right - 20, SB_PAGERIGHT}}) {
        test::log().clear();
        clock::advance(1000);
        backend::click(c.x, y);
        test::pump();
        std::vector<std::pair<WORD, LPARAM>> got;
        // A WM_VSCROLL is recorded as 0xFFFF, which matches no expected code, so a message for the
        // wrong axis fails the comparison instead of passing unseen.
        for (auto& l : test::log().of({WM_HSCROLL, WM_VSCROLL}))
            got.push_back({l.msg == WM_HSCROLL ? LOWORD(l.wparam) : 0xFFFF, l.lparam});
        EXPECT_EQ(got, (std::vector<std::pair<WORD, LPARAM>>{{c.code, 0}, {SB_ENDSCROLL, 0}})) << c.x;
    }
    EXPECT_TRUE(EnableScrollBar(hwnd, SB_HORZ, 3)); // ESB_DISABLE_BOTH
    // Left arrow, track, middle and right arrow: a bar with both arrows disabled must ignore a
    // press on its track as well.
    for (int x : {o.x + 4, o.x + 20, o.x + cr.right / 2, o.x + cr.right - 4}) {
        test::log().clear();
        clock::advance(1000);
        backend::click(x, y);
        test::pump();
        EXPECT_TRUE(test::log().of({WM_HSCROLL}).empty()) << x;
    }
}

} // namespace
