// Timers: SetTimer/KillTimer per (window, id), due on the clock of
// win/time.h. A due timer gives one WM_TIMER when the queue is empty; it is
// due again one period after it was taken.
#include "user/state.h"

#include "win/last_error.h"
#include "win/time.h"

#include <algorithm>

namespace win {

namespace user {

bool take_due_timer(HWND filter, MSG* out) {
    State& s = state();
    ULONGLONG now = GetTickCount64();
    Timer* best = nullptr;
    for (Timer& t : s.timers) {
        if (t.due > now)
            continue;
        if (filter && filter != static_cast<HWND>(-1) && t.hwnd != filter && !IsChild(filter, t.hwnd))
            continue;
        if (filter == static_cast<HWND>(-1) && t.hwnd)
            continue;
        if (!best || t.due < best->due || (t.due == best->due && t.serial < best->serial))
            best = &t;
    }
    if (!best)
        return false;
    best->due = now + best->elapse;
    *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
               static_cast<DWORD>(now), s.cursor_pos};
    return true;
}

bool next_timer_due(ULONGLONG* due) {
    const State& s = state();
    bool any = false;
    for (const Timer& t : s.timers)
        if (!any || t.due < *due) {
            *due = t.due;
            any = true;
        }
    return any;
}

bool is_live_timer_proc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    for (const Timer& t : state().timers)
        if (t.hwnd == hwnd && t.id == id && t.proc == proc)
            return true;
    return false;
}

void kill_window_timers(HWND hwnd) {
    std::erase_if(state().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

} // namespace user

using namespace user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    State& s = state();
    if (hwnd && !checked(hwnd))
        return 0;
    if (elapse < USER_TIMER_MINIMUM)
        elapse = USER_TIMER_MINIMUM;
    if (elapse > 0x7FFFFFFF)
        elapse = 0x7FFFFFFF;
    if (!hwnd) {
        // A timer without a window gets an id of its own, unless the id
        // given is one of its timers already.
        bool known = std::any_of(s.timers.begin(), s.timers.end(),
                                 [&](const Timer& t) { return !t.hwnd && t.id == id; });
        if (!known) {
            do
                id = s.next_thread_timer++;
            while (std::any_of(s.timers.begin(), s.timers.end(),
                               [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
    }
    Timer t{hwnd, id, elapse, proc, GetTickCount64() + elapse, ++s.timer_serial};
    for (Timer& old : s.timers)
        if (old.hwnd == hwnd && old.id == id) {
            old = t; // the same (window, id) replaces the timer and its due time
            return hwnd ? (id ? id : 1) : id;
        }
    s.timers.push_back(t);
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    State& s = state();
    auto before = s.timers.size();
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A WM_TIMER already taken into the posted queue goes as well.
    std::erase_if(s.posted, [&](const MSG& m) {
        return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
    });
    if (s.timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

} // namespace win
