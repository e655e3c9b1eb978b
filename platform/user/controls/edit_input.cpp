// What users and programs do to an EDIT control's text: selecting, inserting
// within the limits, deleting, the clipboard, undo, and the keys, the mouse
// and the scroll bars that drive them. Every notification can destroy the
// control, so the record is looked up again after each one.
#include "user/controls/edit_state.h"

#include "win/clipboard.h"
#include "win/memory.h"
#include "win/rect.h"

#include <algorithm>
#include <cstring>

namespace win::user::edit {

// A control without a parent tells nobody. SendMessageA returns only after the parent's handler
// has run, so a caller must not use its reference afterwards without a new find().
void notify(const Edit& e, UINT code) {
    HWND parent = GetParent(e.hwnd);
    if (!parent)
        return;
    SendMessageA(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(e.hwnd)), static_cast<WORD>(code)),
                 static_cast<LPARAM>(e.hwnd));
}

namespace {

// After a change of the text: the view follows the caret, then EN_UPDATE,
// the drawing, EN_CHANGE.
void changed(HWND hwnd) {
    // Takes the window handle, not the record, because the record may be gone between the steps.
    Edit* e = find(hwnd);
    if (!e)
        return;
    // The answer is kept because the drawing that depends on it has to wait until after EN_UPDATE.
    bool scrolled = scroll_to_caret(*e);
    update_scroll_bars(*e);
    update_caret(*e);
    notify(*e, EN_UPDATE);
    if (!(e = find(hwnd)))
        return;
    // Unless the view moved, what changed starts at the edit's first line.
    if (scrolled)
        redraw(*e);
    else
        redraw_from(*e, e->dirty_line);
    // Paints at once, so the new text is on screen before EN_CHANGE arrives. Painting asks the
    // parent for colours, which runs its code too, hence one more lookup.
    UpdateWindow(hwnd);
    if ((e = find(hwnd)))
        notify(*e, EN_CHANGE);
}

// Only the user's paths ask this; insert() and erase() do not, so a caller that must respect
// ES_READONLY has to check first.
bool read_only(const Edit& e) { return style_of(e) & ES_READONLY; }

// "#32770" is the system's dialog class. The buffer holds seven characters and the terminator, so
// a longer class name is cut to seven and cannot match the six compared.
bool in_dialog(const Edit& e) {
    char name[8] = {};
    HWND parent = GetParent(e.hwnd);
    return parent && GetClassNameA(parent, name, sizeof name) && std::strcmp(name, "#32770") == 0;
}

// The length of the character before or after a position (a CR LF is one).
int step_back(const Edit& e, int pos) {
    // In a multi-line "a\r\nb", position 3 answers 2, so the caret lands before the pair instead
    // of inside it. At position 0 the answer is 0 and the caret stays.
    if (pos >= 2 && multiline(e) && e.text.compare(static_cast<std::size_t>(pos - 2), 2, "\r\n") == 0)
        return 2;
    return pos > 0 ? 1 : 0;
}

int step_forward(const Edit& e, int pos) {
    int n = static_cast<int>(e.text.size());
    if (pos + 2 <= n && multiline(e) && e.text.compare(static_cast<std::size_t>(pos), 2, "\r\n") == 0)
        return 2;
    return pos < n ? 1 : 0;
}

// Whether text[0, len) of `s` still fits a control that does not scroll
// that way once it replaces [from, to).
bool fits(const Edit& e, int from, int to, const std::string& s, std::size_t len) {
    // A multi-line control is bound by its height and a single-line one by its width, so each asks
    // about a different scroll style.
    bool multi = multiline(e);
    if (multi ? auto_vscroll(e) : auto_hscroll(e))
        return true;
    // The change is tried on a copy; the control's own text and lines stay untouched.
    std::string t = e.text;
    t.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), s, 0, len);
    if (!multi)
        return advance(e, t, 0, static_cast<int>(t.size())) <= e.format.right - e.format.left;
    return static_cast<int>(break_lines(e, t).size()) <= visible_lines(e);
}

// The longest prefix of `s` that fits (the room only ever shrinks as the
// prefix grows).
std::size_t fitting_prefix(const Edit& e, int from, int to, const std::string& s) {
    // Tries the whole text first, the usual case, since every probe copies and measures the full
    // text.
    if (fits(e, from, to, s, s.size()))
        return s.size();
    std::size_t lo = 0, hi = s.size(); // fits(lo) holds or lo is 0; fits(hi) fails
    // Halves the gap until lo and hi are neighbours. With 8 characters of which 5 fit, it probes 4
    // (fits), 6 (fails) and 5 (fits), then answers 5.
    while (lo + 1 < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (fits(e, from, to, s, mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Never leaves half a CR LF at the end of a cut text.
void trim_pair(std::string& s, const std::string& whole) {
    // Looks in the uncut text for the LF that the cut separated from its CR; a CR that stood alone
    // from the start is kept.
    if (!s.empty() && s.back() == '\r' && whole.size() > s.size() && whole[s.size()] == '\n')
        s.pop_back();
}

} // namespace

void set_sel(Edit& e, int anchor, int caret, bool scroll, bool after_wrap) {
    anchor = snap(e, anchor);
    caret = snap(e, caret);
    // Compared before the fields are overwritten. A change of after_wrap alone counts, as the same
    // position then shows on another line.
    bool moved = anchor != e.anchor || caret != e.caret || after_wrap != e.after_wrap;
    bool was_selected = e.anchor != e.caret;
    // Even a selection that does not change ends the run of keystrokes, so the next one starts a
    // new undo record.
    e.undo.open = false;
    e.anchor = anchor;
    e.caret = caret;
    e.after_wrap = after_wrap;
    bool scrolled = scroll && scroll_to_caret(e);
    if (scrolled)
        update_scroll_bars(e);
    if (moved)
        update_caret(e);
    // A bare caret that moves leaves the text's look unchanged. Redrawing is needed when the view
    // moved, or when a highlight has to appear, change or go away.
    if (scrolled || (moved && (was_selected || anchor != caret)))
        redraw(e);
}

bool insert(Edit& e, std::string ins, UndoKind kind, bool can_undo) {
    HWND hwnd = e.hwnd;
    ins = apply_case(e, std::move(ins));
    int from = sel_min(e), to = sel_max(e);
    int n = static_cast<int>(e.text.size());
    // Kept after the case conversion and before any cutting, for trim_pair() to compare with.
    std::string whole = ins;
    bool cut_short = false;
    // The selected characters will go, so they count as room: limit 10, 8 characters and 3 of them
    // selected leave 10 - (8 - 3) = 5. The result is negative when the text already exceeds the
    // limit, and is then taken as 0.
    long long room = static_cast<long long>(e.limit) - (n - (to - from));
    if (static_cast<long long>(ins.size()) > room) {
        ins.resize(static_cast<std::size_t>(std::max(0LL, room)));
        cut_short = true;
    }
    // Runs on what the limit left over, so both restrictions hold for the final text.
    std::size_t keep = fitting_prefix(e, from, to, ins);
    if (keep < ins.size()) {
        ins.resize(keep);
        cut_short = true;
    }
    if (cut_short) {
        trim_pair(ins, whole);
        notify(e, EN_MAXTEXT);
        Edit* again = find(hwnd);
        if (!again)
            return false;
        // The notification may have moved the selection or changed the text.
        if (again->text.size() != static_cast<std::size_t>(n) || sel_min(*again) != from || sel_max(*again) != to)
            return false;
    }
    // Empty text over a selection still goes on, and deletes the selection.
    if (ins.empty() && from == to)
        return false;
    replace(e, from, to, ins, kind, can_undo);
    e.modified = true;
    changed(hwnd);
    return true;
}

// An empty range changes nothing and sends nothing, which is how Backspace at the start and Delete
// at the end of the text come to no effect.
bool erase(Edit& e, int from, int to, UndoKind kind) {
    if (from >= to)
        return false;
    replace(e, from, to, std::string(), kind, true);
    e.modified = true;
    changed(e.hwnd);
    return true;
}

void copy(Edit& e) {
    int from = sel_min(e), to = sel_max(e);
    if (from == to || (e.password && !multiline(e)))
        return;
    std::size_t n = static_cast<std::size_t>(to - from);
    // The clipboard takes movable memory, and CF_TEXT ends with a zero byte, hence the extra one.
    // The block is filled before the clipboard is opened, so a failed allocation leaves its old
    // contents alone.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, n + 1);
    if (!mem)
        return;
    auto* p = static_cast<char*>(GlobalLock(mem));
    if (!p) {
        GlobalFree(mem);
        return;
    }
    std::memcpy(p, e.text.data() + from, n);
    p[n] = 0;
    GlobalUnlock(mem);
    if (!OpenClipboard(e.hwnd)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    // Once this succeeds the system owns the block; it is freed here only on failure.
    if (!SetClipboardData(CF_TEXT, mem))
        GlobalFree(mem);
    CloseClipboard();
}

void clear(Edit& e) {
    if (!read_only(e))
        erase(e, sel_min(e), sel_max(e), UndoKind::Other);
}

void cut(Edit& e) {
    // copy() refuses a masked single-line edit, so without this check the text would be deleted
    // and never reach the clipboard.
    if (e.password && !multiline(e))
        return;
    HWND hwnd = e.hwnd;
    // On a read-only control the copy still happens and clear() then does nothing.
    copy(e);
    if (Edit* again = find(hwnd))
        clear(*again);
}

void paste(Edit& e) {
    // The read-only test comes first, so the clipboard is never left open by this return.
    if (read_only(e) || !OpenClipboard(e.hwnd))
        return;
    std::string s;
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
        if (auto* p = static_cast<const char*>(GlobalLock(mem))) {
            std::size_t size = GlobalSize(mem);
            // Copied out while the clipboard is open, because the block belongs to it. The block's
            // size bounds the search for the terminator.
            s.assign(p, strnlen(p, size));
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    Edit* again = find(e.hwnd);
    if (!again)
        return;
    if (!multiline(*again))
        s = s.substr(0, s.find_first_of("\r\n")); // one line only
    // An empty string would make insert() delete the selection, so a paste without text stops
    // here.
    if (!s.empty())
        insert(*again, s, UndoKind::Other);
}

// The record is swapped, not used up, so calling this twice undoes and then redoes. Either way the
// text counts as modified.
bool undo_now(Edit& e) {
    if (!undo(e))
        return false;
    e.modified = true;
    changed(e.hwnd);
    return true;
}

void key_down(Edit& e, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    HWND hwnd = e.hwnd;
    int len = static_cast<int>(e.text.size());
    // With Shift the anchor stays and the selection stretches to the new position; without it both
    // ends meet there.
    auto move = [&](int to, bool after_wrap = false) {
        set_sel(e, shift ? e.anchor : to, to, true, after_wrap);
    };
    bool multi = multiline(e);
    int line = line_of(e, e.caret, e.after_wrap);
    // The position straight above or below the caret, `rows` lines away.
    auto vertical = [&](int rows) {
        // Clamped to the existing lines, so Up on the first line stays on it at the same x.
        int target = std::clamp(line + rows, 0, static_cast<int>(e.lines.size()) - 1);
        bool aw = false;
        int pos = char_in_line(e, target, pos_of(e, e.caret, e.after_wrap).x, &aw);
        move(pos, aw);
    };
    switch (vk) {
    case VK_LEFT:
        // Starts from the caret even when text is selected: with 2 to 5 selected and the caret at
        // 5, Left goes to 4.
        move(ctrl ? word_left(e, e.caret) : e.caret - step_back(e, e.caret));
        break;
    case VK_RIGHT:
        move(ctrl ? word_right(e, e.caret) : e.caret + step_forward(e, e.caret));
        break;
    case VK_UP:
        if (multi)
            vertical(-1);
        else
            move(e.caret - step_back(e, e.caret));
        break;
    case VK_DOWN:
        if (multi)
            vertical(1);
        else
            move(e.caret + step_forward(e, e.caret));
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (multi) {
            // The view scrolls by a page and then the caret moves by as many lines, counted from
            // the line it was on before the scroll.
            int page = visible_lines(e) * (vk == VK_PRIOR ? -1 : 1);
            if (scroll_by(e, page, 0))
                redraw(e), update_scroll_bars(e);
            vertical(page);
        }
        break;
    case VK_HOME:
        move(ctrl || !multi ? 0 : e.lines[static_cast<std::size_t>(line)].start);
        break;
    case VK_END:
        if (ctrl || !multi) {
            move(len);
        } else {
            const Line& l = e.lines[static_cast<std::size_t>(line)];
            // At a soft break, the end of this line is also the start of the next, so after_wrap
            // keeps the caret here. The last line has end equal to next as well, and is excluded
            // by the line count.
            move(l.end, l.end == l.next && line + 1 < static_cast<int>(e.lines.size()));
        }
        break;
    case VK_DELETE:
        if (shift) {
            // Sent as a message instead of calling cut(), so it passes through the control's
            // window procedure like a program's own request.
            SendMessageA(hwnd, WM_CUT, 0, 0);
        } else if (!read_only(e)) {
            if (e.anchor != e.caret)
                erase(e, sel_min(e), sel_max(e), UndoKind::Other);
            else
                erase(e, e.caret, e.caret + step_forward(e, e.caret), UndoKind::Delete);
        }
        break;
    case VK_INSERT:
        if (shift)
            SendMessageA(hwnd, WM_PASTE, 0, 0);
        else if (ctrl)
            SendMessageA(hwnd, WM_COPY, 0, 0);
        break;
    default: break;
    }
}

void character(Edit& e, unsigned char ch) {
    HWND hwnd = e.hwnd;
    bool multi = multiline(e);
    switch (ch) {
    case 0x03: SendMessageA(hwnd, WM_COPY, 0, 0); return;  // Ctrl+C
    case 0x16: SendMessageA(hwnd, WM_PASTE, 0, 0); return; // Ctrl+V
    case 0x18: SendMessageA(hwnd, WM_CUT, 0, 0); return;   // Ctrl+X
    case 0x1A: SendMessageA(hwnd, WM_UNDO, 0, 0); return;  // Ctrl+Z
    case '\b':
        if (read_only(e))
            return;
        // Deleting a selection is an undo step of its own, while single Backspaces can join into
        // one.
        if (e.anchor != e.caret)
            erase(e, sel_min(e), sel_max(e), UndoKind::Other);
        else
            erase(e, e.caret - step_back(e, e.caret), e.caret, UndoKind::Backspace);
        return;
    case '\r':
    case '\n':
        // Without ES_WANTRETURN, Enter in a dialog is the dialog's.
        if (multi && !read_only(e) && ((style_of(e) & ES_WANTRETURN) || !in_dialog(e)))
            insert(e, "\r\n", UndoKind::Typing);
        return;
    case '\t':
        if (multi && !read_only(e))
            insert(e, "\t", UndoKind::Typing);
        return;
    default: break;
    }
    // Drops the remaining control characters. As ch is unsigned, codes from 0x80 up pass as text.
    if (ch < 0x20 || ch == 0x7F || read_only(e))
        return;
    // Filters typed characters only; paste() calls insert() directly and is not checked for
    // digits.
    if ((style_of(e) & ES_NUMBER) && (ch < '0' || ch > '9')) {
        MessageBeep(0);
        return;
    }
    insert(e, std::string(1, static_cast<char>(ch)), UndoKind::Typing);
}

void mouse_down(Edit& e, POINT p, WPARAM keys, bool dbl) {
    HWND hwnd = e.hwnd;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    // Taking the focus sends messages that can run the parent's code, so the record is looked up
    // before use.
    Edit* ed = find(hwnd);
    if (!ed)
        return;
    // A double click selects the word and returns without starting a drag.
    if (dbl) {
        int from = 0, to = 0;
        word_at(*ed, char_at(*ed, p), from, to);
        set_sel(*ed, from, to, true);
        return;
    }
    bool aw = false;
    int pos = char_at(*ed, p, &aw);
    set_sel(*ed, (keys & MK_SHIFT) ? ed->anchor : pos, pos, true, aw);
    ed->tracking = true;
    SetCapture(hwnd);
}

void mouse_move(Edit& e, POINT p) {
    // Both are needed: the flag says a drag began here, and the capture may since have gone to
    // another window.
    if (!e.tracking || GetCapture() != e.hwnd)
        return;
    bool aw = false;
    int pos = char_at(e, p, &aw);
    set_sel(e, e.anchor, pos, true, aw);
    // Held outside the view, the selection goes on growing on a timer.
    if (PtInRect(&e.format, p))
        KillTimer(e.hwnd, drag_timer_id);
    else
        SetTimer(e.hwnd, drag_timer_id, drag_timer_ms, nullptr);
}

// A mouse at rest outside the view sends no messages, so each tick replays the current cursor
// position through mouse_move(), which also renews or stops the timer.
void drag_tick(Edit& e) {
    POINT p{};
    if (!e.tracking || GetCapture() != e.hwnd || !GetCursorPos(&p)) {
        KillTimer(e.hwnd, drag_timer_id);
        return;
    }
    ScreenToClient(e.hwnd, &p);
    mouse_move(e, p);
}

void mouse_up(Edit& e) {
    KillTimer(e.hwnd, drag_timer_id);
    if (!e.tracking)
        return;
    // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED to this window.
    e.tracking = false;
    if (GetCapture() == e.hwnd)
        ReleaseCapture();
}

void scroll_message(Edit& e, UINT msg, WPARAM wparam) {
    WORD code = LOWORD(wparam);
    // The end of a scroll moves nothing and is not reported to the parent.
    if (code == SB_ENDSCROLL)
        return;
    HWND hwnd = e.hwnd;
    bool vertical = msg == WM_VSCROLL;
    if (vertical && !multiline(e))
        return;
    int pos = static_cast<short>(HIWORD(wparam));
    int lines = 0, pixels = 0;
    if (vertical) {
        int page = visible_lines(e);
        switch (code) {
        case SB_LINEUP: lines = -1; break;
        case SB_LINEDOWN: lines = 1; break;
        case SB_PAGEUP: lines = -page; break;
        case SB_PAGEDOWN: lines = page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: lines = pos - e.first_line; break;
        case SB_TOP: lines = -e.first_line; break;
        // At least as far as the end can be; scroll_by() is relied on to stop there.
        case SB_BOTTOM: lines = static_cast<int>(e.lines.size()); break;
        default: return;
        }
    } else {
        int page = std::max(1, static_cast<int>(e.format.right - e.format.left));
        switch (code) {
        case SB_LINELEFT: pixels = -e.ave_width; break;
        case SB_LINERIGHT: pixels = e.ave_width; break;
        case SB_PAGELEFT: pixels = -page; break;
        case SB_PAGERIGHT: pixels = page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pixels = pos - e.x_offset; break;
        case SB_LEFT: pixels = -e.x_offset; break;
        case SB_RIGHT: pixels = widest_line(e); break;
        default: return;
        }
    }
    // Sent before the view moves, and even if it then turns out that it cannot move.
    notify(e, vertical ? EN_VSCROLL : EN_HSCROLL);
    Edit* ed = find(hwnd);
    if (!ed || !scroll_by(*ed, lines, pixels))
        return;
    update_scroll_bars(*ed);
    update_caret(*ed);
    redraw(*ed);
}

} // namespace win::user::edit
