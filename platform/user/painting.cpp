// Update areas and WM_PAINT: invalidation, validation, the choice of the
// next window to paint, BeginPaint/EndPaint, UpdateWindow and RedrawWindow.
#include "user/hooks.h"
#include "user/state.h"

#include "win/gdi_region.h"
#include "win/gdi_surface.h"
#include "win/last_error.h"

#include <algorithm>

namespace win {

namespace user {

namespace {

// Which window paints first: parents before their children, top-level
// windows from the top of the z-order.
HWND find_paint(Window* w) {
    // A hidden window ends the search before its children are looked at, so pending paint inside
    // it waits until the window is shown.
    if (!(w->style & WS_VISIBLE))
        return 0;
    // A frame or an internal paint alone is enough to be chosen, even when the update area is
    // empty.
    if (w->update_pending || w->frame_pending || w->internal_paint)
        return w->hwnd;
    for (HWND c : w->children)
        if (Window* cw = find(c))
            if (HWND h = find_paint(cw))
                return h;
    return 0;
}

// Damage travels down in screen coordinates, and each child turns its own part into client
// coordinates. A child that is hidden or outside the rectangle is skipped with its whole subtree.
// Without all, a child with WS_CLIPCHILDREN still takes damage itself but stops it from going
// deeper.
void invalidate_children(Window* w, const RECT& screen_rect, bool erase, bool frame, bool all) {
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        RECT wr = rect_intersect(window_rect_on_screen(cw), screen_rect);
        if (rect_empty(wr))
            continue;
        RECT cr = rect_intersect(client_rect_on_screen(cw), wr);
        // The frame is damaged only if the hit part of the window sticks out of the hit part of
        // the client area. With a window at (10,10)-(110,110) and its client area at
        // (14,30)-(106,106), damage (20,40)-(50,60) gives equal rectangles and no frame paint,
        // while (0,0)-(50,50) gives (10,10)-(50,50) against (14,30)-(50,50) and marks the frame.
        if (frame && !(cr.left == wr.left && cr.top == wr.top && cr.right == wr.right &&
                       cr.bottom == wr.bottom))
            cw->frame_pending = true;
        if (!rect_empty(cr)) {
            POINT o = client_origin_on_screen(cw);
            RECT local = rect_offset(cr, -o.x, -o.y);
            // The old rectangle counts only while update_pending is set; otherwise the new one
            // replaces it instead of being joined to it.
            cw->update = cw->update_pending ? rect_union(cw->update, local) : local;
            cw->update_pending = true;
            // An erase request sticks until it is served or validated: a later invalidation
            // without erase does not cancel it.
            cw->erase_pending |= erase;
        }
        if (all || !(cw->style & WS_CLIPCHILDREN))
            invalidate_children(cw, screen_rect, erase, frame, all);
    }
}

// Hidden children and those under WS_CLIPCHILDREN are cleared as well, down to the deepest level.
void validate_children(Window* w) {
    for (HWND c : w->children)
        if (Window* cw = find(c)) {
            clear_paint_state(cw);
            validate_children(cw);
        }
}

} // namespace

// This drops the pending frame too, which ValidateRect with a null rectangle leaves in place.
void clear_paint_state(Window* w) {
    w->update_pending = false;
    w->update = {};
    w->erase_pending = false;
    w->frame_pending = false;
    w->internal_paint = false;
}

// The rectangle is in client coordinates, and null stands for the whole window. A window that is
// not really visible records nothing, so whoever shows it must invalidate it after setting
// WS_VISIBLE, as SetWindowPos does.
void invalidate_window(Window* w, const RECT* client_rect, bool erase, bool frame, bool children) {
    if (!really_visible(w))
        return;
    RECT full{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT r = client_rect ? rect_intersect(*client_rect, full) : full;
    if (!rect_empty(r)) {
        w->update = w->update_pending ? rect_union(w->update, r) : r;
        w->update_pending = true;
        w->erase_pending |= erase;
    }
    if (frame)
        w->frame_pending = true;
    if (children || !(w->style & WS_CLIPCHILDREN)) {
        POINT o = client_origin_on_screen(w);
        // With no rectangle the children are hit through the whole window and may have their
        // frames marked; with one, only the clipped client part is passed on and child frames stay
        // as they are.
        RECT screen_rect = client_rect ? rect_offset(r, o.x, o.y) : window_rect_on_screen(w);
        if (!client_rect)
            invalidate_children(w, screen_rect, erase, frame, children);
        else if (!rect_empty(r))
            invalidate_children(w, screen_rect, erase, false, children);
    }
}

void invalidate_screen_rect(const RECT& screen_rect) {
    Window* desk = desktop();
    RECT r = rect_intersect(screen_rect, desk->window);
    if (rect_empty(r))
        return;
    // The screen rectangle is stored without an offset, which relies on the desktop's client
    // origin being the screen origin.
    desk->update = desk->update_pending ? rect_union(desk->update, r) : r;
    desk->update_pending = true;
    desk->erase_pending = true;
    invalidate_children(desk, r, true, true, true);
}

// A window as filter limits the search to its own subtree, -1 finds nothing, and 0 searches the
// top-level windows in order.
HWND next_paint_window(HWND filter) {
    if (filter && filter != static_cast<HWND>(-1)) {
        Window* w = find(filter);
        return w && really_visible(w) ? find_paint(w) : 0;
    }
    if (filter == static_cast<HWND>(-1))
        return 0;
    Window* desk = desktop();
    for (HWND h : desk->children)
        if (Window* w = find(h))
            if (HWND p = find_paint(w))
                return p;
    // The desktop is the exception to parents first: it paints once no top-level window or
    // descendant has anything pending.
    if (desk->update_pending || desk->frame_pending)
        return desk->hwnd;
    return 0;
}

} // namespace user

using namespace user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // The whole screen.
        invalidate_screen_rect(desktop()->window);
        return TRUE;
    }
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    invalidate_window(w, rect, erase != FALSE, false, false);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    // The update area is one rectangle: a region adds its bounding box.
    RECT box;
    // An empty region still returns a positive code, with an empty box that adds nothing. A null
    // region or a failed call falls through to the whole client area.
    if (region && GetRgnBox(region, &box) > 0)
        return InvalidateRect(hwnd, &box, erase);
    return InvalidateRect(hwnd, nullptr, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = hwnd ? checked(hwnd) : desktop();
    if (!w)
        return FALSE;
    // The pending frame survives here; RedrawWindow clears it separately for RDW_NOFRAME.
    if (!rect) {
        w->update_pending = false;
        w->update = {};
        w->erase_pending = false;
        w->internal_paint = false;
        return TRUE;
    }
    if (!w->update_pending)
        return TRUE;
    // Validating part of the one rectangle trims it where a side is covered.
    RECT u = w->update, x = rect_intersect(u, *rect);
    if (rect_empty(x))
        return TRUE;
    // Only a cut that leaves one rectangle is made. From (0,0)-(100,100), validating
    // (0,0)-(100,40) leaves (0,40)-(100,100), but (0,30)-(100,60) would leave two pieces, so the
    // area stays whole and some pixels are painted again. Full cover moves the top down to the
    // bottom, and the empty result is cleared below.
    if (x.left <= u.left && x.right >= u.right) {
        if (x.top <= u.top)
            u.top = x.bottom;
        else if (x.bottom >= u.bottom)
            u.bottom = x.top;
    } else if (x.top <= u.top && x.bottom >= u.bottom) {
        if (x.left <= u.left)
            u.left = x.right;
        else if (x.right >= u.right)
            u.right = x.left;
    }
    if (rect_empty(u)) {
        w->update_pending = false;
        w->update = {};
        w->erase_pending = false;
    } else {
        w->update = u;
    }
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
    RECT box;
    if (region && GetRgnBox(region, &box) > 0)
        return ValidateRect(hwnd, &box);
    return ValidateRect(hwnd, nullptr);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update_pending ? w->update : RECT{0, 0, 0, 0};
    if (erase && w->update_pending && w->erase_pending) {
        HDC dc = GetDC(hwnd);
        // A zero answer means that the background was not erased, so the flag stays set and
        // BeginPaint will ask again.
        w->erase_pending = SendMessageA(hwnd, WM_ERASEBKGND, dc, 0) == 0;
        ReleaseDC(hwnd, dc);
    }
    return w->update_pending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    // Nothing is invalidated here: only windows that already have something pending get WM_PAINT.
    return RedrawWindow(hwnd, nullptr, 0, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    Window* w = hwnd ? checked(hwnd) : desktop();
    if (!w)
        return FALSE;
    hwnd = w->hwnd;
    const RECT* r = region ? nullptr : rect;
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN, and with neither flag WS_CLIPCHILDREN decides. The
    // result steers validation and the immediate paint below.
    bool children = (flags & RDW_ALLCHILDREN) ||
                    (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_INVALIDATE) {
        invalidate_window(w, r, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0,
                          (flags & RDW_ALLCHILDREN) != 0);
        if (flags & RDW_INTERNALPAINT)
            w->internal_paint = true;
    } else if (flags & RDW_VALIDATE) {
        ValidateRect(hwnd, r);
        if (flags & RDW_NOFRAME)
            w->frame_pending = false;
        if (flags & RDW_NOINTERNALPAINT)
            w->internal_paint = false;
        if (children && !r)
            validate_children(w);
    } else if (flags & RDW_INTERNALPAINT) {
        w->internal_paint = true;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // Paint the window, then its children, at once.
        std::vector<HWND> order{hwnd};
        if (children) {
            // The list grows while it is walked, level by level, so it is indexed: push_back may
            // move the elements and would break an iterator. It holds handles because a WM_PAINT
            // handler can destroy windows further on, and each one is looked up again before use.
            for (std::size_t i = 0; i < order.size(); ++i)
                if (Window* o = find(order[i]))
                    for (HWND c : o->children)
                        order.push_back(c);
        }
        for (HWND h : order) {
            Window* o = find(h);
            if (o && really_visible(o) && (o->update_pending || o->frame_pending || o->internal_paint)) {
                // Cleared before sending, so that a handler that never calls BeginPaint does not
                // leave the window asking for the same internal paint again.
                o->internal_paint = false;
                SendMessageA(h, WM_PAINT, 0, 0);
            }
        }
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = checked(hwnd);
    if (!w || !ps) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The frame goes first, with its flag cleared before the message so that a new request made by
    // the handler is kept. The handler may also destroy the window, hence the new lookup.
    if (w->frame_pending) {
        w->frame_pending = false;
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = find(hwnd)))
            return 0;
    }
    RECT full{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // The window may have shrunk since it was invalidated: an update of (0,0)-(200,100) in a 150
    // by 80 client area paints (0,0)-(150,80).
    RECT paint = w->update_pending ? rect_intersect(w->update, full) : RECT{0, 0, 0, 0};
    bool erase = w->erase_pending;
    // The state is copied and cleared before WM_ERASEBKGND is sent, so an invalidation made during
    // erasing or painting starts a new update area instead of being lost.
    w->update_pending = false;
    w->update = {};
    w->erase_pending = false;
    w->internal_paint = false;
    if (hooks().hide_caret)
        hooks().hide_caret(hwnd);
    HDC dc = paint_dc(w, paint);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = paint;
    ps->fErase = FALSE;
    // fErase is TRUE only when an erase was due and the handler declined it, which leaves the
    // background to the painting code.
    if (erase && !rect_empty(paint) && dc)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    if (ps->hdc)
        release_window_dc(ps->hdc);
    // The window may have been destroyed while it painted; its DC is released either way, but the
    // caret returns only to a living window.
    if (hooks().show_caret && IsWindow(hwnd))
        hooks().show_caret(hwnd);
    return TRUE;
}

} // namespace win
