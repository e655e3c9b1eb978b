// The mouse on a window's own scroll bar (WS_HSCROLL, WS_VSCROLL): a press
// there comes as WM_SYSCOMMAND SC_HSCROLL or SC_VSCROLL, whose default runs
// a modal loop of its own until the button is released, tracking the bar as
// the scroll-bar control does; WM_HSCROLL or WM_VSCROLL go to the window
// itself with lParam 0.
#include "user/scroll_track.h"
#include "user/state.h"

namespace win::user {

namespace {

class WindowBarHost : public ScrollHost {
public:
    WindowBarHost(HWND hwnd, int bar) : hwnd_(hwnd), bar_(bar) {}
    ScrollBar* bar() override {
        Window* w = find(hwnd_);
        return w ? (bar_ == SB_VERT ? &w->vscroll : &w->hscroll) : nullptr;
    }
    ScrollGeometry geometry(const ScrollBar& sb) override {
        Window* w = find(hwnd_);
        return scroll_geometry(w ? window_scroll_bar_rect(w, bar_) : RECT{}, sb, bar_ == SB_VERT, drawn_pos(sb));
    }
    void notify(WORD code, int pos) override {
        SendMessageA(hwnd_, bar_ == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, static_cast<WORD>(pos)), 0);
    }
    void redraw() override {
        if (Window* w = find(hwnd_))
            paint_nonclient(w);
    }
    HWND window() override { return hwnd_; }
    void ended() override {
        if (GetCapture() == hwnd_)
            ReleaseCapture();
    }
    // A screen point in window coordinates.
    POINT local(POINT screen) {
        Window* w = find(hwnd_);
        RECT wr = w ? window_rect_on_screen(w) : RECT{};
        return {screen.x - wr.left, screen.y - wr.top};
    }

private:
    HWND hwnd_;
    int bar_;
};

} // namespace

void track_window_scroll_bar(HWND hwnd, int bar, POINT screen) {
    if (!find(hwnd) || !(state().key_state[VK_LBUTTON] & 0x80))
        return; // only with the button down
    WindowBarHost host(hwnd, bar);
    SetCapture(hwnd);
    if (!scroll_track_press(host, host.local(screen))) {
        host.ended();
        return;
    }
    for (;;) {
        ScrollBar* sb = host.bar();
        if (!sb || !scroll_tracking(*sb))
            break;
        if (GetCapture() != hwnd) {
            scroll_track_cancel(host);
            break;
        }
        MSG m;
        if (!GetMessageA(&m, 0, 0, 0)) {
            scroll_track_cancel(host);
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.hwnd == hwnd && m.message == WM_MOUSEMOVE) {
            scroll_track_move(host, host.local(m.pt));
        } else if (m.hwnd == hwnd && m.message == WM_LBUTTONUP) {
            scroll_track_release(host);
        } else if (m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == scroll_repeat_timer) {
            scroll_track_repeat(host);
        } else {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    host.ended();
}

} // namespace win::user
