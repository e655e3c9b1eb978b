// Icons: an AND mask and an XOR image, drawn with SRCAND then SRCINVERT.
#include "gdi/blit_core.h"
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "layer/bytes.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_draw.h"
#include "win/gdi_icon.h"
#include "win/last_error.h"
#include "win/resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace win {
namespace gdi {
namespace {

// Keeps each icon as a mask surface and an image surface of 32-bit pixels and converts between
// that form and bitmaps, file bytes and drawing calls. Created and copied icons live in the
// icons() handle table, while icons behind loaded handles are decoded on first use into
// loaded_icons(). CopyIcon, GetIconInfo and DrawIconEx reach both kinds through icon_for. Drawing
// ANDs the mask into the target first, then XORs the image over it.
struct Icon {
    Surface mask;  // 0 / 0xFFFFFF
    Surface image; // the XOR part
    bool mono = false;
    bool is_icon = true;
    POINT hot{0, 0};
};

HandleTable<Icon>& icons() {
    static HandleTable<Icon> t;
    return t;
}

// The caller must keep rows y0 to y0 + h - 1 inside `from`; nothing is clamped here.
void copy_part(const Surface& from, int y0, int h, Surface& to) {
    to.reset(from.width, h);
    for (int y = 0; y < h; ++y)
        std::memcpy(to.row(y), from.row(y0 + y), std::size_t(from.width) * 4);
}

// The first image of an .ico or .cur file (BMP images only); false when the
// bytes are not one.
bool decode_icon_file(const BYTE* file, DWORD size, Icon& out) {
    // 22 bytes are the 6-byte file header plus one 16-byte directory entry, the least that the
    // reads below need.
    if (!file || size < 22)
        return false;
    std::uint32_t bytes = bytes::get_u32(file + 6 + 8), offset = bytes::get_u32(file + 6 + 12);
    // Testing the offset first keeps size - offset from wrapping, and comparing against that
    // difference avoids an offset + bytes sum that could overflow.
    if (offset >= size || bytes > size - offset || bytes < 40)
        return false;
    const BYTE* img = file + offset;
    std::uint32_t hsize = bytes::get_u32(img);
    if (hsize < 40 || hsize > bytes)
        return false;
    // The image is copied into 32-bit words so that the header is aligned and its height can be
    // edited without touching the caller's bytes.
    std::vector<std::uint32_t> head((bytes + 3) / 4, 0);
    std::memcpy(head.data(), img, bytes);
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, head.data(), sizeof bh);
    // A 32 x 32 icon stores a height of 64; halved, parse_dib describes the XOR part alone.
    bh.biHeight /= 2; // the height covers both the XOR and the AND parts
    std::memcpy(head.data(), &bh, sizeof bh);
    DibFormat f;
    if (!parse_dib(reinterpret_cast<const BITMAPINFO*>(head.data()), DIB_RGB_COLORS, nullptr, f,
                   bytes))
        return false;
    std::size_t xor_at = hsize + f.table_bytes, xor_size = f.stride * std::size_t(f.height);
    // AND rows hold one bit per pixel, padded to 32 bits: a width of 33 takes 8 bytes.
    std::size_t and_stride = ((std::size_t(f.width) + 31) / 32) * 4;
    // Each part is checked against what the previous ones leave, so the subtractions can't wrap.
    // `out` is first written after this point, so a failed decode leaves it as it was.
    if (xor_at > bytes || xor_size > bytes - xor_at ||
        and_stride * std::size_t(f.height) > bytes - xor_at - xor_size)
        return false;
    const BYTE* bits = reinterpret_cast<const BYTE*>(head.data()) + xor_at;
    dib_decode(f, bits, out.image);
    out.mask.reset(f.width, f.height);
    const BYTE* and_bits = bits + xor_size;
    for (int y = 0; y < f.height; ++y) {
        const BYTE* row = and_bits + std::size_t(f.top_down ? y : f.height - 1 - y) * and_stride;
        // The leftmost pixel is the top bit of its byte: x = 10 reads bit 5 of byte 1.
        for (int x = 0; x < f.width; ++x)
            out.mask.row(y)[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFu : 0u;
    }
    return true;
}

// System icons and cursors: a fixed 32 x 32 picture (a window with a blue
// title bar; an arrow for cursors), so that drawing them is reproducible.
void builtin_picture(bool icon, Icon& out) {
    // The picture starts fully transparent: a white mask keeps the target under AND, and a black
    // image changes nothing under XOR.
    out.mask.reset(32, 32, 0xFFFFFF);
    out.image.reset(32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The arrow widens by one pixel every two rows; row 10 covers x = 0 to 6.
            bool inside = icon ? (x >= 2 && x < 30 && y >= 4 && y < 28)
                               : (x < 12 && y < 20 && x <= y / 2 + 1);
            if (!inside)
                continue;
            out.mask.row(y)[x] = 0;
            bool edge = icon ? (x == 2 || x == 29 || y == 4 || y == 27) : (x == 0 || x == y / 2 + 1 || y == 19);
            std::uint32_t c = edge ? 0x000000u : icon && y < 9 ? 0x000080u : 0xFFFFFFu;
            out.image.row(y)[x] = c;
        }
}

// Loaded icons decoded on first use.
std::map<HICON, std::unique_ptr<Icon>>& loaded_icons() {
    static std::map<HICON, std::unique_ptr<Icon>> m;
    return m;
}

// Returns a pointer still owned by the table or the cache, or nullptr for an unknown handle.
// Created icons are looked up before loaded ones.
Icon* icon_for(HICON h) {
    if (Icon* ic = icons().get(h))
        return ic;
    const CursorInfo* ci = cursor_info(h);
    if (!ci)
        return nullptr;
    auto& cache = loaded_icons();
    auto it = cache.find(h);
    if (it != cache.end())
        return it->second.get();
    auto ic = std::make_unique<Icon>();
    ic->is_icon = ci->icon;
    ic->hot = ci->hotspot;
    // A loaded handle without a file, or with one that can't be decoded, still gets a drawable
    // picture.
    if (!ci->file || !decode_icon_file(ci->file, ci->file_size, *ic))
        builtin_picture(ci->icon, *ic);
    return (cache[h] = std::move(ic)).get();
}

HBITMAP bitmap_from(const Surface& s, bool mono) {
    HBITMAP h = new_bitmap(s.width, s.height, mono);
    Bitmap* b = bitmap_of(h);
    if (b)
        for (int y = 0; y < s.height; ++y)
            std::memcpy(b->surf().row(y), s.row(y), std::size_t(s.width) * 4);
    return h;
}

} // namespace
} // namespace gdi

using namespace gdi;

HICON CreateIconIndirect(const ICONINFO* info) {
    Bitmap* mask = info ? bitmap_of(info->hbmMask) : nullptr;
    Bitmap* color = info ? bitmap_of(info->hbmColor) : nullptr;
    if (!mask || (info->hbmColor && !color)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The caller may have written the DIB section's bits directly, so they are brought into the
    // surface before it is copied.
    if (mask->dib_shadow)
        mask->sync_in();
    auto ic = std::make_unique<Icon>();
    ic->is_icon = info->fIcon != 0;
    ic->hot = POINT{LONG(info->xHotspot), LONG(info->yHotspot)};
    if (color) {
        if (color->dib_shadow)
            color->sync_in();
        copy_part(mask->surf(), 0, std::min(mask->height(), color->height()), ic->mask);
        copy_part(color->surf(), 0, color->height(), ic->image);
    } else {
        // Without a colour bitmap the mask holds both parts, AND above XOR: 32 x 64 gives two 32 x
        // 32 halves. A height of 1 leaves no half and is refused.
        int h = mask->height() / 2;
        if (h < 1) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        copy_part(mask->surf(), 0, h, ic->mask);
        copy_part(mask->surf(), h, h, ic->image);
        ic->mono = true;
    }
    // Grey 0x808080 sums to 384 and turns white, while 0x7F7F7F sums to 381 and turns black.
    for (int y = 0; y < ic->mask.height; ++y) // a colour mask counts as black and white
        for (int x = 0; x < ic->mask.width; ++x)
            ic->mask.row(y)[x] = mono_pixel(ic->mask.row(y)[x]);
    return icons().add(std::move(ic));
}

HICON CreateIcon(HINSTANCE, int w, int h, BYTE planes, BYTE bpp, const BYTE* and_bits,
                 const BYTE* xor_bits) {
    if (!and_bits || !xor_bits || planes != 1 || (bpp != 1 && bpp != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HBITMAP mask = CreateBitmap(w, h, 1, 1, and_bits);
    HBITMAP color = CreateBitmap(w, h, 1, bpp, xor_bits);
    ICONINFO ii{TRUE, DWORD(w / 2), DWORD(h / 2), mask, color};
    HICON ic = mask && color ? CreateIconIndirect(&ii) : 0;
    // CreateIconIndirect copied the pixels, so both temporary bitmaps go whether or not it
    // succeeded.
    DeleteObject(mask);
    DeleteObject(color);
    return ic;
}

HICON icon_from_file_bytes(const BYTE* bytes, DWORD size) {
    auto ic = std::make_unique<Icon>();
    if (!bytes || size < 22 || bytes[0] || bytes[1] || (bytes[2] != 1 && bytes[2] != 2) ||
        !decode_icon_file(bytes, size, *ic)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ic->is_icon = bytes[2] == 1;
    int w = ic->mask.width, h = ic->mask.height;
    // Icons get their centre as hot spot, (16, 16) for 32 x 32; cursors carry theirs in the
    // directory entry, at bytes 10 and 12 of the file.
    ic->hot = ic->is_icon ? POINT{w / 2, h / 2}
                          : POINT{LONG(bytes::get_u16(bytes, 10)), LONG(bytes::get_u16(bytes, 12))};
    return icons().add(std::move(ic));
}

// The copy shares no pixels with its source and always enters the created table, so
// destroy_created_icon can remove it even when the source was a loaded icon.
HICON CopyIcon(HICON h) {
    Icon* ic = icon_for(h);
    if (!ic)
        return 0;
    auto c = std::make_unique<Icon>();
    copy_part(ic->mask, 0, ic->mask.height, c->mask);
    copy_part(ic->image, 0, ic->image.height, c->image);
    c->mono = ic->mono;
    c->is_icon = ic->is_icon;
    c->hot = ic->hot;
    return icons().add(std::move(c));
}

// Looks only in the created table; the loaded_icons() cache is not touched.
BOOL destroy_created_icon(HICON h) { return icons().erase(h) ? TRUE : FALSE; }

// The bitmaps handed out are new copies that the caller has to delete.
BOOL GetIconInfo(HICON h, ICONINFO* info) {
    Icon* ic = icon_for(h);
    if (!ic || !info)
        return FALSE;
    info->fIcon = ic->is_icon;
    info->xHotspot = DWORD(ic->hot.x);
    info->yHotspot = DWORD(ic->hot.y);
    // Stacks the halves the way CreateIconIndirect splits them, so a monochrome icon survives the
    // round trip.
    if (ic->mono) {
        Surface both(ic->mask.width, ic->mask.height * 2);
        for (int y = 0; y < ic->mask.height; ++y) {
            std::memcpy(both.row(y), ic->mask.row(y), std::size_t(both.width) * 4);
            std::memcpy(both.row(y + ic->mask.height), ic->image.row(y), std::size_t(both.width) * 4);
        }
        info->hbmMask = bitmap_from(both, true);
        info->hbmColor = 0;
    } else {
        info->hbmMask = bitmap_from(ic->mask, true);
        info->hbmColor = bitmap_from(ic->image, false);
    }
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH brush, UINT flags) {
    Icon* ic = icon_for(h);
    DrawScope dc(hdc);
    if (!ic || !dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A zero size means the icon's own, separately for width and height; DI_DEFAULTSIZE overrides
    // both.
    if (cx == 0 || (flags & DI_DEFAULTSIZE))
        cx = ic->mask.width;
    if (cy == 0 || (flags & DI_DEFAULTSIZE))
        cy = ic->mask.height;
    // Flags naming neither part draw both.
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    // The background is filled on the DC before the icon, so transparent pixels show the brush.
    if (brush) {
        RECT r{x, y, add_coord(x, cx), add_coord(y, cy)};
        RECT s = dc->rect_to_surface(r.left, r.top, r.right, r.bottom);
        fill_rect_brush(*dc.dc(), s, brush, 13);
    }
    // Both corners are converted rather than the size, so the DC's mapping scales the icon too.
    POINT a = dc->to_surface(POINT{x, y}), b = dc->to_surface(POINT{add_coord(x, cx), add_coord(y, cy)});
    RECT d{a.x, a.y, b.x, b.y};
    // The parts are plain black and white or colour pixels: no DC colours apply.
    BlitSource mask{&ic->mask, false, false, 0}, image{&ic->image, false, false, 0};
    int w = ic->mask.width, hh = ic->mask.height;
    if ((flags & DI_NORMAL) == DI_MASK) {
        blit_core(*dc.dc(), d, mask, 0, 0, w, hh, SRCCOPY);
    } else if ((flags & DI_NORMAL) == DI_IMAGE) {
        blit_core(*dc.dc(), d, image, 0, 0, w, hh, SRCCOPY);
    } else {
        // The order matters: where the mask is 0 the AND blackens the target and the XOR then sets
        // the image colour; reversed, the AND would erase it. With mask and image both white,
        // 0x123456 becomes 0xEDCBA9, its inverse.
        blit_core(*dc.dc(), d, mask, 0, 0, w, hh, SRCAND);
        blit_core(*dc.dc(), d, image, 0, 0, w, hh, SRCINVERT);
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    // The zero sizes select the icon's own dimensions in DrawIconEx.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, 0, DI_NORMAL);
}

} // namespace win
