// The object table, stock objects, pens, brushes, selection and deletion.
#include "gdi/gdi_internal.h"
#include "win/gdi_bitmap.h"
#include "win/gdi_dc.h"
#include "win/gdi_text.h"
#include "win/last_error.h"

#include <array>
#include <cstring>

namespace win {
namespace gdi {

// Keeps GDI objects in one process-wide table and hands out handles into it. The create functions
// build an object on the heap and move it into the table. SelectObject then puts its handle into a
// slot of the DC state through select_into, and DeleteObject erases the entry unless the object is
// stock or still selected. Stock objects are built together on the first request for one. For
// drawing, brush_pattern turns a brush handle into a solid pixel or a pattern surface that suits
// the given DC.
HandleTable<Object>& objects() {
    static HandleTable<Object> table;
    return table;
}

namespace {

// The 20 static colours of the default palette.
constexpr std::array<std::uint32_t, 20> kDefaultPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The flag is set before the move, because o is empty afterwards.
HGDIOBJ add_stock(std::unique_ptr<Object> o) {
    o->stock = true;
    return objects().add(std::move(o));
}

HGDIOBJ make_pen(UINT style, int width, COLORREF c) {
    auto p = std::make_unique<Pen>();
    p->style = style & PS_STYLE_MASK;
    p->width = width;
    p->color = c;
    return objects().add(std::move(p));
}

HGDIOBJ make_brush(UINT style, COLORREF c, int hatch) {
    auto b = std::make_unique<Brush>();
    b->style = style;
    // Keeps the 24 colour bits and the two lowest bits of the top byte, where PALETTEINDEX and
    // PALETTERGB put their marks: 0xFF0000FF becomes 0x030000FF.
    b->color = c & 0x03FFFFFFu;
    b->hatch = hatch;
    return objects().add(std::move(b));
}

// Handles of the stock objects, indexed by the GetStockObject constants. Entry 9 has no constant
// and stays 0.
struct Stock {
    std::array<HGDIOBJ, 20> h{};
    HBITMAP mono1x1 = 0;
    Stock() {
        // make_brush and make_pen add ordinary objects, so the flag is set afterwards through the
        // handle. Without it DeleteObject could erase an object whose handle is still kept in h.
        auto mark = [](HGDIOBJ o) {
            objects().get(o)->stock = true;
            return o;
        };
        h[WHITE_BRUSH] = mark(make_brush(BS_SOLID, 0xFFFFFF, 0));
        h[LTGRAY_BRUSH] = mark(make_brush(BS_SOLID, 0xC0C0C0, 0));
        h[GRAY_BRUSH] = mark(make_brush(BS_SOLID, 0x808080, 0));
        h[DKGRAY_BRUSH] = mark(make_brush(BS_SOLID, 0x404040, 0));
        h[BLACK_BRUSH] = mark(make_brush(BS_SOLID, 0, 0));
        h[NULL_BRUSH] = mark(make_brush(BS_NULL, 0, 0));
        h[DC_BRUSH] = mark(make_brush(BS_SOLID, 0xFFFFFF, 0));
        h[WHITE_PEN] = mark(make_pen(PS_SOLID, 1, 0xFFFFFF));
        h[BLACK_PEN] = mark(make_pen(PS_SOLID, 1, 0));
        h[NULL_PEN] = mark(make_pen(PS_NULL, 1, 0));
        h[DC_PEN] = mark(make_pen(PS_SOLID, 1, 0));
        auto font = [](LONG height, LONG weight, BYTE pitch, const char* face) {
            auto f = std::make_unique<Font>();
            f->lf.lfHeight = height;
            f->lf.lfWeight = weight;
            f->lf.lfPitchAndFamily = pitch;
            std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
            return add_stock(std::move(f));
        };
        h[SYSTEM_FONT] = font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        h[DEVICE_DEFAULT_FONT] = font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        h[SYSTEM_FIXED_FONT] = font(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
        h[OEM_FIXED_FONT] = font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
        h[ANSI_FIXED_FONT] = font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        h[ANSI_VAR_FONT] = font(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        h[DEFAULT_GUI_FONT] = font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
        auto pal = std::make_unique<Palette>();
        // Each value is 0xRRGGBB and is split from the top: 0xA6CAF0 gives red A6, green CA and
        // blue F0.
        for (std::uint32_t p : kDefaultPalette)
            pal->entries.push_back(PALETTEENTRY{BYTE(p >> 16), BYTE(p >> 8), BYTE(p), 0});
        h[DEFAULT_PALETTE] = add_stock(std::move(pal));
        // The one-pixel monochrome bitmap has no index in h and is reached through default_bitmap.
        // Being stock, it may be selected into several memory DCs at once.
        auto bm = std::make_unique<Bitmap>();
        bm->surf().reset(1, 1, 0);
        bm->bpp = 1;
        mono1x1 = add_stock(std::move(bm));
    }
};

// Built on the first call and only once. The Stock constructor must not call stock() or
// default_bitmap(), since that would re-enter this initialisation.
Stock& stocks() {
    static Stock s;
    return s;
}

} // namespace

HGDIOBJ stock(int index) {
    // Index 9 is the gap between NULL_PEN and OEM_FIXED_FONT. No error is set here; GetStockObject
    // does that for its callers.
    if (index < 0 || index >= 20 || index == 9)
        return 0;
    return stocks().h[std::size_t(index)];
}

HBITMAP default_bitmap() { return stocks().mono1x1; }

// Resolves a brush for one drawing operation. Colours are converted on each call, so a later
// change of the DC's text or background colour shows up the next time.
BrushPattern brush_pattern(const Dc& dc, HBRUSH h, bool transparent_gaps) {
    BrushPattern bp;
    Brush* b = brush_of(h);
    // An unknown handle is treated like a null brush: the result goes back before null is cleared.
    if (!b || b->style == BS_NULL)
        return bp;
    bp.null = false;
    Surface* t = dc.target();
    (void)t;
    // The pattern is anchored at the brush origin shifted by the DC's own origin, so 3 and 10 give
    // 13.
    bp.org_x = dc.st.brush_org.x + dc.origin.x;
    bp.org_y = dc.st.brush_org.y + dc.origin.y;
    bool mono = dc.mono();
    if (b->style == BS_SOLID) {
        bp.solid = dc_pixel(dc, b->color);
        return bp;
    }
    bp.is_solid = false;
    std::uint32_t fg, bg;
    if (b->style == BS_HATCHED) {
        fg = dc_pixel(dc, b->color);
        // Gaps between hatch lines are left out only if the caller asks for it and the background
        // mode is TRANSPARENT; otherwise they get the background colour.
        bg = transparent_gaps && dc.st.bkmode == TRANSPARENT ? kNoPixel : dc_pixel(dc, dc.st.bk);
        auto s = std::make_shared<Surface>(8, 8, bg);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = false;
                // The lines are placed so that 8x8 tiles join up. In row 2 HS_FDIAGONAL sets x =
                // 2, HS_BDIAGONAL sets x = 5, and the default case, which serves HS_DIAGCROSS,
                // sets both.
                switch (b->hatch) {
                case HS_HORIZONTAL: on = y == 7; break;
                case HS_VERTICAL: on = x == 7; break;
                case HS_FDIAGONAL: on = x == y; break;
                case HS_BDIAGONAL: on = x == 7 - y; break;
                case HS_CROSS: on = x == 7 || y == 7; break;
                default: on = x == y || x == 7 - y; break;
                }
                if (on)
                    s->row(y)[x] = fg;
                else
                    s->row(y)[x] = bg;
            }
        // pattern is a plain pointer into the surface that keep owns, so keep has to live as long
        // as pattern is used.
        bp.keep = s;
        bp.pattern = s.get();
        return bp;
    }
    // Pattern brushes: monochrome patterns take the DC's colours.
    if (b->pattern_mono) {
        fg = dc_pixel(dc, dc.st.text);
        bg = dc_pixel(dc, dc.st.bk);
        auto s = std::make_shared<Surface>(b->pattern->width, b->pattern->height);
        // Nonzero pattern pixels take the background colour and zero pixels the text colour.
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                s->row(y)[x] = b->pattern->row(y)[x] ? bg : fg;
        bp.keep = s;
    } else if (mono) {
        // A colour pattern on a monochrome DC is converted pixel by pixel into a new surface,
        // leaving the brush's own pattern unchanged for colour DCs.
        auto s = std::make_shared<Surface>(b->pattern->width, b->pattern->height);
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                s->row(y)[x] = mono_pixel(b->pattern->row(y)[x]);
        bp.keep = s;
    } else {
        // No conversion is needed, so the brush's surface is shared. The shared pointer keeps it
        // alive even if the brush is deleted meanwhile.
        bp.keep = b->pattern;
    }
    bp.pattern = bp.keep.get();
    // A pattern without area cannot be tiled, so it turns into a solid brush of pixel 0.
    if (bp.pattern->width <= 0 || bp.pattern->height <= 0) {
        bp.is_solid = true;
        bp.solid = 0;
    }
    return bp;
}

} // namespace gdi

using namespace gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
    // Bits outside the style mask are dropped before the check, so they cannot make it fail.
    UINT s = UINT(style) & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Styled pens are one pixel wide, as on the screen.
    if (width < 1 || (s >= PS_DASH && s <= PS_DASHDOTDOT))
        width = 1;
    return make_pen(s, width, color & 0x03FFFFFFu);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only the x part of the width counts; y is ignored.
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return make_brush(BS_SOLID, color, 0); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // The range is checked here because brush_pattern would draw an unknown hatch as a diagonal
    // cross.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return make_brush(BS_HATCHED, color, hatch);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* bm = bitmap_of(bitmap);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // This has to come before the copy below, which reads the bitmap's surface.
    if (bm->dib_shadow)
        bm->sync_in();
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    const Surface& from = bm->surf();
    // The brush gets its own copy of the pixels, so the bitmap can be redrawn or deleted
    // afterwards without changing the brush.
    b->pattern = std::make_shared<Surface>(from.width, from.height);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
            b->pattern->row(y)[x] = from.row(y)[x];
    b->pattern_mono = bm->mono();
    return objects().add(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return make_brush(BS_NULL, 0, 0);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    // For pattern styles lbHatch carries a bitmap handle, not a hatch number.
    case BS_PATTERN8X8: return CreatePatternBrush(HBITMAP(lb->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

HGDIOBJ GetStockObject(int index) {
    HGDIOBJ h = stock(index);
    if (!h)
        SetLastError(ERROR_INVALID_PARAMETER);
    return h;
}

// Returns the handle that was selected before, or 0 on failure. Regions differ: they return a code
// for the shape of the new clip.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    Dc* dc = dc_of(hdc);
    Object* o = objects().get(h);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
    case OBJ_PEN: slot = &dc->st.pen; break;
    case OBJ_BRUSH: slot = &dc->st.brush; break;
    case OBJ_FONT: slot = &dc->st.font; break;
    case OBJ_PAL: slot = &dc->st.palette; break;
    case OBJ_REGION: {
        // Selecting a region sets the clip to a copy of it.
        dc->st.clip = static_cast<Region*>(o)->set;
        dc->clip_changed();
        // 1 means an empty clip, 2 a single rectangle and 3 several. The region's handle is not
        // stored in the DC.
        return HGDIOBJ(dc->st.clip->rects().size() > 1 ? 3 : dc->st.clip->empty() ? 1 : 2);
    }
    case OBJ_BITMAP: {
        if (dc->type != OBJ_MEMDC) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Bitmap* b = static_cast<Bitmap*>(o);
        // A bitmap belongs to one memory DC at a time. Selecting it again into the same DC is
        // allowed, and stock bitmaps are exempt.
        if (!b->stock && b->dc && b->dc != hdc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        HGDIOBJ old = dc->st.bitmap;
        select_into(*dc, dc->st.bitmap, h);
        // The clip in force for the previous bitmap is dropped, and clip_changed must follow so
        // that the DC takes note.
        dc->st.clip.reset();
        dc->clip_changed();
        return old;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    // Read before select_into, which is handed the slot itself.
    HGDIOBJ old = *slot;
    select_into(*dc, *slot, h);
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return 0;
    switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_PAL: return dc->st.palette;
    case OBJ_BITMAP: return dc->type == OBJ_MEMDC ? dc->st.bitmap : 0;
    default: return 0;
    }
}

BOOL DeleteObject(HGDIOBJ h) {
    Object* o = objects().get(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object reports success but leaves it in the table.
    if (o->stock)
        return TRUE;
    // Erasing a selected object would leave a DC holding a dead handle.
    if (o->selected > 0)
        return FALSE;
    objects().erase(h);
    return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) { return objects().contains(h) ? TRUE : FALSE; }

int GetObjectA(HGDIOBJ h, int size, LPVOID out) {
    Object* o = objects().get(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Without a buffer the answer is the full size. Otherwise at most size bytes are copied and
    // counted: 10 for a 16-byte structure and size 10, and 0 for a negative size.
    auto give = [&](const void* data, int n) {
        if (!out)
            return n;
        int k = size < n ? size : n;
        if (k <= 0)
            return 0;
        std::memcpy(out, data, std::size_t(k));
        return k;
    };
    switch (o->type) {
    case OBJ_PEN: {
        Pen* p = static_cast<Pen*>(o);
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        Brush* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, ULONG_PTR(b->hatch)};
        return give(&lb, sizeof lb);
    }
    case OBJ_FONT: return give(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case OBJ_PAL: {
        // A palette reports only its number of entries, as a 16-bit value.
        WORD n = WORD(static_cast<Palette*>(o)->entries.size());
        return give(&n, sizeof n);
    }
    case OBJ_BITMAP: {
        Bitmap* b = static_cast<Bitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = b->width();
        ds.dsBm.bmHeight = b->height();
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(b->bpp);
        if (b->dib) {
            std::memcpy(&ds.dsBmih, b->dib_info.data(), sizeof(BITMAPINFOHEADER));
            // DIB rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, which gives 32
            // bytes.
            ds.dsBm.bmWidthBytes = ((b->width() * b->bpp + 31) / 32) * 4;
            ds.dsBm.bmBits = b->dib_shadow ? static_cast<void*>(b->dib_bits.data())
                                           : static_cast<void*>(b->dib_bits.data());
            // The three colour masks follow the 40-byte header and take 12 bytes, hence the
            // minimum of 52.
            if (ds.dsBmih.biCompression == BI_BITFIELDS && b->dib_info.size() >= 52)
                std::memcpy(ds.dsBitfields, b->dib_info.data() + 40, 12);
            // The full DIBSECTION is given only if size has room for it; a smaller size gets just
            // the BITMAP part, even when out is null.
            if (size >= int(sizeof(DIBSECTION)))
                return give(&ds, sizeof ds);
        } else {
            // Other bitmaps pad rows to two bytes: 17 pixels at 1 bit give 4 bytes.
            ds.dsBm.bmWidthBytes = ((b->width() * b->bpp + 15) / 16) * 2;
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    case OBJ_REGION: return 0;
    default: return 0;
    }
}

} // namespace win
