/*
 * Does set arithmetic on pixels by cutting the plane into a grid along every rectangle edge and
 * testing one point in each cell. Both from_rects and combine gather the edges with coords and
 * pass build a membership test based on covers; build then joins the cells that are in into bands.
 * Shortcuts return an input or an empty set where the answer is plain. The outcome is the same
 * list for the same pixels, however they were put together, and operator== depends on that. Empty
 * rectangles must stay out of the list, since empty() looks at nothing but its size.
 */
#include "gdi/region_set.h"

#include <algorithm>

namespace win::gdi {

RectSet::RectSet(const RECT& r) {
    if (!rect_empty(r))
        rects_.push_back(r);
}

namespace {

// Membership of the cell [x0,x1) x [y0,y1) in a rectangle list.
bool covers(const std::vector<RECT>& rs, int x, int y) {
    for (const RECT& r : rs)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Builds banded rectangles from a predicate over the cells of the grid
// spanned by the coordinates xs and ys (each cell wholly in or out).
template <class In>
std::vector<RECT> build(std::vector<int> xs, std::vector<int> ys, In in) {
    // Sorted coordinates without duplicates make each neighbouring pair a cell with some width and
    // height.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    std::vector<RECT> prev; // the previous band, to merge identical bands
    std::size_t prev_start = 0;
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<RECT> band;
        int cy = ys[j];
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            // The top-left corner speaks for the whole cell, because no rectangle edge runs
            // through the inside of one.
            if (!in(xs[i], cy))
                continue;
            // Cells that touch within a band become one rectangle, so a band holds the longest
            // possible runs.
            if (!band.empty() && band.back().right == xs[i])
                band.back().right = xs[i + 1];
            else
                band.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
        }
        // Two touching bands with the same runs are joined. Boxes (0, 0, 10, 10) and (0, 10, 10,
        // 20) give two bands of 0 to 10, which end as the single rectangle (0, 0, 10, 20).
        bool same = !prev.empty() && prev.size() == band.size() && prev.front().bottom == ys[j];
        for (std::size_t k = 0; same && k < band.size(); ++k)
            same = band[k].left == prev[k].left && band[k].right == prev[k].right;
        if (same) {
            for (std::size_t k = 0; k < band.size(); ++k) {
                // The previous band is the tail of the output, starting at prev_start, so its
                // rectangles can be lengthened in place. The copy in prev must grow with them for
                // the next comparison.
                out[prev_start + k].bottom = ys[j + 1];
                prev[k].bottom = ys[j + 1];
            }
        } else {
            prev_start = out.size();
            out.insert(out.end(), band.begin(), band.end());
            prev = band;
        }
    }
    return out;
}

void coords(const std::vector<RECT>& rs, std::vector<int>& xs, std::vector<int>& ys) {
    for (const RECT& r : rs) {
        xs.push_back(r.left);
        xs.push_back(r.right);
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
}

} // namespace

RectSet RectSet::from_rects(const std::vector<RECT>& rects) {
    std::vector<RECT> valid;
    for (const RECT& r : rects)
        if (!rect_empty(r))
            valid.push_back(r);
    RectSet s;
    if (valid.size() == 1) {
        s.rects_ = valid;
        return s;
    }
    std::vector<int> xs, ys;
    coords(valid, xs, ys);
    s.rects_ = build(xs, ys, [&](int x, int y) { return covers(valid, x, y); });
    return s;
}

RectSet RectSet::combine(const RectSet& a, const RectSet& b, Op op) {
    RectSet s;
    if (op == Op::And && (a.empty() || b.empty()))
        return s;
    if (op == Op::Diff && b.empty())
        return a;
    if (op != Op::And && op != Op::Diff && a.empty())
        return b;
    if (op != Op::And && b.empty())
        return a;
    std::vector<int> xs, ys;
    coords(a.rects_, xs, ys);
    coords(b.rects_, xs, ys);
    // For Xor of 0 to 10 and 5 to 15 in the same rows, the grid columns are 0, 5, 10 and 15; the
    // middle cell is in both and drops out, leaving 0 to 5 and 10 to 15.
    s.rects_ = build(xs, ys, [&](int x, int y) {
        bool ia = covers(a.rects_, x, y), ib = covers(b.rects_, x, y);
        switch (op) {
        case Op::And: return ia && ib;
        case Op::Or: return ia || ib;
        case Op::Xor: return ia != ib;
        case Op::Diff: return ia && !ib;
        }
        return false;
    });
    return s;
}

RECT RectSet::bounds() const {
    if (rects_.empty())
        return RECT{0, 0, 0, 0};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool RectSet::contains(int x, int y) const { return covers(rects_, x, y); }

bool RectSet::intersects(const RECT& r) const {
    for (const RECT& q : rects_)
        if (!rect_empty(rect_intersect(q, r)))
            return true;
    return false;
}

void RectSet::offset(int dx, int dy) {
    // Moving all rectangles by the same amount keeps their order and bands, so no rebuild is
    // needed.
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool RectSet::operator==(const RectSet& o) const {
    if (rects_.size() != o.rects_.size())
        return false;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const RECT &p = rects_[i], &q = o.rects_[i];
        if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom)
            return false;
    }
    return true;
}

} // namespace win::gdi
