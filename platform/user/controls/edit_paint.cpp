// Drawing the EDIT control: the parent's brush and colours (WM_CTLCOLOREDIT,
// or WM_CTLCOLORSTATIC when read-only or disabled), gray text when
// disabled, the selection in the highlight colours while the control has
// the focus (always with ES_NOHIDESEL), clipped to the formatting rectangle.
#include "user/controls/edit_state.h"

#include "win/gdi.h"
#include "win/syscolors.h"

#include <algorithm>

namespace win::user::edit {

namespace {

// Draws text[from, to) of a line at x (line-relative x0 for the tabs);
// answers the x after it.
int draw_run(const Edit& e, HDC dc, int x, int x0, int y, int from, int to) {
    std::string piece;
    int px = x;
    auto flush = [&] {
        if (!piece.empty())
            TextOutA(dc, px, y, piece.data(), static_cast<int>(piece.size()));
        piece.clear();
    };
    for (int i = from; i < to; ++i) {
        unsigned char c = shown_char(e, e.text[static_cast<std::size_t>(i)]);
        int w = advance(e, e.text, i, i + 1, x - x0);
        if (c == '\t') {
            flush();
            px = x + w;
        } else {
            piece += static_cast<char>(c);
        }
        x += w;
    }
    flush();
    return x;
}

} // namespace

void paint(Edit& e, HDC dc) {
    HWND hwnd = e.hwnd;
    RECT client{};
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd);
    bool grey = !enabled || (style_of(e) & ES_READONLY);
    HWND parent = GetParent(hwnd);
    auto brush = static_cast<HBRUSH>(SendMessageA(parent ? parent : hwnd, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                  static_cast<WPARAM>(dc), static_cast<LPARAM>(hwnd)));
    if (!find(hwnd))
        return;
    if (!brush) {
        int bk = grey ? COLOR_3DFACE : COLOR_WINDOW;
        brush = GetSysColorBrush(bk);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(bk));
    }
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF text_color = GetTextColor(dc);
    FillRect(dc, &client, brush);

    HGDIOBJ old_font = SelectObject(dc, e.font ? e.font : GetStockObject(SYSTEM_FONT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, e.format.left, e.format.top, e.format.right, e.format.bottom);

    bool show_sel = (e.focused || (style_of(e) & ES_NOHIDESEL)) && e.anchor != e.caret;
    int smin = show_sel ? sel_min(e) : 0, smax = show_sel ? sel_max(e) : 0;
    int count = static_cast<int>(e.lines.size());
    int first = multiline(e) ? e.first_line : 0;
    // Lines away from what the DC may draw on are left out (a line's
    // height either side, for ink that reaches past its line).
    RECT seen{};
    GetClipBox(dc, &seen);
    for (int li = first; li < count; ++li) {
        int y = e.format.top + (li - first) * e.line_height;
        if (y >= e.format.bottom || y >= client.bottom || y - e.line_height >= seen.bottom)
            break;
        if (y + 2 * e.line_height <= seen.top)
            continue;
        const Line& l = e.lines[static_cast<std::size_t>(li)];
        int x0 = line_origin(e, li), x = x0;
        int a = std::clamp(smin, l.start, l.end), b = std::clamp(smax, l.start, l.end);
        SetTextColor(dc, text_color);
        x = draw_run(e, dc, x, x0, y, l.start, a);
        if (a < b) {
            int w = advance(e, e.text, a, b, x - x0);
            RECT r{x, y, x + w, y + e.line_height};
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            x = draw_run(e, dc, x, x0, y, a, b);
            SetTextColor(dc, text_color);
        }
        draw_run(e, dc, x, x0, y, b, l.end);
        if (!multiline(e))
            break;
    }
    RestoreDC(dc, saved);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

} // namespace win::user::edit
