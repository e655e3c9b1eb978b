// Moving and sizing a window with the mouse (SC_MOVE, SC_SIZE): a modal
// loop of its own while the button is held, the window following the
// pointer; Escape puts it back.
#include "user/state.h"

namespace win::user {

namespace {

// Which edges a WMSZ_* code moves.
struct Edges {
    bool left, top, right, bottom;
};
Edges edges_of(WPARAM wmsz) {
    switch (wmsz) {
    case WMSZ_LEFT: return {true, false, false, false};
    case WMSZ_RIGHT: return {false, false, true, false};
    case WMSZ_TOP: return {false, true, false, false};
    case WMSZ_TOPLEFT: return {true, true, false, false};
    case WMSZ_TOPRIGHT: return {false, true, true, false};
    case WMSZ_BOTTOM: return {false, false, false, true};
    case WMSZ_BOTTOMLEFT: return {true, false, false, true};
    case WMSZ_BOTTOMRIGHT: return {false, false, true, true};
    }
    return {true, true, true, true}; // moving
}

} // namespace

// cmd is SC_MOVE or SC_SIZE with its low bits (the WMSZ_* edge for sizing).
void move_size_loop(HWND hwnd, WPARAM cmd) {
    State& s = state();
    Window* w = find(hwnd);
    if (!w || !(s.key_state[VK_LBUTTON] & 0x80))
        return; // only with the mouse button down: there is no keyboard form headless
    bool moving = (cmd & 0xFFF0) == SC_MOVE;
    if (w->style & WS_MAXIMIZE)
        return;
    if (!moving && (!(w->style & WS_THICKFRAME) || (w->style & WS_MINIMIZE)))
        return;
    WPARAM wmsz = moving ? 0 : (cmd & 0x000F);
    Edges e = edges_of(wmsz);
    POINT start = s.cursor_pos;
    RECT orig = window_rect_on_screen(w);
    POINT parent_origin{orig.left - w->window.left, orig.top - w->window.top};
    SetCapture(hwnd);
    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    auto place = [&](RECT r) {
        SendMessageA(hwnd, moving ? WM_MOVING : WM_SIZING, wmsz, reinterpret_cast<LPARAM>(&r));
        SetWindowPos(hwnd, 0, r.left - parent_origin.x, r.top - parent_origin.y, r.right - r.left,
                     r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
    };
    for (;;) {
        if (!IsWindow(hwnd) || GetCapture() != hwnd)
            break;
        MSG m;
        if (!GetMessageA(&m, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_MOUSEMOVE && m.hwnd == hwnd) {
            int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
            RECT r = orig;
            if (e.left)
                r.left += dx;
            if (e.right)
                r.right += dx;
            if (e.top)
                r.top += dy;
            if (e.bottom)
                r.bottom += dy;
            place(r);
        } else if (m.message == WM_LBUTTONUP) {
            break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            place(orig);
            break;
        } else {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (IsWindow(hwnd))
        SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace win::user
