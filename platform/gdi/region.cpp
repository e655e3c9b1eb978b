// Regions and the clip of a DC.
#include "gdi/gdi_internal.h"
#include "win/gdi_draw.h"
#include "win/gdi_region.h"
#include "win/last_error.h"

#include <algorithm>

namespace win {

using namespace gdi;

namespace {

// One rectangle is simple and two or more are complex. This relies on RectSet merging what it can,
// so that a plain box is not held as several pieces.
int kind_of(const RectSet& s) {
    return s.empty() ? NULLREGION : s.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Puts the corners in order, so callers may pass them swapped: (10, 20, 5, 8) becomes (5, 8, 10,
// 20). Without it RectSet would take such a box as empty.
RECT norm(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The DC's whole surface in device coordinates: the clip a DC has before one
// is set. The visible part of a window DC is applied apart from it, so that a
// clip survives the window's moves.
RectSet dc_extent(Dc& dc) {
    Surface* s = dc.target();
    if (!s)
        return RectSet();
    RectSet all(RECT{0, 0, s->width, s->height});
    // Surface coordinates less the origin give device coordinates. With the origin at (30, 40), a
    // 640 by 480 surface spans (-30, -40) to (610, 440).
    all.offset(-dc.origin.x, -dc.origin.y);
    return all;
}

// RGN_COPY has no counterpart here and would fall into Diff, so callers deal with it, and with
// modes out of range, before they call.
RectSet::Op op_of(int mode) {
    switch (mode) {
    case RGN_AND: return RectSet::Op::And;
    case RGN_OR: return RectSet::Op::Or;
    case RGN_XOR: return RectSet::Op::Xor;
    default: return RectSet::Op::Diff;
    }
}

// The clip in device coordinates as it now is (the whole extent when unset).
RectSet current_clip(Dc& dc) { return dc.st.clip ? *dc.st.clip : dc_extent(dc); }

int set_clip(Dc& dc, RectSet s) {
    // The kind has to be taken before the set is moved into the DC, as the moved-from set can no
    // longer be relied on. clip_changed() must follow the store so that the DC takes notice of the
    // new clip.
    int k = kind_of(s);
    dc.st.clip = std::move(s);
    dc.clip_changed();
    return k;
}

// The mapping can flip an axis, so the mapped corners are put in order again.
RECT logical_to_device(const Dc& dc, int l, int t, int r, int b) {
    POINT a = dc.to_device(POINT{l, t}), c = dc.to_device(POINT{r, b});
    return norm(a.x, a.y, c.x, c.y);
}

} // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
    auto rg = std::make_unique<Region>();
    rg->set = RectSet(norm(l, t, r, b));
    return objects().add(std::move(rg));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    Region* rg = region_of(h);
    if (!rg)
        return FALSE;
    rg->set = RectSet(norm(l, t, r, b));
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int op) {
    Region *d = region_of(dst), *ra = region_of(a), *rb = region_of(b);
    // The second source is not needed for RGN_COPY and may then be null. The range check also
    // keeps op_of from being given an unknown mode.
    if (!d || !ra || (op != RGN_COPY && !rb) || op < RGN_AND || op > RGN_COPY) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // The result is complete before it is assigned, so dst may be the same region as a or b.
    d->set = op == RGN_COPY ? ra->set : RectSet::combine(ra->set, rb->set, op_of(op));
    return kind_of(d->set);
}

int OffsetRgn(HRGN h, int dx, int dy) {
    Region* rg = region_of(h);
    if (!rg)
        return ERROR;
    rg->set.offset(dx, dy);
    return kind_of(rg->set);
}

int GetRgnBox(HRGN h, RECT* box) {
    Region* rg = region_of(h);
    if (!rg)
        return ERROR;
    // The box is optional; a caller may want just the kind. An empty region gives a box of zeros.
    if (box)
        *box = rg->set.bounds();
    return kind_of(rg->set);
}

BOOL PtInRegion(HRGN h, int x, int y) {
    Region* rg = region_of(h);
    return rg && rg->set.contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* r) {
    Region* rg = region_of(h);
    return rg && r && rg->set.intersects(norm(r->left, r->top, r->right, r->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region *ra = region_of(a), *rb = region_of(b);
    // Comparing the lists is enough, because equal sets of pixels have the same banded rectangles.
    // Two empty regions are equal.
    return ra && rb && ra->set == rb->set;
}

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH brush) {
    Region* rg = region_of(h);
    if (!rg)
        return FALSE;
    BOOL ok = TRUE;
    // A failed rectangle does not stop the loop, but it makes the result FALSE. An empty region
    // draws nothing and succeeds.
    for (const RECT& r : rg->set.rects())
        ok &= FillRect(hdc, &r, brush) ? 1 : 0;
    return ok;
}

BOOL PaintRgn(HDC hdc, HRGN h) {
    Dc* dc = dc_of(hdc);
    return dc ? FillRgn(hdc, h, dc->st.brush) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN h) {
    Region* rg = region_of(h);
    if (!rg)
        return FALSE;
    // The rectangles of a set do not overlap, which matters here: a pixel inverted twice would
    // look untouched.
    for (const RECT& r : rg->set.rects())
        InvertRect(hdc, &r);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH brush, int w, int hh) {
    Region* rg = region_of(h);
    if (!rg || w < 1 || hh < 1)
        return FALSE;
    // The frame is the region less the region shrunk by w and h.
    RectSet inner = rg->set;
    // Moving the region right, left, down and up and keeping what all the copies share takes w off
    // the sides and hh off the top and bottom. For a box spanning 0 to 10 and w = 2, the copies
    // span 2 to 12 and -2 to 8, so 2 to 8 is left and the frame is 0 to 2 and 8 to 10.
    for (int k = 0; k < 4; ++k) {
        RectSet moved = rg->set;
        moved.offset(k == 0 ? w : k == 1 ? -w : 0, k == 2 ? hh : k == 3 ? -hh : 0);
        inner = RectSet::combine(inner, moved, RectSet::Op::And);
    }
    RectSet frame = RectSet::combine(rg->set, inner, RectSet::Op::Diff);
    for (const RECT& r : frame.rects())
        FillRect(hdc, &r, brush);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN h, int mode) {
    Dc* dc = dc_of(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    Region* rg = region_of(h);
    if (!rg) {
        // A null region is accepted only with RGN_COPY, where it removes the clip. A handle that
        // is not null but names no region is an error in every mode.
        if (mode != RGN_COPY || h) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->st.clip.reset();
        dc->clip_changed();
        return kind_of(dc_extent(*dc));
    }
    // The set is copied into the DC, so later changes to the region leave the clip alone.
    if (mode == RGN_COPY)
        return set_clip(*dc, rg->set);
    if (mode < RGN_AND || mode > RGN_DIFF)
        return ERROR;
    return set_clip(*dc, RectSet::combine(current_clip(*dc), rg->set, op_of(mode)));
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return ERROR;
    // The rectangle arrives in logical coordinates while the clip is held in device coordinates,
    // so it is mapped before the two are combined.
    RectSet cut(logical_to_device(*dc, l, t, r, b));
    return set_clip(*dc, RectSet::combine(current_clip(*dc), cut, RectSet::Op::Diff));
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return ERROR;
    RectSet keep(logical_to_device(*dc, l, t, r, b));
    return set_clip(*dc, RectSet::combine(current_clip(*dc), keep, RectSet::Op::And));
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return ERROR;
    // With no clip set there is nothing to move, and the DC stays without one instead of getting a
    // shifted copy of its extent.
    if (!dc->st.clip)
        return kind_of(dc_extent(*dc));
    RectSet s = *dc->st.clip;
    // The distances are scaled to device size and then given the sign of dx and dy.
    s.offset(dc->scale_x(dx) * (dx < 0 ? -1 : 1), dc->scale_y(dy) * (dy < 0 ? -1 : 1));
    return set_clip(*dc, std::move(s));
}

int GetClipBox(HDC hdc, RECT* box) {
    Dc* dc = dc_of(hdc);
    if (!dc || !box)
        return ERROR;
    // These rectangles are in surface coordinates. Rebuilding them as a set gives both the bounds
    // and the kind; the origin is then taken off before mapping back to logical coordinates.
    RectSet s = RectSet::from_rects(dc->clip_rects());
    RECT b = s.bounds();
    if (s.empty()) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    POINT a = dc->to_logical(POINT{b.left - dc->origin.x, b.top - dc->origin.y});
    POINT c = dc->to_logical(POINT{b.right - dc->origin.x, b.bottom - dc->origin.y});
    *box = norm(a.x, a.y, c.x, c.y);
    return kind_of(s);
}

int GetClipRgn(HDC hdc, HRGN h) {
    Dc* dc = dc_of(hdc);
    Region* rg = region_of(h);
    if (!dc || !rg)
        return -1;
    // Just the clip set on the DC is reported, not its visible part. Zero means none is set, and
    // the region is then left as it was; -1 is kept for bad handles.
    if (!dc->st.clip)
        return 0;
    rg->set = *dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    Dc* dc = dc_of(hdc);
    if (!dc)
        return FALSE;
    POINT p = dc->to_surface(POINT{x, y});
    for (const RECT& c : dc->clip_rects())
        if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom)
            return TRUE;
    return FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* r) {
    Dc* dc = dc_of(hdc);
    if (!dc || !r)
        return FALSE;
    RECT s = dc->rect_to_surface(r->left, r->top, r->right, r->bottom);
    // One shared pixel is enough; the rectangle need not be wholly visible. Edges that merely
    // touch do not count.
    for (const RECT& c : dc->clip_rects())
        if (!rect_empty(rect_intersect(c, s)))
            return TRUE;
    return FALSE;
}

} // namespace win
