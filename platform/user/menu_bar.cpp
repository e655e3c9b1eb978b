// The menu bar of a top-level window: SetMenu and GetMenu's counterpart,
// its layout in the strip the frame leaves under the caption, its drawing
// in the classic look, GetMenuItemRect, and the per-window system menu.
#include "user/hooks.h"
#include "user/menu_state.h"
#include "user/state.h"

#include "layer/codepage.h"
#include "win/gdi.h"
#include "win/gdi_icon.h"
#include "win/last_error.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace win {

namespace user {

namespace {

// Space on each side of an item's text in the bar.
constexpr int bar_item_padding = 6;

// Measures the text without its markers, so "&File" is as wide as "File". The font must already be
// selected into dc.
int text_width(HDC dc, const std::string& text) {
    std::string s = shown_text(text);
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
}

// The bar strip of a window in window coordinates.
RECT bar_strip(const Window* w) {
    // The bar sits directly under the caption, outside the client edge and the scroll bars. With
    // those styles masked out, the top inset is where the bar begins.
    RECT in = frame_insets(w->style & ~(WS_HSCROLL | WS_VSCROLL), w->ex_style & ~WS_EX_CLIENTEDGE,
                           false);
    int width = w->window.right - w->window.left;
    return {in.left, in.top, width - in.right, in.top + GetSystemMetrics(SM_CYMENU)};
}

// The width of a bitmap item in the bar: the system item holds a small
// icon, the buttons of a maximised MDI child are caption boxes (the close
// box 2 pixels apart from the others).
int bitmap_width(const MenuItem& it) {
    // These values are markers and not real bitmaps, so they must be sorted out before GetObjectA
    // is asked about the handle.
    switch (it.bitmap) {
    case HBMMENU_SYSTEM: return GetSystemMetrics(SM_CXSMICON) + 6;
    case HBMMENU_MBAR_MINIMIZE:
    case HBMMENU_MBAR_MINIMIZE_D:
    case HBMMENU_MBAR_RESTORE: return GetSystemMetrics(SM_CXSIZE) - 2;
    case HBMMENU_MBAR_CLOSE:
    case HBMMENU_MBAR_CLOSE_D: return GetSystemMetrics(SM_CXSIZE);
    }
    BITMAP bm{};
    // A handle that is no bitmap gets width 0, and paint_bar then skips the item as empty.
    if (GetObjectA(it.bitmap, sizeof bm, &bm) != sizeof bm)
        return 0;
    return bm.bmWidth + 2 * bar_item_padding;
}

// The rectangles of the bar's items, in the coordinates of `strip`;
// owner-drawn items are measured by the window (WM_MEASUREITEM). The items
// from the first MF_RIGHTJUSTIFY one on go to the right end.
std::vector<RECT> bar_layout(HWND hwnd, const Menu& m, const RECT& strip) {
    // Two passes: widths first, then positions from left to right. The result has one rectangle
    // per item in menu order, separators included with width 0, so callers may index it by item
    // position. The DC is needed just to measure text in the menu font.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, menu_font());
    std::vector<int> widths;
    for (const MenuItem& it : m.items) {
        int w = 0;
        if (it.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mi{ODT_MENU, 0, it.id, 0, 0, it.data};
            // The window is asked again at each layout, so painting, hit-testing and
            // GetMenuItemRect all send this message.
            SendMessageA(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
            w = static_cast<int>(mi.itemWidth);
        } else if (it.flags & MF_BITMAP) {
            w = bitmap_width(it);
        } else if (!(it.flags & MF_SEPARATOR)) {
            w = text_width(dc, it.text) + 2 * bar_item_padding;
        }
        widths.push_back(w);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    std::vector<RECT> rects;
    int x = strip.left;
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        if (m.items[i].flags & MF_RIGHTJUSTIFY) {
            // The whole tail is shifted as one block that ends 2 pixels before the right edge:
            // with strip.right = 200 and widths 30 and 20 it starts at 148. The max keeps it from
            // sliding over the items on the left when the bar is too narrow.
            int tail = 0;
            for (std::size_t k = i; k < widths.size(); ++k)
                tail += widths[k];
            x = std::max(x, static_cast<int>(strip.right) - 2 - tail);
            // Goes on with the outer index, so the tail is placed here to the end and the break
            // leaves nothing over.
            for (; i < m.items.size(); ++i) {
                rects.push_back({x, strip.top, x + widths[i], strip.bottom});
                x += widths[i];
            }
            break;
        }
        rects.push_back({x, strip.top, x + widths[i], strip.bottom});
        x += widths[i];
    }
    return rects;
}

// The small icon of a window, for its system-menu item.
HICON small_icon_of(HWND hwnd) {
    // From the most specific to the most general: the window's own answer, the small and then the
    // large icon of its class, and at last the stock application icon.
    HICON icon = static_cast<HICON>(SendMessageA(hwnd, WM_GETICON, 0, 0));
    if (!icon)
        icon = static_cast<HICON>(GetClassLongPtrA(hwnd, GCL_HICONSM));
    if (!icon)
        icon = static_cast<HICON>(GetClassLongPtrA(hwnd, GCL_HICON));
    if (!icon)
        icon = LoadIconA(0, IDI_APPLICATION);
    return icon;
}

void paint_bitmap_item(HDC dc, const MenuItem& it, const RECT& r) {
    bool grayed = (it.flags & MF_GRAYED) != 0;
    // The box is aligned to the right end of its item. The close item is 2 pixels wider than its
    // box, which makes the gap on its left.
    auto button = [&](CaptionGlyph g, bool gray) {
        int w = GetSystemMetrics(SM_CXSIZE) - 2, h = GetSystemMetrics(SM_CYMENU) - 5;
        int top = r.top + (r.bottom - r.top - h) / 2;
        draw_caption_button(dc, RECT{r.right - w, top, r.right, top + h}, g, gray);
    };
    switch (it.bitmap) {
    case HBMMENU_SYSTEM: {
        int size = GetSystemMetrics(SM_CXSMICON);
        if (it.flags & MF_HILITE)
            DrawEdge(dc, const_cast<RECT*>(&r), BDR_SUNKENOUTER, BF_RECT);
        // The item's data holds the window whose icon is shown, which need not be the one that has
        // the bar.
        DrawIconEx(dc, r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2,
                   small_icon_of(static_cast<HWND>(it.data)), size, size, 0, 0, DI_NORMAL);
        return;
    }
    case HBMMENU_MBAR_MINIMIZE: button(CaptionGlyph::Minimize, grayed); return;
    case HBMMENU_MBAR_MINIMIZE_D: button(CaptionGlyph::Minimize, true); return;
    case HBMMENU_MBAR_RESTORE: button(CaptionGlyph::Restore, grayed); return;
    case HBMMENU_MBAR_CLOSE: button(CaptionGlyph::Close, grayed); return;
    case HBMMENU_MBAR_CLOSE_D: button(CaptionGlyph::Close, true); return;
    }
    BITMAP bm{};
    if (GetObjectA(it.bitmap, sizeof bm, &bm) != sizeof bm)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, it.bitmap);
    // Starts after the left padding that bitmap_width has added and is centred vertically; a
    // bitmap higher than the strip sticks out at both ends.
    BitBlt(dc, r.left + bar_item_padding, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth,
           bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Draws the items over whatever background the strip already has. It takes its rectangles from
// bar_layout, as bar_item_at and GetMenuItemRect do, so clicks land on what is seen.
void paint_bar(HWND hwnd, HDC dc, const RECT& strip) {
    Window* w = find(hwnd);
    Menu* m = w ? find_menu(static_cast<HMENU>(w->id)) : nullptr;
    if (!m)
        return;
    std::vector<RECT> rects = bar_layout(hwnd, *m, strip);
    HGDIOBJ old_font = SelectObject(dc, menu_font());
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = rects[i];
        if ((it.flags & MF_SEPARATOR) || rect_empty(r))
            continue;
        if (it.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT d{};
            d.CtlType = ODT_MENU;
            d.itemID = it.id;
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = ((it.flags & MF_HILITE) ? ODS_SELECTED : 0) |
                          ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                          ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0);
            // For menus this field carries the menu handle in place of a window.
            d.hwndItem = static_cast<HWND>(w->id);
            d.hDC = dc;
            d.rcItem = r;
            d.itemData = it.data;
            SendMessageA(hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
            continue;
        }
        if (it.flags & MF_BITMAP) {
            paint_bitmap_item(dc, it, r);
            continue;
        }
        if (it.flags & MF_HILITE)
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
        if (it.flags & MF_GRAYED) {
            // Embossed: the light shadow one pixel down and right.
            RECT shadow = rect_offset(r, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
            DrawTextA(dc, it.text.c_str(), -1, &shadow, format);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        }
        DrawTextA(dc, it.text.c_str(), -1, &r, format);
    }
    SelectObject(dc, old_font);
}

// Only in a window without WS_CHILD is id a menu handle, so the style must be tested before id is
// taken as one.
bool has_bar(const Window* w) { return w && !(w->style & WS_CHILD) && w->id; }

// Maps each window to its own copy of the system menu. GetSystemMenu fills the table on demand and
// clears out old entries.
std::unordered_map<HWND, HMENU>& system_menus() {
    static std::unordered_map<HWND, HMENU> table;
    return table;
}

// Grays the commands that make no sense in the window's state at this moment. For a maximised
// window Move, Size and Maximize are gray and Restore is enabled; Minimize also depends on
// WS_MINIMIZEBOX.
HMENU make_system_menu(const Window* w) {
    HMENU m = CreatePopupMenu();
    bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
    auto gray = [](bool off) { return off ? MF_GRAYED : MF_ENABLED; };
    AppendMenuA(m, gray(!minimized && !maximized), SC_RESTORE, "&Restore");
    AppendMenuA(m, gray(maximized), SC_MOVE, "&Move");
    AppendMenuA(m, gray(minimized || maximized || !(w->style & WS_THICKFRAME)), SC_SIZE, "&Size");
    AppendMenuA(m, gray(minimized || !(w->style & WS_MINIMIZEBOX)), SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, gray(maximized || !(w->style & WS_MAXIMIZEBOX)), SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return m;
}

// Accepts a null bar or an index past the end, since the menu can vanish or shrink while a popup
// is open.
void set_hilite(Menu* bar, std::size_t index, bool on, HWND hwnd) {
    if (!bar || index >= bar->items.size())
        return;
    UINT& f = bar->items[index].flags;
    f = on ? (f | MF_HILITE) : (f & ~MF_HILITE);
    DrawMenuBar(hwnd);
}

bool opens_popup(const MenuItem& it) {
    return (it.flags & MF_POPUP) && !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// The bar item from `index` in direction `dir` (wrapping) that opens a
// popup; `index` itself when no other does.
std::size_t neighbour_item(const Menu& bar, std::size_t index, int dir) {
    std::size_t n = bar.items.size();
    for (std::size_t k = 1; k < n; ++k) {
        // Going left adds n - k in place of subtracting k, so the unsigned sum never drops below
        // zero: with n = 4, index 0 and dir -1 the first candidate is (0 + 4 + 3) % 4 = 3.
        std::size_t i = (index + n + static_cast<std::size_t>(dir > 0 ? k : n - k)) % n;
        if (opens_popup(bar.items[i]))
            return i;
    }
    return index;
}

// Opens the bar item at `index`: its popup under it, or its command. While
// a popup is open, Left and Right and the pointer go over to the popups of
// the other items, in the same menu loop.
void open_bar_item(Window* w, std::size_t index) {
    // The handles are kept because the menu and the window can be destroyed while the loop runs.
    // After each step that runs window procedures they are looked up again.
    HWND hwnd = w->hwnd;
    HMENU bar_handle = static_cast<HMENU>(w->id);
    Menu* bar = find_menu(bar_handle);
    if (!bar || index >= bar->items.size())
        return;
    MenuItem it = bar->items[index];
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
        return;
    UINT chosen = 0;
    // Nothing between here and end_menu_loop may return early, or the window would be left inside
    // a menu loop.
    begin_menu_loop(hwnd, FALSE, bar_handle);
    if (!(it.flags & MF_POPUP)) {
        // A command item has no popup to track: the menu loop begins and ends at once and the
        // command is posted below.
        chosen = it.id;
    } else {
        for (;;) {
            bar = find_menu(bar_handle);
            // Checked afresh each round, because tracking and repainting run code that can change
            // the menu. This also ends the loop when the pointer has moved to a grayed item.
            if (!bar || index >= bar->items.size() || !IsWindow(hwnd) || !opens_popup(bar->items[index]))
                break;
            RECT r{};
            // For a bar the rectangle is in screen coordinates, so the popup opens with its top
            // left corner at the item's bottom left.
            GetMenuItemRect(hwnd, bar_handle, static_cast<UINT>(index), &r);
            set_hilite(bar, index, true, hwnd);
            PopupResult res = track_bar_popup(bar->items[index].sub, r.left, r.bottom, hwnd,
                                              static_cast<int>(index));
            set_hilite(find_menu(bar_handle), index, false, hwnd);
            bar = find_menu(bar_handle);
            if (!bar || !IsWindow(hwnd))
                break;
            // The result is read in a fixed order: a step to a neighbour, then a bar item under
            // the pointer, and just then a choice. With no other popup on the bar, neighbour_item
            // returns the same index and the same popup opens again.
            if (res.bar_step) {
                index = neighbour_item(*bar, index, res.bar_step);
                continue;
            }
            if (res.bar_item >= 0) {
                index = static_cast<std::size_t>(res.bar_item);
                if (index < bar->items.size() && !(bar->items[index].flags & MF_POPUP)) {
                    // The pointer went to a command item of the bar.
                    break;
                }
                continue;
            }
            chosen = res.chosen;
            break;
        }
    }
    end_menu_loop(hwnd, FALSE);
    // Posted after the loop has ended, so the command's handler does not run inside it. 0 means
    // that nothing was chosen.
    if (chosen && IsWindow(hwnd))
        PostMessageA(hwnd, WM_COMMAND, chosen, 0);
}

void open_system_menu(Window* w) {
    HWND hwnd = w->hwnd;
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    if (!sys)
        return;
    RECT wr = window_rect_on_screen(w);
    CaptionBoxes boxes = caption_boxes(w);
    // Opens one pixel below the caption at its left end. The command comes back as a result and is
    // posted as WM_SYSCOMMAND, where a bar item would use WM_COMMAND.
    UINT chosen = run_popup(TrackRequest{sys, 0, wr.left + boxes.caption.left,
                                         wr.top + boxes.caption.bottom + 1, hwnd, FALSE, sys,
                                         static_cast<LPARAM>(1) << 16});
    if (chosen && IsWindow(hwnd))
        PostMessageA(hwnd, WM_SYSCOMMAND, chosen, 0);
}

int bar_item_at(Window* w, POINT screen) {
    Menu* bar = has_bar(w) ? find_menu(static_cast<HMENU>(w->id)) : nullptr;
    if (!bar)
        return -1;
    // The layout is in window coordinates, so the window's origin is taken off the point before
    // the comparison.
    RECT wr = window_rect_on_screen(w);
    std::vector<RECT> rects = bar_layout(w->hwnd, *bar, bar_strip(w));
    POINT p{screen.x - wr.left, screen.y - wr.top};
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rect_contains(rects[i], p))
            return static_cast<int>(i);
    return -1;
}

// WM_SYSCOMMAND SC_MOUSEMENU (a press on the bar or the system-menu box)
// and SC_KEYMENU (Alt+character, Alt+Space).
bool menu_command(HWND hwnd, WPARAM cmd, LPARAM lparam) {
    Window* w = find(hwnd);
    // While a popup is open a second menu loop must not start, so the command is declined.
    if (!w || open_popup())
        return false;
    // The low four bits of the command are not part of its code: for the mouse they carry the hit
    // code, which tells the system-menu box from the bar.
    if ((cmd & 0xFFF0) == SC_MOUSEMENU) {
        if ((cmd & 0x000F) == static_cast<WPARAM>(HTSYSMENU)) {
            open_system_menu(w);
            return true;
        }
        if (!has_bar(w))
            return false;
        // The casts through short bring back negative coordinates, as on a monitor to the left:
        // 0xFFF6 is -10.
        POINT pt{static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF)};
        int i = bar_item_at(w, pt);
        if (i >= 0)
            open_bar_item(w, static_cast<std::size_t>(i));
        // A press on the bar counts as taken even when it hit no item.
        return true;
    }
    // From here on lparam is the character typed with Alt. Space is handled before the bar is
    // looked for, so windows without a bar open their system menu too.
    if (lparam == ' ') {
        open_system_menu(w);
        return true;
    }
    // No character, as when Alt is pressed alone, is not taken.
    if (!lparam || !has_bar(w))
        return false;
    HMENU bar_handle = static_cast<HMENU>(w->id);
    Menu* bar = find_menu(bar_handle);
    unsigned char ch = static_cast<unsigned char>(lparam);
    for (std::size_t i = 0; i < bar->items.size(); ++i) {
        const MenuItem& it = bar->items[i];
        // A window's system menu on the bar (a maximised MDI child's) opens
        // with Alt+minus.
        bool system_item = (it.flags & MF_BITMAP) && it.bitmap == HBMMENU_SYSTEM;
        // The first item with the letter wins. If that one is grayed, open_bar_item does nothing,
        // yet the key counts as taken and later items are not tried.
        if (system_item ? ch == '-' : mnemonic_of(it.text) == upper_char(ch)) {
            open_bar_item(w, i);
            return true;
        }
    }
    // No item has the letter: the window may name one.
    LRESULT r = SendMessageA(hwnd, WM_MENUCHAR, ch, static_cast<LPARAM>(bar_handle));
    // The answer has the action in its high word and an item position in its low word. Actions 2
    // and 3 both open that item, 0 beeps, and 1 ends quietly; open_bar_item ignores a position
    // past the end.
    UINT action = static_cast<UINT>((r >> 16) & 0xFFFF);
    if (action == 2 || action == 3)
        open_bar_item(w, static_cast<std::size_t>(r & 0xFFFF));
    else if (action == 0)
        MessageBeep(0);
    return true;
}

// The menu module draws the bars the frame leaves room for and opens them.
[[maybe_unused]] const bool hooks_installed = [] {
    hooks().paint_menu_bar = paint_bar;
    hooks().menu_command = menu_command;
    return true;
}();

} // namespace

int bar_item_at_point(HWND hwnd, POINT screen) {
    Window* w = find(hwnd);
    return w ? bar_item_at(w, screen) : -1;
}

// Created on the first call and shared from then on, so callers select it and put the old font
// back but must not delete it.
HFONT menu_font() {
    static HFONT font = [] {
        NONCLIENTMETRICSA m{};
        m.cbSize = sizeof m;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
        return CreateFontIndirectA(&m.lfMenuFont);
    }();
    return font;
}

// The text as shown: "&&" is one "&", a single "&" marks the next letter.
std::string shown_text(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The shortcut after a tab is not shown in the bar: "&Open\tCtrl+O" gives "Open".
        if (text[i] == '\t')
            break;
        // Skips the marker and takes the next character as it is, which also turns "&&" into "&".
        // A lone "&" at the very end is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

unsigned char upper_char(unsigned char c) {
    // CharUpperA takes one character in the low word of its pointer.
    return static_cast<unsigned char>(
        reinterpret_cast<std::uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(std::uintptr_t{c}))));
}

// Gives the marked letter in upper case, or 0 without one. Text after a tab is not searched.
unsigned char mnemonic_of(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return upper_char(static_cast<unsigned char>(text[i + 1]));
        // Steps over the second "&" of a pair so that it is not read as a marker: "A&&B&C" gives
        // 'C'.
        ++i;
    }
    return 0;
}

} // namespace user

using namespace user;

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = checked(hwnd);
    if (!w)
        return FALSE;
    if (w->style & WS_CHILD) {
        SetLastError(ERROR_CHILD_WINDOW_MENU);
        return FALSE;
    }
    // All checks come before the first change, so a refused call leaves the old menu in place. A
    // null menu is allowed and removes the bar.
    if (menu && !checked_menu(menu))
        return FALSE;
    // The old menu is let go but not destroyed. Its owner is cleared only if it is still this
    // window, since another window may have taken the menu meanwhile.
    if (Menu* old = find_menu(static_cast<HMENU>(w->id)); old && old->owner == hwnd)
        old->owner = 0;
    w->id = menu;
    if (Menu* m = find_menu(menu))
        m->owner = hwnd;
    // Nothing moves; SWP_FRAMECHANGED has the frame worked out again, because the bar takes room
    // from the client area or gives it back.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    Window* w = checked(hwnd);
    if (!has_bar(w))
        return FALSE;
    // The same call as in SetMenu: the bar belongs to the frame, so redrawing it means refreshing
    // the frame.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
    Window* w = checked(hwnd);
    Menu* m = checked_menu(menu);
    if (!w || !m || !rect || position >= m->items.size())
        return FALSE;
    if (!has_bar(w) || static_cast<HMENU>(w->id) != menu) {
        // A popup menu has a place only while it is open.
        return open_item_rect(menu, position, rect) ? TRUE : FALSE;
    }
    RECT strip = bar_strip(w);
    // The whole bar is laid out for one rectangle, since each position depends on the widths
    // before it. The position was checked against the item count above, which is also the length
    // of the layout.
    RECT r = bar_layout(hwnd, *m, strip)[position];
    RECT wr = window_rect_on_screen(w);
    *rect = rect_offset(r, wr.left, wr.top);
    return TRUE;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) {
    Window* w = checked(hwnd);
    MenuItem* it = w ? find_item(menu, item, flags) : nullptr;
    if (!it)
        return FALSE;
    it->flags = (flags & MF_HILITE) ? (it->flags | MF_HILITE) : (it->flags & ~MF_HILITE);
    // The mark can be set in any menu, but just this window's own bar is on show and needs drawing
    // again.
    if (has_bar(w) && static_cast<HMENU>(w->id) == menu)
        DrawMenuBar(hwnd);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = checked(hwnd);
    if (!w)
        return 0;
    auto& table = system_menus();
    // Copies of windows that are gone are dropped first.
    for (auto it = table.begin(); it != table.end();) {
        if (!find(it->first)) {
            DestroyMenu(it->second);
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    auto it = table.find(hwnd);
    // Reverting destroys the window's copy and returns 0; the next plain call builds a fresh one.
    if (revert) {
        if (it != table.end()) {
            DestroyMenu(it->second);
            table.erase(it);
        }
        return 0;
    }
    if (!(w->style & WS_SYSMENU))
        return 0;
    // The handle is tested as well, because a caller may have destroyed the menu it was given; a
    // new copy then replaces the dead entry. Otherwise the same menu comes back each time, with
    // any changes made to it.
    if (it == table.end() || !IsMenu(it->second))
        it = table.insert_or_assign(hwnd, make_system_menu(w)).first;
    return it->second;
}

} // namespace win
