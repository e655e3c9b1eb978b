// Mouse tracking of the SCROLLBAR control. A press on an arrow or in the
// shaft sends SB_LINE* or SB_PAGE* at once, then again after a first delay
// and at each repeat while the button is held and the pointer is still on
// that part (the shaft stops once the thumb has reached the pointer). A press
// on the thumb drags it: SB_THUMBTRACK at each new position, SB_THUMBPOSITION
// at the release; the pointer straying far from the bar puts the thumb back
// where it started. Every action ends with SB_ENDSCROLL at the release.
#include "user/controls/scrollbar_control.h"

#include "win/user.h"

#include <cstdlib>

namespace win::user {

namespace {

WORD code_of(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

bool arrow_disabled(const ScrollBarControl& c, ScrollPart part) {
    return (part == ScrollPart::LineUp && (c.sb.disabled_arrows & scroll_disable_up)) ||
           (part == ScrollPart::LineDown && (c.sb.disabled_arrows & scroll_disable_down));
}

// Near enough to the bar for the drag to hold: eight thicknesses across the
// bar, two beyond its ends.
bool near_bar(const ScrollGeometry& g, POINT p) {
    RECT r = g.bar;
    int thick = g.vertical ? r.right - r.left : r.bottom - r.top;
    int across = thick * 8, along = thick * 2;
    if (g.vertical)
        r = {r.left - across, r.top - along, r.right + across, r.bottom + along};
    else
        r = {r.left - along, r.top - across, r.right + along, r.bottom + across};
    return rect_contains(r, p);
}

void finish(HWND hwnd, ScrollBarControl& c) {
    c.pressed = ScrollPart::None;
    c.inside = false;
    c.sb.tracking = false;
    KillTimer(hwnd, scrollbar_repeat_timer);
}

} // namespace

void scrollbar_press(HWND hwnd, POINT p) {
    ScrollBarControl* c = scrollbar_of(hwnd);
    if (!c || c->pressed != ScrollPart::None || !IsWindowEnabled(hwnd))
        return;
    ScrollGeometry g = scrollbar_geometry(hwnd, *c);
    ScrollPart part = scroll_hit(g, p);
    if (part == ScrollPart::None || arrow_disabled(*c, part))
        return;
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP)
        SetFocus(hwnd);
    if (!(c = scrollbar_of(hwnd)))
        return;
    SetCapture(hwnd);
    c->pressed = part;
    c->inside = true;
    c->pointer = p;
    if (part == ScrollPart::Thumb) {
        int start = g.vertical ? g.thumb.top : g.thumb.left;
        c->grab = (g.vertical ? p.y : p.x) - start;
        c->start_pos = c->sb.pos;
        c->sb.track = c->sb.pos;
        c->sb.tracking = true;
        scrollbar_redraw(hwnd);
        return;
    }
    scrollbar_redraw(hwnd);
    SetTimer(hwnd, scrollbar_repeat_timer, scrollbar_first_delay, nullptr);
    scrollbar_notify(hwnd, code_of(part));
}

void scrollbar_move(HWND hwnd, POINT p) {
    ScrollBarControl* c = scrollbar_of(hwnd);
    if (!c || c->pressed == ScrollPart::None)
        return;
    c->pointer = p;
    ScrollGeometry g = scrollbar_geometry(hwnd, *c);
    if (c->pressed == ScrollPart::Thumb) {
        int pos = near_bar(g, p) ? scroll_pos_at(g, c->sb, (g.vertical ? p.y : p.x) - c->grab) : c->start_pos;
        if (pos == c->sb.track)
            return;
        c->sb.track = pos;
        scrollbar_redraw(hwnd);
        scrollbar_notify(hwnd, SB_THUMBTRACK, pos);
        return;
    }
    bool inside = scroll_hit(g, p) == c->pressed;
    if (inside != c->inside) {
        c->inside = inside;
        scrollbar_redraw(hwnd);
    }
}

void scrollbar_repeat(HWND hwnd) {
    ScrollBarControl* c = scrollbar_of(hwnd);
    if (!c || c->pressed == ScrollPart::None || c->pressed == ScrollPart::Thumb) {
        KillTimer(hwnd, scrollbar_repeat_timer);
        return;
    }
    SetTimer(hwnd, scrollbar_repeat_timer, scrollbar_repeat_delay, nullptr);
    // The parent may have moved the thumb: the part under the pointer is
    // looked at again.
    ScrollPart under = scroll_hit(scrollbar_geometry(hwnd, *c), c->pointer);
    bool inside = under == c->pressed;
    if (inside != c->inside) {
        c->inside = inside;
        scrollbar_redraw(hwnd);
    }
    if (inside)
        scrollbar_notify(hwnd, code_of(c->pressed));
}

void scrollbar_release(HWND hwnd) {
    ScrollBarControl* c = scrollbar_of(hwnd);
    if (!c || c->pressed == ScrollPart::None)
        return;
    bool thumb = c->pressed == ScrollPart::Thumb;
    int track = c->sb.track;
    finish(hwnd, *c);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (thumb)
        scrollbar_notify(hwnd, SB_THUMBPOSITION, track);
    scrollbar_notify(hwnd, SB_ENDSCROLL);
    if (IsWindow(hwnd))
        scrollbar_redraw(hwnd);
}

void scrollbar_cancel(HWND hwnd) {
    ScrollBarControl* c = scrollbar_of(hwnd);
    if (!c || c->pressed == ScrollPart::None)
        return;
    finish(hwnd, *c);
    scrollbar_notify(hwnd, SB_ENDSCROLL);
    if (IsWindow(hwnd))
        scrollbar_redraw(hwnd);
}

} // namespace win::user
