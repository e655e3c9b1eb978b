// Scrolling windows: the bars shown when the design size passes the client
// area and hidden again when it fits, and the fields moved by the scroll
// codes within the range.
#include "kit.h"

#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/scrolling_windows.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

// The design extent of the test window. The expected positions and overflows below derive from it:
// a client area narrower than 400 or lower than 300 calls for a bar.
constexpr int kLargeur = 400, kHauteur = 300;

// Gives each test a fresh resizable window with one STATIC child at (50, 60). A field's expected
// place is that origin minus the scroll position, so a horizontal position of 30 puts it at x =
// 20. The tests change the size with resize() or send scroll messages, then compare the real child
// window and the field's record.
class Scrolling : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        // Resizable: it has a maximise box.
        w = runtime_window(aspect::BarreTitre | aspect::MenuSysteme | aspect::BoiteAgrandir | aspect::Bit10, kLargeur,
                           kHauteur);
        ASSERT_TRUE(w);
        f = field(w, "NAME");
        // One child window serves as both handle and main window. It is made directly with Win32,
        // so the record's x and y are filled in by hand below and must match the 50, 60 given
        // here.
        f->handle = f->main_window = win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE, 50, 60,
                                                          40, 20, w->handle, 0, 0, nullptr);
        f->x = 50;
        f->y = 60;
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // Resizes the window so that its client area is about (width, height)
    // without bars.
    void resize(int width, int height) {
        win::RECT outer{}, client{};
        win::GetWindowRect(w->handle, &outer);
        win::GetClientRect(w->handle, &client);
        // A client rectangle starts at 0 and leaves out a visible scroll bar. Without taking the
        // bar off, its thickness would count as frame and the client area would come out too large
        // on the next resize.
        const int extra_x = (outer.right - outer.left) - client.right - (FEN_bABarre(w->handle, win::SB_VERT) ? sb() : 0);
        const int extra_y = (outer.bottom - outer.top) - client.bottom - (FEN_bABarre(w->handle, win::SB_HORZ) ? sb() : 0);
        win::SetWindowPos(w->handle, 0, 0, 0, width + extra_x, height + extra_y,
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
    static int sb() { return win::GetSystemMetrics(win::SM_CXVSCROLL); }
    void scroll(win::UINT msg, win::WORD code, int thumb = 0) {
        // The low word of wParam carries the scroll code and the high word the thumb position,
        // which matters for the two thumb codes alone. A zero lParam stands for the window's own
        // bars rather than a scroll bar control.
        win::SendMessageA(w->handle, msg, win::MAKELONG(code, static_cast<win::WORD>(thumb)), 0);
    }
    // Reads the place of the real child window. The tests compare it apart from f->x and f->y,
    // because moving one without updating the other would leave the record out of step.
    win::POINT at() const { return {placed(f->handle).left, placed(f->handle).top}; }
    bool bar(int which) const { return FEN_bABarre(w->handle, which) != win::FALSE; }

    FENCONTEXTE* w = nullptr;
    CHAMPOBJET* f = nullptr;
};

TEST_F(Scrolling, AWindowThatFitsShowsNoBars) {
    // Windows keeps these two style bits in step with the bars it shows, so they tell the visible
    // state and not whether the window is able to scroll.
    EXPECT_EQ(win::GetWindowLongA(w->handle, win::GWL_STYLE) & (win::WS_HSCROLL | win::WS_VSCROLL), 0)
        << "hidden at creation, and not needed at the design size";
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    EXPECT_GE(client.right, kLargeur);
    EXPECT_GE(client.bottom, kHauteur);
    ASPECTFENETRE plain{};
    FENCONTEXTE* other = object();
    other->aspect = plain;
    EXPECT_EQ(FEN_lStyleDefilement(other), 0u) << "a window that does not scroll";
    EXPECT_EQ(FEN_lStyleDefilement(w), win::WS_HSCROLL | win::WS_VSCROLL);
}

TEST_F(Scrolling, TheBarsComeWhenTheClientShrinksAndTheFieldsFollowTheScrollCodes) {
    // Without bars the client area would be 300 x 305. The width misses 400, so the horizontal bar
    // comes; with a bar 17 pixels high, 305 - 17 = 288 is then less than 300 and the vertical bar
    // follows.
    resize(kLargeur - 100, kHauteur + 5);
    ASSERT_TRUE(bar(win::SB_HORZ));
    ASSERT_TRUE(bar(win::SB_VERT)) << "the horizontal bar took the height the vertical extent needed";
    int minimum = -1, maximum = -1;
    win::GetScrollRange(w->handle, win::SB_HORZ, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    // The range counts pixels from 0 and includes its end, so an extent of 400 gives 399.
    EXPECT_EQ(maximum, kLargeur - 1);
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    // The farthest scroll positions, measured while both bars are shown. With bars of 17 pixels
    // they are 400 - 283 = 117 and 300 - 288 = 12; the line step of 10 below needs at least 10
    // vertically.
    const int overflow_x = kLargeur - client.right, overflow_y = kHauteur - client.bottom;
    ASSERT_GT(overflow_y, 0);

    // The steps build on one another: each starts where the one before left the field. After the
    // line down to y = 50, thumb position 30 gives x = 50 - 30 = 20 and leaves y alone.
    const struct {
        win::UINT msg;
        win::WORD code;
        int thumb;
        int x, y; // where the field is afterwards
    } steps[] = {
        {win::WM_VSCROLL, win::SB_LINEUP, 0, 50, 60},                        // at the top already
        {win::WM_VSCROLL, win::SB_LINEDOWN, 0, 50, 50},
        {win::WM_HSCROLL, win::SB_THUMBPOSITION, 30, 20, 50},
        {win::WM_HSCROLL, win::SB_THUMBTRACK, 5000, 50 - overflow_x, 50},   // clamped
        {win::WM_HSCROLL, win::SB_LINEDOWN, 0, 50 - overflow_x, 50},        // at the end
        {win::WM_VSCROLL, win::SB_BOTTOM, 0, 50 - overflow_x, 60 - overflow_y},
        {win::WM_HSCROLL, win::SB_TOP, 0, 50, 60 - overflow_y},
        {win::WM_VSCROLL, win::SB_PAGEUP, 0, 50, 60},
    };
    for (const auto& s : steps) {
        scroll(s.msg, s.code, s.thumb);
        EXPECT_EQ(at().x, s.x) << s.code;
        EXPECT_EQ(at().y, s.y) << s.code;
        EXPECT_EQ(f->x, s.x) << s.code;
        EXPECT_EQ(f->y, s.y) << s.code;
    }

    // Grown back: both bars go and the field is back in its place.
    scroll(win::WM_VSCROLL, win::SB_LINEDOWN);
    // Both positions must be off zero before the window grows, otherwise the return to (50, 60)
    // would prove nothing.
    scroll(win::WM_HSCROLL, win::SB_LINEDOWN);
    resize(kLargeur + 20, kHauteur + 20);
    EXPECT_FALSE(bar(win::SB_HORZ));
    EXPECT_FALSE(bar(win::SB_VERT));
    EXPECT_EQ(at().x, 50);
    EXPECT_EQ(at().y, 60);
}

TEST_F(Scrolling, ABarThatIsNoLongerNeededIsHiddenAlone) {
    // The client area is about 300 x 400. A horizontal bar of 17 pixels still leaves 383, more
    // than the 300 needed, so no vertical bar follows.
    resize(kLargeur - 100, kHauteur + 100);
    EXPECT_TRUE(bar(win::SB_HORZ));
    EXPECT_FALSE(bar(win::SB_VERT)) << "the height fits even under the horizontal bar";
    scroll(win::WM_HSCROLL, win::SB_BOTTOM);
    EXPECT_LT(at().x, 50);
    resize(kLargeur + 10, kHauteur + 100);
    EXPECT_FALSE(bar(win::SB_HORZ));
    EXPECT_EQ(at().x, 50) << "moved back by the bar's old position";
}

} // namespace
} // namespace qx::test
