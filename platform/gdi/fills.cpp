// Span fills: rectangles in a brush with a ROP2 (FillRect, shapes'
// interiors) and the ternary raster operations that need no source
// (PatBlt), row by row within each clip rectangle.
#include "gdi/gdi_internal.h"
#include "win/gdi_dc.h"

#include <cstring>
#include <cwchar>

namespace win::gdi {

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "pixel rows are filled as wide characters");

void SpanTarget::fill_long(std::uint32_t* p, int n, std::uint32_t v) {
    if (v == 0)
        std::memset(p, 0, std::size_t(n) * 4);
    else
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), std::size_t(n));
}

namespace {

// f(row, x, n) for each row piece of r inside the clip: n pixels from x.
template <class F> void each_row(const SpanTarget& t, const RECT& r, F&& f) {
    for (const RECT& c : t) {
        RECT part = rect_intersect(c, r);
        if (rect_empty(part))
            continue;
        for (int y = part.top; y < part.bottom; ++y)
            f(t.surface()->row(y), part.left, y, int(part.right - part.left));
    }
}

} // namespace

void fill_rect_brush(Dc& dc, const RECT& whole, HBRUSH brush, int rop2) {
    BrushPattern bp = brush_pattern(dc, brush, true);
    SpanTarget t(dc);
    if (bp.null || !t)
        return;
    RECT r = dc.clamp(whole);
    Rop2 op(rop2);
    if (bp.is_solid) {
        std::uint32_t p = bp.solid;
        if (rop2 == R2_COPYPEN) {
            each_row(t, r, [&](std::uint32_t* row, int x, int, int n) { SpanTarget::fill_pixels(row + x, n, p & 0xFFFFFFu); });
            return;
        }
        each_row(t, r, [&](std::uint32_t* row, int x, int, int n) {
            std::uint32_t* d = row + x;
            for (int i = 0; i < n; ++i)
                d[i] = op(p, d[i]);
        });
        return;
    }
    // Hatch gaps left alone answer kNoPixel.
    each_row(t, r, [&](std::uint32_t* row, int x, int y, int n) {
        BrushPattern::Run run = bp.run(x, y);
        std::uint32_t* d = row + x;
        for (int i = 0; i < n; ++i) {
            std::uint32_t p = run.next();
            if (p != kNoPixel)
                d[i] = op(p, d[i]);
        }
    });
}

void pat_rect(Dc& dc, const RECT& whole, unsigned code) {
    RECT r = dc.clamp(whole);
    BrushPattern bp = brush_pattern(dc, dc.st.brush, false);
    SpanTarget t(dc);
    if (!t)
        return;
    bool mono = dc.mono();
    Rop3 op(code);
    auto out = [&](std::uint32_t v) { return mono ? mono_pixel(v) : v & 0xFFFFFFu; };
    if (bp.null || bp.is_solid) {
        std::uint32_t p = bp.null ? 0 : bp.solid;
        // With no source, the result of a pattern pixel is a function of the
        // destination that is a constant for most codes (PATCOPY,
        // BLACKNESS, WHITENESS): then each row is one fill.
        std::uint32_t on0 = op(p, 0, 0), on1 = op(p, 0, 0xFFFFFFu);
        if (on0 == on1) {
            std::uint32_t v = out(on0);
            each_row(t, r, [&](std::uint32_t* row, int x, int, int n) { SpanTarget::fill_pixels(row + x, n, v); });
            return;
        }
        each_row(t, r, [&](std::uint32_t* row, int x, int, int n) {
            std::uint32_t* d = row + x;
            for (int i = 0; i < n; ++i)
                d[i] = out(op(p, 0, d[i]));
        });
        return;
    }
    each_row(t, r, [&](std::uint32_t* row, int x, int y, int n) {
        BrushPattern::Run run = bp.run(x, y);
        std::uint32_t* d = row + x;
        for (int i = 0; i < n; ++i)
            d[i] = out(op(run.next(), 0, d[i]));
    });
}

} // namespace win::gdi
