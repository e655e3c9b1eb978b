// Window scroll bars (SB_HORZ, SB_VERT) with range, position and page; a bar
// that shows or hides changes the client area. SB_CTL goes to the control as
// SBM_* messages. ScrollWindow(Ex) moves the client pixels on the screen.
#include "user/scroll_bar_parts.h"
#include "user/state.h"

#include "win/gdi_region.h"
#include "win/gdi_surface.h"
#include "win/last_error.h"

#include <algorithm>

namespace win {

using namespace user;

namespace {

// Answers nullptr for SB_CTL, SB_BOTH and unknown values, which the callers must test before use.
ScrollBar* bar_of(Window* w, int bar) {
    if (bar == SB_HORZ)
        return &w->hscroll;
    if (bar == SB_VERT)
        return &w->vscroll;
    return nullptr;
}

// Shows or hides window scroll bars: the style bits follow, and the frame
// is recalculated (WM_NCCALCSIZE, then WM_SIZE when the client changed).
void show_bars(Window* w, bool h, bool v, bool show) {
    bool changed = false;
    if (h && w->hscroll.shown != show)
        w->hscroll.shown = show, changed = true;
    if (v && w->vscroll.shown != show)
        w->vscroll.shown = show, changed = true;
    // Leaving early spares the frame recalculation when a call repeats the present visibility, as
    // a plain range update usually does.
    if (!changed)
        return;
    // Both bits are rebuilt from the shown flags, so the bar that was not asked about keeps its
    // state.
    w->style = (w->style & ~(WS_HSCROLL | WS_VSCROLL)) | (w->hscroll.shown ? WS_HSCROLL : 0) |
               (w->vscroll.shown ? WS_VSCROLL : 0);
    // Nothing moves or changes order here; SWP_FRAMECHANGED alone makes the frame be worked out
    // again. This can run the window procedure, so callers must not rely on w afterwards.
    SetWindowPos(w->hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    Window* w = checked(hwnd);
    if (!w || !info)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    ScrollBar* sb = bar_of(w, bar);
    if (!sb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The clamped position is kept in a local because sb belongs to the window, which may not
    // outlive show_bars.
    int pos = apply_scroll_info(*sb, *info);
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // A bar with nothing to scroll, such as 0 to 100 with page 101, is hidden unless
        // SIF_DISABLENOSCROLL asks for it to stay. A change of position alone never gets here, so
        // it leaves the visibility as it was.
        bool show = scroll_range_valid(*sb) || (info->fMask & SIF_DISABLENOSCROLL);
        show_bars(w, bar == SB_HORZ, bar == SB_VERT, show);
    }
    // Looked up again, since the messages sent by show_bars may have destroyed the window.
    if (redraw && (w = find(hwnd)))
        invalidate_window(w, nullptr, false, true, false);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    Window* w = checked(hwnd);
    if (!w || !info)
        return FALSE;
    if (bar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    ScrollBar* sb = bar_of(w, bar);
    if (!sb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return read_scroll_info(*sb, *info) ? TRUE : FALSE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    ScrollBar* sb = bar_of(w, bar);
    if (!sb)
        return 0;
    // Read before the change, because SetScrollInfo answers the new position while this function
    // owes the old one.
    int old = sb->pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
    // Any failure reads as 0, which cannot be told from a real position 0.
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (bar == SB_CTL) {
        // The message answers the old position: success is a window that
        // answers the range back, as only scroll bars do.
        if (!checked(hwnd))
            return FALSE;
        SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min), max);
        int lo = 0, hi = 0;
        return SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi)) != 0;
    }
    // Page and position are not in the mask, but the position is still clamped to the new range
    // and the bar may show or hide as a result.
    SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
    // The handle is checked first, so bar_of gets a live window; a bar it does not know answers
    // FALSE without reaching SetScrollInfo.
    return checked(hwnd) && bar_of(find(hwnd), bar) ? (SetScrollInfo(hwnd, bar, &si, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    Window* w = checked(hwnd);
    if (!w || !min || !max)
        return FALSE;
    if (bar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max)) != 0;
    ScrollBar* sb = bar_of(w, bar);
    if (!sb)
        return FALSE;
    *min = sb->min;
    *max = sb->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Testing against the opposite bar lets SB_BOTH select the two at once.
    show_bars(w, bar != SB_VERT, bar != SB_HORZ, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    if (bar == static_cast<UINT>(SB_CTL))
        return SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0) != 0;
    if (bar != static_cast<UINT>(SB_HORZ) && bar != static_cast<UINT>(SB_VERT) && bar != static_cast<UINT>(SB_BOTH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // TRUE when an arrow changed state.
    bool changed = false;
    // The bar that was not asked for stands as nullptr in the list and is skipped; SB_BOTH leaves
    // both in.
    for (ScrollBar* sb : {bar != static_cast<UINT>(SB_VERT) ? &w->hscroll : nullptr,
                          bar != static_cast<UINT>(SB_HORZ) ? &w->vscroll : nullptr})
        if (sb && sb->disabled_arrows != (arrows & 3)) {
            // The two low bits match scroll_disable_up and scroll_disable_down. With both set,
            // scroll_geometry also gives the bar no thumb.
            sb->disabled_arrows = arrows & 3;
            changed = true;
        }
    if (changed)
        invalidate_window(w, nullptr, false, true, false);
    return changed ? TRUE : FALSE;
}

// Moves the pixels of the scrolled area, works out the strip they leave behind, shifts the pending
// update and, if asked, the children, then invalidates and reports that strip. The rectangles are
// in client coordinates; the origin o is added just where the screen is read or written.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
                   RECT* update_rect, UINT flags) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT src = scroll ? rect_intersect(*scroll, client) : client;
    RECT lim = clip ? rect_intersect(*clip, client) : client;
    // Pixels take part if they lie in both the scroll and the clip rectangle; a missing one stands
    // for the whole client area.
    RECT area = rect_intersect(src, lim);
    POINT o = client_origin_on_screen(w);

    // Move the pixels that are on the screen, through a copy.
    if (!rect_empty(area) && really_visible(w)) {
        Surface& screen = virtual_screen();
        int aw = area.right - area.left, ah = area.bottom - area.top;
        // Source and destination usually overlap, so moving in place would read pixels that were
        // already overwritten.
        std::vector<std::uint32_t> copy(static_cast<std::size_t>(aw) * ah);
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x)
                copy[static_cast<std::size_t>(y) * aw + x] = screen.pixel(o.x + area.left + x, o.y + area.top + y);
        std::vector<RECT> vis = visible_rects(w, true);
        // The destination is cut to the clip again, since the shift may carry pixels out of it.
        RECT dst = rect_intersect(rect_offset(area, dx, dy), lim);
        for (int y = dst.top; y < dst.bottom; ++y)
            for (int x = dst.left; x < dst.right; ++x) {
                POINT sp{o.x + x, o.y + y};
                // Each target pixel is tested against the visible parts, so nothing is drawn over
                // windows that cover this one.
                bool on = std::any_of(vis.begin(), vis.end(), [&](const RECT& r) { return rect_contains(r, sp); });
                if (on)
                    screen.set_pixel(sp.x, sp.y,
                                     copy[static_cast<std::size_t>(y - dy - area.top) * aw + (x - dx - area.left)]);
            }
    }
    // What the move uncovered (as one rectangle).
    RECT uncovered{0, 0, 0, 0};
    // The strip lies on the side the pixels moved away from: area 0,0,100,50 with dy -10 leaves
    // 0,40,100,50. The min and max stop it at the area's edge when the shift is larger than the
    // area. With dx 5 as well, the strip 0,0,5,50 joins it and the single rectangle grows to the
    // whole area.
    if (!rect_empty(area)) {
        if (dx > 0)
            uncovered = rect_union(uncovered, {area.left, area.top, std::min(area.right, area.left + dx), area.bottom});
        else if (dx < 0)
            uncovered = rect_union(uncovered, {std::max(area.left, area.right + dx), area.top, area.right, area.bottom});
        if (dy > 0)
            uncovered = rect_union(uncovered, {area.left, area.top, area.right, std::min(area.bottom, area.top + dy)});
        else if (dy < 0)
            uncovered = rect_union(uncovered, {area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom});
    }
    // When the whole client scrolls, the pixels still waiting for WM_PAINT have moved too, so
    // their rectangle has to follow them.
    if (w->update_pending)
        w->update = rect_intersect(rect_offset(w->update, dx, dy), client);
    if (flags & SW_SCROLLCHILDREN) {
        // A copy of the list, because SetWindowPos can run window procedures that create, destroy
        // or reorder children. Each handle is looked up again for the same reason.
        std::vector<HWND> children = w->children;
        for (HWND c : children)
            if (Window* cw = find(c); cw && (!scroll || !rect_empty(rect_intersect(cw->window, src))))
                SetWindowPos(c, 0, cw->window.left + dx, cw->window.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // Moving the children may have destroyed this window, hence the new lookup before w is used.
    if ((flags & SW_INVALIDATE) && !rect_empty(uncovered) && (w = find(hwnd)))
        invalidate_window(w, &uncovered, (flags & SW_ERASE) != 0, false, (flags & SW_SCROLLCHILDREN) != 0);
    // Both outputs are filled whatever the flags say, and with an empty rectangle when nothing was
    // uncovered.
    if (update_rect)
        *update_rect = uncovered;
    if (update_region)
        SetRectRgn(update_region, uncovered.left, uncovered.top, uncovered.right, uncovered.bottom);
    return rect_empty(uncovered) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    // Children move along only when the whole client scrolls. NULLREGION is not zero, so a scroll
    // that uncovers nothing still answers TRUE, and a bad handle gives FALSE.
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}

} // namespace win
