// Helpers of the GDI and drawing tests: a memory DC on a colour bitmap.
#pragma once

#include "win/gdi.h"

#include <gtest/gtest.h>

namespace gdi_test {

// A memory DC holding a w x h colour bitmap filled with `fill` (COLORREF).
struct Canvas {
    win::HDC dc = 0;
    win::HBITMAP bm = 0;
    win::HGDIOBJ old = 0;
    int w, h;
    Canvas(int w_, int h_, win::COLORREF fill = win::RGB(255, 255, 255)) : w(w_), h(h_) {
        win::HDC screen = win::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        dc = win::CreateCompatibleDC(screen);
        bm = win::CreateCompatibleBitmap(screen, w, h);
        win::DeleteDC(screen);
        old = win::SelectObject(dc, bm);
        clear(fill);
    }
    ~Canvas() {
        win::SelectObject(dc, old);
        win::DeleteObject(bm);
        win::DeleteDC(dc);
    }
    void clear(win::COLORREF c) {
        win::HBRUSH b = win::CreateSolidBrush(c);
        win::RECT r{0, 0, w, h};
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    }
    // The pixel of the bitmap itself, whatever the DC's mapping and clip.
    win::COLORREF at(int x, int y) const {
        win::Surface* s = win::surface_of_dc(dc);
        return s && s->contains(x, y) ? win::colorref_of(s->pixel(x, y) & 0xFFFFFF)
                                      : win::CLR_INVALID;
    }
    // Number of pixels of colour c in [l, r) x [t, b).
    int count(win::COLORREF c, int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += at(x, y) == c;
        return n;
    }
    int count(win::COLORREF c) const { return count(c, 0, 0, w, h); }
};

// A BITMAPINFO for w x h uncompressed pixels of `bpp` bits, with room for a
// table of 256 colours.
struct DibInfo {
    win::BITMAPINFOHEADER h{};
    win::RGBQUAD colors[256]{};
    DibInfo(int w, int hgt, int bpp) {
        h.biSize = 40;
        h.biWidth = w;
        h.biHeight = hgt;
        h.biPlanes = 1;
        h.biBitCount = win::WORD(bpp);
        h.biCompression = win::BI_RGB;
    }
    win::BITMAPINFO* bi() { return reinterpret_cast<win::BITMAPINFO*>(this); }
    const win::BITMAPINFO* bi() const { return reinterpret_cast<const win::BITMAPINFO*>(this); }
};

constexpr win::COLORREF kWhite = win::RGB(255, 255, 255);
constexpr win::COLORREF kBlack = win::RGB(0, 0, 0);
constexpr win::COLORREF kRed = win::RGB(255, 0, 0);
constexpr win::COLORREF kGreen = win::RGB(0, 255, 0);
constexpr win::COLORREF kBlue = win::RGB(0, 0, 255);

} // namespace gdi_test
