// The MDI client window ("MDIClient"): its record, the WM_MDI* messages, the
// activation of its children and what happens when one of them goes.
#include "user/controls/mdi_state.h"
#include "user/state.h"

#include "win/last_error.h"

#include <algorithm>
#include <unordered_map>

namespace win::user {

namespace {

// Records live from WM_CREATE to WM_NCDESTROY. Adding another client does not move them, but
// erasing one ends its pointers, which is why callers look the record up again after sending
// messages.
std::unordered_map<HWND, MdiClient>& clients() {
    static std::unordered_map<HWND, MdiClient> table;
    return table;
}

bool is_child_of(HWND client, HWND child) {
    Window* w = find(child);
    return w && w->parent == client && !w->destroying;
}

// Compares the top of the client's parent chain with the active window, so that a child is drawn
// active and given the focus only when its frame is in front.
bool frame_is_active(HWND client) {
    Window* w = find(client);
    Window* root = w ? root_of(w) : nullptr;
    return root && root->hwnd == state().active;
}

// Until the record is stored here mdi_client answers null for this window. The creation data may
// be missing; the window menu and first id then keep their defaults.
LRESULT on_create(HWND hwnd, const CREATESTRUCTA* cs) {
    Window* w = find(hwnd);
    MdiClient c;
    c.client = hwnd;
    c.frame = w ? w->parent : 0;
    if (cs && cs->lpCreateParams) {
        const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        c.window_menu = IsMenu(ccs->hWindowMenu) ? ccs->hWindowMenu : 0;
        c.first_id = ccs->idFirstChild;
    }
    // A copy of the frame's bare caption, to which mdi_update_frame_text adds the maximised
    // child's title.
    if (Window* f = find(c.frame))
        c.frame_title = f->text;
    clients()[hwnd] = std::move(c);
    // Scroll bars show only when children reach outside; none do yet.
    ShowScrollBar(hwnd, SB_BOTH, FALSE);
    return 0;
}

LRESULT on_set_menu(HWND client, HMENU frame_menu, HMENU window_menu) {
    MdiClient* c = mdi_client(client);
    // Both handles are checked before anything changes, so a bad one leaves the menus as they
    // were. A null handle passes and means that this menu stays.
    if ((frame_menu && !IsMenu(frame_menu)) || (window_menu && !IsMenu(window_menu))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    HMENU old = GetMenu(c->frame);
    if (frame_menu && frame_menu != old) {
        // The child's buttons must leave the old bar before the exchange and go onto the new one
        // after it, as the record remembers just one decorated menu.
        mdi_undecorate_menu(client);
        SetMenu(c->frame, frame_menu);
        if ((c = mdi_client(client)) && c->maximized)
            mdi_decorate_menu(client);
    }
    if ((c = mdi_client(client)) && window_menu && window_menu != c->window_menu) {
        // The old list has to go while window_menu still names the menu that holds it.
        mdi_remove_window_list(client);
        c->window_menu = window_menu;
        mdi_refresh_window_menu(client);
    }
    return static_cast<LRESULT>(old);
}

LRESULT on_next(HWND client, HWND from, bool previous) {
    MdiClient* c = mdi_client(client);
    if (!from)
        from = c->active;
    if (!is_child_of(client, from))
        return 0;
    // With A, B, C from front to back and A active, going forwards raises B and sends A to the
    // back, giving B, C, A. Going backwards from there takes the rearmost, A, and gives A, B, C
    // again.
    HWND next = mdi_next_child(client, from, !previous);
    if (!next)
        return 0;
    mdi_switch_to(client, next);
    // Going forwards sends the one left to the back, so that the children
    // come round in turn.
    if (!previous && IsWindow(from))
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
}

// A press in a child activates it (WM_PARENTNOTIFY); a child destroyed
// directly leaves the client.
void on_parent_notify(HWND client, WPARAM wparam, LPARAM lparam) {
    MdiClient* c = mdi_client(client);
    if (LOWORD(wparam) == WM_LBUTTONDOWN) {
        // The coordinates are signed 16-bit halves; without the cast to SHORT a negative one would
        // turn into a large positive one.
        POINT pt{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lparam))),
                 static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lparam)))};
        HWND child = ChildWindowFromPoint(client, pt);
        if (child && child != client && child != c->active && is_child_of(client, child))
            SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else if (LOWORD(wparam) == WM_DESTROY) {
        HWND child = static_cast<HWND>(lparam);
        Window* w = find(child);
        // Only the parent is compared here, not is_child_of, which would turn down a child already
        // marked as being destroyed.
        if (w && w->parent == client)
            mdi_child_leaving(client, child);
    }
}

} // namespace

// Null for a window that is not an MDI client or no longer exists. The pointer should not be kept
// across a call that sends messages.
MdiClient* mdi_client(HWND client) {
    auto& t = clients();
    auto it = t.find(client);
    return it == t.end() || !find(client) ? nullptr : &it->second;
}

MdiClient* mdi_client_of(HWND child) {
    Window* w = find(child);
    return w ? mdi_client(w->parent) : nullptr;
}

// Keeps the z-order of the window's child list, front first. Children in gone are left out
// although their windows may still exist, so counts, ids and the search for a successor pass over
// them.
std::vector<HWND> mdi_children(HWND client) {
    std::vector<HWND> out;
    MdiClient* c = mdi_client(client);
    Window* w = find(client);
    if (!c || !w)
        return out;
    for (HWND h : w->children)
        if (Window* cw = find(h); cw && !cw->destroying &&
                                  std::find(c->gone.begin(), c->gone.end(), h) == c->gone.end())
            out.push_back(h);
    return out;
}

// Hidden and disabled children, those with any bit of skip_style, and from itself are passed over;
// 0 means that none is left.
HWND mdi_next_child(HWND client, HWND from, bool forward, DWORD skip_style) {
    std::vector<HWND> list = mdi_children(client);
    auto usable = [&](HWND h) {
        Window* w = find(h);
        return h != from && w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
               !(w->style & skip_style);
    };
    // Backwards means the rearmost usable child, wherever from stands in the order.
    if (!forward) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (usable(*it))
                return *it;
        return 0;
    }
    auto at = std::find(list.begin(), list.end(), from);
    // Starts behind from and wraps round: for A, B, C and from B the order is C, A, B. When from
    // is not in the list, as with a child that is leaving, the search starts at the front.
    std::size_t start = at == list.end() ? 0 : static_cast<std::size_t>(at - list.begin()) + 1;
    for (std::size_t k = 0; k < list.size(); ++k) {
        HWND h = list[(start + k) % list.size()];
        if (usable(h))
            return h;
    }
    return 0;
}

// Tells the old child, changes the record, then tells the new one. A null child just clears the
// active one. The test for the same child ends the nested calls that raising and focusing can
// cause, since active is set before either happens.
void mdi_child_activated(HWND client, HWND child) {
    MdiClient* c = mdi_client(client);
    if (!c || c->active == child)
        return;
    HWND prev = c->active;
    if (prev && IsWindow(prev)) {
        SendMessageA(prev, WM_NCACTIVATE, FALSE, 0);
        if (IsWindow(prev))
            SendMessageA(prev, WM_MDIACTIVATE, prev, child);
    }
    // The messages to the previous child may have destroyed the client or the new child, so both
    // are checked again.
    if (!(c = mdi_client(client)))
        return;
    c->active = IsWindow(child) ? child : 0;
    mdi_refresh_window_menu(client);
    if (!child || !IsWindow(child))
        return;
    // A child activated through its focus comes to the top as well.
    if (Window* cw = find(client); cw && !cw->children.empty() && cw->children.front() != child)
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!IsWindow(child))
        return;
    if (frame_is_active(client)) {
        SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
        // The client hands the focus to its active child; when it has the
        // focus already it is told again.
        if (IsWindow(client) && SetFocus(client) == client)
            SendMessageA(client, WM_SETFOCUS, client, 0);
    }
    if (IsWindow(child))
        SendMessageA(child, WM_MDIACTIVATE, prev, child);
}

// Does not set active itself: showing or raising the child leads to mdi_child_activated through
// the child's messages.
void mdi_switch_to(HWND client, HWND child) {
    MdiClient* c = mdi_client(client);
    if (!c || !is_child_of(client, child) || child == c->active)
        return;
    HWND prev = c->active;
    if (prev && IsWindow(prev) && IsZoomed(prev)) {
        // The maximised state goes over to the child activated.
        if (GetWindowLongA(child, GWL_STYLE) & WS_MAXIMIZEBOX)
            ShowWindow(child, SW_MAXIMIZE);
        else
            ShowWindow(prev, SW_RESTORE);
    }
    if (IsWindow(child) && (c = mdi_client(client)) && c->active != child)
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Reached from WM_MDIDESTROY and again from the WM_PARENTNOTIFY of the destruction; the entry in
// gone makes the second call do nothing. It must run while the child still exists, because its id
// is read below.
void mdi_child_leaving(HWND client, HWND child) {
    MdiClient* c = mdi_client(client);
    if (!c || std::find(c->gone.begin(), c->gone.end(), child) != c->gone.end())
        return;
    // Handles whose windows have ceased to exist are dropped, so the list does not grow with each
    // child closed.
    std::erase_if(c->gone, [](HWND h) { return !IsWindow(h); });
    c->gone.push_back(child);
    bool was_maximized = c->maximized == child;
    if (was_maximized) {
        // The caption is rebuilt only after maximized is cleared, otherwise it would still name
        // the child that leaves.
        mdi_undecorate_menu(client);
        if ((c = mdi_client(client)))
            c->maximized = 0;
        mdi_update_frame_text(client);
    }
    if ((c = mdi_client(client)) && c->active == child) {
        // The child is in gone by now, so the search starts at the front and finds the topmost
        // usable child.
        HWND next = mdi_next_child(client, child, true);
        if (next) {
            if (was_maximized && (GetWindowLongA(next, GWL_STYLE) & WS_MAXIMIZEBOX))
                ShowWindow(next, SW_MAXIMIZE);
            if (IsWindow(next) && (c = mdi_client(client)) && c->active != next)
                SetWindowPos(next, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        } else {
            mdi_child_activated(client, 0);
        }
    }
    if (!(c = mdi_client(client)))
        return;
    // The ids stay contiguous: the children after it move down by one.
    UINT id = static_cast<UINT>(GetWindowLongA(child, GWL_ID));
    // With ids 100 to 103 and 101 leaving, 102 becomes 101 and 103 becomes 102. A new child takes
    // first_id plus the count, here 103, and so meets no id in use.
    for (HWND h : mdi_children(client)) {
        UINT other = static_cast<UINT>(GetWindowLongA(h, GWL_ID));
        if (other > id && other >= c->first_id)
            SetWindowLongA(h, GWL_ID, static_cast<LONG>(other - 1));
    }
    mdi_refresh_window_menu(client);
}

void mdi_child_sized(HWND client, HWND child, WPARAM type) {
    MdiClient* c = mdi_client(client);
    if (!c)
        return;
    // The maximised child has been restored or minimised, so its buttons and title leave the
    // frame.
    if (c->maximized == child && type != SIZE_MAXIMIZED) {
        mdi_undecorate_menu(client);
        if ((c = mdi_client(client)))
            c->maximized = 0;
        mdi_update_frame_text(client);
    }
    if (type == SIZE_MAXIMIZED && (c = mdi_client(client)) && c->maximized != child) {
        HWND old = c->maximized;
        if (old) {
            mdi_undecorate_menu(client);
            // Cleared before the old child is restored: its own WM_SIZE comes back to this
            // function and must not find it still recorded as maximised.
            c->maximized = 0;
            if (IsWindow(old))
                ShowWindow(old, SW_SHOWNOACTIVATE);
        }
        if (!(c = mdi_client(client)) || !IsWindow(child))
            return;
        // Set before the two calls below, which read it to find the child.
        c->maximized = child;
        mdi_decorate_menu(client);
        mdi_update_frame_text(client);
    }
    if (type == SIZE_MINIMIZED && (c = mdi_client(client)) && c->active == child) {
        // A minimised active child hands over to one that is not minimised; without such a child
        // it stays active.
        if (HWND next = mdi_next_child(client, child, true, WS_MINIMIZE))
            SendMessageA(next, WM_CHILDACTIVATE, 0, 0);
    }
}

// For a client area of 800 by 600, a border of 4 and a caption of 20 this gives (-4, -24) to (804,
// 604), so the child's own client area fills the client exactly. The rectangle is empty if the
// child does not exist.
RECT mdi_maximized_rect(HWND child) {
    Window* w = find(child);
    RECT r{};
    if (!w)
        return r;
    GetClientRect(w->parent, &r);
    AdjustWindowRectEx(&r, w->style, FALSE, w->ex_style);
    return r;
}

// Messages that come before WM_CREATE or after the record is erased get the default treatment.
LRESULT mdi_client_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE)
        return on_create(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lparam));
    MdiClient* c = mdi_client(hwnd);
    if (!c)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case WM_MDICREATE: {
        const auto* cs = reinterpret_cast<const MDICREATESTRUCTA*>(lparam);
        return cs ? static_cast<LRESULT>(mdi_create_child(hwnd, *cs, 0)) : 0;
    }
    case WM_MDIDESTROY: {
        HWND child = static_cast<HWND>(wparam);
        if (!is_child_of(hwnd, child))
            return 0;
        // Comes before DestroyWindow, so that the next child is active and the menus are settled
        // when the window goes.
        mdi_child_leaving(hwnd, child);
        DestroyWindow(child);
        return 0;
    }
    case WM_MDIACTIVATE:
        mdi_switch_to(hwnd, static_cast<HWND>(wparam));
        return 0;
    case WM_MDIGETACTIVE:
        // The flag is optional and is TRUE only when the active child is itself the maximised one.
        if (lparam)
            *reinterpret_cast<BOOL*>(lparam) = c->active && c->maximized == c->active;
        return static_cast<LRESULT>(c->active);
    case WM_MDINEXT: return on_next(hwnd, static_cast<HWND>(wparam), lparam != 0);
    case WM_MDIMAXIMIZE: {
        HWND child = static_cast<HWND>(wparam);
        if (is_child_of(hwnd, child) && !IsZoomed(child))
            ShowWindow(child, SW_MAXIMIZE);
        return 0;
    }
    case WM_MDIRESTORE: {
        HWND child = static_cast<HWND>(wparam);
        // Sent as a system command, so the child's own procedure sees the restore and can act on
        // it.
        if (is_child_of(hwnd, child))
            SendMessageA(child, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    }
    case WM_MDITILE: return mdi_tile(hwnd, wparam);
    case WM_MDICASCADE: return mdi_cascade(hwnd, wparam);
    case WM_MDIICONARRANGE:
        ArrangeIconicWindows(hwnd);
        return 0;
    case WM_MDISETMENU:
        return on_set_menu(hwnd, static_cast<HMENU>(wparam), static_cast<HMENU>(lparam));
    case WM_MDIREFRESHMENU:
        mdi_refresh_window_menu(hwnd);
        return static_cast<LRESULT>(GetMenu(c->frame));
    case WM_PARENTNOTIFY:
        on_parent_notify(hwnd, wparam, lparam);
        return 0;
    case WM_SETFOCUS:
        // A minimised child does not get the focus; it stays with the client.
        if (c->active && IsWindow(c->active) && !IsIconic(c->active))
            SetFocus(c->active);
        return 0;
    case WM_NCACTIVATE:
        if (c->active && IsWindow(c->active))
            SendMessageA(c->active, WM_NCACTIVATE, wparam, lparam);
        return TRUE;
    case WM_SIZE: {
        if (c->maximized && IsWindow(c->maximized)) {
            // The maximised child follows the client's new size, with its frame kept outside.
            RECT r = mdi_maximized_rect(c->maximized);
            SetWindowPos(c->maximized, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_NCDESTROY:
        // The frame is left with its own bar, caption and window menu.
        mdi_undecorate_menu(hwnd);
        if ((c = mdi_client(hwnd)) && c->maximized) {
            c->maximized = 0;
            mdi_update_frame_text(hwnd);
        }
        mdi_remove_window_list(hwnd);
        // Must come last, as the menu functions above find their data through the record, and c
        // points to nothing afterwards.
        clients().erase(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
