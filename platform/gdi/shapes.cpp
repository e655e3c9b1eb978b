// Filled shapes: Rectangle, RoundRect, Ellipse, Arc, Chord, Pie, Polygon and
// PolyPolygon. A shape covers left..right-1 and top..bottom-1 of its box; the
// pen is drawn inside the box and the brush fills what the pen leaves. With a
// null pen the fill loses one more pixel at the right and bottom.
#include "gdi/pen_raster.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace win {
namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A rounded rectangle over the continuous box [l, r) x [t, b) with corner
// radii rx, ry: the pixels of row y whose centres are inside, or nothing.
struct Rounded {
    // The edges are continuous, not pixel numbers, so that shrinking and the radii need no
    // rounding until a row is asked for.
    double l, t, r, b, rx, ry;
    std::optional<std::pair<int, int>> span(int y) const {
        // A row is judged by its centre line. For a circle over 0 to 20 with radius 10, row 0 has
        // its centre 9.5 above the middle, which gives an inset of about 6.88 and the pixels 7 to
        // 12.
        double yc = y + 0.5;
        if (yc < t || yc >= b || r <= l)
            return std::nullopt;
        double inset = 0;
        if (rx > 0 && ry > 0) {
            double dy = 0;
            if (yc < t + ry)
                dy = t + ry - yc;
            else if (yc > b - ry)
                dy = yc - (b - ry);
            if (dy > ry)
                return std::nullopt;
            // The ellipse equation gives the half width at height dy, and the inset is what the
            // corner lacks of its full radius. The max guards the square root against a tiny
            // negative value from rounding.
            inset = rx - rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry)));
        }
        // The first pixel is the one whose centre is on or after the left edge, the last the one
        // whose centre is before the right edge. Both ends of the pair are inclusive, and a row
        // with no centre inside gives nothing.
        int x0 = int(std::ceil(l + inset - 0.5)), x1 = int(std::ceil(r - inset - 0.5)) - 1;
        if (x1 < x0)
            return std::nullopt;
        return std::make_pair(x0, x1);
    }
    bool contains(int x, int y) const {
        auto s = span(y);
        return s && x >= s->first && x <= s->second;
    }
    // Radii stop at zero, which leaves square corners. A box shrunk past its own middle is turned
    // inside out, and span then finds no pixels, so the whole shape counts as ring.
    Rounded shrink(double d) const {
        return Rounded{l + d, t + d, r - d, b - d, std::max(0.0, rx - d), std::max(0.0, ry - d)};
    }
};

RECT normalised(const Dc& dc, int l, int t, int r, int b) { return dc.rect_to_surface(l, t, r, b); }

// Draws a rounded shape: pen ring then brush interior, each pixel once.
// `keep` limits the pixels of the shape (arcs, chords and pies).
template <class Keep>
void draw_rounded(Dc& dc, const RECT& box, double rx, double ry, bool fill, Keep keep_fill,
                  bool ring_all, double start_angle = 0) {
    PenStroke pen(dc);
    BrushPattern bp = brush_pattern(dc, dc.st.brush, true);
    Rounded outer{double(box.left), double(box.top), double(box.right), double(box.bottom), rx, ry};
    // With no pen the inner shape equals the outer one, so every pixel of the shape is interior
    // and none is ring.
    if (pen.null())
        outer = Rounded{outer.l, outer.t, outer.r - 1, outer.b - 1, rx, ry};
    Rounded inner = pen.null() ? outer : outer.shrink(pen.width());
    RECT vis = dc.clamp(box);
    // Styled pens: the ring's pixels are gathered, then drawn counter-clockwise
    // from `start_angle` so that the dashes run along the outline.
    bool styled = pen.styled();
    struct RingPixel {
        double angle;
        int x, y;
    };
    std::vector<RingPixel> ring;
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    auto ring_pixel = [&](int x, int y) {
        // The angle is taken at the pixel's centre, with y negated because it grows downwards.
        // Adding 4 pi keeps the value positive before fmod, so angles run from 0 up to 2 pi: -pi/2
        // becomes 3 pi/2.
        double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - start_angle;
        ring.push_back(RingPixel{std::fmod(a + 4 * kPi, 2 * kPi), x, y});
    };
    for (int y = vis.top; y < vis.bottom; ++y) {
        auto o = outer.span(y);
        if (!o)
            continue;
        int x0 = std::max<int>(o->first, vis.left), x1 = std::min<int>(o->second, vis.right - 1);
        auto in = inner.span(y);
        // Ring pixels of a styled pen are only noted here, since row order would scatter the
        // dashes; interior pixels do not depend on order and are drawn at once.
        if (styled) {
            for (int x = x0; x <= x1; ++x) {
                bool is_inner = in && x >= in->first && x <= in->second;
                if (!is_inner && (ring_all || keep_fill(x, y, true)))
                    ring_pixel(x, y);
                else if (is_inner && fill && keep_fill(x, y, false))
                    brush_span(dc, bp, y, x, x);
            }
            continue;
        }
        // Here the keep test is skipped altogether, which is right only for shapes whose test
        // accepts everything.
        if (ring_all) { // whole shapes: ring and interior as spans
            // The row lies above or below the interior, so all of it is ring.
            if (!in) {
                pen.span(y, x0, x1);
                continue;
            }
            pen.span(y, x0, std::min<int>(x1, in->first - 1));
            pen.span(y, std::max<int>(x0, in->second + 1), x1);
            if (fill)
                brush_span(dc, bp, y, std::max<int>(x0, in->first), std::min<int>(x1, in->second));
            continue;
        }
        // Arcs, chords and pies can cut a row anywhere, so each pixel is asked for by itself. The
        // flag tells the test whether it is dealing with the ring or the interior.
        for (int x = x0; x <= x1; ++x) {
            bool is_inner = in && x >= in->first && x <= in->second;
            if (!is_inner) {
                if (keep_fill(x, y, true))
                    pen.span(y, x, x);
                continue;
            }
            if (fill && keep_fill(x, y, false))
                brush_span(dc, bp, y, x, x);
        }
    }
    if (styled) {
        // The stable sort keeps pixels of equal angle in row order, so the dash pattern comes out
        // the same on each draw.
        std::stable_sort(ring.begin(), ring.end(),
                         [](const RingPixel& a, const RingPixel& b) { return a.angle < b.angle; });
        for (const RingPixel& p : ring)
            pen.dash_pixel(p.x, p.y);
    }
}

// The box as a square-pixel ellipse pen: width 1 in the ring test.
struct Angles {
    // The centre, the start angle and the counter-clockwise extent, the angles in radians.
    // angles() never leaves the sweep at zero.
    double cx, cy, a0, sweep;
    // Counter-clockwise from the start ray, with y growing downwards on screen.
    bool within(double x, double y) const {
        double a = std::atan2(-(y - cy), x - cx);
        // The distance travelled counter-clockwise from the start, brought into 0 to 2 pi. With a
        // start of pi/2 and a sweep of pi, a point at angle 0 is 3 pi/2 away and falls outside.
        double d = std::fmod(a - a0 + 4 * kPi, 2 * kPi);
        return d <= sweep;
    }
};

Angles angles(const RECT& box, POINT s, POINT e) {
    Angles g;
    g.cx = (box.left + box.right) / 2.0;
    g.cy = (box.top + box.bottom) / 2.0;
    g.a0 = std::atan2(-(s.y + 0.5 - g.cy), s.x + 0.5 - g.cx);
    double a1 = std::atan2(-(e.y + 0.5 - g.cy), e.x + 0.5 - g.cx);
    g.sweep = std::fmod(a1 - g.a0 + 4 * kPi, 2 * kPi);
    // Start and end rays in the same direction mean the whole ellipse, not an empty arc.
    if (g.sweep == 0)
        g.sweep = 2 * kPi;
    return g;
}

// Where the ray from the centre at angle a meets the ellipse of the box.
POINT on_ellipse(const RECT& box, double a) {
    // The radii are half a pixel short, so that the results are pixels inside the box. For a box
    // from 0 to 11 the radius and centre are both 5, and angle 0 lands on pixel 10, the last one.
    double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
    double cx = box.left + rx, cy = box.top + ry;
    return POINT{LONG(std::lround(cx + rx * std::cos(a))), LONG(std::lround(cy - ry * std::sin(a)))};
}

enum class ArcKind { Arc, Chord, Pie };

// Shared by Arc, Chord and Pie. The curve and the interior come from draw_rounded with a test that
// picks the wanted part; the straight edges are drawn afterwards over the fill.
BOOL arc_shape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
    DrawScope dc(hdc);
    if (!dc)
        return FALSE;
    RECT box = normalised(*dc.dc(), l, t, r, b);
    if (rect_empty(box))
        return TRUE;
    // These points give just the directions of the two rays from the centre; they need not lie on
    // the ellipse. The curve's real end points are worked out below.
    POINT s = dc->to_surface(POINT{xs, ys}), e = dc->to_surface(POINT{xe, ye});
    Angles g = angles(box, s, e);
    POINT ps = on_ellipse(box, g.a0), pe = on_ellipse(box, g.a0 + g.sweep);
    double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    // The chord's side: the side of the line ps-pe where the arc's middle lies.
    POINT mid = on_ellipse(box, g.a0 + g.sweep / 2);
    // This is a cross product: its sign tells on which side of the line from ps to pe a point
    // lies, and zero means on the line.
    auto side = [&](double x, double y) {
        return (pe.x - ps.x) * (y - ps.y) - (pe.y - ps.y) * (x - ps.x);
    };
    double mid_side = side(mid.x, mid.y);
    // The ring, and the interior of a pie, are limited by angle. A chord's interior is limited by
    // its straight edge instead, as a slice by angle would leave out or add the triangle at the
    // centre.
    auto keep = [&](int x, int y, bool ring) {
        double px = x + 0.5, py = y + 0.5;
        if (ring || kind == ArcKind::Pie)
            return g.within(px, py);
        double sd = side(x, y);
        // Pixels exactly on the chord are kept, and the pen line drawn later runs over them.
        return (sd > 0) == (mid_side > 0) || sd == 0;
    };
    // The start angle is passed on so that a styled pen begins its dashes at the start of the arc.
    draw_rounded(*dc.dc(), box, rx, ry, kind != ArcKind::Arc, keep, false, g.a0);
    PenStroke pen(*dc.dc());
    if (kind == ArcKind::Chord) {
        pen.line(ps, pe);
        pen.dot(pe.x, pe.y);
    } else if (kind == ArcKind::Pie) {
        // This is the same centre that on_ellipse uses, rounded to a pixel, so the two radii meet
        // the curve's end points properly.
        POINT c{LONG(std::lround(box.left + (box.right - box.left - 1) / 2.0)),
                LONG(std::lround(box.top + (box.bottom - box.top - 1) / 2.0))};
        pen.line(c, ps);
        pen.line(c, pe);
        pen.dot(ps.x, ps.y);
        pen.dot(pe.x, pe.y);
    }
    return TRUE;
}

// Polygon fill by scan lines through pixel centres.
void fill_polygons(Dc& dc, const std::vector<std::vector<POINT>>& polys, int rule) {
    BrushPattern bp = brush_pattern(dc, dc.st.brush, true);
    // Without a brush there is nothing to fill; the outline is the caller's work.
    if (bp.null)
        return;
    int ymin = INT32_MAX, ymax = INT32_MIN;
    for (auto& p : polys)
        for (POINT q : p) {
            ymin = std::min(ymin, int(q.y));
            ymax = std::max(ymax, int(q.y));
        }
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> xs;
    RECT vis = dc.clip_box();
    // Rows stop before ymax, because the centre of row ymax lies below the lowest vertex.
    for (int y = std::max<int>(ymin, vis.top); y < std::min<int>(ymax, vis.bottom); ++y) {
        double yc = y + 0.5;
        xs.clear();
        for (auto& p : polys) {
            std::size_t n = p.size();
            for (std::size_t i = 0; i < n; ++i) {
                POINT a = p[i], c = p[(i + 1) % n];
                // A level edge never crosses a row's centre line, and it would divide by zero
                // further down.
                if (a.y == c.y)
                    continue;
                bool up = a.y < c.y;
                double y0 = up ? a.y : c.y, y1 = up ? c.y : a.y;
                // Vertices have whole coordinates and centre lines lie at a half, so no line
                // passes through a vertex and each closed polygon is crossed an even number of
                // times.
                if (yc < y0 || yc >= y1)
                    continue;
                // Finds where the edge meets the centre line. From (0, 0) to (10, 10), row 2 is
                // met at x = 2.5, and pixel 2, whose centre lies there, is the first one to its
                // right.
                double x = a.x + (yc - a.y) * double(c.x - a.x) / double(c.y - a.y);
                xs.push_back(Cross{x, up ? 1 : -1});
            }
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& u, const Cross& v) { return u.x < v.x; });
        int wind = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            // For two nested squares drawn in the same direction the running sum is 1, 2, 1, so
            // WINDING fills the inner one too. The other rule takes every second gap and leaves a
            // hole.
            wind += xs[i].dir;
            bool inside = rule == WINDING ? wind != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            // The same centre rule as in Rounded::span. Neighbouring spans therefore never share a
            // pixel.
            int x0 = int(std::ceil(xs[i].x - 0.5)), x1 = int(std::ceil(xs[i + 1].x - 0.5)) - 1;
            brush_span(dc, bp, y, x0, x1);
        }
    }
}

} // namespace
} // namespace gdi

using namespace gdi;

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
    DrawScope dc(hdc);
    if (!dc)
        return FALSE;
    Dc& d = *dc.dc();
    RECT box = normalised(d, l, t, r, b);
    PenStroke pen(d);
    BrushPattern bp = brush_pattern(d, d.st.brush, true);
    // Without a pen the fill alone is drawn, one pixel short at the right and bottom: a box from 0
    // to 10 gets pixels 0 to 8.
    if (pen.null()) {
        RECT f = d.clamp(RECT{box.left, box.top, box.right - 1, box.bottom - 1});
        for (int y = f.top; y < f.bottom; ++y)
            brush_span(d, bp, y, f.left, f.right - 1);
        return TRUE;
    }
    if (rect_empty(box))
        return TRUE;
    Pen* p = pen_of(d.st.pen);
    // The pen is held to half the box, rounded up, so it cannot spill outside. In a box 5 wide a
    // pen of 10 becomes 3: the left bar takes pixels 0 to 2, the right bar 3 and 4, and no
    // interior remains.
    int w = std::min({pen.width(), int(box.right - box.left + 1) / 2, int(box.bottom - box.top + 1) / 2});
    w = std::max(w, 1);
    // Dashed and dotted pens need lines, so that the pattern follows the outline clockwise from
    // the top-left corner. The corners use right - 1 and bottom - 1 to stay within the box.
    if (p && p->style != PS_SOLID && p->style != PS_INSIDEFRAME) {
        POINT c[5] = {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1},
                      {box.left, box.bottom - 1}, {box.left, box.top}};
        for (int i = 0; i < 4; ++i)
            pen.line(c[i], c[i + 1]);
        if (box.right - box.left == 1 || box.bottom - box.top == 1)
            pen.dot(box.right - 1, box.bottom - 1);
    } else {
        pen.block(RECT{box.left, box.top, box.right, box.top + w});
        // The max keeps the bottom bar below the top one, and the side bars fill only the rows
        // between them. The bars thus never overlap, even when the pen is wider than half the box.
        pen.block(RECT{box.left, std::max(box.bottom - w, box.top + w), box.right, box.bottom});
        pen.block(RECT{box.left, box.top + w, box.left + w, box.bottom - w});
        pen.block(RECT{std::max(box.right - w, box.left + w), box.top + w, box.right, box.bottom - w});
    }
    RECT f = d.clamp(RECT{box.left + w, box.top + w, box.right - w, box.bottom - w});
    for (int y = f.top; y < f.bottom; ++y)
        brush_span(d, bp, y, f.left, f.right - 1);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
    DrawScope dc(hdc);
    if (!dc)
        return FALSE;
    RECT box = normalised(*dc.dc(), l, t, r, b);
    // The width and height given are those of the whole corner ellipse, so they are halved to
    // radii. They are first held to the box: 40 on a box 30 wide gives a radius of 15, and the
    // corners meet without crossing.
    double rx = std::min(double(dc->scale_x(ew)), double(box.right - box.left)) / 2.0;
    double ry = std::min(double(dc->scale_y(eh)), double(box.bottom - box.top)) / 2.0;
    draw_rounded(*dc.dc(), box, rx, ry, true, [](int, int, bool) { return true; }, true);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
    DrawScope dc(hdc);
    if (!dc)
        return FALSE;
    RECT box = normalised(*dc.dc(), l, t, r, b);
    // Radii of half the box leave no straight sides, which turns the rounded rectangle into an
    // ellipse.
    draw_rounded(*dc.dc(), box, (box.right - box.left) / 2.0, (box.bottom - box.top) / 2.0, true,
                 [](int, int, bool) { return true; }, true);
    return TRUE;
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return arc_shape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return arc_shape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return arc_shape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
    DrawScope dc(hdc);
    if (!dc || !pts || !counts || polys <= 0)
        return FALSE;
    // All the points are gathered before any drawing, so a polygon with fewer than two points
    // makes the call fail with nothing drawn.
    std::vector<std::vector<POINT>> ps;
    for (int k = 0; k < polys; ++k) {
        if (counts[k] < 2)
            return FALSE;
        std::vector<POINT> v;
        for (int i = 0; i < counts[k]; ++i)
            v.push_back(dc->to_surface(pts[i]));
        // The points of all polygons lie one after another in a single array, so the pointer moves
        // on by the number just read.
        pts += counts[k];
        ps.push_back(std::move(v));
    }
    // The polygons are filled together, so where they overlap the DC's fill mode decides, which
    // would be lost by filling them one by one. The outlines come after, to lie on top of the
    // fill.
    fill_polygons(*dc.dc(), ps, dc->st.polyfill);
    PenStroke pen(*dc.dc());
    // The modulo joins the last point to the first, so callers need not repeat the starting point.
    for (auto& v : ps)
        for (std::size_t i = 0; i < v.size(); ++i)
            pen.line(v[i], v[(i + 1) % v.size()]);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int count) {
    // A single polygon is a list of one, so the checks on the count and the pointer are those of
    // PolyPolygon.
    INT n = count;
    return PolyPolygon(dc, pts, &n, 1);
}

} // namespace win
