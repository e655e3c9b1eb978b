// The list view control ("SysListView32"): a list box that answers the
// list-view messages of its users (count, item text and value, selected and
// focused states, scrolling an item into view, inserting and clearing).
// It lists its items in one column; the list-box messages work on it too,
// and it notifies its parent as a list box with LBS_NOTIFY does (a change of
// the selection, set by LVM_SETITEMSTATE as well, and a double click).
#include "user/controls/listbox_data.h"

#include "win/listview.h"

#include <algorithm>
#include <string>

namespace win::user {

LRESULT listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

namespace {

LRESULT lb(HWND hwnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    return listbox_proc(hwnd, msg, wparam, lparam);
}

int count(HWND hwnd) { return static_cast<int>(lb(hwnd, LB_GETCOUNT)); }
bool valid(HWND hwnd, int item) { return item >= 0 && item < count(hwnd); }
bool multiple(HWND hwnd) {
    return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
}

// Copies the item's text into the caller's buffer, cut to fit; answers the
// characters copied.
int copy_text(HWND hwnd, int item, LPSTR out, int size) {
    if (!out || size <= 0)
        return 0;
    out[0] = 0;
    LRESULT len = lb(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(item));
    if (len < 0)
        return 0;
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    lb(hwnd, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    int n = std::min(static_cast<int>(len), size - 1);
    text.copy(out, static_cast<std::size_t>(n));
    out[n] = 0;
    return n;
}

UINT state_of(HWND hwnd, int item, UINT mask) {
    UINT state = 0;
    if (lb(hwnd, LB_GETSEL, static_cast<WPARAM>(item)) > 0)
        state |= LVIS_SELECTED;
    if (lb(hwnd, LB_GETCARETINDEX) == item)
        state |= LVIS_FOCUSED;
    return state & mask;
}

void set_state(HWND hwnd, int item, const LVITEMA& it) {
    if (it.stateMask & LVIS_SELECTED) {
        bool on = (it.state & LVIS_SELECTED) != 0;
        if (multiple(hwnd))
            lb(hwnd, LB_SETSEL, on, item);
        else if (on)
            lb(hwnd, LB_SETCURSEL, static_cast<WPARAM>(item));
        else if (lb(hwnd, LB_GETCURSEL) == item)
            lb(hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1));
    }
    if ((it.stateMask & it.state & LVIS_FOCUSED) && item >= 0)
        lb(hwnd, LB_SETCARETINDEX, static_cast<WPARAM>(item));
}

BOOL ensure_visible(HWND hwnd, int item) {
    if (!valid(hwnd, item))
        return FALSE;
    int top = static_cast<int>(lb(hwnd, LB_GETTOPINDEX));
    RECT c{};
    GetClientRect(hwnd, &c);
    int row = std::max<int>(1, static_cast<int>(lb(hwnd, LB_GETITEMHEIGHT)));
    int rows = std::max(1, (c.bottom - c.top) / row);
    if (item < top)
        lb(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(item));
    else if (item >= top + rows)
        lb(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(item - rows + 1));
    return TRUE;
}

} // namespace

LRESULT listview_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* it = reinterpret_cast<LVITEMA*>(lparam);
    const int item = static_cast<int>(wparam);
    switch (msg) {
    case WM_CREATE: {
        // The list box under it takes list-box styles: one column of texts,
        // notifying, several items selectable unless LVS_SINGLESEL.
        DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        DWORD list = (style & 0xFFFF0000u) | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                     ((style & LVS_SINGLESEL) ? 0 : LBS_EXTENDEDSEL);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(list));
        break;
    }
    case LVM_GETITEMCOUNT: return count(hwnd);
    case LVM_GETITEMTEXTA:
        if (!it || !valid(hwnd, item))
            return 0;
        return copy_text(hwnd, item, it->pszText, it->cchTextMax);
    case LVM_GETITEMA:
        if (!it || !valid(hwnd, it->iItem))
            return FALSE;
        if (it->mask & LVIF_TEXT)
            copy_text(hwnd, it->iItem, it->pszText, it->cchTextMax);
        if (it->mask & LVIF_PARAM)
            it->lParam = lb(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(it->iItem));
        if (it->mask & LVIF_STATE)
            it->state = state_of(hwnd, it->iItem, it->stateMask);
        return TRUE;
    case LVM_INSERTITEMA: {
        if (!it)
            return -1;
        int at = it->iItem < 0 || it->iItem > count(hwnd) ? count(hwnd) : it->iItem;
        const char* text = (it->mask & LVIF_TEXT) && it->pszText ? it->pszText : "";
        LRESULT r = lb(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        if (r < 0)
            return -1;
        if (it->mask & LVIF_PARAM)
            lb(hwnd, LB_SETITEMDATA, static_cast<WPARAM>(r), it->lParam);
        return r;
    }
    case LVM_DELETEALLITEMS:
        lb(hwnd, LB_RESETCONTENT);
        return TRUE;
    case LVM_GETITEMSTATE: return valid(hwnd, item) ? state_of(hwnd, item, static_cast<UINT>(lparam)) : 0;
    case LVM_SETITEMSTATE: {
        if (!it)
            return FALSE;
        if (item == -1) {
            for (int i = 0, n = count(hwnd); i < n; ++i)
                set_state(hwnd, i, *it);
        } else if (valid(hwnd, item)) {
            set_state(hwnd, item, *it);
        } else {
            return FALSE;
        }
        if (ListBox* l = listbox_of(hwnd); l && (it->stateMask & LVIS_SELECTED))
            notify(*l, LBN_SELCHANGE);
        return TRUE;
    }
    case LVM_GETNEXTITEM: {
        for (int i = item < 0 ? 0 : item + 1, n = count(hwnd); i < n; ++i)
            if (!(lparam & LVNI_SELECTED) || state_of(hwnd, i, LVIS_SELECTED))
                return i;
        return -1;
    }
    case LVM_ENSUREVISIBLE: return ensure_visible(hwnd, item);
    }
    return lb(hwnd, msg, wparam, lparam);
}

} // namespace win::user
