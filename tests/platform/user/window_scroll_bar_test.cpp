// A window's own scroll bar (WS_VSCROLL) under the mouse: the press runs a
// modal loop until the release, and WM_VSCROLL goes to the window itself.
#include "log_window.h"

#include "win/backend.h"
#include "win/time.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

class WindowScrollBar : public ::testing::Test {
protected:
    void SetUp() override {
        clock::set_virtual(133000000000000000ull);
        hwnd = test::top_window("Bars", 100, 100, 300, 236, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        test::pump();
        RECT cr{};
        GetClientRect(hwnd, &cr);
        POINT o = test::screen_point(hwnd, cr.right, 0);
        bar_x = o.x + 8;
        bar_top = o.y;
        bar_bottom = o.y + cr.bottom;
        test::log().clear();
    }
    void TearDown() override { backend::set_input_driver(nullptr); }
    std::vector<std::pair<WORD, WORD>> scrolls() {
        std::vector<std::pair<WORD, WORD>> out;
        for (auto& l : test::log().of({WM_VSCROLL})) {
            EXPECT_EQ(l.hwnd, hwnd);
            EXPECT_EQ(l.lparam, 0) << "a window bar, not a control";
            out.push_back({LOWORD(l.wparam), HIWORD(l.wparam)});
        }
        return out;
    }
    HWND hwnd = 0;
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
    backend::click(bar_x, bar_bottom - 40);
    test::pump();
    EXPECT_EQ(scrolls(), (Codes{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(WindowScrollBar, TheThumbIsDraggedInsideTheLoop) {
    // The track runs from bar_top + 16 to bar_bottom - 16; the thumb starts
    // at its top.
    int track = bar_bottom - bar_top - 32;
    int thumb = std::max(8, track * 10 / 101);
    backend::mouse_move(bar_x, bar_top + 18);
    backend::mouse_button(backend::Button::Left, true, bar_x, bar_top + 18);
    backend::mouse_move(bar_x, bar_top + 18 + (track - thumb));
    backend::mouse_button(backend::Button::Left, false, bar_x, bar_top + 18 + (track - thumb));
    test::pump();
    EXPECT_EQ(scrolls(), (Codes{{SB_THUMBTRACK, 91}, {SB_THUMBPOSITION, 91}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0) << "the window sets its position itself";
}

TEST_F(WindowScrollBar, AHeldArrowRepeatsOnTheClockUntilTheScriptReleasesIt) {
    std::string error;
    std::string up = "up " + std::to_string(bar_x) + " " + std::to_string(bar_bottom - 4) + "\n";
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
    EXPECT_TRUE(scrolls().empty());
    EXPECT_FALSE(EnableScrollBar(hwnd, 9, 0));
}

} // namespace
