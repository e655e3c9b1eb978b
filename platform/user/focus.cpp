// Focus, activation, enabling and capture, with the messages in the order
// and with the parameters the system gives them.
#include "user/state.h"

#include "win/last_error.h"

namespace win {

namespace user {

// Moves the focus: WM_KILLFOCUS (wParam = new) to the old window, then
// WM_SETFOCUS (wParam = old) to the new one.
void focus_window(HWND hwnd) {
    State& s = state();
    HWND old = s.focus;
    if (old == hwnd)
        return;
    s.focus = hwnd;
    if (old && find(old))
        SendMessageA(old, WM_KILLFOCUS, hwnd, 0);
    // The focus may have moved again while the old window lost it.
    if (s.focus != hwnd || !hwnd || !find(hwnd))
        return;
    SendMessageA(hwnd, WM_SETFOCUS, old, 0);
}

bool set_active(HWND hwnd, bool by_mouse, bool set_focus) {
    State& s = state();
    HWND previous = s.active;
    if (previous == hwnd)
        return true;
    Window* w = hwnd ? find(hwnd) : nullptr;
    if (hwnd && !w)
        return false;
    if (w) {
        // The window comes to the top of its band first.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!find(hwnd))
            return false;
    }
    if (previous && find(previous)) {
        SendMessageA(previous, WM_NCACTIVATE, FALSE, static_cast<LPARAM>(hwnd));
        if (find(previous))
            SendMessageA(previous, WM_ACTIVATE, MAKELONG(WA_INACTIVE, IsIconic(previous) ? 1 : 0),
                         static_cast<LPARAM>(hwnd));
    }
    // A window may have taken the activation meanwhile.
    if (s.active != previous)
        return s.active == hwnd;
    s.active = hwnd;
    if (!previous && s.outside_active && hwnd) {
        // Back from another program.
        previous = s.outside;
        s.outside_active = false;
        std::vector<HWND> tops = desktop()->children;
        for (HWND t : tops)
            if (find(t))
                SendMessageA(t, WM_ACTIVATEAPP, TRUE, 0);
        if (!find(hwnd) || s.active != hwnd)
            return s.active == hwnd;
    }
    if (!hwnd || !find(hwnd)) {
        if (set_focus && s.focus && !find(hwnd))
            focus_window(0);
        return true;
    }
    if (Window* owner = find(find(hwnd)->owner))
        owner->last_active_popup = hwnd;
    SendMessageA(hwnd, WM_NCACTIVATE, TRUE, static_cast<LPARAM>(previous));
    if (find(hwnd) && s.active == hwnd)
        SendMessageA(hwnd, WM_ACTIVATE,
                     MAKELONG(by_mouse ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
                     static_cast<LPARAM>(previous));
    // Unless the window took the focus into itself (DefWindowProc does on
    // WM_ACTIVATE), the focus goes to it.
    if (set_focus && s.active == hwnd && find(hwnd)) {
        HWND f = s.focus;
        Window* fw = find(f);
        if (!fw || root_of(fw)->hwnd != hwnd)
            focus_window(IsIconic(hwnd) ? 0 : hwnd);
    }
    return true;
}

// The window that gets the activation when the active one goes: its owner
// when it can take it, else the first visible, enabled top-level window.
void activate_other_window(Window* leaving, bool allow_none) {
    State& s = state();
    HWND leaving_hwnd = leaving ? leaving->hwnd : 0;
    auto can_take = [&](Window* o) {
        return o && o->hwnd != leaving_hwnd && !o->destroying && (o->style & WS_VISIBLE) &&
               !(o->style & WS_DISABLED) && is_top_level(o);
    };
    HWND next = 0;
    if (leaving && can_take(find(leaving->owner)))
        next = leaving->owner;
    if (!next)
        for (HWND h : desktop()->children)
            if (Window* o = find(h); can_take(o) && !(o->style & WS_MINIMIZE)) {
                next = h;
                break;
            }
    if (s.active == leaving_hwnd && (next || allow_none))
        set_active(next, false, true);
}

void activate_outside() {
    State& s = state();
    if (s.outside_active)
        return;
    if (!s.outside)
        s.outside = allocate_window_handle();
    HWND previous = s.active, focus = s.focus;
    s.outside_active = true;
    s.active = 0;
    if (previous && find(previous)) {
        SendMessageA(previous, WM_NCACTIVATE, FALSE, static_cast<LPARAM>(s.outside));
        if (find(previous))
            SendMessageA(previous, WM_ACTIVATE, MAKELONG(WA_INACTIVE, IsIconic(previous) ? 1 : 0),
                         static_cast<LPARAM>(s.outside));
    }
    std::vector<HWND> tops = desktop()->children;
    for (HWND t : tops)
        if (find(t))
            SendMessageA(t, WM_ACTIVATEAPP, FALSE, 0);
    if (focus && s.focus == focus) {
        s.focus = 0;
        if (find(focus))
            SendMessageA(focus, WM_KILLFOCUS, s.outside, 0);
    }
}

} // namespace user

using namespace user;

HWND SetFocus(HWND hwnd) {
    State& s = state();
    HWND previous = s.focus;
    if (!hwnd) {
        focus_window(0);
        return previous;
    }
    Window* w = checked(hwnd);
    if (!w || hwnd == s.desktop)
        return 0;
    if (hwnd == previous)
        return previous;
    // A minimised or disabled window (or one inside such) takes no focus.
    Window* top = w;
    for (;;) {
        if (top->style & (WS_MINIMIZE | WS_DISABLED))
            return 0;
        if (is_top_level(top))
            break;
        top = find(top->parent);
        if (!top)
            return 0;
    }
    if (top->hwnd != s.active) {
        if (!set_active(top->hwnd, false, false))
            return 0;
        if (!find(hwnd) || s.active != top->hwnd)
            return 0;
    }
    previous = s.focus;
    focus_window(hwnd);
    return previous;
}

HWND GetFocus() { return state().focus; }

HWND SetActiveWindow(HWND hwnd) {
    State& s = state();
    HWND previous = s.active;
    if (hwnd) {
        Window* w = checked(hwnd);
        if (!w)
            return 0;
        if (!is_top_level(w)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (w->style & WS_DISABLED)
            return 0;
    }
    if (!set_active(hwnd, false, true))
        return 0;
    return previous;
}

HWND GetActiveWindow() { return state().active; }

BOOL SetForegroundWindow(HWND hwnd) {
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    Window* top = root_of(w);
    return set_active(top->hwnd, false, true) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return state().active; }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    // The caption flips between active and inactive; headless, it only
    // repaints the frame and answers whether the window is active.
    invalidate_window(w, nullptr, false, true, false);
    return hwnd == state().active ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    State& s = state();
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    bool was_disabled = (w->style & WS_DISABLED) != 0;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        if (!(w = find(hwnd)))
            return FALSE;
        w->style |= WS_DISABLED;
        if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
            SetFocus(0);
        if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture)))
            ReleaseCapture();
        if (find(hwnd))
            SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    if ((w = find(hwnd)) && was_disabled != ((w->style & WS_DISABLED) != 0))
        invalidate_window(w, nullptr, true, true, true);
    return was_disabled ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
    State& s = state();
    HWND previous = s.capture;
    if (hwnd && !checked(hwnd))
        return 0;
    if (previous == hwnd)
        return previous;
    s.capture = hwnd;
    if (previous && find(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture() {
    State& s = state();
    HWND previous = s.capture;
    s.capture = 0;
    if (previous && find(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return state().capture; }

} // namespace win
