// Span fills: rectangles in a brush with a ROP2 (FillRect, shapes'
// interiors) and the ternary raster operations that need no source
// (PatBlt), row by row within each clip rectangle.
#include "gdi/gdi_internal.h"
#include "win/gdi_dc.h"

#include <cstring>
#include <cwchar>
#include <vector>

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

// The pattern's rows repeated across `span` pixels and one pattern width
// more, so that the pixels of any piece of a row up to `span` long lie side
// by side from at(x, y). Large patterns are left to BrushPattern::run.
class PatternRows {
public:
    PatternRows(const BrushPattern& bp, int span) : bp_(bp) {
        const Surface& p = *bp.pattern;
        std::size_t n = std::size_t(p.height) * (std::size_t(span) + std::size_t(p.width));
        if (span <= 0 || n > (std::size_t(1) << 20))
            return;
        stride_ = std::size_t(span) + std::size_t(p.width);
        rows_.resize(n);
        for (int y = 0; y < p.height; ++y)
            for (std::size_t i = 0; i < stride_; ++i)
                rows_[std::size_t(y) * stride_ + i] = p.row(y)[i % std::size_t(p.width)];
    }
    bool ready() const { return !rows_.empty(); }
    // The pixels at(x, y), at(x + 1, y)... for up to `span` of them.
    const std::uint32_t* at(int x, int y) const {
        POINT c = bp_.cell(x, y);
        return rows_.data() + std::size_t(c.y) * stride_ + std::size_t(c.x);
    }

private:
    const BrushPattern& bp_;
    std::size_t stride_ = 0;
    std::vector<std::uint32_t> rows_;
};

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
    PatternRows rows(bp, r.right - r.left);
    if (rows.ready()) {
        bool gaps = false;
        for (int y = 0; y < bp.pattern->height; ++y)
            for (int x = 0; x < bp.pattern->width; ++x)
                gaps = gaps || bp.pattern->row(y)[x] == kNoPixel;
        each_row(t, r, [&](std::uint32_t* row, int x, int y, int n) {
            const std::uint32_t* p = rows.at(x, y);
            std::uint32_t* d = row + x;
            if (rop2 == R2_COPYPEN && !gaps) {
                for (int i = 0; i < n; ++i)
                    d[i] = p[i] & 0xFFFFFFu;
                return;
            }
            for (int i = 0; i < n; ++i)
                if (p[i] != kNoPixel)
                    d[i] = op(p[i], d[i]);
        });
        return;
    }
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
        if (!mono) {
            // Bit by bit the result is on1's bit where the destination has
            // a 1, on0's where it has a 0.
            std::uint32_t flip = on0 ^ on1;
            each_row(t, r, [&](std::uint32_t* row, int x, int, int n) {
                std::uint32_t* d = row + x;
                for (int i = 0; i < n; ++i)
                    d[i] = (on0 ^ (flip & d[i])) & 0xFFFFFFu;
            });
            return;
        }
        each_row(t, r, [&](std::uint32_t* row, int x, int, int n) {
            std::uint32_t* d = row + x;
            for (int i = 0; i < n; ++i)
                d[i] = out(op(p, 0, d[i]));
        });
        return;
    }
    PatternRows rows(bp, r.right - r.left);
    if (rows.ready()) {
        each_row(t, r, [&](std::uint32_t* row, int x, int y, int n) {
            const std::uint32_t* p = rows.at(x, y);
            std::uint32_t* d = row + x;
            for (int i = 0; i < n; ++i)
                d[i] = out(op(p[i], 0, d[i]));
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
