// Device-dependent bitmaps: monochrome (1 bit) or colour (32 bits).
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "win/gdi_bitmap.h"
#include "win/last_error.h"

#include <cstring>

namespace win {
namespace gdi {
namespace {

// Creates bitmaps and copies their pixels from and to the caller's memory. Pixels are held in a
// Surface whatever depth was asked for, and the bitmap itself records just 1 or 32. ddb_format
// describes the caller's rows, so that dib_read and DibWriter can convert pixel by pixel. Except
// for deferred bitmaps, creation ends in new_bitmap, which checks the size and registers the
// object.
constexpr int kMaxSide = 32768;

// Rows of device-dependent bits are word-aligned and top-down.
DibFormat ddb_format(int w, int h, int bpp) {
    DibFormat f;
    f.width = w;
    f.height = h;
    f.top_down = true;
    f.bpp = bpp;
    // Rounds a row up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words, 4
    // bytes.
    f.stride = ((std::size_t(w) * std::size_t(bpp) + 15) / 16) * 2;
    if (bpp <= 8)
        f.colors = standard_table(bpp);
    else
        set_rgb_masks(f);
    return f;
}

int ddb_bpp(int bpp) { return bpp == 1 ? 1 : 32; }

bool size_allowed(int w, int h) {
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

// With overwritten set the surface is not filled with 0 here, so the caller has to write the
// pixels before they are read. A refused size answers 0 with the last error set.
HBITMAP new_bitmap(int w, int h, bool mono, bool overwritten) {
    if (!size_allowed(w, h))
        return 0;
    if (w == 0 || h == 0) // an empty request answers a 1 x 1 monochrome bitmap
        w = h = 1, mono = true;
    auto b = std::make_unique<Bitmap>();
    if (overwritten)
        b->surf().reset_for_overwrite(w, h);
    else
        b->surf().reset(w, h, 0);
    b->bpp = mono ? 1 : 32;
    return objects().add(std::move(b));
}

HBITMAP new_deferred_bitmap(const DibFormat& f, const void* bits) {
    if (!size_allowed(f.width, f.height))
        return 0;
    auto b = std::make_unique<Bitmap>();
    b->defer(f, bits);
    b->bpp = 32;
    return objects().add(std::move(b));
}

} // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
    if (planes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The depth asked for survives only as monochrome or not: 4, 8, 16 and 24 bits are all stored
    // as 32.
    HBITMAP hb = new_bitmap(w, h, bpp == 1);
    Bitmap* b = bitmap_of(hb);
    if (b && bits) {
        // The bits are in the depth asked for (word-aligned rows, top-down).
        DibFormat f = ddb_format(b->width(), b->height(), int(bpp));
        const std::uint8_t* p = static_cast<const std::uint8_t*>(bits);
        Surface& s = b->surf();
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                s.row(y)[x] = dib_read(f, p + std::size_t(y) * f.stride, x);
    }
    return hb;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // bmWidthBytes is not consulted; row length follows from width and depth.
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h) {
    Dc* dc = dc_of(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return new_bitmap(w, h, dc->mono());
}

HBITMAP CreateDiscardableBitmap(HDC dc, int w, int h) { return CreateCompatibleBitmap(dc, w, h); }

LONG GetBitmapBits(HBITMAP hb, LONG size, LPVOID bits) {
    Bitmap* b = bitmap_of(hb);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Must precede the reading of the surface. SetBitmapBits does the reverse, with sync_out after
    // its writes.
    if (b->dib_shadow)
        b->sync_in();
    // The layout follows the stored depth, not the one given at creation: a 10 x 10 bitmap made
    // with 8 bits is read as 10 rows of 40 bytes, 400 in total.
    DibFormat f = ddb_format(b->width(), b->height(), ddb_bpp(b->bpp));
    LONG total = LONG(f.stride * std::size_t(f.height));
    // Without a buffer the call just answers the size needed.
    if (!bits)
        return total;
    if (size <= 0)
        return 0;
    // The image is converted whole and then cut to size, so a short buffer may end in the middle
    // of a row.
    std::vector<std::uint8_t> buf(std::size_t(total), 0);
    DibWriter w(f);
    const Surface& s = b->surf();
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            w.write(buf.data() + std::size_t(y) * f.stride, x, s.row(y)[x]);
    LONG n = size < total ? size : total;
    std::memcpy(bits, buf.data(), std::size_t(n));
    return n;
}

LONG SetBitmapBits(HBITMAP hb, DWORD size, const void* bits) {
    Bitmap* b = bitmap_of(hb);
    if (!b || !bits) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DibFormat f = ddb_format(b->width(), b->height(), ddb_bpp(b->bpp));
    // Only whole rows are taken: with a stride of 40, a size of 100 sets 2 rows and the answer is
    // 80. Bytes beyond the last row are ignored.
    std::size_t rows = size / f.stride;
    if (rows > std::size_t(f.height))
        rows = std::size_t(f.height);
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bits);
    Surface& s = b->surf();
    for (std::size_t y = 0; y < rows; ++y)
        for (int x = 0; x < f.width; ++x)
            s.row(int(y))[x] = dib_read(f, p + y * f.stride, x);
    if (b->dib_shadow)
        b->sync_out();
    return LONG(rows * f.stride);
}

BOOL GetBitmapDimensionEx(HBITMAP hb, SIZE* size) {
    if (!bitmap_of(hb))
        return FALSE;
    // The size pointer is optional; the result depends on the handle alone.
    if (size)
        *size = SIZE{0, 0};
    return TRUE;
}

BOOL SetBitmapDimensionEx(HBITMAP hb, int, int, SIZE* old) { return GetBitmapDimensionEx(hb, old); }

} // namespace win
