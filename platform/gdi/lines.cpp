// Pens and lines: MoveToEx, LineTo, Polyline and friends. Lines leave out
// their last point.
#include "gdi/pen_raster.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace win {
namespace gdi {

namespace {
// Dash patterns in pixels, on and off alternately.
struct Dashes {
    // The number of entries of len in use; even entries are drawn, odd ones are gaps, and a lone
    // entry means a solid line.
    int n;
    int len[6];
};
const Dashes& dashes(UINT style) {
    static const Dashes dash{2, {18, 6}}, dot{2, {3, 3}}, dashdot{4, {9, 6, 3, 6}},
        dashdotdot{6, {9, 3, 3, 3, 3, 3}}, solid{1, {1}};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    default: return solid;
    }
}
// Wraps pos into one period and walks the entries. For PS_DASH the period is 24: position 20 is
// past the 18 drawn pixels and 2 into the gap, so off, while 40 wraps to 16 and is on.
bool dash_on(UINT style, int pos) {
    const Dashes& d = dashes(style);
    if (d.n == 1)
        return true;
    int total = 0;
    for (int i = 0; i < d.n; ++i)
        total += d.len[i];
    int p = pos % total;
    for (int i = 0; i < d.n; ++i) {
        if (p < d.len[i])
            return (i & 1) == 0;
        p -= d.len[i];
    }
    return true;
}
} // namespace

PenStroke::PenStroke(Dc& dc) : dc_(dc), target_(dc) {
    Pen* p = pen_of(dc.st.pen);
    if (!p || p->style == PS_NULL)
        return;
    null_ = false;
    style_ = p->style;
    // Widths of 0 and 1, and negative ones, mean one pixel whatever the scale; larger ones are
    // scaled, and raised back to 1 if that takes them below it.
    width_ = p->width > 1 ? dc.scale_x(p->width) : 1;
    if (width_ < 1)
        width_ = 1;
    color_ = dc_pixel(dc, p->color);
    bk_ = dc_pixel(dc, dc.st.bk);
    opaque_ = dc.st.bkmode == OPAQUE;
    mono_ = dc.mono();
    rop_ = Rop2(dc.st.rop2);
    // The mix is bit by bit: applied twice it gives what it gives once when
    // that holds for both bit values.
    auto idempotent = [this](std::uint32_t c) {
        // Copying the pen colour passes this test. XOR with a colour other than 0 fails, as the
        // second pass undoes the first.
        for (std::uint32_t d : {0u, 0xFFFFFFu})
            if (rop_(c, rop_(c, d)) != rop_(c, d))
                return false;
        return true;
    };
    // The background colour matters only when gaps are painted, so a transparent pen is judged by
    // its own colour alone.
    merge_ = !mono_ && idempotent(color_) && (!opaque_ || idempotent(bk_));
}

// Mixes colour c into the half-open range x0 to x1 of row y, within the clip pieces of the target.
void PenStroke::mix(int y, int x0, int x1, std::uint32_t c) const {
    const Rop2 op = rop_;
    bool mono = mono_;
    if (std::uint32_t v = op(c, 0); v == op(c, 0xFFFFFFu)) { // the same whatever was there
        target_.fill(y, x0, x1, mono ? mono_pixel(v) : v);
        return;
    }
    target_.pieces(y, x0, x1, [&](std::uint32_t* row, int a, int b) {
        for (int x = a; x < b; ++x) {
            std::uint32_t v = op(c, row[x]);
            row[x] = mono ? mono_pixel(v) : v;
        }
    });
}

// Draws the pen's square around one point. Width 3 at x = 10 covers 9 to 11; an even width has its
// extra pixel on the left and top, so 4 covers 8 to 11.
void PenStroke::plot(int x, int y, bool on) {
    if (!on && !opaque_)
        return;
    std::uint32_t c = on ? color_ : bk_;
    if (width_ == 1) {
        mix(y, x, x + 1, c);
        return;
    }
    int x0 = x - width_ / 2, y0 = y - width_ / 2;
    for (int yy = y0; yy < y0 + width_; ++yy)
        mix(yy, x0, x0 + width_, c);
}

// Here x1 is the last pixel itself, not one past it.
void PenStroke::run(int y, int x0, int x1, bool on) {
    if (!on && !opaque_)
        return;
    std::uint32_t c = on ? color_ : bk_;
    if (width_ == 1) {
        mix(y, x0, x1 + 1, c);
        return;
    }
    // The squares of neighbouring points overlap, and with such a mix each repeat changes the
    // result, so they must be drawn one by one.
    if (!merge_) {
        for (int x = x0; x <= x1; ++x)
            plot(x, y, on);
        return;
    }
    // The squares of the run, side by side, cover one block.
    int h = width_ / 2;
    for (int yy = y - h; yy < y - h + width_; ++yy)
        mix(yy, x0 - h, x1 - h + width_, c);
}

// Fills a half-open block in the pen colour, mixing straight into each clip rectangle. It knows no
// gaps, so it suits undashed lines only.
void PenStroke::column(int x0, int x1, int y0, int y1) {
    std::uint32_t c = color_;
    const Rop2 op = rop_;
    bool mono = mono_;
    for (const RECT& r : target_) {
        int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
        int top = std::max<int>(y0, r.top), bottom = std::min<int>(y1, r.bottom);
        for (int y = top; a < b && y < bottom; ++y) {
            std::uint32_t* row = target_.surface()->row(y);
            for (int x = a; x < b; ++x) {
                std::uint32_t v = op(c, row[x]);
                row[x] = mono ? mono_pixel(v) : v;
            }
        }
    }
}

void PenStroke::dot(int x, int y) {
    if (!null_)
        plot(x, y, true);
}

// The dash position moves on in gaps too, so a caller tracing a curve pixel by pixel gets an
// unbroken pattern.
void PenStroke::dash_pixel(int x, int y) {
    if (!null_)
        plot(x, y, dash_on(style_, pos_++));
}

void PenStroke::span(int y, int x0, int x1) {
    if (!null_ && x0 <= x1)
        block(RECT{x0, y, x1 + 1, y + 1});
}

// Clamped before the loops, so the rows walked are those of the clamped rectangle and not of the
// whole one.
void PenStroke::block(const RECT& whole) {
    if (null_)
        return;
    RECT r = dc_.clamp(whole);
    const Rop2 op = rop_;
    std::uint32_t c = color_;
    for (int y = r.top; y < r.bottom; ++y)
        target_.pieces(y, r.left, r.right, [&](std::uint32_t* row, int a, int b) {
            for (int x = a; x < b; ++x)
                row[x] = op(c, row[x]);
        });
}

void PenStroke::line(POINT a, POINT b) {
    if (null_)
        return;
    // Very long lines are first cut to the visible part (plus the pen's
    // width); shorter ones are walked whole so that their pixels do not
    // depend on the clip.
    long long len = std::max(std::llabs((long long)b.x - a.x), std::llabs((long long)b.y - a.y));
    if (len > 65536) {
        RECT v = dc_.clip_box();
        double x0 = v.left - width_ - 1, x1 = v.right + width_ + 1;
        double y0 = v.top - width_ - 1, y1 = v.bottom + width_ + 1;
        double dxl = double(b.x) - a.x, dyl = double(b.y) - a.y, t0 = 0, t1 = 1;
        // Narrows t0 to t1, the part of the line kept, by the condition p * t <= q for one side of
        // the box. Negative p means the line enters there, positive that it leaves, and zero that
        // it runs parallel. From x = -100000 to 100000 with a clip of 0 to 100 and width 1, the
        // box spans -2 to 102 and the cut line runs between exactly those.
        auto edge = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            double r = q / p;
            if (p < 0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!edge(-dxl, a.x - x0) || !edge(dxl, x1 - a.x) || !edge(-dyl, a.y - y0) ||
            !edge(dyl, y1 - a.y)) {
            pos_ += int(len % 1000000);
            return;
        }
        POINT na{LONG(std::lround(a.x + t0 * dxl)), LONG(std::lround(a.y + t0 * dyl))};
        POINT nb{LONG(std::lround(a.x + t1 * dxl)), LONG(std::lround(a.y + t1 * dyl))};
        pos_ += int(std::llround(t0 * double(len)) % 1000000);
        // A cut end is not the line's real end, yet the inner call leaves it out as a last point,
        // so it is plotted here.
        bool keep_end = t1 < 1;
        line(na, nb);
        if (keep_end)
            plot(nb.x, nb.y, dash_on(style_, pos_));
        return;
    }
    // Bresenham's walk, with dy kept negative so that one error term serves all directions. From
    // (0,0) to (4,2) it visits (0,0), (1,1), (2,1) and (3,2), drawn as three runs.
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    // The pixels are drawn by runs: those walked one after another on one
    // row in one dash state.
    bool dashed = styled();
    // The last pixel is one step short of b: from 10 to 5 the run is 6 to 10.
    if (!dashed && dy == 0 && dx > 0) { // a row: one run
        run(y, std::min(x, b.x - sx), std::max(x, b.x - sx), true);
        pos_ += dx;
        return;
    }
    // A block mixes its pixels once where the squares would overlap, hence the condition on wide
    // pens.
    if (!dashed && dx == 0 && dy < 0 && (width_ == 1 || merge_)) { // a column: one block
        int y0 = std::min(y, b.y - sy), y1 = std::max(y, b.y - sy), h = width_ / 2;
        column(x - h, x - h + width_, y0 - h, y1 - h + width_);
        pos_ -= dy;
        return;
    }
    int run_y = 0, run_x0 = 0, run_x1 = 0;
    bool run_on = true, have = false;
    // A run walked leftwards has its ends reversed, so they are put in order first.
    auto flush = [&] {
        if (have)
            run(run_y, std::min(run_x0, run_x1), std::max(run_x0, run_x1), run_on);
    };
    while (x != b.x || y != b.y) {
        bool on = !dashed || dash_on(style_, pos_);
        ++pos_;
        if (have && y == run_y && on == run_on) {
            run_x1 = x;
        } else {
            flush();
            run_y = y;
            run_x0 = run_x1 = x;
            run_on = on;
            have = true;
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // The loop draws a run when the next one starts, so the last is still waiting.
    flush();
}

// Here x1 is included. A hole in the pattern is passed on as kNoPixel rather than mixed as if it
// were a colour.
void brush_span(Dc& dc, const BrushPattern& bp, int y, int x0, int x1) {
    if (bp.null || x1 < x0)
        return;
    int rop2 = dc.st.rop2;
    clip_span(dc, y, x0, x1 + 1, [&](int x, int yy, std::uint32_t d) {
        std::uint32_t p = bp.at(x, yy);
        return p == kNoPixel ? kNoPixel : rop2_apply(rop2, p, d);
    });
}

} // namespace gdi

using namespace gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->st.pos;
    dc->st.pos = POINT{x, y};
    return TRUE;
}

// The position is kept in the caller's coordinates and converted when drawing, so a change of
// mapping between calls applies to the old point too.
BOOL LineTo(HDC hdc, int x, int y) {
    DrawScope dc(hdc);
    if (!dc)
        return FALSE;
    PenStroke pen(*dc.dc());
    pen.line(dc->to_surface(dc->st.pos), dc->to_surface(POINT{x, y}));
    dc->st.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DrawScope dc(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    // One stroke serves all segments, so the dash position carries over the corners. Each segment
    // omits its last point, which the next one draws as its first.
    PenStroke pen(*dc.dc());
    for (int i = 1; i < count; ++i)
        pen.line(dc->to_surface(pts[i - 1]), dc->to_surface(pts[i]));
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
    Dc* dc = dc_of(hdc);
    if (!dc || !pts)
        return FALSE;
    for (DWORD i = 0; i < count; ++i)
        LineTo(hdc, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
    if (!pts || !counts)
        return FALSE;
    for (DWORD k = 0; k < polys; ++k) {
        // A polyline of fewer than two points stops the call; those before it stay drawn.
        if (!Polyline(hdc, pts, int(counts[k])))
            return FALSE;
        pts += counts[k];
    }
    return TRUE;
}

} // namespace win
