// Icons: an AND mask and an XOR image, drawn with SRCAND then SRCINVERT.
#include "gdi/blit_core.h"
#include "gdi/gdi_internal.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_draw.h"
#include "win/gdi_icon.h"
#include "win/last_error.h"

#include <algorithm>
#include <cstring>

namespace win {
namespace gdi {
namespace {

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

void copy_part(const Surface& from, int y0, int h, Surface& to) {
    to.reset(from.width, h);
    for (int y = 0; y < h; ++y)
        std::memcpy(to.row(y), from.row(y0 + y), std::size_t(from.width) * 4);
}

HBITMAP bitmap_from(const Surface& s, bool mono) {
    HBITMAP h = new_bitmap(s.width, s.height, mono);
    Bitmap* b = bitmap_of(h);
    if (b)
        for (int y = 0; y < s.height; ++y)
            std::memcpy(b->surf.row(y), s.row(y), std::size_t(s.width) * 4);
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
    if (mask->dib_shadow)
        mask->sync_in();
    auto ic = std::make_unique<Icon>();
    ic->is_icon = info->fIcon != 0;
    ic->hot = POINT{LONG(info->xHotspot), LONG(info->yHotspot)};
    if (color) {
        if (color->dib_shadow)
            color->sync_in();
        copy_part(mask->surf, 0, std::min(mask->surf.height, color->surf.height), ic->mask);
        copy_part(color->surf, 0, color->surf.height, ic->image);
    } else {
        int h = mask->surf.height / 2;
        if (h < 1) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        copy_part(mask->surf, 0, h, ic->mask);
        copy_part(mask->surf, h, h, ic->image);
        ic->mono = true;
    }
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
    DeleteObject(mask);
    DeleteObject(color);
    return ic;
}

HICON CopyIcon(HICON h) {
    Icon* ic = icons().get(h);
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

BOOL DestroyIcon(HICON h) { return icons().erase(h) ? TRUE : FALSE; }

BOOL GetIconInfo(HICON h, ICONINFO* info) {
    Icon* ic = icons().get(h);
    if (!ic || !info)
        return FALSE;
    info->fIcon = ic->is_icon;
    info->xHotspot = DWORD(ic->hot.x);
    info->yHotspot = DWORD(ic->hot.y);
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
    Icon* ic = icons().get(h);
    DrawScope dc(hdc);
    if (!ic || !dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (cx == 0 || (flags & DI_DEFAULTSIZE))
        cx = ic->mask.width;
    if (cy == 0 || (flags & DI_DEFAULTSIZE))
        cy = ic->mask.height;
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    if (brush) {
        RECT r{x, y, x + cx, y + cy};
        RECT s = dc->rect_to_surface(r.left, r.top, r.right, r.bottom);
        fill_rect_brush(*dc.dc(), s, brush, 13);
    }
    POINT a = dc->to_surface(POINT{x, y}), b = dc->to_surface(POINT{x + cx, y + cy});
    RECT d{a.x, a.y, b.x, b.y};
    // The parts are plain black and white or colour pixels: no DC colours apply.
    BlitSource mask{&ic->mask, false, false, 0}, image{&ic->image, false, false, 0};
    int w = ic->mask.width, hh = ic->mask.height;
    if ((flags & DI_NORMAL) == DI_MASK) {
        blit_core(*dc.dc(), d, mask, 0, 0, w, hh, SRCCOPY);
    } else if ((flags & DI_NORMAL) == DI_IMAGE) {
        blit_core(*dc.dc(), d, image, 0, 0, w, hh, SRCCOPY);
    } else {
        blit_core(*dc.dc(), d, mask, 0, 0, w, hh, SRCAND);
        blit_core(*dc.dc(), d, image, 0, 0, w, hh, SRCINVERT);
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, 0, DI_NORMAL);
}

} // namespace win
