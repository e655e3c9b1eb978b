// The EDIT control: single-line and multi-line text entry. The window
// procedure answers the text, font, focus, mouse, keyboard, clipboard and
// scroll messages and the EM_ messages; the parent hears of changes through
// WM_COMMAND with EN_ codes. The control keeps its text itself.
#include "user/controls/edit_state.h"

#include "win/caret.h"
#include "win/dialog_codes.h"
#include "win/gdi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace win::user {

namespace edit {

namespace {

// Owns the records, one for each window. The Edit objects stay at their address when the map
// grows, so a pointer from find() holds until its entry is erased or replaced. Code that calls out
// to the parent must look the window up again before touching the record.
std::unordered_map<HWND, std::unique_ptr<Edit>>& edits() {
    static std::unordered_map<HWND, std::unique_ptr<Edit>> m;
    return m;
}

// A subclass that swallows WM_NCDESTROY would leave its record behind: the
// records of windows that are gone are dropped whenever an edit is made.
void drop_dead_records() {
    // erase() hands back the following iterator, so the loop never steps on from a removed entry.
    for (auto it = edits().begin(); it != edits().end();)
        it = IsWindow(it->first) ? std::next(it) : edits().erase(it);
}

// The limit an edit starts with, until EM_LIMITTEXT replaces it. set_text does not consult it.
constexpr UINT default_limit = 32767;

// A third of the average character width, rounded down: 7 gives 2.
int font_margin(const Edit& e) { return e.ave_width / 3; }

// Shared by WM_CREATE and WM_SETTEXT. Caret, scroll position and undo all refer to the old text,
// so they are reset before relayout() works on the new one. It does not notify the parent itself;
// on_settext does that.
void set_text(Edit& e, LPCSTR text) {
    e.text = apply_case(e, text ? text : "");
    e.anchor = e.caret = 0;
    e.after_wrap = false;
    e.first_line = 0;
    e.x_offset = 0;
    e.modified = false;
    empty_undo(e);
    relayout(e);
}

// The parent hears EN_UPDATE before the new text is drawn and EN_CHANGE after it. Either handler,
// or the painting forced by UpdateWindow, may destroy the control, so `multi` is read beforehand
// and the record is found again after each of these steps.
LRESULT on_settext(Edit& e, LPCSTR text) {
    HWND hwnd = e.hwnd;
    set_text(e, text);
    bool multi = multiline(e);
    notify(e, EN_UPDATE);
    Edit* ed = find(hwnd);
    if (!ed)
        return TRUE;
    redraw(*ed);
    UpdateWindow(hwnd);
    // A multi-line edit does not report a text set by the program.
    if (!multi && (ed = find(hwnd)))
        notify(*ed, EN_CHANGE);
    return TRUE;
}

LRESULT on_gettext(const Edit& e, WPARAM size, LPARAM buffer) {
    if (!size || !buffer)
        return 0;
    auto* out = reinterpret_cast<char*>(buffer);
    // `size` includes the terminating zero, which the answer leaves out: "hello" into a buffer of
    // 3 gives "he" and 2.
    std::size_t n = std::min(e.text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(out, e.text.data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

void set_font(Edit& e, HFONT font, bool repaint) {
    e.font = font;
    // Must come before the margins, which derive from the character width measured here. A font
    // change thereby replaces margins set through EM_SETMARGINS.
    measure_font(e);
    e.left_margin = e.right_margin = font_margin(e);
    relayout(e);
    if (e.focused) {
        // The caret is as tall as a line, so a focused edit needs a new one for the new font.
        // CreateCaret replaces the old caret and leaves the new one hidden until ShowCaret.
        CreateCaret(e.hwnd, 0, 1, e.line_height);
        update_caret(e);
        ShowCaret(e.hwnd);
    }
    if (repaint)
        redraw(e);
}

void set_margins(Edit& e, WPARAM flags, LPARAM lparam) {
    int fm = font_margin(e);
    // Compared as a whole before the single bits are tested, since EC_USEFONTINFO is 0xFFFF and
    // contains both margin flags. Further down the same value in one half of `lparam` asks for the
    // font's margin on that side only.
    if (flags == EC_USEFONTINFO) {
        e.left_margin = e.right_margin = fm;
    } else {
        if (flags & EC_LEFTMARGIN)
            e.left_margin = LOWORD(lparam) == EC_USEFONTINFO ? fm : LOWORD(lparam);
        if (flags & EC_RIGHTMARGIN)
            e.right_margin = HIWORD(lparam) == EC_USEFONTINFO ? fm : HIWORD(lparam);
    }
    relayout(e);
    redraw(e);
}

void set_rect(Edit& e, const RECT* r, bool repaint) {
    // A rectangle from the program is kept and marked explicit; null drops the mark, which
    // relayout() then finds cleared. An inverted rectangle is made empty: left 10 with right 4
    // becomes right 10.
    if (r) {
        e.format = *r;
        e.format.right = std::max(e.format.right, e.format.left);
        e.format.bottom = std::max(e.format.bottom, e.format.top);
        e.explicit_rect = true;
    } else {
        e.explicit_rect = false;
    }
    relayout(e);
    if (repaint)
        redraw(e);
}

void set_style_bit(HWND hwnd, DWORD bit, bool on) {
    DWORD s = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD n = on ? (s | bit) : (s & ~bit);
    // SetWindowLongA sends WM_STYLECHANGED, which comes back into message() and lays the text out
    // again, so an unchanged style is not written. Callers find the record again afterwards.
    if (n != s)
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(n));
}

// To be called once the scroll position has moved: the scroll bars, the caret and the drawn text
// all depend on it.
void after_view_change(Edit& e) {
    update_scroll_bars(e);
    update_caret(e);
    redraw(e);
}

int line_count(const Edit& e) { return multiline(e) ? static_cast<int>(e.lines.size()) : 1; }

LRESULT line_length(const Edit& e, WPARAM wparam) {
    if (!multiline(e))
        return static_cast<LRESULT>(e.text.size());
    auto index = static_cast<int>(wparam);
    if (index == -1) {
        // The characters of the selection's lines that are not selected.
        const Line& a = e.lines[static_cast<std::size_t>(line_of(e, sel_min(e)))];
        const Line& b = e.lines[static_cast<std::size_t>(line_of(e, sel_max(e), e.after_wrap))];
        // With lines running from 0 to 5 and from 7 to 12, a selection from 2 to 9 answers 2 + 3 =
        // 5.
        return std::max(0, sel_min(e) - a.start) + std::max(0, b.end - sel_max(e));
    }
    if (index < 0 || index > static_cast<int>(e.text.size()))
        return 0;
    const Line& l = e.lines[static_cast<std::size_t>(line_of(e, index))];
    return l.end - l.start;
}

LRESULT get_line(const Edit& e, WPARAM wparam, LPARAM lparam) {
    if (!lparam)
        return 0;
    auto* buffer = reinterpret_cast<char*>(lparam);
    WORD size = 0;
    // The caller passes the buffer's size in its first two bytes, so it must be read before the
    // text overwrites them. No terminating zero is written; the caller has to go by the returned
    // count.
    std::memcpy(&size, buffer, sizeof size);
    int from = 0, to = static_cast<int>(e.text.size());
    if (multiline(e)) {
        auto line = static_cast<int>(wparam);
        if (line < 0 || line >= static_cast<int>(e.lines.size()))
            return 0;
        from = e.lines[static_cast<std::size_t>(line)].start;
        to = e.lines[static_cast<std::size_t>(line)].end;
    }
    std::size_t n = std::min(static_cast<std::size_t>(to - from), static_cast<std::size_t>(size));
    std::memcpy(buffer, e.text.data() + from, n);
    return static_cast<LRESULT>(n);
}

LRESULT first_visible(const Edit& e) {
    if (multiline(e))
        return e.first_line;
    // A single-line edit answers its first visible character.
    int x = 0, n = static_cast<int>(e.text.size());
    // Adds up widths until a character starts at or beyond the scroll offset. With characters 8
    // wide and x_offset 10, x runs 0, 8, 16 and the answer is 2, so a character cut by the left
    // edge does not count.
    for (int i = 0; i < n; ++i) {
        if (x >= e.x_offset)
            return i;
        x += advance(e, e.text, i, i + 1, x);
    }
    return n;
}

LRESULT dialog_code(const Edit& e, LPARAM lparam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!multiline(e))
        return code;
    code |= DLGC_WANTALLKEYS;
    // `lparam` may be null, when the dialog asks in general and not about one key; a multi-line
    // edit then claims all keys.
    if (const auto* m = reinterpret_cast<const MSG*>(lparam); m && m->message == WM_KEYDOWN) {
        // Tab and Escape stay the dialog's; Enter too without ES_WANTRETURN.
        if (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
            (m->wParam == VK_RETURN && !(style_of(e) & ES_WANTRETURN)))
            code &= ~DLGC_WANTALLKEYS;
    }
    return code;
}

void set_sel_message(Edit& e, WPARAM wparam, LPARAM lparam) {
    auto start = static_cast<long long>(static_cast<int>(wparam));
    auto end = static_cast<long long>(static_cast<int>(lparam));
    long long n = static_cast<long long>(e.text.size());
    if (start == -1) { // takes the selection away, the caret staying
        set_sel(e, e.caret, e.caret, false);
        return;
    }
    // Negative and too large positions both mean the end of the text. With 5 characters, 0 and -1
    // select 0 to 5, and 3 and 99 select 3 to 5.
    auto clamp = [n](long long v) { return static_cast<int>(v < 0 || v > n ? n : v); };
    set_sel(e, clamp(start), clamp(end), false);
}

LRESULT get_sel(const Edit& e, WPARAM wparam, LPARAM lparam) {
    auto s = static_cast<DWORD>(sel_min(e)), t = static_cast<DWORD>(sel_max(e));
    if (wparam)
        std::memcpy(reinterpret_cast<void*>(wparam), &s, sizeof s);
    if (lparam)
        std::memcpy(reinterpret_cast<void*>(lparam), &t, sizeof t);
    // The two pointers receive full 32-bit positions, while the packed answer has 16 bits for each
    // and stops at 0xFFFF: a selection from 70000 to 70010 answers 65535 twice.
    return MAKELONG(static_cast<WORD>(std::min<DWORD>(s, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(t, 0xFFFF)));
}

void set_tab_stops(Edit& e, WPARAM count, LPARAM lparam) {
    e.tab_stops.clear();
    const auto* stops = reinterpret_cast<const int*>(lparam);
    // The stops are copied, at most 1024 of them, so the caller's array need not outlive the call.
    // A count of zero leaves the list empty.
    if (count && stops)
        e.tab_stops.assign(stops, stops + std::min<WPARAM>(count, 1024));
    // Keeps the stops ascending and positive: 64, 0, 32 becomes 32, 64.
    std::sort(e.tab_stops.begin(), e.tab_stops.end());
    e.tab_stops.erase(std::remove_if(e.tab_stops.begin(), e.tab_stops.end(), [](int v) { return v <= 0; }),
                      e.tab_stops.end());
    relayout(e);
    redraw(e);
}

void focus_gained(Edit& e) {
    HWND hwnd = e.hwnd;
    e.focused = true;
    CreateCaret(hwnd, 0, 1, e.line_height);
    update_caret(e);
    ShowCaret(hwnd);
    // Without ES_NOHIDESEL a selection shows only while the edit has the focus, so gaining it
    // calls for a redraw if something is selected. The notification comes last because the
    // parent's handler may destroy the control.
    if (e.anchor != e.caret && !(style_of(e) & ES_NOHIDESEL))
        redraw(e);
    notify(e, EN_SETFOCUS);
}

void focus_lost(Edit& e) {
    // Cleared before anything else, so that the steps below already see an edit without focus. The
    // caret belongs to the thread's focus window and must be given up here.
    e.focused = false;
    DestroyCaret();
    mouse_up(e);
    if (e.anchor != e.caret && !(style_of(e) & ES_NOHIDESEL))
        redraw(e);
    notify(e, EN_KILLFOCUS);
}

POINT point_of(LPARAM lparam) {
    // The words are signed: while the mouse is captured it can be left of the window, where x = -5
    // arrives as 65531 and has to become -5 again.
    return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

// Runs at WM_NCCREATE, so that the record is there when WM_CREATE and the messages around it
// arrive.
LRESULT create(HWND hwnd, const CREATESTRUCTA* cs) {
    drop_dead_records();
    auto rec = std::make_unique<Edit>();
    Edit& e = *rec;
    e.hwnd = hwnd;
    DWORD style = cs ? cs->style : 0;
    e.hbar = style & WS_HSCROLL;
    e.vbar = style & WS_VSCROLL;
    e.limit = default_limit;
    // ES_PASSWORD has no effect on a multi-line edit, which shows its text as it is.
    e.password = (style & ES_PASSWORD) && !(style & ES_MULTILINE) ? '*' : 0;
    e.lines.push_back(Line{}); // the empty text's one line, until WM_CREATE lays it out
    // Only the pointer moves into the map; the Edit stays where it is, and `e` remains good for
    // the measuring below.
    edits()[hwnd] = std::move(rec);
    measure_font(e);
    return TRUE;
}

// `e` is good until a handler calls out to other code. Cases that go on after such a call use the
// copied `hwnd` to find the record again. A case that breaks instead of returning leaves the
// message to DefWindowProcA.
LRESULT message(Edit& e, UINT msg, WPARAM wparam, LPARAM lparam) {
    HWND hwnd = e.hwnd;
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        // The name can be a resource ordinal instead of a pointer to text; it must not be read as
        // a string, and the edit starts empty.
        set_text(e, cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
        return 0;
    }
    case WM_SIZE:
        relayout(e);
        redraw(e);
        return 0;
    case WM_STYLECHANGED:
        relayout(e);
        redraw(e);
        return 0;
    case WM_GETDLGCODE: return dialog_code(e, lparam);
    case WM_SETTEXT: return on_settext(e, reinterpret_cast<LPCSTR>(lparam));
    case WM_GETTEXT: return on_gettext(e, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e.text.size());
    case WM_SETFONT: set_font(e, static_cast<HFONT>(wparam), LOWORD(lparam) != 0); return 0;
    case WM_GETFONT: return static_cast<LRESULT>(e.font);
    case WM_ERASEBKGND: return 1; // WM_PAINT fills all of it
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // A device context in `wparam` is painted on directly, outside BeginPaint and EndPaint.
        if (wparam) {
            paint(e, static_cast<HDC>(wparam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            // BeginPaint can send messages of its own, so the record is looked up after it.
            // EndPaint has to follow in either case.
            if (Edit* ed = find(hwnd))
                paint(*ed, dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_ENABLE: redraw(e); return 0;
    case WM_SETFOCUS: focus_gained(e); return 0;
    case WM_KILLFOCUS: focus_lost(e); return 0;
    case WM_LBUTTONDOWN: mouse_down(e, point_of(lparam), wparam, false); return 0;
    case WM_LBUTTONDBLCLK: mouse_down(e, point_of(lparam), wparam, true); return 0;
    case WM_MOUSEMOVE: mouse_move(e, point_of(lparam)); return 0;
    case WM_LBUTTONUP: mouse_up(e); return 0;
    case WM_CAPTURECHANGED:
        // Capture can be taken away without a button release; the drag and its timer end here as
        // well.
        e.tracking = false;
        KillTimer(hwnd, drag_timer_id);
        return 0;
    case WM_TIMER:
        if (wparam != drag_timer_id)
            break;
        drag_tick(e);
        return 0;
    case WM_KEYDOWN: key_down(e, wparam); return 0;
    case WM_CHAR: character(e, static_cast<unsigned char>(wparam)); return 0;
    case WM_CUT: cut(e); return 0;
    case WM_COPY: copy(e); return 0;
    case WM_PASTE: paste(e); return 0;
    case WM_CLEAR: clear(e); return 0;
    case WM_UNDO:
    // A single-line edit answers TRUE even when there was nothing to undo.
    case EM_UNDO: return undo_now(e) || !multiline(e) ? TRUE : FALSE;
    case WM_VSCROLL:
    case WM_HSCROLL: scroll_message(e, msg, wparam); return 0;
    case WM_MOUSEWHEEL: {
        if (!multiline(e))
            break;
        // The high word is signed and partial notches are dropped: 240 is 2 notches and scrolls 6
        // lines up, -120 scrolls 3 down, 60 scrolls none.
        int notches = static_cast<short>(HIWORD(wparam)) / WHEEL_DELTA;
        notify(e, EN_VSCROLL);
        if (Edit* ed = find(hwnd); ed && scroll_by(*ed, -3 * notches, 0))
            after_view_change(*ed);
        return 0;
    }
    case EM_GETSEL: return get_sel(e, wparam, lparam);
    case EM_SETSEL: set_sel_message(e, wparam, lparam); return 0;
    case EM_REPLACESEL:
        insert(e, lparam ? reinterpret_cast<LPCSTR>(lparam) : "", UndoKind::Other, wparam != 0);
        return 0;
    case EM_GETLINECOUNT: return line_count(e);
    case EM_LINEINDEX: {
        auto line = static_cast<int>(wparam);
        if (line == -1)
            line = multiline(e) ? line_of(e, e.caret, e.after_wrap) : 0;
        if (line < 0 || line >= line_count(e))
            return -1;
        return multiline(e) ? e.lines[static_cast<std::size_t>(line)].start : 0;
    }
    case EM_LINELENGTH: return line_length(e, wparam);
    case EM_LINEFROMCHAR: {
        if (!multiline(e))
            return 0;
        auto index = static_cast<int>(wparam);
        // Index -1 asks for the line where the selection starts or, with nothing selected, the
        // caret's line. Other indexes are clamped to the text, so one past the end answers its
        // last line.
        if (index == -1)
            return e.anchor != e.caret ? line_of(e, sel_min(e)) : line_of(e, e.caret, e.after_wrap);
        return line_of(e, std::clamp(index, 0, static_cast<int>(e.text.size())));
    }
    case EM_GETLINE: return get_line(e, wparam, lparam);
    case EM_SCROLLCARET:
        if (scroll_to_caret(e))
            after_view_change(e);
        return TRUE;
    case EM_GETFIRSTVISIBLELINE: return first_visible(e);
    case EM_LINESCROLL:
        if (!multiline(e))
            return FALSE;
        // `lparam` counts lines and `wparam` columns, a column being an average character: 3
        // columns at width 7 are 21 pixels.
        if (scroll_by(e, static_cast<int>(lparam), static_cast<int>(wparam) * e.ave_width))
            after_view_change(e);
        return TRUE;
    case EM_SCROLL: {
        if (!multiline(e))
            return FALSE;
        int page = visible_lines(e), lines = 0;
        switch (wparam) {
        case SB_LINEUP: lines = -1; break;
        case SB_LINEDOWN: lines = 1; break;
        case SB_PAGEUP: lines = -page; break;
        case SB_PAGEDOWN: lines = page; break;
        default: return FALSE;
        }
        // Kept to report how far the view really moved: a page of 10 lines with only 4 left to
        // scroll answers 4 in the low word.
        int first = e.first_line;
        if (scroll_by(e, lines, 0))
            after_view_change(e);
        return MAKELONG(static_cast<WORD>(e.first_line - first), TRUE);
    }
    case EM_GETMODIFY: return e.modified ? TRUE : FALSE;
    case EM_SETMODIFY: e.modified = wparam != 0; return 0;
    case EM_SETMARGINS: set_margins(e, wparam, lparam); return 0;
    case EM_GETMARGINS: return MAKELONG(static_cast<WORD>(e.left_margin), static_cast<WORD>(e.right_margin));
    case EM_GETRECT:
        if (lparam)
            *reinterpret_cast<RECT*>(lparam) = e.format;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP: set_rect(e, reinterpret_cast<const RECT*>(lparam), msg == EM_SETRECT); return 0;
    case EM_POSFROMCHAR: {
        auto index = static_cast<int>(wparam);
        // An index equal to the text's length is allowed and gives the position behind the last
        // character.
        if (index < 0 || index > static_cast<int>(e.text.size()))
            return -1;
        POINT p = pos_of(e, index);
        return MAKELONG(static_cast<WORD>(static_cast<short>(p.x)), static_cast<WORD>(static_cast<short>(p.y)));
    }
    case EM_CHARFROMPOS: {
        int index = char_at(e, point_of(lparam));
        int line = multiline(e) ? line_of(e, index) : 0;
        return MAKELONG(static_cast<WORD>(index), static_cast<WORD>(line));
    }
    case EM_SETTABSTOPS:
        if (!multiline(e))
            return FALSE;
        set_tab_stops(e, wparam, lparam);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        if (multiline(e))
            return 0;
        // Set before the style bit, whose change lays the text out at once through
        // WM_STYLECHANGED. Going from one mask character to another leaves the bit as it was and
        // sends nothing, hence the relayout below.
        e.password = static_cast<char>(wparam);
        set_style_bit(hwnd, ES_PASSWORD, wparam != 0);
        if (Edit* ed = find(hwnd)) {
            relayout(*ed);
            redraw(*ed);
        }
        return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(e.password);
    case EM_SETREADONLY:
        set_style_bit(hwnd, ES_READONLY, wparam != 0);
        if (Edit* ed = find(hwnd))
            redraw(*ed);
        return TRUE;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, which differs between the two kinds of edit.
        e.limit = wparam ? static_cast<UINT>(wparam) : multiline(e) ? 0xFFFFFFFFu : 0x7FFFFFFEu;
        return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e.limit);
    case EM_CANUNDO: return e.undo.can ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: empty_undo(e); return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace

// Null when the window has no record, either before WM_NCCREATE or after WM_NCDESTROY.
Edit* find(HWND hwnd) {
    auto it = edits().find(hwnd);
    return it == edits().end() ? nullptr : it->second.get();
}

} // namespace edit

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        edit::create(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lparam));
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    if (msg == WM_NCDESTROY) {
        // WM_NCDESTROY is the last message a window gets, so no later one should need the record.
        edit::edits().erase(hwnd);
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    edit::Edit* e = edit::find(hwnd);
    // Windows sends WM_GETMINMAXINFO to some windows even before WM_NCCREATE; without a record the
    // default procedure answers.
    if (!e)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    return edit::message(*e, msg, wparam, lparam);
}

} // namespace win::user
