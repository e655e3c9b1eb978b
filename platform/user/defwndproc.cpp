// DefWindowProcA: the default behaviours that windows rely on.
#include "user/hooks.h"
#include "user/state.h"

#include "win/gdi.h"
#include "win/syscolors.h"

#include <algorithm>
#include <cstring>

namespace win {

using namespace user;

namespace {

// The casts to SHORT keep the sign, since screen points can be negative: a low word of 0xFFF6
// gives x = -10, not 65526.
POINT point_of(LPARAM lp) {
    return {static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)))};
}

// Keeps the low 16 bits of each coordinate, so -10 packs as 0xFFF6 and point_of reads it back as
// -10. WM_SIZE also uses it for a width and height.
LPARAM lparam_of(POINT p) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// The parent is asked before the window's own cursor is considered. Where each parent passes the
// message on to the default, the question climbs to the outermost one, and a nonzero answer on the
// way ends it.
LRESULT set_cursor(Window* w, WPARAM wparam, LPARAM lparam) {
    HWND hwnd = w->hwnd;
    if ((w->style & WS_CHILD) && w->parent != state().desktop)
        if (SendMessageA(w->parent, WM_SETCURSOR, wparam, lparam))
            return TRUE;
    // The parent's procedure may have destroyed this window, so the pointer is looked up again
    // from the saved handle.
    if (!(w = find(hwnd)))
        return FALSE;
    // Hit codes are signed: HTERROR is -2, and read as an unsigned word it would be 65534 and miss
    // its case.
    auto hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lparam)));
    WORD mouse = HIWORD(static_cast<std::uintptr_t>(lparam));
    ResourceId cursor = IDC_ARROW;
    switch (hit) {
    case HTCLIENT:
        if (w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        // FALSE leaves the current cursor alone, so a window whose class has no cursor can set its
        // own. It also tells a child that asked its parent to go on with its own default.
        return FALSE;
    case HTERROR:
        // A press on a window disabled by its modal pop-up brings the
        // pop-up forward, and beeps.
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
            // GetLastActivePopup answers the window itself when it has no active pop-up, hence the
            // comparison with the root before anything is brought forward.
            HWND popup = GetLastActivePopup(root_of(w)->hwnd);
            if (popup && popup != root_of(w)->hwnd && IsWindowEnabled(popup)) {
                SetActiveWindow(popup);
                FlashWindow(popup, TRUE);
            }
            MessageBeep(0);
        }
        break;
    case HTLEFT:
    case HTRIGHT: cursor = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: cursor = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: cursor = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: cursor = IDC_SIZENESW; break;
    }
    // Hit codes without a cursor of their own, HTERROR among them, arrive here with the arrow.
    SetCursor(LoadCursorA(0, cursor));
    return TRUE;
}

// Owned pop-ups hide when their owner is minimised and come back with it.
LRESULT show_window(Window* w, WPARAM show, LPARAM reason) {
    if (!reason)
        return 0; // sent by ShowWindow itself
    if (!(w->style & WS_POPUP) || !w->owner)
        return 0;
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Only a pop-up hidden by the branch below comes back. One that the program hid itself has
    // hidden_by_owner false and stays hidden when the owner returns.
    if (show && (visible || !w->hidden_by_owner))
        return 0;
    if (!show && !visible)
        return 0;
    HWND hwnd = w->hwnd;
    if (show) {
        // The flag is set before ShowWindow because that call sends messages which may destroy the
        // window; w is not touched afterwards.
        w->hidden_by_owner = false;
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    } else {
        w->hidden_by_owner = true;
        ShowWindow(hwnd, SW_HIDE);
    }
    return 0;
}

void clamp_to_min_max(Window* w, WINDOWPOS* wp) {
    if (wp->flags & SWP_NOSIZE)
        return;
    // The limits apply to windows with a sizing frame and to overlapped ones, which are neither
    // pop-up nor child. A pop-up without a thick frame keeps whatever size was asked for.
    if (!((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))))
        return;
    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
        return;
    // The defaults are filled in before the window is asked, so a handler may change one field and
    // leave the others. Only the two track sizes are read back here.
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {state().screen_cx, state().screen_cy};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageA(w->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // std::clamp requires the lower bound not to exceed the upper, and a handler can answer
    // otherwise. With a minimum of 200 and a maximum of 150 the range becomes 200 to 200, so a
    // width of 180 turns into 200.
    wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Derives WM_MOVE and WM_SIZE from WM_WINDOWPOSCHANGED. A window that handles that message without
// passing it on gets neither of them from here.
void position_changed(Window* w, const WINDOWPOS* wp) {
    HWND hwnd = w->hwnd;
    if (!(wp->flags & swp_no_client_move)) {
        SendMessageA(hwnd, WM_MOVE, 0, lparam_of(POINT{w->client.left, w->client.top}));
        // The WM_MOVE handler may have destroyed the window, and the style and client rectangle
        // are still needed below.
        if (!(w = find(hwnd)))
            return;
    }
    // A change of state sends WM_SIZE even when the client size stayed the same, because wParam
    // reports the new state.
    if (!(wp->flags & swp_no_client_size) || (wp->flags & swp_state_changed)) {
        WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, type,
                     lparam_of(POINT{w->client.right - w->client.left, w->client.bottom - w->client.top}));
    }
}

// Sets the text and background colours on the DC and returns the matching brush, so that the
// text's background blends with the fill. The brush belongs to the system and the caller must not
// delete it.
LRESULT control_color(HDC dc, UINT msg) {
    if (msg == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(dc, GetSysColor(COLOR_3DFACE));
        SetBkColor(dc, GetSysColor(COLOR_3DHILIGHT));
        return static_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    bool window_colored = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    int bk = window_colored ? COLOR_WINDOW : COLOR_3DFACE;
    SetBkColor(dc, GetSysColor(bk));
    return static_cast<LRESULT>(GetSysColorBrush(bk));
}

LRESULT sys_command(Window* w, WPARAM cmd, LPARAM lparam) {
    HWND hwnd = w->hwnd;
    // The low four bits carry a hit code or a sizing edge and are masked off to find the command:
    // 0xF008 is SC_SIZE with the bottom right edge. move_size_loop gets the unmasked value because
    // it holds that detail.
    switch (cmd & 0xFFF0) {
    case SC_CLOSE:
        if (w->cls->style & CS_NOCLOSE)
            return 0;
        // Closing goes through WM_CLOSE so that the window procedure can refuse; the window is
        // destroyed only if the message reaches the default.
        return SendMessageA(hwnd, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
    case SC_MOVE:
    case SC_SIZE:
        move_size_loop(hwnd, cmd);
        return 0;
    case SC_HSCROLL:
    case SC_VSCROLL:
        track_window_scroll_bar(hwnd, (cmd & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ, point_of(lparam));
        return 0;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
        // lParam is 0 when Alt was released alone and the character when WM_SYSCHAR sent the
        // command, so only the second can lead to the beep below.
        if (hooks().menu_command && hooks().menu_command(hwnd, cmd, lparam))
            return 0;
        // No menu takes the key here: the system beeps at an Alt+character.
        if ((cmd & 0xFFF0) == SC_KEYMENU && lparam && lparam != ' ' && !GetMenu(hwnd))
            MessageBeep(0);
        return 0;
    }
    return 0;
}

// Presses become WM_SYSCOMMAND messages, not direct calls, so the window procedure can intercept
// them. The close, minimise and maximise buttons are only remembered here; nc_button_up acts on
// them.
LRESULT nc_button_down(Window* w, WPARAM hit, LPARAM lparam) {
    State& s = state();
    auto code = static_cast<LRESULT>(hit);
    if (code == HTCAPTION) {
        SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lparam);
        return 0;
    }
    // Relies on both sets of codes being consecutive and in the same order: HTBOTTOMRIGHT is 17
    // and HTLEFT 10, so 17 - 10 + 1 gives 8, WMSZ_BOTTOMRIGHT.
    if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
        // HTLEFT to HTBOTTOMRIGHT map to WMSZ_LEFT to WMSZ_BOTTOMRIGHT.
        SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(code - HTLEFT + 1), lparam);
        return 0;
    }
    if (code == HTVSCROLL || code == HTHSCROLL) {
        SendMessageA(w->hwnd, WM_SYSCOMMAND, (code == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + hit, lparam);
        return 0;
    }
    if (hit == static_cast<WPARAM>(HTMENU) || hit == static_cast<WPARAM>(HTSYSMENU)) {
        SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + static_cast<WPARAM>(hit), lparam);
        return 0;
    }
    if (hit == static_cast<WPARAM>(HTCLOSE) || hit == static_cast<WPARAM>(HTMINBUTTON) ||
        hit == static_cast<WPARAM>(HTMAXBUTTON)) {
        s.nc_pressed_hwnd = w->hwnd;
        s.nc_pressed_hit = static_cast<LRESULT>(hit);
    }
    return 0;
}

LRESULT nc_button_up(Window* w, WPARAM hit) {
    State& s = state();
    HWND pressed = s.nc_pressed_hwnd;
    LRESULT pressed_hit = s.nc_pressed_hit;
    // The press is forgotten whatever the outcome, and before any command is sent. Pressing close
    // and releasing on maximise therefore does nothing, and a later release cannot match the old
    // press.
    s.nc_pressed_hwnd = 0;
    s.nc_pressed_hit = 0;
    if (pressed != w->hwnd || pressed_hit != static_cast<LRESULT>(hit))
        return 0;
    WPARAM cmd = 0;
    if (pressed_hit == HTCLOSE)
        cmd = SC_CLOSE;
    else if (pressed_hit == HTMINBUTTON)
        cmd = SC_MINIMIZE;
    else if (pressed_hit == HTMAXBUTTON)
        cmd = (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE;
    if (cmd)
        SendMessageA(w->hwnd, WM_SYSCOMMAND, cmd, 0);
    return 0;
}

} // namespace

// Messages without a case return 0. The pointer w holds only until a message is sent, since a
// handler may destroy the window; code that needs the window after that must find it again by
// hwnd.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        // A name that is really an integer resource identifier is not a pointer to text and must
        // not be read as a string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE:
        if (!lparam)
            return 0;
        if (wparam) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
            // rgrc[0] holds the proposed window rectangle on entry and must hold the client
            // rectangle on return.
            p->rgrc[0] = client_from_window_rect(w, p->rgrc[0]);
        } else {
            auto* r = reinterpret_cast<RECT*>(lparam);
            *r = client_from_window_rect(w, *r);
        }
        return 0;
    case WM_NCHITTEST: return frame_hit_test(w, point_of(lparam));
    case WM_NCPAINT:
        paint_nonclient(w);
        return 0;
    case WM_NCACTIVATE:
        // Recorded even while the window cannot be seen, so the state is right when the frame is
        // next painted. TRUE lets the change of activation go on.
        w->nc_active = wparam != 0;
        if (really_visible(w))
            paint_nonclient(w);
        return TRUE;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimised, and it then gets no focus.
        if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam))
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent != state().desktop)
            if (LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wparam, lparam))
                return r;
        return MA_ACTIVATE;
    case WM_SETCURSOR: return set_cursor(w, wparam, lparam);
    case WM_MOUSEWHEEL:
        if ((w->style & WS_CHILD) && w->parent != state().desktop)
            return SendMessageA(w->parent, msg, wparam, lparam);
        return 0;
    case WM_CONTEXTMENU:
        if ((w->style & WS_CHILD) && w->parent != state().desktop)
            return SendMessageA(w->parent, msg, wparam, lparam);
        return 0;
    case WM_RBUTTONUP: {
        // WM_RBUTTONUP carries client coordinates but WM_CONTEXTMENU needs screen ones.
        // WM_NCRBUTTONUP already has screen coordinates and passes lParam unchanged.
        POINT p = point_of(lparam);
        ClientToScreen(hwnd, &p);
        SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, lparam_of(p));
        return 0;
    }
    case WM_NCRBUTTONUP:
        SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, lparam);
        return 0;
    case WM_NCLBUTTONDOWN: return nc_button_down(w, wparam, lparam);
    case WM_NCLBUTTONUP: return nc_button_up(w, wparam);
    case WM_NCLBUTTONDBLCLK:
        if (static_cast<LRESULT>(wparam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX) &&
            (w->style & WS_SYSMENU))
            SendMessageA(hwnd, WM_SYSCOMMAND,
                         (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, 0);
        else if (static_cast<LRESULT>(wparam) == HTSYSMENU)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (static_cast<LRESULT>(wparam) == HTVSCROLL || static_cast<LRESULT>(wparam) == HTHSCROLL)
            return nc_button_down(w, wparam, lparam); // a second press on a bar
        return 0;
    case WM_SYSCOMMAND: return sys_command(w, wparam, lparam);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_KEYDOWN:
        state().alt_alone = false;
        if (wparam == VK_F10)
            state().alt_alone = true;
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        // Alt (or F10) pressed and released alone activates the menu bar.
        if ((wparam == VK_MENU || wparam == VK_F10) && state().alt_alone) {
            state().alt_alone = false;
            SendMessageA(root_of(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Another key pressed during Alt clears the flag: Alt down sets it, X down clears it, and
        // the release of Alt then leaves the menu alone. The flag is shared by all windows.
        state().alt_alone = wparam == VK_MENU || wparam == VK_F10;
        // 0x2000 in the high word is bit 29 of lParam, set while Alt is held. A child passes
        // Alt+F4 up so that its top-level window closes.
        if ((HIWORD(static_cast<std::uintptr_t>(lparam)) & 0x2000) && wparam == VK_F4) {
            if ((w->style & WS_CHILD) && w->parent != state().desktop)
                return SendMessageA(w->parent, msg, wparam, lparam);
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (wparam == VK_RETURN || wparam == VK_ESCAPE)
            return 0;
        SendMessageA(root_of(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam));
        return 0;
    case WM_SHOWWINDOW: return show_window(w, wparam, lparam);
    case WM_WINDOWPOSCHANGING:
        clamp_to_min_max(w, reinterpret_cast<WINDOWPOS*>(lparam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        position_changed(w, reinterpret_cast<const WINDOWPOS*>(lparam));
        return 0;
    case WM_PAINT: {
        // With a DC in wParam the caller asks for painting into it; the
        // default has nothing to draw there and validates nothing.
        if (wparam)
            return 0;
        PAINTSTRUCT ps;
        // The pair validates the update region even though nothing is drawn; otherwise WM_PAINT
        // would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return erase_background(w, static_cast<HDC>(wparam)) ? 1 : 0;
    case WM_SETTEXT:
        w->text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a plain test would also accept a
        // window with only a border.
        if ((w->style & WS_CAPTION) == WS_CAPTION && really_visible(w))
            paint_nonclient(w);
        return TRUE;
    case WM_GETTEXT: {
        if (!wparam || !lparam)
            return 0;
        auto* buf = reinterpret_cast<char*>(lparam);
        // wParam counts the terminating NUL: with 4 and the text "Hello", "Hel" is copied and 3
        // returned. The test for 0 above keeps the subtraction from wrapping.
        std::size_t n = std::min<std::size_t>(w->text.size(), wparam - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETREDRAW:
        if (wparam) {
            // Only the style bit changes and nothing is repainted, so the caller has to invalidate
            // the window after turning redraw back on.
            w->style |= WS_VISIBLE;
        } else {
            RedrawWindow(hwnd, nullptr, 0, RDW_ALLCHILDREN | RDW_VALIDATE);
            if ((w = find(hwnd)))
                w->style &= ~WS_VISIBLE;
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return control_color(static_cast<HDC>(wparam), msg);
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1; // the list box does what the key does
    case WM_SETICON: {
        // Any wParam other than 1 selects the small icon. The previous handle is returned, not
        // destroyed, so it is left to the caller.
        HICON& slot = wparam == 1 ? w->icon_big : w->icon_small;
        HICON old = slot;
        slot = static_cast<HICON>(lparam);
        return static_cast<LRESULT>(old);
    }
    case WM_GETICON: return static_cast<LRESULT>(wparam == 1 ? w->icon_big : w->icon_small);
    case WM_QUERYDRAGICON: return static_cast<LRESULT>(w->cls->icon);
    case WM_CANCELMODE:
        // Only the window that holds the capture gives it up; cancelling one window must not take
        // it from another.
        if (state().capture == hwnd)
            ReleaseCapture();
        return 0;
    }
    return 0;
}

} // namespace win
