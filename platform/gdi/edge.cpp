// DrawEdge: the classic three-dimensional borders in the system colours.
#include "gdi/gdi_internal.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/syscolors.h"

namespace win {

using namespace gdi;

namespace {

// Draws a border as up to two nested rings of one-pixel strips, each strip a filled rectangle in a
// system colour. DrawEdge picks the colours and hands a working copy of the rectangle to ring,
// which shrinks it in place, so the inner ring lands inside the outer one and the remainder is the
// middle.
void line_rect(HDC dc, int l, int t, int r, int b, int color) {
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, GetSysColorBrush(color));
}

// One ring of the border: top and left in `tl`, bottom and right in `br`.
// The top-right and bottom-left corner pixels belong to the bottom-right colour.
void ring(HDC dc, RECT& rc, UINT flags, int tl, int br) {
    if (flags & BF_TOP)
        line_rect(dc, rc.left, rc.top, rc.right - 1, rc.top + 1, tl);
    if (flags & BF_LEFT)
        line_rect(dc, rc.left, rc.top, rc.left + 1, rc.bottom - 1, tl);
    if (flags & BF_BOTTOM)
        line_rect(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom, br);
    if (flags & BF_RIGHT)
        line_rect(dc, rc.right - 1, rc.top, rc.right, rc.bottom, br);
    // Shrinking waits until the four strips are drawn, since they share the same bounds. Only
    // drawn sides move: 0,0,10,10 with left and top becomes 1,1,10,10.
    if (flags & BF_LEFT)
        ++rc.left;
    if (flags & BF_TOP)
        ++rc.top;
    if (flags & BF_RIGHT)
        --rc.right;
    if (flags & BF_BOTTOM)
        --rc.bottom;
}

} // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (!dc_of(dc) || !rect)
        return FALSE;
    RECT rc = *rect;
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_MONO) {
        if (outer)
            ring(dc, rc, flags, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        if (inner)
            ring(dc, rc, flags, COLOR_WINDOW, COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        if (outer)
            ring(dc, rc, flags, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        if (inner)
            ring(dc, rc, flags, COLOR_BTNFACE, COLOR_BTNFACE);
    } else {
        bool soft = (flags & BF_SOFT) != 0;
        // Compared as a whole: with both outer bits set neither case matches, and no ring is
        // drawn.
        if (outer == BDR_RAISEDOUTER)
            ring(dc, rc, flags, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else if (outer == BDR_SUNKENOUTER)
            ring(dc, rc, flags, soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        if (inner == BDR_RAISEDINNER)
            ring(dc, rc, flags, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        else if (inner == BDR_SUNKENINNER)
            ring(dc, rc, flags, soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    // Two full rings turn a width of 3 into left 2, right 1, hence the test.
    if ((flags & BF_MIDDLE) && rc.left < rc.right && rc.top < rc.bottom)
        FillRect(dc, &rc, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = rc;
    return TRUE;
}

} // namespace win
