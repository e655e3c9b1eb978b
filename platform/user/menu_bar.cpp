// The menu bar of a top-level window: SetMenu and GetMenu's counterpart,
// its layout in the strip the frame leaves under the caption, its drawing
// in the classic look, GetMenuItemRect, and the per-window system menu.
#include "user/hooks.h"
#include "user/menu_state.h"
#include "user/state.h"

#include "win/codepage.h"
#include "win/gdi.h"
#include "win/last_error.h"
#include "win/syscolors.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace win {

namespace user {

namespace {

// Space on each side of an item's text in the bar.
constexpr int bar_item_padding = 6;

int text_width(HDC dc, const std::string& text) {
    std::string s = shown_text(text);
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
}

// The bar strip of a window in window coordinates.
RECT bar_strip(const Window* w) {
    RECT in = frame_insets(w->style & ~(WS_HSCROLL | WS_VSCROLL), w->ex_style & ~WS_EX_CLIENTEDGE,
                           false);
    int width = w->window.right - w->window.left;
    return {in.left, in.top, width - in.right, in.top + GetSystemMetrics(SM_CYMENU)};
}

// The rectangles of the bar's items, in the coordinates of `strip`.
std::vector<RECT> bar_layout(const Menu& m, const RECT& strip) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, menu_font());
    std::vector<RECT> rects;
    int x = strip.left;
    for (const MenuItem& it : m.items) {
        int w = (it.flags & MF_SEPARATOR) ? 0 : text_width(dc, it.text) + 2 * bar_item_padding;
        rects.push_back({x, strip.top, x + w, strip.bottom});
        x += w;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return rects;
}

void paint_bar(HWND hwnd, HDC dc, const RECT& strip) {
    Window* w = find(hwnd);
    Menu* m = w ? find_menu(static_cast<HMENU>(w->id)) : nullptr;
    if (!m)
        return;
    std::vector<RECT> rects = bar_layout(*m, strip);
    HGDIOBJ old_font = SelectObject(dc, menu_font());
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = rects[i];
        if ((it.flags & MF_SEPARATOR) || rect_empty(r))
            continue;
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

bool has_bar(const Window* w) { return w && !(w->style & WS_CHILD) && w->id; }

std::unordered_map<HWND, HMENU>& system_menus() {
    static std::unordered_map<HWND, HMENU> table;
    return table;
}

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

// The menu module draws the bars the frame leaves room for.
[[maybe_unused]] const bool hooks_installed = [] {
    hooks().paint_menu_bar = paint_bar;
    return true;
}();

} // namespace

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
        if (text[i] == '\t')
            break;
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

unsigned char mnemonic_of(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return upper_char(static_cast<unsigned char>(text[i + 1]));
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
    if (menu && !checked_menu(menu))
        return FALSE;
    if (Menu* old = find_menu(static_cast<HMENU>(w->id)); old && old->owner == hwnd)
        old->owner = 0;
    w->id = menu;
    if (Menu* m = find_menu(menu))
        m->owner = hwnd;
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    Window* w = checked(hwnd);
    if (!has_bar(w))
        return FALSE;
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
    Window* w = checked(hwnd);
    Menu* m = checked_menu(menu);
    if (!w || !m || !rect || position >= m->items.size())
        return FALSE;
    if (!has_bar(w) || static_cast<HMENU>(w->id) != menu)
        return FALSE; // popup menus have a place only while they are open
    RECT strip = bar_strip(w);
    RECT r = bar_layout(*m, strip)[position];
    RECT wr = window_rect_on_screen(w);
    *rect = rect_offset(r, wr.left, wr.top);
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
    if (revert) {
        if (it != table.end()) {
            DestroyMenu(it->second);
            table.erase(it);
        }
        return 0;
    }
    if (!(w->style & WS_SYSMENU))
        return 0;
    if (it == table.end() || !IsMenu(it->second))
        it = table.insert_or_assign(hwnd, make_system_menu(w)).first;
    return it->second;
}

} // namespace win
