// An MDI frame with its client and a window menu, whose frame and child
// windows log their messages (test::log()) and pass them on to
// DefFrameProcA and DefMDIChildProcA.
#pragma once

#include "support/log_window.h"

#include "layer/backend.h"
#include "win/mdi.h"
#include "win/menu.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

// Sets up a frame window, its MDI client and a small menu, and routes frame and child messages
// through logging procedures. The client handle sits in a function static because frame_proc is a
// plain callback that cannot see the fixture, yet must hand the handle to DefFrameProcA. The
// constructor creates menus, frame and client in that order, stores the handle, then pumps and
// clears the log so a test starts with an empty one. With one slot for the handle, two live
// fixtures would share the later client.
inline win::HWND& mdi_client_of_frame() {
    static win::HWND client = 0;
    return client;
}

// Messages sent while the frame is being created arrive before there is a client, so DefFrameProcA
// gets 0 for it then. Logging goes straight to log().all, so nothing here can answer in place of
// DefFrameProcA.
inline win::LRESULT frame_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    log().all.push_back({hwnd, msg, wp, lp});
    return win::DefFrameProcA(hwnd, mdi_client_of_frame(), msg, wp, lp);
}

inline win::LRESULT mdi_child_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    win::LRESULT r = 0;
    // A true result ends the handling with r as the answer, and DefMDIChildProcA does not see that
    // message.
    if (log_message(hwnd, msg, wp, lp, &r))
        return r;
    return win::DefMDIChildProcA(hwnd, msg, wp, lp);
}

inline void register_mdi_classes() {
    static bool done = false;
    // Class names are registered once per process, while every test builds its own fixture.
    if (done)
        return;
    done = true;
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = frame_proc;
    wc.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    wc.hbrBackground = 16; // COLOR_BTNFACE + 1
    wc.lpszClassName = "MdiFrame";
    win::RegisterClassA(&wc);
    // The structure is reused, so the child class keeps the arrow cursor and differs in procedure,
    // brush and name.
    wc.lpfnWndProc = mdi_child_proc;
    wc.hbrBackground = 6; // COLOR_WINDOW + 1
    wc.lpszClassName = "MdiChild";
    win::RegisterClassA(&wc);
}

struct MdiFrame {
    win::HMENU bar = win::CreateMenu();
    win::HMENU file = win::CreatePopupMenu();
    win::HMENU window_menu = win::CreatePopupMenu();
    win::HWND frame = 0;
    win::HWND client = 0;

    explicit MdiFrame(win::DWORD client_style = 0) {
        register_mdi_classes();
        win::AppendMenuA(file, win::MF_STRING, 100, "&New");
        win::AppendMenuA(window_menu, win::MF_STRING, 200, "&Cascade");
        win::AppendMenuA(bar, win::MF_POPUP, file, "&File");
        win::AppendMenuA(bar, win::MF_POPUP, window_menu, "&Window");
        frame = win::CreateWindowExA(0, "MdiFrame", "Frame",
                                     win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE | win::WS_CLIPCHILDREN,
                                     50, 50, 640, 480, 0, bar, 0, nullptr);
        // The client lists its children in window_menu and numbers them from 1000, clear of the
        // commands 100 and 200.
        win::CLIENTCREATESTRUCT ccs{window_menu, 1000};
        client = win::CreateWindowExA(0, "MDIClient", nullptr,
                                      win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN |
                                          win::WS_VSCROLL | win::WS_HSCROLL | client_style,
                                      0, 0, 1, 1, frame, 0, 0, &ccs);
        mdi_client_of_frame() = client;
        win::RECT r{};
        win::GetClientRect(frame, &r);
        // The client was created 1 by 1, so it is stretched over the frame here. A client
        // rectangle starts at 0,0, which makes right and bottom its width and height.
        win::MoveWindow(client, 0, 0, r.right, r.bottom, win::TRUE);
        pump();
        log().clear();
    }
    // The frame takes its menu bar and children with it; the hook a test set
    // goes too, since it refers to the test's own variables.
    ~MdiFrame() {
        log().hook = nullptr;
        // A test may have destroyed the frame itself.
        if (win::IsWindow(frame))
            win::DestroyWindow(frame);
        // Reset only after the destruction, during which frame_proc still passes the handle on.
        mdi_client_of_frame() = 0;
        pump();
        log().clear();
    }
    MdiFrame(const MdiFrame&) = delete;
    MdiFrame& operator=(const MdiFrame&) = delete;

    win::HWND child(const char* title, win::DWORD style = 0, win::LPARAM data = 0) {
        // The structure can live on the stack because SendMessageA returns only after the child
        // has been created.
        win::MDICREATESTRUCTA cs{"MdiChild", title, 0, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                                 win::CW_USEDEFAULT, win::CW_USEDEFAULT, style, data};
        return static_cast<win::HWND>(
            win::SendMessageA(client, win::WM_MDICREATE, 0, reinterpret_cast<win::LPARAM>(&cs)));
    }

    win::HWND active(win::BOOL* maximized = nullptr) {
        return static_cast<win::HWND>(
            win::SendMessageA(client, win::WM_MDIGETACTIVE, 0, reinterpret_cast<win::LPARAM>(maximized)));
    }

    std::string frame_text() {
        char buf[256] = {};
        win::GetWindowTextA(frame, buf, sizeof buf);
        return buf;
    }

    // The child's rectangle in the client's coordinates.
    win::RECT rect_in_client(win::HWND child) {
        win::RECT r{};
        win::GetWindowRect(child, &r);
        // The rectangle is mapped as two points, from the screen (0) to the client.
        win::MapWindowPoints(0, client, reinterpret_cast<win::POINT*>(&r), 2);
        return r;
    }

    win::SIZE client_size() {
        win::RECT r{};
        win::GetClientRect(client, &r);
        return {r.right, r.bottom};
    }
};

inline std::string menu_text(win::HMENU menu, int pos) {
    char buf[128] = {};
    win::GetMenuStringA(menu, static_cast<win::UINT>(pos), buf, sizeof buf, win::MF_BYPOSITION);
    return buf;
}

} // namespace test
