// Rectangle fills and frames, pixels.
#include "gdi/gdi_internal.h"

#include <algorithm>

#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/last_error.h"
#include "win/syscolors.h"

namespace win {

using namespace gdi;

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DrawScope dc(hdc);
    if (!dc || !rect)
        return FALSE;
    // A system colour index + 1 stands for that colour's brush.
    if (brush >= 1 && brush <= HBRUSH(SYS_COLOR_COUNT) && !brush_of(brush))
        brush = GetSysColorBrush(int(brush) - 1);
    // This test comes after the colour index has been swapped for its brush, so it rejects only a
    // value that is neither a live brush nor a colour index plus one.
    if (!brush_of(brush)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RECT r = dc->rect_to_surface(rect->left, rect->top, rect->right, rect->bottom);
    fill_rect_brush(*dc.dc(), r, brush, R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DrawScope dc(hdc);
    if (!dc || !rect || !brush_of(brush))
        return FALSE;
    RECT r = dc->rect_to_surface(rect->left, rect->top, rect->right, rect->bottom);
    if (rect_empty(r))
        return TRUE;
    Dc& d = *dc.dc();
    // The top and bottom strips take the full width and the side strips start one row in, so a
    // frame two or more pixels wide and high draws no corner twice. For a 10 by 6 box the strips
    // are 10, 10, 4 and 4 pixels long.
    fill_rect_brush(d, RECT{r.left, r.top, r.right, r.top + 1}, brush, R2_COPYPEN);
    fill_rect_brush(d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush, R2_COPYPEN);
    fill_rect_brush(d, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush, R2_COPYPEN);
    fill_rect_brush(d, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush, R2_COPYPEN);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    DrawScope dc(hdc);
    if (!dc || !rect)
        return FALSE;
    // Clamping first keeps the loop to rows that can show. Inverting twice gives back the old
    // colours, so a second call with the same rectangle undoes the first.
    RECT r = dc->clamp(dc->rect_to_surface(rect->left, rect->top, rect->right, rect->bottom));
    for (int y = r.top; y < r.bottom; ++y)
        clip_span(*dc.dc(), y, r.left, r.right, [](int, int, std::uint32_t d) { return ~d & 0xFFFFFFu; });
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DrawScope dc(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = dc->rect_to_surface(rect->left, rect->top, rect->right, rect->bottom);
    if (rect_empty(r))
        return TRUE;
    // Every other pixel of the frame, counted from the top-left corner in
    // surface coordinates, is inverted.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            clip_span(*dc.dc(), y, x, x + 1, [](int, int, std::uint32_t d) { return ~d & 0xFFFFFFu; });
    };
    // The frame is walked only where it meets the clip box, so a huge rectangle costs no more than
    // the visible part.
    RECT vis = dc->clip_box();
    for (int x = std::max(r.left, vis.left); x < std::min(r.right, vis.right); ++x) {
        dot(x, r.top);
        // In a frame one row high the top and bottom edges coincide, and a second inversion would
        // wipe out the first. The side loop has the same guard for one column, and it skips the
        // corner rows for that reason too.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = std::max(r.top + 1, vis.top); y < std::min(r.bottom - 1, vis.bottom); ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DrawScope dc(hdc);
    if (!dc)
        return CLR_INVALID;
    POINT p = dc->to_surface(POINT{x, y});
    std::uint32_t v = dc_pixel(*dc.dc(), color);
    // The callback runs only for a pixel that passes the clip, so this flag tells a clipped pixel
    // from a drawn one. The colour returned is the stored value converted back, which may differ
    // from the one asked for.
    bool drawn = false;
    clip_span(*dc.dc(), p.y, p.x, p.x + 1, [&](int, int, std::uint32_t) {
        drawn = true;
        return v;
    });
    return drawn ? colorref_of(v) : CLR_INVALID;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DrawScope dc(hdc);
    if (!dc)
        return CLR_INVALID;
    POINT p = dc->to_surface(POINT{x, y});
    Surface* s = dc->target();
    // The bounds test must come before the row is indexed below; a point off the surface has no
    // pixel to read.
    if (!s || !s->contains(p.x, p.y))
        return CLR_INVALID;
    bool inside = false;
    for (const RECT& c : dc->clip_rects())
        if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom)
            inside = true;
    if (!inside)
        return CLR_INVALID;
    return colorref_of(s->row(p.y)[p.x] & 0xFFFFFF);
}

} // namespace win
