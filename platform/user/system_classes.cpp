// The system's own window classes, registered at the first use of the
// window system: the desktop and the dialog class of message boxes. The
// standard controls (BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX, SCROLLBAR,
// MDICLIENT, the list view) and the file dialogs' view add their rows to
// this table.
#include "user/state.h"

namespace win::user {

LRESULT desktop_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT popup_menu_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT combo_list_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT combobox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT mdi_client_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT scrollbar_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT listview_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT file_view_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

namespace {

struct SystemClassRow {
    const char* name;
    ATOM atom; // 0: the next free atom
    UINT style;
    int wnd_extra;
    WNDPROC proc;
    WORD cursor;     // IDC_* id, 0 for none
    int background;  // system colour index plus one, 0 for none
};

constexpr int color_background_plus_one = 2; // COLOR_BACKGROUND + 1
constexpr int color_btnface_plus_one = 16;   // COLOR_BTNFACE + 1
constexpr int color_menu_plus_one = 5;       // COLOR_MENU + 1
constexpr int color_appworkspace_plus_one = 13; // COLOR_APPWORKSPACE + 1

const SystemClassRow rows[] = {
    {"#32769", 32769, 0, 0, desktop_proc, IDC_ARROW.id, color_background_plus_one},
    {"#32770", 32770, CS_SAVEBITS | CS_DBLCLKS, 30, dialog_class_proc, IDC_ARROW.id,
     color_btnface_plus_one},
    {"#32768", 32768, CS_SAVEBITS | CS_DBLCLKS, 0, popup_menu_proc, IDC_ARROW.id, color_menu_plus_one},
    {"Static", 0, CS_DBLCLKS, 0, static_proc, IDC_ARROW.id, 0},
    {"Button", 0, CS_DBLCLKS, 0, button_proc, IDC_ARROW.id, 0},
    {"Edit", 0, CS_DBLCLKS, 0, edit_proc, IDC_IBEAM.id, 0},
    {"ListBox", 0, CS_DBLCLKS, 0, listbox_proc, IDC_ARROW.id, 0},
    {"ComboLBox", 0, CS_DBLCLKS | CS_SAVEBITS, 0, combo_list_proc, IDC_ARROW.id, 0},
    {"ComboBox", 0, CS_DBLCLKS, 0, combobox_proc, IDC_ARROW.id, 0},
    {"MDIClient", 0, 0, 0, mdi_client_proc, IDC_ARROW.id, color_appworkspace_plus_one},
    {"ScrollBar", 0, CS_DBLCLKS, 0, scrollbar_proc, IDC_ARROW.id, 0},
    {"SysListView32", 0, CS_DBLCLKS, 0, listview_proc, IDC_ARROW.id, 0},
    {"SHELLDLL_DefView", 0, 0, 0, file_view_proc, IDC_ARROW.id, 0},
};

} // namespace

void ensure_system_classes() {
    State& s = state();
    if (s.system_classes_done)
        return;
    s.system_classes_done = true;
    for (const SystemClassRow& row : rows) {
        auto c = std::make_unique<Class>();
        c->name = row.name;
        c->atom = row.atom ? row.atom : s.next_atom++;
        c->style = row.style | CS_GLOBALCLASS;
        c->wnd_extra = row.wnd_extra;
        c->proc = row.proc;
        c->cursor = row.cursor ? LoadCursorA(0, MAKEINTRESOURCEA(row.cursor)) : 0;
        c->background = static_cast<HBRUSH>(row.background);
        c->system = true;
        s.classes.push_back(std::move(c));
    }
}

LRESULT desktop_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
