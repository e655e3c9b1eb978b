// Bitmaps made over DIB bits whose conversion waits for the first use.
#include "support/gdi_canvas.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace win;
using namespace gdi_test;

namespace {

// A DIB: header, colour table and bits filled from a seed.
struct Dib : DibInfo {
    std::vector<BYTE> bits;
    Dib(int w, int hgt, int bpp, unsigned seed) : DibInfo(w, hgt, bpp) {
        unsigned v = seed;
        auto next = [&v] { return BYTE((v = v * 1103515245u + 12345u) >> 16); };
        for (RGBQUAD& q : colors)
            q = RGBQUAD{next(), next(), next(), 0};
        bits.resize(((std::size_t(w) * bpp + 31) / 32) * 4 * std::size_t(hgt < 0 ? -hgt : hgt));
        for (BYTE& b : bits)
            b = next();
    }
};

// Whether two canvases of one size hold the same pixels.
bool same_pixels(const Canvas& a, const Canvas& b) {
    const Surface* s = surface_of_dc(a.dc);
    const Surface* t = surface_of_dc(b.dc);
    for (int y = 0; y < s->height; ++y)
        if (std::memcmp(s->row(y), t->row(y), std::size_t(s->width) * 4) != 0)
            return false;
    return true;
}

// A bitmap selected in a memory DC for the time of a scope.
struct Selected {
    HDC dc;
    HGDIOBJ old;
    explicit Selected(HBITMAP bm) : dc(CreateCompatibleDC(0)), old(SelectObject(dc, bm)) {}
    ~Selected() {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
};

struct Transfer {
    const char* what;
    int x, y, w, h, sx, sy, sw, sh;
};

TEST(DeferredBitmap, DrawsAndReadsLikeTheBitmapConvertedAtOnce) {
    struct Case {
        int bpp, w, h;
    } cases[] = {
        {1, 37, 9},  {4, 35, 7},   {8, 33, 6},  {16, 19, 5}, {24, 29, 8},
        {24, 5, 2},  {24, 31, -6}, {32, 17, 4}, {4, 6, -3},
        {24, 1030, 1020}, // a copy past the caches' size
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bpp << " bits, " << k.w << " x " << k.h);
        const int w = k.w, h = k.h < 0 ? -k.h : k.h;
        Dib dib(w, k.h, k.bpp, unsigned(k.bpp * 1000 + w));
        Canvas screen(1, 1);
        const HBITMAP now = CreateDIBitmap(screen.dc, &dib.h, CBM_INIT, dib.bits.data(), dib.bi(), DIB_RGB_COLORS);
        const HBITMAP later = CreateDIBitmapDeferred(screen.dc, dib.bi(), dib.bits.data(), DIB_RGB_COLORS);
        ASSERT_NE(now, 0u);
        ASSERT_NE(later, 0u);
        BITMAP a{}, b{};
        ASSERT_EQ(GetObjectA(now, sizeof a, &a), int(sizeof a));
        ASSERT_EQ(GetObjectA(later, sizeof b, &b), int(sizeof b));
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "the same size and format";
        // Unstretched copies first (they read the rows), then the ones that
        // need the pixels converted.
        const Transfer transfers[] = {
            {"whole, moved by one pixel", 1, 2, w, h, 0, 0, w, h},
            {"from an odd column", 2, 0, w - 3, h - 1, 3, 1, w - 3, h - 1},
            {"cut by the destination's edges", -2, -1, w, h, 0, 0, w, h},
            {"stretched upright", 0, 0, w, 2 * h, 0, 0, w, h},
            {"mirrored upright", 0, h - 1, w, -h, 0, 0, w, h},
            {"stretched sideways", 0, 0, 2 * w, h, 0, 0, w, h},
        };
        for (const Transfer& t : transfers) {
            SCOPED_TRACE(t.what);
            Canvas from_now(w + 4, 2 * h + 3, kRed), from_later(w + 4, 2 * h + 3, kRed),
                untouched(w + 4, 2 * h + 3, kRed);
            Selected n(now), l(later);
            ASSERT_TRUE(StretchBlt(from_now.dc, t.x, t.y, t.w, t.h, n.dc, t.sx, t.sy, t.sw, t.sh, SRCCOPY));
            ASSERT_TRUE(StretchBlt(from_later.dc, t.x, t.y, t.w, t.h, l.dc, t.sx, t.sy, t.sw, t.sh, SRCCOPY));
            EXPECT_TRUE(same_pixels(from_now, from_later));
            EXPECT_FALSE(same_pixels(from_later, untouched)) << "something was drawn";
        }
        // Other operations and reading the bits back.
        Canvas merged_now(w, h, kGreen), merged_later(w, h, kGreen);
        {
            Selected n(now), l(later);
            BitBlt(merged_now.dc, 0, 0, w, h, n.dc, 0, 0, SRCINVERT);
            BitBlt(merged_later.dc, 0, 0, w, h, l.dc, 0, 0, SRCINVERT);
        }
        EXPECT_TRUE(same_pixels(merged_now, merged_later));
        Dib out_now(w, h, 24, 1), out_later(w, h, 24, 2);
        ASSERT_EQ(GetDIBits(screen.dc, now, 0, UINT(h), out_now.bits.data(), out_now.bi(),
                            DIB_RGB_COLORS),
                  h);
        ASSERT_EQ(GetDIBits(screen.dc, later, 0, UINT(h), out_later.bits.data(),
                            out_later.bi(), DIB_RGB_COLORS),
                  h);
        EXPECT_EQ(out_now.bits, out_later.bits);
        DeleteObject(now);
        DeleteObject(later);
    }
}

// The pixel (0, 0) that a plain copy of the bitmap draws.
COLORREF copied_corner(HBITMAP bm) {
    Canvas c(2, 1, kRed);
    Selected s(bm);
    BitBlt(c.dc, 0, 0, 2, 1, s.dc, 0, 0, SRCCOPY);
    return c.at(0, 0);
}

TEST(DeferredBitmap, ReadsItsBitsUntilSomethingNeedsItsPixels) {
    // Two 24-bit pixels, blue first.
    std::vector<BYTE> bits = {0, 0, 255, 0, 255, 0, 0, 0};
    Dib dib(2, 1, 24, 0);
    const HBITMAP bm = CreateDIBitmapDeferred(0, dib.bi(), bits.data(), DIB_RGB_COLORS);
    ASSERT_NE(bm, 0u);
    EXPECT_EQ(copied_corner(bm), kRed);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    bits[0] = 255, bits[2] = 0; // blue now: neither the copy nor GetObject took the pixels
    EXPECT_EQ(copied_corner(bm), kBlue);
    {
        // Drawing on it converts the bits; later changes to them are not seen.
        Selected s(bm);
        SetPixel(s.dc, 1, 0, kWhite);
    }
    bits[0] = 0, bits[1] = 255;
    EXPECT_EQ(copied_corner(bm), kBlue);
    // Rows set through SetDIBits land on the converted pixels.
    const BYTE black[8] = {};
    Dib half(1, 1, 24, 0);
    ASSERT_EQ(SetDIBits(0, bm, 0, 1, black, half.bi(), DIB_RGB_COLORS), 1);
    Canvas c(2, 1, kRed);
    {
        Selected s(bm);
        BitBlt(c.dc, 0, 0, 2, 1, s.dc, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_EQ(c.at(1, 0), kWhite);
    DeleteObject(bm);
}

TEST(DeferredBitmap, WhatItCannotDeferItConvertsAtOnceAndBadHeadersAreRefused) {
    // Black-and-white bits make a monochrome bitmap, converted at once: the
    // bits may go right after.
    Dib bw(8, 1, 1, 0);
    bw.colors[0] = RGBQUAD{0, 0, 0, 0};
    bw.colors[1] = RGBQUAD{255, 255, 255, 0};
    auto bits = std::make_unique<BYTE[]>(4);
    bits[0] = 0x7F;
    const HBITMAP mono = CreateDIBitmapDeferred(0, bw.bi(), bits.get(), DIB_RGB_COLORS);
    bits.reset();
    BITMAP info{};
    ASSERT_EQ(GetObjectA(mono, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    Canvas c(2, 1, kRed);
    {
        Selected s(mono);
        SetTextColor(c.dc, kBlack);
        SetBkColor(c.dc, kWhite);
        BitBlt(c.dc, 0, 0, 2, 1, s.dc, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_EQ(c.at(1, 0), kWhite);
    DeleteObject(mono);

    // A bitmap never used is deleted without its bits being read again.
    {
        Dib dib(4, 4, 24, 3);
        const HBITMAP unused = CreateDIBitmapDeferred(0, dib.bi(), dib.bits.data(), DIB_RGB_COLORS);
        ASSERT_NE(unused, 0u);
        dib.bits.clear();
        dib.bits.shrink_to_fit();
        EXPECT_TRUE(DeleteObject(unused));
    }

    Dib wide(40000, 1, 24, 0); // wider than any bitmap
    Dib rle(4, 4, 8, 0);
    rle.h.biCompression = BI_RLE8;
    Dib flat(4, 0, 24, 0);
    const std::vector<BYTE> some(64);
    EXPECT_EQ(CreateDIBitmapDeferred(0, nullptr, some.data(), DIB_RGB_COLORS), 0u);
    EXPECT_EQ(CreateDIBitmapDeferred(0, wide.bi(), wide.bits.data(), DIB_RGB_COLORS), 0u);
    EXPECT_EQ(CreateDIBitmapDeferred(0, rle.bi(), some.data(), DIB_RGB_COLORS), 0u);
    EXPECT_EQ(CreateDIBitmapDeferred(0, flat.bi(), some.data(), DIB_RGB_COLORS), 0u);
}

} // namespace
