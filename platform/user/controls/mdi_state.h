// The MDI client's records, shared by the client, frame and child code.
// Private to platform/user.
#pragma once

#include "win/mdi.h"
#include "win/menu.h"

#include <string>
#include <vector>

namespace win::user {

struct MdiClient {
    HWND client = 0;
    HWND frame = 0;       // the client's parent
    HMENU window_menu = 0; // where the window list goes (0: none)
    UINT first_id = 0;    // the control id of the first child
    HWND active = 0;      // the active child
    HWND maximized = 0;   // the maximised child, whose decorations are on the frame's bar
    std::string frame_title; // the frame's caption without the maximised child's title
    HMENU decorated = 0;  // the frame menu holding the maximised child's items
    bool listed = false;  // the window list (and its separator) is in the window menu
    std::vector<HWND> gone; // children whose leaving was already handled
};

// The record of an MDI client window; nullptr for any other window.
MdiClient* mdi_client(HWND client);
// The record of the client that holds a child; nullptr when the parent is
// no MDI client.
MdiClient* mdi_client_of(HWND child);

// The children of the client in z-order (top first), without those being
// destroyed. Every function below looks the record up again after the
// messages it sends, so they take the client's handle.
std::vector<HWND> mdi_children(HWND client);
// The child after `from` in z-order (wrapping) or, backwards, the last one,
// among the visible and enabled children other than `from`; 0 for none.
// `skip_style` leaves out children with that style (WS_MINIMIZE).
HWND mdi_next_child(HWND client, HWND from, bool forward, DWORD skip_style = 0);

// Creates an MDI child with WM_MDICREATE's rules (styles, id, default
// position, maximised state, activation); 0 on failure.
HWND mdi_create_child(HWND client, const MDICREATESTRUCTA& cs, DWORD ex_style);
// CreateWindowExA with WS_EX_MDICHILD under an MDI client comes here;
// answers false to let CreateWindowExA go on (another parent, or the
// client's own call).
bool mdi_create_from_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                            int y, int cx, int cy, HWND parent, HINSTANCE instance, LPVOID param,
                            HWND* out);

// Activation: the messages of the child leaving and the child coming
// (WM_NCACTIVATE, WM_MDIACTIVATE, the focus); `child` may be 0.
void mdi_child_activated(HWND client, HWND child);
// Activates a child as WM_MDIACTIVATE does: a maximised active child hands
// its state to the new one.
void mdi_switch_to(HWND client, HWND child);
// A child leaves the client (destroyed): the next one is activated, the ids
// and the window list are renumbered.
void mdi_child_leaving(HWND client, HWND child);
// WM_SIZE of a child: the maximised state, the frame's bar and caption
// follow; a minimised active child hands the activation on.
void mdi_child_sized(HWND client, HWND child, WPARAM type);

// The maximised child's rectangle in the client (its frame outside).
RECT mdi_maximized_rect(HWND child);
// Puts the maximised child's system menu and buttons on the frame's bar,
// or takes them off.
void mdi_decorate_menu(HWND client);
void mdi_undecorate_menu(HWND client);
// The frame's caption: its own title, and " - [child]" while one is
// maximised.
void mdi_update_frame_text(HWND client);
// The window list of the window menu, rebuilt from the children.
void mdi_refresh_window_menu(HWND client);
void mdi_remove_window_list(HWND client);

// WM_MDITILE, WM_MDICASCADE.
BOOL mdi_tile(HWND client, WPARAM how);
BOOL mdi_cascade(HWND client, WPARAM how);
// The default position and size of the n-th child (from 0), `reserved`
// pixels kept free at the bottom.
void mdi_default_position(HWND client, int n, int reserved, POINT* pos, SIZE* size);

} // namespace win::user
