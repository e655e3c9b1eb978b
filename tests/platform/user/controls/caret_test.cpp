// The caret: hidden when made, drawn by ShowCaret, blinking on the test
// clock, taken away by HideCaret and kept whole across a repaint.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/caret.h"
#include "win/gdi.h"
#include "win/time.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// The tests put a caret in a fresh top-level window, move a virtual clock and read single screen
// pixels to tell whether the caret is drawn. The fixture holds the window and its helpers, so
// blinking depends on the time a test lets pass. White is the bare window background and black the
// same background inverted, so the colour at the caret's place gives its blink phase. A caret has
// to be created and then shown before black can be expected.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

class CaretTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock::set_virtual(133000000000000000ull);
        hwnd = test::top_window("Caret");
        test::pump();
    }
    std::uint32_t at(int x, int y) {
        POINT p = test::screen_point(hwnd, x, y);
        return backend::screen_pixel(p.x, p.y);
    }
    // Pumps after the advance, so that whatever fell due is handled before the next pixel is read.
    void tick(DWORD ms) {
        clock::advance(ms);
        test::pump();
    }
    HWND hwnd = 0;
};

TEST_F(CaretTest, ShowsAtItsPositionAndBlinksOnTheClock) {
    ASSERT_TRUE(CreateCaret(hwnd, 0, 2, 16));
    ASSERT_TRUE(SetCaretPos(10, 20));
    EXPECT_EQ(at(10, 20), white) << "a new caret is hidden";
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_EQ(at(10, 20), black);
    // At (10, 20) with size 2 x 16 the caret covers x 10 to 11 and y 20 to 35, so (11, 35) is its
    // last pixel; the next two checks take the first pixels outside it.
    EXPECT_EQ(at(11, 35), black) << "2 x 16";
    EXPECT_EQ(at(12, 20), white);
    EXPECT_EQ(at(10, 36), white);
    POINT p{};
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    UINT blink = GetCaretBlinkTime();
    ASSERT_GT(blink, 0u);
    // One millisecond short and then one more pins the change to exactly one full period.
    tick(blink - 1);
    EXPECT_EQ(at(10, 20), black) << "not yet";
    tick(1);
    EXPECT_EQ(at(10, 20), white) << "off after one period";
    tick(blink);
    EXPECT_EQ(at(10, 20), black) << "on again";

    ASSERT_TRUE(SetCaretBlinkTime(100));
    tick(100);
    EXPECT_EQ(at(10, 20), white) << "the new period";
}

TEST_F(CaretTest, HideNeedsAsManyShowsAndStopsTheBlink) {
    ASSERT_TRUE(CreateCaret(hwnd, 0, 3, 10));
    ASSERT_TRUE(ShowCaret(0));
    EXPECT_EQ(at(0, 0), black);
    ASSERT_TRUE(HideCaret(hwnd));
    // The second hide takes the count to 2. The first ShowCaret below brings it to 1, which draws
    // nothing, and the second to 0, which draws.
    ASSERT_TRUE(HideCaret(0));
    EXPECT_EQ(at(0, 0), white);
    // An odd number of periods on purpose: a caret that went on blinking would end in the opposite
    // phase, while an even number would hide that.
    tick(GetCaretBlinkTime() * 3);
    EXPECT_EQ(at(0, 0), white) << "a hidden caret does not blink";
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_EQ(at(0, 0), white) << "still hidden once";
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_EQ(at(0, 0), black);
    HWND other = test::top_window("Other", 500, 400, 100, 100);
    EXPECT_FALSE(HideCaret(other)) << "not the owner";
    EXPECT_FALSE(ShowCaret(other));
    EXPECT_EQ(at(0, 0), black);
}

TEST_F(CaretTest, MovingTakesItFromTheOldPlaceAndRestartsTheBlink) {
    ASSERT_TRUE(CreateCaret(hwnd, 0, 2, 12));
    ASSERT_TRUE(ShowCaret(hwnd));
    UINT blink = GetCaretBlinkTime();
    // The toggle is 10 ms away when the caret moves. The 20 ms after the move pass that old
    // deadline, so black there means the period was counted anew.
    tick(blink - 10);
    ASSERT_TRUE(SetCaretPos(40, 30));
    EXPECT_EQ(at(0, 0), white);
    EXPECT_EQ(at(40, 30), black);
    tick(20);
    EXPECT_EQ(at(40, 30), black) << "a move starts a full period";
    tick(blink);
    EXPECT_EQ(at(40, 30), white);
}

TEST_F(CaretTest, RepaintKeepsItAndDestroyTakesItAway) {
    ASSERT_TRUE(CreateCaret(hwnd, 0, 2, 12));
    ASSERT_TRUE(SetCaretPos(5, 5));
    ASSERT_TRUE(ShowCaret(hwnd));
    // The whole client area is erased, so black afterwards comes from a caret drawn again and not
    // from old pixels.
    InvalidateRect(hwnd, nullptr, TRUE);
    test::pump();
    EXPECT_EQ(at(5, 5), black) << "BeginPaint hid it, EndPaint showed it";
    ASSERT_TRUE(DestroyCaret());
    EXPECT_EQ(at(5, 5), white);
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(hwnd));
    POINT p{};
    EXPECT_FALSE(GetCaretPos(&p));
    tick(GetCaretBlinkTime() * 2);
    EXPECT_EQ(at(5, 5), white);
}

TEST_F(CaretTest, AGrayCaretXorsMiddleGrayAndBlinks) {
    // The value 1 is no bitmap handle here but the request for a gray caret.
    ASSERT_TRUE(CreateCaret(hwnd, static_cast<HBITMAP>(1), 4, 10));
    ASSERT_TRUE(SetCaretPos(20, 20));
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_EQ(at(20, 20), 0x7F7F7Fu) << "white XOR 0x808080";
    EXPECT_EQ(at(23, 29), 0x7F7F7Fu) << "4 x 10";
    EXPECT_EQ(at(24, 20), white);
    EXPECT_EQ(at(20, 30), white);
    tick(GetCaretBlinkTime());
    EXPECT_EQ(at(20, 20), white);
    tick(GetCaretBlinkTime());
    EXPECT_EQ(at(20, 20), 0x7F7F7Fu);
    // The caret is drawn at this moment, so removing it applies the XOR once more: 0x7F7F7F XOR
    // 0x808080 gives 0xFFFFFF.
    ASSERT_TRUE(DestroyCaret());
    EXPECT_EQ(at(20, 20), white) << "XOR-ed away exactly";
}

TEST_F(CaretTest, ABitmapCaretTakesTheBitmapsShapeAndSize) {
    // A monochrome 8 x 4 bitmap: the left half of each row set (white).
    const BYTE rows[] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0};
    // Monochrome rows are padded to 16 bits, so each takes two bytes: 0xF0 sets pixels 0 to 3, and
    // the second byte is padding.
    HBITMAP shape = CreateBitmap(8, 4, 1, 1, rows);
    ASSERT_TRUE(shape);
    ASSERT_TRUE(CreateCaret(hwnd, shape, 100, 100)) << "the size given is the bitmap's";
    DeleteObject(shape); // the caret keeps its own copy
    ASSERT_TRUE(SetCaretPos(30, 40));
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_EQ(at(30, 40), black) << "set bits invert";
    EXPECT_EQ(at(33, 43), black);
    EXPECT_EQ(at(34, 40), white) << "clear bits leave the screen alone";
    EXPECT_EQ(at(30, 44), white) << "4 rows";
    EXPECT_EQ(at(40, 40), white);
    tick(GetCaretBlinkTime());
    EXPECT_EQ(at(30, 40), white);

    // A colour bitmap XORs its colours.
    HDC screen = GetDC(hwnd);
    HBITMAP red = CreateCompatibleBitmap(screen, 3, 3);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, red);
    RECT all{0, 0, 3, 3};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, brush);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(brush);
    ReleaseDC(hwnd, screen);
    // The new caret starts at the client origin again, not at (30, 40) where the one before stood.
    ASSERT_TRUE(CreateCaret(hwnd, red, 0, 0));
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_EQ(at(0, 0), 0x00FFFFu) << "white XOR red";
    EXPECT_EQ(at(2, 2), 0x00FFFFu);
    EXPECT_EQ(at(3, 3), white);
    DeleteObject(red);

    // The refusal must come before the old caret is given up, or the position query below would
    // fail.
    EXPECT_FALSE(CreateCaret(hwnd, static_cast<HBITMAP>(0x5555), 2, 2)) << "not a bitmap";
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p)) << "the caret before stays";
}

TEST_F(CaretTest, GoesWithItsWindow) {
    ASSERT_TRUE(CreateCaret(hwnd, 0, 2, 12));
    ASSERT_TRUE(ShowCaret(hwnd));
    DestroyWindow(hwnd);
    EXPECT_FALSE(SetCaretPos(1, 1));
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(CreateCaret(hwnd, 0, 1, 1)) << "no window";
}

} // namespace
