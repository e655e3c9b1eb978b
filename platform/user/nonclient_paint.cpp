// Drawing of the non-client area in the classic 3-D look (borders, caption
// and its boxes, menu-bar strip, client edge, scroll bars) and of the class
// background.
#include "user/frame_glyphs.h"
#include "user/hooks.h"
#include "user/scroll_track.h"
#include "user/state.h"

#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/syscolors.h"

#include <algorithm>

namespace win {

namespace user {

namespace {

// A ring of width n just inside rect.
void ring_sys(HDC dc, const RECT& rc, int n, int color) {
    fill_sys(dc, rc.left, rc.top, rc.right, rc.top + n, color);
    fill_sys(dc, rc.left, rc.bottom - n, rc.right, rc.bottom, color);
    // The sides run only between the top and bottom strips, so the corners are filled once.
    fill_sys(dc, rc.left, rc.top + n, rc.left + n, rc.bottom - n, color);
    fill_sys(dc, rc.right - n, rc.top + n, rc.right, rc.bottom - n, color);
}

} // namespace

// Any glyph other than close, minimize and maximize is drawn as restore.
void draw_caption_button(HDC dc, const RECT& r, CaptionGlyph g, bool grayed) {
    raised_box(dc, r);
    Glyph shape = g == CaptionGlyph::Close      ? Glyph::Close
                  : g == CaptionGlyph::Minimize ? Glyph::Minimize
                  : g == CaptionGlyph::Maximize ? Glyph::Maximize
                                                : Glyph::Restore;
    if (grayed)
        draw_glyph_disabled(dc, r, shape);
    else
        draw_glyph(dc, r, shape, COLOR_BTNTEXT);
}

// Draws from the outside in, in window coordinates: border, caption and its boxes, menu strip,
// scroll bars and last the client edge. Positions come from caption_boxes and
// window_scroll_bar_rect, which frame_hit_test uses as well, so what is drawn matches what is hit.
void paint_nonclient(Window* w) {
    if (!really_visible(w) || w->hwnd == state().desktop)
        return;
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc)
        return;
    int width = w->window.right - w->window.left, height = w->window.bottom - w->window.top;
    RECT r{0, 0, width, height};
    DWORD st = w->style, ex = w->ex_style;
    // The left inset with scroll bars, menu and client edge left out is the plain border width; a
    // caption adds only to the top.
    int b = frame_insets(st & ~(WS_HSCROLL | WS_VSCROLL), ex & ~WS_EX_CLIENTEDGE, false).left;
    if ((st & WS_THICKFRAME) || (ex & WS_EX_DLGMODALFRAME) || (st & WS_DLGFRAME)) {
        // BF_ADJUST shrinks r past the two pixels of the edge, so the ring below fills the
        // remaining b - 2: one pixel for a border of 3.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (b > 2)
            ring_sys(dc, r, b - 2, (st & WS_THICKFRAME) ? (w->nc_active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                    : COLOR_BTNFACE);
    } else if ((ex & WS_EX_STATICEDGE) && b == 1) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (b >= 1) {
        ring_sys(dc, r, b, COLOR_WINDOWFRAME);
    }
    CaptionBoxes boxes = caption_boxes(w);
    if (!rect_empty(boxes.caption)) {
        RECT c = boxes.caption;
        fill_sys(dc, c.left, c.top, c.right, c.bottom, w->nc_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        // The line that the caption rectangle leaves to the frame.
        fill_sys(dc, c.left, c.bottom, c.right, c.bottom + 1, COLOR_BTNFACE);
        if (!w->text.empty()) {
            RECT t = c;
            t.left = (rect_empty(boxes.sysmenu) ? c.left : boxes.sysmenu.right) + 2;
            // The title ends 2 pixels before the leftmost box present, or before the end of the
            // caption when there is none; longer text gets an ellipsis.
            t.right = (!rect_empty(boxes.minimize) ? boxes.minimize.left
                       : !rect_empty(boxes.close) ? boxes.close.left
                                                  : c.right) - 2;
            HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            int old_mode = SetBkMode(dc, TRANSPARENT);
            COLORREF old_color =
                SetTextColor(dc, GetSysColor(w->nc_active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            DrawTextA(dc, w->text.c_str(), static_cast<int>(w->text.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            SetTextColor(dc, old_color);
            SetBkMode(dc, old_mode);
            SelectObject(dc, old_font);
        }
        if (!rect_empty(boxes.close)) {
            raised_box(dc, boxes.close);
            draw_glyph(dc, boxes.close, Glyph::Close, COLOR_BTNTEXT);
        }
        if (!rect_empty(boxes.maximize)) {
            raised_box(dc, boxes.maximize);
            // A maximized window shows the restore glyph, as this box would then bring it back;
            // the minimize box does the same for a minimized one.
            draw_glyph(dc, boxes.maximize, (st & WS_MAXIMIZE) ? Glyph::Restore : Glyph::Maximize, COLOR_BTNTEXT);
        }
        if (!rect_empty(boxes.minimize)) {
            raised_box(dc, boxes.minimize);
            draw_glyph(dc, boxes.minimize, (st & WS_MINIMIZE) ? Glyph::Restore : Glyph::Minimize, COLOR_BTNTEXT);
        }
    }
    // Client area in window coordinates.
    RECT cl = rect_offset(w->client, -w->window.left, -w->window.top);
    int menu_h = (!(st & WS_CHILD) && w->id) ? GetSystemMetrics(SM_CYMENU) : 0;
    if (menu_h) {
        // One line below the caption rectangle, the same row where frame_hit_test starts the menu.
        int top = rect_empty(boxes.caption) ? b : boxes.caption.bottom + 1;
        fill_sys(dc, b, top, width - b, top + menu_h, COLOR_MENU);
        // The hook is optional. Without it the strip stays plain, since only its background is
        // filled here.
        if (hooks().paint_menu_bar)
            hooks().paint_menu_bar(w->hwnd, dc, RECT{b, top, width - b, top + menu_h});
    }
    int edge = (ex & WS_EX_CLIENTEDGE) ? 2 : 0;
    int vbar = w->vscroll.shown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    int hbar = w->hscroll.shown ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    for (int bar : {SB_VERT, SB_HORZ}) {
        const ScrollBar& sb = bar == SB_VERT ? w->vscroll : w->hscroll;
        if (sb.shown)
            draw_scroll_bar(dc, window_scroll_bar_rect(w, bar), sb, bar == SB_VERT, drawn_pos(sb),
                            ScrollLook{drawn_pressed(sb), 0, false});
    }
    // With both bars shown, neither covers the square where they meet.
    if (vbar && hbar)
        fill_sys(dc, cl.right, cl.bottom, cl.right + vbar, cl.bottom + hbar, COLOR_BTNFACE);
    if (edge) {
        // The sunken edge surrounds the client area and the bars together, since frame_insets puts
        // the bars inside it. A client area from 5 to 100 with a bar of 16 gives an edge from 3 to
        // 118.
        RECT e{cl.left - edge, cl.top - edge, cl.right + vbar + edge, cl.bottom + hbar + edge};
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    }
    ReleaseDC(w->hwnd, dc);
}

// Returns false, with nothing drawn, when the class has no brush or there is no device context.
bool erase_background(Window* w, HDC dc) {
    HBRUSH brush = w->cls->background;
    if (!brush || !dc)
        return false;
    // Values 1 to 31 are a system colour index plus one.
    if (brush <= static_cast<HBRUSH>(SYS_COLOR_COUNT))
        brush = GetSysColorBrush(static_cast<int>(brush) - 1);
    // The area starts at 0, 0 because dc is in client coordinates; the desktop uses its window
    // rectangle as it stands.
    RECT rc{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (w->hwnd == state().desktop)
        rc = w->window;
    FillRect(dc, &rc, brush);
    return true;
}

} // namespace user

} // namespace win
