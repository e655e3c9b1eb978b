// The COMBOBOX control: a selection field (CBS_DROPDOWNLIST) or an edit
// child, id 1001 (CBS_DROPDOWN, CBS_SIMPLE), over a list ("ComboLBox") that
// drops down under it or, for CBS_SIMPLE, always shows below: its window
// procedure, focus and notifications (the CB_ messages are in
// combobox_messages.cpp). A dropping combo is as high as its field: the height it is given (at creation or by
// SetWindowPos) is that of the field and the dropped list together.
#include "user/controls/combobox_data.h"
#include "user/controls/listbox_data.h"
#include "user/state.h"

#include "win/dialog_codes.h"
#include "win/edit.h"
#include "win/gdi.h"
#include "win/owner_draw.h"

#include <algorithm>
#include <memory>

namespace win::user {

namespace {


// The combo put a text into its edit. The edit paints at once, maybe before
// the windows under it whose paint is due: it paints again after them.
void repaint_edit_after(ComboBox& cb) {
    // Ends the quiet span that show_selection and WM_SETTEXT open just before they send the text;
    // both reach this only after looking the record up again.
    cb.quiet_edit = false;
    InvalidateRect(cb.edit, nullptr, FALSE);
}

// Reads cb.style, not the window's own style: WM_NCCREATE takes the scroll bits off the window,
// and create puts them back into cb.style only. LBS_NOINTEGRALHEIGHT stops the list rounding its
// own height, as drop_list does that sum itself.
DWORD list_style_of(const ComboBox& cb) {
    return LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT |
           mapped_style(cb.style, {{WS_VSCROLL, WS_VSCROLL},
                                   {WS_HSCROLL, WS_HSCROLL},
                                   {CBS_SORT, LBS_SORT},
                                   {CBS_HASSTRINGS, LBS_HASSTRINGS},
                                   {CBS_OWNERDRAWFIXED, LBS_OWNERDRAWFIXED},
                                   {CBS_OWNERDRAWVARIABLE, LBS_OWNERDRAWVARIABLE},
                                   {CBS_DISABLENOSCROLL, LBS_DISABLENOSCROLL}});
}

// The selection field's height: the font's, or the owner's WM_MEASUREITEM
// with item -1.
void measure_field(ComboBox& cb) {
    // Set before the owner is asked: it goes out as the proposed itemHeight and stays in force if
    // the owner gives 0. A font 16 high makes it 18.
    cb.field_item_height = font_height(cb.self, cb.font) + 2;
    if (!cb.owner_drawn())
        return;
    RECT c{};
    GetClientRect(cb.self, &c);
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(cb.self)), static_cast<UINT>(-1),
                         static_cast<UINT>(c.right), static_cast<UINT>(cb.field_item_height), 0};
    // The owner's handler runs inside SendMessageA and may destroy the combo, so the handle is
    // kept and the record is looked up again before it is written.
    HWND self = cb.self;
    SendMessageA(GetParent(self), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    // A height of 0 is ignored and a large one is capped: an answer of 300 is stored as 255.
    if (ComboBox* again = combo_of(self); again && mi.itemHeight > 0)
        again->field_item_height = static_cast<int>(std::min<UINT>(mi.itemHeight, 255));
}

// Answers WM_CREATE: -1 makes the window's creation fail, 0 lets it go on. Each step that sends
// messages is followed by a new look-up, since the record may have gone meanwhile.
LRESULT create(ComboBox& cb, const CREATESTRUCTA* cs) {
    HWND self = cb.self;
    cb.style = static_cast<DWORD>(GetWindowLongA(self, GWL_STYLE)) | cb.scroll_style;
    // The full height asked for has to be kept here, because combo_fit_height then changes the
    // window's own height.
    cb.drop_height = cs ? cs->cy : 0;
    measure_field(cb);
    ComboBox* c = combo_of(self);
    if (!c)
        return -1;
    // The edit first: it is the first child a search of the children finds.
    if (c->type() != CBS_DROPDOWNLIST && (!create_combo_edit(*c) || !(c = combo_of(self))))
        return -1;
    DWORD ls = list_style_of(*c);
    HWND list;
    // A dropping list is a pop-up, so the combo's small client area does not clip it. Either kind
    // gets the combo's handle as its creation parameter, which combo_list_proc stores in lb->combo
    // to find its way back.
    if (c->drops())
        list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER | ls, 0, 0,
                               100, 100, self, 0, 0, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(self)));
    else
        list = CreateWindowExA(0, "ComboLBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ls, 0, 0, 100, 100, self,
                               static_cast<HMENU>(COMBO_LIST_ID), 0,
                               reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(self)));
    if (!(c = combo_of(self)) || !list)
        return -1;
    c->list = list;
    combo_fit_height(*c);
    if ((c = combo_of(self)))
        combo_layout(*c);
    return 0;
}

LRESULT set_font(ComboBox& cb, WPARAM wparam, LPARAM lparam) {
    HWND self = cb.self;
    cb.font = static_cast<HFONT>(wparam);
    // An owner-drawn combo keeps the height its owner gave; the owner is not asked again for a new
    // font.
    if (!cb.owner_drawn())
        cb.field_item_height = font_height(self, cb.font) + 2;
    SendMessageA(cb.list, WM_SETFONT, wparam, FALSE);
    if (cb.edit)
        SendMessageA(cb.edit, WM_SETFONT, wparam, FALSE);
    // The field may now be higher or lower, so the window is fitted first and the parts are then
    // placed in it.
    if (ComboBox* c = combo_of(self)) {
        combo_fit_height(*c);
        if ((c = combo_of(self)))
            combo_layout(*c);
    }
    if (LOWORD(static_cast<std::uintptr_t>(lparam)))
        InvalidateRect(self, nullptr, TRUE);
    return 0;
}

} // namespace

void combo_focus_in(ComboBox& cb) {
    if (cb.focused)
        return;
    cb.focused = true;
    InvalidateRect(cb.self, nullptr, FALSE);
    combo_notify(cb, CBN_SETFOCUS);
}

// Focus passing between the combo, its edit and its list does not count as leaving. The tests for
// a non-zero `to` matter when a part is missing: without them, focus going to no window (0) would
// equal an absent edit (0) and CBN_KILLFOCUS would not be sent.
void combo_focus_out(ComboBox& cb, HWND to) {
    if (!cb.focused || to == cb.self || (to && to == cb.edit) || (to && to == cb.list))
        return;
    HWND self = cb.self;
    // Closed while the combo still counts as focused, so CBN_CLOSEUP and CBN_SELENDCANCEL reach
    // the parent before CBN_KILLFOCUS.
    close_list(cb, false);
    ComboBox* c = combo_of(self);
    if (!c)
        return;
    c->focused = false;
    InvalidateRect(self, nullptr, FALSE);
    combo_notify(*c, CBN_KILLFOCUS);
}

namespace {

void press(ComboBox& cb, POINT p) {
    HWND self = cb.self;
    HWND target = cb.edit ? cb.edit : self;
    if (GetFocus() != target)
        SetFocus(target);
    ComboBox* c = combo_of(self);
    if (!c || !c->drops())
        return;
    RECT b = button_rect(*c);
    bool on_button = p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
    // Without an edit the whole field acts as the button.
    if (!on_button && c->edit)
        return; // the edit's own click
    if (c->dropped) {
        close_list(*c, false);
        return;
    }
    // drop_list gives the mouse to the list, so the release of this very press arrives there.
    // combo_list_proc sees the flag and leaves the list open when that release falls outside it.
    c->button_down = true;
    drop_list(*c);
}

} // namespace

// The record lasts until WM_NCDESTROY. Code that has sent a message or a notification calls this
// again with a saved handle instead of trusting its old reference.
ComboBox* combo_of(HWND hwnd) { return control_record<ComboBox>(hwnd); }

// Sent, not posted: the parent's handler has run, and may have destroyed the combo, by the time
// this returns. Control 5 with CBN_SELCHANGE (1) gives a wparam of 0x00010005.
void combo_notify(const ComboBox& cb, WORD code) {
    HWND parent = GetParent(cb.self);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(cb.self)), code),
                     static_cast<LPARAM>(cb.self));
}

int combo_selection(const ComboBox& cb) {
    ListBox* lb = listbox_of(cb.list);
    return lb && lb->valid(lb->selected) ? lb->selected : -1;
}

std::string list_item_text(HWND list, int index) {
    LRESULT n = index >= 0 ? SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) : 0;
    if (n <= 0)
        return {};
    // LB_GETTEXT also writes a terminating null, hence the extra byte, cut off again below. For
    // "Red" the length is 3, the buffer 4 and the result 3.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    LRESULT got = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? std::min(static_cast<std::size_t>(got), static_cast<std::size_t>(n)) : 0);
    return text;
}

void show_selection(ComboBox& cb) {
    if (!cb.edit) {
        InvalidateRect(cb.self, nullptr, FALSE);
        return;
    }
    // With nothing selected the text is "", which clears the edit.
    std::string text = list_item_text(cb.list, combo_selection(cb));
    HWND self = cb.self;
    cb.quiet_edit = true;
    SetWindowTextA(cb.edit, text.c_str());
    if (ComboBox* c = combo_of(self)) {
        repaint_edit_after(*c);
        if (c->focused)
            SendMessageA(c->edit, EM_SETSEL, 0, -1);
    }
}

void commit_selection(ComboBox& cb) {
    int sel = combo_selection(cb);
    if (sel == cb.committed)
        return;
    // Stored before anyone is told, so a nested call finds no difference and sends nothing twice.
    // With 2 committed and 4 selected, 4 is stored, shown and then notified; a second call returns
    // at once.
    cb.committed = sel;
    HWND self = cb.self;
    // The field is updated first, so a parent that reads the edit's text while handling
    // CBN_SELCHANGE gets the new choice.
    show_selection(cb);
    if (ComboBox* c = combo_of(self))
        combo_notify(*c, CBN_SELCHANGE);
}

LRESULT combobox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        auto cb = std::make_unique<ComboBox>();
        cb->self = hwnd;
        // The scroll bars asked of a combo are its list's, never its own.
        const DWORD st = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        cb->scroll_style = st & (WS_VSCROLL | WS_HSCROLL);
        if (cb->scroll_style)
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(st & ~cb->scroll_style));
        // Ownership of the record passes on here; the local pointer is empty afterwards.
        set_control_record(hwnd, std::move(cb), "ComboBox");
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no record and get the
    // default handling.
    ComboBox* cb = combo_of(hwnd);
    if (!cb)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    if (msg >= CB_GETEDITSEL && msg <= CB_SETDROPPEDWIDTH)
        return combo_message(*cb, msg, wparam, lparam);
    switch (msg) {
    case WM_CREATE: return create(*cb, reinterpret_cast<const CREATESTRUCTA*>(lparam));
    case WM_DESTROY: {
        close_list(*cb, false);
        if ((cb = combo_of(hwnd)) && cb->drops() && IsWindow(cb->list))
            DestroyWindow(cb->list); // a pop-up: not one of the combo's children
        break;
    }
    case WM_NCDESTROY: drop_control_state(hwnd); break;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lparam);
        // A height set from outside is remembered as the total and replaced by the field's. With
        // 200 asked for and a field of 24, the window becomes 24 high and drop_list has 176 left
        // for the list. The combo's own resizing is let through, or it would overwrite
        // drop_height.
        if (cb->drops() && wp && !(wp->flags & SWP_NOSIZE) && !cb->resizing) {
            cb->drop_height = wp->cy;
            wp->cy = field_height(*cb);
        }
        break;
    }
    case WM_SIZE:
        combo_layout(*cb);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // A device context passed in wparam belongs to the sender, so BeginPaint and EndPaint are
        // used only when there is none.
        HDC dc = wparam ? static_cast<HDC>(wparam) : BeginPaint(hwnd, &ps);
        if ((cb = combo_of(hwnd)))
            paint_combo(*cb, dc);
        if (!wparam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        // The edit holds the focus for the combo. The WM_KILLFOCUS this causes names the edit, and
        // combo_focus_out ignores it.
        if (cb->edit) {
            SetFocus(cb->edit);
            return 0;
        }
        combo_focus_in(*cb);
        return 0;
    case WM_KILLFOCUS: combo_focus_out(*cb, static_cast<HWND>(wparam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The casts to short keep the sign: 0xFFFF is -1, not 65535.
        press(*cb, {static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam))),
                    static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam)))});
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (combo_key(*cb, msg, wparam))
            return 0;
        break;
    case WM_CHAR:
        if (!cb->edit) {
            // Enter and Escape (27) are keys for combo_key, not characters to search the list for.
            // Any other character may move the selection, which is committed at once, even in an
            // open list.
            if (ListBox* lb = listbox_of(cb->list); lb && wparam != '\r' && wparam != 27) {
                char_typed(*lb, static_cast<unsigned char>(wparam));
                if ((cb = combo_of(hwnd)))
                    commit_selection(*cb);
            }
            return 0;
        }
        break;
    // An open list asks for all keys, so that in a dialog Enter and Escape close the list instead
    // of pressing the dialog's default or cancel button.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (cb->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT: return set_font(*cb, wparam, lparam);
    case WM_GETFONT: return static_cast<LRESULT>(cb->font);
    case WM_ENABLE:
        if (cb->edit)
            EnableWindow(cb->edit, wparam != 0);
        if (!wparam)
            close_list(*cb, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT:
        if (cb->edit) {
            // The program's text, not the user's: no CBN_EDIT* for it.
            cb->quiet_edit = true;
            LRESULT r = SendMessageA(cb->edit, msg, wparam, lparam);
            if ((cb = combo_of(hwnd)))
                repaint_edit_after(*cb);
            return r;
        }
        if (lparam) {
            // Without an edit, setting the text means choosing the item with exactly that text,
            // searched from the top (-1). If there is none, CB_ERR is returned and the selection
            // stays.
            LRESULT i = SendMessageA(cb->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam);
            if (i == LB_ERR)
                return CB_ERR;
            combo_set_cur_sel(*cb, static_cast<WPARAM>(i));
        }
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return combo_get_text(*cb, msg, wparam, lparam);
    case WM_COMMAND:
        // The list is another possible sender of WM_COMMAND, so the handle is compared; what
        // edit_notification declines goes to the default procedure.
        if (cb->edit && lparam == static_cast<LPARAM>(cb->edit) && edit_notification(*cb, HIWORD(wparam)))
            return 0;
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        // The parts' colours and the list's owner drawing are the parent's.
        if (HWND parent = GetParent(hwnd))
            return SendMessageA(parent, msg, wparam, lparam);
        break;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win::user
