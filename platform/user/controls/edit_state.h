// The EDIT control's own record and the pieces of it that its files share:
// the text buffer with selection and undo (edit_text.cpp), the line layout
// and the view (edit_view.cpp), drawing (edit_paint.cpp) and input
// (edit_input.cpp); edit.cpp is the window procedure.
#pragma once

#include "win/edit.h"
#include "win/user.h"

#include <string>
#include <vector>

namespace win::user::edit {

// One shown line: the characters [start, end) are drawn; the next line
// starts at `next` (after the CR LF of a hard break, at `end` after a soft
// one).
struct Line {
    int start = 0;
    int end = 0;
    int next = 0;
};

enum class UndoKind { None, Typing, Backspace, Delete, Other };

// One level of undo, as the system keeps it: the text removed at `pos` and
// the number of characters inserted there instead. Undoing swaps them, so
// a second undo redoes. Keystrokes of one kind in a row join one record.
struct Undo {
    bool can = false;
    int pos = 0;
    std::string removed;
    int inserted = 0;
    UndoKind kind = UndoKind::None;
    bool open = false;
};

struct Edit {
    HWND hwnd = 0;
    std::string text;
    int anchor = 0;          // the fixed end of the selection
    int caret = 0;           // the moving end, where the caret is
    bool after_wrap = false; // a caret at a soft break shows at the end of the line before it
    UINT limit = 0;
    char password = 0;
    bool modified = false;
    Undo undo;

    HFONT font = 0;
    int widths[256] = {};
    int line_height = 16;
    int ave_width = 8;
    int left_margin = 0;
    int right_margin = 0;
    RECT format{};           // the formatting rectangle, client coordinates
    bool explicit_rect = false;
    std::vector<int> tab_stops; // dialog units, as EM_SETTABSTOPS gave them

    std::vector<Line> lines;
    int dirty_line = 0; // the first line the last edit changed: those above look as before
    int first_line = 0; // multi-line: the top line shown
    int x_offset = 0;   // pixels scrolled to the left

    bool hbar = false; // WS_HSCROLL / WS_VSCROLL at creation: the window's scroll bars
    bool vbar = false;
    bool focused = false;
    bool tracking = false; // a mouse drag is selecting
    bool in_layout = false;
};

// The record of a live edit window, null for any other.
Edit* find(HWND hwnd);

// --- edit_text.cpp: styles, measures, lines, words and the buffer ---------

DWORD style_of(const Edit& e);
bool multiline(const Edit& e);
// A window scroll bar implies scrolling that way (ES_AUTOHSCROLL,
// ES_AUTOVSCROLL).
bool auto_hscroll(const Edit& e);
bool auto_vscroll(const Edit& e);
// Multi-line without horizontal scrolling breaks lines at the edge.
bool wraps(const Edit& e);
// The character shown for text[i]: the password character masks a
// single-line edit.
unsigned char shown_char(const Edit& e, char c);
// The width of text[from, to) drawn from `x0` pixels after the line's
// origin (tabs go to the next stop).
int advance(const Edit& e, const std::string& text, int from, int to, int x0 = 0);
// The x (from the line's origin) of the tab stop after x.
int next_tab(const Edit& e, int x);
std::vector<Line> break_lines(const Edit& e, const std::string& text);
// Lays out again after `removed` characters at `from` became `inserted`
// ones: only the lines from a little before the change up to where the old
// breaks follow on again, the rest shifted. Sets dirty_line.
void rebreak(Edit& e, int from, int removed, int inserted);
// The line of a position; a position at a soft break belongs to the line
// after it unless `after_wrap`.
int line_of(const Edit& e, int pos, bool after_wrap = false);
int line_width(const Edit& e, const Line& l);
int widest_line(const Edit& e);
// Word boundaries for Ctrl+arrows and double clicks.
int word_left(const Edit& e, int pos);
int word_right(const Edit& e, int pos);
void word_at(const Edit& e, int pos, int& from, int& to);
// Keeps a position off the inside of a CR LF pair.
int snap(const Edit& e, int pos);
int sel_min(const Edit& e);
int sel_max(const Edit& e);

// Replaces text[from, to) with `ins` and records the undo step (or empties
// the undo buffer when `can_undo` is false). The caret goes after the
// inserted text, with nothing selected. Lines are broken again.
void replace(Edit& e, int from, int to, const std::string& ins, UndoKind kind, bool can_undo);
// Swaps the undo record with the text; false when there is nothing to undo.
bool undo(Edit& e);
void empty_undo(Edit& e);
// The text's case as the style asks.
std::string apply_case(const Edit& e, std::string s);

// --- edit_view.cpp: metrics, formatting rectangle, scrolling, caret -------

// Measures the font and lays the text out again.
void measure_font(Edit& e);
void relayout(Edit& e);
int visible_lines(const Edit& e);
// The client x of a line's origin (alignment and scrolling applied).
int line_origin(const Edit& e, int line);
// Client coordinates of a position (the top of its line).
POINT pos_of(const Edit& e, int pos, bool after_wrap = false);
// The position of a line nearest a client x; `after_wrap` tells whether it
// is the end of a soft-broken line.
int char_in_line(const Edit& e, int line, int x, bool* after_wrap = nullptr);
// The position nearest a client point (lines above and below the view
// count on).
int char_at(const Edit& e, POINT p, bool* after_wrap = nullptr);
// Scrolls so that the caret shows; answers whether the view moved.
bool scroll_to_caret(Edit& e);
// Keeps the scroll offsets inside what the text needs.
void clamp_scroll(Edit& e);
// Scrolls by lines and pixels; answers whether the view moved.
bool scroll_by(Edit& e, int lines, int pixels);
void update_scroll_bars(Edit& e);
void update_caret(Edit& e);
void redraw(Edit& e);
// Redraws the lines from `line` down to the bottom of the control.
void redraw_from(Edit& e, int line);

// --- edit_paint.cpp --------------------------------------------------------

void paint(Edit& e, HDC dc);

// --- edit_input.cpp: what users and programs do to the text ---------------

void notify(const Edit& e, UINT code);
// Selects [anchor, caret] (clamped), closes the undo step, moves the caret
// and redraws; `scroll` brings the caret into view.
void set_sel(Edit& e, int anchor, int caret, bool scroll, bool after_wrap = false);
// Inserts over the selection as a user would: case conversion, the text
// limit and the room of a control that does not scroll (EN_MAXTEXT), undo,
// then EN_UPDATE, the redraw and EN_CHANGE. Answers whether the text
// changed.
bool insert(Edit& e, std::string ins, UndoKind kind, bool can_undo = true);
// Deletes [from, to) as a user would.
bool erase(Edit& e, int from, int to, UndoKind kind);
void copy(Edit& e);
void cut(Edit& e);
void paste(Edit& e);
void clear(Edit& e);
bool undo_now(Edit& e);
void key_down(Edit& e, WPARAM vk);
void character(Edit& e, unsigned char ch);
void mouse_down(Edit& e, POINT p, WPARAM keys, bool dbl);
void mouse_move(Edit& e, POINT p);
void mouse_up(Edit& e);
// The timer of a drag held outside the view.
constexpr UINT_PTR drag_timer_id = 0x7FFF0ED1;
constexpr UINT drag_timer_ms = 100;
void drag_tick(Edit& e);
void scroll_message(Edit& e, UINT msg, WPARAM wparam);

} // namespace win::user::edit
