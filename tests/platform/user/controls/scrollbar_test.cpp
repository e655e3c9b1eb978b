// The SCROLLBAR control driven as a user drives it: arrows clicked and held
// (repeating on the test clock), the shaft paged, the thumb dragged, keys;
// the parent's WM_VSCROLL/WM_HSCROLL sequence with the control in lParam;
// the SB_CTL calls and SBM_* messages; the classic look by pixel probes.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/caret.h"
#include "win/dialog_codes.h"
#include "win/gdi.h"
#include "win/scrollbar.h"
#include "win/syscolors.h"
#include "win/time.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// A COLORREF keeps red in its low byte while the screen probes give red in the high one, so the
// outer bytes swap: 0x0000FF (red) becomes 0xFF0000. Green stays in the middle.
std::uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
std::uint32_t sys(int index) { return rgb_of(GetSysColor(index)); }

// One scroll message as the parent received it, with wParam split into code and position. The
// defaulted comparison lets a test match a whole sequence, order included, against a literal
// vector.
struct Scroll {
    UINT msg;
    WORD code;
    WORD pos;
    HWND bar;
    bool operator==(const Scroll&) const = default;
};

// Lets a failed comparison print readable entries instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Scroll& s) {
    return os << "{" << (s.msg == WM_VSCROLL ? "V" : "H") << " code " << s.code << " pos " << s.pos << " bar "
              << s.bar << "}";
}

// A vertical bar 16 x 200 at (10, 10) of its parent, range 0..100, page 10:
// arrows of 16, a track of 168 from y 16, a thumb of 16 moving over 152
// pixels for positions 0..91.
class ScrollBarTest : public ::testing::Test {
protected:
    // The virtual clock is set before any window exists, so repeat and blink timing depend on the
    // test's own advances. The log is cleared last, after the first paint has been pumped, so that
    // tests start from an empty record.
    void SetUp() override {
        clock::set_virtual(133000000000000000ull);
        parent = test::top_window("Scroll", 100, 100, 400, 300);
        // The hook reads follow and shaft anew at each message, so a test changes the parent's
        // behaviour just by assigning them. Unless it sets handled, its return value of 0 is not
        // meant as the answer.
        test::log().hook = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
            if (h != parent)
                return 0;
            // The position is changed while the scroll message is still being handled, so the next
            // repeat already sees the moved thumb.
            if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && follow)
                follow_scroll(static_cast<HWND>(lp), LOWORD(wp), HIWORD(wp));
            if (msg == WM_CTLCOLORSCROLLBAR && shaft) {
                handled = true;
                return static_cast<LRESULT>(shaft);
            }
            return 0;
        };
        bar = make(SBS_VERT, 10, 10, 16, 200);
        test::pump();
        test::log().clear();
    }
    // The hook captures this fixture, while the log outlives it; left in place, a later message
    // would call into a destroyed object.
    void TearDown() override { test::log().hook = nullptr; }

    // All bars share the id 7, so messages are told apart by the window handle in lParam. Each
    // starts at position 0 with range 0..100 and page 10, which makes 91 the last position.
    HWND make(DWORD style, int x, int y, int w, int h) {
        HWND b = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 static_cast<HMENU>(7), 0, nullptr);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(b, SB_CTL, &si, TRUE);
        return b;
    }
    // What a parent usually does: the bar's position follows the action.
    void follow_scroll(HWND b, WORD code, WORD pos) {
        // The sums are not checked against the range, because SetScrollPos clamps them: SB_BOTTOM
        // asks for 100 and lands on 91, and a line up from 0 stays at 0. SB_ENDSCROLL takes the
        // default branch and moves nothing.
        int p = GetScrollPos(b, SB_CTL);
        switch (code) {
        case SB_LINEUP: p -= 1; break;
        case SB_LINEDOWN: p += 1; break;
        case SB_PAGEUP: p -= 10; break;
        case SB_PAGEDOWN: p += 10; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: p = pos; break;
        case SB_TOP: p = 0; break;
        case SB_BOTTOM: p = 100; break;
        default: return;
        }
        SetScrollPos(b, SB_CTL, p, TRUE);
    }
    // Keeps just what reached the parent and unpacks wParam: the low word is the action, the high
    // word the position, which the tests expect to be 0 except for thumb actions.
    std::vector<Scroll> scrolls() {
        std::vector<Scroll> out;
        for (auto& l : test::log().of({WM_VSCROLL, WM_HSCROLL}))
            if (l.hwnd == parent)
                out.push_back({l.msg, LOWORD(l.wparam), HIWORD(l.wparam), static_cast<HWND>(l.lparam)});
        return out;
    }
    std::vector<WORD> codes() {
        std::vector<WORD> out;
        for (const Scroll& s : scrolls())
            out.push_back(s.code);
        return out;
    }
    POINT at_bar(int x, int y) { return backend::client_to_screen(bar, x, y); }
    // The pointer is moved to the spot before the button goes down, and the pump delivers both.
    // The coordinates are the bar's own, so y 0..15 is the up arrow and y 184..199 the down arrow.
    void press(int x, int y) {
        clock::advance(1000); // never a double click with the press before
        POINT p = at_bar(x, y);
        backend::mouse_move(p.x, p.y);
        backend::mouse_button(backend::Button::Left, true, p.x, p.y);
        test::pump();
    }
    // Meant for use between press() and release(). Points outside the bar are allowed, which is
    // how the tests leave the arrow or the thumb's track.
    void drag_to(int x, int y) {
        POINT p = at_bar(x, y);
        backend::mouse_move(p.x, p.y);
        test::pump();
    }
    void release(int x, int y) {
        POINT p = at_bar(x, y);
        backend::mouse_button(backend::Button::Left, false, p.x, p.y);
        test::pump();
    }
    // Time must move before the pump, since the pump is what lets the timers that have come due
    // run.
    void tick(DWORD ms) {
        clock::advance(ms);
        test::pump();
    }
    // Reads the screen rather than the window, so the bar has to be visible and already painted.
    std::uint32_t pixel(HWND h, int x, int y) {
        POINT p = backend::client_to_screen(h, x, y);
        return backend::screen_pixel(p.x, p.y);
    }
    // The thumb's top edge on the screen, found by its highlight line.
    int thumb_top() {
        // Rows 16..183 are the track between the arrows, so the arrows' own raised edges at 0 and
        // 184 are not taken for the thumb. Both edge rows must match in turn; -1 means no thumb
        // was drawn.
        for (int y = 16; y < 184; ++y)
            if (pixel(bar, 8, y) == sys(COLOR_3DLIGHT) && pixel(bar, 8, y + 1) == sys(COLOR_3DHILIGHT))
                return y;
        return -1;
    }

    HWND parent = 0, bar = 0;
    bool follow = false;
    HBRUSH shaft = 0;
};

TEST_F(ScrollBarTest, SbCtlCallsAndScrollBarMessagesKeepRangePageAndPosition) {
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 40, TRUE), 0) << "answers the old position";
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, FALSE), 40);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 91) << "at most max - page + 1";
    // SBM_SETPOS answers the old position, 91, and the negative value is raised to the minimum, 0.
    EXPECT_EQ(SendMessageA(bar, SBM_SETPOS, static_cast<WPARAM>(-5), TRUE), 91);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 0);

    ASSERT_TRUE(SetScrollRange(bar, SB_CTL, 10, 20, TRUE));
    int lo = -1, hi = -1;
    ASSERT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10) << "the position follows the range";
    // An inverted range is stored as 0..0 and not swapped.
    SendMessageA(bar, SBM_SETRANGE, 30, 5); // inverted: no range
    SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    // The width here would be 0xFFFFFFFE, too large for a signed 32-bit difference, so the range
    // is emptied in the same way.
    SendMessageA(bar, SBM_SETRANGEREDRAW, -0x7FFFFFFF, 0x7FFFFFFF); // wider than 2^31 - 1
    SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(hi, 0);

    // The last position is 200 - 50 + 1 = 151, so the 170 asked for is cut to that.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 200, 50, 170, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 151) << "the new position";
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 200);
    EXPECT_EQ(got.nPage, 50u);
    EXPECT_EQ(got.nPos, 151);
    EXPECT_EQ(got.nTrackPos, 151) << "not dragged: the position";
    // Only the page is set, yet the position changes too: the page is cut to the 201 values of
    // 0..200, which leaves 200 - 201 + 1 = 0 as the last position.
    si = {sizeof si, SIF_PAGE, 0, 0, 1000, 0, 0};
    SetScrollInfo(bar, SB_CTL, &si, FALSE);
    got.fMask = SIF_PAGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(got.nPage, 201u) << "at most the range";
    EXPECT_EQ(got.nPos, 0);
    got.fMask = 0;
    EXPECT_FALSE(GetScrollInfo(bar, SB_CTL, &got)) << "nothing asked";

    // The answer tells whether the state changed, so the same call succeeds once and then fails.
    EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_UP));
    EXPECT_FALSE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_UP)) << "no change";
    EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH));
    EXPECT_TRUE(ShowScrollBar(bar, SB_CTL, FALSE));
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_TRUE(ShowScrollBar(bar, SB_CTL, TRUE));
    EXPECT_TRUE(IsWindowVisible(bar));
    // Tells a dialog to leave the arrow keys to the bar instead of using them to move between
    // controls.
    EXPECT_EQ(SendMessageA(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);

    // Not a scroll bar, not a window.
    HWND plain = test::child_window(parent, 3, 200, 10, 50, 50);
    EXPECT_EQ(SetScrollPos(plain, SB_CTL, 5, TRUE), 0);
    EXPECT_FALSE(GetScrollRange(plain, SB_CTL, &lo, &hi));
    EXPECT_FALSE(SetScrollRange(plain, SB_CTL, 0, 10, TRUE));
    EXPECT_FALSE(GetScrollInfo(plain, SB_CTL, &got));
    EXPECT_EQ(GetScrollPos(static_cast<HWND>(0x7654321), SB_CTL), 0);
    // Both output pointers are required; a null one makes the call fail.
    EXPECT_FALSE(GetScrollRange(bar, SB_CTL, nullptr, &hi));
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, nullptr, TRUE), 0);
    EXPECT_TRUE(scrolls().empty()) << "the calls tell the parent nothing";
}

TEST_F(ScrollBarTest, AnArrowClickScrollsALineAndEndsTheAction) {
    press(8, 190);
    release(8, 190);
    EXPECT_EQ(scrolls(), (std::vector<Scroll>{{WM_VSCROLL, SB_LINEDOWN, 0, bar}, {WM_VSCROLL, SB_ENDSCROLL, 0, bar}}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0) << "the bar leaves its position to the parent";
    test::log().clear();
    // The line up is reported although the position is already 0: the bar does not hold back an
    // action at the end of its range.
    press(8, 5);
    release(8, 5);
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(GetCapture(), 0u);

    // A horizontal bar sends WM_HSCROLL.
    HWND h = make(SBS_HORZ, 50, 250, 200, 16);
    test::log().clear();
    // This click does not go through press(), so the time that rules out a double click is added
    // by hand.
    clock::advance(1000);
    backend::click_window(h, 195, 8);
    test::pump();
    EXPECT_EQ(scrolls(), (std::vector<Scroll>{{WM_HSCROLL, SB_LINEDOWN, 0, h}, {WM_HSCROLL, SB_ENDSCROLL, 0, h}}));
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfterAFirstDelayUntilReleased) {
    follow = true;
    press(8, 190);
    EXPECT_EQ(codes().size(), 1u);
    // The press itself sent the first line. At 199 ms nothing more has come, and 1 ms later the
    // 200 ms delay is over and the second follows.
    tick(199);
    EXPECT_EQ(codes().size(), 1u) << "the first delay is longer";
    tick(1);
    EXPECT_EQ(codes().size(), 2u);
    tick(50);
    tick(50);
    EXPECT_EQ(codes().size(), 4u) << "then every 50 ms";

    // Off the arrow it waits, back on it goes on.
    drag_to(8, 100);
    tick(200);
    EXPECT_EQ(codes().size(), 4u);
    drag_to(8, 191);
    tick(50);
    EXPECT_EQ(codes().size(), 5u);
    release(8, 191);
    // A whole second after the release adds nothing after SB_ENDSCROLL, so the repeat timer has
    // stopped.
    tick(1000);
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                          SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
}

TEST_F(ScrollBarTest, ShaftPressesPageUntilTheThumbReachesThePointer) {
    follow = true;
    ASSERT_EQ(thumb_top(), 16);
    press(8, 150);
    release(8, 150);
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    // In whole numbers 152 * 10 / 91 is 16, which puts the thumb's top at 32.
    EXPECT_EQ(thumb_top(), 16 + 152 * 10 / 91) << "the parent moved the thumb";

    // Held below the thumb: pages until the thumb is under the pointer.
    test::log().clear();
    press(8, 100);
    tick(200);
    // Far more ticks than the four pages need, so a bar that kept paging past the pointer would be
    // noticed.
    for (int i = 0; i < 20; ++i)
        tick(50);
    release(8, 100);
    // Positions 20, 30, 40, 50 put the thumb at 49, 66, 82, 99: the last
    // covers y 99..114, under the pointer.
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
    test::log().clear();
    // The thumb now starts at 99, so y 30 lies above it and the same shaft pages up.
    press(8, 30);
    release(8, 30);
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_PAGEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndReleasingGivesTheFinalPosition) {
    press(8, 20); // the thumb is at 16..31; grabbed 4 pixels down
    EXPECT_TRUE(codes().empty()) << "a press on the thumb says nothing yet";
    EXPECT_EQ(GetCapture(), bar);
    // 76 of 152 pixels is half of 91, or 45.5, reported as 46.
    drag_to(8, 20 + 76); // half the thumb's travel
    drag_to(8, 20 + 152);
    // The position is still 91, so this move sends no second SB_THUMBTRACK; the list below holds
    // just one with 91.
    drag_to(8, 20 + 200); // past the end (but near): the last position
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
    EXPECT_EQ(si.nTrackPos, 91);
    EXPECT_EQ(si.nPos, 0) << "the parent did not follow";
    EXPECT_EQ(thumb_top(), 16 + 152) << "the thumb follows the pointer while dragged";
    drag_to(8, 20 + 76);
    release(8, 20 + 76);
    // SB_THUMBPOSITION repeats the last tracked value once on release, and SB_ENDSCROLL closes the
    // action with position 0.
    EXPECT_EQ(scrolls(), (std::vector<Scroll>{{WM_VSCROLL, SB_THUMBTRACK, 46, bar},
                                              {WM_VSCROLL, SB_THUMBTRACK, 91, bar},
                                              {WM_VSCROLL, SB_THUMBTRACK, 46, bar},
                                              {WM_VSCROLL, SB_THUMBPOSITION, 46, bar},
                                              {WM_VSCROLL, SB_ENDSCROLL, 0, bar}}));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(thumb_top(), 16) << "back at the position the parent kept";

    // Dragged far off the bar, the thumb goes back to where it started.
    follow = true;
    test::log().clear();
    press(8, 20);
    drag_to(8, 60);
    // x 300 is far to the side of a bar 16 wide. The drag snaps back and is reported as one more
    // SB_THUMBTRACK with position 0, so a following parent returns to the start as well.
    drag_to(300, 60);
    release(300, 60);
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(scrolls()[1].pos, 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBarTest, LosingTheCaptureEndsTheActionWithoutAPosition) {
    press(8, 20);
    drag_to(8, 60);
    // Stands for the capture being lost in mid-drag: the action must still be closed with
    // SB_ENDSCROLL, but no SB_THUMBPOSITION may come, since the user chose no final place.
    ReleaseCapture();
    test::pump();
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_THUMBTRACK, SB_ENDSCROLL}));
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
    EXPECT_EQ(si.nTrackPos, 0) << "no drag any more";
}

TEST_F(ScrollBarTest, KeysScrollTheFocusedBar) {
    // Keys go to the focused window. This bar has no WS_TABSTOP, so the test gives it the focus
    // directly.
    SetFocus(bar);
    ASSERT_EQ(GetFocus(), bar);
    test::log().clear();
    // On this vertical bar the left and right keys act as up and down. Each key makes a complete
    // action with its own SB_ENDSCROLL, and since follow is off the bar stays at 0 throughout.
    struct Case {
        int vk;
        WORD code;
    } cases[] = {{VK_DOWN, SB_LINEDOWN}, {VK_RIGHT, SB_LINEDOWN}, {VK_UP, SB_LINEUP}, {VK_LEFT, SB_LINEUP},
                 {VK_NEXT, SB_PAGEDOWN}, {VK_PRIOR, SB_PAGEUP},   {VK_HOME, SB_TOP}, {VK_END, SB_BOTTOM}};
    for (const Case& c : cases) {
        test::log().clear();
        backend::key_press(c.vk);
        test::pump();
        EXPECT_EQ(scrolls(), (std::vector<Scroll>{{WM_VSCROLL, c.code, 0, bar}, {WM_VSCROLL, SB_ENDSCROLL, 0, bar}}))
            << "key " << c.vk;
    }
    test::log().clear();
    backend::key_press('A');
    test::pump();
    EXPECT_TRUE(scrolls().empty());
}

TEST_F(ScrollBarTest, DisabledArrowsAndDisabledBarsTakeNoPress) {
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_DOWN);
    press(8, 190);
    release(8, 190);
    EXPECT_TRUE(codes().empty());
    press(8, 5);
    release(8, 5);
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
    // The disabled arrow's glyph is embossed: no button-text pixel in it.
    int ink = 0;
    for (int y = 186; y < 198; ++y) // inside the edges, whose dark shadow is black too
        for (int x = 2; x < 14; ++x)
            ink += pixel(bar, x, y) == sys(COLOR_BTNTEXT);
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(pixel(bar, 8, 6), sys(COLOR_BTNTEXT)) << "the other arrow's glyph";
    EXPECT_EQ(pixel(bar, 8, 191), sys(COLOR_3DSHADOW)) << "embossed";

    // Both arrows are enabled again first, so that the silence below can come only from the
    // disabled window.
    EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH);
    EnableWindow(bar, FALSE);
    test::log().clear();
    press(8, 190);
    release(8, 190);
    EXPECT_TRUE(codes().empty());
}

TEST_F(ScrollBarTest, ClassicLookAsksTheParentForTheShaftBrush) {
    // Arrows raised: light outer top-left, dark shadow outer bottom-right.
    EXPECT_EQ(pixel(bar, 0, 0), sys(COLOR_3DLIGHT));
    EXPECT_EQ(pixel(bar, 1, 1), sys(COLOR_3DHILIGHT));
    EXPECT_EQ(pixel(bar, 15, 15), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(pixel(bar, 14, 14), sys(COLOR_3DSHADOW));
    EXPECT_EQ(pixel(bar, 8, 100), sys(COLOR_SCROLLBAR)) << "the default shaft";
    EXPECT_EQ(thumb_top(), 16);

    shaft = CreateSolidBrush(RGB(0, 128, 0));
    // The probes that follow run without a pump, so the redraw asked for with TRUE must be on the
    // screen when this call returns. The brush is set before it because painting is when the
    // parent is asked.
    SetScrollPos(bar, SB_CTL, 91, TRUE);
    EXPECT_EQ(pixel(bar, 8, 100), 0x008000u) << "the parent's brush";
    EXPECT_EQ(thumb_top(), 16 + 152);
    EXPECT_FALSE(test::log().of({WM_CTLCOLORSCROLLBAR}).empty());
    EXPECT_EQ(static_cast<HWND>(test::log().of({WM_CTLCOLORSCROLLBAR}).back().lparam), bar);

    // A page as large as the range leaves no thumb.
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 101, 0, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    EXPECT_EQ(thumb_top(), -1);
    press(8, 100);
    release(8, 100);
    EXPECT_TRUE(codes().empty()) << "no shaft to page in";
    // The order matters: once the hook is gone no later paint can be handed the brush, and only
    // then is it deleted.
    test::log().hook = nullptr;
    DeleteObject(shaft);
    shaft = 0;
}

TEST_F(ScrollBarTest, HeldShaftShowsDarkAndAFocusedThumbBlinks) {
    // The thumb covers 16..31, so this presses the shaft below it. The button stays down while the
    // pixels are read, because the dark part shows only during the press.
    press(8, 150);
    EXPECT_EQ(pixel(bar, 8, 150), sys(COLOR_3DDKSHADOW)) << "the pressed part of the shaft";
    EXPECT_EQ(pixel(bar, 8, 10), sys(COLOR_BTNFACE)) << "the arrow is not";
    release(8, 150);
    EXPECT_EQ(pixel(bar, 8, 150), sys(COLOR_SCROLLBAR));

    HWND tab = make(SBS_VERT | WS_TABSTOP, 50, 10, 16, 200);
    clock::advance(1000);
    backend::click_window(tab, 8, 100);
    test::pump();
    ASSERT_EQ(GetFocus(), tab) << "WS_TABSTOP takes the focus on a press";
    std::uint32_t face = sys(COLOR_BTNFACE);
    // Follow is off, so the click on the shaft left the thumb at 16..31 and y 23 is inside it. The
    // caret inverts what it covers by XOR with 0x808080; one blink time later the plain face is
    // back.
    EXPECT_EQ(pixel(tab, 8, 23), face ^ 0x808080u) << "the thumb under the gray caret";
    tick(GetCaretBlinkTime());
    EXPECT_EQ(pixel(tab, 8, 23), face);
    SetFocus(parent);
    // A live caret would have come back at this blink, so a plain face shows that losing the focus
    // removed it.
    tick(GetCaretBlinkTime());
    EXPECT_EQ(pixel(tab, 8, 23), face) << "no caret without the focus";
}

TEST_F(ScrollBarTest, SizeBoxesAndAlignedBars) {
    // The 100 x 80 given is the area to align in, not the final size: the box shrinks to the
    // system's scroll bar metrics and moves to the bottom right corner, at (84, 64).
    HWND box = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                               0, 0, 100, 80, parent, static_cast<HMENU>(8), 0, nullptr);
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYHSCROLL));
    POINT p{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while the expected place is relative to the
    // parent.
    ScreenToClient(parent, &p);
    EXPECT_EQ(p.x, 100 - 16);
    EXPECT_EQ(p.y, 80 - 16);
    EXPECT_EQ(pixel(box, 1, 1), sys(COLOR_BTNFACE));
    EXPECT_EQ(pixel(box, 15, 12), sys(COLOR_3DSHADOW)) << "the grip";

    // A top-aligned horizontal bar keeps its width of 200 but takes the standard height instead of
    // the 100 asked for. It can stay hidden, since only its size is read.
    HWND top = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_HORZ | SBS_TOPALIGN, 10, 10, 200, 100, parent,
                               static_cast<HMENU>(9), 0, nullptr);
    GetClientRect(top, &r);
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(r.right, 200);
}

} // namespace
