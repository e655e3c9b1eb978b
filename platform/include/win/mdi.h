// The multiple-document interface: the MDI client window (class
// "MDIClient") inside a frame window, its child windows, and the default
// procedures of frames and children.
#pragma once

#include "win/user.h"

namespace win {

// The creation data of an MDI client (CREATESTRUCTA::lpCreateParams): the
// menu that lists the children, and the control id of the first child.
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

// WM_MDICREATE's data. The child's CREATESTRUCTA::lpCreateParams points to
// it, so that its window procedure finds lParam at WM_NCCREATE.
struct MDICREATESTRUCTA {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};

// Client style: the children get the styles given, not the standard set.
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

// WM_MDITILE (and WM_MDICASCADE) options.
constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;

constexpr UINT WM_MDIREFRESHMENU = 0x0234;

// The window list of the window menu shows this many children.
constexpr int MDI_WINDOW_LIST_MAX = 9;

// For the frame window: the default processing, with its MDI client (0 for
// none: DefWindowProcA). The commands of the window list activate their
// child; the system commands of a maximised child's menu go to it.
LRESULT DefFrameProcA(HWND hwnd, HWND client, UINT msg, WPARAM wparam, LPARAM lparam);
// For an MDI child: the default processing (activation, maximised state,
// system commands inside the client, the window list and frame caption).
LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Ctrl+F4 closes the active child, Ctrl+F6 and Ctrl+Tab go to the next one
// (with Shift the previous one), as WM_SYSCOMMAND to the active child.
// TRUE when the message was such a key and was sent.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);
// WM_MDICREATE to `parent` (the MDI client) with these values.
HWND CreateMDIWindowA(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                      HWND parent, HINSTANCE instance, LPARAM lparam);
// Lines up the minimised children of `parent` from its bottom left corner;
// answers the height of one row of them (0 when none is minimised).
UINT ArrangeIconicWindows(HWND parent);

} // namespace win
