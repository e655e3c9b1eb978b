// The SCROLLBAR control: a horizontal or vertical bar (or a size box) whose
// range, page and position are set by the SBM_* messages (the SB_CTL forms
// of SetScrollInfo and the others send them). It tells its parent of every
// user action by WM_HSCROLL or WM_VSCROLL with itself in lParam, and moves
// its thumb only while the thumb is dragged: the parent sets the position.
// With the focus, the keys scroll and the thumb blinks under a gray caret.
#include "user/scroll_track.h"

#include "win/caret.h"
#include "win/dialog_codes.h"
#include "win/gdi.h"
#include "win/scrollbar.h"
#include "win/syscolors.h"
#include "win/user.h"

#include <memory>

namespace win::user {

namespace {

// Turns window messages for a scroll bar window into changes of one ScrollBar record and into
// notifications to the parent. scrollbar_proc attaches the record at WM_NCCREATE, and its handlers
// look it up by window handle, giving up when there is none. Mouse and timer messages go through a
// short-lived ControlHost to the scroll_track functions, with the capture deciding whether moves
// and releases count. SBM_ messages that set a position or range end in set_info, which updates
// the record, then the picture and the caret. Keys merely notify the parent, whose reply, if it
// moves the thumb, comes back as such a message.
struct ScrollBarState : ControlState {
    ScrollBar sb;
};

ScrollBar* scrollbar_of(HWND hwnd) {
    ScrollBarState* st = control_state<ScrollBarState>(hwnd);
    return st ? &st->sb : nullptr;
}

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

bool is_size_box(HWND hwnd) { return (style_of(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

RECT client_of(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// The words are read as signed, because a captured mouse can be left of or above the client area:
// a low word of 0xFFFF is x = -1, not 65535.
POINT point_of(LPARAM lp) {
    return {static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))),
            static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp)))};
}

bool scrollbar_vertical(HWND hwnd) { return (style_of(hwnd) & SBS_VERT) != 0; }

// The thumb is placed by drawn_pos, the value paint also passes on, so that hit tests and the
// caret agree with the picture during a drag.
ScrollGeometry scrollbar_geometry(HWND hwnd, const ScrollBar& sb) {
    return scroll_geometry(client_of(hwnd), sb, scrollbar_vertical(hwnd), drawn_pos(sb));
}

void scrollbar_redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// WM_HSCROLL or WM_VSCROLL to the parent, the control in lParam.
void scrollbar_notify(HWND hwnd, WORD code, int pos = 0) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // The position has just the high word of wParam, so larger values lose their upper bits: 70000
    // arrives as 4464.
    SendMessageA(parent, scrollbar_vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
                 MAKELONG(code, static_cast<WORD>(pos)), static_cast<LPARAM>(hwnd));
}

// Joins the shared tracking code to this control. It keeps the handle alone and bar() looks the
// record up at each call, so a host can be made afresh for each message and no record pointer
// outlives the window in it.
class ControlHost : public ScrollHost {
public:
    explicit ControlHost(HWND hwnd) : hwnd_(hwnd) {}
    ScrollBar* bar() override { return scrollbar_of(hwnd_); }
    ScrollGeometry geometry(const ScrollBar& sb) override { return scrollbar_geometry(hwnd_, sb); }
    void notify(WORD code, int pos) override { scrollbar_notify(hwnd_, code, pos); }
    void redraw() override { scrollbar_redraw(hwnd_); }
    HWND window() override { return hwnd_; }
    void ended() override {
        // The capture may already belong to another window, which must not lose it. ReleaseCapture
        // sends WM_CAPTURECHANGED, so scroll_track_cancel runs inside this call.
        if (GetCapture() == hwnd_)
            ReleaseCapture();
    }

private:
    HWND hwnd_;
};

void press(HWND hwnd, POINT p) {
    ScrollBar* sb = scrollbar_of(hwnd);
    if (!sb || scroll_tracking(*sb) || !IsWindowEnabled(hwnd))
        return;
    // Tested before the focus and the capture are touched, so a press that hits no part changes
    // nothing.
    if (scroll_hit(scrollbar_geometry(hwnd, *sb), p) == ScrollPart::None)
        return;
    if (style_of(hwnd) & WS_TABSTOP)
        SetFocus(hwnd);
    // SetFocus sends messages that can run other code, so sb is not used from here on; the host
    // finds the record again.
    ControlHost host(hwnd);
    SetCapture(hwnd);
    // The capture is taken first because move and release are ignored without it. When tracking
    // does not go on, it is given back, provided it is still here.
    if (!scroll_track_press(host, p) && GetCapture() == hwnd)
        ReleaseCapture();
}

// The gray caret that makes a focused bar's thumb blink covers the thumb
// less one pixel all round.
void place_focus_caret(HWND hwnd, const ScrollBar& sb) {
    if (GetFocus() != hwnd)
        return;
    ScrollGeometry g = scrollbar_geometry(hwnd, sb);
    // A caret's size is fixed when it is created, so a new thumb needs a new caret. Destroying the
    // old one first also leaves none behind when the thumb is empty.
    DestroyCaret();
    if (rect_empty(g.thumb))
        return;
    RECT t = g.thumb;
    // Bitmap handle 1 asks CreateCaret for a gray caret. A thumb from (0,20) to (16,60) gets one
    // of 14 by 38 at (1,21).
    if (CreateCaret(hwnd, static_cast<HBITMAP>(1), t.right - t.left - 2, t.bottom - t.top - 2)) {
        SetCaretPos(t.left + 1, t.top + 1);
        ShowCaret(hwnd);
    }
}

void paint_size_box(HDC dc, const RECT& r) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The grip: three pairs of diagonal lines in the bottom right corner.
    int n = std::min(r.right - r.left, r.bottom - r.top);
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = SelectObject(dc, dark);
    // Each step of four pixels holds two dark lines, one light line and a gap. With n = 16, d
    // takes the values 3, 7 and 11.
    for (int d = 3; d + 1 < n; d += 4) {
        for (int k = 0; k < 2; ++k) {
            SelectObject(dc, dark);
            MoveToEx(dc, r.right - 1, r.bottom - d - k, nullptr);
            LineTo(dc, r.right - d - k, r.bottom - 1);
        }
        SelectObject(dc, light);
        MoveToEx(dc, r.right - 1, r.bottom - d - 2, nullptr);
        LineTo(dc, r.right - d - 2, r.bottom - 1);
    }
    // The pens must be out of the DC before they are deleted, so the old pen goes back first.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void paint(HWND hwnd, HDC dc) {
    if (!scrollbar_of(hwnd))
        return;
    RECT r = client_of(hwnd);
    if (is_size_box(hwnd)) {
        paint_size_box(dc, r);
        return;
    }
    HWND parent = GetParent(hwnd);
    auto brush = static_cast<HBRUSH>(SendMessageA(parent ? parent : hwnd, WM_CTLCOLORSCROLLBAR,
                                                  static_cast<WPARAM>(dc), static_cast<LPARAM>(hwnd)));
    // The parent's handler may have destroyed the control while it chose the brush, so the record
    // is looked up again instead of being kept across the message.
    ScrollBar* sb = scrollbar_of(hwnd);
    if (!sb)
        return;
    ScrollLook look;
    look.pressed = drawn_pressed(*sb);
    look.shaft = brush;
    look.disabled = !IsWindowEnabled(hwnd);
    draw_scroll_bar(dc, r, *sb, scrollbar_vertical(hwnd), drawn_pos(*sb), look);
}

// A position, range or page changed: redrawn when asked, the focus caret
// follows the thumb.
void changed(HWND hwnd, bool redraw) {
    if (redraw)
        scrollbar_redraw(hwnd);
    if (ScrollBar* sb = scrollbar_of(hwnd))
        place_focus_caret(hwnd, *sb);
}

// Returns what apply_scroll_info gives, which becomes the answer to SBM_SETSCROLLINFO. The other
// callers drop it and answer with the position they read beforehand.
int set_info(HWND hwnd, ScrollBar& sb, const SCROLLINFO& info, bool redraw) {
    int pos = apply_scroll_info(sb, info);
    changed(hwnd, redraw);
    return pos;
}

// The SBS_*ALIGN styles put the bar at the standard thickness against one
// side of the rectangle it was created with.
void align(HWND hwnd, const CREATESTRUCTA& cs) {
    DWORD st = static_cast<DWORD>(cs.style);
    // The left and right alignment styles share their bits with top and bottom, so these two tests
    // serve both directions. If both bits are set, the code for last decides.
    bool first = st & SBS_TOPALIGN, last = st & SBS_BOTTOMALIGN;
    if (!first && !last)
        return;
    int x = cs.x, y = cs.y, w = cs.cx, h = cs.cy;
    int cw = GetSystemMetrics(SM_CXVSCROLL), ch = GetSystemMetrics(SM_CYHSCROLL);
    if (st & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        if (last) {
            x += w - cw;
            y += h - ch;
        }
        w = cw;
        h = ch;
    } else if (st & SBS_VERT) {
        // A right-aligned bar created at x = 10 with width 100 and a standard thickness of 16
        // moves to x = 94 and becomes 16 wide; its height stays.
        if (last)
            x += w - cw;
        w = cw;
    } else {
        if (last)
            y += h - ch;
        h = ch;
    }
    MoveWindow(hwnd, x, y, w, h, FALSE);
}

// Sends the parent a scroll code and leaves the position alone. The arrow keys of both axes work
// on either kind of bar, since SB_LINEUP and SB_LINELEFT have the same value, as do the other
// pairs.
LRESULT key_down(HWND hwnd, WPARAM vk) {
    ScrollBar* sb = scrollbar_of(hwnd);
    if (!sb || is_size_box(hwnd) || sb->disabled_arrows == ESB_DISABLE_BOTH)
        return 0;
    WORD code;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: code = SB_LINEUP; break;
    case VK_DOWN:
    case VK_RIGHT: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return 0;
    }
    scrollbar_notify(hwnd, code);
    return 0;
}

// Must name the same eight keys as key_down, or a key that scrolled would send no SB_ENDSCROLL
// when it is let go.
bool scroll_key(WPARAM vk) {
    return vk == VK_UP || vk == VK_LEFT || vk == VK_DOWN || vk == VK_RIGHT || vk == VK_PRIOR || vk == VK_NEXT ||
           vk == VK_HOME || vk == VK_END;
}

} // namespace

LRESULT scrollbar_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case WM_NCCREATE:
        // The record has to exist before the messages that follow. The break matters too:
        // DefWindowProcA supplies the nonzero result without which creation stops.
        set_control_state(hwnd, std::make_unique<ScrollBarState>(), "ScrollBar");
        break;
    case WM_CREATE:
        if (lparam)
            align(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lparam));
        return 0;
    case WM_NCDESTROY:
        // Released while the record still exists, so that the WM_CAPTURECHANGED this causes can
        // still end a running action.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        drop_control_state(hwnd);
        break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // A nonzero wparam is a DC supplied by the sender, who keeps it; BeginPaint and EndPaint
        // are then both skipped.
        HDC dc = wparam ? static_cast<HDC>(wparam) : BeginPaint(hwnd, &ps);
        paint(hwnd, dc);
        if (!wparam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    // Without this answer a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETCURSOR:
        if (is_size_box(hwnd) && LOWORD(static_cast<std::uintptr_t>(lparam)) == HTCLIENT) {
            SetCursor(LoadCursorA(0, IDC_SIZENWSE));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (is_size_box(hwnd)) {
            POINT p = point_of(lparam);
            // WM_SYSCOMMAND takes screen coordinates. The command goes to the top-level window,
            // not the direct parent, and starts sizing it by its bottom right corner.
            ClientToScreen(hwnd, &p);
            SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT,
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
            return 0;
        }
        press(hwnd, point_of(lparam));
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) {
            ControlHost host(hwnd);
            scroll_track_move(host, point_of(lparam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            ControlHost host(hwnd);
            scroll_track_release(host);
        }
        return 0;
    // Comes both when another window takes the capture and when this control releases it, so it
    // makes no capture test of its own.
    case WM_CAPTURECHANGED: {
        ControlHost host(hwnd);
        scroll_track_cancel(host);
        return 0;
    }
    case WM_TIMER:
        if (wparam == scroll_repeat_timer) {
            ControlHost host(hwnd);
            scroll_track_repeat(host);
            return 0;
        }
        break;
    case WM_KEYDOWN: return key_down(hwnd, wparam);
    case WM_KEYUP:
        if (scroll_key(wparam) && !is_size_box(hwnd))
            scrollbar_notify(hwnd, SB_ENDSCROLL);
        return 0;
    case WM_SETFOCUS:
        if (ScrollBar* sb = scrollbar_of(hwnd))
            place_focus_caret(hwnd, *sb);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        return 0;
    case WM_ENABLE: scrollbar_redraw(hwnd); return 0;
    case SBM_SETPOS: {
        ScrollBar* c = scrollbar_of(hwnd);
        if (!c)
            return 0;
        // Read before set_info overwrites it, since the message answers with the previous
        // position.
        int old = c->pos;
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wparam), 0};
        set_info(hwnd, *c, si, lparam != 0);
        return old;
    }
    case SBM_GETPOS: {
        ScrollBar* c = scrollbar_of(hwnd);
        return c ? c->pos : 0;
    }
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        ScrollBar* c = scrollbar_of(hwnd);
        if (!c)
            return 0;
        int old = c->pos;
        // With SIF_RANGE alone, the zeros for page and position are not taken as new values. The
        // answer is the old position, not the old range.
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wparam), static_cast<int>(lparam), 0, 0, 0};
        set_info(hwnd, *c, si, msg == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE: {
        ScrollBar* c = scrollbar_of(hwnd);
        if (!c)
            return 0;
        if (wparam)
            *reinterpret_cast<int*>(wparam) = c->min;
        if (lparam)
            *reinterpret_cast<int*>(lparam) = c->max;
        return TRUE;
    }
    case SBM_ENABLE_ARROWS: {
        ScrollBar* c = scrollbar_of(hwnd);
        if (!c)
            return FALSE;
        // Bits other than the two arrow flags are dropped before the comparison, and FALSE tells
        // the sender that nothing changed. With both flags set, key_down ignores the keys as well.
        UINT arrows = static_cast<UINT>(wparam) & ESB_DISABLE_BOTH;
        if (c->disabled_arrows == arrows)
            return FALSE;
        c->disabled_arrows = arrows;
        changed(hwnd, true);
        return TRUE;
    }
    case SBM_SETSCROLLINFO: {
        ScrollBar* c = scrollbar_of(hwnd);
        if (!c || !lparam)
            return 0;
        return set_info(hwnd, *c, *reinterpret_cast<const SCROLLINFO*>(lparam), wparam != 0);
    }
    case SBM_GETSCROLLINFO: {
        ScrollBar* c = scrollbar_of(hwnd);
        if (!c || !lparam)
            return FALSE;
        return read_scroll_info(*c, *reinterpret_cast<SCROLLINFO*>(lparam)) ? TRUE : FALSE;
    }
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
