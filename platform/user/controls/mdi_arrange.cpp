// Arranging the children of an MDI client: default positions, cascade,
// tiling and the row of minimised children.
#include "user/controls/mdi_state.h"
#include "user/state.h"

#include <algorithm>
#include <cmath>

namespace win {

namespace user {

namespace {

// The children that cascade and tiling move: visible and not minimised
// (and enabled with MDITILE_SKIPDISABLED), top of the z-order first.
std::vector<HWND> arranged_children(HWND client, WPARAM how, bool* has_icons) {
    std::vector<HWND> out;
    *has_icons = false;
    for (HWND h : mdi_children(client)) {
        Window* w = find(h);
        if (!w || !(w->style & WS_VISIBLE) || w->owner)
            continue;
        if (w->style & WS_MINIMIZE) {
            *has_icons = true;
            continue;
        }
        if ((how & MDITILE_SKIPDISABLED) && (w->style & WS_DISABLED))
            continue;
        out.push_back(h);
    }
    return out;
}

// The maximised child is restored before the others are arranged.
void restore_maximized(HWND client) {
    if (MdiClient* c = mdi_client(client); c && c->maximized && IsWindow(c->maximized))
        SendMessageA(client, WM_MDIRESTORE, c->maximized, 0);
}

void place(HWND h, int x, int y, int cx, int cy) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!(GetWindowLongA(h, GWL_STYLE) & WS_THICKFRAME))
        flags |= SWP_NOSIZE;
    SetWindowPos(h, 0, x, y, cx, cy, flags);
}

} // namespace

void mdi_default_position(HWND client, int n, int reserved, POINT* pos, SIZE* size) {
    RECT r{};
    GetClientRect(client, &r);
    int spacing = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
    if (r.bottom - reserved >= spacing)
        r.bottom -= reserved;
    int stagger = (r.bottom - r.top) / (3 * spacing);
    *size = {r.right - r.left - spacing * stagger, r.bottom - r.top - spacing * stagger};
    pos->x = pos->y = spacing * (n % (stagger + 1));
}

BOOL mdi_cascade(HWND client, WPARAM how) {
    restore_maximized(client);
    bool has_icons = false;
    std::vector<HWND> list = arranged_children(client, how, &has_icons);
    int reserved = has_icons ? GetSystemMetrics(SM_CYMINSPACING) : 0;
    // The window at the back goes to the top left corner, the active one
    // (at the front) ends the staircase.
    int n = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        POINT pos;
        SIZE size;
        mdi_default_position(client, n++, reserved, &pos, &size);
        if (IsWindow(*it))
            place(*it, pos.x, pos.y, size.cx, size.cy);
    }
    if (has_icons)
        ArrangeIconicWindows(client);
    return list.empty() ? FALSE : TRUE;
}

BOOL mdi_tile(HWND client, WPARAM how) {
    restore_maximized(client);
    bool has_icons = false;
    std::vector<HWND> list = arranged_children(client, how, &has_icons);
    if (!list.empty()) {
        RECT r{};
        GetClientRect(client, &r);
        if (has_icons) {
            int y = r.bottom - GetSystemMetrics(SM_CYMINSPACING);
            if (y > r.top + GetSystemMetrics(SM_CYMINIMIZED))
                r.bottom = y;
        }
        int total = static_cast<int>(list.size());
        // Columns side by side (vertical tiling), or rows one above the
        // other (horizontal); the last column takes what is left.
        int rows = static_cast<int>(std::sqrt(static_cast<double>(total)));
        int columns = total / rows;
        if (how & MDITILE_HORIZONTAL)
            std::swap(rows, columns);
        int xsize = r.right / columns, ysize = r.bottom / rows;
        int i = 0;
        for (int col = 0, x = 0; col < columns && i < total; ++col, x += xsize) {
            if (col == columns - 1) {
                rows = total - i;
                ysize = r.bottom / rows;
            }
            for (int row = 0, y = 0; row < rows && i < total; ++row, ++i, y += ysize)
                if (IsWindow(list[static_cast<std::size_t>(i)]))
                    place(list[static_cast<std::size_t>(i)], x, y, xsize, ysize);
        }
    }
    if (has_icons)
        ArrangeIconicWindows(client);
    return list.empty() ? FALSE : TRUE;
}

} // namespace user

using namespace user;

UINT ArrangeIconicWindows(HWND parent) {
    Window* p = checked(parent);
    if (!p)
        return 0;
    std::vector<HWND> icons;
    for (HWND h : p->children)
        if (Window* w = find(h); w && (w->style & WS_MINIMIZE) && (w->style & WS_VISIBLE) && !w->destroying)
            icons.push_back(h);
    if (icons.empty())
        return 0;
    // Kept in the order they show: the bottom row first, left to right.
    std::stable_sort(icons.begin(), icons.end(), [](HWND a, HWND b) {
        const Window *wa = find(a), *wb = find(b);
        if (wa->window.top != wb->window.top)
            return wa->window.top > wb->window.top;
        return wa->window.left < wb->window.left;
    });
    RECT area{};
    GetClientRect(parent, &area);
    int cx = GetSystemMetrics(SM_CXMINSPACING), cy = GetSystemMetrics(SM_CYMINSPACING);
    int per_row = std::max(1, static_cast<int>(area.right / cx));
    int height = GetSystemMetrics(SM_CYMINIMIZED);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        int slot = static_cast<int>(i);
        if (IsWindow(icons[i]))
            SetWindowPos(icons[i], 0, (slot % per_row) * cx, area.bottom - height - (slot / per_row) * cy,
                         0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return static_cast<UINT>(cy);
}

} // namespace win
