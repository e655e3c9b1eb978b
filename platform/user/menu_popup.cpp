// The window of an open popup menu ("#32768"): the items' layout and their
// drawing in the classic look, owner-drawn items through their owner.
#include "user/menu_state.h"
#include "user/state.h"

#include "win/gdi.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"

#include <algorithm>

namespace win::user {

namespace {

// Lays out and paints the window of an open popup menu. layout_popup measures the items and fills
// the popup's rects with one client rectangle per item, in item order, and returns the window
// size. On WM_PAINT, popup_menu_proc finds the popup by its window and paints each rectangle with
// the item of the same index. Painting takes its positions from the stored rects, so layout must
// run before the window is shown. Both passes select menu_font(), which keeps measured widths in
// step with drawn text.
constexpr int frame = 3;        // raised edge and one line of face colour
constexpr int item_height = 18; // a text item
constexpr int separator_height = 8;
constexpr int check_column = 16; // left of the text: the check mark
constexpr int right_margin = 16;
constexpr int accel_gap = 16;   // between the text and its accelerator text

// "Open\tCtrl+O" gives "Ctrl+O"; without a tab the result is empty, which callers take as no
// accelerator column.
std::string accel_text(const std::string& text) {
    std::size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

int width_of(HDC dc, const std::string& s) {
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
}

void draw_check(HDC dc, const RECT& r, COLORREF c) {
    // A tick of two strokes, three pixels thick, centred in the column.
    int x = r.left + 4, y = (r.top + r.bottom) / 2 - 1;
    // The short stroke falls from (x, y) to (x + 2, y + 2), where the long one starts and rises to
    // (x + 6, y - 2); t repeats both one pixel lower for thickness.
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 3; ++i)
            SetPixel(dc, x + i, y + i + t, c);
        for (int i = 0; i < 5; ++i)
            SetPixel(dc, x + 2 + i, y + 2 - i + t, c);
    }
}

// Needs a live menu, which popup_menu_proc checks beforehand, and an index valid in both the items
// and the rects.
void paint_item(HDC dc, const OpenPopup& p, std::size_t i) {
    const Menu* m = find_menu(p.menu);
    const MenuItem& it = m->items[i];
    RECT r = p.rects[i];
    bool selected = static_cast<int>(i) == p.selected;
    if (it.flags & MF_OWNERDRAW) {
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_MENU;
        d.itemID = it.id;
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = (selected ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                      ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                      ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
        // For a menu, the owner gets the menu handle here instead of a window.
        d.hwndItem = p.menu;
        d.hDC = dc;
        d.rcItem = r;
        d.itemData = it.data;
        SendMessageA(p.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
        // The owner draws the whole item: no highlight, text or check mark is added.
        return;
    }
    if (it.flags & MF_SEPARATOR) {
        // A separator from 21 to 29 gets a line rectangle from 24 to 26, two pixels for the etched
        // edge.
        RECT line{r.left, (r.top + r.bottom) / 2 - 1, r.right, (r.top + r.bottom) / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    RECT tr{r.left + check_column, r.top, r.right - right_margin, r.bottom};
    const UINT left = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    // Without a tab, find gives npos and substr keeps the whole text.
    std::string shown = it.text.substr(0, it.text.find('\t'));
    std::string accel = accel_text(it.text);
    auto draw = [&](COLORREF c, int dx) {
        SetTextColor(dc, c);
        RECT a = rect_offset(tr, dx, dx);
        DrawTextA(dc, shown.c_str(), -1, &a, left);
        // DT_NOPREFIX prints an "&" in the accelerator literally, while in the item text it marks
        // the mnemonic.
        if (!accel.empty())
            DrawTextA(dc, accel.c_str(), -1, &a, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    };
    if (it.flags & MF_GRAYED) {
        // The light copy, one pixel right and down, goes first so that the gray text lies over it
        // and looks engraved; on the highlight it is left out.
        if (!selected)
            draw(GetSysColor(COLOR_3DHILIGHT), 1);
        draw(GetSysColor(COLOR_GRAYTEXT), 0);
    } else {
        draw(text, 0);
    }
    if (it.flags & MF_CHECKED)
        draw_check(dc, RECT{r.left, r.top, r.left + check_column, r.bottom}, text);
}

} // namespace

SIZE layout_popup(OpenPopup& p) {
    Menu* m = find_menu(p.menu);
    // Cleared before the menu check, so a dead menu leaves no stale rectangles behind.
    p.rects.clear();
    if (!m)
        return {0, 0};
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, menu_font());
    std::vector<SIZE> sizes;
    int text_w = 0, accel_w = 0;
    for (const MenuItem& it : m->items) {
        SIZE s{0, (it.flags & MF_SEPARATOR) ? separator_height : item_height};
        if (it.flags & MF_OWNERDRAW) {
            // Width and height start at zero, so an owner that leaves them unset gets an item of
            // no height.
            MEASUREITEMSTRUCT mi{ODT_MENU, 0, it.id, 0, 0, it.data};
            SendMessageA(p.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
            s = {static_cast<LONG>(mi.itemWidth), static_cast<LONG>(mi.itemHeight)};
        } else if (!(it.flags & MF_SEPARATOR)) {
            text_w = std::max(text_w, width_of(dc, shown_text(it.text)));
            std::string a = accel_text(it.text);
            if (!a.empty())
                accel_w = std::max(accel_w, width_of(dc, a));
        }
        sizes.push_back(s);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // Text 60 and accelerator 40 wide give 16 + 60 + 16 + 40 + 16 = 148. The rectangles need this
    // common width, hence the sizes are collected first.
    int inner = check_column + text_w + (accel_w ? accel_gap + accel_w : 0) + right_margin;
    // An owner-drawn width competes with the full inner width, check column and margins included.
    for (const SIZE& s : sizes)
        inner = std::max(inner, static_cast<int>(s.cx));
    // Submenu placement in menu_track.cpp relies on this top offset through its own popup_frame,
    // so the two constants must agree. Two text items around a separator start at 3, 21 and 29,
    // and the window is 50 high.
    int y = frame;
    for (const SIZE& s : sizes) {
        p.rects.push_back({frame, y, frame + inner, y + static_cast<int>(s.cy)});
        y += s.cy;
    }
    return {inner + 2 * frame, y + frame};
}

LRESULT popup_menu_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    OpenPopup* p = open_popup_of(hwnd);
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
        DrawEdge(dc, &c, EDGE_RAISED, BF_RECT);
        // The popup is null while its window is being created or destroyed, as it is then not in
        // the tracker's list; only background and edge are painted.
        if (p && find_menu(p->menu)) {
            HGDIOBJ old = SelectObject(dc, menu_font());
            SetBkMode(dc, TRANSPARENT);
            for (std::size_t i = 0; i < p->rects.size(); ++i)
                paint_item(dc, *p, i);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // A click must not activate the popup, so activation stays where it was while the menu is
    // open.
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
