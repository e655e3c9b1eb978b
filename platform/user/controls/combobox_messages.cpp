// The CB_ messages of a combo box: most are the LB_ messages of its list;
// the rest are the drop-down's, the selection field's and the edit's.
#include "user/controls/combobox_data.h"
#include "user/controls/listbox_data.h"

#include "win/edit.h"

#include <algorithm>
#include <cstring>

namespace win::user {

namespace {

// Answers in screen coordinates from the combo's top left corner, each side being the larger of
// the window's own size and the stored one. A combo 120 wide with dropped_width 200 gives 200;
// with dropped_width 80 it stays 120.
LRESULT dropped_rect(const ComboBox& cb, RECT* out) {
    if (!out)
        return CB_ERR;
    RECT w{};
    GetWindowRect(cb.self, &w);
    *out = {w.left, w.top, w.left + std::max(static_cast<int>(w.right - w.left), cb.dropped_width),
            w.top + std::max(cb.drop_height, static_cast<int>(w.bottom - w.top))};
    return TRUE;
}

// CB_ messages that are LB_ messages of the list.
UINT list_message_of(UINT msg) {
    // CB_SETCURSEL, CB_RESETCONTENT and CB_SELECTSTRING are left out on purpose: they also have to
    // bring `committed` and the selection field up to date, which combo_message does itself.
    switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    case CB_GETHORIZONTALEXTENT: return LB_GETHORIZONTALEXTENT;
    case CB_SETHORIZONTALEXTENT: return LB_SETHORIZONTALEXTENT;
    case CB_DIR: return LB_DIR;
    // Zero sends combo_message on to its own switch.
    default: return 0;
    }
}

} // namespace

// The children where they go: the edit over the field; a simple combo's
// list below it.
void combo_layout(ComboBox& cb) {
    RECT c{};
    GetClientRect(cb.self, &c);
    if (cb.edit) {
        RECT e = edit_rect(cb);
        SetWindowPos(cb.edit, 0, e.left, e.top, e.right - e.left, e.bottom - e.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The list of a dropping combo is not placed here, only that of a simple one.
    if (!cb.drops() && cb.list) {
        int top = field_height(cb);
        // A window shorter than its field gives the list height 0: a client 20 high under a field
        // of 22 would otherwise ask for -2.
        SetWindowPos(cb.list, 0, 0, top, c.right, std::max(0, static_cast<int>(c.bottom) - top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A dropping combo keeps the height of its field.
void combo_fit_height(ComboBox& cb) {
    if (!cb.drops())
        return;
    RECT w{};
    GetWindowRect(cb.self, &w);
    // SetWindowPos sends messages before it returns, and their handlers may destroy the combo. The
    // handle is copied so that the record can be looked up again rather than used through `cb`.
    HWND self = cb.self;
    // The flag is up just while this SetWindowPos runs, which lets code reached from its size
    // messages tell the combo's own resize from one made outside.
    cb.resizing = true;
    SetWindowPos(self, 0, 0, 0, w.right - w.left, field_height(cb), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (ComboBox* again = combo_of(self))
        again->resizing = false;
}

// Shared by CB_SETCURSEL and CB_SELECTSTRING. `committed` is read back from the list instead of
// taken from `index`, so it holds what the list really selected, and the list's own answer is
// returned.
LRESULT combo_set_cur_sel(ComboBox& cb, WPARAM index) {
    LRESULT r = SendMessageA(cb.list, LB_SETCURSEL, index, 0);
    if (ComboBox* again = combo_of(cb.self)) {
        again->committed = combo_selection(*again);
        show_selection(*again);
    }
    return r;
}

LRESULT combo_message(ComboBox& cb, UINT msg, WPARAM wparam, LPARAM lparam) {
    HWND self = cb.self;
    if (UINT lm = list_message_of(msg)) {
        LRESULT r = SendMessageA(cb.list, lm, wparam, lparam);
        // Adding or deleting an item can move the selected index: with item 3 selected, deleting
        // item 0 leaves it at 2. So `committed` is read again and the field repainted.
        if (msg == CB_DELETESTRING || msg == CB_ADDSTRING || msg == CB_INSERTSTRING) {
            if (ComboBox* c = combo_of(self)) {
                c->committed = combo_selection(*c);
                InvalidateRect(self, nullptr, FALSE);
            }
        }
        if (r == LB_ERRSPACE)
            combo_notify(cb, CBN_ERRSPACE);
        return r;
    }
    switch (msg) {
    case CB_RESETCONTENT:
        SendMessageA(cb.list, LB_RESETCONTENT, 0, 0);
        if (ComboBox* c = combo_of(self)) {
            c->committed = -1;
            show_selection(*c);
        }
        return CB_OKAY;
    case CB_GETCURSEL: return combo_selection(cb);
    case CB_SETCURSEL: return combo_set_cur_sel(cb, wparam);
    case CB_SELECTSTRING: {
        LRESULT i = SendMessageA(cb.list, LB_FINDSTRING, wparam, lparam);
        // When nothing matches, the selection, `committed` and the field stay as they were.
        if (i == LB_ERR)
            return CB_ERR;
        combo_set_cur_sel(cb, static_cast<WPARAM>(i));
        return i;
    }
    case CB_SHOWDROPDOWN:
        if (wparam)
            drop_list(cb);
        else
            close_list(cb, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return cb.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return dropped_rect(cb, reinterpret_cast<RECT*>(lparam));
    case CB_SETEXTENDEDUI: cb.extended_ui = wparam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return cb.extended_ui ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
        // Zero or a negative width stores 0, which makes the window's own width win wherever the
        // two are compared.
        cb.dropped_width = std::max(0, static_cast<int>(wparam));
        return cb.dropped_width;
    case CB_GETDROPPEDWIDTH: {
        RECT w{};
        GetWindowRect(self, &w);
        return std::max(static_cast<int>(w.right - w.left), cb.dropped_width);
    }
    case CB_SETITEMHEIGHT: {
        auto index = static_cast<int>(static_cast<std::intptr_t>(wparam));
        // Index -1 means the selection field; any other index is an item of the list.
        if (index != -1)
            return SendMessageA(cb.list, LB_SETITEMHEIGHT, wparam, lparam);
        int h = LOWORD(static_cast<std::uintptr_t>(lparam));
        // The height is the low word alone, and 1 to 255 is accepted; a refused value changes
        // nothing.
        if (h <= 0 || h > 255)
            return CB_ERR;
        cb.field_item_height = h;
        // The window takes its new height first, because combo_layout places the edit from the
        // client area that results.
        combo_fit_height(cb);
        if (ComboBox* c = combo_of(self)) {
            combo_layout(*c);
            InvalidateRect(self, nullptr, FALSE);
        }
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(static_cast<std::intptr_t>(wparam)) == -1)
            return cb.field_item_height;
        return SendMessageA(cb.list, LB_GETITEMHEIGHT, wparam, lparam);
    case CB_LIMITTEXT:
        if (!cb.edit)
            return CB_ERR;
        SendMessageA(cb.edit, EM_LIMITTEXT, wparam, 0);
        return TRUE;
    case CB_GETEDITSEL: {
        if (!cb.edit)
            return CB_ERR;
        return SendMessageA(cb.edit, EM_GETSEL, wparam, lparam);
    }
    case CB_SETEDITSEL:
        if (!cb.edit)
            return CB_ERR;
        // The low word is the start and the high word the end, widened with their sign so that
        // 0xFFFF arrives as -1. Start 0 with end -1 thus selects the whole text, and start -1
        // removes the selection.
        SendMessageA(cb.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam)))),
                     static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam))));
        return TRUE;
    default: return CB_ERR;
    }
}

LRESULT combo_get_text(const ComboBox& cb, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (cb.edit)
        return SendMessageA(cb.edit, msg, wparam, lparam);
    std::string text = list_item_text(cb.list, combo_selection(cb));
    if (msg == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(text.size());
    auto* out = reinterpret_cast<char*>(lparam);
    if (!out || wparam == 0)
        return 0;
    // `wparam` counts the terminating zero: "Apple" into a buffer of 4 copies "App" and answers 3.
    std::size_t k = std::min<std::size_t>(text.size(), wparam - 1);
    std::memcpy(out, text.data(), k);
    out[k] = 0;
    return static_cast<LRESULT>(k);
}

} // namespace win::user
