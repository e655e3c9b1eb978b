// Drawing of the non-client area in the classic 3-D look (borders, caption
// and its boxes, menu-bar strip, client edge, scroll bars) and of the class
// background.
#include "user/hooks.h"
#include "user/state.h"

#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/syscolors.h"

#include <algorithm>

namespace win {

namespace user {

namespace {

void fill(HDC dc, int l, int t, int r, int b, int color) {
    RECT rc{l, t, r, b};
    if (!rect_empty(rc))
        FillRect(dc, &rc, GetSysColorBrush(color));
}

// A ring of width n just inside rect.
void ring(HDC dc, const RECT& rc, int n, int color) {
    fill(dc, rc.left, rc.top, rc.right, rc.top + n, color);
    fill(dc, rc.left, rc.bottom - n, rc.right, rc.bottom, color);
    fill(dc, rc.left, rc.top + n, rc.left + n, rc.bottom - n, color);
    fill(dc, rc.right - n, rc.top + n, rc.right, rc.bottom - n, color);
}

void push_button(HDC dc, RECT r) {
    fill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

enum class Glyph { Close, Minimize, Maximize, Restore, Up, Down, Left, Right };

void glyph(HDC dc, const RECT& r, Glyph g, int ink = COLOR_BTNTEXT) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (g) {
    case Glyph::Close:
        for (int i = -3; i <= 3; ++i) {
            fill(dc, cx + i - 1, cy + i, cx + i + 1, cy + i + 1, ink);
            fill(dc, cx - i - 1, cy + i, cx - i + 1, cy + i + 1, ink);
        }
        break;
    case Glyph::Minimize: fill(dc, cx - 4, cy + 2, cx + 2, cy + 4, ink); break;
    case Glyph::Maximize:
        fill(dc, cx - 4, cy - 4, cx + 5, cy - 2, ink);
        fill(dc, cx - 4, cy - 2, cx - 3, cy + 4, ink);
        fill(dc, cx + 4, cy - 2, cx + 5, cy + 4, ink);
        fill(dc, cx - 4, cy + 4, cx + 5, cy + 5, ink);
        break;
    case Glyph::Restore:
        fill(dc, cx - 2, cy - 5, cx + 5, cy - 3, ink);
        fill(dc, cx + 4, cy - 3, cx + 5, cy + 1, ink);
        fill(dc, cx - 5, cy - 2, cx + 2, cy, ink);
        fill(dc, cx - 5, cy, cx - 4, cy + 4, ink);
        fill(dc, cx + 1, cy, cx + 2, cy + 4, ink);
        fill(dc, cx - 5, cy + 4, cx + 2, cy + 5, ink);
        break;
    case Glyph::Up:
    case Glyph::Down:
        for (int i = 0; i < 4; ++i) {
            int y = g == Glyph::Up ? cy - 2 + i : cy + 1 - i;
            fill(dc, cx - i, y, cx + i + 1, y + 1, ink);
        }
        break;
    case Glyph::Left:
    case Glyph::Right:
        for (int i = 0; i < 4; ++i) {
            int x = g == Glyph::Left ? cx - 2 + i : cx + 1 - i;
            fill(dc, x, cy - i, x + 1, cy + i + 1, ink);
        }
        break;
    }
}

// A window scroll bar: two arrow buttons, the track and the thumb.
void scroll_bar(HDC dc, RECT r, const ScrollBar& sb, bool vertical) {
    int len = vertical ? r.bottom - r.top : r.right - r.left;
    int arrow = std::min(vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL),
                         len / 2);
    RECT a = r, b = r;
    if (vertical) {
        a.bottom = r.top + arrow;
        b.top = r.bottom - arrow;
    } else {
        a.right = r.left + arrow;
        b.left = r.right - arrow;
    }
    push_button(dc, a);
    glyph(dc, a, vertical ? Glyph::Up : Glyph::Left);
    push_button(dc, b);
    glyph(dc, b, vertical ? Glyph::Down : Glyph::Right);
    RECT track = vertical ? RECT{r.left, a.bottom, r.right, b.top} : RECT{a.right, r.top, b.left, r.bottom};
    fill(dc, track.left, track.top, track.right, track.bottom, COLOR_SCROLLBAR);
    int track_len = vertical ? track.bottom - track.top : track.right - track.left;
    int range = sb.max - sb.min + 1;
    if (range <= 0 || (sb.page && static_cast<int>(sb.page) >= range) || track_len < 8)
        return;
    int thumb = sb.page ? std::max(8, static_cast<int>(track_len * static_cast<long long>(sb.page) / range))
                        : std::min(track_len, GetSystemMetrics(SM_CYVTHUMB));
    int span = range - std::max(1, static_cast<int>(sb.page));
    int pos = span > 0 ? static_cast<int>(static_cast<long long>(track_len - thumb) *
                                          (std::clamp(sb.pos, sb.min, sb.min + span) - sb.min) / span)
                       : 0;
    RECT t = vertical ? RECT{track.left, track.top + pos, track.right, track.top + pos + thumb}
                      : RECT{track.left + pos, track.top, track.left + pos + thumb, track.bottom};
    push_button(dc, t);
}

} // namespace

void draw_caption_button(HDC dc, const RECT& r, CaptionGlyph g, bool grayed) {
    push_button(dc, r);
    Glyph shape = g == CaptionGlyph::Close      ? Glyph::Close
                  : g == CaptionGlyph::Minimize ? Glyph::Minimize
                  : g == CaptionGlyph::Maximize ? Glyph::Maximize
                                                : Glyph::Restore;
    if (grayed) {
        // Embossed, as grayed menu text.
        glyph(dc, rect_offset(r, 1, 1), shape, COLOR_3DHILIGHT);
        glyph(dc, r, shape, COLOR_GRAYTEXT);
    } else {
        glyph(dc, r, shape);
    }
}

void paint_nonclient(Window* w) {
    if (!really_visible(w) || w->hwnd == state().desktop)
        return;
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc)
        return;
    int width = w->window.right - w->window.left, height = w->window.bottom - w->window.top;
    RECT r{0, 0, width, height};
    DWORD st = w->style, ex = w->ex_style;
    int b = frame_insets(st & ~(WS_HSCROLL | WS_VSCROLL), ex & ~WS_EX_CLIENTEDGE, false).left;
    if ((st & WS_THICKFRAME) || (ex & WS_EX_DLGMODALFRAME) || (st & WS_DLGFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (b > 2)
            ring(dc, r, b - 2, (st & WS_THICKFRAME) ? (w->nc_active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                    : COLOR_BTNFACE);
    } else if ((ex & WS_EX_STATICEDGE) && b == 1) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (b >= 1) {
        ring(dc, r, b, COLOR_WINDOWFRAME);
    }
    CaptionBoxes boxes = caption_boxes(w);
    if (!rect_empty(boxes.caption)) {
        RECT c = boxes.caption;
        fill(dc, c.left, c.top, c.right, c.bottom, w->nc_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        fill(dc, c.left, c.bottom, c.right, c.bottom + 1, COLOR_BTNFACE);
        if (!w->text.empty()) {
            RECT t = c;
            t.left = (rect_empty(boxes.sysmenu) ? c.left : boxes.sysmenu.right) + 2;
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
            push_button(dc, boxes.close);
            glyph(dc, boxes.close, Glyph::Close);
        }
        if (!rect_empty(boxes.maximize)) {
            push_button(dc, boxes.maximize);
            glyph(dc, boxes.maximize, (st & WS_MAXIMIZE) ? Glyph::Restore : Glyph::Maximize);
        }
        if (!rect_empty(boxes.minimize)) {
            push_button(dc, boxes.minimize);
            glyph(dc, boxes.minimize, (st & WS_MINIMIZE) ? Glyph::Restore : Glyph::Minimize);
        }
    }
    // Client area in window coordinates.
    RECT cl = rect_offset(w->client, -w->window.left, -w->window.top);
    int menu_h = (!(st & WS_CHILD) && w->id) ? GetSystemMetrics(SM_CYMENU) : 0;
    if (menu_h) {
        int top = rect_empty(boxes.caption) ? b : boxes.caption.bottom + 1;
        fill(dc, b, top, width - b, top + menu_h, COLOR_MENU);
        if (hooks().paint_menu_bar)
            hooks().paint_menu_bar(w->hwnd, dc, RECT{b, top, width - b, top + menu_h});
    }
    int edge = (ex & WS_EX_CLIENTEDGE) ? 2 : 0;
    int vbar = w->vscroll.shown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    int hbar = w->hscroll.shown ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    if (vbar)
        scroll_bar(dc, RECT{cl.right, cl.top, cl.right + vbar, cl.bottom}, w->vscroll, true);
    if (hbar)
        scroll_bar(dc, RECT{cl.left, cl.bottom, cl.right, cl.bottom + hbar}, w->hscroll, false);
    if (vbar && hbar)
        fill(dc, cl.right, cl.bottom, cl.right + vbar, cl.bottom + hbar, COLOR_BTNFACE);
    if (edge) {
        RECT e{cl.left - edge, cl.top - edge, cl.right + vbar + edge, cl.bottom + hbar + edge};
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    }
    ReleaseDC(w->hwnd, dc);
}

bool erase_background(Window* w, HDC dc) {
    HBRUSH brush = w->cls->background;
    if (!brush || !dc)
        return false;
    // Values 1 to 31 are a system colour index plus one.
    if (brush <= static_cast<HBRUSH>(SYS_COLOR_COUNT))
        brush = GetSysColorBrush(static_cast<int>(brush) - 1);
    RECT rc{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (w->hwnd == state().desktop)
        rc = w->window;
    FillRect(dc, &rc, brush);
    return true;
}

} // namespace user

} // namespace win
