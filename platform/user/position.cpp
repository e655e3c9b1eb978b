// Showing, moving, sizing and z-order: ShowWindow with its states,
// SetWindowPos and its messages, deferred positioning, rectangles and
// coordinate mapping.
#include "user/state.h"

#include "layer/handle_table.h"
#include "win/last_error.h"

#include <algorithm>
#include <unordered_map>

namespace win {

namespace user {

namespace {

// Requests are kept in the order in which windows were first added, with one entry per window.
struct DeferList {
    std::vector<WINDOWPOS> items;
};
// A list lives from BeginDeferWindowPos until EndDeferWindowPos takes it or a failed
// DeferWindowPos erases it.
std::unordered_map<HDWP, DeferList>& defer_lists() {
    static std::unordered_map<HDWP, DeferList> lists;
    return lists;
}

bool restore_to_maximized(const Window* w) { return w->restore_max; }

// The rectangle starts at (0,0), in the coordinates that the parent's children use. A window
// without a parent, or directly under the desktop, gets the screen size.
RECT parent_client_size(const Window* w) {
    Window* p = find(w->parent);
    if (!p || p->hwnd == state().desktop)
        return {0, 0, state().screen_cx, state().screen_cy};
    return {0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
}

// The borders are pushed outside the parent's area. With an 800 by 600 area and a left inset of 4,
// the default is 808 by 608 at (-4,-4), giving (-4,-4)-(804,604). The left inset serves for both
// directions, so a caption does not count as border.
RECT maximized_rect(Window* w) {
    RECT area = parent_client_size(w);
    RECT in = frame_insets(w->style & ~(WS_HSCROLL | WS_VSCROLL), w->ex_style, false);
    int fx = in.left, fy = in.left;
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {area.right + 2 * fx, area.bottom + 2 * fy};
    mmi.ptMaxPosition = {-fx, -fy};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // The window may change these defaults, but only the maximum size and position are read back.
    // The result comes from mmi alone, as the handler may have destroyed the window.
    SendMessageA(w->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
            mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

// Iconic windows line up from the bottom left of their parent's area.
RECT minimized_rect(Window* w) {
    RECT area = parent_client_size(w);
    // The slot is the number of other minimized siblings. With 5 to a row, slot 6 goes to column 1
    // of the second row from the bottom.
    int slot = 0;
    if (Window* p = find(w->parent))
        for (HWND h : p->children)
            if (Window* o = find(h); o && o != w && (o->style & WS_MINIMIZE))
                ++slot;
    int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    // A parent narrower than one icon spacing would give 0 here and a division by zero below, so
    // at least one icon is put in each row.
    int per_row = std::max(1, static_cast<int>(area.right / GetSystemMetrics(SM_CXMINSPACING)));
    int x = (slot % per_row) * GetSystemMetrics(SM_CXMINSPACING);
    int y = area.bottom - cy - (slot / per_row) * GetSystemMetrics(SM_CYMINSPACING);
    return {x, y, x + cx, y + cy};
}

// The pop-ups that the owner owns are told that it closes or opens again
// (WM_SHOWWINDOW with SW_PARENTCLOSING or SW_PARENTOPENING), and
// DefWindowProc hides or shows them. Only top-level windows take part, as
// only they are owned: a window with WS_CHILD belongs to its parent whatever
// else its style says, and a pop-up moved under another window by SetParent
// is no longer top-level.
void notify_owned_popups(HWND owner, bool opening) {
    // The handles are collected first, because the messages below can create or destroy windows
    // and so change the map under the loop.
    std::vector<HWND> owned;
    for (auto& [h, o] : state().windows)
        if (o->owner == owner && is_top_level(o.get()) && (o->style & (WS_POPUP | WS_CHILD)) == WS_POPUP)
            owned.push_back(h);
    for (HWND h : owned) {
        Window* o = find(h);
        if (!o)
            continue;
        // Only visible pop-ups hear of closing, and only those marked hidden_by_owner hear of
        // opening, so a pop-up that was hidden for another reason stays hidden.
        if (!opening && (o->style & WS_VISIBLE))
            SendMessageA(h, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
        else if (opening && o->hidden_by_owner)
            SendMessageA(h, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
    }
}

void invalidate_tree(Window* w) {
    invalidate_window(w, nullptr, true, true, true);
}

} // namespace

} // namespace user

using namespace user;

// The order is fixed: WM_WINDOWPOSCHANGING may alter the request, then come geometry, z-order,
// visibility, invalidation and activation, and WM_WINDOWPOSCHANGED reports the result. Handlers
// can destroy the window at several of these points, so w is looked up again after them and the
// old pointer must not be used.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    State& s = state();
    Window* w = checked(hwnd);
    if (!w || hwnd == s.desktop)
        return FALSE;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    // Showing a visible window or hiding a hidden one is dropped, so that the flags further down
    // stand for real changes only.
    if (was_visible)
        flags &= ~SWP_SHOWWINDOW;
    else
        flags &= ~SWP_HIDEWINDOW;
    // A child is never activated; it is told instead (MDI children use it).
    bool child_activate = child && !(flags & SWP_NOACTIVATE);
    // This must follow the line above, which still needs to know whether the caller asked for no
    // activation.
    if (child)
        flags |= SWP_NOACTIVATE;
    // A window cannot be placed behind itself, so this counts as no change of order.
    if (after == hwnd)
        flags |= SWP_NOZORDER;
    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;
    RECT old_window = w->window;
    // Taken before anything moves; it is the area to repaint once the window has left it.
    RECT old_screen = window_rect_on_screen(w);
    if (!(flags & SWP_NOSIZE) && cx == old_window.right - old_window.left &&
        cy == old_window.bottom - old_window.top)
        flags |= SWP_NOSIZE;
    if (!(flags & SWP_NOMOVE) && x == old_window.left && y == old_window.top)
        flags |= SWP_NOMOVE;

    WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
    // The ignored arguments are replaced by the current values. BringWindowToTop passes zeros, for
    // instance, and a handler that clears SWP_NOMOVE would otherwise send the window to (0,0).
    if (flags & SWP_NOMOVE)
        wp.x = old_window.left, wp.y = old_window.top;
    if (flags & SWP_NOSIZE)
        wp.cx = old_window.right - old_window.left, wp.cy = old_window.bottom - old_window.top;
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = find(hwnd)))
            return FALSE;
    }
    // From here on the handler's version of the request counts, not the caller's arguments.
    flags = wp.flags;
    RECT new_window = old_window;
    if (!(flags & SWP_NOMOVE))
        new_window = rect_offset(new_window, wp.x - old_window.left, wp.y - old_window.top);
    if (!(flags & SWP_NOSIZE)) {
        new_window.right = new_window.left + std::max(0, wp.cx);
        new_window.bottom = new_window.top + std::max(0, wp.cy);
    }
    // Compared again because the handler may have changed the numbers or cleared flags without a
    // real change; the NOSIZE and NOMOVE flags must match what happens.
    bool sized = new_window.right - new_window.left != old_window.right - old_window.left ||
                 new_window.bottom - new_window.top != old_window.bottom - old_window.top;
    bool moved = new_window.left != old_window.left || new_window.top != old_window.top;
    if (!sized)
        flags |= SWP_NOSIZE;
    if (!moved)
        flags |= SWP_NOMOVE;

    RECT old_client = w->client;
    w->window = new_window;
    // The first rectangle goes in as the new window and comes back as the new client area. A plain
    // move skips the message and shifts the old client area by the same distance.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = new_window;
        p.rgrc[1] = old_window;
        p.rgrc[2] = old_client;
        // The handler gets a copy, so changes made through lppos do not reach the request.
        WINDOWPOS calc = wp;
        p.lppos = &calc;
        SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        if (!(w = find(hwnd)))
            return FALSE;
        RECT c = p.rgrc[0];
        // Borders wider than the window can turn the client area inside out; it is cut to zero
        // size instead.
        if (c.right < c.left)
            c.right = c.left;
        if (c.bottom < c.top)
            c.bottom = c.top;
        w->client = c;
    } else {
        w->client = rect_offset(old_client, new_window.left - old_window.left,
                                new_window.top - old_window.top);
    }
    if (!(flags & SWP_NOZORDER)) {
        link_window(w, wp.hwndInsertAfter);
        // Owned windows stay above their owner.
        if (is_top_level(w) && !(flags & SWP_NOOWNERZORDER) &&
            (wp.hwndInsertAfter == HWND_TOP || wp.hwndInsertAfter == HWND_TOPMOST)) {
            std::vector<HWND> owned;
            Window* desk = desktop();
            // The list is walked from the bottom up and each owned window is put on top in turn,
            // which keeps their order. With A above B, B is raised first and then A, giving A, B,
            // owner.
            for (auto it = desk->children.rbegin(); it != desk->children.rend(); ++it)
                if (Window* o = find(*it); o && o->owner == hwnd)
                    owned.push_back(*it);
            for (HWND o : owned)
                link_window(find(o), HWND_TOP);
        }
    }
    // The style must change before the invalidation below, since invalidate_window ignores a
    // window that is not visible.
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool now_visible = (w->style & WS_VISIBLE) != 0;

    if (!(flags & SWP_NOREDRAW)) {
        // Whatever lay under the old place is uncovered and has to repaint, the desktop included.
        // The window itself is then invalidated whole, frames and descendants too.
        if (was_visible && (!now_visible || moved || sized))
            invalidate_screen_rect(old_screen);
        if (now_visible && (!was_visible || moved || sized || (flags & SWP_FRAMECHANGED) ||
                            !(flags & SWP_NOZORDER)))
            invalidate_tree(w);
    }
    // A hidden window may not stay active, so the activation is passed on before the change is
    // reported.
    if (!now_visible && was_visible && s.active == hwnd)
        activate_other_window(w);
    if (!(w = find(hwnd)))
        return TRUE;
    if (!(flags & SWP_NOACTIVATE) && now_visible && is_top_level(w) && s.active != hwnd)
        set_active(hwnd, false, true);
    if (!(w = find(hwnd)))
        return TRUE;

    // If size, place and order are all unchanged and there was no show, hide or frame change, no
    // message is sent. MoveWindow to the current rectangle ends this way.
    if ((flags & (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW |
                  SWP_FRAMECHANGED)) != (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER)) {
        // The client area is compared separately, as the frame can change without it or the window
        // can grow only in its borders.
        if (w->client.right - w->client.left == old_client.right - old_client.left &&
            w->client.bottom - w->client.top == old_client.bottom - old_client.top)
            flags |= swp_no_client_size;
        if (w->client.left == old_client.left && w->client.top == old_client.top)
            flags |= swp_no_client_move;
        // ShowWindow sets this mark when it minimizes, maximizes or restores; it is cleared here
        // so that it is reported once.
        if (w->state_changed)
            flags |= swp_state_changed;
        w->state_changed = false;
        // The rectangle is the one the window really has now, not the one requested.
        WINDOWPOS done{hwnd,
                       wp.hwndInsertAfter,
                       w->window.left,
                       w->window.top,
                       w->window.right - w->window.left,
                       w->window.bottom - w->window.top,
                       flags};
        SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    }
    // Sent even if nothing else changed, provided the window has survived the messages before it.
    if (child_activate && IsWindow(hwnd))
        SendMessageA(hwnd, WM_CHILDACTIVATE, 0, 0);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    // Without repaint, neither the old place nor the new one is invalidated.
    return SetWindowPos(hwnd, 0, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is absent, so a visible top-level window is activated as well as raised.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The command is first turned into SetWindowPos flags and a kind of change, then the change
// updates the style and the target rectangle, and SetWindowPos carries it out. The result is the
// visibility before the call, so FALSE does not by itself mean failure.
BOOL ShowWindow(HWND hwnd, int cmd) {
    State& s = state();
    Window* w = checked(hwnd);
    if (!w || hwnd == s.desktop)
        return FALSE;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    UINT swp = 0;
    RECT target = w->window;
    enum { Keep, Minimize, Maximize, Restore } change = Keep;
    switch (cmd) {
    case SW_HIDE:
        if (!was_visible)
            return FALSE;
        swp |= SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child)
            swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_SHOWMINIMIZED:
        swp |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        // An icon that is minimized again keeps its place and its saved normal rectangle.
        if (w->style & WS_MINIMIZE)
            swp |= SWP_NOSIZE | SWP_NOMOVE;
        else
            change = Minimize;
        break;
    case SW_SHOWMAXIMIZED:
        swp |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        change = Maximize;
        break;
    case SW_SHOWNA:
        swp |= SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child)
            swp |= SWP_NOZORDER;
        break;
    case SW_SHOW:
        // An already visible window returns at once, without messages or activation.
        if (was_visible)
            return TRUE;
        swp |= SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child)
            swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNOACTIVATE:
        swp |= SWP_NOACTIVATE;
        [[fallthrough]];
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        swp |= SWP_SHOWWINDOW;
        // A visible window in its normal state has nothing to restore and returns early; a hidden
        // one is only shown where it is.
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            swp |= SWP_FRAMECHANGED;
            change = Restore;
        } else {
            if (was_visible)
                return TRUE;
            swp |= SWP_NOSIZE | SWP_NOMOVE;
        }
        if (child)
            swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool show = cmd != SW_HIDE;
    // SW_SHOWNA sends the message even if the window is already visible; other commands send it
    // only when visibility changes.
    if (show != was_visible || cmd == SW_SHOWNA) {
        SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
        if (!(w = find(hwnd)))
            return FALSE;
    }
    bool was_minimized = (w->style & WS_MINIMIZE) != 0;
    w->state_changed = change != Keep;
    switch (change) {
    case Keep: break;
    case Minimize:
        // While the window is maximized its rectangle is not the normal one, so the value saved
        // earlier is kept and restore_max remembers to go back to maximized.
        if (!(w->style & WS_MAXIMIZE))
            w->normal = w->window;
        w->restore_max = (w->style & WS_MAXIMIZE) != 0;
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        target = minimized_rect(w);
        break;
    case Maximize:
        // From an icon or an already maximized window the saved normal rectangle must not be
        // overwritten.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->normal = w->window;
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        target = maximized_rect(w);
        break;
    case Restore:
        // Restoring goes back one step at a time: a window maximized and then minimized returns to
        // maximized first, and a second SW_RESTORE brings it to its normal rectangle.
        if ((w->style & WS_MINIMIZE) && restore_to_maximized(w)) {
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            target = maximized_rect(w);
        } else {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->normal;
        }
        w->restore_max = false;
        break;
    }
    if (!(w = find(hwnd)))
        return FALSE;
    Window* parent = find(w->parent);
    if (child && parent && !really_visible(parent) && change == Keep) {
        // Under a hidden parent only the style changes.
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
    } else {
        // HWND_TOP has an effect only for commands that did not set SWP_NOZORDER.
        SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left,
                     target.bottom - target.top, swp);
    }
    if (!(w = find(hwnd)))
        return was_visible;
    if (is_top_level(w)) {
        // The pop-ups are told only when the window enters or leaves the minimized state, so
        // repeating a command does not notify them twice.
        if (change == Minimize && !was_minimized)
            notify_owned_popups(hwnd, false);
        else if (was_minimized && !(w->style & WS_MINIMIZE))
            notify_owned_popups(hwnd, true);
    }
    if (!(w = find(hwnd)))
        return was_visible;
    // The active window, restored from its icon, takes the focus back.
    if (was_minimized && !(w->style & WS_MINIMIZE) && s.active == hwnd &&
        (!s.focus || !IsChild(hwnd, s.focus)) && s.focus != hwnd) {
        focus_window(hwnd);
        if (!(w = find(hwnd)))
            return was_visible;
    }
    // SW_MINIMIZE hands the activation to the next top-level window.
    if ((cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE) && s.active == hwnd && is_top_level(w)) {
        activate_other_window(w, false);
        if (!(w = find(hwnd)))
            return was_visible;
    }
    // Focus must not remain in a hidden window or its descendants: it moves to the parent of a
    // child, and to no window for a top-level one.
    if (cmd == SW_HIDE && s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        HWND p = child ? w->parent : 0;
        SetFocus(p);
    }
    // A minimised active window keeps the activation without the focus.
    if ((w = find(hwnd)) && (w->style & WS_MINIMIZE) && s.focus &&
        (s.focus == hwnd || IsChild(hwnd, s.focus)))
        focus_window(0);
    return was_visible;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
    if (!checked(owner))
        return FALSE;
    // Showing brings back only the pop-ups marked as hidden by their owner.
    notify_owned_popups(owner, show != FALSE);
    return TRUE;
}

BOOL OpenIcon(HWND hwnd) {
    // For a window that is not minimized nothing is done, and the result only tells whether the
    // handle is valid.
    if (!IsIconic(hwnd))
        return IsWindow(hwnd);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return TRUE;
}

BOOL CloseWindow(HWND hwnd) {
    if (!checked(hwnd))
        return FALSE;
    ShowWindow(hwnd, SW_MINIMIZE);
    return TRUE;
}

HDWP BeginDeferWindowPos(int count) {
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HDWP h = next_handle_id();
    // The count only reserves room; more windows may be added later.
    defer_lists()[h].items.reserve(static_cast<std::size_t>(count));
    return h;
}

HDWP DeferWindowPos(HDWP dwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    auto& lists = defer_lists();
    auto it = lists.find(dwp);
    if (it == lists.end()) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return 0;
    }
    // One bad window discards the whole batch: the handle becomes invalid and the requests already
    // gathered are never applied.
    if (!checked(hwnd)) {
        lists.erase(it);
        return 0;
    }
    // A later entry for the same window replaces the earlier one.
    for (WINDOWPOS& p : it->second.items)
        if (p.hwnd == hwnd) {
            // The new request takes the old one's place in the list, so the order of application
            // stays the same.
            p = {hwnd, after, x, y, cx, cy, flags};
            return dwp;
        }
    it->second.items.push_back({hwnd, after, x, y, cx, cy, flags});
    return dwp;
}

BOOL EndDeferWindowPos(HDWP dwp) {
    auto& lists = defer_lists();
    auto it = lists.find(dwp);
    if (it == lists.end()) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return FALSE;
    }
    // The list is taken out and erased before any window moves, because SetWindowPos sends
    // messages whose handlers may use the deferred calls and change the map.
    std::vector<WINDOWPOS> items = std::move(it->second.items);
    lists.erase(it);
    // Windows are moved one after another, and one destroyed by an earlier message is skipped. The
    // result is TRUE even if a single move fails.
    for (const WINDOWPOS& p : items)
        if (IsWindow(p.hwnd))
            SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = checked(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = window_rect_on_screen(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = checked(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    Window* w = checked(hwnd);
    if (!w || !wp)
        return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    // Minimized is tested before maximized and visible, so a hidden icon reports SW_SHOWMINIMIZED,
    // not SW_HIDE.
    wp->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                  : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                             : SW_HIDE;
    wp->ptMinPosition = (w->style & WS_MINIMIZE) ? POINT{w->window.left, w->window.top} : POINT{-1, -1};
    wp->ptMaxPosition = {-1, -1};
    // In the normal state the current rectangle is the answer, since the saved one may be out of
    // date.
    wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->window;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
    Window* w = checked(hwnd);
    if (!w || !wp)
        return FALSE;
    // Stored first, so that a minimized or maximized window takes this rectangle when it is later
    // restored to normal. A window already in its normal state is moved at once, before ShowWindow
    // applies the new state.
    w->normal = wp->rcNormalPosition;
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        RECT r = wp->rcNormalPosition;
        SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    Window* w = checked(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = client_origin_on_screen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    Window* w = checked(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = client_origin_on_screen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null window stands for the desktop, so screen coordinates can be used on either side. With
// origins (100,50) and (30,20) the shift is (70,30), and point (5,5) becomes (75,35).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    Window* a = from ? checked(from) : desktop();
    Window* b = to ? checked(to) : desktop();
    if (!a || !b)
        return 0;
    POINT oa = client_origin_on_screen(a), ob = client_origin_on_screen(b);
    int dx = oa.x - ob.x, dy = oa.y - ob.y;
    // With null points the loop is skipped, but the shift is still returned.
    for (UINT i = 0; i < count && points; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed as two 16-bit halves, x in the low one, so -10 is held as 0xFFF6. Zero
    // is also the right answer for equal origins and does not prove failure.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

} // namespace win
