// The edit child of CBS_DROPDOWN and CBS_SIMPLE combo boxes (id 1001). The
// combo takes, through its own procedure in front of the edit's, the keys
// that belong to the list (arrows, Page Up/Down, F4, Alt+Up/Down, and Enter
// and Escape while it is dropped) and the focus changes; the edit's EN_UPDATE
// and EN_CHANGE become CBN_EDITUPDATE and CBN_EDITCHANGE unless the combo
// itself put the text there. Typing follows the list: while it is dropped the
// first item that begins with the text is selected; otherwise nothing is.
#include "user/controls/combobox_data.h"
#include "user/controls/listbox_data.h"

#include "win/edit.h"

namespace win::user {

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

namespace {

constexpr LRESULT dlgc_wantarrows = 0x0001;

LRESULT base(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ComboBox* cb = combo_of(GetParent(hwnd));
    WNDPROC proc = cb && cb->edit == hwnd && cb->edit_base ? cb->edit_base : edit_proc;
    return CallWindowProcA(proc, hwnd, msg, wparam, lparam);
}

LRESULT combo_edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    HWND combo = GetParent(hwnd);
    ComboBox* cb = combo_of(combo);
    if (!cb || cb->edit != hwnd)
        return base(hwnd, msg, wparam, lparam);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (combo_key(*cb, msg, wparam))
            return 0;
        break;
    case WM_CHAR:
        if (cb->dropped && (wparam == '\r' || wparam == 27))
            return 0; // the key closed the list
        break;
    case WM_SETFOCUS: {
        LRESULT r = base(hwnd, msg, wparam, lparam);
        if ((cb = combo_of(combo)))
            combo_focus_in(*cb);
        return r;
    }
    case WM_KILLFOCUS: {
        LRESULT r = base(hwnd, msg, wparam, lparam);
        if ((cb = combo_of(combo)))
            combo_focus_out(*cb, static_cast<HWND>(wparam));
        return r;
    }
    case WM_GETDLGCODE: return base(hwnd, msg, wparam, lparam) | dlgc_wantarrows;
    default: break;
    }
    return base(hwnd, msg, wparam, lparam);
}

// The user changed the text: the list follows it.
void edit_typed(ComboBox& cb) {
    int n = GetWindowTextLengthA(cb.edit);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowTextA(cb.edit, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    LRESULT found = LB_ERR;
    if (cb.dropped && !text.empty())
        found = SendMessageA(cb.list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(cb.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    if (ComboBox* again = combo_of(cb.self); again && !again->dropped)
        again->committed = combo_selection(*again); // typing is not a choice from the list
}

} // namespace

HWND create_combo_edit(ComboBox& cb) {
    DWORD style = WS_CHILD | WS_VISIBLE |
                  mapped_style(cb.style, {{CBS_AUTOHSCROLL, ES_AUTOHSCROLL},
                                          {CBS_UPPERCASE, ES_UPPERCASE},
                                          {CBS_LOWERCASE, ES_LOWERCASE},
                                          {WS_DISABLED, WS_DISABLED}});
    RECT r = edit_rect(cb);
    HWND self = cb.self;
    HWND edit = CreateWindowExA(0, "Edit", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, self,
                                static_cast<HMENU>(COMBO_EDIT_ID), 0, nullptr);
    ComboBox* c = combo_of(self);
    if (!edit || !c)
        return 0;
    c->edit = edit;
    c->edit_base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWL_WNDPROC));
    SetWindowLongPtrA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&combo_edit_proc));
    return edit;
}

bool edit_notification(ComboBox& cb, WORD code) {
    switch (code) {
    case EN_UPDATE:
        if (!cb.quiet_edit)
            combo_notify(cb, CBN_EDITUPDATE);
        return true;
    case EN_CHANGE:
        if (!cb.quiet_edit) {
            HWND self = cb.self;
            edit_typed(cb);
            if (ComboBox* again = combo_of(self))
                combo_notify(*again, CBN_EDITCHANGE);
        }
        return true;
    case EN_ERRSPACE: combo_notify(cb, CBN_ERRSPACE); return true;
    default: return false;
    }
}

} // namespace win::user
