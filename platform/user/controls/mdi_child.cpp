// MDI children: their creation through the client (WM_MDICREATE,
// CreateMDIWindowA, CreateWindowExA with WS_EX_MDICHILD), DefMDIChildProcA
// and the keys of TranslateMDISysAccel.
#include "user/controls/mdi_state.h"
#include "user/state.h"

#include "win/last_error.h"

namespace win {

namespace user {

namespace {

// The creation data of the CreateWindowExA call made here, which goes the
// plain way.
const MDICREATESTRUCTA* own_create = nullptr;

// Used when the client lacks MDIS_ALLCHILDSTYLES: the caller then keeps only its minimise,
// maximise and scroll bar bits and gets these besides. As WS_VISIBLE is among them, such a child
// is shown even if the caller left it out.
constexpr DWORD standard_child_styles =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;

// The maximised rectangle is the client area grown by the child's own frame, so left and top
// usually come out negative and the frame lies outside the visible part of the client.
void min_max_info(HWND hwnd, MINMAXINFO* mmi) {
    if (!mmi)
        return;
    RECT r = mdi_maximized_rect(hwnd);
    mmi->ptMaxSize = {r.right - r.left, r.bottom - r.top};
    mmi->ptMaxPosition = {r.left, r.top};
}

} // namespace

// Makes the child hidden and in its normal state, then shows it in the state asked for. Answers 0
// when the client has no record, when creation fails, or when the child was destroyed by a message
// sent while it was being shown.
HWND mdi_create_child(HWND client, const MDICREATESTRUCTA& cs, DWORD ex_style) {
    MdiClient* c = mdi_client(client);
    if (!c)
        return 0;
    DWORD client_style = static_cast<DWORD>(GetWindowLongA(client, GWL_STYLE));
    DWORD style = (client_style & MDIS_ALLCHILDSTYLES)
                      ? cs.style
                      : (cs.style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL)) |
                            standard_child_styles;
    style = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP;
    bool visible = (style & WS_VISIBLE) != 0;
    bool minimized = (style & WS_MINIMIZE) != 0;
    // A new child comes maximised while another one is.
    bool maximized = !minimized && ((style & WS_MAXIMIZE) ||
                                    (visible && c->maximized && (style & WS_MAXIMIZEBOX)));
    // Counted before the new child exists, so this is its index from zero. It picks both the step
    // of the staircase and the id: with a first_id of 100 and two children present, the third gets
    // 102.
    int n = static_cast<int>(mdi_children(client).size());
    POINT pos{};
    SIZE size{};
    mdi_default_position(client, n, 0, &pos, &size);
    // The x value alone decides for the pair: with x at CW_USEDEFAULT the caller's y is ignored.
    // In the same way cx decides for cy.
    int x = cs.x == CW_USEDEFAULT ? pos.x : cs.x;
    int y = cs.x == CW_USEDEFAULT ? pos.y : cs.y;
    int cx = cs.cx == CW_USEDEFAULT ? size.cx : cs.cx;
    int cy = cs.cx == CW_USEDEFAULT ? size.cy : cs.cy;
    UINT id = c->first_id + static_cast<UINT>(n);

    const MDICREATESTRUCTA* outer = own_create;
    // mdi_create_from_window knows the inner call by this pointer and lets it through, otherwise
    // the creation would come back here without end. The outer value is put back afterwards
    // because a child may create another one while handling its own creation.
    own_create = &cs;
    HWND hwnd = CreateWindowExA(ex_style | WS_EX_MDICHILD, cs.szClass, cs.szTitle,
                                style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE), x, y, cx, cy, client,
                                static_cast<HMENU>(id), cs.hOwner,
                                const_cast<MDICREATESTRUCTA*>(&cs));
    own_create = outer;
    if (!hwnd)
        return 0;
    // The list does not look at visibility, so a child that stays hidden is entered too.
    mdi_refresh_window_menu(client);
    if (!visible || !IsWindow(hwnd))
        return IsWindow(hwnd) ? hwnd : 0;
    if (minimized)
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    else if (maximized)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else
        ShowWindow(hwnd, SW_SHOW);
    // The record is looked up again, since showing a window sends messages that may destroy the
    // client.
    if (IsWindow(hwnd) && !minimized && (c = mdi_client(client)) && c->active != hwnd)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return IsWindow(hwnd) ? hwnd : 0;
}

// False means the call is not one for an MDI client and *out is untouched. True means it has been
// dealt with, and *out may still be 0 if the creation failed.
bool mdi_create_from_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                            int y, int cx, int cy, HWND parent, HINSTANCE instance, LPVOID param,
                            HWND* out) {
    if (!(ex_style & WS_EX_MDICHILD) || (own_create && param == own_create) || !mdi_client(parent))
        return false;
    // The caller's param travels in lParam of this structure; the new window's creation parameter
    // is the address of the structure itself.
    MDICREATESTRUCTA cs{class_name, title, instance, x, y, cx, cy, style,
                        reinterpret_cast<LPARAM>(param)};
    *out = mdi_create_child(parent, cs, ex_style);
    return true;
}

} // namespace user

using namespace user;

HWND CreateMDIWindowA(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                      HWND parent, HINSTANCE instance, LPARAM lparam) {
    if (!mdi_client(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    MDICREATESTRUCTA cs{class_name, title, instance, x, y, cx, cy, style, lparam};
    return static_cast<HWND>(SendMessageA(parent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
}

// A window whose parent has no client record is treated as an ordinary one. Cases that end in
// break go on to DefWindowProcA as well.
LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = find(hwnd);
    MdiClient* c = mdi_client_of(hwnd);
    if (!w || !c)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    HWND client = w->parent;
    switch (msg) {
    case WM_SETTEXT: {
        // The text is stored first, because the window list and the frame's caption read it back
        // from the child.
        LRESULT r = DefWindowProcA(hwnd, msg, wparam, lparam);
        mdi_refresh_window_menu(client);
        if ((c = mdi_client(client)) && c->maximized == hwnd)
            mdi_update_frame_text(client);
        return r;
    }
    case WM_GETMINMAXINFO:
        min_max_info(hwnd, reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
    case WM_CHILDACTIVATE:
        mdi_child_activated(client, hwnd);
        return 0;
    case WM_SETFOCUS:
        if (c->active != hwnd)
            mdi_child_activated(client, hwnd);
        return 0;
    case WM_CLOSE:
        // The client destroys the child, so that activation, ids and menus are settled while the
        // window still exists.
        SendMessageA(client, WM_MDIDESTROY, hwnd, 0);
        return 0;
    case WM_SIZE:
        mdi_child_sized(client, hwnd, wparam);
        break;
    case WM_NCLBUTTONDOWN:
        // A press on the frame of a child behind brings it forward first.
        if (c->active != hwnd)
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Bringing it forward sends messages, and one of them may have destroyed the child.
        if (!IsWindow(hwnd))
            return 0;
        break;
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
            // A maximised child stays fitted to the client, so moving and sizing end here.
            if (c->maximized == hwnd)
                return 0;
            break;
        case SC_MAXIMIZE:
            // Maximising the maximised child maximises the frame.
            if (c->maximized == hwnd)
                return SendMessageA(c->frame, WM_SYSCOMMAND, wparam, lparam);
            break;
        case SC_NEXTWINDOW: SendMessageA(client, WM_MDINEXT, 0, 0); return 0;
        case SC_PREVWINDOW: SendMessageA(client, WM_MDINEXT, 0, 1); return 0;
        }
        break;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// TRUE tells the message loop that the key has been used up. Only key presses with Ctrl held
// count, and only while an enabled child is active.
BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    MdiClient* c = mdi_client(client);
    if (!c || !c->active || !IsWindowEnabled(c->active))
        return FALSE;
    if (!(GetKeyState(VK_CONTROL) & 0x8000))
        return FALSE;
    WPARAM cmd = 0;
    switch (msg->wParam) {
    case VK_F6:
    case VK_TAB: cmd = (GetKeyState(VK_SHIFT) & 0x8000) ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    case VK_F4:
        // For a class without a close command Ctrl+F4 is left untranslated, and the caller may
        // dispatch it as a normal key.
        if (Window* w = find(c->active); w && (w->cls->style & CS_NOCLOSE))
            return FALSE;
        cmd = SC_CLOSE;
        break;
    default: return FALSE;
    }
    SendMessageA(c->active, WM_SYSCOMMAND, cmd, msg->wParam);
    return TRUE;
}

} // namespace win
