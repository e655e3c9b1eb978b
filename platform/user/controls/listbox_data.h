// The state of a LISTBOX control (and of the list of a COMBOBOX), shared by
// the files of the control: items, selection, layout, painting, input.
#pragma once

#include "win/listbox.h"
#include "win/owner_draw.h"
#include "win/user.h"

#include <map>
#include <string>
#include <vector>

namespace win::user {

struct ListItem {
    std::string text; // lists with strings
    ULONG_PTR data = 0;
    int height = 0; // LBS_OWNERDRAWVARIABLE
    bool selected = false; // multiple-selection lists
};

struct ListBox {
    HWND self = 0;
    HWND combo = 0;  // the combo box this list belongs to, 0 for a plain list
    DWORD style = 0; // as it was at WM_CREATE (window scroll bars come and go)
    std::vector<ListItem> items;
    int selected = -1; // single-selection lists
    int caret = 0;     // the item with the focus rectangle
    int anchor = -1;   // where a shift-extended range starts
    int top = 0;       // first item shown (a column's first item when multi-column)
    int item_height = 16;
    int column_width = 150;
    int extent = 0; // horizontal extent in pixels
    int hpos = 0;   // horizontal scroll in pixels
    HFONT font = 0;
    bool focused = false;
    bool tracking = false;     // a press captured the mouse
    bool updating_bars = false;
    bool sizing = false;
    // What the next WM_PAINT draws: everything, or only the selection and
    // focus looks of these items (ODA_SELECT, ODA_FOCUS for owner drawing).
    bool paint_all = true;
    std::map<int, UINT> pending;

    int count() const { return static_cast<int>(items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
    bool multiple() const { return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
    bool extended() const { return style & LBS_EXTENDEDSEL; }
    bool owner_drawn() const { return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
    bool variable() const { return style & LBS_OWNERDRAWVARIABLE; }
    bool has_strings() const { return !owner_drawn() || (style & LBS_HASSTRINGS); }
    bool multi_column() const { return (style & LBS_MULTICOLUMN) && !variable(); }
    bool is_selected(int i) const {
        return multiple() ? valid(i) && items[static_cast<std::size_t>(i)].selected : i == selected && i >= 0;
    }
};

// The state of a list box window; nullptr for any other window.
ListBox* listbox_of(HWND hwnd);

// Where owner-draw messages and WM_CTLCOLORLISTBOX go, and what they name:
// the parent and the list itself, or for a combo's list the combo (which
// passes them on to its parent) and the combo.
struct ListOwner {
    HWND to;
    UINT type; // ODT_LISTBOX or ODT_COMBOBOX
    UINT id;
    HWND item_window;
};
ListOwner list_owner(const ListBox& lb);
// WM_COMMAND with the code to the parent (to the combo for a combo's list).
void notify(const ListBox& lb, WORD code);

// Items (listbox_items.cpp). Answers are the messages' answers.
LRESULT add_item(ListBox& lb, LPARAM value);
LRESULT insert_item(ListBox& lb, int index, LPARAM value);
LRESULT delete_item(ListBox& lb, int index);
void reset_content(ListBox& lb);
LRESULT find_item(const ListBox& lb, int start, LPARAM value, bool exact);
LRESULT item_text(const ListBox& lb, int index, char* out);
LRESULT item_text_length(const ListBox& lb, int index);
// LB_DIR (listbox_dir.cpp): the index of the last name added, LB_ERR when
// none was.
LRESULT add_directory(ListBox& lb, UINT asked, LPCSTR pattern);
// The fixed item height: from the font, then WM_MEASUREITEM for
// LBS_OWNERDRAWFIXED.
void measure_fixed_height(ListBox& lb);
int font_height(HWND hwnd, HFONT font);

// Geometry and scrolling (listbox_layout.cpp).
RECT list_client(const ListBox& lb);
int height_of(const ListBox& lb, int i);
int rows_per_column(const ListBox& lb);
// Item rectangles in client coordinates (outside the client when scrolled off).
RECT item_rect(const ListBox& lb, int i);
// The item at a client point (-1 when the list is empty); *outside is set
// when the point is outside the client area or below the last item.
int item_at(const ListBox& lb, POINT p, bool* outside);
int page_size(const ListBox& lb); // items wholly visible from the top item
void set_top(ListBox& lb, int top);
void make_visible(ListBox& lb, int i);
void update_scroll_bars(ListBox& lb);
void fit_integral_height(ListBox& lb);
void scroll_message(ListBox& lb, bool vertical, WORD code, int pos);

// Painting (listbox_paint.cpp).
void invalidate_all(ListBox& lb);
void invalidate_item(ListBox& lb, int i, UINT action);
void paint_list(ListBox& lb, HDC dc, const RECT& area);

// Selection and input (listbox_select.cpp).
void set_item_selected(ListBox& lb, int i, bool on);
void select_single(ListBox& lb, int i); // -1 for none
void select_range(ListBox& lb, int first, int last, bool on);
void set_caret(ListBox& lb, int i);
void mouse_press(ListBox& lb, POINT p, WPARAM keys, bool double_click);
void mouse_drag(ListBox& lb, POINT p);
void mouse_release(ListBox& lb);
bool key_down(ListBox& lb, WPARAM vk);
void char_typed(ListBox& lb, unsigned char ch);
// Moves the caret (and the selection as the style and keys say) to item i,
// as a navigation key does.
void move_to(ListBox& lb, int i, bool shift, bool ctrl);

} // namespace win::user
