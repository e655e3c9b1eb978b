// The drop-down list of a combo box. It opens under the combo (above it when
// the screen ends first) after CBN_DROPDOWN, takes the mouse while it shows,
// follows the pointer, and closes on a release over an item, Enter, F4 or
// Alt+Up/Down (the choice holds), on Escape or a press anywhere else (the
// choice is dropped). Closing sends CBN_CLOSEUP, then CBN_SELENDOK or
// CBN_SELENDCANCEL, then CBN_SELCHANGE when the selection is not the one the
// parent was last told of. Keys that move in an open list send CBN_SELCHANGE
// at once.
#include "user/controls/combobox_data.h"
#include "user/controls/listbox_data.h"

#include "win/input.h"

#include <algorithm>

namespace win::user {

LRESULT listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

namespace {

POINT point_of(LPARAM lparam) {
    return {static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam))),
            static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam)))};
}

bool in_client(HWND hwnd, POINT p) {
    RECT c{};
    GetClientRect(hwnd, &c);
    return p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
}

// The list's own selection follows the pointer while it is open.
void hover(ListBox& lb, POINT p) {
    if (!in_client(lb.self, p) || lb.count() == 0)
        return;
    int i = item_at(lb, p, nullptr);
    select_single(lb, i);
    set_caret(lb, i);
}

// A key that moves in the list, as the list itself takes it.
bool navigation_key(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT: return true;
    default: return false;
    }
}

void move_in_list(ComboBox& cb, WPARAM vk) {
    ListBox* lb = listbox_of(cb.list);
    if (!lb)
        return;
    if (lb->count() > 0 && lb->selected < 0 && vk == VK_DOWN) {
        move_to(*lb, 0, false, false); // from nothing, Down goes to the first
    } else {
        if (vk == VK_LEFT)
            vk = VK_UP;
        if (vk == VK_RIGHT)
            vk = VK_DOWN;
        key_down(*lb, vk);
    }
    if (ComboBox* again = combo_of(cb.self))
        commit_selection(*again);
}

// A press on the dropped list's own scroll bar scrolls it (the bar's loop
// runs until the release); the list keeps the mouse afterwards.
bool scroll_bar_press(ComboBox& cb, HWND list, POINT client) {
    POINT screen = client;
    ClientToScreen(list, &screen);
    LPARAM at = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    LRESULT hit = SendMessageA(list, WM_NCHITTEST, 0, at);
    if (hit != HTVSCROLL && hit != HTHSCROLL)
        return false;
    HWND combo = cb.self;
    cb.bar_tracking = true;
    DefWindowProcA(list, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), at);
    ComboBox* c = combo_of(combo);
    if (!c)
        return true;
    c->bar_tracking = false;
    if (c->dropped && IsWindow(list) && GetCapture() != list)
        SetCapture(list);
    return true;
}

void toggle(ComboBox& cb) {
    if (cb.dropped)
        close_list(cb, true);
    else
        drop_list(cb);
}

} // namespace

void drop_list(ComboBox& cb) {
    if (cb.dropped || !cb.drops() || !IsWindow(cb.list))
        return;
    HWND self = cb.self;
    combo_notify(cb, CBN_DROPDOWN); // the parent may still resize the combo
    ComboBox* c = combo_of(self);
    ListBox* lb = c ? listbox_of(c->list) : nullptr;
    if (!c || !lb || c->dropped)
        return;
    c->committed = combo_selection(*c);
    RECT w{};
    GetWindowRect(self, &w);
    int ih = std::max(1, lb->item_height);
    int height = std::max(c->drop_height - (w.bottom - w.top), ih + 2);
    if (!(c->style & CBS_NOINTEGRALHEIGHT) && !lb->variable()) {
        int items = std::max(1, lb->count());
        height = std::min(height, items * ih + 2);
        height = std::max(ih, (height - 2) / ih * ih) + 2;
    }
    int width = std::max(static_cast<int>(w.right - w.left), c->dropped_width);
    int y = w.bottom;
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && w.top - height >= 0)
        y = w.top - height;
    c->dropped = true;
    SetWindowPos(c->list, HWND_TOPMOST, w.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if ((lb = listbox_of(c->list)) && lb->selected >= 0)
        make_visible(*lb, lb->selected);
    SetCapture(c->list);
    InvalidateRect(self, nullptr, FALSE);
}

void close_list(ComboBox& cb, bool ok) {
    if (!cb.dropped)
        return;
    HWND self = cb.self, list = cb.list;
    cb.dropped = false;
    cb.button_down = false;
    if (ListBox* lb = listbox_of(list))
        lb->tracking = false;
    if (GetCapture() == list)
        ReleaseCapture();
    ShowWindow(list, SW_HIDE);
    InvalidateRect(self, nullptr, FALSE);
    combo_notify(cb, CBN_CLOSEUP);
    ComboBox* c = combo_of(self);
    if (!c)
        return;
    if (!ok) {
        // The pointer's choice is dropped: back to what the parent knows.
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c->committed), 0);
        if (ListBox* lb = listbox_of(list))
            notify(*lb, LBN_SELCANCEL); // to the combo, for a subclass of it
        if (!(c = combo_of(self)))
            return;
    }
    combo_notify(*c, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if ((c = combo_of(self)))
        commit_selection(*c);
}

bool combo_key(ComboBox& cb, UINT msg, WPARAM vk) {
    bool alt = msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    if ((vk == VK_DOWN || vk == VK_UP) && alt) {
        if (cb.drops())
            toggle(cb);
        return true;
    }
    if (msg == WM_SYSKEYDOWN)
        return false;
    if (vk == VK_F4) {
        if (cb.drops() && !cb.extended_ui)
            toggle(cb);
        return true;
    }
    if (cb.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        close_list(cb, vk == VK_RETURN);
        return true;
    }
    if (vk == VK_DOWN && cb.extended_ui && cb.drops() && !cb.dropped) {
        drop_list(cb);
        return true;
    }
    if (!navigation_key(vk))
        return false;
    // With an edit, Left and Right belong to the edit.
    if (cb.edit && (vk == VK_LEFT || vk == VK_RIGHT || (!cb.dropped && (vk == VK_HOME || vk == VK_END))))
        return false;
    move_in_list(cb, vk);
    return true;
}

// The combo's list: a list box whose mouse, while it is dropped, opens and
// closes the combo, and whose choices in a simple combo tell the combo.
LRESULT combo_list_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        LRESULT r = listbox_proc(hwnd, msg, wparam, lparam);
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
        if (ListBox* lb = listbox_of(hwnd); lb && cs)
            lb->combo = static_cast<HWND>(reinterpret_cast<std::uintptr_t>(cs->lpCreateParams));
        return r;
    }
    ListBox* lb = listbox_of(hwnd);
    ComboBox* cb = lb ? combo_of(lb->combo) : nullptr;
    if (!lb || !cb)
        return listbox_proc(hwnd, msg, wparam, lparam);
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    if (cb->dropped) {
        POINT p = point_of(lparam);
        switch (msg) {
        case WM_MOUSEMOVE: hover(*lb, p); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (in_client(hwnd, p)) {
                hover(*lb, p);
                return 0;
            }
            if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
                if (scroll_bar_press(*cb, hwnd, p))
                    return 0;
            }
            // A press anywhere else closes the list and drops the choice
            // (the drop button included: it does not open it again).
            close_list(*cb, false);
            return 0;
        case WM_LBUTTONUP: {
            bool held = cb->button_down;
            if (held) {
                cb->button_down = false;
                InvalidateRect(cb->self, nullptr, FALSE);
            }
            if (in_client(hwnd, p) && lb->count() > 0) {
                hover(*lb, p);
                close_list(*cb, true);
            } else if (!held) {
                close_list(*cb, false);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Someone else took the mouse.
            if (static_cast<HWND>(lparam) != hwnd && !cb->bar_tracking)
                close_list(*cb, false);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR: return SendMessageA(cb->self, msg, wparam, lparam);
        default: break;
        }
        return listbox_proc(hwnd, msg, wparam, lparam);
    }
    // The list of a simple combo: a list box whose choices tell the combo.
    HWND combo = cb->self;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(cb->edit ? cb->edit : combo);
        LRESULT r = listbox_proc(hwnd, msg, wparam, lparam);
        if (msg == WM_LBUTTONDBLCLK && (cb = combo_of(combo)))
            combo_notify(*cb, CBN_DBLCLK);
        return r;
    }
    case WM_LBUTTONUP: {
        LRESULT r = listbox_proc(hwnd, msg, wparam, lparam);
        if ((cb = combo_of(combo)))
            commit_selection(*cb);
        return r;
    }
    default: return listbox_proc(hwnd, msg, wparam, lparam);
    }
}

} // namespace win::user
