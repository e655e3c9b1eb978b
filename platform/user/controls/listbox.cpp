// The LISTBOX control ("ListBox", and "ComboLBox" for the list of a combo
// box): its window procedure and the LB_ messages. Items, layout, painting
// and selection are in the listbox_*.cpp files.
#include "user/controls/listbox_data.h"
#include "user/state.h"

#include "win/dialog_codes.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/rect.h"

#include <algorithm>
#include <memory>

namespace win::user {

namespace {


// Takes the list window's messages and turns them into changes to its ListBox record. listbox_proc
// looks the record up by window handle, passes the LB_ range to list_message and handles the
// window messages itself. The record is made at WM_NCCREATE, gets its style at WM_CREATE and is
// dropped at WM_NCDESTROY; without one, a message gets the default handling. The helpers check
// index and selection mode before they call the shared item, layout and selection functions. Some
// of those calls send messages that can destroy the window, so listbox_proc looks the record up
// again before using it after them.
POINT point_of(LPARAM lparam) {
    // The words are signed: while the mouse is captured, a point can lie left of or above the
    // window, and 0xFFFF must read as -1, not 65535.
    return {static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam))),
            static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam)))};
}

LRESULT set_item_data(ListBox& lb, int index, ULONG_PTR data) {
    // Index -1 sets the value on all items, and succeeds on an empty list too.
    if (index == -1) {
        for (ListItem& it : lb.items)
            it.data = data;
        return LB_OKAY;
    }
    if (!lb.valid(index))
        return LB_ERR;
    lb.items[static_cast<std::size_t>(index)].data = data;
    return LB_OKAY;
}

LRESULT set_cur_sel(ListBox& lb, int index) {
    if (lb.multiple())
        return LB_ERR;
    // Clearing the selection with -1 works but still answers LB_ERR, as LB_SETCURSEL does. An
    // index out of range changes nothing.
    if (index == -1 || !lb.valid(index)) {
        if (index == -1)
            select_single(lb, -1);
        return LB_ERR;
    }
    select_single(lb, index);
    set_caret(lb, index);
    make_visible(lb, index);
    return index;
}

LRESULT set_sel(ListBox& lb, bool on, int index) {
    if (!lb.multiple())
        return LB_ERR;
    // Index -1 means the whole list, and leaves anchor and caret where they are.
    if (index == -1) {
        select_range(lb, 0, lb.count() - 1, on);
        return LB_OKAY;
    }
    if (!lb.valid(index))
        return LB_ERR;
    set_item_selected(lb, index, on);
    // Selecting also moves the anchor, so a later shift-extended range starts here. Deselecting
    // moves neither anchor, caret nor view.
    if (on) {
        lb.anchor = index;
        set_caret(lb, index);
        make_visible(lb, index);
    }
    return LB_OKAY;
}

LRESULT selected_items(const ListBox& lb, int max, int* out) {
    if (!lb.multiple())
        return LB_ERR;
    if (!out || max < 0)
        return LB_ERR;
    int n = 0;
    // Stops at max entries, so out needs room for no more than that. The indexes come out in
    // ascending order.
    for (int i = 0; i < lb.count() && n < max; ++i)
        if (lb.items[static_cast<std::size_t>(i)].selected)
            out[n++] = i;
    return n;
}

LRESULT select_string(ListBox& lb, int start, LPARAM text) {
    LRESULT i = find_item(lb, start, text, false);
    if (i == LB_ERR)
        return LB_ERR;
    int k = static_cast<int>(i);
    // With multiple selection the found item joins those already selected; otherwise it replaces
    // the selection.
    if (lb.multiple())
        set_item_selected(lb, k, true);
    else
        select_single(lb, k);
    set_caret(lb, k);
    make_visible(lb, k);
    return i;
}

LRESULT set_item_height(ListBox& lb, int index, int height) {
    if (height <= 0 || height > 255)
        return LB_ERR;
    // With variable heights the index names the one item to change; otherwise it is ignored and
    // the height applies to the whole list.
    if (lb.variable()) {
        if (!lb.valid(index))
            return LB_ERR;
        lb.items[static_cast<std::size_t>(index)].height = height;
    } else {
        lb.item_height = height;
        fit_integral_height(lb);
    }
    if (ListBox* again = listbox_of(lb.self)) {
        again->top = std::clamp(again->top, 0, std::max(0, again->count() - 1));
        update_scroll_bars(*again);
        invalidate_all(*again);
    }
    return LB_OKAY;
}

LRESULT item_rectangle(const ListBox& lb, int index, RECT* out) {
    // Index 0 is accepted for an empty list, so a caller can ask where the first item would go.
    if (!out || (!lb.valid(index) && !(index == 0 && lb.count() == 0)))
        return LB_ERR;
    *out = item_rect(lb, index);
    // The rectangle is handed back unclipped; the answer tells whether some part of it lies in the
    // client area.
    RECT c = list_client(lb), hit{};
    return IntersectRect(&hit, out, &c) ? 1 : 0;
}

void set_font(ListBox& lb, HFONT font, bool redraw) {
    lb.font = font;
    // Owner-drawn lists keep their item height, since it is the owner's choice and not the font's.
    if (!lb.owner_drawn())
        lb.item_height = font_height(lb.self, font);
    fit_integral_height(lb);
    if (ListBox* again = listbox_of(lb.self)) {
        update_scroll_bars(*again);
        if (redraw)
            invalidate_all(*again);
    }
}

void set_focus_state(ListBox& lb, bool on) {
    lb.focused = on;
    invalidate_item(lb, lb.count() ? lb.caret : 0, ODA_FOCUS);
    // Losing the focus ends a drag. The flag is cleared before ReleaseCapture, which sends
    // WM_CAPTURECHANGED back to this window.
    if (!on && lb.tracking) {
        lb.tracking = false;
        if (GetCapture() == lb.self)
            ReleaseCapture();
    }
    // Sent last, after the record is up to date, because the parent's handler can call back into
    // the list. A combo's list sends no focus notifications.
    if (!lb.combo)
        notify(lb, on ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// The message carries 16 bits of position, so 70000 would arrive as 4464; during a drag the full
// value comes from nTrackPos. If that is 0 the high word is used, and if it is negative as a
// signed number, the bar's current position. Codes other than the thumb's give 0.
int thumb_position(HWND hwnd, bool vertical, WPARAM wparam) {
    if (LOWORD(wparam) != SB_THUMBTRACK && LOWORD(wparam) != SB_THUMBPOSITION)
        return 0;
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &si) && LOWORD(wparam) == SB_THUMBTRACK && si.nTrackPos)
        return si.nTrackPos;
    return static_cast<short>(HIWORD(wparam)) >= 0 ? HIWORD(wparam) : si.nPos;
}

LRESULT list_message(ListBox& lb, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Narrowing by way of a signed type keeps -1 as -1 for the messages that give it a meaning.
    // Some messages use wparam as a count, a width or a flag instead.
    int index = static_cast<int>(static_cast<std::intptr_t>(wparam));
    switch (msg) {
    case LB_ADDSTRING: return add_item(lb, lparam);
    case LB_INSERTSTRING: return insert_item(lb, index, lparam);
    case LB_DELETESTRING: return delete_item(lb, index);
    case LB_RESETCONTENT: reset_content(lb); return LB_OKAY;
    case LB_GETCOUNT: return lb.count();
    case LB_GETTEXT: return item_text(lb, index, reinterpret_cast<char*>(lparam));
    case LB_GETTEXTLEN: return item_text_length(lb, index);
    case LB_SETITEMDATA: return set_item_data(lb, index, static_cast<ULONG_PTR>(lparam));
    case LB_GETITEMDATA:
        return lb.valid(index) ? static_cast<LRESULT>(lb.items[static_cast<std::size_t>(index)].data) : LB_ERR;
    case LB_SETCURSEL: return set_cur_sel(lb, index);
    case LB_GETCURSEL:
        // A multiple-selection list has no single current item, so it answers with the caret.
        if (lb.multiple())
            return lb.count() ? lb.caret : LB_ERR;
        return lb.selected >= 0 ? lb.selected : LB_ERR;
    case LB_SETSEL: return set_sel(lb, wparam != 0, static_cast<int>(lparam));
    case LB_GETSEL: return lb.valid(index) ? (lb.is_selected(index) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        if (!lb.multiple())
            return LB_ERR;
        return std::count_if(lb.items.begin(), lb.items.end(), [](const ListItem& it) { return it.selected; });
    case LB_GETSELITEMS: return selected_items(lb, index, reinterpret_cast<int*>(lparam));
    case LB_SELITEMRANGE: {
        if (!lb.multiple())
            return LB_ERR;
        int first = LOWORD(static_cast<std::uintptr_t>(lparam)), last = HIWORD(static_cast<std::uintptr_t>(lparam));
        // The two ends may come in either order; wparam says whether to select or deselect.
        select_range(lb, std::min(first, last), std::max(first, last), wparam != 0);
        return LB_OKAY;
    }
    case LB_SELITEMRANGEEX: {
        if (!lb.multiple())
            return LB_ERR;
        int first = index, last = static_cast<int>(lparam);
        // Here the order of the ends carries the choice: 2 to 5 selects items 2 through 5, while 5
        // to 2 deselects the same items.
        if (last >= first)
            select_range(lb, first, last, true);
        else
            select_range(lb, last, first, false);
        return LB_OKAY;
    }
    case LB_SETANCHORINDEX:
        if (!lb.valid(index))
            return LB_ERR;
        lb.anchor = index;
        return LB_OKAY;
    case LB_GETANCHORINDEX: return lb.anchor;
    case LB_FINDSTRING: return find_item(lb, index, lparam, false);
    case LB_FINDSTRINGEXACT: return find_item(lb, index, lparam, true);
    case LB_SELECTSTRING: return select_string(lb, index, lparam);
    case LB_SETTOPINDEX:
        if (!lb.valid(index) && !(index == 0 && lb.count() == 0))
            return LB_ERR;
        set_top(lb, index);
        return LB_OKAY;
    case LB_GETTOPINDEX: return lb.top;
    case LB_SETCARETINDEX:
        if (!lb.valid(index))
            return LB_ERR;
        set_caret(lb, index);
        make_visible(lb, index);
        return LB_OKAY;
    case LB_GETCARETINDEX: return lb.count() ? lb.caret : LB_ERR;
    case LB_GETITEMRECT: return item_rectangle(lb, index, reinterpret_cast<RECT*>(lparam));
    case LB_ITEMFROMPOINT: {
        bool outside = true;
        int i = item_at(lb, point_of(lparam), &outside);
        // The low word holds the item and the high word is 1 for a point outside. An empty list's
        // -1 becomes 0, since a negative index doesn't fit in the word.
        return MAKELONG(static_cast<WORD>(std::max(i, 0)), outside ? 1 : 0);
    }
    case LB_SETITEMHEIGHT: return set_item_height(lb, index, LOWORD(static_cast<std::uintptr_t>(lparam)));
    case LB_GETITEMHEIGHT:
        if (lb.variable())
            return lb.valid(index) ? height_of(lb, index) : LB_ERR;
        return lb.item_height;
    case LB_SETCOLUMNWIDTH:
        if (index <= 0)
            return LB_ERR;
        lb.column_width = index;
        update_scroll_bars(lb);
        invalidate_all(lb);
        return LB_OKAY;
    case LB_SETHORIZONTALEXTENT:
        lb.extent = std::max(0, index);
        // A smaller extent can leave the scroll position past the new end, so it is pulled back
        // before the bars are updated.
        lb.hpos = std::clamp(lb.hpos, 0, lb.extent);
        update_scroll_bars(lb);
        invalidate_all(lb);
        return 0;
    case LB_GETHORIZONTALEXTENT: return lb.extent;
    case LB_SETTABSTOPS: return TRUE; // tabs expand every 8 average characters
    case LB_DIR: return add_directory(lb, static_cast<UINT>(wparam), reinterpret_cast<LPCSTR>(lparam));
    default: return LB_ERR;
    }
}

} // namespace

ListBox* listbox_of(HWND hwnd) { return control_record<ListBox>(hwnd); }

ListOwner list_owner(const ListBox& lb) {
    if (lb.combo && IsWindow(lb.combo)) // the combo passes them on to its parent
        return {lb.combo, ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(lb.combo)), lb.combo};
    HWND parent = GetParent(lb.self);
    return {parent ? parent : lb.self, ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(lb.self)), lb.self};
}

void notify(const ListBox& lb, WORD code) {
    // A combo's list reports to the combo, not to its window parent, but under the list's own
    // control ID.
    HWND to = lb.combo ? lb.combo : GetParent(lb.self);
    if (!to)
        return;
    SendMessageA(to, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(lb.self)), code),
                 static_cast<LPARAM>(lb.self));
}

LRESULT listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // The record is stored before the default handling runs, so that messages sent from there on
    // find it.
    if (msg == WM_NCCREATE) {
        auto lb = std::make_unique<ListBox>();
        lb->self = hwnd;
        set_control_record(hwnd, std::move(lb), "ListBox");
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    ListBox* lb = listbox_of(hwnd);
    if (!lb)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    // Unknown numbers inside this range answer LB_ERR and never reach DefWindowProcA.
    if (msg >= LB_ADDSTRING && msg <= LB_ITEMFROMPOINT)
        return list_message(*lb, msg, wparam, lparam);
    switch (msg) {
    case WM_CREATE:
        // The style as it is now: a subclass may have changed it meanwhile.
        lb->style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        // Multi-column lists scroll sideways, so the stored style drops the vertical bar; the
        // window's own style isn't changed here.
        if (lb->style & LBS_MULTICOLUMN)
            lb->style &= ~WS_VSCROLL;
        // Comes after the style is stored, because the owner-draw tests read it.
        measure_fixed_height(*lb);
        return 0;
    case WM_DESTROY:
        // WM_DELETEITEM for every item while the owner is still there.
        reset_content(*lb);
        break;
    case WM_NCDESTROY:
        drop_control_state(hwnd);
        break;
    case WM_SIZE:
        // Fitting to whole items can resize the window and so send a nested WM_SIZE.
        fit_integral_height(*lb);
        if ((lb = listbox_of(hwnd))) {
            update_scroll_bars(*lb);
            invalidate_all(*lb);
        }
        return 0;
    case WM_ERASEBKGND:
        // Asked by the system (shown, uncovered): all of it is painted.
        lb->paint_all = true;
        // Tells the system that the background is dealt with, so it doesn't erase it before the
        // items are painted.
        return 1;
    case WM_PAINT:
        // A caller that passes its own DC gets the whole client area, without BeginPaint and its
        // update region.
        if (wparam) {
            RECT c = list_client(*lb);
            paint_list(*lb, static_cast<HDC>(wparam), c);
        } else {
            PAINTSTRUCT ps;
            // BeginPaint can send WM_ERASEBKGND, which sets paint_all before paint_list runs.
            // EndPaint follows even if the record is gone, to match it.
            HDC dc = BeginPaint(hwnd, &ps);
            if ((lb = listbox_of(hwnd)))
                paint_list(*lb, dc, ps.rcPaint);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_SETFOCUS: set_focus_state(*lb, true); return 0;
    case WM_KILLFOCUS: set_focus_state(*lb, false); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: mouse_press(*lb, point_of(lparam), wparam, msg == WM_LBUTTONDBLCLK); return 0;
    case WM_MOUSEMOVE: mouse_drag(*lb, point_of(lparam)); return 0;
    case WM_LBUTTONUP: mouse_release(*lb); return 0;
    case WM_CAPTURECHANGED: lb->tracking = false; return 0;
    case WM_MOUSEWHEEL: {
        // A notch moves three items, or three columns when multi-column: a delta of -240 is -2
        // notches and adds 6 to top, or 60 with 10 rows per column. A delta smaller than one notch
        // divides to 0.
        int notches = static_cast<short>(HIWORD(wparam)) / WHEEL_DELTA;
        set_top(*lb, lb->top - 3 * notches * (lb->multi_column() ? rows_per_column(*lb) : 1));
        return 0;
    }
    case WM_KEYDOWN:
        // Keys that key_down doesn't use go on to the default handling.
        if (key_down(*lb, wparam))
            return 0;
        break;
    case WM_CHAR: char_typed(*lb, static_cast<unsigned char>(wparam)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        bool vertical = msg == WM_VSCROLL;
        scroll_message(*lb, vertical, LOWORD(wparam), thumb_position(hwnd, vertical, wparam));
        return 0;
    }
    case WM_SETFONT: set_font(*lb, static_cast<HFONT>(wparam), LOWORD(static_cast<std::uintptr_t>(lparam)) != 0); return 0;
    case WM_GETFONT: return static_cast<LRESULT>(lb->font);
    case WM_ENABLE: invalidate_all(*lb); return 0;
    case WM_SETREDRAW: {
        // The default handling switches drawing on or off first. Once it is on again, bars and
        // items are refreshed to show what changed in the meantime.
        LRESULT r = DefWindowProcA(hwnd, msg, wparam, lparam);
        if (wparam && (lb = listbox_of(hwnd))) {
            update_scroll_bars(*lb);
            invalidate_all(*lb);
        }
        return r;
    }
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
