// Where the parts of a combo box are and how it draws them: a sunken 3-D
// edge, the selection field (the selected item's text, highlighted while the
// combo has the focus and its list is closed; WM_DRAWITEM with
// ODS_COMBOBOXEDIT when owner-drawn) and the raised drop button with its
// arrow, drawn pushed while it is held. The background comes from the parent:
// WM_CTLCOLORLISTBOX for the selection field, WM_CTLCOLOREDIT behind an edit,
// WM_CTLCOLORSTATIC when disabled.
#include "user/controls/combobox_data.h"

#include "win/gdi.h"
#include "win/gdi_region.h"
#include "win/listbox.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"

#include <string>

namespace win::user {

namespace {

constexpr int edge = 2; // the sunken 3-D edge

RECT client_of(const ComboBox& cb) {
    RECT c{};
    GetClientRect(cb.self, &c);
    return c;
}

void draw_arrow(HDC dc, const RECT& r, COLORREF c, int shift) {
    // A triangle 7 pixels wide and 4 high, pointing down, centred.
    HBRUSH brush = CreateSolidBrush(c);
    int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 - 2 + shift;
    for (int i = 0; i < 4; ++i) {
        RECT line{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
        FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
}

void draw_button(const ComboBox& cb, HDC dc) {
    RECT b = button_rect(cb);
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
    bool pushed = cb.button_down && cb.dropped;
    if (pushed) {
        FrameRect(dc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        RECT e = b;
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    }
    draw_arrow(dc, b, GetSysColor(IsWindowEnabled(cb.self) ? COLOR_BTNTEXT : COLOR_GRAYTEXT), pushed ? 1 : 0);
}

void draw_selection(const ComboBox& cb, HDC dc, HBRUSH brush) {
    RECT f = field_rect(cb);
    RECT item{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
    int sel = combo_selection(cb);
    bool enabled = IsWindowEnabled(cb.self);
    bool highlight = cb.focused && !cb.dropped && enabled;
    if (cb.owner_drawn()) {
        DRAWITEMSTRUCT di{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(cb.self)), static_cast<UINT>(sel),
                          ODA_DRAWENTIRE,
                          ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED),
                          cb.self, dc, item,
                          sel >= 0 ? static_cast<ULONG_PTR>(SendMessageA(cb.list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0};
        int saved = SaveDC(dc);
        SendMessageA(GetParent(cb.self), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        RestoreDC(dc, saved);
        return;
    }
    std::string text = list_item_text(cb.list, sel);
    COLORREF color = GetTextColor(dc);
    if (highlight) {
        FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (!enabled) {
        color = GetSysColor(COLOR_GRAYTEXT);
    }
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = cb.font ? SelectObject(dc, cb.font) : 0;
    RECT t = item;
    t.left += 2;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old)
        SelectObject(dc, old);
    if (highlight)
        DrawFocusRect(dc, &item);
}

} // namespace

int field_height(const ComboBox& cb) { return cb.field_item_height + 2 * edge + 2; } // and a line above and below

RECT button_rect(const ComboBox& cb) {
    if (!cb.drops())
        return {0, 0, 0, 0};
    RECT c = client_of(cb);
    return {c.right - edge - GetSystemMetrics(SM_CXVSCROLL), edge, c.right - edge, c.bottom - edge};
}

RECT field_rect(const ComboBox& cb) {
    RECT c = client_of(cb);
    if (!cb.drops())
        return {edge, edge, c.right - edge, field_height(cb) - edge};
    return {edge, edge, button_rect(cb).left, c.bottom - edge};
}

RECT edit_rect(const ComboBox& cb) {
    RECT f = field_rect(cb);
    return {f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
}

void paint_combo(ComboBox& cb, HDC dc) {
    bool enabled = IsWindowEnabled(cb.self);
    UINT msg = !enabled ? WM_CTLCOLORSTATIC : cb.edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
    HWND parent = GetParent(cb.self);
    auto brush = static_cast<HBRUSH>(
        SendMessageA(parent ? parent : cb.self, msg, static_cast<WPARAM>(dc), static_cast<LPARAM>(cb.self)));
    ComboBox* again = combo_of(cb.self);
    if (!again)
        return;
    if (!brush)
        brush = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    RECT c = client_of(*again);
    if (again->edit && IsWindowVisible(again->edit)) {
        // The edit paints itself: the combo draws around it.
        RECT e = edit_rect(*again);
        ExcludeClipRect(dc, e.left, e.top, e.right, e.bottom);
    }
    RECT frame = again->drops() ? c : RECT{0, 0, c.right, field_height(*again)};
    RECT f = field_rect(*again);
    FillRect(dc, &f, brush);
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    if (again->drops())
        draw_button(*again, dc);
    if (!again->edit)
        draw_selection(*again, dc, brush);
}

} // namespace win::user
