// The MDI frame: DefFrameProcA, the maximised child's system menu and
// buttons on the frame's menu bar, the frame's caption, and the window list
// of the window menu.
#include "user/controls/control_text.h"
#include "user/controls/mdi_state.h"
#include "user/state.h"

#include <algorithm>
#include <utility>

namespace win {

namespace user {

namespace {

// Matches the three buttons only: a bitmap item with one of their commands. The child's system
// menu is a popup without a command id, so mdi_undecorate_menu tests for it separately.
bool is_decoration(HMENU menu, int pos) {
    UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || !(state & MF_BITMAP))
        return false;
    UINT id = GetMenuItemID(menu, pos);
    return id == SC_MINIMIZE || id == SC_RESTORE || id == SC_CLOSE;
}

// The children that the window list shows, by id.
std::vector<std::pair<UINT, HWND>> listed_children(HWND client, const MdiClient& c) {
    std::vector<std::pair<UINT, HWND>> out;
    for (HWND h : mdi_children(client)) {
        UINT id = static_cast<UINT>(GetWindowLongA(h, GWL_ID));
        // Children with ids beyond the range get no entry in the menu, though they can still be
        // activated in other ways.
        if (id >= c.first_id && id < c.first_id + MDI_WINDOW_LIST_MAX)
            out.emplace_back(id, h);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Does nothing without a maximised child or a menu bar, or when this bar already carries the
// buttons, so it may be called repeatedly.
void mdi_decorate_menu(HWND client) {
    MdiClient* c = mdi_client(client);
    if (!c || !c->maximized || !IsWindow(c->maximized))
        return;
    HMENU menu = GetMenu(c->frame);
    if (!menu || c->decorated == menu)
        return;
    if (c->decorated)
        mdi_undecorate_menu(client);
    HWND child = c->maximized;
    DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    if (style & WS_SYSMENU) {
        if (HMENU sys = GetSystemMenu(child, FALSE)) {
            // Goes in at position 0, which is where mdi_undecorate_menu looks for it. A child
            // without WS_SYSMENU gets the buttons alone.
            InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys,
                        reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(HBMMENU_SYSTEM)));
            // The item draws the child's icon.
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_DATA;
            info.dwItemData = child;
            SetMenuItemInfoA(menu, 0, TRUE, &info);
        }
    }
    auto button = [&](WPARAM cmd, HBITMAP glyph, bool grayed) {
        AppendMenuA(menu, MF_BITMAP | MF_RIGHTJUSTIFY | (grayed ? MF_GRAYED : 0), cmd,
                    reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(glyph)));
    };
    // The buttons are appended at the end of the bar, which lets them be taken off again from the
    // last item backwards.
    button(SC_MINIMIZE, HBMMENU_MBAR_MINIMIZE, !(style & WS_MINIMIZEBOX));
    button(SC_RESTORE, HBMMENU_MBAR_RESTORE, false);
    button(SC_CLOSE, HBMMENU_MBAR_CLOSE, false);
    if ((c = mdi_client(client)))
        c->decorated = menu;
    DrawMenuBar(c ? c->frame : 0);
}

void mdi_undecorate_menu(HWND client) {
    MdiClient* c = mdi_client(client);
    if (!c || !c->decorated)
        return;
    // The record is cleared first, so a second call does nothing, even when the menu has been
    // destroyed meanwhile.
    HMENU menu = std::exchange(c->decorated, 0);
    if (!IsMenu(menu))
        return;
    UINT first = GetMenuState(menu, 0, MF_BYPOSITION);
    // RemoveMenu, unlike DeleteMenu, only detaches the popup, which is still the child's system
    // menu.
    if (first != static_cast<UINT>(-1) && (first & MF_BITMAP) && (first & MF_POPUP))
        RemoveMenu(menu, 0, MF_BYPOSITION);
    // Stops at the first item that is not one of the buttons, so the application's items before
    // them stay.
    for (int pos = GetMenuItemCount(menu) - 1; pos >= 0 && is_decoration(menu, pos); --pos)
        RemoveMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    // A frame on its way out is not redrawn.
    if (Window* f = find(c->frame); f && !f->destroying && GetMenu(c->frame) == menu)
        DrawMenuBar(c->frame);
}

// With a frame title of "Editor" and a maximised child called "a.txt" the caption reads "Editor -
// [a.txt]"; without a maximised child it is the frame title alone.
void mdi_update_frame_text(HWND client) {
    MdiClient* c = mdi_client(client);
    Window* f = c ? find(c->frame) : nullptr;
    if (!f || f->destroying)
        return;
    std::string text = c->frame_title;
    if (c->maximized && IsWindow(c->maximized))
        text += " - [" + window_text(c->maximized) + "]";
    // Goes straight to DefWindowProcA: sent as a message it could reach DefFrameProcA, which would
    // store the combined text as the new frame title.
    DefWindowProcA(c->frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void mdi_remove_window_list(HWND client) {
    MdiClient* c = mdi_client(client);
    if (!c || !c->listed)
        return;
    c->listed = false;
    HMENU menu = c->window_menu;
    if (!IsMenu(menu))
        return;
    // Runs from the end, because removing an item moves those after it and would make a forward
    // loop skip some.
    for (int pos = GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
        UINT id = GetMenuItemID(menu, pos);
        if (id != static_cast<UINT>(-1) && id >= c->first_id && id < c->first_id + MDI_WINDOW_LIST_MAX)
            RemoveMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    }
    // The separator that came before the list.
    int last = GetMenuItemCount(menu) - 1;
    if (last >= 0 && (GetMenuState(menu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
        RemoveMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
}

// Rebuilds the list from nothing, so it suits any change of children, titles or the active child.
// Without children to list no separator is added either.
void mdi_refresh_window_menu(HWND client) {
    mdi_remove_window_list(client);
    MdiClient* c = mdi_client(client);
    if (!c || !IsMenu(c->window_menu))
        return;
    auto list = listed_children(client, *c);
    if (list.empty())
        return;
    AppendMenuA(c->window_menu, MF_SEPARATOR, 0, nullptr);
    for (auto [id, h] : list) {
        // The number counts from first_id: with 100 as the first, the child with id 102 shows as
        // 3. The ampersand makes the digit its access key.
        std::string text = "&" + std::to_string(id - c->first_id + 1) + " " + window_text(h);
        // The child's id serves as the command id, and DefFrameProcA finds the child by it when
        // the item is chosen.
        AppendMenuA(c->window_menu, MF_STRING | (h == c->active ? MF_CHECKED : 0), id, text.c_str());
    }
    c->listed = true;
}

} // namespace user

using namespace user;

// The frame's procedure passes its unhandled messages here along with its client; without a client
// record they get the default treatment.
LRESULT DefFrameProcA(HWND hwnd, HWND client, UINT msg, WPARAM wparam, LPARAM lparam) {
    MdiClient* c = mdi_client(client);
    if (!c)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
    case WM_COMMAND: {
        UINT id = LOWORD(wparam);
        if (id >= c->first_id && id < c->first_id + MDI_WINDOW_LIST_MAX) {
            for (HWND h : mdi_children(client))
                if (static_cast<UINT>(GetWindowLongA(h, GWL_ID)) == id) {
                    SendMessageA(client, WM_MDIACTIVATE, h, 0);
                    return 0;
                }
            // An id in the range that no child has falls through to the default.
            break;
        }
        // The commands of the maximised child's system menu and buttons.
        if (id >= 0xF000 && c->maximized && IsWindow(c->maximized))
            return SendMessageA(c->maximized, WM_SYSCOMMAND, id, lparam);
        break;
    }
    // The client passes this on to its active child, whose caption then changes along with the
    // frame's; the frame itself is left to the default.
    case WM_NCACTIVATE: SendMessageA(client, WM_NCACTIVATE, wparam, lparam); break;
    case WM_SYSCOMMAND:
        // Alt+minus opens the active child's system menu (on the bar when
        // the child is maximised).
        if ((wparam & 0xFFF0) == SC_KEYMENU && lparam == '-' && c->active && IsWindow(c->active) &&
            c->active != c->maximized)
            return SendMessageA(c->active, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        break;
    case WM_SETTEXT:
        // Only the bare title is stored, so that the child's part can be added or dropped later. A
        // null text counts as empty.
        c->frame_title = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
        mdi_update_frame_text(client);
        return TRUE;
    case WM_SETFOCUS:
        // The client in turn hands the focus to its active child.
        SetFocus(client);
        return 0;
    case WM_SIZE:
        // The client fills the whole client area of the frame; a frame with bars of its own has to
        // place the client itself and not pass WM_SIZE on.
        MoveWindow(client, 0, 0, LOWORD(static_cast<std::uintptr_t>(lparam)),
                   HIWORD(static_cast<std::uintptr_t>(lparam)), TRUE);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace win
