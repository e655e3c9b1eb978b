/*
 * Shows tooltips for attached windows and their tool children by subclassing them. The procedures
 * they had are kept in a sorted list, and the input they receive drives one popup through three
 * timers. A mouse move searches the list for the tool under the cursor and asks it, through the
 * engine's registered message, for its rectangle and then its text. Popup and attached windows
 * carry the engine's 32-bit name, which is looked up among the live engines, so a late message
 * does not follow a freed state. An entry is added before its window's procedure is replaced, and
 * released before the state is freed.
 */
#include "fields/tooltips.h"

#include "foundation/memory.h"
#include "layer/arena.h"
#include "win/gdi.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/registry.h"
#include "win/system.h"
#include "win/user.h"
#include "win/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qx {

namespace {

constexpr char kPropriete[] = "QXBULLE", kMessage[] = "QXTOOLTIP", kPrefixeClasse[] = "QXBULLE";
constexpr std::uint16_t kTailleEtat = 192;
constexpr std::uint16_t kActive = 0x1, kMontreDeSuite = 0x2, kOmbre = 0x4;
constexpr std::uint16_t kGenreOutil = 0, kGenreFenetre = 1;
// Growing by tens from 10, the capacity meets the limit exactly, and both fit the list's 16-bit
// counters.
constexpr std::uint16_t kCroissance = 10, kMaxEntrees = 4680;
constexpr win::UINT kReprendProcedure = 1745; // the window takes the saved procedure as its own
constexpr win::WPARAM kCodeReprise = 999;
constexpr win::UINT kCouleursChangees = 0x0088;
constexpr win::COLORREF kGris = 0x808080;
// Longer answers are cut to this length, and search compares no further, so a cut text does not
// look changed at every move.
constexpr std::size_t kLongueurCourante = 255;

// A timer of the popup. The id is fixed, while active takes what SetTimer returned, so after a
// failed start it is 0 and the next start tries again. A new delay applies from the next start,
// not to a timer already running.
struct MINUTERIE {
    win::UINT_PTR id;
    win::UINT_PTR active; // 0: not running
    std::uint16_t delay;
    win::TIMERPROC procedure;
};

// A subclassed window. saved is the procedure it had when it was added: messages are passed on to
// it, and release puts it back. parent is also taken at that moment and is what search compares
// with the window under the cursor.
struct OUTILBULLE {
    std::uint16_t kind; // kGenreFenetre for the attached window, kGenreOutil for a tool
    win::HWND window;
    win::HWND parent;
    win::WNDPROC saved;
};

} // namespace

// One engine. It owns the entries array, kept sorted by window handle and without duplicates. last
// is the cursor position handled last, set to {-1, -1} to have the next move taken as new.
// tool_rect is in screen coordinates and keeps the popup clear of the tool.
struct ETATBULLE {
    std::uint16_t size;
    std::uint16_t flags;
    win::HINSTANCE instance;
    std::uint32_t handle; // the state's own 32-bit name: its block's slot
    win::UINT message;
    MINUTERIE show, follow, end;
    win::COLORREF background, text_colour;
    win::HWND tool;
    win::RECT tool_rect;
    win::POINT last;
    win::HWND popup;
    char class_name[24];
    win::LOGFONTA font;
    // The text of the current tool, copied: the tool may go while its tip
    // is shown.
    bool has_text;
    char text[kLongueurCourante + 1];
    struct {
        std::uint16_t count, capacity;
        OUTILBULLE* entries;
    } list;
};

namespace {

// The engine made by BULLE_bInit with its message. BULLE_bDetruit clears it when that very engine
// goes, so the getters do not hand out a freed state.
struct Instance {
    ETATBULLE* engine;
    win::UINT message;
};
Instance inst{};
// Every engine alive in the process, the instance's among them.
std::vector<ETATBULLE*> engines;

win::LRESULT popup_procedure(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT top_procedure(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT tool_procedure(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
void show_timer(win::HWND, win::UINT, win::UINT_PTR, win::DWORD);
void follow_timer(win::HWND, win::UINT, win::UINT_PTR, win::DWORD);
void end_timer(win::HWND, win::UINT, win::UINT_PTR, win::DWORD);

// The live state a 32-bit name gives; null for any other value.
ETATBULLE* state_of_name(std::uint32_t name) {
    // A window without the property gives the name 0, which matches no engine.
    for (ETATBULLE* s : engines)
        if (name && s->handle == name) return s;
    return nullptr;
}

// The state of a window of the engine: the window or its nearest ancestor
// carrying the engine's property. Tools further down than the attached
// window's children find it the same way.
ETATBULLE* state_of_window(win::HWND hwnd) {
    // The nearest window with the property decides, even if its engine is gone. The climb is
    // bounded to 64 levels.
    for (int depth = 0; hwnd && depth < 64; ++depth, hwnd = win::GetParent(hwnd))
        if (const win::UINT_PTR p = win::GetPropA(hwnd, kPropriete)) return state_of_name(static_cast<std::uint32_t>(p));
    return nullptr;
}

// ---- The window list -----------------------------------------------------------------

// The index of the window's entry, or where it would go (negative: -1 - place).
int find(const ETATBULLE* s, win::HWND hwnd) {
    // With handles 20, 40, 60, a search for 50 ends with low at 2 and gives -3, from which add
    // gets back -1 - (-3) = 2. Starting at -1 keeps place 0 apart from a match at index 0.
    int low = 0, high = s->list.count - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const win::HWND h = s->list.entries[mid].window;
        if (h == hwnd) return mid;
        if (h < hwnd)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1 - low;
}

// The entry of a window; the failure boxes of an empty or unusable list.
OUTILBULLE* entry_of(ETATBULLE* s, win::HWND hwnd) {
    // The result points into the array and holds until the next add or erase, so callers copy what
    // they need from it.
    if (!s->list.count) {
        win::MessageBoxA(0, "Error wElem 0", "Error", win::MB_OK);
        return nullptr;
    }
    if (!s->list.entries) {
        char text[64];
        std::snprintf(text, sizeof text, "Error 2 GlobalLock %ld", static_cast<long>(win::GetLastError()));
        win::MessageBoxA(0, text, "Error", win::MB_OK);
        return nullptr;
    }
    const int i = find(s, hwnd);
    return i >= 0 ? &s->list.entries[i] : nullptr;
}

// A window already listed has its whole entry replaced, saved procedure included. False means that
// the limit is reached or memory is short.
bool add(ETATBULLE* s, const OUTILBULLE& e) {
    const int at = find(s, e.window);
    if (at >= 0) {
        s->list.entries[at] = e;
        return true;
    }
    if (s->list.count >= kMaxEntrees) return false;
    if (s->list.count == s->list.capacity) {
        const auto capacity = static_cast<std::uint16_t>(s->list.capacity + kCroissance);
        auto* grown = static_cast<OUTILBULLE*>(MEM_pRealloue(s->list.entries, capacity * sizeof(OUTILBULLE), gmem::MoveableZero));
        if (!grown) return false;
        // Pointer and capacity change together, after the larger block has been obtained.
        s->list.entries = grown;
        s->list.capacity = capacity;
    }
    const int place = -1 - at;
    // The later entries move up by one so that the order by handle, which find depends on, is
    // kept.
    std::memmove(s->list.entries + place + 1, s->list.entries + place,
                 (s->list.count - place) * sizeof(OUTILBULLE));
    s->list.entries[place] = e;
    ++s->list.count;
    return true;
}

void erase(ETATBULLE* s, win::HWND hwnd) {
    const int at = s->list.count ? find(s, hwnd) : -1;
    if (at < 0) return;
    std::memmove(s->list.entries + at, s->list.entries + at + 1, (s->list.count - at - 1) * sizeof(OUTILBULLE));
    --s->list.count;
    // The current tool is forgotten with its entry, so BULLE_hOutilCourant does not name a window
    // that has left the list.
    if (s->tool == hwnd) s->tool = 0;
}

win::WNDPROC procedure_of(win::HWND hwnd) {
    return reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(hwnd, win::GWLP_WNDPROC));
}

void set_procedure(win::HWND hwnd, win::WNDPROC p) {
    win::SetWindowLongPtrA(hwnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(p));
}

// Puts an entry's saved procedure back (or hands it to whoever subclassed
// the window since) and deletes the entry.
void release(ETATBULLE* s, const OUTILBULLE e) {
    // The entry comes by value because erase shifts the array it was read from. A window that no
    // longer exists just loses its entry.
    if (win::IsWindow(e.window)) {
        const win::WNDPROC now = procedure_of(e.window);
        // Another procedure here means that someone subclassed the window later. Writing the saved
        // one over it would cut that subclass off, so it is handed over by message instead.
        if (now == top_procedure || now == tool_procedure)
            set_procedure(e.window, e.saved);
        else
            win::SendMessageA(e.window, kReprendProcedure, kCodeReprise, reinterpret_cast<win::LPARAM>(e.saved));
        if (e.kind == kGenreFenetre) win::RemovePropA(e.window, kPropriete);
    }
    erase(s, e.window);
}

// The entries of the window and of its descendants removed.
void release_tree(ETATBULLE* s, win::HWND hwnd) {
    // Backwards, because each release closes the gap behind it. A release may also send a message
    // whose handling removes further entries, hence the second test of the index.
    for (int i = s->list.count - 1; i >= 0; --i) {
        if (i >= s->list.count) continue;
        const OUTILBULLE e = s->list.entries[i];
        if (e.window == hwnd || win::IsChild(hwnd, e.window)) release(s, e);
    }
}

// ---- Timers, showing and hiding ------------------------------------------------------

void stop(ETATBULLE* s, MINUTERIE& t) {
    if (!t.active) return;
    win::KillTimer(s->popup, t.id);
    t.active = 0;
}

void start(ETATBULLE* s, MINUTERIE& t) {
    // A running timer keeps its deadline; restart is what pushes it back.
    if (t.active) return;
    t.active = win::SetTimer(s->popup, t.id, t.delay, t.procedure);
}

void restart(ETATBULLE* s, MINUTERIE& t) {
    stop(s, t);
    start(s, t);
}

void stop_all(ETATBULLE* s) {
    stop(s, s->show);
    stop(s, s->follow);
    stop(s, s->end);
}

bool visible(const ETATBULLE* s) {
    return s->popup && win::IsWindowVisible(s->popup);
}

void hide(ETATBULLE* s) {
    if (visible(s)) win::ShowWindow(s->popup, win::SW_HIDE);
}

// The extent of the current text in the engine's font.
win::SIZE text_extent(const ETATBULLE* s) {
    win::SIZE size{};
    const win::HDC dc = win::GetDC(s->popup);
    if (!dc) return size;
    const win::HFONT font = win::CreateFontIndirectA(&s->font);
    const win::HGDIOBJ old = win::SelectObject(dc, font);
    win::GetTextExtentPoint32A(dc, s->text, static_cast<int>(std::strlen(s->text)), &size);
    // The font must leave the DC before it can be deleted.
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    win::ReleaseDC(s->popup, dc);
    return size;
}

void show(ETATBULLE* s) {
    // A visible popup keeps its place and just gets a fresh end delay, so callers that change the
    // tool hide it first.
    if (!visible(s)) {
        const win::SIZE size = text_extent(s);
        const win::RECT r = BULLE_CalculeRect(s, size.cx, size.cy, s->last);
        win::SetWindowPos(s->popup, win::HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          win::SWP_NOACTIVATE);
        win::InvalidateRect(s->popup, nullptr, win::TRUE);
        win::ShowWindow(s->popup, win::SW_SHOWNOACTIVATE);
    }
    restart(s, s->end);
}

// ---- Finding the tool under the cursor ---------------------------------------------------

struct Recherche {
    // 0 when no tool with a text lies under the cursor.
    win::HWND tool;
    // The tool differs from the state's current one, or its rectangle or text from those stored by
    // the search before.
    bool changed;
};

// Stores the rectangle and text it finds in the state, but not the tool: callers compare first and
// set it themselves. The point is in screen coordinates.
Recherche search(ETATBULLE* s, win::POINT pt) {
    Recherche found{0, false};
    const win::HWND under = win::WindowFromPoint(pt);
    if (!under) return found;
    const win::HWND under_parent = win::GetParent(under);
    win::RECT rect{};
    for (int i = s->list.count - 1; i >= 0; --i) {
        // Copied, because the messages sent below run the tool's own code, which may change the
        // list.
        const OUTILBULLE e = s->list.entries[i];
        // The window under the cursor may be the tool or a sibling, which share the parent, or the
        // parent itself when the tool is disabled, since WindowFromPoint passes over disabled
        // windows.
        if (e.kind != kGenreOutil || (e.parent != under && e.parent != under_parent)) continue;
        // The cursor travels in left and top: a tab strip reads it there to choose the tab, then
        // writes the tab's rectangle over it.
        win::RECT r{pt.x, pt.y, 0, 0};
        win::SendMessageA(e.window, s->message, bulle::Rectangle, reinterpret_cast<win::LPARAM>(&r));
        if (win::PtInRect(&r, pt) && win::IsWindowVisible(e.window)) {
            found.tool = e.window;
            rect = r;
            break;
        }
    }
    if (!found.tool) return found;
    // Both coordinates are packed into 16-bit halves. Going through an unsigned 32-bit value keeps
    // a negative y from filling the upper half of a 64-bit parameter.
    const auto* answer = reinterpret_cast<const char*>(win::SendMessageA(
        found.tool, s->message, bulle::Texte,
        static_cast<win::LPARAM>(static_cast<std::uint32_t>(win::MAKELONG(pt.x, pt.y)))));
    if (!win::EqualRect(&rect, &s->tool_rect)) {
        s->tool_rect = rect;
        found.changed = true;
    }
    if (found.tool != s->tool) found.changed = true;
    if ((answer != nullptr) != s->has_text || (answer && std::strncmp(answer, s->text, kLongueurCourante) != 0))
        found.changed = true;
    const win::HWND capture = win::GetCapture();
    // While another window holds the mouse capture, as during a drag, no tip is wanted. The stored
    // text stays as it was, though the rectangle is already the new one.
    if (capture && capture != found.tool && capture != win::GetParent(found.tool)) return {0, false};
    s->has_text = answer != nullptr;
    if (answer) {
        std::strncpy(s->text, answer, kLongueurCourante);
        s->text[kLongueurCourante] = 0;
    } else {
        s->text[0] = 0;
        // A tool that answers no text counts as no tool, which makes the callers hide the tip.
        found.tool = 0;
    }
    return found;
}

// A move makes the tip wait, appear at once, change or stay. The other messages passed in, a click
// or a close, hide it.
void on_mouse(ETATBULLE* s, win::UINT msg) {
    if (!(s->flags & kActive)) return;
    win::POINT pt{};
    win::GetCursorPos(&pt);
    if (msg == win::WM_MOUSEMOVE) {
        // Windows also sends moves while the cursor rests, for instance when a window appears or
        // goes beneath it. Without this test such a move would stop the waiting timer.
        if (pt.x == s->last.x && pt.y == s->last.y) return;
        s->last = pt;
        stop(s, s->show);
        const Recherche r = search(s, pt);
        if (!r.tool) {
            if (visible(s)) {
                hide(s);
                // Until the follow timer next runs, 400 ms by default, a neighbouring tool shows
                // its tip without the waiting delay.
                s->flags |= kMontreDeSuite;
                restart(s, s->follow);
            }
        } else if (!visible(s)) {
            s->tool = r.tool;
            if (s->flags & kMontreDeSuite) {
                show(s);
                restart(s, s->follow);
            } else {
                // The tool is already set and search has stored its rectangle and text, so the
                // search made by show_timer finds nothing changed and shows the tip.
                start(s, s->show);
            }
        } else if (r.changed) {
            hide(s);
            s->tool = r.tool;
            show(s);
            restart(s, s->follow);
        } else {
            restart(s, s->end);
        }
        return;
    }
    // A click or a close.
    stop_all(s);
    if (visible(s)) s->flags |= kMontreDeSuite;
    start(s, s->follow);
    // Remembering the place of the click makes the move that hiding the popup can cause count as
    // no move.
    s->last = pt;
    hide(s);
}

// The popup's extra bytes are 0 until WM_CREATE stores the name, so an earlier message gets a null
// state.
ETATBULLE* timer_state(win::HWND popup) {
    return state_of_name(static_cast<std::uint32_t>(win::GetWindowLongA(popup, 0)));
}

void show_timer(win::HWND popup, win::UINT, win::UINT_PTR, win::DWORD) {
    ETATBULLE* s = timer_state(popup);
    if (!s) return;
    // Windows timers repeat, so one meant to run once has to stop itself.
    stop(s, s->show);
    stop(s, s->end);
    win::POINT pt{};
    win::GetCursorPos(&pt);
    const Recherche r = search(s, pt);
    // If the tool, its rectangle or its text changed during the wait, nothing is shown now; the
    // next move starts the wait again.
    if (r.tool && !r.changed) {
        show(s);
        start(s, s->follow);
    }
}

// Repeats while a tool stays under the cursor, so the tip follows changes that no mouse move
// reports, such as a new text. It stops itself once no tool is there.
void follow_timer(win::HWND popup, win::UINT, win::UINT_PTR, win::DWORD) {
    ETATBULLE* s = timer_state(popup);
    if (!s) return;
    s->flags &= static_cast<std::uint16_t>(~kMontreDeSuite);
    win::POINT pt{};
    win::GetCursorPos(&pt);
    const Recherche r = search(s, pt);
    if (!r.tool) {
        hide(s);
        stop(s, s->follow);
    } else if (r.changed && win::IsWindowEnabled(win::GetParent(r.tool))) {
        // Hidden first because show leaves a visible popup where it is. A tool whose parent is
        // disabled, as behind a modal dialog, gets no new tip here.
        hide(s);
        s->tool = r.tool;
        show(s);
    }
}

void end_timer(win::HWND popup, win::UINT, win::UINT_PTR, win::DWORD) {
    ETATBULLE* s = timer_state(popup);
    if (!s) return;
    // After a tip has run out its time, the next tool waits the full delay again.
    s->flags &= static_cast<std::uint16_t>(~kMontreDeSuite);
    hide(s);
    stop(s, s->end);
}

// ---- Registry settings -----------------------------------------------------------------

// A value of a key of HKEY_USERS, found by enumerating the key's values.
bool registry_value(const char* key, const char* wanted, std::uint8_t* data, win::DWORD* size) {
    // On false, data may hold the bytes of some other value, so callers read it after true alone.
    win::HKEY k = 0;
    if (win::RegOpenKeyExA(win::HKEY_USERS, key, 0, win::KEY_READ, &k) != 0) return false;
    bool found = false;
    for (win::DWORD i = 0; !found; ++i) {
        char name[201];
        // RegEnumValueA writes the actual lengths into both sizes, so they are set again for each
        // value.
        win::DWORD name_size = sizeof name, type = 0, data_size = *size;
        if (win::RegEnumValueA(k, i, name, &name_size, nullptr, &type, data, &data_size) != 0) break;
        if (std::strcmp(name, wanted) == 0) {
            *size = data_size;
            found = true;
        }
    }
    win::RegCloseKey(k);
    return found;
}

// "R G B", each number modulo 256; false unless three numbers are there.
bool parse_colour(const char* text, win::COLORREF* out) {
    // "255 255 225" gives 255 + 256 * 255 + 65536 * 225 = 0xE1FFFF, with red in the lowest byte as
    // in a COLORREF; 300 would count as 44. On failure the result is left untouched.
    unsigned v[3];
    const char* p = text;
    for (unsigned& n : v) {
        while (*p == ' ') ++p;
        if (*p < '0' || *p > '9') return false;
        n = 0;
        while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<unsigned>(*p++ - '0');
        n %= 256;
    }
    *out = v[0] + 256 * v[1] + 65536 * v[2];
    return true;
}

void read_colours(ETATBULLE* s) {
    static constexpr char key[] = ".Default\\Control Panel\\Colors";
    // A value that is missing or does not parse leaves its colour as it was.
    for (auto [name, target] : {std::pair{"InfoWindow", &s->background}, std::pair{"InfoText", &s->text_colour}}) {
        std::uint8_t data[51] = {};
        // One byte less than the buffer, whose last byte therefore stays 0 and stops parse_colour
        // inside it.
        win::DWORD size = sizeof data - 1;
        win::COLORREF c = 0;
        if (registry_value(key, name, data, &size) && parse_colour(reinterpret_cast<const char*>(data), &c))
            *target = c;
    }
}

void default_font(win::LOGFONTA* f) {
    *f = win::LOGFONTA{};
    f->lfHeight = 8;
    f->lfWidth = 6;
    f->lfWeight = 300;
    f->lfOutPrecision = 1;
    f->lfClipPrecision = 2;
    f->lfQuality = 1;
    f->lfPitchAndFamily = 0x22;
    std::strcpy(f->lfFaceName, "MS Sans Serif");
}

// The 16-bit font record of "StatusFont": five words, eight bytes, the face.
void read_font(ETATBULLE* s) {
    std::uint8_t data[51] = {};
    win::DWORD size = sizeof data - 1;
    // The five words and eight bytes make 18; a shorter value leaves the whole font as it was.
    if (!registry_value(".Default\\Control Panel\\desktop\\WindowMetrics", "StatusFont", data, &size) || size < 18)
        return;
    // Low byte first, and signed.
    const auto word = [&](int i) { return static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8); };
    win::LOGFONTA& f = s->font;
    // Points become pixels at 96 per inch: 9 gives 9 * 96 / 72 = 12, stored as -12. The negative
    // sign asks for the height of the characters instead of the cell.
    f.lfHeight = -(word(0) * 96 / 72);
    f.lfWidth = word(1);
    f.lfEscapement = word(2);
    f.lfOrientation = word(3);
    f.lfWeight = word(4);
    std::uint8_t* bytes = data + 10;
    f.lfItalic = bytes[0];
    f.lfUnderline = bytes[1];
    f.lfStrikeOut = bytes[2];
    f.lfCharSet = bytes[3];
    f.lfOutPrecision = bytes[4];
    f.lfClipPrecision = bytes[5];
    f.lfQuality = bytes[6];
    f.lfPitchAndFamily = bytes[7];
    // The face takes what is left after the 18 bytes: a value of 32 leaves 14. A longer name is
    // cut to leave room for the terminator.
    const std::size_t face = std::min<std::size_t>(size > 18 ? size - 18 : 0, sizeof f.lfFaceName - 1);
    std::memcpy(f.lfFaceName, data + 18, face);
    f.lfFaceName[face] = 0;
}

// ---- Window procedures ---------------------------------------------------------------------

void paint_popup(ETATBULLE* s, win::HWND hwnd) {
    win::PAINTSTRUCT ps{};
    const win::HDC dc = win::BeginPaint(hwnd, &ps);
    if (dc) {
        win::RECT r{};
        win::GetClientRect(hwnd, &r);
        const win::HBRUSH brush = win::CreateSolidBrush(s->background);
        const win::HFONT font = win::CreateFontIndirectA(&s->font);
        const win::HGDIOBJ old_font = win::SelectObject(dc, font);
        const win::HGDIOBJ old_brush = win::SelectObject(dc, brush);
        if (s->flags & kOmbre) {
            const win::HPEN grey = win::CreatePen(win::PS_SOLID, 1, kGris);
            const win::HGDIOBJ old_pen = win::SelectObject(dc, grey);
            // In a client of 100 by 30 this traces columns 98 and 99 from y = 2 and rows 28 and 29
            // from x = 2: a band two pixels thick, set off from the top and left.
            const win::POINT shadow[7] = {{r.right - 2, r.top + 2},    {r.right - 2, r.bottom - 2},
                                          {r.left + 2, r.bottom - 2},  {r.left + 2, r.bottom - 1},
                                          {r.right - 1, r.bottom - 1}, {r.right - 1, r.top + 2},
                                          {r.right - 2, r.top + 2}};
            win::Polyline(dc, shadow, 7);
            win::SelectObject(dc, old_pen);
            win::DeleteObject(grey);
            // The tip itself shrinks by the band, so that the text is centred in it without the
            // shadow. BULLE_CalculeRect adds the same 2 pixels.
            r.right -= 2;
            r.bottom -= 2;
        }
        // The DC's default black pen draws the border while the selected brush fills the inside.
        win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        win::SetBkMode(dc, win::TRANSPARENT);
        win::SetTextColor(dc, s->text_colour);
        win::DrawTextA(dc, s->text, -1, &r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
        win::SelectObject(dc, old_brush);
        win::SelectObject(dc, old_font);
        win::DeleteObject(font);
        win::DeleteObject(brush);
    }
    win::EndPaint(hwnd, &ps);
}

win::LRESULT popup_procedure(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    switch (msg) {
    case win::WM_CREATE: {
        // The creation parameter is the engine's name and not a pointer, so it fits the four extra
        // bytes of the class.
        const auto* cs = reinterpret_cast<const win::CREATESTRUCTA*>(lparam);
        win::SetWindowLongA(hwnd, 0, static_cast<win::LONG>(reinterpret_cast<std::uintptr_t>(cs->lpCreateParams)));
        return 0;
    }
    case win::WM_PAINT:
        if (ETATBULLE* s = timer_state(hwnd)) {
            paint_popup(s, hwnd);
            return 0;
        }
        break;
    case win::WM_ERASEBKGND:
        // Nothing is erased here: paint_popup fills the tip itself, and the class brush is the
        // null one.
        return 0;
    case win::WM_WININICHANGE:
        if (ETATBULLE* s = timer_state(hwnd)) read_font(s);
        break;
    default:
        break;
    }
    return win::DefWindowProcA(hwnd, msg, wparam, lparam);
}

// What the attached windows and their tools do with the user's input: a
// move or a key keeps the tip up, a move or a click runs the mouse
// processing.
void on_input(ETATBULLE* s, win::UINT msg) {
    switch (msg) {
    case win::WM_MOUSEMOVE:
        restart(s, s->end);
        on_mouse(s, msg);
        break;
    case win::WM_LBUTTONDOWN:
        on_mouse(s, msg);
        break;
    case win::WM_NCMOUSEMOVE:
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
        restart(s, s->end);
        break;
    default:
        break;
    }
}

win::LRESULT top_procedure(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    ETATBULLE* s = state_of_name(static_cast<std::uint32_t>(win::GetPropA(hwnd, kPropriete)));
    const OUTILBULLE* e = s ? entry_of(s, hwnd) : nullptr;
    if (!e) return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    // Taken now because the entry sits in the list, which the cases below can shift or shrink,
    // while the old procedure must still get the message.
    const win::WNDPROC saved = e->saved;
    switch (msg) {
    case win::WM_NCDESTROY:
        // Done at WM_NCDESTROY, when the child windows are already destroyed: until then their
        // tools reach the engine through this window's property.
        set_procedure(hwnd, saved);
        win::RemovePropA(hwnd, kPropriete);
        erase(s, hwnd);
        break;
    case win::WM_CLOSE:
        on_mouse(s, msg);
        break;
    case kCouleursChangees:
        read_colours(s);
        break;
    default:
        on_input(s, msg);
        break;
    }
    return win::CallWindowProcA(saved, hwnd, msg, wparam, lparam);
}

win::LRESULT tool_procedure(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    ETATBULLE* s = state_of_window(win::GetParent(hwnd));
    const OUTILBULLE* e = s ? entry_of(s, hwnd) : nullptr;
    if (!e) return win::DefWindowProcA(hwnd, msg, wparam, lparam);
    const win::WNDPROC saved = e->saved;
    if (msg == s->message && wparam == bulle::Rectangle) {
        // A tool whose own procedure answers 0 gets its whole window rectangle, so search has
        // something to test the cursor against.
        if (!win::CallWindowProcA(saved, hwnd, msg, wparam, lparam))
            win::GetWindowRect(hwnd, reinterpret_cast<win::RECT*>(lparam));
        return 1;
    }
    switch (msg) {
    case win::WM_DESTROY:
        // Put back before the entry goes: without an entry, tool_procedure would send later
        // messages to DefWindowProcA instead of the window's own procedure.
        set_procedure(hwnd, saved);
        erase(s, hwnd);
        break;
    default:
        on_input(s, msg);
        break;
    }
    return win::CallWindowProcA(saved, hwnd, msg, wparam, lparam);
}

struct Enumeration {
    ETATBULLE* state;
    bool failed;
};

win::BOOL add_tool(win::HWND child, win::LPARAM lparam) {
    auto* e = reinterpret_cast<Enumeration*>(lparam);
    ETATBULLE* s = e->state;
    // TRUE keeps the enumeration going past a child that is no tool.
    if (!win::SendMessageA(child, s->message, bulle::EstOutil, 0)) return win::TRUE;
    // Listed first, subclassed second: the entry must take the procedure before it is replaced,
    // and tool_procedure needs the entry from its first message on.
    if (!add(s, {kGenreOutil, child, win::GetParent(child), procedure_of(child)})) {
        e->failed = true;
        return win::FALSE;
    }
    set_procedure(child, tool_procedure);
    return win::TRUE;
}

} // namespace

// Gives a ready engine, active and with its popup hidden, or null after undoing the steps already
// made.
ETATBULLE* BULLE_hCree(win::HINSTANCE instance, win::UINT* message) {
    auto* s = static_cast<ETATBULLE*>(MEM_pAlloue(sizeof(ETATBULLE), gmem::MoveableZero));
    if (!s) return nullptr;
    s->list.entries = static_cast<OUTILBULLE*>(MEM_pAlloue(kCroissance * sizeof(OUTILBULLE), gmem::MoveableZero));
    if (!s->list.entries) {
        MEM_Libere(s);
        return nullptr;
    }
    s->list.capacity = kCroissance;
    s->size = kTailleEtat;
    s->instance = instance;
    s->handle = win::arena::slot_of(s);
    // The number is the same wherever this name is registered in the session, so engines share one
    // message.
    s->message = win::RegisterWindowMessageA(kMessage);
    if (!s->message) {
        MEM_Libere(s->list.entries);
        MEM_Libere(s);
        return nullptr;
    }
    if (message) *message = s->message;
    default_font(&s->font);
    // By default a tip waits 400 ms, is checked every 400 ms and ends after 5 seconds. The ids
    // differ because the three timers belong to the same popup.
    s->show = {200, 0, 400, show_timer};
    s->follow = {201, 0, 400, follow_timer};
    s->end = {202, 0, 5000, end_timer};
    s->flags = kActive;
    s->background = 255 + 256 * 255 + 65536 * 232;
    s->text_colour = 0;
    // One class for each engine, so that destroying one can unregister its class without touching
    // another's: the name 0x00A1002C gives QXBULLE00A1002C, 15 characters out of 23.
    std::snprintf(s->class_name, sizeof s->class_name, "%s%04X%04X", kPrefixeClasse,
                  static_cast<unsigned>(s->handle >> 16), static_cast<unsigned>(s->handle & 0xFFFF));
    win::WNDCLASSA c{};
    c.style = win::CS_VREDRAW | win::CS_HREDRAW | win::CS_SAVEBITS;
    c.lpfnWndProc = popup_procedure;
    c.cbWndExtra = 4;
    c.hInstance = instance;
    c.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    c.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::NULL_BRUSH));
    c.lpszClassName = s->class_name;
    win::RegisterClassA(&c);
    // Listed before the popup is made, because BULLE_bDetruit refuses a state that is not in the
    // list, and the failure path below depends on it.
    engines.push_back(s);
    // Created hidden, and disabled so that WindowFromPoint passes over the popup and search finds
    // the tool beneath it.
    s->popup = win::CreateWindowExA(win::WS_EX_TOOLWINDOW, s->class_name, "", win::WS_POPUP | win::WS_DISABLED, -10,
                                    -10, 10, 10, 0, 0, instance,
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(s->handle)));
    if (!s->popup) {
        BULLE_bDetruit(s);
        return nullptr;
    }
    s->last = {-1, -1};
    // The user's settings come last, over the defaults set above.
    read_colours(s);
    read_font(s);
    return s;
}

win::BOOL BULLE_bDetruit(ETATBULLE* s) {
    // The pointer is compared and not followed, so a null or unlisted one is refused without
    // reading it.
    if (!s || std::find(engines.begin(), engines.end(), s) == engines.end()) return win::FALSE;
    while (s->list.count) release(s, s->list.entries[s->list.count - 1]);
    // The timers are killed while their popup still exists, and the class goes after the popup,
    // since Windows does not unregister a class that has windows.
    stop_all(s);
    if (s->popup && win::IsWindow(s->popup)) win::DestroyWindow(s->popup);
    win::UnregisterClassA(s->class_name, s->instance);
    engines.erase(std::find(engines.begin(), engines.end(), s));
    if (inst.engine == s) inst = Instance{};
    MEM_Libere(s->list.entries);
    MEM_Libere(s);
    return win::TRUE;
}

win::BOOL BULLE_bInit(win::HINSTANCE instance) {
    win::UINT message = 0;
    ETATBULLE* s = BULLE_hCree(instance, &message);
    if (!s) return win::FALSE;
    inst.engine = s;
    inst.message = message;
    return win::TRUE;
}

void BULLE_Termine() {
    if (inst.engine) BULLE_bDetruit(inst.engine);
    inst = Instance{};
}

ETATBULLE* BULLE_pGetEtat() {
    return inst.engine;
}

win::HWND BULLE_hGetFenetre() {
    return inst.engine ? inst.engine->popup : 0;
}

win::UINT BULLE_nMessage() {
    // 0 without an engine, which makes BULLE_bTraiteMessage leave the message alone.
    return inst.engine ? inst.message : 0;
}

win::BOOL BULLE_bAttacheFenetre(ETATBULLE* s, win::HWND hwnd) {
    if (!s || !hwnd || !win::IsWindow(hwnd)) return win::FALSE;
    // Attaching again starts afresh. If the window were still subclassed, the procedure saved
    // below would be top_procedure itself, which would then call itself without end.
    release_tree(s, hwnd);
    if (!add(s, {kGenreFenetre, hwnd, win::GetParent(hwnd), procedure_of(hwnd)})) return win::FALSE;
    // Entry and property come before the new procedure, which needs both to find the saved one.
    win::SetPropA(hwnd, kPropriete, s->handle);
    set_procedure(hwnd, top_procedure);
    Enumeration e{s, false};
    // EnumChildWindows goes through all descendants, so tools nested in other children are found
    // too.
    win::EnumChildWindows(hwnd, add_tool, reinterpret_cast<win::LPARAM>(&e));
    if (e.failed) {
        // Tools already added are given back with the window, so a failed attachment leaves no
        // half of it.
        release_tree(s, hwnd);
        return win::FALSE;
    }
    return win::TRUE;
}

void BULLE_DetacheFenetre(win::HWND hwnd) {
    // Once detached, the window has lost its property, so a second call finds no engine and does
    // nothing.
    ETATBULLE* s = state_of_name(static_cast<std::uint32_t>(win::GetPropA(hwnd, kPropriete)));
    if (!s) return;
    if (const OUTILBULLE* e = entry_of(s, hwnd)) release(s, *e);
}

// Returns the former value, or 0 for a null state or an unknown option. Colours and shadow redraw
// a visible tip, while a delay waits for the timer's next start.
std::uint32_t BULLE_dwSetOption(ETATBULLE* s, int option, std::uint32_t value) {
    if (!s) return 0;
    std::uint32_t previous = 0;
    const auto repaint = [&] {
        if (visible(s)) win::InvalidateRect(s->popup, nullptr, win::TRUE);
    };
    switch (option) {
    case bulle::Fond:
        previous = s->background;
        s->background = value;
        repaint();
        break;
    case bulle::CouleurTexte:
        previous = s->text_colour;
        s->text_colour = value;
        repaint();
        break;
    case bulle::DelaiAttente:
        previous = s->show.delay;
        s->show.delay = static_cast<std::uint16_t>(value);
        break;
    case bulle::DelaiSuivi:
        previous = s->follow.delay;
        s->follow.delay = static_cast<std::uint16_t>(value);
        break;
    case bulle::Ombre:
        previous = (s->flags & kOmbre) ? 1 : 0;
        s->flags = static_cast<std::uint16_t>(value ? s->flags | kOmbre : s->flags & ~kOmbre);
        repaint();
        break;
    case bulle::Active:
        previous = (s->flags & kActive) ? 1 : 0;
        if (value && !previous) {
            s->flags |= kActive;
            // Makes the position look new, so the move simulated below gets past the test in
            // on_mouse and a tool already under the cursor starts its wait.
            s->last = {-1, -1};
            on_mouse(s, win::WM_MOUSEMOVE);
        } else if (!value) {
            s->flags &= static_cast<std::uint16_t>(~kActive);
            stop_all(s);
            hide(s);
        }
        break;
    default:
        break;
    }
    return previous;
}

win::RECT BULLE_CalculeRect(const ETATBULLE* s, int w, int h, win::POINT cursor) {
    win::RECT r{};
    r.left = cursor.x;
    // The padding leaves 8 pixels on each side of the centred text, and 3 above and below it.
    r.right = r.left + w + 16;
    // Clear of both the tool and the cursor: a tool ending at 600 and a cursor at 595 give the
    // larger of 608 and 613.
    r.top = std::max<int>(s->tool_rect.bottom + 8, cursor.y + 18);
    r.bottom = r.top + h + 6;
    if (s->flags & kOmbre) {
        r.right += 2;
        r.bottom += 2;
    }
    const int cx = win::GetSystemMetrics(win::SM_CXSCREEN), cy = win::GetSystemMetrics(win::SM_CYSCREEN);
    // Moved left by the overrun: on a screen 1920 wide, a right edge of 2016 takes 96 off left. A
    // tip wider than the screen starts at 0 and runs off the right.
    if (r.right >= cx) {
        r.left -= r.right - cx;
        r.right = cx;
        if (r.left < 0) {
            r.right -= r.left;
            r.left = 0;
        }
    }
    if (r.bottom >= cy) {
        // No room below, so the tip goes above the tool: a top of 580 and a text 13 high give 553
        // to 572. If that leaves the screen, it moves down to start at 0.
        r.bottom = s->tool_rect.top - 8;
        r.top = r.bottom - (h + 6);
        if (r.top < 0) {
            r.bottom -= r.top;
            r.top = 0;
        }
    }
    return r;
}

win::HWND BULLE_hOutilCourant(const ETATBULLE* s) {
    return s ? s->tool : 0;
}

const char* BULLE_pszTexteCourant(const ETATBULLE* s) {
    // Points into the state, so the next search can change what it reads; null when the last text
    // stored was none.
    return s && s->has_text ? s->text : nullptr;
}

int BULLE_nEntrees(const ETATBULLE* s) {
    // Attached windows and tools together.
    return s ? s->list.count : 0;
}

} // namespace qx
