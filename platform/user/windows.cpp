// Windows: creation and destruction with the system's message order, and the
// table of live windows.
#include "user/controls/mdi_state.h"
#include "user/state.h"

#include "layer/handle_table.h"
#include "win/last_error.h"
#include "win/menu.h"

#include <algorithm>

namespace win {

namespace user {

// Creates and destroys windows and owns the table of live ones. The single State made here is
// shared by all the functions; its table owns the Window records, while links between windows are
// handles. CreateWindowExA enters the record in the table first and then sends the creation
// messages. DestroyWindow hides the window, destroys those it owns, moves activation and focus,
// and then runs send_destroy and free_window over the tree. A message handler may destroy the
// window it is called for, so code that sends a message must look the pointer up again before
// using it.
State& state() {
    static State s;
    return s;
}

HWND allocate_window_handle() {
    HWND h = next_handle_id();
    // Live handles are skipped, and so are values with a special meaning as parent or insert
    // position, such as HWND_TOPMOST. HWND_BOTTOM is 1, so the last test also rejects 0, the null
    // handle.
    while (state().windows.count(h) || h == HWND_TOPMOST || h == HWND_NOTOPMOST ||
           h == HWND_MESSAGE || h <= HWND_BOTTOM)
        h = next_handle_id();
    return h;
}

Window* desktop() {
    State& s = state();
    if (!s.desktop) {
        // The desktop is built on first use. Its class must be registered before find_class, whose
        // result is used without a test.
        ensure_system_classes();
        auto w = std::make_unique<Window>();
        w->hwnd = allocate_window_handle();
        w->cls = find_class("#32769", 0);
        w->proc = w->cls->proc;
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        w->window = w->client = w->normal = {0, 0, s.screen_cx, s.screen_cy};
        w->nc_created = true;
        s.desktop = w->hwnd;
        s.windows.emplace(w->hwnd, std::move(w));
    }
    return s.windows[s.desktop].get();
}

// The table owns the returned record, and the pointer dies when free_window erases the entry. Null
// and unknown handles give nullptr and leave the last error alone.
Window* find(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto& ws = state().windows;
    auto it = ws.find(hwnd);
    return it == ws.end() ? nullptr : it->second.get();
}

Window* checked(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// An owned popup counts as top-level as well, because its owner is kept apart from its parent.
bool is_top_level(const Window* w) { return w->parent == state().desktop; }

// Climbs to the top-level ancestor. The desktop yields itself, and a broken parent chain yields
// null.
Window* root_of(Window* w) {
    while (w && !is_top_level(w) && w->hwnd != state().desktop)
        w = find(w->parent);
    return w;
}

namespace {

// WM_PARENTNOTIFY goes up the chain of parents until a window that does not
// want it or a top-level window.
void notify_parents(Window* w, UINT event) {
    // Taken before the first send, since w moves up the chain: every level is told about the
    // original child and its id.
    HWND child = w->hwnd;
    UINT_PTR id = w->id;
    while (w && (w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) {
        Window* parent = find(w->parent);
        if (!parent || parent->hwnd == state().desktop)
            return;
        SendMessageA(parent->hwnd, WM_PARENTNOTIFY, MAKELONG(static_cast<WORD>(event), LOWORD(id)),
                     static_cast<LPARAM>(child));
        // The parent's handler may have destroyed the parent; the climb then ends.
        w = find(parent->hwnd);
    }
}

MINMAXINFO default_min_max(const Window* w) {
    State& s = state();
    RECT in = frame_insets(w->style, w->ex_style, false);
    int fx = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : in.left;
    int fy = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CYFRAME) : in.top;
    MINMAXINFO mmi{};
    // A maximised window is larger than the screen by its borders, which fall outside. With a 1024
    // by 768 screen and borders of 4, the size is 1032 by 776 at (-4,-4).
    mmi.ptMaxSize = {s.screen_cx + 2 * fx, s.screen_cy + 2 * fy};
    mmi.ptMaxPosition = {-fx, -fy};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return mmi;
}

void free_window(HWND hwnd);

// WM_DESTROY to the window, then to its children (parent first).
void send_destroy(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w)
        return;
    // Set on children too, so a DestroyWindow call on one of them from a handler returns at once
    // and does not start a second teardown.
    w->destroying = true;
    State& s = state();
    // Capture held by the window or a descendant is given up before WM_DESTROY, while the window
    // still exists.
    if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture)))
        ReleaseCapture();
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    w = find(hwnd);
    if (!w)
        return;
    // Handlers can change the list of children, so the loop uses a copy; a child already gone is
    // skipped by the find in the nested call.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        send_destroy(c);
}

// WM_NCDESTROY to the children, then to the window, which then goes.
void free_window(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w)
        return;
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        free_window(c);
    kill_window_timers(hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // Comes after WM_NCDESTROY so that DCs obtained in its handler are released as well.
    release_dcs_of(hwnd);
    w = find(hwnd);
    if (!w)
        return;
    // Whatever was left of the window's own children goes with it.
    for (HWND c : std::vector<HWND>(w->children))
        free_window(c);
    // So does the menu bar still set on a top-level window.
    if (!(w->style & WS_CHILD) && w->id) {
        HMENU menu = static_cast<HMENU>(w->id);
        // Cleared before the menu is destroyed, so the window no longer refers to a dying handle
        // and cannot destroy it again.
        w->id = 0;
        if (IsMenu(menu))
            DestroyMenu(menu);
        if (!(w = find(hwnd)))
            return;
    }
    State& s = state();
    // The fields are reset directly, without messages, because the window has already had
    // WM_NCDESTROY.
    if (s.focus == hwnd)
        s.focus = 0;
    if (s.active == hwnd)
        s.active = 0;
    if (s.capture == hwnd)
        s.capture = 0;
    // Other windows refer to this one by handle, and the handle may be given out again once it
    // leaves the table.
    for (auto& [h, other] : s.windows) {
        if (other->owner == hwnd)
            other->owner = 0;
        if (other->last_active_popup == hwnd)
            other->last_active_popup = 0;
    }
    // Messages still waiting are dropped for the same reason: a later window with this handle
    // would receive them.
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.cooked, [&](const MSG& m) { return m.hwnd == hwnd; });
    unlink_window(w);
    // Pairs with the increment in CreateWindowExA.
    if (w->cls)
        --w->cls->live_windows;
    // A control's record still there (a subclass swallowed WM_NCDESTROY)
    // goes once the window is out of the table.
    std::unique_ptr<ControlState> record = std::move(w->control);
    s.windows.erase(hwnd);
}

} // namespace

} // namespace user

using namespace user;

HWND GetDesktopWindow() { return desktop()->hwnd; }

BOOL IsWindow(HWND hwnd) { return find(hwnd) ? TRUE : FALSE; }

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                     int y, int cx, int cy, HWND parent_arg, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    State& s = state();
    // Fetched first because it creates the desktop if needed, and new top-level windows take it as
    // their parent.
    Window* desk = desktop();
    // MDI children are made by their client, with its rules.
    if (HWND mdi = 0; mdi_create_from_window(ex_style, class_name, window_name, style, x, y, cx, cy,
                                             parent_arg, instance, param, &mdi))
        return mdi;
    Class* cls = find_class(class_name, instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    HWND parent = desk->hwnd, owner = 0;
    // Treated as no parent: with WS_CHILD the call fails below, otherwise an ordinary top-level
    // window without an owner results.
    if (parent_arg == HWND_MESSAGE)
        parent_arg = 0;
    if (style & WS_CHILD) {
        Window* p = parent_arg ? checked(parent_arg) : nullptr;
        if (!parent_arg) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return 0;
        }
        if (!p)
            return 0;
        parent = p->hwnd;
    } else if (parent_arg) {
        Window* p = checked(parent_arg);
        if (!p)
            return 0;
        // A child given as parent of a non-child window is replaced by its root as owner; the
        // desktop gives no owner.
        if (p != desk)
            owner = root_of(p)->hwnd;
    }

    // Overlapped windows always have a caption; default positions cascade.
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if (x == CW_USEDEFAULT) {
        if (style & (WS_CHILD | WS_POPUP)) {
            x = y = 0;
        } else {
            // Eight positions are used in turn. With a caption of 19 and a frame of 4 the step is
            // 23, so windows open at 0, 23, 46 and so on to 161, and the ninth is back at 0. The
            // caller's y is ignored.
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = y = step * (s.cascade++ % 8);
        }
    }
    if (cx == CW_USEDEFAULT) {
        if (style & (WS_CHILD | WS_POPUP)) {
            cx = cy = 0;
        } else {
            // The default is three quarters of the screen, 768 by 576 on 1024 by 768. As with x,
            // the default in cx also replaces cy.
            cx = s.screen_cx * 3 / 4;
            cy = s.screen_cy * 3 / 4;
        }
    }
    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->hwnd = allocate_window_handle();
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden and restored. The removed bits stay in the local `style`, which
    // decides the ShowWindow call at the end.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->ex_style = ex_style;
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    w->id = menu;
    w->extra.assign(static_cast<std::size_t>(cls->wnd_extra), 0);
    w->hscroll.shown = (style & WS_HSCROLL) != 0;
    w->vscroll.shown = (style & WS_VSCROLL) != 0;
    HWND hwnd = w->hwnd;
    ++cls->live_windows;
    // Must come before the first message, since each later step finds the window again through the
    // table.
    s.windows.emplace(hwnd, std::move(owned));
    link_window(w, (style & WS_CHILD) ? HWND_BOTTOM
                   : (ex_style & WS_EX_TOPMOST) ? HWND_TOPMOST
                                                : HWND_TOP);

    if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
        MINMAXINFO mmi = default_min_max(w);
        SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(w = find(hwnd)))
            return 0;
        // The upper limit is applied before the lower one, so the minimum wins if a handler
        // returns limits that conflict.
        cx = std::min<int>(cx, mmi.ptMaxTrackSize.x);
        cy = std::min<int>(cy, mmi.ptMaxTrackSize.y);
        if (cx < mmi.ptMinTrackSize.x)
            cx = mmi.ptMinTrackSize.x;
        if (cy < mmi.ptMinTrackSize.y)
            cy = mmi.ptMinTrackSize.y;
    }
    // The client area equals the whole window until recalc_client runs after WM_NCCREATE.
    w->window = w->client = w->normal = {x, y, x + cx, y + cy};

    // WM_NCCREATE and WM_CREATE share this structure, which carries the adjusted size and style,
    // WS_VISIBLE included. Its members run height before width and y before x.
    CREATESTRUCTA cs{param, instance, menu, parent_arg, cy, cx, y, x,
                     static_cast<LONG>(style), window_name, class_name, ex_style};
    // A refusal here frees the window directly: it gets WM_NCDESTROY but no WM_DESTROY, as it was
    // never fully created.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        free_window(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!(w = find(hwnd)))
        return 0;
    w->nc_created = true;
    recalc_client(w, true);
    if (!find(hwnd))
        return 0;
    // At this stage -1 means failure, and the window goes through the whole of DestroyWindow,
    // WM_DESTROY included.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!(w = find(hwnd)))
        return 0;
    RECT c = w->client;
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(c.right - c.left),
                                              static_cast<WORD>(c.bottom - c.top))));
    if (!(w = find(hwnd)))
        return 0;
    // Read again because the WM_SIZE handler may have moved or resized the window.
    c = w->client;
    SendMessageA(hwnd, WM_MOVE, 0,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(c.left), static_cast<WORD>(c.top))));
    if (!(w = find(hwnd)))
        return 0;
    notify_parents(w, WM_CREATE);
    if (!find(hwnd))
        return 0;
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
    else if (style & WS_MINIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    if (!IsWindow(hwnd))
        return 0;
    // Windows created hidden by the maximise path stay hidden.
    if (!(style & WS_VISIBLE) && (w = find(hwnd)) && (w->style & WS_VISIBLE))
        w->style &= ~WS_VISIBLE;
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = checked(hwnd);
    State& s = state();
    if (!w || hwnd == s.desktop) {
        if (w)
            SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A repeated call, for example from a WM_DESTROY handler, succeeds without doing anything.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    // Remembered now because the record may be gone after the messages below.
    bool child = (w->style & WS_CHILD) != 0;
    if (child)
        notify_parents(w, WM_DESTROY);
    if ((w = find(hwnd)) && (w->style & WS_VISIBLE)) {
        // Only child windows get WM_SHOWWINDOW here.
        if (child)
            ShowWindow(hwnd, SW_HIDE);
        else
            SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    // A handler that already finished the destruction counts as success.
    if (!find(hwnd))
        return TRUE;
    if (!child) {
        // Handles are collected first, since destroying a window erases it from the table being
        // walked. Each is looked up again before use, because one destruction can take others
        // along.
        std::vector<HWND> owned_windows;
        for (auto& [h, other] : s.windows)
            if (other->owner == hwnd && is_top_level(other.get()))
                owned_windows.push_back(h);
        for (HWND o : owned_windows)
            if (Window* ow = find(o); ow && !ow->destroying)
                DestroyWindow(o);
    }
    if (!find(hwnd))
        return TRUE;
    // Activation and focus move on before the window goes.
    if (s.active == hwnd)
        activate_other_window(find(hwnd));
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        Window* fw = find(hwnd);
        Window* parent = fw ? find(fw->parent) : nullptr;
        // A child hands the focus to its parent unless the parent is being destroyed as well; in
        // the other cases no window keeps it.
        if (child && parent && !parent->destroying)
            SetFocus(parent->hwnd);
        else if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
            focus_window(0);
    }
    // Two passes over the tree: all windows hear WM_DESTROY from the top down while their records
    // still exist, then free_window removes them from the bottom up.
    send_destroy(hwnd);
    free_window(hwnd);
    return TRUE;
}

} // namespace win
