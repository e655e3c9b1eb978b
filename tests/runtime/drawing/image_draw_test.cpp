// Drawing image descriptors: the seven display modes against destinations,
// pixel for pixel; partial repaints against the crop of a full paint; cells
// of strips; colour keys, icon masks and the disabled look.
#include "support/gdi_canvas.h"
#include "support/host.h"

#include "drawing/gdi_cache.h"
#include "drawing/image_draw.h"
#include "drawing/images.h"
#include "image_files.h"
#include "win/syscolors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace image_files;
using gdi_test::Canvas;
namespace d = qx::imagedesc;

constexpr win::COLORREF kPaper = win::RGB(1, 2, 3);     // the canvas before drawing
constexpr win::COLORREF kBack = win::RGB(200, 100, 50); // the background record

// The colour of pixel (x, y) of the test images.
win::COLORREF colour_at(int x, int y) {
    // Red names the column and green the row, so a wrong colour tells which way the source was
    // misread. Red fits a byte up to x = 12 (250) and green up to y = 6 (250).
    return win::RGB(10 + 20 * x, 10 + 40 * y, 100 + x * y);
}

// A 24-bit bitmap file of w x h pixels coloured by `at`.
Bytes bmp24(int w, int h, const std::function<win::COLORREF(int, int)>& at = colour_at) {
    Bmp m;
    m.bits = 24, m.width = w, m.height = h;
    // Bitmap rows are padded to a multiple of four bytes: 7 pixels take 21 bytes and round up to
    // 24, 6 pixels take 18 and round up to 20.
    const int row = (3 * w + 3) & ~3;
    m.data.assign(std::size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const win::COLORREF c = at(x, y);
            // Rows are stored bottom up, so the top row y = 0 goes to the last stored row, h - 1.
            std::uint8_t* p = m.data.data() + (h - 1 - y) * row + 3 * x;
            // A 24-bit pixel is stored as blue, green, red, the reverse of the order RGB() takes.
            p[0] = win::GetBValue(c), p[1] = win::GetGValue(c), p[2] = win::GetRValue(c);
        }
    return bmp(m);
}

// Drives one descriptor through load, draw and release on top of a started instance. Each test
// draws into a canvas prefilled with kPaper and reads pixels back: kPaper means untouched, kBack
// means painted as background, and other colours come from the image.
class ImageDraw : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The disabled look takes its two colours from the system colours, so they are put back to
        // a known state before each test.
        win::reset_sys_colors();
        background = qx::COULEUR_Rgb(kBack);
    }
    void TearDown() override {
        // This must come before the base class ends the instance. It also runs after tests that
        // never loaded an image or have already released it, so the release has to accept a zeroed
        // and a released descriptor.
        qx::IMAGE_vLibere(&image);
        ReaderTest::TearDown();
    }
    // Loads a file from memory into the fixture's descriptor. The cell rows and columns are
    // written between the init and the load, the mode only after it; a test can still change mode,
    // cell and inset between two draws. The block is freed on return, so drawing works from what
    // the load produced and not from the file bytes.
    void load(const Bytes& file, int mode, int rows = 1, int columns = 1) {
        Block b(file);
        qx::IMAGE_vInit(&image, b.data(), -1, b.size());
        bytes::put_u16(image.b, d::Lignes, std::uint16_t(rows));
        bytes::put_u16(image.b, d::Colonnes, std::uint16_t(columns));
        ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, b.size()));
        bytes::put_u16(image.b, d::Mode, std::uint16_t(mode));
    }
    // `dest` places the image and `paint` limits what is repainted; the two are independent. The
    // fixture's background fills what the image leaves open.
    bool draw(Canvas& c, const win::RECT& dest, const win::RECT& paint, int dx = 0, int dy = 0) {
        return qx::IMAGE_bAffiche(c.dc, 0, &image, &dest, &paint, &background, dx, dy) != 0;
    }
    // Zeroed here, which is also the "no image" state that one of the tests draws.
    qx::IMAGEDESC image{};
    qx::COULEURCHAMP background{};
};

// Source pixel of destination pixel k of n when m pixels are stretched.
int sample(int k, int n, int m) {
    // Takes the source pixel under the centre of the destination pixel: floor((k + 1/2) * m / n),
    // doubled to stay in integers. With 8 pixels stretched to 12, k = 0, 1, 2, 3 give 0, 1, 1, 2.
    // It needs n > 0 and k >= 0, which the callers' bounds checks ensure.
    return int((2 * std::int64_t(k) + 1) * m / (2 * std::int64_t(n)));
}

struct ModeCase {
    int mode;
    // In canvas coordinates, with right and bottom excluded.
    win::RECT dest;
    // The expected colour at (x, y) inside the destination, relative to it.
    std::function<win::COLORREF(int, int)> expect;
};

// Checks every canvas pixel against a formula per mode. 0 and 4 draw at size in the top left
// corner, 2 centres, 1 tiles and 3 stretches to fill. 5 and 6 scale with the proportions kept, 5
// from the top left and 6 centred.
TEST_F(ImageDraw, EachModeAgainstItsDestination) {
    const int w = 8, h = 4;
    // The image unscaled at (left, top), with background around it; coordinates are relative to
    // the destination.
    auto at_size = [](int x, int y, int left, int top, int tw, int th) {
        if (x < left || y < top || x >= left + tw || y >= top + th)
            return kBack;
        return colour_at(x - left, y - top);
    };
    // The same frame, but the tw x th area is filled from the 8 x 4 source through sample().
    auto scaled = [](int x, int y, int left, int top, int tw, int th) {
        if (x < left || y < top || x >= left + tw || y >= top + th)
            return kBack;
        return colour_at(sample(x - left, tw, 8), sample(y - top, th, 4));
    };
    // The first destination is 20 x 16. Centring 8 x 4 there gives (20 - 8) / 2 = 6 and (16 - 4) /
    // 2 = 6. Keeping proportions takes the smaller of 20 / 8 = 2.5 and 16 / 4 = 4, hence 20 x 10,
    // which mode 6 moves down by (16 - 10) / 2 = 3. In 40 x 4 the height limits the scale to 1,
    // and mode 6 starts at (40 - 8) / 2 = 16.
    const ModeCase cases[] = {
        {0, {5, 3, 25, 19}, [&](int x, int y) { return at_size(x, y, 0, 0, w, h); }},
        {4, {5, 3, 25, 19}, [&](int x, int y) { return at_size(x, y, 0, 0, w, h); }},
        {2, {5, 3, 25, 19}, [&](int x, int y) { return at_size(x, y, 6, 6, w, h); }},
        // An 8 x 4 cell centred in 5 x 3 starts at (-1, 0): cut on both sides.
        {2, {0, 0, 5, 3}, [&](int x, int y) { return colour_at(x + 1, y); }},
        {1, {5, 3, 25, 19}, [&](int x, int y) { return colour_at(x % w, y % h); }},
        {3, {5, 3, 21, 15}, [&](int x, int y) { return colour_at(x / 2, y / 3); }},
        {3, {5, 3, 17, 9}, [&](int x, int y) { return scaled(x, y, 0, 0, 12, 6); }},
        {5, {5, 3, 25, 19}, [&](int x, int y) { return scaled(x, y, 0, 0, 20, 10); }},
        {6, {5, 3, 25, 19}, [&](int x, int y) { return scaled(x, y, 0, 3, 20, 10); }},
        {5, {0, 0, 40, 4}, [&](int x, int y) { return scaled(x, y, 0, 0, 8, 4); }},
        {6, {0, 0, 40, 4}, [&](int x, int y) { return scaled(x, y, 16, 0, 8, 4); }},
    };
    for (const ModeCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " in " << k.dest.left << "," << k.dest.top << " "
                                        << k.dest.right << "," << k.dest.bottom);
        load(bmp24(w, h), k.mode);
        // Larger than every destination in the table, so painting outside the destination is
        // caught as well.
        Canvas c(48, 24, kPaper);
        ASSERT_TRUE(draw(c, k.dest, k.dest));
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool inside = x >= k.dest.left && x < k.dest.right && y >= k.dest.top && y < k.dest.bottom;
                win::COLORREF want = kPaper;
                if (inside)
                    want = k.expect(x - k.dest.left, y - k.dest.top);
                // The counter moves only on a mismatch: the first five are printed, the rest only
                // counted.
                if (c.at(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << c.at(x, y) << " instead of "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
        // The descriptor is shared by all cases, so it is released before the next load
        // initialises it again.
        qx::IMAGE_vLibere(&image);
    }
}

// Paints once in full and once through a smaller rectangle, then compares the two. A mode that
// placed its tiles or scaling relative to the paint rectangle instead of the destination would
// fail here.
TEST_F(ImageDraw, APartialRepaintEqualsTheCropOfAFullPaint) {
    const win::RECT dest{3, 2, 33, 22};
    // In order: the whole destination, a part inside it, a strip reaching past its left, top and
    // bottom, an overlap at the lower right corner, and a single pixel.
    const win::RECT paints[] = {{3, 2, 33, 22}, {10, 5, 20, 12}, {0, 0, 8, 30}, {30, 20, 40, 30}, {4, 9, 5, 10}};
    for (int mode = 0; mode <= 6; ++mode)
        for (const win::RECT& p : paints) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " paint " << p.left << "," << p.top << " "
                                            << p.right << "," << p.bottom);
            load(bmp24(7, 5), mode);
            bytes::put_i16(image.b, d::Indice, 0);
            Canvas full(40, 30, kPaper), part(40, 30, kPaper);
            ASSERT_TRUE(draw(full, dest, dest));
            ASSERT_TRUE(draw(part, dest, p));
            int wrong = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool in_paint = x >= p.left && x < p.right && y >= p.top && y < p.bottom;
                    // Where the paint rectangle reaches past the destination, the full paint left
                    // kPaper, so this also demands that nothing is drawn there.
                    const win::COLORREF want = in_paint ? full.at(x, y) : kPaper;
                    wrong += part.at(x, y) != want;
                }
            EXPECT_EQ(wrong, 0);
            qx::IMAGE_vLibere(&image);
        }
}

TEST_F(ImageDraw, CellsOfStripsAndTheInset) {
    // 16 x 4 pixels as 4 columns and 2 rows of 4 x 2 cells; cell 5 is the
    // second row's second cell, at source (4, 2).
    load(bmp24(16, 4), 0, 2, 4);
    bytes::put_i16(image.b, d::Indice, 5);
    Canvas c(10, 10, kPaper);
    ASSERT_TRUE(draw(c, {1, 1, 9, 9}, {1, 1, 9, 9}));
    EXPECT_EQ(c.at(1, 1), colour_at(4, 2));
    // The destination starts at (1, 1), so canvas (4, 2) is pixel (3, 1) of the cell, its last
    // one: source (4 + 3, 2 + 1).
    EXPECT_EQ(c.at(4, 2), colour_at(7, 3));
    EXPECT_EQ(c.at(5, 1), kBack) << "the cell is 4 wide";

    // Tiling repeats only the current cell.
    bytes::put_u16(image.b, d::Mode, 1);
    ASSERT_TRUE(draw(c, {1, 1, 9, 9}, {1, 1, 9, 9}));
    EXPECT_EQ(c.at(5, 1), colour_at(4, 2));
    // Relative to the destination this is (5, 3); modulo the 4 x 2 cell it is (1, 1), so the
    // source is (5, 3).
    EXPECT_EQ(c.at(6, 4), colour_at(5, 3));

    // With the inset the 4 x 2 cell loses a pixel on every side: none left.
    image.b[d::Encart] = 1;
    // 4 x 2 shrinks to 2 x 0, and an empty cell makes the draw answer false.
    EXPECT_FALSE(draw(c, {1, 1, 9, 9}, {1, 1, 9, 9}));
    qx::IMAGE_vLibere(&image);
    load(bmp24(8, 8), 0, 2, 2);
    image.b[d::Encart] = 1;
    bytes::put_i16(image.b, d::Indice, 3);
    ASSERT_TRUE(draw(c, {0, 0, 10, 10}, {0, 0, 10, 10}));
    // The inset trims the source only: the remaining pixels still start at the destination's
    // corner.
    EXPECT_EQ(c.at(0, 0), colour_at(5, 5)) << "cell 3 starts at (4, 4), one pixel in";
    EXPECT_EQ(c.at(1, 1), colour_at(6, 6));
    EXPECT_EQ(c.at(2, 0), kBack) << "and is 2 x 2";
}

TEST_F(ImageDraw, ScrollOffsetsShiftTheSource) {
    load(bmp24(8, 4), 0);
    Canvas c(10, 10, kPaper);
    ASSERT_TRUE(draw(c, {0, 0, 10, 10}, {0, 0, 10, 10}, 2, 1));
    EXPECT_EQ(c.at(0, 0), colour_at(2, 1));
    // The offsets are added to the source position: (5 + 2, 2 + 1) is the last pixel of the 8 x 4
    // image.
    EXPECT_EQ(c.at(5, 2), colour_at(7, 3));
}

TEST_F(ImageDraw, AColourKeyShowsTheBackground) {
    // No ordinary pixel can match the key: colour_at keeps blue between 100 and 110 in a 6 x 3
    // image.
    const win::COLORREF key = win::RGB(255, 0, 255);
    auto keyed = [&](int x, int y) { return (x + y) % 3 == 0 ? key : colour_at(x, y); };
    // At size, tiled and stretched. 6 x 3 into 12 x 6 is exactly double, so the source pixel is
    // simply half the coordinate.
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        load(bmp24(6, 3, keyed), mode);
        qx::IMAGE_vSetCouleurTransparente(&image, key);
        Canvas c(12, 6, kPaper);
        ASSERT_TRUE(draw(c, {0, 0, 12, 6}, {0, 0, 12, 6}));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) {
                int sx = x, sy = y;
                if (mode == 1)
                    sx = x % 6, sy = y % 3;
                if (mode == 3)
                    sx = x / 2, sy = y / 2;
                if (mode == 0 && (x >= 6 || y >= 3))
                    continue;
                ASSERT_EQ(c.at(x, y), keyed(sx, sy) == key ? kBack : keyed(sx, sy)) << x << "," << y;
            }
        // The mask stays in the descriptor after the draw, so the descriptor owns it and the
        // release must clear the field.
        EXPECT_NE(bytes::get_u32(image.b, d::Masque), 0u) << "the mask is kept";
        qx::IMAGE_vLibere(&image);
        EXPECT_EQ(bytes::get_u32(image.b, d::Masque), 0u);
    }
}

TEST_F(ImageDraw, IconsDrawThroughTheirMask) {
    // A 16 x 16 one-bit icon: colour bits all 1 (the table's second entry),
    // mask bits 1 (transparent) on the left half.
    Bytes colour(4 * 16, 0xFF), mask(4 * 16, 0);
    // A one-bit row of 16 pixels takes 2 bytes and is padded to 4. Its first byte holds the
    // leftmost eight pixels, x = 0 to 7.
    for (int y = 0; y < 16; ++y)
        mask[std::size_t(4 * y)] = 0xFF;
    // An icon stores its mask straight after the colour bits, under one header whose height counts
    // both.
    Bytes data = colour;
    data.insert(data.end(), mask.begin(), mask.end());
    load(ico(1, {Entry{}}, 1, data), 0);
    Canvas c(16, 16, kPaper);
    ASSERT_TRUE(draw(c, {0, 0, 16, 16}, {0, 0, 16, 16}));
    // entry(1) is 0x00020406, written low byte first as blue 6, green 4, red 2; the shifts take
    // red from the high end.
    const std::uint32_t e = entry(1);
    const win::COLORREF second = win::RGB((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF);
    EXPECT_EQ(c.at(3, 5), kBack);
    EXPECT_EQ(c.at(7, 5), kBack);
    EXPECT_EQ(c.at(8, 5), second);
    EXPECT_EQ(c.at(15, 15), second);
}

TEST_F(ImageDraw, TheDisabledLookKeepsBlackAndWhiteAsBackground) {
    // Row 0: black, white, grey, grey; row 1: white, white, white, black.
    const win::COLORREF grey = win::RGB(90, 90, 90), black = win::RGB(0, 0, 0), white = win::RGB(255, 255, 255);
    auto pixels = [&](int x, int y) {
        if (y == 0)
            return x == 0 ? black : x == 1 ? white : grey;
        return x == 3 ? black : white;
    };
    load(bmp24(4, 2, pixels), 0);
    // Only pixels that are neither black nor white leave a mark: the shadow colour in place and
    // the highlight one pixel right and down, with the shadow on top where both fall.
    qx::IMAGE_bSetOption100(&image, win::TRUE);
    Canvas c(6, 3, kPaper);
    ASSERT_TRUE(draw(c, {0, 0, 6, 3}, {0, 0, 6, 3}));
    const win::COLORREF shadow = win::GetSysColor(win::COLOR_BTNSHADOW);
    const win::COLORREF light = win::GetSysColor(win::COLOR_BTNHIGHLIGHT);
    // If the highlight equalled the background, the check at (3, 1) could not tell a drawn
    // highlight from none.
    ASSERT_NE(light, kBack);
    EXPECT_EQ(c.at(0, 0), kBack) << "black";
    EXPECT_EQ(c.at(1, 0), kBack) << "white";
    EXPECT_EQ(c.at(2, 0), shadow);
    EXPECT_EQ(c.at(3, 0), shadow);
    EXPECT_EQ(c.at(3, 1), light) << "the highlight one pixel right and down";
    EXPECT_EQ(c.at(2, 1), kBack) << "under black and white pixels";
    // The grey pixel (3, 0) would cast its highlight here, but the image is only 4 wide.
    EXPECT_EQ(c.at(4, 1), kBack) << "nothing outside the image";
}

// A descriptor that was never loaded still counts as a successful draw. The background covers only
// the overlap of destination and paint, x and y from 2 to 4.
TEST_F(ImageDraw, WithoutAnImageOnlyTheBackgroundIsPainted) {
    Canvas c(10, 10, kPaper);
    const win::RECT dest{2, 2, 8, 8}, paint{0, 0, 5, 5};
    ASSERT_TRUE(qx::IMAGE_bAffiche(c.dc, 0, &image, &dest, &paint, &background, 0, 0));
    EXPECT_EQ(c.at(2, 2), kBack);
    EXPECT_EQ(c.at(4, 4), kBack);
    EXPECT_EQ(c.at(5, 5), kPaper);
    EXPECT_EQ(c.at(1, 1), kPaper);
    // With a zeroed background record and a null image there is nothing to paint, and the call
    // still succeeds.
    const qx::COULEURCHAMP none{};
    Canvas d(4, 4, kPaper);
    const win::RECT all{0, 0, 4, 4};
    ASSERT_TRUE(qx::IMAGE_bAffiche(d.dc, 0, nullptr, &all, &all, &none, 0, 0));
    EXPECT_EQ(d.count(kPaper), 16);
}

} // namespace

namespace {

TEST_F(ImageDraw, TheExportDrawsIntoTheWindowsClientArea) {
    load(bmp24(8, 4), 3);
    // A popup without a border, so its client area is the full 16 x 8.
    const win::HWND w = win::CreateWindowExA(0, "STATIC", "", win::WS_POPUP | win::WS_VISIBLE, 10, 10, 16, 8, 0, 0,
                                             0, nullptr);
    ASSERT_NE(w, 0u);
    Canvas c(20, 12, kPaper);
    using Show = win::BOOL (*)(std::uint32_t, win::HWND, win::HDC, qx::IMAGEDESC*, const win::RECT*, std::int32_t,
                               std::int32_t);
    const win::RECT paint{0, 0, 20, 12};
    // The export takes no destination: it uses the client area of the window but draws into the
    // given device context. The paint rectangle is larger on purpose, to show that the client area
    // limits the drawing.
    ASSERT_TRUE(host.entry<Show>("bEXE_AfficheImage")(0, w, c.dc, &image, &paint, 0, 0));
    EXPECT_EQ(c.at(0, 0), colour_at(0, 0));
    EXPECT_EQ(c.at(15, 7), colour_at(7, 3)) << "stretched to the 16 x 8 client area";
    EXPECT_EQ(c.at(16, 0), kPaper);
    EXPECT_EQ(c.at(0, 8), kPaper);
    win::DestroyWindow(w);
}

} // namespace
