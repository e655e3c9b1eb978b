// Raster operations, colour/monochrome conversions and stretching.
#include "support/gdi_canvas.h"

#include <vector>

using namespace win;
using namespace gdi_test;

namespace {

// The generic formula of a ROP3 code over 24-bit values.
std::uint32_t formula(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int bit = 0; bit < 24; ++bit) {
        // The three bits form a table index with the pattern as 4, the source as 2 and the
        // destination as 1. SRCCOPY's code 0xCC is 11001100 in binary, so its bits 2, 3, 6 and 7
        // are set, which are the indices where the source bit is 1.
        unsigned idx = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
        r |= ((code >> idx) & 1u) << bit;
    }
    return r;
}

TEST(RasterOps, TheRuntimesOperationsGiveTheirTruthTables) {
    // S is the complement of P except in the top blue bit, which the | 0x80 sets in both. That
    // keeps P & S at RGB(0, 0, 0x80), so MERGECOPY cannot be mistaken for BLACKNESS.
    const COLORREF P = RGB(0xF0, 0xCC, 0xAA), S = RGB(0x0F, 0x33, 0x55 | 0x80),
                   D = RGB(0x3C, 0x5A, 0x99);
    // The expected values are worked out directly on COLORREFs, since bitwise operations do not
    // care about channel order. Complements are masked to 24 bits because ~ also sets the top
    // byte, which holds no channel.
    struct Case {
        DWORD rop;
        COLORREF expect;
    } cases[] = {
        {SRCCOPY, S},
        {SRCPAINT, S | D},
        {SRCAND, S & D},
        {SRCINVERT, S ^ D},
        {DSTINVERT, ~D & 0xFFFFFF},
        {WHITENESS, 0xFFFFFF},
        {BLACKNESS, 0},
        {DSna, D & ~S & 0xFFFFFF},
        {DSPDxax, (S & P) | (~S & D & 0xFFFFFF)},
        {PATCOPY, P},
        {PATINVERT, P ^ D},
        {NOTSRCCOPY, ~S & 0xFFFFFF},
        {MERGECOPY, P & S},
    };
    for (const Case& k : cases) {
        Canvas src(4, 4, S), dst(4, 4, D);
        HBRUSH b = CreateSolidBrush(P);
        HGDIOBJ old = SelectObject(dst.dc, b);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, k.rop)) << std::hex << k.rop;
        EXPECT_EQ(dst.at(1, 1), k.expect) << std::hex << k.rop;
        // The brush leaves the DC before it is deleted, because DeleteObject refuses an object
        // that is still selected.
        SelectObject(dst.dc, old);
        DeleteObject(b);
    }
}

TEST(RasterOps, EveryCodeFollowsTheGenericFormula) {
    // A 4 x 2 pattern of pixels so that each code meets several triples.
    const std::uint32_t ps[] = {0x000000, 0xFFFFFF, 0x123456, 0xF0F00F};
    // Over the four rows of ps, ss and ds, all eight combinations of pattern, source and
    // destination bits occur, so each bit of a code's table is exercised. Row 3, for instance, has
    // the source at 0 and gives indices 0, 1, 4 and 5.
    const std::uint32_t ss[] = {0xFFFFFF, 0x0F0F0F, 0xABCDEF, 0x000000};
    const std::uint32_t ds[] = {0x55AA55, 0x000000, 0x777777, 0xFEDCBA};
    for (int t = 0; t < 4; ++t) {
        Canvas src(1, 1, colorref_of(ss[t]));
        HBRUSH b = CreateSolidBrush(colorref_of(ps[t]));
        Canvas dst(16, 16, colorref_of(ds[t]));
        SelectObject(dst.dc, b);
        for (unsigned code = 0; code < 256; ++code) {
            // Each code has its own pixel, low digit across and high digit down, so code 0xCC
            // lands at (12, 12). Every pixel is drawn once and still holds ds[t] when its code
            // reads the destination.
            int x = int(code % 16), y = int(code / 16);
            // Each ROP3 as the low byte of the code's table; the low word does not matter here.
            BitBlt(dst.dc, x, y, 1, 1, src.dc, 0, 0, DWORD(code) << 16);
            // The inputs went in through colorref_of and the result comes back through pixel_of,
            // so the canvas and formula() are compared in the same channel order.
            ASSERT_EQ(pixel_of(dst.at(x, y)), formula(code, ps[t], ss[t], ds[t]))
                << "code " << std::hex << code << " triple " << t;
        }
        SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(b);
    }
}

TEST(Conversions, ColourToMonochromeUsesTheSourceBackground) {
    Canvas colour(4, 1, kRed);
    SetPixel(colour.dc, 1, 0, kBlue);
    SetPixel(colour.dc, 2, 0, kWhite);
    SetBkColor(colour.dc, kBlue);
    HDC mdc = CreateCompatibleDC(0);
    HBITMAP mono = CreateCompatibleBitmap(mdc, 4, 1); // fresh memory DC: monochrome
    BITMAP bm;
    ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(mdc, mono);
    EXPECT_EQ(GetDeviceCaps(mdc, BITSPIXEL), 1);
    // The source DC's background colour decides the bits: red, blue, white and the untouched last
    // pixel give 0, 1, 0, 0.
    EXPECT_TRUE(BitBlt(mdc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mdc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(mdc, 1, 0), kWhite) << "the background colour gives 1";
    EXPECT_EQ(GetPixel(mdc, 2, 0), kBlack) << "white is not the background";
    // Monochrome to colour: 0 -> text colour, 1 -> background colour of the destination.
    Canvas out(4, 1);
    // On the way back the colours come from the destination DC, not from the one that holds the
    // bitmap. They differ from the original pixels so that a plain copy of black and white would
    // fail.
    SetTextColor(out.dc, kGreen);
    SetBkColor(out.dc, kRed);
    EXPECT_TRUE(BitBlt(out.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.at(0, 0), kGreen);
    EXPECT_EQ(out.at(1, 0), kRed);
    SelectObject(mdc, old);
    DeleteObject(mono);
    DeleteDC(mdc);
}

TEST(Conversions, DrawingOnMonochromePicksTheNearerOfBlackAndWhite) {
    HDC mdc = CreateCompatibleDC(0);
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    SelectObject(mdc, mono);
    HBRUSH light = CreateSolidBrush(RGB(200, 200, 200)), dark = CreateSolidBrush(RGB(100, 50, 0));
    RECT a{0, 0, 4, 8}, b{4, 0, 8, 8};
    FillRect(mdc, &a, light);
    FillRect(mdc, &b, dark);
    EXPECT_EQ(GetPixel(mdc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(mdc, 5, 1), kBlack);
    // A mask made from a colour: the classic SRCCOPY into mono with the key as background.
    EXPECT_TRUE(PatBlt(mdc, 0, 0, 8, 8, WHITENESS));
    EXPECT_EQ(GetPixel(mdc, 5, 1), kWhite);
    // The handle that mono replaced was not kept, so deleting the DC is what releases mono for
    // DeleteObject.
    DeleteDC(mdc);
    DeleteObject(mono);
    DeleteObject(light);
    DeleteObject(dark);
}

TEST(Stretch, ColorOnColorSamplesPixelCentres) {
    Canvas src(4, 1);
    const COLORREF cs[] = {kRed, kGreen, kBlue, kBlack};
    for (int i = 0; i < 4; ++i)
        SetPixel(src.dc, i, 0, cs[i]);
    Canvas dst(8, 1);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    // Doubling gives each source pixel two columns: x = 3 samples floor(3.5 * 4 / 8) = 1, which is
    // green.
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.at(x, 0), cs[x / 2]) << x;
    // Shrinking 4 -> 2 takes source floor((k + 1/2) * 4 / 2) = 1 and 3.
    Canvas small(2, 1);
    StretchBlt(small.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(small.at(0, 0), kGreen);
    EXPECT_EQ(small.at(1, 0), kBlack);
    // A negative destination width mirrors.
    StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    // The start column belongs to a mirrored stretch: from 3 with width -4 it covers 3, 2, 1, 0,
    // so source column 0 (red) lands at 3 and column 3 (black) at 0.
    EXPECT_EQ(dst.at(0, 0), kBlack);
    EXPECT_EQ(dst.at(3, 0), kRed);
}

TEST(Blit, PatBltWithNegativeExtentsIsAPlainRectangle) {
    Canvas c(10, 10);
    // The start corner (8, 6) is the exclusive edge here, so the fill covers columns 4 to 7 and
    // rows 3 to 5, 4 * 3 = 12 pixels.
    EXPECT_TRUE(PatBlt(c.dc, 8, 6, -4, -3, BLACKNESS));
    EXPECT_EQ(c.count(kBlack), 12);
    EXPECT_EQ(c.at(4, 3), kBlack);
    EXPECT_EQ(c.at(7, 5), kBlack);
    EXPECT_EQ(c.at(8, 5), kWhite);
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY)) << "PatBlt takes no source";
}

TEST(Blit, OverlappingCopyWithinOneBitmap) {
    Canvas c(10, 1);
    for (int i = 0; i < 10; ++i)
        SetPixel(c.dc, i, 0, RGB(i, 0, 0));
    // Source and destination share eight columns less the shift of two. A simple left-to-right
    // loop would read pixels it had already replaced: column 4 would get 0 from the new column 2
    // instead of 2.
    EXPECT_TRUE(BitBlt(c.dc, 2, 0, 8, 1, c.dc, 0, 0, SRCCOPY));
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(c.at(i, 0), RGB(i - 2, 0, 0));
}

TEST(Blit, ScrollingAWindowDcUpAndLeft) {
    Surface screen(20, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            screen.set_pixel(x, y, std::uint32_t(y * 20 + x));
    // Each screen pixel holds its own number, y * 20 + x, so a wrong source position shows at
    // once. The DC's origin is (2, 2), and its clip ends before column and row 18.
    HDC dc = create_surface_dc(&screen, POINT{2, 2}, {RECT{2, 2, 18, 18}}, 9);
    // The client area (16 x 16 at (2, 2)) moves up by 3 and left by 1.
    EXPECT_TRUE(BitBlt(dc, 0, 0, 15, 13, dc, 1, 3, SRCCOPY));
    EXPECT_EQ(screen.pixel(2, 2), std::uint32_t(5 * 20 + 3));
    // The last pixel copied is client (14, 12), screen (16, 14). It comes from client (15, 15),
    // screen (17, 17), the last pixel inside the clip.
    EXPECT_EQ(screen.pixel(16, 14), std::uint32_t(17 * 20 + 17));
    EXPECT_EQ(screen.pixel(17, 17), std::uint32_t(17 * 20 + 17)) << "outside the copy";
    EXPECT_EQ(screen.pixel(1, 1), std::uint32_t(1 * 20 + 1)) << "outside the window";
    release_surface_dc(dc);
}

TEST(Blit, PatternBrushTakesPartWithItsOrigin) {
    // A 2 x 2 checker: monochrome patterns draw 0 in the text colour, 1 in the background.
    const BYTE rows[] = {0x40, 0, 0x80, 0}; // word-aligned rows: .X / X.
    // Pixels run from the high bit down: 0x40 is 01 and 0x80 is 10 in the two leftmost bits. The
    // second byte of each row is padding.
    HBITMAP pat = CreateBitmap(2, 2, 1, 1, rows);
    HBRUSH br = CreatePatternBrush(pat);
    DeleteObject(pat); // the brush keeps its own copy
    Canvas c(4, 4);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    SelectObject(c.dc, br);
    PatBlt(c.dc, 0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 0), kBlue);
    EXPECT_EQ(c.at(0, 1), kBlue);
    // With the origin at x = 1, device column 0 reads pattern column (0 - 1) mod 2 = 1, so the
    // corner turns from red to blue.
    SetBrushOrgEx(c.dc, 1, 0, nullptr);
    PatBlt(c.dc, 0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(c.at(0, 0), kBlue);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(br));
}

TEST(Blit, SourceOutsideItsBitmapLeavesTheDestination) {
    Canvas src(4, 4, kRed), dst(8, 8, kWhite);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY));
    // Just the 4 x 4 pixels that the source has are written, yet the call succeeds.
    EXPECT_EQ(dst.count(kRed), 16);
    EXPECT_EQ(dst.at(5, 5), kWhite);
}

} // namespace

namespace {

TEST(Stretch, HugeDestinationsOnlyComputeWhatIsSeen) {
    Canvas src(2, 2, kRed), dst(8, 8);
    // The destination spans -1000000000 to 1000000000 both ways, 4 * 10^18 pixels with the canvas
    // near the middle. The work has to follow the visible 8 x 8, or the test would not finish.
    EXPECT_TRUE(StretchBlt(dst.dc, -1000000000, -1000000000, 2000000000, 2000000000, src.dc, 0, 0,
                           2, 2, SRCCOPY));
    EXPECT_EQ(dst.count(kRed), 64);
}

} // namespace
