// A window class that records the messages its windows get, for tests.
#pragma once

#include "win/user.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

struct Logged {
    win::HWND hwnd;
    win::UINT msg;
    win::WPARAM wparam;
    win::LPARAM lparam;
    bool operator==(const Logged&) const = default;
};

// Every message of every window of the class, in order. A hook may answer
// instead of DefWindowProcA (set `handled`).
struct Log {
    std::vector<Logged> all;
    std::function<win::LRESULT(win::HWND, win::UINT, win::WPARAM, win::LPARAM, bool& handled)> hook;

    void clear() { all.clear(); }
    // The messages among `only`, in order.
    std::vector<Logged> of(std::initializer_list<win::UINT> only) const {
        std::vector<Logged> out;
        for (auto& l : all)
            for (auto m : only)
                if (l.msg == m)
                    out.push_back(l);
        return out;
    }
    std::vector<win::UINT> messages(win::HWND hwnd) const {
        std::vector<win::UINT> out;
        for (auto& l : all)
            if (l.hwnd == hwnd)
                out.push_back(l.msg);
        return out;
    }
    std::vector<win::UINT> messages() const {
        std::vector<win::UINT> out;
        for (auto& l : all)
            out.push_back(l.msg);
        return out;
    }
};

inline Log& log() {
    static Log l;
    return l;
}

// Logs the message and asks the hook; true when the hook answered (in *r).
inline bool log_message(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp, win::LRESULT* r) {
    log().all.push_back({hwnd, msg, wp, lp});
    if (!log().hook)
        return false;
    bool handled = false;
    *r = log().hook(hwnd, msg, wp, lp, handled);
    return handled;
}

inline win::LRESULT log_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    win::LRESULT r = 0;
    if (log_message(hwnd, msg, wp, lp, &r))
        return r;
    return win::DefWindowProcA(hwnd, msg, wp, lp);
}

// Registers "LogWindow" (CS_DBLCLKS, white background, arrow cursor) once.
inline const char* log_class() {
    static bool done = false;
    if (!done) {
        win::WNDCLASSA wc{};
        wc.style = win::CS_DBLCLKS;
        wc.lpfnWndProc = log_proc;
        wc.cbWndExtra = 8;
        wc.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
        wc.hbrBackground = 6; // COLOR_WINDOW + 1
        wc.lpszClassName = "LogWindow";
        done = win::RegisterClassA(&wc) != 0;
    }
    return "LogWindow";
}

inline win::HWND top_window(const char* title, int x = 100, int y = 100, int w = 300, int h = 200,
                            win::DWORD style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                            win::HWND owner = 0) {
    return win::CreateWindowExA(0, log_class(), title, style, x, y, w, h, owner, 0, 0, nullptr);
}

inline win::HWND child_window(win::HWND parent, int id, int x, int y, int w, int h,
                              win::DWORD style = win::WS_CHILD | win::WS_VISIBLE) {
    return win::CreateWindowExA(0, log_class(), "", style, x, y, w, h, parent,
                                static_cast<win::HMENU>(id), 0, nullptr);
}

// The screen point of a client point.
inline win::POINT screen_point(win::HWND hwnd, int x, int y) {
    win::POINT p{x, y};
    win::ClientToScreen(hwnd, &p);
    return p;
}

// Takes and dispatches everything in the queue without asking a driver.
inline int pump() {
    int n = 0;
    win::MSG m;
    while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessageA(&m);
        ++n;
    }
    return n;
}

} // namespace test
