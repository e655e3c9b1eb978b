// The message queue: sent messages, the FIFO of posted messages, the order
// in which GetMessageA takes posted, input, paint and timer messages, and
// what it does when the queue is empty.
#include "user/state.h"

#include "layer/backend.h"
#include "win/last_error.h"
#include "win/process.h"
#include "win/time.h"

#include <cstdio>
#include <string>

namespace win {

namespace user {

namespace {

constexpr HWND hwnd_broadcast = 0xFFFF;

struct SendDepth {
    SendDepth() { ++state().send_depth; }
    ~SendDepth() { --state().send_depth; }
};

bool in_range(UINT msg, UINT min, UINT max) {
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

// Bookkeeping of a message taken from the queue. A window that gets WM_PAINT
// again and again without validating would keep a loop busy for ever: that
// is reported.
void stamp(MSG& m) {
    State& s = state();
    s.empty_polls = 0;
    s.msg_time = m.time;
    s.msg_pos = m.pt;
    if (m.message != WM_TIMER)
        s.idle_waited = 0;
    if (m.message != WM_PAINT) {
        s.paint_repeats = 0;
        return;
    }
    if (m.hwnd != s.last_paint || ++s.paint_repeats < 100000) {
        if (m.hwnd != s.last_paint)
            s.paint_repeats = 0;
        s.last_paint = m.hwnd;
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "WM_PAINT for window %08X is never validated", m.hwnd);
    FatalAppExitA(0, text);
}

// One message from the queue without waiting: posted, quit, input, paint,
// timer, in that order.
bool take(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
    State& s = state();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it)
        if (message_matches(*it, hwnd, min, max)) {
            *out = *it;
            if (remove)
                s.posted.erase(it);
            return true;
        }
    if (s.quit_pending) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, GetTickCount(), s.cursor_pos};
        if (remove)
            s.quit_pending = false;
        return true;
    }
    if (cook_input(hwnd, min, max))
        for (auto it = s.cooked.begin(); it != s.cooked.end(); ++it)
            if (message_matches(*it, hwnd, min, max)) {
                *out = *it;
                if (remove)
                    s.cooked.erase(it);
                return true;
            }
    if (in_range(WM_PAINT, min, max))
        if (HWND p = next_paint_window(hwnd)) {
            *out = MSG{p, WM_PAINT, 0, 0, GetTickCount(), s.cursor_pos};
            return true;
        }
    if (in_range(WM_TIMER, min, max)) {
        if (remove)
            return take_due_timer(hwnd, out);
        // A look that does not remove leaves the timer due.
        std::vector<Timer> saved = s.timers;
        bool got = take_due_timer(hwnd, out);
        s.timers = saved;
        return got;
    }
    return false;
}

[[noreturn]] void report_starved() {
    State& s = state();
    std::fprintf(stderr, "GetMessage: the queue is empty, nothing is due and no input is left.\n");
    int listed = 0;
    for (HWND h : desktop()->children)
        if (Window* w = find(h); w && listed++ < 12)
            std::fprintf(stderr, "  window %08X class \"%s\" text \"%s\"%s%s\n", h, w->cls->name.c_str(),
                         w->text.c_str(), (w->style & WS_VISIBLE) ? " visible" : "",
                         h == s.active ? " active" : "");
    FatalAppExitA(0, "GetMessage would wait forever: no input is left");
}

// A polling loop has found nothing for longer than its budget: nothing will
// ever come to it, so it would spin for ever.
[[noreturn]] void report_livelock() {
    State& s = state();
    std::fprintf(stderr,
                 "PeekMessage: %llu polls in a row found no message: the loop polls for ever.\n",
                 static_cast<unsigned long long>(s.empty_polls));
    int listed = 0;
    for (HWND h : desktop()->children)
        if (Window* w = find(h); w && listed++ < 12)
            std::fprintf(stderr, "  window %08X class \"%s\" text \"%s\"\n", h, w->cls->name.c_str(),
                         w->text.c_str());
    FatalAppExitA(0, "PeekMessage polls for ever: no message will come (live-lock)");
}

// Lets the clock run to the next due timer, within the idle limit.
bool wait_for_timer() {
    State& s = state();
    ULONGLONG due;
    if (!next_timer_due(&due))
        return false;
    ULONGLONG now = GetTickCount64();
    ULONGLONG delta = due > now ? due - now : 0;
    if (s.idle_waited + delta > s.idle_limit)
        return false;
    s.idle_waited += delta;
    if (delta)
        Sleep(static_cast<DWORD>(delta)); // advances a virtual clock at once
    return true;
}

// The queue is empty: ask the modal loop, then the driver, then wait for a
// timer, then let the modal loop take its default; else report.
void starve(HWND hwnd, UINT min, UINT max) {
    State& s = state();
    if (!s.modal_waits.empty() && s.modal_waits.back().before_driver &&
        s.modal_waits.back().before_driver())
        return;
    MSG peek;
    if (take(&peek, hwnd, min, max, false))
        return; // the modal loop's question queued something
    auto driver = backend::input_driver();
    if (!driver) {
        // Without a driver an open box takes its default at once; else
        // time runs to the next timer.
        if (!s.modal_waits.empty() && s.modal_waits.back().when_exhausted &&
            s.modal_waits.back().when_exhausted())
            return;
        if (wait_for_timer())
            return;
        report_starved();
    }
    backend::DriverStep step = driver->next();
    if (step == backend::DriverStep::Produced) {
        s.idle_waited = 0;
        s.empty_polls = 0;
        return;
    }
    if (step == backend::DriverStep::Wait && wait_for_timer())
        return;
    if (!s.modal_waits.empty() && s.modal_waits.back().when_exhausted &&
        s.modal_waits.back().when_exhausted())
        return;
    report_starved();
}

} // namespace

bool message_matches(const MSG& m, HWND filter_hwnd, UINT min, UINT max) {
    if (filter_hwnd && filter_hwnd != static_cast<HWND>(-1) && m.hwnd != filter_hwnd &&
        !IsChild(filter_hwnd, m.hwnd))
        return false;
    if (filter_hwnd == static_cast<HWND>(-1) && m.hwnd != 0)
        return false;
    return in_range(m.message, min, max);
}

LRESULT call_proc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    SendDepth depth;
    return proc(hwnd, msg, wparam, lparam);
}

} // namespace user

using namespace user;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (hwnd == hwnd_broadcast) {
        std::vector<HWND> tops = desktop()->children;
        for (HWND h : tops)
            if (find(h))
                SendMessageA(h, msg, wparam, lparam);
        return 1;
    }
    Window* w = checked(hwnd);
    if (!w || !w->proc)
        return 0;
    return call_proc(w->proc, hwnd, msg, wparam, lparam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    State& s = state();
    if (hwnd == hwnd_broadcast) {
        for (HWND h : desktop()->children)
            PostMessageA(h, msg, wparam, lparam);
        return TRUE;
    }
    if (hwnd && !checked(hwnd))
        return FALSE;
    s.posted.push_back(MSG{hwnd, msg, wparam, lparam, GetTickCount(), s.cursor_pos});
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    state().quit_pending = true;
    state().quit_code = exit_code;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    MSG m{};
    if (!take(&m, hwnd, min, max, (remove & PM_REMOVE) != 0)) {
        State& s = state();
        if (++s.empty_polls > s.poll_budget)
            report_livelock();
        return FALSE;
    }
    if (remove & PM_REMOVE)
        stamp(m);
    else
        state().empty_polls = 0;
    if (msg)
        *msg = m;
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max) {
    if (hwnd && hwnd != static_cast<HWND>(-1) && !checked(hwnd))
        return -1;
    MSG m{};
    while (!take(&m, hwnd, min, max, true))
        starve(hwnd, min, max);
    stamp(m);
    if (msg)
        *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    MSG m;
    while (!take(&m, 0, 0, 0, false))
        starve(0, 0, 0);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Only the procedure of a live timer is called.
        if (!is_live_timer_proc(msg->hwnd, msg->wParam, proc))
            return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    Window* w = checked(msg->hwnd);
    if (!w || !w->proc)
        return 0;
    if (msg->message != WM_PAINT)
        return call_proc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
    w->internal_paint = false;
    LRESULT r = call_proc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A procedure that validated without BeginPaint still gets its frame.
    if ((w = find(msg->hwnd)) && w->frame_pending) {
        w->frame_pending = false;
        SendMessageA(msg->hwnd, WM_NCPAINT, 1, 0);
    }
    return r;
}

BOOL InSendMessage() {
    // Every window of the process belongs to its one thread, and a message
    // sent within a thread is a plain call.
    return FALSE;
}

DWORD GetMessagePos() {
    POINT p = state().msg_pos;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LONG GetMessageTime() { return static_cast<LONG>(state().msg_time); }

DWORD GetQueueStatus(UINT flags) {
    State& s = state();
    DWORD st = 0;
    if (!s.posted.empty() || s.quit_pending)
        st |= QS_POSTMESSAGE;
    for (const RawInput& in : s.raw)
        st |= in.kind == RawInput::Key || in.kind == RawInput::Char ? QS_KEY
              : in.kind == RawInput::MouseMove                      ? QS_MOUSEMOVE
                                                                    : QS_MOUSEBUTTON;
    if (!s.cooked.empty())
        st |= QS_INPUT & flags;
    if (next_paint_window(0))
        st |= QS_PAINT;
    ULONGLONG due;
    if (next_timer_due(&due) && due <= GetTickCount64())
        st |= QS_TIMER;
    st &= flags;
    return st | (st << 16);
}

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& names = state().registered_messages;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (same_name(names[i], name))
            return static_cast<UINT>(0xC000 + i);
    if (names.size() >= 0x4000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

} // namespace win
