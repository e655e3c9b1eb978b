// Message boxes: a modal window of the dialog class "#32770" with its own
// message loop, its owner disabled meanwhile; answered by a click or a key
// on the box, by WM_CLOSE where the box allows it, by the responder of tests,
// by the input driver, or by its default button when nothing else answers.
// Every box goes into the journal.
#include "user/state.h"

#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/last_error.h"
#include "win/syscolors.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace win {

namespace user {

namespace {

constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// The state of one box while it is on screen. It lives on the stack of its MessageBoxA call, so a
// pointer to it is good only until that call returns or unwinds.
struct OpenBox {
    HWND hwnd = 0;
    std::size_t index = 0; // in the journal
    UINT flags = 0;
    std::vector<int> buttons;
    // Set only by end_box. run_box_loop runs until it is true, and result and how mean nothing
    // before that.
    bool ended = false;
    int result = 0;
    msgbox::AnsweredBy how = msgbox::AnsweredBy::Open;
    int pressed = 0; // the button under a mouse press
};

struct Boxes {
    msgbox::Journal journal;
    // Pointers to the boxes of nested MessageBoxA calls, not owned. Each call removes its own
    // entry before its box goes out of scope.
    std::vector<OpenBox*> open; // innermost last
    msgbox::Responder responder;
};

// The one instance shared by everything here, built at the first call, so it is ready however
// early a box is shown.
Boxes& boxes() {
    static Boxes b;
    return b;
}

// Journals a box; the boxes still open keep their lines.
std::size_t journal_box(msgbox::Record record) {
    Boxes& bx = boxes();
    // With boxes open, the oldest one sets the limit, since its index is the lowest still in use.
    // With none open, the limit is the index the new record is about to get, so the new record
    // itself is never dropped.
    const std::size_t keep_from = bx.open.empty() ? bx.journal.size() : bx.open.front()->index;
    return bx.journal.add(std::move(record), keep_from);
}

// Finds nothing while a box's window is still being created, because its hwnd is 0 until
// CreateWindowExA returns, and nothing once the box has left the open list.
OpenBox* box_of(HWND hwnd) {
    for (OpenBox* b : boxes().open)
        if (b->hwnd == hwnd)
            return b;
    return nullptr;
}

// The first answer wins: a later one, from whatever source, leaves result and how untouched. The
// window is not destroyed here; MessageBoxA does that after its loop has stopped.
void end_box(OpenBox* b, int result, msgbox::AnsweredBy how) {
    if (b->ended)
        return;
    b->ended = true;
    b->result = result;
    b->how = how;
    // Wakes the box's loop if it waits.
    if (b->hwnd && IsWindow(b->hwnd))
        PostMessageA(b->hwnd, WM_NULL, 0, 0);
}

// The first letter of a label is also the key that presses the button in dialog_class_proc, so
// changing a label changes its key. An unknown id gives an empty string, not null.
const char* label_of(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDTRYAGAIN: return "Try Again";
    case IDCONTINUE: return "Continue";
    case IDHELP: return "Help";
    }
    return "";
}

// The layout of a box, in client coordinates.
constexpr int margin = 12, button_w = 75, button_h = 23, button_gap = 6, line_h = 13,
              char_w = 6, icon_size = 32;

std::vector<std::string> lines_of(const std::string& text) {
    // Starts with one empty line, so empty text still counts as one line high. "a\r\nb" gives "a"
    // and "b", as the carriage return is dropped, and a trailing newline adds an empty last line.
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Sizes the box from character counts, not from measured text. "Hello" with one button and no icon
// gives a text width of 30 and a button row of 75, so 75 + 24 = 99, raised to the minimum of 120;
// the height is 12 + 13 + 12 + 23 + 12 = 72.
SIZE client_size(const std::string& text, UINT flags, std::size_t buttons) {
    auto lines = lines_of(text);
    std::size_t longest = 0;
    for (auto& l : lines)
        longest = std::max(longest, l.size());
    int icon = (flags & MB_ICONMASK) ? icon_size + margin : 0;
    // Beyond 100 characters a line, or 40 lines, the box stops growing.
    int text_w = static_cast<int>(std::min<std::size_t>(longest, 100)) * char_w;
    int text_h = std::max(static_cast<int>(std::min<std::size_t>(lines.size(), 40)) * line_h,
                          icon ? icon_size : 0);
    // The gap after the last button is taken off again: three buttons need 3 * 81 - 6 = 237.
    int buttons_w = static_cast<int>(buttons) * (button_w + button_gap) - button_gap;
    int w = std::max(icon + text_w, buttons_w) + 2 * margin;
    int h = margin + text_h + margin + button_h + margin;
    return {std::max(w, 120), h};
}

// Painting and hit-testing both use this, so a button is pressed exactly where it is drawn. In a
// client area 261 wide, three buttons start at x = 12, 93 and 174, centred as a row.
RECT button_rect(const RECT& client, std::size_t count, std::size_t i) {
    int total = static_cast<int>(count) * (button_w + button_gap) - button_gap;
    int x = (client.right - total) / 2 + static_cast<int>(i) * (button_w + button_gap);
    int y = client.bottom - margin - button_h;
    return {x, y, x + button_w, y + button_h};
}

// Returns the id of the button under a client point, or 0 for none; no button has the id 0.
int button_at(HWND hwnd, const OpenBox* b, POINT p) {
    RECT c;
    GetClientRect(hwnd, &c);
    for (std::size_t i = 0; i < b->buttons.size(); ++i)
        if (rect_contains(button_rect(c, b->buttons.size(), i), p))
            return b->buttons[i];
    return 0;
}

// The box's icon: a red disc with a cross, a yellow triangle with "!", or a
// blue disc with "i" or "?".
void paint_icon(HDC dc, UINT flags) {
    UINT icon = flags & MB_ICONMASK;
    if (!icon)
        return;
    RECT r{margin, margin, margin + icon_size, margin + icon_size};
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    COLORREF fill = icon == MB_ICONHAND ? RGB(255, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(255, 255, 0) : RGB(0, 0, 255);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    if (icon == MB_ICONEXCLAMATION) {
        POINT tri[3] = {{r.left + icon_size / 2, r.top}, {r.right - 1, r.bottom - 2}, {r.left, r.bottom - 2}};
        Polygon(dc, tri, 3);
    } else {
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    }
    const char* mark = icon == MB_ICONHAND ? "X" : icon == MB_ICONEXCLAMATION ? "!" : icon == MB_ICONQUESTION ? "?" : "i";
    SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT t = r;
    // The triangle is narrow at the top, so the mark goes lower. Moving the top by 6 moves the
    // vertical centre by 3, from 28 to 31.
    t.top += icon == MB_ICONEXCLAMATION ? 6 : 0;
    DrawTextA(dc, mark, 1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // The brush must be out of the device context before DeleteObject, which does not delete a
    // selected object. The pen is a stock object and needs no deletion.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
}

void paint_box(HWND hwnd, OpenBox* b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        RECT c;
        GetClientRect(hwnd, &c);
        if (ps.fErase)
            FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // The text is read from the journal, not from a copy. The index stays good because
        // journal_box does not let records of open boxes be dropped.
        const std::string& text = boxes().journal[b->index].text;
        // With an icon the text starts at 12 + 32 + 12 = 56, otherwise at 12. The bottom leaves
        // room for the button row and a margin on both sides of it.
        RECT t{margin + ((b->flags & MB_ICONMASK) ? icon_size + margin : 0), margin, c.right - margin,
               c.bottom - 2 * margin - button_h};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_LEFT | DT_NOPREFIX);
        paint_icon(dc, b->flags);
        // Set again here because paint_icon leaves its own text colour in the device context.
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        for (std::size_t i = 0; i < b->buttons.size(); ++i) {
            RECT r = button_rect(c, b->buttons.size(), i);
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
            const char* label = label_of(b->buttons[i]);
            DrawTextA(dc, label, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        }
        SelectObject(dc, old_font);
    }
    EndPaint(hwnd, &ps);
}

// The answer WM_CLOSE (or Escape) gives, 0 when the box cannot be closed so.
int close_answer(const OpenBox* b) {
    // Cancel is preferred wherever it is offered. Yes/No and Abort/Retry/Ignore have neither
    // Cancel nor a lone OK, so they give 0 and the box stays open.
    if (std::find(b->buttons.begin(), b->buttons.end(), IDCANCEL) != b->buttons.end())
        return IDCANCEL;
    if (b->buttons.size() == 1 && b->buttons[0] == IDOK)
        return IDOK;
    return 0;
}

// The box's own message loop, until an answer ends it.
void run_box_loop(OpenBox& box, HWND hwnd, UINT type) {
    while (!box.ended) {
        MSG m;
        // Fetches messages for all windows, not just the box, so the others keep painting and
        // running timers. GetMessageA returns 0 for WM_QUIT, with the exit code in wParam.
        BOOL got = GetMessageA(&m, 0, 0, 0);
        if (!got) {
            // A quit ends the box and goes on to the loop outside.
            PostQuitMessage(static_cast<int>(m.wParam));
            int r = close_answer(&box);
            end_box(&box, r ? r : msgbox::default_answer(type), msgbox::AnsweredBy::Quit);
            break;
        }
        // The wake-up posted by end_box has done its work once GetMessageA has returned; the loop
        // condition sees the answer.
        if (m.message == WM_NULL && m.hwnd == hwnd)
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
        // A handler may have destroyed the window without giving an answer. No more input could
        // then reach the box and the loop would wait for ever, so it is answered here as if
        // closed.
        if (!IsWindow(hwnd) && !box.ended) {
            int r = close_answer(&box);
            end_box(&box, r ? r : msgbox::default_answer(type), msgbox::AnsweredBy::Close);
        }
    }
}

} // namespace

// The window procedure of "#32770". Input is turned into an answer through end_box, which stops
// run_box_loop. A window that is not an open box, including one still being created or already
// taken off the list, gets the default handling.
LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    OpenBox* b = box_of(hwnd);
    if (!b)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case WM_CLOSE:
        // Without a closing answer the message is swallowed, so DefWindowProcA does not destroy
        // the window and the box stays up.
        if (int r = close_answer(b))
            end_box(b, r, msgbox::AnsweredBy::Close);
        return 0;
    case WM_KEYDOWN:
        if (wparam == VK_RETURN)
            end_box(b, msgbox::default_answer(b->flags), msgbox::AnsweredBy::Input);
        else if (wparam == VK_ESCAPE) {
            if (int r = close_answer(b))
                end_box(b, r, msgbox::AnsweredBy::Input);
        }
        return 0;
    case WM_CHAR: {
        // A button's first letter presses it.
        char c = static_cast<char>(std::toupper(static_cast<int>(wparam & 0xFF)));
        // The first match in button order wins, so with Cancel, Try Again and Continue the letter
        // C gives Cancel.
        for (int id : b->buttons)
            if (label_of(id)[0] == c) {
                end_box(b, id, msgbox::AnsweredBy::Input);
                break;
            }
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The casts to SHORT keep the sign: 0xFFFF becomes -1, a point just outside the client
        // area, as can happen under capture.
        b->pressed = button_at(hwnd, b, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
        // With the mouse captured, the release reaches this window even when it happens outside,
        // so pressed is cleared.
        if (b->pressed)
            SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        int id = button_at(hwnd, b, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
        int pressed = b->pressed;
        b->pressed = 0;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // A click counts only when press and release hit the same button. Sliding off before
        // letting go cancels it.
        if (id && id == pressed)
            end_box(b, id, msgbox::AnsweredBy::Input);
        return 0;
    }
    case WM_PAINT:
        paint_box(hwnd, b);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace user

using namespace user;

namespace msgbox {

// Indexes count from the first record ever added, not from the oldest one kept. With 5 dropped and
// 3 kept, 6 is kept_[1], while 4 and 8 throw. Testing i < dropped_ first keeps the unsigned
// subtraction from wrapping.
const Record& Journal::operator[](std::size_t i) const {
    if (i < dropped_ || i - dropped_ >= kept_.size())
        throw std::out_of_range("message box " + std::to_string(i) + " is not in the journal (it keeps " +
                                std::to_string(first()) + " to " + std::to_string(size()) + ")");
    return kept_[i - dropped_];
}

Record& Journal::operator[](std::size_t i) {
    // Uses the const version for the range check; removing const is allowed because this journal
    // itself is not const.
    return const_cast<Record&>(std::as_const(*this)[i]);
}

// Returns the index of the new record. Records from keep_from on are not dropped, so the journal
// can grow past kKept while an old box stays open and shrinks again at a later add.
std::size_t Journal::add(Record record, std::size_t keep_from) {
    kept_.push_back(std::move(record));
    while (kept_.size() > kKept && dropped_ < keep_from) {
        kept_.pop_front();
        ++dropped_;
    }
    return size() - 1;
}

// Numbering starts again at 0, so an index taken before this no longer names the same record.
void Journal::clear() {
    kept_.clear();
    dropped_ = 0;
}

const Journal& journal() { return boxes().journal; }
void clear_journal() { boxes().journal.clear(); }
// An empty responder turns the mechanism off, as MessageBoxA tests for it before each call.
void set_responder(Responder responder) { boxes().responder = std::move(responder); }

// The order is the layout from left to right and also what default_answer counts by. A type not
// listed gets a single OK. Help is not included; MessageBoxA appends it.
std::vector<int> buttons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    }
    return {IDOK};
}

int default_answer(UINT flags) {
    auto b = buttons(flags);
    // MB_DEFBUTTON2 is 0x100, which shifts to index 1. An index past the end falls back to the
    // last button, so MB_DEFBUTTON3 on a Yes/No box gives No.
    std::size_t i = (flags & MB_DEFMASK) >> 8;
    return b[std::min(i, b.size() - 1)];
}

// Journals a fatal message without opening a window, already answered with OK. Null text is stored
// as an empty string.
void record_fatal(LPCSTR text) {
    journal_box(Record{0, 0, text ? text : "", "Fatal Application Exit", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL,
                       IDOK, AnsweredBy::Default});
}

// Answers the innermost box only. It returns FALSE when no box is open, when that box already has
// its answer, or when it lacks such a button, for example IDOK on a Yes/No box.
BOOL answer(int result) {
    auto& open = boxes().open;
    if (open.empty())
        return FALSE;
    OpenBox* b = open.back();
    if (b->ended || std::find(b->buttons.begin(), b->buttons.end(), result) == b->buttons.end())
        return FALSE;
    end_box(b, result, AnsweredBy::Driver);
    return TRUE;
}

HWND open_box() {
    auto& open = boxes().open;
    return open.empty() ? 0 : open.back()->hwnd;
}

} // namespace msgbox

// Journals the call, disables the owner, opens the window, runs the loop until end_box sets an
// answer, then undoes it all in reverse and returns the button id, or 0 on failure.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    State& s = state();
    Boxes& bx = boxes();
    msgbox::Record rec{0, owner, text ? text : "", caption ? caption : "Error", type, 0,
                       msgbox::AnsweredBy::Open};
    // Journaled before the owner is checked, so a call that fails on a bad owner still leaves a
    // record.
    std::size_t index = journal_box(std::move(rec));
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        bx.journal[index].answered = msgbox::AnsweredBy::Close;
        return 0;
    }
    // A child window given as owner stands for its top-level window, which is the one to disable
    // and to centre on.
    HWND owner_top = owner ? GetAncestor(owner, GA_ROOT) : 0;

    // The owner, or every top-level window of the task, is disabled.
    std::vector<HWND> disabled;
    if (owner_top) {
        // Only windows that were enabled are noted. One already disabled, say by an outer box,
        // must stay so when this box ends.
        if (IsWindowEnabled(owner_top)) {
            EnableWindow(owner_top, FALSE);
            disabled.push_back(owner_top);
        }
    } else if (type & MB_TASKMODAL) {
        // A copy, because EnableWindow sends messages whose handlers could change the list of
        // children during the loop.
        std::vector<HWND> tops = desktop()->children;
        for (HWND h : tops)
            if (IsWindowEnabled(h)) {
                EnableWindow(h, FALSE);
                disabled.push_back(h);
            }
    }

    OpenBox box;
    box.index = index;
    box.flags = type;
    box.buttons = msgbox::buttons(type);
    if (type & MB_HELP)
        box.buttons.push_back(IDHELP);
    SIZE cs = client_size(bx.journal[index].text, type, box.buttons.size());
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_MODALFRAME;
    DWORD ex = WS_EX_DLGMODALFRAME | ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
    RECT r{0, 0, cs.cx, cs.cy};
    // CreateWindowExA takes the outer size, so the frame is added around the wanted client area
    // first.
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int w = r.right - r.left, h = r.bottom - r.top;
    RECT area{0, 0, s.screen_cx, s.screen_cy};
    if (owner_top)
        GetWindowRect(owner_top, &area);
    // Centred on the owner, or on the screen without one, then kept on the screen. An owner at 700
    // to 900 on a screen 800 wide puts a box of 200 at 600. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    int x = std::clamp<int>(area.left + (area.right - area.left - w) / 2, 0, std::max(0, s.screen_cx - w));
    int y = std::clamp<int>(area.top + (area.bottom - area.top - h) / 2, 0, std::max(0, s.screen_cy - h));

    // Listed before the window exists, so that a box opened by a handler during creation cannot
    // push this record out of the journal.
    bx.open.push_back(&box);
    HWND hwnd = CreateWindowExA(ex, "#32770", bx.journal[index].caption.c_str(), style, x, y, w, h,
                                owner_top, 0, 0, nullptr);
    box.hwnd = hwnd;
    bx.journal[index].box = hwnd;
    if (hwnd) {
        ShowWindow(hwnd, SW_SHOW);
        // Two ways to end the box without input: the first asks the responder, the second takes
        // the default button. Each returns true only if it ended the box. Both refer to the local
        // box, so the entry must go before this call ends.
        s.modal_waits.push_back(State::ModalWait{
            [&box]() {
                auto& responder = boxes().responder;
                if (box.ended || !responder)
                    return false;
                // A result of 0, or an id the box has no button for, counts as no answer and
                // leaves the box open.
                int r = responder(boxes().journal[box.index]);
                if (!r || std::find(box.buttons.begin(), box.buttons.end(), r) == box.buttons.end())
                    return false;
                end_box(&box, r, msgbox::AnsweredBy::Responder);
                return true;
            },
            [&box]() {
                if (box.ended)
                    return false;
                end_box(&box, msgbox::default_answer(box.flags), msgbox::AnsweredBy::Default);
                return true;
            }});
        std::size_t depth = s.modal_waits.size();
        // Takes the wait entry and the open-list entry away on normal exit and on an exception
        // alike. Cutting back to depth - 1 also drops entries left above this one.
        struct PopWait {
            State& s;
            std::size_t depth;
            std::vector<OpenBox*>& open;
            ~PopWait() {
                if (s.modal_waits.size() >= depth)
                    s.modal_waits.resize(depth - 1);
                if (!open.empty())
                    open.pop_back();
            }
        } pop{s, depth, bx.open};
        try {
            run_box_loop(box, hwnd, type);
        } catch (...) {
            // An error unwinding through the box (a language error raised in
            // a window procedure) leaves the owner usable and the box gone.
            for (HWND d : disabled)
                if (IsWindow(d))
                    EnableWindow(d, TRUE);
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
            bx.journal[index].answered = msgbox::AnsweredBy::Close;
            throw;
        }
    } else {
        bx.open.pop_back();
        end_box(&box, 0, msgbox::AnsweredBy::Close);
    }
    // The owner comes back before the box goes, so that it gets the
    // activation again.
    for (HWND d : disabled)
        if (IsWindow(d))
            EnableWindow(d, TRUE);
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    // The loop can end on box.ended before it fetches the WM_NULL that end_box posted. It is
    // removed here so that no message for the destroyed window stays in the queue.
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_NULL; });
    bx.journal[index].result = box.result;
    bx.journal[index].answered = box.how;
    return box.result;
}

} // namespace win
