// The EDIT control's text: measures with tab stops, line breaking (hard
// breaks at CR LF, soft ones at the edge when the control wraps), word
// boundaries, the buffer with its one-level undo, and case conversion.
#include "user/controls/edit_state.h"

#include "layer/codepage.h"

#include <algorithm>

namespace win::user::edit {

DWORD style_of(const Edit& e) { return static_cast<DWORD>(GetWindowLongA(e.hwnd, GWL_STYLE)); }

bool multiline(const Edit& e) { return style_of(e) & ES_MULTILINE; }

bool auto_hscroll(const Edit& e) { return e.hbar || (style_of(e) & ES_AUTOHSCROLL); }
bool auto_vscroll(const Edit& e) { return e.vbar || (style_of(e) & ES_AUTOVSCROLL); }

bool wraps(const Edit& e) { return multiline(e) && !auto_hscroll(e); }

unsigned char shown_char(const Edit& e, char c) {
    if (e.password && !multiline(e))
        return static_cast<unsigned char>(e.password);
    return static_cast<unsigned char>(c);
}

int next_tab(const Edit& e, int x) {
    int unit = std::max(1, e.ave_width);
    auto px = [&](int dlu) { return std::max(1, dlu * unit / 4); };
    int interval = px(32);
    if (e.tab_stops.size() == 1) {
        interval = px(e.tab_stops[0]);
    } else {
        for (int stop : e.tab_stops)
            if (px(stop) > x)
                return px(stop);
    }
    return (x / interval + 1) * interval;
}

int advance(const Edit& e, const std::string& text, int from, int to, int x0) {
    int x = x0;
    for (int i = from; i < to; ++i) {
        unsigned char c = shown_char(e, text[static_cast<std::size_t>(i)]);
        x = c == '\t' ? next_tab(e, x) : x + e.widths[c];
    }
    return x - x0;
}

namespace {

bool is_break(const std::string& t, std::size_t i) {
    return i + 1 < t.size() && t[i] == '\r' && t[i + 1] == '\n';
}

// The line that starts at `ls` inside the hard line that ends at `end` (its
// CR LF, or the end of the text), broken at `width` when the control wraps:
// after the last space before the character that overflows, and a word
// longer than the line where it overflows. `last` tells whether it is the
// hard line's last piece (its next line starts after the CR LF).
Line line_from(const Edit& e, const std::string& t, int ls, int end, bool wrap, int width, bool& last) {
    last = true;
    int n = static_cast<int>(t.size());
    Line whole{ls, end, end < n ? end + 2 : end};
    if (!wrap)
        return whole;
    int x = 0, i = ls;
    while (i < end) {
        unsigned char c = shown_char(e, t[static_cast<std::size_t>(i)]);
        int nx = c == '\t' ? next_tab(e, x) : x + e.widths[c];
        if (nx > width && c != ' ')
            break;
        x = nx;
        ++i;
    }
    if (i >= end)
        return whole;
    int b = i;
    while (b > ls && t[static_cast<std::size_t>(b - 1)] != ' ')
        --b;
    if (b == ls)
        b = std::max(i, ls + 1);
    last = false;
    return Line{ls, b, b};
}

// Appends the lines of t from the line start `ls` on, until `stop(next)`
// accepts the start of the line after one, or the text ends.
template <class Stop> void append_lines(const Edit& e, const std::string& t, int ls, std::vector<Line>& out, Stop stop) {
    int n = static_cast<int>(t.size());
    bool wrap = wraps(e);
    int width = std::max(1, static_cast<int>(e.format.right - e.format.left));
    int end = -1; // the end of the hard line holding ls, once found
    while (true) {
        if (end < ls) {
            std::size_t pair = t.find("\r\n", static_cast<std::size_t>(ls));
            end = pair == std::string::npos ? n : static_cast<int>(pair);
        }
        bool last = true;
        Line l = line_from(e, t, ls, end, wrap, width, last);
        out.push_back(l);
        if (last && end == n)
            return;
        if (stop(l.next))
            return;
        ls = l.next;
    }
}

} // namespace

std::vector<Line> break_lines(const Edit& e, const std::string& t) {
    std::vector<Line> out;
    int n = static_cast<int>(t.size());
    if (!multiline(e)) {
        out.push_back({0, n, n});
        return out;
    }
    append_lines(e, t, 0, out, [](int) { return false; });
    return out;
}

void rebreak(Edit& e, int from, int removed, int inserted) {
    std::vector<Line>& old = e.lines;
    int n = static_cast<int>(e.text.size()), delta = inserted - removed;
    e.dirty_line = 0;
    if (!multiline(e) || old.empty() || old.back().end != n - delta) {
        e.lines = break_lines(e, e.text);
        return;
    }
    // A line depends on the text from its start up to the start of the
    // second line after it (the overflowing character and the space before
    // it), and on the CR LF that ends its hard line: the lines before k0 keep
    // their breaks, and the walk starts again at the start of line k0.
    int k0 = std::max(0, line_of(e, std::max(0, from - 2)) - 2);
    int after = from + inserted; // the first position of the new text past the change
    std::vector<Line> fresh;
    std::size_t same = old.size(); // the first old line that follows on unchanged
    append_lines(e, e.text, old[static_cast<std::size_t>(k0)].start, fresh, [&](int next) {
        if (next < after)
            return false;
        // From an old line start past the change on, the old lines follow.
        int q = next - delta;
        auto it = std::lower_bound(old.begin() + k0, old.end(), q, [](const Line& l, int p) { return l.start < p; });
        if (it == old.end() || it->start != q)
            return false;
        same = static_cast<std::size_t>(it - old.begin());
        return true;
    });
    // The first line that breaks where it did not.
    std::size_t diff = 0;
    while (diff < fresh.size() && k0 + diff < same && fresh[diff].start == old[k0 + diff].start &&
           fresh[diff].end == old[k0 + diff].end && fresh[diff].next == old[k0 + diff].next)
        ++diff;
    for (std::size_t i = same; i < old.size(); ++i) {
        old[i].start += delta;
        old[i].end += delta;
        old[i].next += delta;
    }
    old.erase(old.begin() + k0, old.begin() + static_cast<std::ptrdiff_t>(same));
    old.insert(old.begin() + k0, fresh.begin(), fresh.end());
    e.dirty_line = std::min(k0 + static_cast<int>(diff), line_of(e, from));
}

int line_of(const Edit& e, int pos, bool after_wrap) {
    auto it = std::upper_bound(e.lines.begin(), e.lines.end(), pos,
                               [](int p, const Line& l) { return p < l.start; });
    int line = static_cast<int>(it - e.lines.begin()) - 1;
    line = std::max(line, 0);
    if (after_wrap && line > 0 && e.lines[static_cast<std::size_t>(line)].start == pos &&
        e.lines[static_cast<std::size_t>(line - 1)].next == pos &&
        e.lines[static_cast<std::size_t>(line - 1)].end == pos)
        --line;
    return line;
}

int line_width(const Edit& e, const Line& l) {
    int end = l.end;
    if (l.next == l.end) // a soft break: its hanging spaces take no room
        while (end > l.start && e.text[static_cast<std::size_t>(end - 1)] == ' ')
            --end;
    return advance(e, e.text, l.start, end);
}

int widest_line(const Edit& e) {
    int w = 0;
    for (const Line& l : e.lines)
        w = std::max(w, line_width(e, l));
    return w;
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

int word_left(const Edit& e, int pos) {
    const std::string& t = e.text;
    int i = pos;
    while (i > 0 && is_space(t[static_cast<std::size_t>(i - 1)]))
        --i;
    while (i > 0 && !is_space(t[static_cast<std::size_t>(i - 1)]))
        --i;
    return i;
}

int word_right(const Edit& e, int pos) {
    const std::string& t = e.text;
    int n = static_cast<int>(t.size()), i = pos;
    while (i < n && !is_space(t[static_cast<std::size_t>(i)]))
        ++i;
    while (i < n && is_space(t[static_cast<std::size_t>(i)]))
        ++i;
    return i;
}

void word_at(const Edit& e, int pos, int& from, int& to) {
    const std::string& t = e.text;
    int n = static_cast<int>(t.size());
    from = to = pos;
    // On a space (or at the end of a word) the word to the left is meant.
    bool space = pos >= n || is_space(t[static_cast<std::size_t>(pos)]);
    if (space && pos > 0 && !is_space(t[static_cast<std::size_t>(pos - 1)]))
        space = false, from = to = pos - 1;
    if (space) {
        while (from > 0 && t[static_cast<std::size_t>(from - 1)] == ' ')
            --from;
        while (to < n && t[static_cast<std::size_t>(to)] == ' ')
            ++to;
        return;
    }
    while (from > 0 && !is_space(t[static_cast<std::size_t>(from - 1)]))
        --from;
    while (to < n && !is_space(t[static_cast<std::size_t>(to)]))
        ++to;
}

int snap(const Edit& e, int pos) {
    int n = static_cast<int>(e.text.size());
    pos = std::clamp(pos, 0, n);
    if (multiline(e) && pos > 0 && pos < n && is_break(e.text, static_cast<std::size_t>(pos - 1)))
        --pos;
    return pos;
}

int sel_min(const Edit& e) { return std::min(e.anchor, e.caret); }
int sel_max(const Edit& e) { return std::max(e.anchor, e.caret); }

void empty_undo(Edit& e) { e.undo = Undo{}; }

void replace(Edit& e, int from, int to, const std::string& ins, UndoKind kind, bool can_undo) {
    int n = static_cast<int>(e.text.size());
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    std::string removed = e.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    int count = static_cast<int>(ins.size());
    Undo& u = e.undo;
    if (!can_undo) {
        empty_undo(e);
    } else if (u.can && u.open && u.kind == kind && kind == UndoKind::Typing && from == to &&
               from == u.pos + u.inserted) {
        u.inserted += count;
    } else if (u.can && u.open && u.kind == UndoKind::Typing && kind == UndoKind::Backspace && count == 0 &&
               to == u.pos + u.inserted && from >= u.pos) {
        // Backspace over what was just typed takes it back out of the record.
        u.inserted -= to - from;
    } else if (u.can && u.open && u.kind == kind && kind == UndoKind::Backspace && count == 0 && u.inserted == 0 &&
               to == u.pos) {
        u.removed = removed + u.removed;
        u.pos = from;
    } else if (u.can && u.open && u.kind == kind && kind == UndoKind::Delete && count == 0 && u.inserted == 0 &&
               from == u.pos) {
        u.removed += removed;
    } else {
        u = Undo{true, from, removed, count, kind, kind != UndoKind::Other};
    }
    e.text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), ins);
    e.anchor = e.caret = from + count;
    e.after_wrap = false;
    rebreak(e, from, to - from, count);
}

bool undo(Edit& e) {
    Undo u = e.undo;
    if (!u.can)
        return false;
    int n = static_cast<int>(e.text.size());
    int from = std::clamp(u.pos, 0, n), to = std::clamp(u.pos + u.inserted, from, n);
    std::string inserted = e.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    e.text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), u.removed);
    rebreak(e, from, to - from, static_cast<int>(u.removed.size()));
    e.dirty_line = 0; // the selection undone may show on any line
    e.undo = Undo{true, from, inserted, static_cast<int>(u.removed.size()), UndoKind::Other, false};
    // What came back is selected.
    e.anchor = from;
    e.caret = from + static_cast<int>(u.removed.size());
    e.after_wrap = false;
    return true;
}

std::string apply_case(const Edit& e, std::string s) {
    DWORD st = style_of(e);
    if (st & ES_UPPERCASE)
        CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    else if (st & ES_LOWERCASE)
        CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

} // namespace win::user::edit
