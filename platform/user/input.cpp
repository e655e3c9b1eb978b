// Injected input turned into window messages when the queue takes it:
// hit-testing, capture, activation on click, double clicks, WM_SETCURSOR,
// keyboard messages to the focus; disabled windows get none.
#include "user/state.h"

#include "layer/backend.h"
#include "layer/handle_table.h"
#include "win/last_error.h"
#include "win/resource.h"
#include "win/time.h"

#include <cstdlib>
#include <map>

namespace win {

namespace user {

int char_of_key(int vk, const BYTE* st);
void set_key(BYTE* st, int vk, bool is_down);

namespace {

// Indexed by RawInput::button; the message arithmetic in cook_mouse relies on this same left,
// right, middle order.
constexpr int button_vk[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// Reads the state as of the input being cooked. cook_mouse applies a button before calling this,
// so a press includes its own flag and a release does not.
WPARAM mouse_keys() {
    const BYTE* st = state().key_state;
    WPARAM k = 0;
    if (st[VK_LBUTTON] & 0x80)
        k |= MK_LBUTTON;
    if (st[VK_RBUTTON] & 0x80)
        k |= MK_RBUTTON;
    if (st[VK_MBUTTON] & 0x80)
        k |= MK_MBUTTON;
    if (st[VK_SHIFT] & 0x80)
        k |= MK_SHIFT;
    if (st[VK_CONTROL] & 0x80)
        k |= MK_CONTROL;
    return k;
}

// Each coordinate keeps its low 16 bits, so x = -1 travels as 0xFFFF and the receiver must
// sign-extend it.
LPARAM point_param(POINT p) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

void push(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const RawInput& in) {
    state().cooked.push_back(MSG{hwnd, msg, wp, lp, in.time, in.pt});
}

// A press in a child window is told to its parents (WM_PARENTNOTIFY), each
// with the point in its own client coordinates, up to a top-level window or
// one that does not want to know.
// Double clicks are not told.
void notify_press(HWND hwnd, UINT msg, POINT screen) {
    if (msg != WM_LBUTTONDOWN && msg != WM_RBUTTONDOWN && msg != WM_MBUTTONDOWN)
        return;
    for (Window* w = find(hwnd); w && (w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOPARENTNOTIFY);) {
        Window* parent = find(w->parent);
        if (!parent || parent->hwnd == state().desktop)
            return;
        HWND p = parent->hwnd;
        POINT c = screen;
        ScreenToClient(p, &c);
        SendMessageA(p, WM_PARENTNOTIFY, msg,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(c.x), static_cast<WORD>(c.y))));
        // The send may have destroyed windows, so the walk goes on from the handle, looked up
        // again, and not from the old pointer.
        w = find(p);
    }
}

// Turns one raw mouse input into at most one queued message. The cursor position and button state
// change first, even when no window takes the input. Then the target is chosen, disabled windows
// drop out, double clicks are detected, and WM_MOUSEACTIVATE, WM_SETCURSOR and WM_PARENTNOTIFY are
// sent before the message is queued. Those sends run window procedures that can destroy the
// target, hence the repeated find calls.
void cook_mouse(const RawInput& in) {
    State& s = state();
    s.cursor_pos = in.pt;
    bool button = in.kind == RawInput::MouseButton;
    if (button)
        set_key(s.key_state, button_vk[in.button], in.down);

    if (in.kind == RawInput::Wheel) {
        // The wheel follows the focus, or the active window without one, and not the window under
        // the pointer.
        HWND target = s.focus ? s.focus : s.active;
        Window* tw = find(target);
        if (!tw || !really_enabled(tw))
            return;
        // The cast to SHORT keeps the sign of the turn: -120 becomes 0xFF88 in the high word,
        // above the MK_* flags.
        push(target, WM_MOUSEWHEEL,
             MAKELONG(static_cast<WORD>(mouse_keys()), static_cast<WORD>(static_cast<SHORT>(in.wheel))),
             point_param(in.pt), in);
        return;
    }

    LRESULT hit = HTCLIENT;
    Window* tw = nullptr;
    // Capture by a window that is gone is ignored. With live capture no hit test runs and hit
    // stays HTCLIENT, so the input becomes a client message even outside the window.
    bool captured = s.capture && find(s.capture);
    if (captured)
        tw = find(s.capture);
    else
        tw = hit_window(in.pt, &hit);
    if (!tw || tw->hwnd == s.desktop)
        return;
    HWND target = tw->hwnd;

    // Down, up and double click are consecutive messages, so the buttons lie 3 apart: button 1
    // gives WM_LBUTTONDOWN + 3, which is WM_RBUTTONDOWN, and one more is its release.
    UINT client_base = WM_LBUTTONDOWN + 3 * static_cast<UINT>(in.button);
    UINT nc_base = WM_NCLBUTTONDOWN + 3 * static_cast<UINT>(in.button);
    bool client = hit == HTCLIENT;
    UINT msg = !button ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE)
               : in.down ? (client ? client_base : nc_base)
                         : (client ? client_base + 1 : nc_base + 1);

    if (!really_enabled(tw)) {
        // A disabled window gets nothing; the system beeps at a click on a
        // disabled top-level window (its modal box is in front).
        Window* root = root_of(tw);
        if (root && (root->style & WS_DISABLED) && !captured)
            SendMessageA(root->hwnd, WM_SETCURSOR, root->hwnd,
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(HTERROR), static_cast<WORD>(msg))));
        return;
    }

    if (button && in.down) {
        auto& last = s.last_click;
        int dx = std::abs(in.pt.x - last.pt.x), dy = std::abs(in.pt.y - last.pt.y);
        // Client double clicks need CS_DBLCLKS on the class; those on the frame count for any
        // class.
        bool wants = !client || (tw->cls->style & CS_DBLCLKS);
        if (last.armed && last.hwnd == target && last.button == in.button && last.client == client &&
            in.time - last.time <= s.double_click_time && dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 && wants) {
            msg += 2;
            // Disarming makes a quick third press a plain press again: three in a row give down,
            // double click, down.
            last.armed = false;
        } else {
            // Any press that completes no double click becomes the first half of a possible next
            // one.
            last = {target, in.button, client, in.time, in.pt, true};
        }
    }

    bool eat = false;
    if (!captured) {
        Window* root = root_of(tw);
        if (button && in.down && root && root->hwnd != s.active) {
            LRESULT r = SendMessageA(target, WM_MOUSEACTIVATE, root->hwnd,
                                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(hit),
                                                                  static_cast<WORD>(msg))));
            if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && find(root->hwnd) &&
                !(root->style & WS_DISABLED))
                set_active(root->hwnd, true, true);
            // An eaten press still leads to the WM_SETCURSOR below; just its button message is
            // dropped.
            eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
        }
        if (!find(target))
            return;
        SendMessageA(target, WM_SETCURSOR, target,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(hit), static_cast<WORD>(msg))));
        if (!(tw = find(target)))
            return;
    }
    if (eat)
        return;
    if (client && button && in.down && !captured) {
        notify_press(target, msg, in.pt);
        if (!find(target))
            return;
    }
    // Client messages carry client coordinates and MK_* flags, frame messages carry screen
    // coordinates and the hit code.
    if (client) {
        POINT c = in.pt;
        ScreenToClient(target, &c);
        push(target, msg, mouse_keys(), point_param(c), in);
    } else {
        push(target, msg, static_cast<WPARAM>(hit), point_param(in.pt), in);
    }
}

// Keys go to the focus window. Without one they go to the active window as system messages.
void cook_key(const RawInput& in) {
    State& s = state();
    HWND target = s.focus;
    bool sys = false;
    if (!target || !find(target)) {
        target = s.active;
        sys = true;
    }
    // A Char input already is a character, so it leaves the key state alone and bypasses
    // TranslateMessage.
    if (in.kind == RawInput::Char) {
        Window* tw = find(target);
        if (tw && really_enabled(tw))
            push(target, sys ? WM_SYSCHAR : WM_CHAR, in.ch, 1, in);
        return;
    }
    // Must be read before set_key overwrites it: it tells a first press from a repeat of a held
    // key.
    bool was_down = (s.key_state[in.vk & 0xFF] & 0x80) != 0;
    // The state is updated before the target is checked, so a key released over a disabled window
    // does not stay down.
    set_key(s.key_state, in.vk, in.down);
    Window* tw = find(target);
    if (!tw || !really_enabled(tw))
        return;
    bool alt = (s.key_state[VK_MENU] & 0x80) != 0;
    bool ctrl = (s.key_state[VK_CONTROL] & 0x80) != 0;
    // VK_MENU is tested by itself because on its release set_key has already cleared the Alt bit.
    // Ctrl+Alt together stays an ordinary key.
    if ((alt && !ctrl) || in.vk == VK_F10 || in.vk == VK_MENU)
        sys = true;
    UINT msg = sys ? (in.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (in.down ? WM_KEYDOWN : WM_KEYUP);
    UINT scan = MapVirtualKeyA(static_cast<UINT>(in.vk), 0);
    // Repeat count 1 in the low word, scan code above it. A first press of 'A' (scan 0x1E) gives
    // 0x001E0001, its release 0xC01E0001.
    DWORD lp = 1 | (scan << 16);
    if (alt)
        lp |= 1u << 29;
    if (in.down) {
        if (was_down)
            lp |= 1u << 30;
    } else {
        lp |= (1u << 30) | (1u << 31);
    }
    push(target, msg, static_cast<WPARAM>(in.vk), static_cast<LPARAM>(lp), in);
}

} // namespace

// The async state changes at once, while key_state waits until the input is cooked.
// GetAsyncKeyState can thus see a press whose message has not been retrieved yet.
void post_input(const RawInput& in) {
    State& s = state();
    if (in.kind == RawInput::Key)
        set_key(s.async_state, in.vk, in.down);
    else if (in.kind == RawInput::MouseButton)
        set_key(s.async_state, button_vk[in.button], in.down);
    s.raw.push_back(in);
}

// Cooks one raw input at a time until a message passes the filter. Messages that do not match stay
// in cooked, in order, for a later call.
bool cook_input(HWND filter, UINT min, UINT max) {
    State& s = state();
    for (;;) {
        for (const MSG& m : s.cooked)
            if (message_matches(m, filter, min, max))
                return true;
        if (s.raw.empty())
            return false;
        RawInput in = s.raw.front();
        // Removed before cooking, since cooking can run a window procedure whose own message loop
        // comes back here and would take the same input twice.
        s.raw.pop_front();
        if (in.kind == RawInput::Key || in.kind == RawInput::Char)
            cook_key(in);
        else
            cook_mouse(in);
    }
}

} // namespace user

using namespace user;

// LoadCursorA and DestroyCursor are the resource loader's; system cursors
// carry their IDC_* value there.
WORD system_cursor_id(HCURSOR cursor) {
    const CursorInfo* c = cursor_info(cursor);
    return c && !c->icon ? c->system_id : 0;
}

namespace {

backend::CursorObserver& cursor_observer() {
    static backend::CursorObserver observer = nullptr;
    return observer;
}

void tell_cursor() {
    if (backend::CursorObserver o = cursor_observer())
        o(state().cursor, state().cursor_count >= 0);
}

} // namespace

void backend::set_cursor_observer(CursorObserver observer) { cursor_observer() = observer; }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = state().cursor;
    state().cursor = cursor;
    if (old != cursor)
        tell_cursor();
    return old;
}

HCURSOR GetCursor() { return state().cursor; }

int ShowCursor(BOOL show) {
    int count = show ? ++state().cursor_count : --state().cursor_count;
    // The cursor is visible while the count is 0 or more, so the change lies between -1 and 0.
    // Arriving at 0 from 1, or at -1 from -2, just repeats the present state to the observer.
    if (count == 0 || count == -1)
        tell_cursor(); // shown or hidden from now on
    return count;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt)
        return FALSE;
    *pt = state().cursor_pos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // The move is queued like real input, so windows get their mouse messages. The position is
    // also set directly, because GetCursorPos must answer correctly before the move is cooked.
    RawInput in;
    in.kind = RawInput::MouseMove;
    in.pt = {x, y};
    in.time = GetTickCount();
    post_input(in);
    state().cursor_pos = in.pt;
    return TRUE;
}

UINT GetDoubleClickTime() { return state().double_click_time; }

BOOL SetDoubleClickTime(UINT ms) {
    // Zero brings back the default of 500 ms.
    state().double_click_time = ms ? ms : 500;
    return TRUE;
}

BOOL MessageBeep(UINT type) {
    // A beep makes no sound here; it is counted and its type kept for the two readers below.
    ++state().beeps;
    state().last_beep = type;
    return TRUE;
}

int message_beep_count() { return state().beeps; }
UINT last_message_beep() { return state().last_beep; }

} // namespace win
