// Device-independent bitmaps: DIB sections, SetDIBits/GetDIBits,
// CreateDIBitmap, StretchDIBits and SetDIBitsToDevice.
#include "gdi/blit_core.h"
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "win/gdi_bitmap.h"
#include "win/last_error.h"

#include <cstring>

namespace win {
namespace gdi {

namespace {
// Needs no DC or usage from the caller, because dib_info keeps any colour table as RGB entries,
// even for a section created with DIB_PAL_COLORS.
bool section_format(const Bitmap& b, DibFormat& f) {
    return parse_dib(reinterpret_cast<const BITMAPINFO*>(b.dib_info.data()), DIB_RGB_COLORS,
                     nullptr, f);
}
} // namespace

// Only the pointer to the bits is kept, beside a copy of the format, so the bits must stay
// readable and unchanged until realise() has run. The surface gets its size but no pixels.
void Bitmap::defer(const DibFormat& format, const void* bits) {
    source_ = std::make_unique<DeferredDib>(DeferredDib{format, static_cast<const std::uint8_t*>(bits)});
    surf_ = Surface{};
    surf_.width = format.width;
    surf_.height = format.height;
}

// Precondition: defer() has left a source_. Moving it out ends the deferral and frees the record
// on return. Each pixel is written below, so the surface needs no clearing.
void Bitmap::realise() {
    const std::unique_ptr<DeferredDib> from = std::move(source_);
    surf_.reset_for_overwrite(from->format.width, from->format.height);
    const DibReader reader(from->format);
    for (int y = 0; y < surf_.height; ++y)
        reader.read_row(dib_row(from->format, from->bits, y), surf_.width, surf_.row(y));
}

// Brings writes to the section's memory into the surface. bits_seen is that memory as of the last
// exchange; a row that differs from it is converted and replaces the whole surface row. Sections
// that share memory with their surface have no dib_shadow and return at once.
void Bitmap::sync_in() {
    DibFormat f;
    if (!dib_shadow || !section_format(*this, f))
        return;
    std::size_t w = std::size_t(f.width);
    bool all = bits_seen.size() != dib_bits.size(); // the first exchange converts every row
    if (all)
        pixels_seen.assign(w * std::size_t(f.height), 0);
    const DibReader reader(f);
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* row = dib_row(f, dib_bits.data(), y);
        // bits_seen follows memory order, pixels_seen image order. In a bottom-up DIB of 3 rows, y
        // = 0 has its bits at 2 * stride but its pixels at 0.
        std::size_t off = std::size_t(row - dib_bits.data());
        if (!all && std::memcmp(row, bits_seen.data() + off, f.stride) == 0)
            continue;
        std::uint32_t* d = surf_.row(y);
        reader.read_row(row, f.width, d);
        std::memcpy(pixels_seen.data() + std::size_t(y) * w, d, w * 4);
    }
    bits_seen = dib_bits;
}

// The reverse of sync_in(), which must have run once: until then bits_seen has no matching size
// and nothing is written. Rows equal to pixels_seen are skipped, so drawing on one row does not
// rewrite the bits of the others.
void Bitmap::sync_out() {
    DibFormat f;
    if (!dib_shadow || !section_format(*this, f) || bits_seen.size() != dib_bits.size())
        return;
    std::size_t w = std::size_t(f.width);
    DibWriter wr(f);
    for (int y = 0; y < f.height; ++y) {
        std::uint32_t* s = surf_.row(y);
        std::uint32_t* seen = pixels_seen.data() + std::size_t(y) * w;
        if (std::memcmp(s, seen, w * 4) == 0)
            continue;
        std::uint8_t* row = dib_row(f, dib_bits.data(), y);
        for (int x = 0; x < f.width; ++x)
            wr.write(row, x, s[x]);
        // The pixels become what the bits hold (nearest table colours).
        for (int x = 0; x < f.width; ++x)
            s[x] = dib_read(f, row, x);
        // Both snapshots take the row as it now stands, or the next exchange would convert it
        // again. Other rows of bits_seen keep their old bytes, so changes there are still found.
        std::memcpy(seen, s, w * 4);
        std::size_t off = std::size_t(row - dib_bits.data());
        std::memcpy(bits_seen.data() + off, row, f.stride);
    }
}

namespace {

// Scan i of a call (0 = the first scan of `start`) as a row of the image
// (0 = top): scans count from the bottom of bottom-up DIBs.
int image_row(const DibFormat& f, UINT start, UINT i) {
    int scan = int(start + i);
    return f.top_down ? scan : f.height - 1 - scan;
}

// Copies the header (with the table size) of `info` into owned bytes.
std::vector<std::uint8_t> copy_info(const BITMAPINFO* info, const DibFormat& f) {
    std::uint32_t hsize;
    std::memcpy(&hsize, info, 4);
    std::vector<std::uint8_t> v(hsize + f.table_bytes);
    std::memcpy(v.data(), info, v.size());
    if (hsize == 12) { // keep a 40-byte header so that GetObject can report it
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = f.width;
        h.biHeight = f.height;
        h.biPlanes = 1;
        h.biBitCount = WORD(f.bpp);
        // The 12-byte header has no colour count. biClrUsed stays 0 here, which parse_dib() takes
        // as 2^bpp entries, the number it put in f.colors for an indexed depth.
        v.assign(sizeof h + f.colors.size() * 4, 0);
        std::memcpy(v.data(), &h, sizeof h);
        for (std::size_t i = 0; i < f.colors.size(); ++i) {
            RGBQUAD q{BYTE(f.colors[i]), BYTE(f.colors[i] >> 8), BYTE(f.colors[i] >> 16), 0};
            std::memcpy(v.data() + sizeof h + 4 * i, &q, 4);
        }
    }
    return v;
}

} // namespace
} // namespace gdi

using namespace gdi;

// Converts scans straight into the bitmap's surface; the DC serves only to resolve DIB_PAL_COLORS.
// The result counts the scans left after limiting to the DIB's height, including those that fall
// below the bitmap and are skipped.
int SetDIBits(HDC hdc, HBITMAP hb, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    Bitmap* b = bitmap_of(hb);
    DibFormat f;
    if (!b || !bits || !parse_dib(info, usage, dc_of(hdc), f)) {
        SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    // A DIB narrower than the bitmap leaves the rest of each row alone. Without this step
    // sync_out() would write old pixels over what the application had put there.
    if (b->dib_shadow)
        b->sync_in();
    if (start >= UINT(f.height))
        return 0;
    if (lines > UINT(f.height) - start)
        lines = UINT(f.height) - start;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bits);
    int w = f.width < b->width() ? f.width : b->width();
    const DibReader reader(f);
    for (UINT i = 0; i < lines; ++i) {
        int y = image_row(f, start, i);
        if (y >= b->height())
            continue;
        // `bits` begins at scan `start`, not at the DIB's first scan, so the offset uses i alone.
        const std::uint8_t* row = p + std::size_t(i) * f.stride;
        std::uint32_t* d = b->surf().row(y);
        reader.read_row(row, w, d);
        if (b->mono())
            for (int x = 0; x < w; ++x)
                d[x] = mono_pixel(d[x]);
    }
    if (b->dib_shadow)
        b->sync_out();
    return int(lines);
}

// Works in three ways: a bit count of 0 asks for the bitmap's own format, null `bits` fills in the
// header and colour table and returns the row count, and otherwise scans are converted too. For
// indexed depths `info` needs room for 2^bpp table entries, whatever biClrUsed says on entry.
int GetDIBits(HDC hdc, HBITMAP hb, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage) {
    Bitmap* b = bitmap_of(hb);
    Dc* dc = dc_of(hdc);
    if (!b || !dc || !info) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (b->dib_shadow)
        b->sync_in();
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (h.biBitCount == 0) {
        // The bitmap's own format, no colour table.
        h.biWidth = b->width();
        h.biHeight = b->height();
        h.biPlanes = 1;
        h.biBitCount = WORD(b->dib ? b->bpp : b->bpp == 1 ? 1 : 32);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(((b->width() * h.biBitCount + 31) / 32) * 4 * b->height());
        h.biClrUsed = 0;
        return bits ? 0 : b->height();
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (h.biWidth <= 0)
        h.biWidth = b->width();
    if (h.biHeight == 0)
        h.biHeight = b->height();
    if (h.biCompression != BI_BITFIELDS || (bpp != 16 && bpp != 32))
        h.biCompression = BI_RGB;
    h.biPlanes = 1;
    if (h.biHeight == INT32_MIN || h.biWidth > 65536 || h.biHeight > 65536 || h.biHeight < -65536) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes.
    std::size_t stride = ((std::size_t(h.biWidth) * std::size_t(bpp) + 31) / 32) * 4;
    h.biSizeImage = DWORD(stride * std::size_t(rows));
    // The colour table: the standard one of the depth, or for DIB_PAL_COLORS
    // the identity over the DC's palette.
    std::uint8_t* table = reinterpret_cast<std::uint8_t*>(info) + h.biSize;
    std::vector<std::uint32_t> colors;
    if (bpp <= 8) {
        std::size_t n = std::size_t(1) << bpp;
        if (usage == DIB_PAL_COLORS) {
            Palette* pal = palette_of(dc->st.palette);
            for (std::size_t i = 0; i < n; ++i) {
                WORD k = WORD(i);
                std::memcpy(table + 2 * i, &k, 2);
                std::uint32_t v = 0;
                if (pal && i < pal->entries.size()) {
                    const PALETTEENTRY& e = pal->entries[i];
                    v = std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue;
                }
                colors.push_back(v);
            }
            // Entries past the palette's end are dropped so that no pixel gets an index the
            // palette lacks. An empty palette keeps one entry, black.
            if (pal && pal->entries.size() < n)
                colors.resize(pal->entries.size() ? pal->entries.size() : 1);
        } else {
            colors = b->dib && b->bpp == bpp ? std::vector<std::uint32_t>() : standard_table(bpp);
            if (colors.empty()) { // a DIB section of this depth keeps its own table
                DibFormat own;
                parse_dib(reinterpret_cast<const BITMAPINFO*>(b->dib_info.data()),
                          DIB_RGB_COLORS, nullptr, own);
                colors = own.colors;
            }
            for (std::size_t i = 0; i < n; ++i) {
                std::uint32_t v = i < colors.size() ? colors[i] : 0;
                RGBQUAD q{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), 0};
                std::memcpy(table + 4 * i, &q, 4);
            }
        }
        h.biClrUsed = 0;
    } else if (h.biCompression == BI_BITFIELDS) {
        // The caller's masks after the header are used as given.
    }
    if (!bits)
        return rows;
    DibFormat f;
    if (!parse_dib(info, DIB_RGB_COLORS, nullptr, f))
        return 0;
    // The writer must search the list built above: the caller's table may include black filler,
    // and under DIB_PAL_COLORS it holds 16-bit indices instead of colours.
    if (bpp <= 8)
        f.colors = colors;
    if (start >= UINT(f.height))
        return 0;
    if (lines > UINT(f.height) - start)
        lines = UINT(f.height) - start;
    DibWriter w(f);
    std::uint8_t* out = static_cast<std::uint8_t*>(bits);
    for (UINT i = 0; i < lines; ++i) {
        int y = image_row(f, start, i);
        std::uint8_t* row = out + std::size_t(i) * f.stride;
        // Padding, pixels right of the bitmap and rows below it come out as zero; such rows still
        // count in the result.
        std::memset(row, 0, f.stride);
        if (y >= b->height())
            continue;
        const std::uint32_t* s = b->surf().row(y);
        int wdt = f.width < b->width() ? f.width : b->width();
        for (int x = 0; x < wdt; ++x)
            w.write(row, x, s[x]);
    }
    return int(lines);
}

namespace {

// CreateDIBitmap; with `defer`, a colour bitmap that the bits cover whole
// keeps them to convert when its pixels are first needed.
HBITMAP make_dib_bitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                        const BITMAPINFO* info, UINT usage, bool defer) {
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Dc* dc = dc_of(hdc);
    int w = header->biWidth, h = int(abs_ll(header->biHeight) > 65536 ? 65537 : abs_ll(header->biHeight));
    if (header->biSize == 12) {
        WORD cw, ch;
        std::memcpy(&cw, reinterpret_cast<const std::uint8_t*>(header) + 4, 2);
        std::memcpy(&ch, reinterpret_cast<const std::uint8_t*>(header) + 6, 2);
        w = cw;
        h = ch;
    }
    // A 1-bit DIB whose two colours are black and white gives a monochrome
    // bitmap, as the system does; any other a bitmap compatible with the DC.
    bool mono = dc ? dc->mono() : false;
    if (header->biBitCount == 1 && info) {
        DibFormat f;
        if (parse_dib(info, usage, dc, f) && f.colors.size() == 2) {
            std::uint32_t a = f.colors[0], b = f.colors[1];
            mono = mono || (a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0);
        }
    }
    // Bits that cover the whole bitmap are written over it without clearing
    // it first.
    DibFormat whole;
    const bool covered = (init & CBM_INIT) && bits && info && parse_dib(info, usage, dc, whole) &&
                         whole.width == w && whole.height == h &&
                         (whole.compression == BI_RGB || whole.compression == BI_BITFIELDS);
    // Monochrome bitmaps go through SetDIBits() instead, because realise() does not apply
    // mono_pixel().
    if (defer && covered && !mono)
        return new_deferred_bitmap(whole, bits);
    HBITMAP hb = new_bitmap(w, h, mono, covered);
    if (!hb)
        return 0;
    if ((init & CBM_INIT) && bits && info) {
        DibFormat f;
        if (!parse_dib(info, usage, dc, f) ||
            SetDIBits(hdc, hb, 0, UINT(f.height), bits, info, usage) == 0) {
            DeleteObject(hb);
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    return hb;
}

} // namespace

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    return make_dib_bitmap(hdc, header, init, bits, info, usage, false);
}

// The header is taken from `info` itself, so the sizes agree and a DIB that parses is deferred
// unless the result is monochrome. The caller must then keep `bits` unchanged until the pixels are
// first needed.
HBITMAP CreateDIBitmapDeferred(HDC hdc, const BITMAPINFO* info, const void* bits, UINT usage) {
    return make_dib_bitmap(hdc, info ? &info->bmiHeader : nullptr, CBM_INIT, bits, info, usage, true);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE,
                         DWORD) {
    DibFormat f;
    if (!parse_dib(info, usage, dc_of(hdc), f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (bits)
            *bits = nullptr;
        return 0;
    }
    auto b = std::make_unique<Bitmap>();
    b->dib = true;
    b->bpp = f.bpp;
    b->dib_bits.assign(f.stride * std::size_t(f.height), 0);
    b->dib_info = copy_info(info, f);
    if (usage == DIB_PAL_COLORS && f.bpp <= 8) {
        // Keep the resolved colours as an RGB table.
        BITMAPINFOHEADER h{};
        std::memcpy(&h, b->dib_info.data(), sizeof h);
        h.biSize = 40;
        // The count must be stored: the table can be shorter than 2^bpp, and 0 would make the next
        // parse expect a full one.
        h.biClrUsed = DWORD(f.colors.size());
        b->dib_info.assign(sizeof h + f.colors.size() * 4, 0);
        std::memcpy(b->dib_info.data(), &h, sizeof h);
        for (std::size_t i = 0; i < f.colors.size(); ++i) {
            RGBQUAD q{BYTE(f.colors[i]), BYTE(f.colors[i] >> 8), BYTE(f.colors[i] >> 16), 0};
            std::memcpy(b->dib_info.data() + sizeof h + 4 * i, &q, 4);
        }
    }
    bool direct = f.bpp == 32 && f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF;
    if (direct) {
        // Row 0 is the top of the image. In a bottom-up DIB that is the last stored row and the
        // step is negative: with height 3 and stride 8, row 0 starts at byte 16 and row 1 at byte
        // 8.
        std::uint8_t* row0 = b->dib_bits.data() + (f.top_down ? 0 : f.stride * std::size_t(f.height - 1));
        b->surf() = Surface::wrap(row0, f.width, f.height,
                                f.top_down ? std::ptrdiff_t(f.stride) : -std::ptrdiff_t(f.stride));
    } else {
        b->surf().reset(f.width, f.height);
        // The flag comes first, as sync_in() returns without it. This first call also gives
        // bits_seen the size that sync_out() tests for.
        b->dib_shadow = true;
        b->sync_in();
    }
    if (bits)
        *bits = b->dib_bits.data();
    // Moving the owner does not move the vector's storage, so the pointer handed out stays valid.
    // dib_bits must not be resized afterwards.
    return objects().add(std::move(b));
}

namespace {
// Draws rows of a DIB through the transfer engine. (sx, sy, sw, sh) are in
// DIB coordinates: y counts from the bottom row for bottom-up DIBs.
int draw_dib(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
             const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop, bool stretch) {
    DrawScope dc(hdc);
    DibFormat f;
    if (!dc || !bits || !parse_dib(info, usage, dc.dc(), f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The rows are read where they are; a transfer that needs them as
    // pixels converts them into this stand-in bitmap first.
    Bitmap s;
    s.defer(f, bits);
    // Source values far outside any DIB are cut so that the sums cannot overflow.
    auto cut = [](int v) { return v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v; };
    sx = cut(sx), sy = cut(sy), sw = cut(sw), sh = cut(sh);
    // In a bottom-up DIB of 100 rows, sy = 10 and sh = 20 give top = 70, so the source is rows 70
    // to 89.
    int top = f.top_down ? sy : f.height - sy - sh; // top row of the source in image order
    POINT a = dc->to_surface(POINT{x, y}), b = dc->to_surface(POINT{add_coord(x, w), add_coord(y, h)});
    if (!stretch) {
        b = POINT{add_coord(a.x, sw), add_coord(a.y, sh)};
    }
    BlitSource src{nullptr, false, false, 0, &s};
    if (!blit_core(*dc.dc(), RECT{a.x, a.y, b.x, b.y}, src, sx, top, sw, sh, rop))
        return 0;
    return int(abs_ll(sh));
}
} // namespace

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    return draw_dib(hdc, x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop, true);
}

// A DIB supplied whole is drawn with its own header. A band takes the branch, as does a header
// that fails to parse, which the second parse then rejects.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    DibFormat f;
    if (!parse_dib(info, usage, dc_of(hdc), f) || start != 0 || lines < UINT(f.height)) {
        // Bands of scans are drawn through a header limited to them.
        if (!info || !bits || lines == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::uint32_t hsize;
        std::memcpy(&hsize, info, 4);
        // A band needs biHeight rewritten as a signed 32-bit field, which the 12-byte header
        // lacks.
        if (hsize < 40 || !parse_dib(info, usage, dc_of(hdc), f)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (start >= UINT(f.height))
            return 0;
        if (lines > UINT(f.height) - start)
            lines = UINT(f.height) - start;
        std::vector<std::uint8_t> head(hsize + f.table_bytes);
        std::memcpy(head.data(), info, head.size());
        BITMAPINFOHEADER bh;
        std::memcpy(&bh, head.data(), sizeof bh);
        bh.biHeight = bh.biHeight < 0 ? -LONG(lines) : LONG(lines);
        std::memcpy(head.data(), &bh, sizeof bh);
        // Source y of the band: scans start..start+lines-1 from the bottom.
        int band_sy = sy - int(start);
        return draw_dib(hdc, x, y, int(w), int(h), sx, band_sy, int(w), int(h), bits,
                        reinterpret_cast<const BITMAPINFO*>(head.data()), usage, SRCCOPY, false)
                   ? int(lines)
                   : 0;
    }
    return draw_dib(hdc, x, y, int(w), int(h), sx, sy, int(w), int(h), bits, info, usage, SRCCOPY,
                    false)
               ? int(lines)
               : 0;
}

} // namespace win
