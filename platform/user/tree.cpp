// The window tree: parents, owners, z-order lists, enumeration, searches by
// name and by point, and window states.
#include "user/state.h"

#include "win/last_error.h"

#include <algorithm>

namespace win {

namespace user {

// The list to clean is found through w->parent, so this must run before that field is changed. If
// the parent no longer exists, nothing happens.
void unlink_window(Window* w) {
    if (Window* p = find(w->parent))
        std::erase(p->children, w->hwnd);
}

// Places w in its parent's list. Top-level windows that are not topmost stay
// below every topmost one.
void link_window(Window* w, HWND insert_after) {
    Window* p = find(w->parent);
    if (!p)
        return;
    auto& list = p->children;
    // Taking w out first makes a second call move the window instead of listing it twice, and the
    // band searches below then see only its siblings. An insert_after equal to w itself is
    // therefore not found and puts w at the front of its band.
    std::erase(list, w->hwnd);
    bool top_level = p->hwnd == state().desktop;
    auto topmost = [&](HWND h) {
        Window* o = find(h);
        return o && (o->ex_style & WS_EX_TOPMOST);
    };
    // Only the desktop's children have bands. For a child window HWND_TOPMOST and HWND_NOTOPMOST
    // leave the style alone and act as HWND_TOP.
    if (top_level) {
        if (insert_after == HWND_TOPMOST)
            w->ex_style |= WS_EX_TOPMOST;
        else if (insert_after == HWND_NOTOPMOST)
            w->ex_style &= ~WS_EX_TOPMOST;
    }
    bool is_topmost = top_level && (w->ex_style & WS_EX_TOPMOST);
    // The first position of the window's band (topmost or not).
    auto band_begin = [&]() {
        // With topmost T1, T2 above ordinary A, B, the band of a topmost window covers positions 0
        // to 2 and that of an ordinary one 2 to 4. Both ends are searched anew at each call
        // because they depend on is_topmost.
        if (!top_level || is_topmost)
            return list.begin();
        return std::find_if(list.begin(), list.end(), [&](HWND h) { return !topmost(h); });
    };
    auto band_end = [&]() {
        if (!top_level || !is_topmost)
            return list.end();
        return std::find_if(list.begin(), list.end(), [&](HWND h) { return !topmost(h); });
    };
    if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        list.insert(band_begin(), w->hwnd);
    } else if (insert_after == HWND_BOTTOM) {
        // The style must go before band_end() is called, so that the end found is that of the
        // whole list and not of the topmost band.
        if (top_level && is_topmost) // a topmost window sent to the bottom loses topmost
            w->ex_style &= ~WS_EX_TOPMOST, is_topmost = false;
        list.insert(band_end(), w->hwnd);
    } else {
        auto it = std::find(list.begin(), list.end(), insert_after);
        if (it == list.end())
            list.insert(band_begin(), w->hwnd);
        else {
            // In the list T1, T2, A, B an ordinary window placed after T1 starts at position 1 and
            // is moved down to 2; a topmost one placed after B starts at 4 and is moved up to 2.
            // Either way it lands between T2 and A.
            auto pos = std::next(it);
            // Keep the bands apart.
            if (pos < band_begin())
                pos = band_begin();
            if (pos > band_end())
                pos = band_end();
            list.insert(pos, w->hwnd);
        }
    }
}

// Visible means that the window and each ancestor, the desktop included, have WS_VISIBLE. A chain
// that ends before the desktop counts as not visible.
bool really_visible(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (w->hwnd == state().desktop)
            return true;
        w = find(w->parent);
    }
    return false;
}

// One disabled ancestor disables the window. The desktop's own style is not looked at, and a chain
// that breaks off counts as enabled.
bool really_enabled(const Window* w) {
    while (w && w->hwnd != state().desktop) {
        if (w->style & WS_DISABLED)
            return false;
        w = find(w->parent);
    }
    return true;
}

// Adds up the client offsets from w to its top-level window. A top-level client area at (100, 50)
// with a child's client area at (10, 20) inside it gives (110, 70).
POINT client_origin_on_screen(const Window* w) {
    POINT p{0, 0};
    while (w && w->hwnd != state().desktop) {
        p.x += w->client.left;
        p.y += w->client.top;
        // A child's rectangles are in its parent's client coordinates.
        w = find(w->parent);
    }
    return p;
}

// The rectangle of a top-level window is in screen coordinates already, so only a parent other
// than the desktop adds an offset.
RECT window_rect_on_screen(const Window* w) {
    Window* p = find(w->parent);
    POINT o = (p && p->hwnd != state().desktop) ? client_origin_on_screen(p) : POINT{0, 0};
    return rect_offset(w->window, o.x, o.y);
}

RECT client_rect_on_screen(const Window* w) {
    Window* p = find(w->parent);
    POINT o = (p && p->hwnd != state().desktop) ? client_origin_on_screen(p) : POINT{0, 0};
    return rect_offset(w->client, o.x, o.y);
}

// Rectangles that don't overlap would give crossed edges; these become all zeros, so callers get
// one form of empty.
RECT rect_intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (rect_empty(r))
        r = {0, 0, 0, 0};
    return r;
}

// An empty rectangle is left out, as its coordinates would otherwise stretch the result, for
// example to the origin for {0, 0, 0, 0}.
RECT rect_union(const RECT& a, const RECT& b) {
    if (rect_empty(a))
        return b;
    if (rect_empty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

namespace {

// Among sibling windows in z order (top first), the one a screen point hits:
// the deepest visible window under it (children are searched under the
// client area of a window that is neither disabled nor minimised), asked
// WM_NCHITTEST; one that answers HTTRANSPARENT lets the point through to the
// windows beneath it, then to its parent.
Window* hit_among(std::vector<HWND> list, POINT pt, LRESULT* hit) {
    // The list is a copy because WM_NCHITTEST runs window procedures, which may create, destroy or
    // reorder windows during the walk. For the same reason a Window pointer is looked up again
    // from its handle after each such call.
    for (HWND h : list) {
        Window* w = find(h);
        if (!w || !(w->style & WS_VISIBLE) || !rect_contains(window_rect_on_screen(w), pt))
            continue;
        // A null result from the children doesn't end the search: w itself is asked next.
        if (!(w->style & (WS_DISABLED | WS_MINIMIZE)) && rect_contains(client_rect_on_screen(w), pt))
            if (Window* c = hit_among(w->children, pt, hit))
                return c;
        if (!find(h))
            return nullptr; // destroyed while its children were asked
        *hit = SendMessageA(h, WM_NCHITTEST, 0,
                            static_cast<LPARAM>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
        if (!(w = find(h)))
            return nullptr;
        if (*hit != HTTRANSPARENT)
            return w;
    }
    return nullptr;
}

// Lists each window before its own descendants, siblings in z order.
void enum_children(Window* w, std::vector<HWND>& out) {
    for (HWND c : w->children) {
        out.push_back(c);
        if (Window* cw = find(c))
            enum_children(cw, out);
    }
}

// A null class or window name matches anything, so two nulls match each window.
bool name_matches(const Window* w, LPCSTR class_name, LPCSTR window_name) {
    if (class_name) {
        // An atom is passed in the pointer's value, so it must be told apart before the pointer is
        // read as a string.
        if (IS_INTRESOURCE(class_name)) {
            if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(class_name)))
                return false;
        } else if (!same_name(w->cls->name, class_name)) {
            return false;
        }
    }
    return !window_name || same_name(w->text, window_name);
}

} // namespace

// The search starts at the desktop's children, so a point over none of them gives null. *hit is
// written only when some window is asked; a caller that reads it after a null result must set it
// beforehand.
Window* hit_window(POINT pt, LRESULT* hit) {
    LRESULT ignored = HTNOWHERE;
    return hit_among(desktop()->children, pt, hit ? hit : &ignored);
}

} // namespace user

using namespace user;

// WS_CHILD is tested first, so a window with both styles reports its parent. One with neither
// gives 0 even if it has an owner.
HWND GetParent(HWND hwnd) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND hwnd, HWND new_parent) {
    Window* w = checked(hwnd);
    if (!w || w->hwnd == state().desktop)
        return 0;
    Window* p = new_parent ? checked(new_parent) : desktop();
    if (!p)
        return 0;
    // Neither the window itself nor one of its descendants may become the parent: the tree would
    // get a loop, and the walks up through parent would not end.
    for (Window* a = p; a; a = find(a->parent))
        if (a == w) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    HWND old = w->parent;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    if (was_visible)
        ShowWindow(hwnd, SW_HIDE);
    // Hiding sends messages, and their handlers may destroy the window.
    if (!(w = find(hwnd)))
        return 0;
    // The order matters: unlink_window needs the old parent, link_window the new one.
    unlink_window(w);
    w->parent = p->hwnd;
    link_window(w, HWND_TOP);
    if (was_visible)
        ShowWindow(hwnd, SW_SHOW);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = checked(hwnd);
    if (!w || w->hwnd == state().desktop)
        return 0;
    switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return root_of(w)->hwnd;
    case GA_ROOTOWNER: {
        Window* r = root_of(w);
        // From the root, owners are followed until a window has none.
        while (Window* o = find(r->owner))
            r = o;
        return r->hwnd;
    }
    }
    return 0;
}

// The walk stops at the first window without WS_CHILD, so an owned popup is no child of its owner
// and a top-level window no child of the desktop. A window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = find(w->parent);
    }
    return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    if (cmd == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    if (cmd == GW_ENABLEDPOPUP) {
        for (auto& [h, o] : state().windows)
            if (o->owner == hwnd && (o->style & WS_POPUP) && (o->style & WS_VISIBLE) &&
                !(o->style & WS_DISABLED))
                return h;
        return 0;
    }
    Window* p = find(w->parent);
    if (!p)
        return 0;
    // The front of the list is the top of the z order, so GW_HWNDNEXT goes down and GW_HWNDPREV
    // up; past either end the result is 0.
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return std::next(it) == list.end() ? 0 : *std::next(it);
    case GW_HWNDPREV: return it == list.begin() ? 0 : *std::prev(it);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

HWND GetTopWindow(HWND hwnd) {
    Window* w = hwnd ? checked(hwnd) : desktop();
    return w && !w->children.empty() ? w->children.front() : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam) {
    Window* w = parent ? checked(parent) : desktop();
    if (!w || !proc)
        return FALSE;
    // The whole subtree is listed before the first callback, since callbacks may change the tree.
    // Windows destroyed meanwhile are skipped, and new ones are not reported.
    std::vector<HWND> list;
    enum_children(w, list);
    for (HWND h : list)
        if (find(h) && !proc(h, lparam))
            break;
    // A callback that stops the enumeration still gives TRUE here, while EnumWindows returns FALSE
    // for it.
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam) {
    if (!proc)
        return FALSE;
    std::vector<HWND> list = desktop()->children;
    for (HWND h : list)
        if (find(h) && !proc(h, lparam))
            return FALSE;
    return TRUE;
}

HWND FindWindowExA(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR window_name) {
    Window* p = parent ? checked(parent) : desktop();
    if (!p)
        return 0;
    auto& list = p->children;
    auto it = list.begin();
    // The search starts just below child_after, so passing each result back in walks through all
    // matches. A child_after that is not a direct child of the parent gives 0.
    if (child_after) {
        it = std::find(list.begin(), list.end(), child_after);
        if (it == list.end())
            return 0;
        ++it;
    }
    for (; it != list.end(); ++it)
        if (Window* w = find(*it); w && name_matches(w, class_name, window_name))
            return *it;
    return 0;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR window_name) {
    return FindWindowExA(0, 0, class_name, window_name);
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = checked(dialog);
    if (!d)
        return 0;
    // Only direct children are searched; of several with the same id the topmost is returned.
    for (HWND c : d->children)
        if (Window* w = find(c); w && static_cast<int>(w->id) == id)
            return c;
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = checked(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

HWND WindowFromPoint(POINT pt) {
    Window* w = hit_window(pt, nullptr);
    return w ? w->hwnd : desktop()->hwnd;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    Window* p = checked(parent);
    if (!p)
        return 0;
    // Children's rectangles count from the parent's client origin, so the client area is moved
    // there: {110, 70, 310, 170} becomes {0, 0, 200, 100}.
    RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (p->hwnd == state().desktop)
        client = p->window;
    if (!rect_contains(client, pt))
        return 0;
    for (HWND c : p->children) {
        Window* w = find(c);
        if (!w)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (w->ex_style & WS_EX_TRANSPARENT))
            continue;
        // Unlike hit_window, this sends no messages and doesn't go below direct children.
        if (rect_contains(w->window, pt))
            return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND GetLastActivePopup(HWND hwnd) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    // The remembered popup counts only while it exists, is still owned by hwnd, and is visible and
    // enabled; otherwise the window itself is the answer.
    Window* p = find(w->last_active_popup);
    if (p && p->owner == hwnd && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED))
        return p->hwnd;
    return hwnd;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = find(hwnd);
    return w && really_visible(w) ? TRUE : FALSE;
}

// Only the window's own style is tested; really_enabled also takes the ancestors into account.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = find(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = find(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

} // namespace win
