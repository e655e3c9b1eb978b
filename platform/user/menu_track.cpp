// TrackPopupMenu: a popup menu window and its modal loop, driven by the
// mouse and the keyboard (arrows, Enter, Escape, mnemonics, WM_MENUCHAR),
// telling the owner with the menu messages and the chosen command.
#include "user/menu_state.h"
#include "user/state.h"

#include "win/input.h"

#include <algorithm>

namespace win {

namespace user {

namespace {

OpenPopup* current = nullptr;

constexpr LRESULT mnc_close = 1;
constexpr LRESULT mnc_execute = 2;
constexpr LRESULT mnc_select = 3;

bool selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool choosable(const MenuItem& it) {
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

struct Tracker {
    OpenPopup p;
    bool notify = true;
    bool done = false;
    UINT chosen = 0;

    Menu* menu() { return find_menu(p.menu); }

    void select(int index, bool by_mouse) {
        if (index == p.selected)
            return;
        auto repaint = [&](int i) {
            if (i >= 0 && static_cast<std::size_t>(i) < p.rects.size())
                InvalidateRect(p.hwnd, &p.rects[static_cast<std::size_t>(i)], FALSE);
        };
        repaint(p.selected);
        p.selected = index;
        repaint(index);
        UpdateWindow(p.hwnd);
        Menu* m = menu();
        if (!notify || !m || index < 0)
            return;
        const MenuItem& it = m->items[static_cast<std::size_t>(index)];
        UINT flags = (it.flags & 0xFFFF & ~MF_HILITE) | MF_HILITE | (by_mouse ? MF_MOUSESELECT : 0);
        UINT id = (it.flags & MF_POPUP) ? static_cast<UINT>(index) : it.id;
        SendMessageA(p.owner, WM_MENUSELECT, (static_cast<WPARAM>(flags & 0xFFFF) << 16) | (id & 0xFFFF),
                     static_cast<LPARAM>(p.menu));
    }

    // The next selectable item from the selection, forwards or backwards.
    void step(int dir) {
        Menu* m = menu();
        int n = m ? static_cast<int>(m->items.size()) : 0;
        int i = p.selected;
        for (int k = 0; k < n; ++k) {
            i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
            if (selectable(m->items[static_cast<std::size_t>(i)])) {
                select(i, false);
                return;
            }
        }
    }

    void choose(int index) {
        Menu* m = menu();
        if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size())
            return;
        const MenuItem& it = m->items[static_cast<std::size_t>(index)];
        if (!choosable(it))
            return;
        chosen = it.id;
        done = true;
    }

    int item_at(POINT screen) {
        POINT c = screen;
        ScreenToClient(p.hwnd, &c);
        for (std::size_t i = 0; i < p.rects.size(); ++i)
            if (rect_contains(p.rects[i], c))
                return static_cast<int>(i);
        return -1;
    }

    void mnemonic(unsigned char ch) {
        Menu* m = menu();
        if (!m)
            return;
        unsigned char key = upper_char(ch);
        std::vector<int> hits;
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (mnemonic_of(m->items[i].text) == key)
                hits.push_back(static_cast<int>(i));
        if (hits.size() == 1) {
            select(hits[0], false);
            choose(hits[0]);
            return;
        }
        if (hits.size() > 1) {
            // Several items share the letter: the next of them is selected.
            int next = hits[0];
            for (int h : hits)
                if (h > p.selected) {
                    next = h;
                    break;
                }
            select(next, false);
            return;
        }
        LRESULT r = SendMessageA(p.owner, WM_MENUCHAR, (static_cast<WPARAM>(MF_POPUP) << 16) | ch,
                                 static_cast<LPARAM>(p.menu));
        switch ((r >> 16) & 0xFFFF) {
        case mnc_close: done = true; break;
        case mnc_execute: select(static_cast<int>(r & 0xFFFF), false); choose(static_cast<int>(r & 0xFFFF)); break;
        case mnc_select: select(static_cast<int>(r & 0xFFFF), false); break;
        default: MessageBeep(0); break;
        }
    }

    // Handles one message of the loop; false to pass it on.
    bool handle(const MSG& m, UINT flags) {
        switch (m.message) {
        case WM_MOUSEMOVE: {
            int i = item_at(m.pt);
            if (i >= 0 && selectable(menu()->items[static_cast<std::size_t>(i)]))
                select(i, true);
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: {
            int i = item_at(m.pt);
            if (i < 0)
                done = true; // a press outside closes the menu and is eaten
            else if (selectable(menu()->items[static_cast<std::size_t>(i)]))
                select(i, true);
            return true;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (m.message == WM_RBUTTONUP && !(flags & TPM_RIGHTBUTTON))
                return true;
            int i = item_at(m.pt);
            if (i >= 0)
                choose(i);
            return true;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (m.wParam) {
            case VK_UP: step(-1); break;
            case VK_DOWN: step(1); break;
            case VK_HOME: p.selected = -1; step(1); break;
            case VK_END: p.selected = -1; step(-1); break;
            case VK_RETURN: choose(p.selected); break;
            case VK_ESCAPE: done = true; break;
            case VK_MENU:
            case VK_F10: done = true; break;
            default: {
                MSG copy = m;
                TranslateMessage(&copy);
            }
            }
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (m.wParam != '\r' && m.wParam != 27)
                mnemonic(static_cast<unsigned char>(m.wParam));
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_MOUSEWHEEL:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            return true;
        }
        return false;
    }
};

} // namespace

OpenPopup* open_popup() { return current; }

UINT run_popup(const TrackRequest& rq) {
    State& s = state();
    HMENU menu = rq.menu;
    HWND owner = rq.owner;
    UINT flags = rq.flags;
    int x = rq.x, y = rq.y;
    if (current)
        return 0; // one menu at a time
    Tracker t;
    t.p.menu = menu;
    t.p.owner = owner;
    t.notify = !(flags & TPM_NONOTIFY);
    current = &t.p;
    if (t.notify) {
        SendMessageA(owner, WM_ENTERMENULOOP, rq.enter_wparam, 0);
        SendMessageA(owner, WM_INITMENU, rq.init_menu ? rq.init_menu : menu, 0);
        SendMessageA(owner, WM_INITMENUPOPUP, menu, rq.popup_lparam);
    }
    if (find_menu(menu)) {
        SIZE size = layout_popup(t.p);
        if (flags & TPM_RIGHTALIGN)
            x -= size.cx;
        else if (flags & TPM_CENTERALIGN)
            x -= size.cx / 2;
        if (flags & TPM_BOTTOMALIGN)
            y -= size.cy;
        else if (flags & TPM_VCENTERALIGN)
            y -= size.cy / 2;
        // Kept on the screen.
        x = std::max(0, std::min(x, s.screen_cx - size.cx));
        y = std::max(0, std::min(y, s.screen_cy - size.cy));
        ensure_system_classes();
        t.p.hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, x, y,
                                   size.cx, size.cy, owner, 0, 0, nullptr);
        ShowWindow(t.p.hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(t.p.hwnd);
        SetCapture(t.p.hwnd);
        // A menu waiting on input that never comes is closed.
        s.modal_waits.push_back(State::ModalWait{nullptr, [&t] {
            if (t.done)
                return false;
            t.done = true;
            PostMessageA(t.p.hwnd, WM_NULL, 0, 0);
            return true;
        }});
        std::size_t depth = s.modal_waits.size();
        while (!t.done && IsWindow(t.p.hwnd) && IsWindow(owner) && find_menu(menu)) {
            MSG m;
            if (!GetMessageA(&m, 0, 0, 0)) {
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            if (!t.handle(m, flags)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        if (s.modal_waits.size() >= depth)
            s.modal_waits.resize(depth - 1);
        if (GetCapture() == t.p.hwnd)
            ReleaseCapture();
        DestroyWindow(t.p.hwnd);
    }
    current = nullptr;
    if (t.notify && IsWindow(owner)) {
        SendMessageA(owner, WM_MENUSELECT, 0xFFFF0000u, 0);
        SendMessageA(owner, WM_EXITMENULOOP, rq.enter_wparam, 0);
    }
    return t.chosen;
}

} // namespace user

using namespace user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!checked_menu(menu) || !checked(owner) || open_popup())
        return FALSE;
    UINT chosen = run_popup(TrackRequest{menu, flags, x, y, owner, TRUE, 0, 0});
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

} // namespace win
