// DIBs at every depth, both row orders; DIB sections; StretchDIBits.
#include "support/gdi_canvas.h"

#include <cstring>
#include <vector>

using namespace win;
using namespace gdi_test;

namespace {

using Info = DibInfo;

// DIB rows are padded to 32 bits: 13 pixels at 24 bits are 312 bits, so 10 words or 40 bytes. The
// cast comes before the product so that it is computed in size_t.
std::size_t stride(int w, int bpp) { return ((std::size_t(w) * bpp + 31) / 32) * 4; }

// A channel through 5 bits and back, rounded both ways.
int q5(int c) { return ((c * 31 + 127) / 255 * 255 + 15) / 31; }

// Colours every depth can hold: the standard 16 (they are in the 4- and 8-bit
// tables), black and white at 1 bit, and at 16 bits the same colours as 5
// bits per channel give them back.
COLORREF colour_at(int x, int y, int bpp) {
    static const COLORREF vga[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    // 7 and 16 share no factor, so neighbours in a row differ and the colours repeat after 16
    // columns. A shifted or mirrored row would show.
    int i = (x * 7 + y * 3) % 16;
    // One bit holds two colours, so the pattern is black where x + y is divisible by 3 and white
    // elsewhere.
    if (bpp == 1)
        return (x + y) % 3 ? kWhite : kBlack;
    // Channels that 5 bits cannot hold exactly are adjusted below: 128 is stored as 16 and comes
    // back as 132. Without this the 16-bit comparison would fail on correct code.
    COLORREF c = vga[i];
    if (bpp == 16)
        c = RGB(BYTE(q5(GetRValue(c))), BYTE(q5(GetGValue(c))), BYTE(q5(GetBValue(c))));
    return c;
}

TEST(Dib, RoundTripAtEveryDepthAndRowOrder) {
    // A width of 13 leaves padding at every depth except 32 and ends in the middle of a byte at 1
    // and 4 bits.
    const int W = 13, H = 5;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        for (bool top_down : {false, true}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << top_down);
            Canvas c(W, H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    SetPixel(c.dc, x, y, colour_at(x, y, bpp));
            // A negative height marks a top-down DIB, a positive one a bottom-up DIB.
            Info info(W, top_down ? -H : H, bpp);
            // The header alone first: size and colour table.
            ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, H, nullptr, info.bi(), DIB_RGB_COLORS), H);
            // Without a buffer, GetDIBits fills in the header, and the buffer below is sized from
            // biSizeImage.
            EXPECT_EQ(info.h.biSizeImage, stride(W, bpp) * H);
            // The filler makes pixels that GetDIBits leaves unwritten show up as wrong colours.
            std::vector<BYTE> bits(info.h.biSizeImage, 0xCD);
            ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, H, bits.data(), info.bi(), DIB_RGB_COLORS), H);
            if (bpp == 24) {
                // The first byte of the top row is its blue.
                std::size_t top = top_down ? 0 : stride(W, 24) * (H - 1);
                // Bytes are stored blue, green, red. In the bottom-up case the top row starts at
                // 40 * 4 = 160.
                EXPECT_EQ(bits[top + 2], GetRValue(colour_at(0, 0, 24)));
                EXPECT_EQ(bits[top], GetBValue(colour_at(0, 0, 24)));
            }
            // Back into a fresh bitmap through SetDIBits, and through CreateDIBitmap.
            Canvas d(W, H, kRed);
            // SetDIBits expects a bitmap that is not selected in a DC, so it is taken out for the
            // call and put back before the pixels are read. The canvas starts red, so rows that
            // were not written would be noticed.
            SelectObject(d.dc, d.old);
            ASSERT_EQ(SetDIBits(d.dc, d.bm, 0, H, bits.data(), info.bi(), DIB_RGB_COLORS), H);
            SelectObject(d.dc, d.bm);
            HBITMAP made = CreateDIBitmap(d.dc, &info.h, CBM_INIT, bits.data(), info.bi(),
                                          DIB_RGB_COLORS);
            ASSERT_NE(made, 0u);
            HDC m = CreateCompatibleDC(d.dc);
            SelectObject(m, made);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    ASSERT_EQ(d.at(x, y), colour_at(x, y, bpp)) << x << "," << y;
                    // Both routes must give the drawn pattern for either row order, which shows
                    // that reading and writing agree on where the first row lies.
                    ASSERT_EQ(GetPixel(m, x, y), colour_at(x, y, bpp)) << x << "," << y;
                }
            DeleteDC(m);
            DeleteObject(made);
        }
    }
}

TEST(Dib, PartialScansCountFromTheBottomOfBottomUpDibs) {
    Canvas c(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(c.dc, x, y, RGB(0, 0, y * 50));
    Info info(4, 4, 32);
    // Four DWORDs are exactly one 32-bit row, so each call below may ask for a single scan and no
    // more.
    std::vector<DWORD> bits(4, 0);
    // Scan 0 of a bottom-up DIB is the bottom row (y = 3).
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, 1, bits.data(), info.bi(), DIB_RGB_COLORS), 1);
    // Row 3 was drawn with blue 3 * 50 = 150, and blue is the lowest byte of the DWORD. The mask
    // drops the fourth byte, which carries no colour.
    EXPECT_EQ(bits[0] & 0xFFFFFF, 150u);
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 3, 1, bits.data(), info.bi(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(bits[0] & 0xFFFFFF, 0u);
}

TEST(Dib, BadHeadersAreRefused) {
    Canvas c(4, 4);
    // No DIB has 7 bits per pixel. The same header is used again at the end with CreateDIBitmap.
    Info info(4, 4, 7);
    std::vector<BYTE> bits(64);
    EXPECT_EQ(SetDIBits(c.dc, c.bm, 0, 4, bits.data(), info.bi(), DIB_RGB_COLORS), 0);
    Info zero(0, 4, 24);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), zero.bi(), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
    // INT32_MIN has no positive counterpart in 32 bits, so code that negates a top-down height has
    // to reject it first.
    Info most_negative(4, INT32_MIN, 24);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), most_negative.bi(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    // Even a query for the header alone, with no bits to write, must refuse this height.
    EXPECT_EQ(GetDIBits(c.dc, c.bm, 0, 4, nullptr, most_negative.bi(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(CreateDIBitmap(c.dc, &most_negative.h, 0, nullptr, nullptr, DIB_RGB_COLORS), 0u);
    Info rle(4, 4, 8);
    rle.h.biCompression = BI_RLE8;
    // A section's memory is used directly as pixels, so a run-length compressed format cannot back
    // one.
    EXPECT_EQ(CreateDIBSection(c.dc, rle.bi(), DIB_RGB_COLORS, nullptr, 0, 0), 0u);
    EXPECT_EQ(CreateDIBitmap(c.dc, &info.h, CBM_INIT, bits.data(), info.bi(), DIB_RGB_COLORS), 0u);
}

TEST(Dib, IndicesBeyondAShortColourTableReadAsBlack) {
    // Rows wide enough for whole bytes and a tail, read whole, deferred and
    // from an odd column; every index below the colours used and many beyond.
    struct Case {
        // The cases with 16 and 256 colours have full tables and no index beyond them, which
        // checks that the limit does not cut off valid entries.
        int bpp, used, w;
    } cases[] = {{1, 1, 21}, {4, 3, 19}, {4, 16, 6}, {8, 5, 23}, {8, 256, 9}};
    const int H = 3, from = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bpp << " bits, " << k.used << " colours, width " << k.w);
        Info info(k.w, H, k.bpp);
        info.h.biClrUsed = DWORD(k.used);
        // Blue is 0 only in entry 255, whose green is not 0, so no entry is black. A black pixel
        // can therefore only come from an index past the table.
        for (int i = 0; i < k.used; ++i)
            info.colors[i] = RGBQUAD{BYTE(255 - i), BYTE(i * 7 + 1), BYTE(i * 3 + 2), 0};
        // The modulus is the number of values the depth can hold, not the number of colours used.
        // At 4 bits with 3 colours, pixel (0, 0) has index 1 and a colour, while (1, 0) has index
        // 6 and must be black.
        auto index = [&](int x, int y) { return (x * 5 + y * 3 + 1) % (1 << k.bpp); };
        auto expected = [&](int x, int y) {
            const int i = index(x, y);
            return i < k.used ? RGB(info.colors[i].rgbRed, info.colors[i].rgbGreen, info.colors[i].rgbBlue) : kBlack;
        };
        std::vector<BYTE> bits(stride(k.w, k.bpp) * H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < k.w; ++x) {
                BYTE* row = bits.data() + stride(k.w, k.bpp) * std::size_t(H - 1 - y); // bottom-up
                const int bit = x * k.bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 is shifted by 4
                // and x = 1 by 0, and at 8 bits the shift is 0.
                row[bit / 8] = BYTE(row[bit / 8] | index(x, y) << (8 - k.bpp - bit % 8));
            }
        Canvas screen(1, 1);
        const HBITMAP now = CreateDIBitmap(screen.dc, &info.h, CBM_INIT, bits.data(), info.bi(), DIB_RGB_COLORS);
        // The deferred bitmap may read bits as late as its first use, so the buffer has to live
        // and stay unchanged until the pixels have been checked.
        const HBITMAP later = CreateDIBitmapDeferred(screen.dc, info.bi(), bits.data(), DIB_RGB_COLORS);
        ASSERT_NE(now, 0u);
        ASSERT_NE(later, 0u);
        Canvas part(k.w, H, kGreen);
        // The source starts at column 3, in the middle of a byte at 1 and 4 bits, so a reader that
        // handles whole bytes must cope with an unaligned start.
        ASSERT_EQ(StretchDIBits(part.dc, 0, 0, k.w - from, H, from, 0, k.w - from, H, bits.data(), info.bi(),
                                DIB_RGB_COLORS, SRCCOPY),
                  H);
        HDC m = CreateCompatibleDC(0);
        // Both bitmaps are held to the same expectation, so immediate and deferred conversion
        // cannot differ in how they treat missing entries.
        for (HBITMAP bm : {now, later}) {
            HGDIOBJ old = SelectObject(m, bm);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < k.w; ++x)
                    ASSERT_EQ(GetPixel(m, x, y), expected(x, y)) << (bm == now ? "at once " : "deferred ") << x << "," << y;
            SelectObject(m, old);
        }
        // Column x of the canvas shows source column x + 3; the last three columns were not drawn
        // and are not compared.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x + from < k.w; ++x)
                ASSERT_EQ(part.at(x, y), expected(x + from, y)) << "from column " << from << ": " << x << "," << y;
        DeleteDC(m);
        DeleteObject(now);
        DeleteObject(later);
    }
}

TEST(Dib, StretchDibitsSourceRowsCountFromTheBottom) {
    // A 1 x 4 bottom-up 8-bit DIB: memory rows 0..3 are image rows 3..0.
    Info info(1, 4, 8);
    info.colors[1] = RGBQUAD{0, 0, 255, 0}; // red
    info.colors[2] = RGBQUAD{255, 0, 0, 0}; // blue
    // Each 1-pixel row takes 4 bytes with its padding, so the indices are 1, 2, 0, 0 from the
    // bottom of the image upwards.
    BYTE bits[16] = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Canvas c(1, 4, kGreen);
    // Source rows 0..1 from the bottom: memory rows 0 (red) and 1 (blue).
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 1, 2, 0, 0, 1, 2, bits, info.bi(), DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    // The selected rows keep their upright order: memory row 1 is the higher of the two in the
    // image, so blue is on top.
    EXPECT_EQ(c.at(0, 0), kBlue);
    EXPECT_EQ(c.at(0, 1), kRed);
    // The destination was two rows high, so the rest keeps the canvas colour.
    EXPECT_EQ(c.at(0, 2), kGreen);
    // Stretched to 4 rows.
    StretchDIBits(c.dc, 0, 0, 1, 4, 0, 0, 1, 2, bits, info.bi(), DIB_RGB_COLORS, SRCCOPY);
    // Each source row now fills two rows, and these two checks sit on either side of the seam
    // between them.
    EXPECT_EQ(c.at(0, 1), kBlue);
    EXPECT_EQ(c.at(0, 2), kRed);
}

TEST(DibSection, BitsAndDrawingStayInStep) {
    for (int bpp : {8, 24, 32}) {
        SCOPED_TRACE(bpp);
        Info info(4, 2, bpp);
        for (int i = 0; i < 16; ++i)
            info.colors[i] = RGBQUAD{BYTE(i * 16), BYTE(i * 16), BYTE(i * 16), 0};
        // Red is placed at an index well away from the grey ramp, so finding 200 in the bits
        // proves that the colour was looked up in this table.
        info.colors[200] = RGBQUAD{0, 0, 255, 0};
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(0);
        HBITMAP sec = CreateDIBSection(dc, info.bi(), DIB_RGB_COLORS, &bits, 0, 0);
        ASSERT_NE(sec, 0u);
        ASSERT_NE(bits, nullptr);
        SelectObject(dc, sec);
        // The memory DC takes its depth from the section selected in it, and the number of colours
        // follows: 256 at 8 bits, -1 above that.
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bpp);
        EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), bpp == 8 ? 256 : -1);
        SetPixel(dc, 0, 0, kRed); // top row = last row in memory (bottom-up)
        // The section has two rows, so the second one in memory starts one stride in and is the
        // top of the image.
        BYTE* last = static_cast<BYTE*>(bits) + stride(4, bpp);
        if (bpp == 8) {
            EXPECT_EQ(last[0], 200);
            // A colour the table lacks becomes its nearest entry, in the bits and on screen.
            SetPixel(dc, 1, 0, RGB(250, 5, 5));
            EXPECT_EQ(last[1], 200);
            EXPECT_EQ(GetPixel(dc, 1, 0), kRed);
        } else {
            // Red is the third byte of the pixel at both 24 and 32 bits.
            EXPECT_EQ(last[2], 255);
        }
        // Writing the bits shows in GetPixel.
        if (bpp == 8)
            static_cast<BYTE*>(bits)[1] = 3;
        else
            static_cast<BYTE*>(bits)[bpp / 8 + 1] = 0x30; // green of x = 1, bottom row
        // Memory row 0 is image row 1. At 8 bits index 3 is grey 3 * 16 = 48. In the other depths
        // just the green byte was written, so the test also relies on the remaining bytes starting
        // at 0.
        EXPECT_EQ(GetPixel(dc, 1, 1), bpp == 8 ? RGB(48, 48, 48) : RGB(0, 0x30, 0));
        DIBSECTION ds;
        ASSERT_EQ(GetObjectA(sec, sizeof ds, &ds), int(sizeof ds));
        // The section reports the same address that CreateDIBSection handed out, so code holding
        // just the handle can reach the pixels.
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biBitCount, bpp);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(sec));
    }
}

TEST(Bitmaps, BitmapBitsRoundTrip) {
    const BYTE mono[4] = {0xA0, 0x00, 0x50, 0x00}; // 4 x 2, word-aligned rows
    HBITMAP bm = CreateBitmap(4, 2, 1, 1, mono);
    BYTE out[4] = {};
    // The return value is the number of bytes copied, here two rows of two bytes.
    EXPECT_EQ(GetBitmapBits(bm, 4, out), 4);
    EXPECT_EQ(std::memcmp(out, mono, 4), 0);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bm);
    // 0xA0 starts with the bits 1 and 0, which read as white and black. Bitmap bits run from the
    // top row down, unlike a bottom-up DIB.
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlack);
    DeleteDC(dc);
    DeleteObject(bm);
}

} // namespace

namespace {

TEST(Dib, PaletteColoursIndexTheSelectedPalette) {
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[3];
    } pal{{0x300, 4, {{0, 0, 0, 0}}}, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
    // The four entries are black, red, green and blue. Three of them lie in the array behind the
    // struct's single declared entry.
    HPALETTE hp = CreatePalette(&pal.lp);
    Canvas c(2, 1);
    SelectPalette(c.dc, hp, FALSE);
    SetPixel(c.dc, 0, 0, kBlue);
    SetPixel(c.dc, 1, 0, kRed);
    Info info(2, 1, 8);
    std::vector<BYTE> bits(4, 0xEE);
    // With DIB_PAL_COLORS the colour table holds 16-bit palette indices instead of RGBQUADs, hence
    // the cast to WORD below.
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, 1, bits.data(), info.bi(), DIB_PAL_COLORS), 1);
    const WORD* table = reinterpret_cast<const WORD*>(info.colors);
    EXPECT_EQ(table[3], 3) << "identity table";
    // The pixels are blue and red, entries 3 and 1 of the palette selected in the DC.
    EXPECT_EQ(bits[0], 3);
    EXPECT_EQ(bits[1], 1);
    // And back through the palette.
    bits[0] = 2;
    // Index 2 goes through the table to palette entry 2, which is green.
    ASSERT_EQ(SetDIBits(c.dc, c.bm, 0, 1, bits.data(), info.bi(), DIB_PAL_COLORS), 1);
    EXPECT_EQ(c.at(0, 0), kGreen);
    // The stock palette goes back in first, so that hp is no longer selected when it is deleted.
    SelectPalette(c.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(hp);
}

TEST(Dib, SetDibitsToDeviceDrawsWithoutStretching) {
    Info info(2, 2, 24);
    // Bottom-up: the first row in memory is the bottom one.
    BYTE bits[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    Canvas c(4, 4);
    // The return value is the number of scan lines set, here both of them.
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 1, 1, 2, 2, 0, 0, 0, 2, bits, info.bi(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.at(1, 2), kRed) << "bottom-left";
    EXPECT_EQ(c.at(2, 2), kGreen);
    EXPECT_EQ(c.at(1, 1), kBlue) << "top-left";
    EXPECT_EQ(c.at(2, 1), kBlack);
    EXPECT_EQ(c.at(3, 3), kWhite);
}

} // namespace

namespace {

TEST(Dib, BlackAndWhiteOneBitDibsMakeMonochromeBitmaps) {
    Canvas c(2, 2);
    Info bw(8, 1, 1);
    bw.colors[1] = RGBQUAD{255, 255, 255, 0};
    // Pixels 0 to 3 are 1 bits and pixels 4 to 7 are 0 bits, so a copy from column 3 meets one of
    // each.
    BYTE bits[4] = {0xF0, 0, 0, 0};
    HBITMAP m = CreateDIBitmap(c.dc, &bw.h, CBM_INIT, bits, bw.bi(), DIB_RGB_COLORS);
    BITMAP bm;
    GetObjectA(m, sizeof bm, &bm);
    // The colour table decides the format: a black and white one gives a real monochrome bitmap,
    // not a colour bitmap with two colours in use.
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Drawn onto colour, its bits take the destination's text and background colours.
    HDC src = CreateCompatibleDC(c.dc);
    SelectObject(src, m);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kGreen);
    BitBlt(c.dc, 0, 0, 2, 1, src, 3, 0, SRCCOPY);
    EXPECT_EQ(c.at(0, 0), kGreen) << "a 1 bit";
    EXPECT_EQ(c.at(1, 0), kRed) << "a 0 bit";
    DeleteDC(src);
    DeleteObject(m);
    // Two other colours give a colour bitmap with those colours.
    Info rb(8, 1, 1);
    rb.colors[0] = RGBQUAD{0, 0, 255, 0};
    rb.colors[1] = RGBQUAD{255, 0, 0, 0};
    HBITMAP k = CreateDIBitmap(c.dc, &rb.h, CBM_INIT, bits, rb.bi(), DIB_RGB_COLORS);
    GetObjectA(k, sizeof bm, &bm);
    // Red and blue cannot be kept by a monochrome bitmap, which has no colour table, so the result
    // has 32 bits per pixel.
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteObject(k);
}

} // namespace

namespace {

TEST(Bitmaps, CreateBitmapReadsBitsInTheDepthGiven) {
    // 2 x 1 at 8 bits: indices into the standard 256-colour table (0 black, 255 white).
    const BYTE b8[2] = {0, 255};
    // The last three numbers before the bits are not alike: height 1, one plane, 8 bits per pixel.
    HBITMAP bm = CreateBitmap(2, 1, 1, 8, b8);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
    DeleteDC(dc);
    DeleteObject(bm);
    // 24 bits: blue, green, red bytes.
    const BYTE b24[6] = {0, 0, 255, 255, 0, 0};
    // CreateBitmap pads rows to 16 bits, so these 6 bytes need no filler, where a DIB row of this
    // width would take 8.
    bm = CreateBitmap(2, 1, 1, 24, b24);
    dc = CreateCompatibleDC(0);
    SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlue);
    DeleteDC(dc);
    DeleteObject(bm);
    // The 8-bit data that worked above is refused when two planes are asked for, so the plane
    // count is checked apart from the depth.
    EXPECT_EQ(CreateBitmap(2, 1, 2, 8, b8), 0u) << "one plane only";
}

} // namespace
