// The STATIC control under the mouse and on the screen: transparent to
// clicks without SS_NOTIFY, STN_ notifications with it, the parent asked for
// its colours, and the rectangles, frames and text drawn where they belong.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/gdi.h"
#include "win/static.h"
#include "win/syscolors.h"
#include "win/time.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// COLORREF keeps red in its low byte, while the screen pixels compared here read 0xRRGGBB, so red
// and blue change places and green stays. RGB(255, 255, 0) is 0x00FFFF as a COLORREF and comes out
// as 0xFFFF00.
std::uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class StaticTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock stands still unless a test advances it, so the time between two clicks is the
        // test's to decide.
        clock::set_virtual(133000000000000000ull);
        parent = test::top_window("Statics", 100, 100, 400, 300);
        // The messages of the parent's own creation are pumped and then thrown away, so a test
        // counts what it caused itself.
        test::pump();
        test::log().clear();
    }
    // Takes x and y in the parent's client area. For a child window the menu argument carries the
    // control's id, which comes back in the low word of WM_COMMAND. A failed creation gives 0.
    HWND make(DWORD style, const char* text, int id, int x, int y, int w, int h) {
        return CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               static_cast<HMENU>(id), 0, nullptr);
    }
    // Turns a client point of h into a screen point and reads what is really on the screen there,
    // so whatever covers or shows through the control counts too.
    std::uint32_t at(HWND h, int x, int y) {
        POINT p = test::screen_point(h, x, y);
        return backend::screen_pixel(p.x, p.y);
    }
    HWND parent = 0;
};

TEST_F(StaticTest, WithoutNotifyAClickGoesToTheWindowBeneath) {
    HWND s = make(SS_LEFT, "Label", 5, 10, 10, 100, 20);
    ASSERT_TRUE(s);
    test::pump();
    test::log().clear();
    backend::click_window(s, 5, 5);
    test::pump();
    auto downs = test::log().of({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, parent);
    // The control begins at x = 10 and the click is 5 inside it: 10 + 5 = 15 for the parent.
    EXPECT_EQ(LOWORD(downs[0].lparam), 15) << "at the parent's client point";
    EXPECT_TRUE(test::log().of({WM_COMMAND}).empty());
}

// A label laid over another child: without SS_NOTIFY the point goes through
// it to the window beneath, for WindowFromPoint as for a click.
TEST_F(StaticTest, WithoutNotifyWindowFromPointFindsTheWindowBeneath) {
    for (DWORD notify : {DWORD(0), DWORD(SS_NOTIFY)}) {
        SCOPED_TRACE(notify ? "SS_NOTIFY" : "no SS_NOTIFY");
        // In the parent's client area this window spans x 10 to 109 and y 10 to 49, the label x 50
        // to 199 and y 20 to 39. They share x 50 to 109, and each has a part of its own for the
        // points below.
        HWND beneath = test::child_window(parent, 3, 10, 10, 100, 40);
        HWND label = make(SS_LEFT | notify, "Label", 5, 50, 20, 150, 20);
        ASSERT_TRUE(beneath && label);
        // Puts the label in front explicitly, so the test does not lean on the z-order that
        // creation gives. The two flags make the zero position and size ignored.
        SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Over both, over the label alone, over the window beneath alone.
        EXPECT_EQ(WindowFromPoint(test::screen_point(label, 5, 5)), notify ? label : beneath);
        // 120 into the label is x = 170 of the parent, past the right edge of the window beneath,
        // so a label that lets the point through leaves just the parent there.
        EXPECT_EQ(WindowFromPoint(test::screen_point(label, 120, 5)), notify ? label : parent);
        EXPECT_EQ(WindowFromPoint(test::screen_point(beneath, 5, 5)), beneath);
        test::pump();
        test::log().clear();
        backend::click_window(label, 5, 5);
        test::pump();
        auto downs = test::log().of({WM_LBUTTONDOWN});
        if (notify) {
            EXPECT_TRUE(downs.empty());
        } else {
            ASSERT_EQ(downs.size(), 1u);
            EXPECT_EQ(downs[0].hwnd, beneath);
            // The label's point 5 is x = 55 of the parent, and the window beneath begins at 10: 55
            // - 10 = 45.
            EXPECT_EQ(LOWORD(downs[0].lparam), 45) << "at the window's own client point";
        }
        // Both windows go before the next pass, or those of the first would still lie under its
        // points.
        DestroyWindow(label);
        DestroyWindow(beneath);
    }
}

TEST_F(StaticTest, WithNotifyAClickSendsStnClicked) {
    HWND s = make(SS_NOTIFY, "Press", 7, 10, 10, 100, 20);
    test::pump();
    test::log().clear();
    backend::click_window(s, 5, 5);
    test::pump();
    auto cmds = test::log().of({WM_COMMAND});
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].hwnd, parent);
    // The low word is the control's id and the high word the notification code; lparam holds the
    // control's handle.
    EXPECT_EQ(cmds[0].wparam, MAKELONG(7, STN_CLICKED));
    EXPECT_EQ(static_cast<HWND>(cmds[0].lparam), s);
    EXPECT_TRUE(test::log().of({WM_LBUTTONDOWN}).empty()) << "the parent gets no click";

    clock::advance(2000); // not a double click with the click before
    test::log().clear();
    backend::double_click_window(s, 5, 5);
    test::pump();
    cmds = test::log().of({WM_COMMAND});
    // The first press of the pair sends a WM_COMMAND of its own, so the double click's
    // notification is the second one.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].wparam, MAKELONG(7, STN_DBLCLK));

    test::log().clear();
    // No pump comes before the log is read: the notification has to be sent while EnableWindow
    // runs, not posted for later.
    EnableWindow(s, FALSE);
    cmds = test::log().of({WM_COMMAND});
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wparam, MAKELONG(7, STN_DISABLE));
}

TEST_F(StaticTest, RectanglesFramesAndEtchedLinesInTheSystemColours) {
    struct Case {
        DWORD style;
        int colour;     // at the corner
        bool inside;    // the middle has it too
    } cases[] = {
        {SS_BLACKRECT, COLOR_3DDKSHADOW, true},  {SS_GRAYRECT, COLOR_3DSHADOW, true},
        {SS_WHITERECT, COLOR_3DHILIGHT, true},   {SS_BLACKFRAME, COLOR_3DDKSHADOW, false},
        {SS_GRAYFRAME, COLOR_3DSHADOW, false},   {SS_WHITEFRAME, COLOR_3DHILIGHT, false},
        {SS_ETCHEDFRAME, COLOR_3DSHADOW, false},
    };
    // The controls are 30 wide and 40 apart, so they never overlap. The seventh begins at 245 and
    // ends at 275, inside the 400 wide parent.
    int x = 5;
    for (const Case& c : cases) {
        HWND s = make(c.style, "", 1, x, 5, 30, 30);
        ASSERT_TRUE(s);
        EXPECT_EQ(at(s, 0, 0), rgb_of(GetSysColor(c.colour))) << "style " << c.style;
        if (c.inside)
            EXPECT_EQ(at(s, 15, 15), rgb_of(GetSysColor(c.colour))) << "style " << c.style;
        else
            EXPECT_EQ(at(s, 15, 15), 0xFFFFFFu) << "a frame leaves the parent's background; style " << c.style;
        x += 40;
    }
    // An etched line is two pixels thick: the loop found the shadow colour at (0, 0), and the
    // highlight lies one pixel further in. This control sits at y = 60, below the row that ends at
    // 35.
    HWND etched = make(SS_ETCHEDFRAME, "", 1, 5, 60, 30, 30);
    EXPECT_EQ(at(etched, 1, 1), rgb_of(GetSysColor(COLOR_3DHILIGHT))) << "the etched line's light half";
}

TEST_F(StaticTest, TextAsksTheParentForItsColoursAndKeepsItsFont) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // Stands in for the parent's window procedure. The brush returned with handled set becomes the
    // answer to WM_CTLCOLORSTATIC; other messages leave handled alone. It is set before the
    // control exists, so the first painting already asks it.
    test::log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (h == parent && msg == WM_CTLCOLORSTATIC) {
            handled = true;
            return static_cast<LRESULT>(yellow);
        }
        return 0;
    };
    HWND s = make(SS_CENTER, "&Name", 3, 10, 10, 120, 20);
    test::pump();
    auto asked = test::log().of({WM_CTLCOLORSTATIC});
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(static_cast<HWND>(asked.back().lparam), s);
    EXPECT_EQ(at(s, 1, 1), 0xFFFF00u) << "filled with the parent's brush";
    // Counts pixels of pure black over the whole 120 x 20 control, each comparison adding 0 or 1.
    // A count above a low limit proves there is text without tying the test to the exact shapes of
    // a font.
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            ink += at(s, x, y) == 0x000000u;
    EXPECT_GT(ink, 10) << "the text in black";
    int left = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            left += at(s, x, y) == 0x000000u;
    EXPECT_EQ(left, 0) << "centred: nothing at the left";

    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    // A control that was never given a font answers 0, which stands for the system font.
    EXPECT_EQ(SendMessageA(s, WM_GETFONT, 0, 0), 0);
    SendMessageA(s, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(static_cast<HFONT>(SendMessageA(s, WM_GETFONT, 0, 0)), font);
    // The hook refers to the test's local brush, so it is taken away before the brush is deleted
    // and the locals end.
    test::log().hook = nullptr;
    DeleteObject(yellow);
}

TEST_F(StaticTest, ImagesAreSetAndAnswered) {
    HWND s = make(SS_BITMAP, "", 4, 10, 10, 40, 40);
    HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
    // STM_SETIMAGE answers the image it replaces: 0 the first time, and bmp when the second bitmap
    // is set below.
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(static_cast<HBITMAP>(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0)), bmp);
    EXPECT_EQ(at(s, 2, 2), 0x000000u) << "the bitmap's black pixels";
    // The bitmap is 8 x 8 and drawn from the top left corner, so (20, 20) lies outside it.
    EXPECT_NE(at(s, 20, 20), 0x000000u);
    HBITMAP other = CreateBitmap(8, 8, 1, 32, nullptr);
    EXPECT_EQ(static_cast<HBITMAP>(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(other))), bmp);
    // The control still shows the second bitmap, so it is destroyed first. Both bitmaps belong to
    // the test, including the one the control gave back.
    DestroyWindow(s);
    DeleteObject(bmp);
    DeleteObject(other);
}

} // namespace
