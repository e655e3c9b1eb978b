// The state of a COMBOBOX control, shared by the files of the control: the
// selection field or edit child, the list (a child for CBS_SIMPLE, a hidden
// pop-up "ComboLBox" otherwise), the drop-down state.
#pragma once

#include "win/combobox.h"
#include "win/user.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace win::user {

struct ComboBox {
    HWND self = 0;
    HWND list = 0;
    HWND edit = 0; // CBS_DROPDOWN and CBS_SIMPLE
    WNDPROC edit_base = nullptr; // the edit's procedure behind the combo's
    DWORD style = 0;
    DWORD scroll_style = 0; // WS_VSCROLL/WS_HSCROLL asked of the combo: the list gets them
    HFONT font = 0;
    int field_item_height = 0; // CB_GETITEMHEIGHT(-1): the font's height and 2
    int drop_height = 0;       // the height asked for: field and dropped list
    int dropped_width = 0;
    int committed = -1; // the selection the parent was last told of
    bool dropped = false;
    bool focused = false;
    bool extended_ui = false;
    bool button_down = false; // pressed on the drop button, not yet released
    bool resizing = false;    // the combo sets its own height
    bool quiet_edit = false;  // the combo itself changes the edit's text
    bool bar_tracking = false; // the dropped list's own scroll bar is held

    DWORD type() const { return (style & CBS_TYPEMASK) ? style & CBS_TYPEMASK : CBS_SIMPLE; }
    bool drops() const { return type() != CBS_SIMPLE; }
    bool owner_drawn() const { return style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
};

// The styles of the combo's parts: each bit of `style` found in the map
// gives its counterpart.
inline DWORD mapped_style(DWORD style, std::initializer_list<std::pair<DWORD, DWORD>> map) {
    DWORD out = 0;
    for (auto [from, to] : map)
        if (style & from)
            out |= to;
    return out;
}

// The state of a combo box window; nullptr for any other window.
ComboBox* combo_of(HWND hwnd);

void combo_notify(const ComboBox& cb, WORD code);
int combo_selection(const ComboBox& cb);
// The text of an item of the list ("" for none or a bad index).
std::string list_item_text(HWND list, int index);
// The selection field shows the list's selection (or the edit gets its text).
void show_selection(ComboBox& cb);
// The list's selection against the one the parent knows: CBN_SELCHANGE when
// they differ.
void commit_selection(ComboBox& cb);

// The combo's own height and its children's places (combobox_messages.cpp).
void combo_fit_height(ComboBox& cb);
void combo_layout(ComboBox& cb);
// CB_SETCURSEL, and the field or edit showing it.
LRESULT combo_set_cur_sel(ComboBox& cb, WPARAM index);
// The CB_ messages; WM_GETTEXT and WM_GETTEXTLENGTH.
LRESULT combo_message(ComboBox& cb, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT combo_get_text(const ComboBox& cb, UINT msg, WPARAM wparam, LPARAM lparam);

// The combo has the focus, itself or in its edit; it goes to another window.
void combo_focus_in(ComboBox& cb);
void combo_focus_out(ComboBox& cb, HWND to);

// The edit child (combobox_edit.cpp): made and put behind the combo's own
// procedure; its notifications answered (false for the ones it leaves).
HWND create_combo_edit(ComboBox& cb);
bool edit_notification(ComboBox& cb, WORD code);

// Geometry (combobox_paint.cpp), client coordinates.
int field_height(const ComboBox& cb); // the window height of a dropping combo
RECT button_rect(const ComboBox& cb);
RECT field_rect(const ComboBox& cb);
RECT edit_rect(const ComboBox& cb);
void paint_combo(ComboBox& cb, HDC dc);

// Dropping and closing the list (combobox_dropdown.cpp).
void drop_list(ComboBox& cb);
void close_list(ComboBox& cb, bool ok);
// Keys for the combo or its edit; false when the key is not the combo's.
bool combo_key(ComboBox& cb, UINT msg, WPARAM vk);

} // namespace win::user
