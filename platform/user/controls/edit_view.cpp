// The EDIT control's view: font metrics, the formatting rectangle, where
// positions show and which position a point falls on, scrolling, the
// window scroll bars and the caret.
#include "user/controls/edit_state.h"

#include "win/caret.h"
#include "win/gdi.h"

#include <algorithm>

namespace win::user::edit {

// Converts between text positions and client coordinates, using the font's metrics, the broken
// lines and the scroll offsets. measure_font has to come first, since the row arithmetic divides
// by line_height; relayout then sets the formatting rectangle, rebuilds e.lines and derives the
// scroll limits, bars and caret from them. pos_of and the hit tests share line_origin, so they
// agree on alignment and scrolling. scroll_to_caret and scroll_by report whether the view moved,
// but touch neither the bars nor the screen.
void measure_font(Edit& e) {
    HDC dc = CreateCompatibleDC(0);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, e.font ? e.font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
        // Kept at 1 or more because visible_lines and char_at divide by it.
        e.line_height = std::max(1, static_cast<int>(tm.tmHeight));
        e.ave_width = std::max(1, static_cast<int>(tm.tmAveCharWidth));
    }
    // Without the per-character widths, the whole table falls back to the average width.
    if (!GetCharWidth32A(dc, 0, 255, e.widths))
        std::fill(std::begin(e.widths), std::end(e.widths), e.ave_width);
    SelectObject(dc, old);
    DeleteDC(dc);
}

int visible_lines(const Edit& e) {
    if (!multiline(e))
        return 1;
    // A partly shown line doesn't count: a height of 100 with 16-pixel lines gives 6. A rectangle
    // lower than one line still gives 1.
    return std::max(1, static_cast<int>(e.format.bottom - e.format.top) / e.line_height);
}

// The steps depend on each other in this order: the scroll limits need the new lines, and the bars
// and caret need the clamped offsets. A nested call returns at once, so a size change caused by
// the scroll bars can't restart the layout halfway.
void relayout(Edit& e) {
    if (e.in_layout)
        return;
    e.in_layout = true;
    if (!e.explicit_rect) {
        RECT c{};
        GetClientRect(e.hwnd, &c);
        e.format = c;
        e.format.left += e.left_margin;
        // Margins wider than the client area leave an empty rectangle, not one with right before
        // left.
        e.format.right = std::max(e.format.left, c.right - e.right_margin);
    }
    e.lines = break_lines(e, e.text);
    clamp_scroll(e);
    update_scroll_bars(e);
    update_caret(e);
    e.in_layout = false;
}

namespace {

int format_width(const Edit& e) { return std::max(1, static_cast<int>(e.format.right - e.format.left)); }

// A number out of range gives the nearest line. e.lines must not be empty, or the clamp's upper
// bound would be -1.
const Line& line_at(const Edit& e, int line) {
    return e.lines[static_cast<std::size_t>(std::clamp(line, 0, static_cast<int>(e.lines.size()) - 1))];
}

// The x of a line's origin from the formatting rectangle's left, before
// scrolling: the alignment's offset when the line is narrower.
int align_offset(const Edit& e, const Line& l) {
    // With a width of 100 and a 40-pixel line, room is 60: centred text starts at 30,
    // right-aligned text at 60.
    int room = format_width(e) - line_width(e, l);
    if (room <= 0)
        return 0;
    switch (style_of(e) & (ES_CENTER | ES_RIGHT)) {
    case ES_CENTER: return room / 2;
    case ES_RIGHT: return room;
    default: return 0;
    }
}

int max_x_offset(const Edit& e) {
    if (wraps(e))
        return 0;
    // The extra pixel leaves room for the caret behind the widest line: 250 pixels of text in a
    // width of 100 scroll by up to 151, which puts the caret at 99, the last pixel inside.
    return std::max(0, widest_line(e) - format_width(e) + 1);
}

} // namespace

int line_origin(const Edit& e, int line) {
    return e.format.left + align_offset(e, line_at(e, line)) - e.x_offset;
}

POINT pos_of(const Edit& e, int pos, bool after_wrap) {
    int line = line_of(e, pos, after_wrap);
    const Line& l = line_at(e, line);
    // A position in the line break, past l.end, shows at the end of the line's text.
    int x = line_origin(e, line) + advance(e, e.text, l.start, std::min(pos, l.end));
    int y = e.format.top + (multiline(e) ? (line - e.first_line) * e.line_height : 0);
    return POINT{x, y};
}

int char_in_line(const Edit& e, int line, int x_client, bool* after_wrap) {
    if (after_wrap)
        *after_wrap = false;
    int count = static_cast<int>(e.lines.size());
    line = std::clamp(line, 0, count - 1);
    const Line& l = line_at(e, line);
    int origin = line_origin(e, line), x = 0;
    for (int i = l.start; i < l.end; ++i) {
        int w = advance(e, e.text, i, i + 1, x);
        // The point belongs to the nearer edge of a character: for one 8 pixels wide, offsets up
        // to 3 give i and 4 goes on to the next. A point left of the line gives its start.
        if (2 * (x_client - origin - x) < w)
            return i;
        x += w;
    }
    if (after_wrap)
        *after_wrap = l.end == l.next && line + 1 < count;
    return l.end;
}

int char_at(const Edit& e, POINT p, bool* after_wrap) {
    int line = 0;
    if (multiline(e)) {
        int dy = p.y - e.format.top;
        // Rounds away from zero above the rectangle, so that with 16-pixel lines -1 to -16 is one
        // row up. Plain division would give row 0 for -1.
        int rows = dy >= 0 ? dy / e.line_height : -((-dy + e.line_height - 1) / e.line_height);
        line = e.first_line + rows;
    }
    return char_in_line(e, line, p.x, after_wrap);
}

void clamp_scroll(Edit& e) {
    int count = static_cast<int>(e.lines.size());
    e.first_line = multiline(e) ? std::clamp(e.first_line, 0, std::max(0, count - visible_lines(e))) : 0;
    e.x_offset = std::clamp(e.x_offset, 0, max_x_offset(e));
}

bool scroll_to_caret(Edit& e) {
    int first = e.first_line, xoff = e.x_offset;
    int line = line_of(e, e.caret, e.after_wrap);
    if (multiline(e)) {
        int vis = visible_lines(e);
        if (line < e.first_line)
            e.first_line = line;
        else if (line >= e.first_line + vis)
            e.first_line = line - vis + 1;
    }
    if (!wraps(e)) {
        // Horizontally the view jumps by a quarter of its width.
        const Line& l = line_at(e, line);
        int fw = format_width(e);
        int cx = align_offset(e, l) + advance(e, e.text, l.start, std::min(e.caret, l.end));
        // The jump leaves a margin so that the next few characters don't scroll again. With a
        // width of 100, a caret at 40 left of the view moves the offset to 15; one at 150 needs 51
        // and gets 76, or less if max_x_offset is lower.
        if (cx < e.x_offset)
            e.x_offset = std::max(0, cx - fw / 4);
        else if (cx > e.x_offset + fw - 1)
            e.x_offset = std::max(cx - fw + 1, std::min(cx - fw + 1 + fw / 4, max_x_offset(e)));
    }
    clamp_scroll(e);
    return first != e.first_line || xoff != e.x_offset;
}

bool scroll_by(Edit& e, int lines, int pixels) {
    int first = e.first_line, xoff = e.x_offset;
    e.first_line += lines;
    e.x_offset += pixels;
    clamp_scroll(e);
    return first != e.first_line || xoff != e.x_offset;
}

namespace {

// Sets a window scroll bar unless it already shows these values: setting it
// redraws the window.
void set_bar(HWND hwnd, int bar, int max, UINT page, int pos) {
    SCROLLINFO now{sizeof now, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(hwnd, bar, &now) && now.nMin == 0 && now.nMax == max && now.nPage == page && now.nPos == pos)
        return;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, max, page, pos, 0};
    SetScrollInfo(hwnd, bar, &si, TRUE);
}

} // namespace

// The ranges make the bars' last positions equal clamp_scroll's limits: 10 lines with 4 visible
// give a maximum of 9 and a page of 4, so the last position is 6.
void update_scroll_bars(Edit& e) {
    if (e.vbar && multiline(e))
        set_bar(e.hwnd, SB_VERT, std::max(0, static_cast<int>(e.lines.size()) - 1),
                static_cast<UINT>(visible_lines(e)), e.first_line);
    if (e.hbar)
        set_bar(e.hwnd, SB_HORZ, widest_line(e), static_cast<UINT>(format_width(e)), e.x_offset);
}

void update_caret(Edit& e) {
    if (!e.focused)
        return;
    POINT p = pos_of(e, e.caret, e.after_wrap);
    if (p.x == e.format.right && p.x > e.format.left)
        --p.x; // at the right edge the caret stays inside
    SetCaretPos(p.x, p.y);
}

void redraw(Edit& e) { InvalidateRect(e.hwnd, nullptr, FALSE); }

void redraw_from(Edit& e, int line) {
    if (!multiline(e) || line <= e.first_line) {
        redraw(e);
        return;
    }
    RECT r{};
    GetClientRect(e.hwnd, &r);
    // Goes down to the client's bottom, as a change in one line can move all those below it. A
    // line below the window leaves nothing to invalidate.
    r.top = std::max(r.top, static_cast<LONG>(e.format.top + (line - e.first_line) * e.line_height));
    if (r.top < r.bottom)
        InvalidateRect(e.hwnd, &r, FALSE);
}

} // namespace win::user::edit
