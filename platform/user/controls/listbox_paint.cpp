// Painting a list box: the background in the brush WM_CTLCOLORLISTBOX
// answers, each item (selected ones in COLOR_HIGHLIGHT and
// COLOR_HIGHLIGHTTEXT, the caret item with a focus rectangle while the list
// has the focus), or WM_DRAWITEM to the owner for owner-drawn lists. Changes
// of selection or focus alone repaint only their items, at the next
// WM_PAINT, as ODA_SELECT or ODA_FOCUS.
#include "user/controls/listbox_data.h"

#include "win/gdi.h"
#include "win/rect.h"
#include "win/syscolors.h"

namespace win::user {

namespace {

UINT item_state(const ListBox& lb, int i) {
    UINT s = 0;
    if (lb.is_selected(i))
        s |= ODS_SELECTED;
    if (lb.focused && lb.caret == i)
        s |= ODS_FOCUS;
    if (!IsWindowEnabled(lb.self))
        s |= ODS_DISABLED;
    return s;
}

void owner_draw(const ListBox& lb, HDC dc, int i, UINT action, UINT state, const RECT& r) {
    ListOwner o = list_owner(lb);
    DRAWITEMSTRUCT di{o.type, o.id, static_cast<UINT>(i), action, state, o.item_window, dc, r,
                      lb.valid(i) ? lb.items[static_cast<std::size_t>(i)].data : 0};
    int saved = SaveDC(dc);
    SendMessageA(o.to, WM_DRAWITEM, o.id, reinterpret_cast<LPARAM>(&di));
    RestoreDC(dc, saved);
}

void draw_item(const ListBox& lb, HDC dc, int i, UINT action, HBRUSH brush, COLORREF text_color) {
    RECT r = item_rect(lb, i);
    UINT state = item_state(lb, i);
    if (lb.owner_drawn()) {
        owner_draw(lb, dc, i, action, state, r);
        return;
    }
    bool selected = state & ODS_SELECTED;
    FillRect(dc, &r, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush);
    SetTextColor(dc, selected                     ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                     : (state & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                                              : text_color);
    RECT t = r;
    t.left += 2;
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    if (lb.style & LBS_USETABSTOPS)
        format |= DT_EXPANDTABS;
    const std::string& text = lb.items[static_cast<std::size_t>(i)].text;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, format);
    if (state & ODS_FOCUS)
        DrawFocusRect(dc, &r);
}

// An empty list shows its focus rectangle where its first item would be.
void draw_empty(const ListBox& lb, HDC dc, HBRUSH brush) {
    RECT r = item_rect(lb, 0);
    if (lb.owner_drawn()) {
        owner_draw(lb, dc, -1, ODA_FOCUS, lb.focused ? ODS_FOCUS : 0, r);
        return;
    }
    FillRect(dc, &r, brush);
    if (lb.focused)
        DrawFocusRect(dc, &r);
}

bool inside(const RECT& a, const RECT& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

} // namespace

void invalidate_all(ListBox& lb) {
    lb.paint_all = true;
    lb.pending.clear();
    InvalidateRect(lb.self, nullptr, FALSE);
}

void invalidate_item(ListBox& lb, int i, UINT action) {
    if (i < 0 || (!lb.valid(i) && !(i == 0 && lb.count() == 0)))
        return;
    RECT r = item_rect(lb, i);
    if (!lb.paint_all)
        lb.pending[i] |= action;
    InvalidateRect(lb.self, &r, FALSE);
}

void paint_list(ListBox& lb, HDC dc, const RECT& area) {
    ListOwner o = list_owner(lb);
    auto brush = static_cast<HBRUSH>(
        SendMessageA(o.to, WM_CTLCOLORLISTBOX, static_cast<WPARAM>(dc), static_cast<LPARAM>(lb.self)));
    ListBox* again = listbox_of(lb.self);
    if (!again)
        return;
    ListBox& l = *again;
    if (!brush)
        brush = GetSysColorBrush(COLOR_WINDOW);
    COLORREF text_color = GetTextColor(dc);
    HGDIOBJ old_font = l.font ? SelectObject(dc, l.font) : 0;
    SetBkMode(dc, TRANSPARENT);

    // Only selection and focus changes since the last paint, and nothing
    // else to repaint: those items alone.
    bool partial = !l.paint_all && !l.pending.empty();
    if (partial) {
        RECT all{};
        for (auto& [i, action] : l.pending) {
            RECT r = item_rect(l, i);
            UnionRect(&all, &all, &r);
        }
        partial = inside(area, all);
        // Every item in the area must be one of them.
        for (int i = l.top; partial && i < l.count(); ++i) {
            RECT r = item_rect(l, i), hit{};
            if (IntersectRect(&hit, &r, &area) && !l.pending.count(i))
                partial = false;
        }
    }
    std::map<int, UINT> pending = std::move(l.pending);
    l.pending.clear();
    l.paint_all = false;
    RECT client = list_client(l);
    if (partial) {
        for (auto& [i, action] : pending) {
            if (l.count() == 0)
                draw_empty(l, dc, brush);
            else if (l.valid(i))
                draw_item(l, dc, i, (action & ODA_SELECT) ? ODA_SELECT : ODA_FOCUS, brush, text_color);
        }
    } else {
        FillRect(dc, &area, brush);
        for (int i = l.top; i < l.count(); ++i) {
            RECT r = item_rect(l, i), hit{};
            if (r.top >= client.bottom && !l.multi_column())
                break;
            if (IntersectRect(&hit, &r, &area))
                draw_item(l, dc, i, ODA_DRAWENTIRE, brush, text_color);
        }
        if (l.count() == 0 && l.focused)
            draw_empty(l, dc, brush);
    }
    if (old_font)
        SelectObject(dc, old_font);
}

} // namespace win::user
