// Geometry of the non-client area in the classic look: borders, caption,
// menu bar and scroll bars; the client rectangle it leaves; hit-testing.
#include "user/state.h"

#include <algorithm>

namespace win {

namespace user {

namespace {

// The width of the border from the styles (the same on every side).
int border_width(DWORD style, DWORD ex_style) {
    int b = 0;
    if ((ex_style & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE)
        b = 1;
    else if ((ex_style & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME)))
        b = 2;
    if (style & WS_THICKFRAME)
        b += GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (ex_style & WS_EX_DLGMODALFRAME))
        ++b;
    return b;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be there; a plain non-zero
// test would take any bordered window for one with a caption.
bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int caption_height(DWORD ex_style) {
    return GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// For a child window id is its control identifier, so only in other windows does a non-zero value
// mean a menu.
bool has_menu_bar(const Window* w) { return !(w->style & WS_CHILD) && w->id != 0; }

} // namespace

// The distance from each window edge to the client area. Given a ScrollBar, its shown state
// decides; with null, the style bit does. Painting and hit-testing assume the same parts and
// sizes, so a change here must be made there too.
RECT frame_insets(DWORD style, DWORD ex_style, bool menu, const ScrollBar* h, const ScrollBar* v) {
    int b = border_width(style, ex_style);
    RECT in{b, b, b, b};
    if (has_caption(style))
        in.top += caption_height(ex_style);
    if (menu)
        in.top += GetSystemMetrics(SM_CYMENU);
    if (ex_style & WS_EX_CLIENTEDGE) {
        in.left += 2, in.top += 2, in.right += 2, in.bottom += 2;
    }
    bool vs = v ? v->shown : (style & WS_VSCROLL) != 0;
    bool hs = h ? h->shown : (style & WS_HSCROLL) != 0;
    if (vs)
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (hs)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

RECT client_from_window_rect(const Window* w, RECT r) {
    // A minimized window has an empty client area at its top left corner.
    if (w->style & WS_MINIMIZE)
        return {r.left, r.top, r.left, r.top};
    RECT in = frame_insets(w->style, w->ex_style, has_menu_bar(w), &w->hscroll, &w->vscroll);
    r = {r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area, not an inverted one: a width of 4
    // with insets of 3 gives left 3 and right 1, so right becomes 3.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Stores the client rectangle in the same coordinates as the window rectangle. With send_calc the
// window procedure decides it through WM_NCCALCSIZE; otherwise it comes straight from the styles.
void recalc_client(Window* w, bool send_calc) {
    RECT r = w->window;
    if (send_calc) {
        HWND hwnd = w->hwnd;
        SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        // The handler may have destroyed the window, so the old pointer must not be used after the
        // message.
        if (!(w = find(hwnd)))
            return;
    } else {
        r = client_from_window_rect(w, r);
    }
    // Needed here as well, because a window procedure can leave any rectangle behind.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    w->client = r;
}

// The boxes are in window coordinates, and those the window lacks stay empty, which callers test
// for. With width 200, border 3, caption height 19 and SM_CXSIZE 18, close spans x 179 to 195,
// maximize 161 to 177 and minimize 145 to 161.
CaptionBoxes caption_boxes(const Window* w) {
    CaptionBoxes boxes{};
    if (!has_caption(w->style))
        return boxes;
    int b = border_width(w->style, w->ex_style);
    int width = w->window.right - w->window.left;
    int ch = caption_height(w->ex_style);
    // The caption bar leaves its last line to the frame below it.
    boxes.caption = {b, b, width - b, b + ch - 1};
    if (!(w->style & WS_SYSMENU))
        return boxes;
    bool tool = (w->ex_style & WS_EX_TOOLWINDOW) != 0;
    int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
    int bh = ch - 5;
    int top = b + 2;
    int right = width - b - 2;
    boxes.close = {right - bw, top, right, top + bh};
    if (!tool) {
        int icon = GetSystemMetrics(SM_CXSMICON);
        boxes.sysmenu = {b + 2, b + (ch - 1 - icon) / 2, b + 2 + icon, b + (ch - 1 - icon) / 2 + icon};
        // Either style brings both boxes, so the layout is the same whichever is set.
        if (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
            int max_right = boxes.close.left - 2;
            boxes.maximize = {max_right - bw, top, max_right, top + bh};
            boxes.minimize = {max_right - 2 * bw, top, max_right - bw, top + bh};
        }
    }
    return boxes;
}

// In window coordinates. Each bar lies just outside the client area and is as long as its side,
// which leaves a free corner when both are shown. A hidden bar gives an empty rectangle.
RECT window_scroll_bar_rect(const Window* w, int bar) {
    RECT cl = rect_offset(w->client, -w->window.left, -w->window.top);
    if (bar == SB_VERT && w->vscroll.shown)
        return {cl.right, cl.top, cl.right + GetSystemMetrics(SM_CXVSCROLL), cl.bottom};
    if (bar == SB_HORZ && w->hscroll.shown)
        return {cl.left, cl.bottom, cl.right, cl.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return {0, 0, 0, 0};
}

// The order of tests matters: client area first, then the outer border, caption, menu and scroll
// bars, with whatever is left counted as border. Some tests use the screen point, others p, which
// is relative to the window.
LRESULT frame_hit_test(const Window* w, POINT screen) {
    RECT wr = window_rect_on_screen(w);
    if (!rect_contains(wr, screen))
        return HTNOWHERE;
    if (w->style & WS_MINIMIZE)
        return HTCAPTION;
    if (rect_contains(client_rect_on_screen(w), screen))
        return HTCLIENT;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    int b = border_width(w->style, w->ex_style);
    if (p.x < b || p.y < b || p.x >= width - b || p.y >= height - b) {
        if (!(w->style & WS_THICKFRAME))
            return HTBORDER;
        // Near a corner an edge resizes both ways. With a border of 4 and SM_CXSIZE 18 the corner
        // reaches 22 pixels along each side, so the point (10, 1) gives HTTOPLEFT.
        int corner = GetSystemMetrics(SM_CXSIZE) + b;
        bool left = p.x < corner, right = p.x >= width - corner;
        bool top = p.y < corner, bottom = p.y >= height - corner;
        if (p.y < b)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (p.y >= height - b)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (p.x < b)
            return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    CaptionBoxes boxes = caption_boxes(w);
    // The extra 1 takes in the line below the caption rectangle, which caption_boxes leaves out.
    if (!rect_empty(boxes.caption) && p.y < boxes.caption.bottom + 1 && p.y >= boxes.caption.top) {
        if (rect_contains(boxes.close, p))
            return HTCLOSE;
        if (rect_contains(boxes.maximize, p))
            return HTMAXBUTTON;
        if (rect_contains(boxes.minimize, p))
            return HTMINBUTTON;
        // Only the right side is tested, so the strip around the icon counts as the system menu
        // too.
        if (!rect_empty(boxes.sysmenu) && p.x < boxes.sysmenu.right)
            return HTSYSMENU;
        return HTCAPTION;
    }
    RECT cr = client_rect_on_screen(w);
    int menu_top = wr.top + b + (has_caption(w->style) ? caption_height(w->ex_style) : 0);
    if (has_menu_bar(w) && screen.y >= menu_top && screen.y < menu_top + GetSystemMetrics(SM_CYMENU))
        return HTMENU;
    if (rect_contains(window_scroll_bar_rect(w, SB_VERT), p))
        return HTVSCROLL;
    if (rect_contains(window_scroll_bar_rect(w, SB_HORZ), p))
        return HTHSCROLL;
    // The corner between the two bars.
    if (w->vscroll.shown && w->hscroll.shown && screen.x >= cr.right && screen.y >= cr.bottom &&
        screen.x < cr.right + GetSystemMetrics(SM_CXVSCROLL) && screen.y < cr.bottom + GetSystemMetrics(SM_CYHSCROLL))
        return (w->style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
    return HTBORDER;
}

} // namespace user

using namespace user;

// Turns a wanted client rectangle into the window rectangle, in place: the reverse of
// client_from_window_rect for a window without scroll bars. The menu counts as one row, however
// many it would wrap to.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (!rect)
        return FALSE;
    // Scroll bars are not part of the adjustment, as on the system.
    RECT in = frame_insets(style & ~(WS_HSCROLL | WS_VSCROLL), ex_style, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

} // namespace win
