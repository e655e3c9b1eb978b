// TrackPopupMenu and the popups of the menu bar: popup menu windows and
// their modal loop, with cascading submenus, driven by the mouse and the
// keyboard (arrows, Enter, Escape, mnemonics, WM_MENUCHAR), telling the
// owner with the menu messages and the chosen command.
#include "user/menu_state.h"
#include "user/state.h"

#include "win/input.h"

#include <algorithm>
#include <memory>

namespace win {

namespace user {

namespace {

constexpr LRESULT mnc_close = 1;
constexpr LRESULT mnc_execute = 2;
constexpr LRESULT mnc_select = 3;

// A popup item under the pointer opens its submenu after this long.
constexpr UINT submenu_delay = 400;
constexpr UINT_PTR submenu_timer = 0x7FFF0CA2;
// A submenu overlaps its parent's frame, and its first item is level with
// the item that opened it (inside its own frame).
constexpr int submenu_overlap = 3;
constexpr int popup_frame = 3;

bool selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool choosable(const MenuItem& it) {
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}
bool opens(const MenuItem& it) {
    return (it.flags & MF_POPUP) && !(it.flags & (MF_GRAYED | MF_DISABLED)) && find_menu(it.sub);
}

struct Tracker;
Tracker* current = nullptr;

struct Tracker {
    // The open popups, outermost first; each one after the first is the
    // submenu of the item selected in the one before.
    std::vector<std::unique_ptr<OpenPopup>> levels;
    HWND owner = 0;
    UINT flags = 0;
    bool notify = true;
    bool done = false;
    UINT chosen = 0;
    int bar_index = -1; // the bar item whose popup the first level is
    PopupResult result;
    // A popup item waiting for the delay to open its submenu.
    bool hover_pending = false;
    std::size_t hover_level = 0;
    int hover_item = -1;

    Menu* menu_of(const OpenPopup& p) { return find_menu(p.menu); }
    OpenPopup& top() { return *levels.back(); }

    const MenuItem* item(const OpenPopup& p, int index) {
        Menu* m = menu_of(p);
        if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size())
            return nullptr;
        return &m->items[static_cast<std::size_t>(index)];
    }

    void select(OpenPopup& p, int index, bool by_mouse) {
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
        const MenuItem* it = item(p, index);
        if (!notify || !it)
            return;
        UINT f = (it->flags & 0xFFFF & ~MF_HILITE) | MF_HILITE | (by_mouse ? MF_MOUSESELECT : 0);
        UINT id = (it->flags & MF_POPUP) ? static_cast<UINT>(index) : it->id;
        SendMessageA(owner, WM_MENUSELECT, (static_cast<WPARAM>(f & 0xFFFF) << 16) | (id & 0xFFFF),
                     static_cast<LPARAM>(p.menu));
    }

    // Opens a popup window for `menu` at (x, y); the first one takes the
    // capture. A submenu that does not fit on the right goes to the left of
    // `parent_left`.
    bool open_level(HMENU menu, int x, int y, LPARAM init_lparam, int parent_left) {
        if (notify)
            SendMessageA(owner, WM_INITMENUPOPUP, menu, init_lparam);
        if (!find_menu(menu) || !IsWindow(owner))
            return false;
        auto p = std::make_unique<OpenPopup>();
        p->menu = menu;
        p->owner = owner;
        SIZE size = layout_popup(*p);
        if (levels.empty()) {
            if (flags & TPM_RIGHTALIGN)
                x -= size.cx;
            else if (flags & TPM_CENTERALIGN)
                x -= size.cx / 2;
            if (flags & TPM_BOTTOMALIGN)
                y -= size.cy;
            else if (flags & TPM_VCENTERALIGN)
                y -= size.cy / 2;
        }
        State& s = state();
        if (!levels.empty() && x + size.cx > s.screen_cx)
            x = parent_left - size.cx + submenu_overlap;
        x = std::max(0, std::min(x, s.screen_cx - static_cast<int>(size.cx)));
        y = std::max(0, std::min(y, s.screen_cy - static_cast<int>(size.cy)));
        ensure_system_classes();
        p->hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, x, y, size.cx,
                                  size.cy, owner, 0, 0, nullptr);
        if (!p->hwnd)
            return false;
        HWND hwnd = p->hwnd;
        levels.push_back(std::move(p));
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        if (levels.size() == 1)
            SetCapture(hwnd);
        return true;
    }

    // Closes the levels from `k` on (k >= 1; the first one closes with the
    // loop).
    void close_from(std::size_t k) {
        if (hover_pending && hover_level >= k)
            cancel_hover();
        while (levels.size() > k) {
            HWND h = levels.back()->hwnd;
            levels.pop_back();
            DestroyWindow(h);
        }
    }

    void cancel_hover() {
        if (hover_pending && !levels.empty())
            KillTimer(levels.front()->hwnd, submenu_timer);
        hover_pending = false;
    }

    void start_hover(std::size_t level, int index) {
        cancel_hover();
        hover_pending = true;
        hover_level = level;
        hover_item = index;
        SetTimer(levels.front()->hwnd, submenu_timer, submenu_delay, nullptr);
    }

    // Opens the submenu of the item at `index` of `level`, its first item
    // selected when asked (from the keyboard).
    void open_submenu(std::size_t level, int index, bool select_first) {
        cancel_hover();
        close_from(level + 1);
        OpenPopup& p = *levels[level];
        const MenuItem* it = item(p, index);
        if (!it || !opens(*it))
            return;
        select(p, index, !select_first);
        HMENU sub = it->sub;
        RECT wr{};
        GetWindowRect(p.hwnd, &wr);
        POINT top{0, p.rects[static_cast<std::size_t>(index)].top};
        ClientToScreen(p.hwnd, &top);
        if (!open_level(sub, wr.right - submenu_overlap, top.y - popup_frame, MAKELONG(static_cast<WORD>(index), 0),
                        wr.left))
            return;
        if (select_first)
            step(1);
    }

    // The next selectable item of the innermost level, forwards or backwards.
    void step(int dir) {
        OpenPopup& p = top();
        Menu* m = menu_of(p);
        int n = m ? static_cast<int>(m->items.size()) : 0;
        int i = p.selected;
        for (int k = 0; k < n; ++k) {
            i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
            if (selectable(m->items[static_cast<std::size_t>(i)])) {
                select(p, i, false);
                return;
            }
        }
    }

    // Chooses an item: a command ends the loop, a popup item opens.
    void choose(std::size_t level, int index, bool by_key) {
        const MenuItem* it = item(*levels[level], index);
        if (!it)
            return;
        if (it->flags & MF_POPUP) {
            if (by_key)
                open_submenu(level, index, true);
            return;
        }
        if (!choosable(*it))
            return;
        chosen = it->id;
        done = true;
    }

    // The innermost level whose window holds a screen point, or -1.
    int level_at(POINT screen) {
        for (std::size_t k = levels.size(); k-- > 0;) {
            RECT wr{};
            GetWindowRect(levels[k]->hwnd, &wr);
            if (rect_contains(wr, screen))
                return static_cast<int>(k);
        }
        return -1;
    }

    int item_at(const OpenPopup& p, POINT screen) {
        POINT c = screen;
        ScreenToClient(p.hwnd, &c);
        for (std::size_t i = 0; i < p.rects.size(); ++i)
            if (rect_contains(p.rects[i], c))
                return static_cast<int>(i);
        return -1;
    }

    void mnemonic(unsigned char ch) {
        OpenPopup& p = top();
        std::size_t level = levels.size() - 1;
        Menu* m = menu_of(p);
        if (!m)
            return;
        unsigned char key = upper_char(ch);
        std::vector<int> hits;
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (mnemonic_of(m->items[i].text) == key)
                hits.push_back(static_cast<int>(i));
        if (hits.size() == 1) {
            select(p, hits[0], false);
            choose(level, hits[0], true);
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
            select(p, next, false);
            return;
        }
        LRESULT r = SendMessageA(owner, WM_MENUCHAR, (static_cast<WPARAM>(MF_POPUP) << 16) | ch,
                                 static_cast<LPARAM>(p.menu));
        int index = static_cast<int>(r & 0xFFFF);
        switch ((r >> 16) & 0xFFFF) {
        case mnc_close: done = true; break;
        case mnc_execute:
            select(p, index, false);
            choose(level, index, true);
            break;
        case mnc_select: select(p, index, false); break;
        default: MessageBeep(0); break;
        }
    }

    // The pointer over another item of the bar switches to its popup.
    bool bar_switch(POINT screen) {
        if (bar_index < 0)
            return false;
        int i = bar_item_at_point(owner, screen);
        if (i < 0 || i == bar_index)
            return false;
        result.bar_item = i;
        done = true;
        return true;
    }

    // The selectable item under the pointer in `level` (-1 for none); the
    // submenus opened from another item of that level close.
    int point_at(std::size_t level, POINT pt) {
        OpenPopup& p = *levels[level];
        int i = item_at(p, pt);
        const MenuItem* it = item(p, i);
        if (!it || !selectable(*it))
            return -1;
        if (levels.size() > level + 1 && p.selected != i)
            close_from(level + 1);
        return i;
    }

    void mouse_move(POINT pt) {
        int l = level_at(pt);
        if (l < 0) {
            bar_switch(pt);
            return;
        }
        std::size_t level = static_cast<std::size_t>(l);
        OpenPopup& p = *levels[level];
        int i = point_at(level, pt);
        const MenuItem* it = item(p, i);
        if (!it || p.selected == i)
            return;
        select(p, i, true);
        if (opens(*it))
            start_hover(level, i);
        else if (hover_pending && hover_level >= level)
            cancel_hover();
    }

    void press(POINT pt) {
        int l = level_at(pt);
        if (l < 0) {
            // A press outside closes the menu and is eaten; on another item
            // of the bar it opens that one instead.
            if (!bar_switch(pt))
                done = true;
            return;
        }
        std::size_t level = static_cast<std::size_t>(l);
        OpenPopup& p = *levels[level];
        int i = point_at(level, pt);
        const MenuItem* it = item(p, i);
        if (!it)
            return;
        select(p, i, true);
        if (opens(*it) && levels.size() == level + 1)
            open_submenu(level, i, false);
    }

    void release(POINT pt) {
        int l = level_at(pt);
        if (l < 0)
            return;
        std::size_t level = static_cast<std::size_t>(l);
        int i = item_at(*levels[level], pt);
        if (i >= 0)
            choose(level, i, false);
    }

    void key(WPARAM vk, const MSG& m) {
        std::size_t level = levels.size() - 1;
        OpenPopup& p = top();
        const MenuItem* sel = item(p, p.selected);
        switch (vk) {
        case VK_UP: step(-1); break;
        case VK_DOWN: step(1); break;
        case VK_HOME: p.selected = -1; step(1); break;
        case VK_END: p.selected = -1; step(-1); break;
        case VK_RETURN: choose(level, p.selected, true); break;
        case VK_RIGHT:
            if (sel && opens(*sel))
                open_submenu(level, p.selected, true);
            else if (bar_index >= 0) {
                result.bar_step = 1;
                done = true;
            }
            break;
        case VK_LEFT:
            if (level > 0)
                close_from(level);
            else if (bar_index >= 0) {
                result.bar_step = -1;
                done = true;
            }
            break;
        case VK_ESCAPE:
            if (level > 0)
                close_from(level);
            else
                done = true;
            break;
        case VK_MENU:
        case VK_F10: done = true; break;
        default: {
            MSG copy = m;
            TranslateMessage(&copy);
        }
        }
    }

    // Handles one message of the loop; false to pass it on.
    bool handle(const MSG& m) {
        switch (m.message) {
        case WM_MOUSEMOVE: mouse_move(m.pt); return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: press(m.pt); return true;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (m.message == WM_LBUTTONUP || (flags & TPM_RIGHTBUTTON))
                release(m.pt);
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: key(m.wParam, m); return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (m.wParam != '\r' && m.wParam != 27)
                mnemonic(static_cast<unsigned char>(m.wParam));
            return true;
        case WM_TIMER:
            if (m.wParam != submenu_timer || levels.empty() || m.hwnd != levels.front()->hwnd)
                return false;
            KillTimer(m.hwnd, submenu_timer);
            if (hover_pending && hover_level < levels.size() &&
                levels[hover_level]->selected == hover_item) {
                hover_pending = false;
                open_submenu(hover_level, hover_item, false);
            }
            hover_pending = false;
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

    bool alive() {
        if (done || !IsWindow(owner) || levels.empty() || !IsWindow(levels.front()->hwnd))
            return false;
        // A menu destroyed meanwhile closes the levels from it.
        for (std::size_t k = 0; k < levels.size(); ++k)
            if (!find_menu(levels[k]->menu)) {
                if (k == 0)
                    return false;
                close_from(k);
                break;
            }
        return true;
    }

    // Runs the loop from the first popup, at (x, y).
    void run(HMENU menu, int x, int y, LPARAM init_lparam) {
        State& s = state();
        if (!open_level(menu, x, y, init_lparam, x))
            return;
        // A menu waiting on input that never comes is closed; the delay of
        // a submenu still runs first.
        s.modal_waits.push_back(State::ModalWait{nullptr, [this] {
            if (done || hover_pending)
                return false;
            done = true;
            PostMessageA(levels.front()->hwnd, WM_NULL, 0, 0);
            return true;
        }});
        std::size_t depth = s.modal_waits.size();
        while (alive()) {
            MSG m;
            if (!GetMessageA(&m, 0, 0, 0)) {
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            if (!handle(m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        if (s.modal_waits.size() >= depth)
            s.modal_waits.resize(depth - 1);
        cancel_hover();
        if (GetCapture() == levels.front()->hwnd)
            ReleaseCapture();
        close_from(1);
        HWND first = levels.front()->hwnd;
        levels.clear();
        DestroyWindow(first);
    }
};

PopupResult track(const TrackRequest& rq, int bar_index) {
    PopupResult out;
    if (current)
        return out; // one menu at a time
    Tracker t;
    t.owner = rq.owner;
    t.flags = rq.flags;
    t.notify = !(rq.flags & TPM_NONOTIFY);
    t.bar_index = bar_index;
    current = &t;
    t.run(rq.menu, rq.x, rq.y, rq.popup_lparam);
    current = nullptr;
    out = t.result;
    out.chosen = t.chosen;
    return out;
}

} // namespace

OpenPopup* open_popup() { return current && !current->levels.empty() ? current->levels.front().get() : nullptr; }

OpenPopup* open_popup_of(HWND hwnd) {
    if (!current)
        return nullptr;
    for (auto& p : current->levels)
        if (p->hwnd == hwnd)
            return p.get();
    return nullptr;
}

bool open_item_rect(HMENU menu, UINT position, RECT* rect) {
    if (!current)
        return false;
    for (auto& p : current->levels) {
        if (p->menu != menu || position >= p->rects.size())
            continue;
        RECT r = p->rects[position];
        POINT tl{r.left, r.top};
        ClientToScreen(p->hwnd, &tl);
        *rect = rect_offset(r, tl.x - r.left, tl.y - r.top);
        return true;
    }
    return false;
}

void begin_menu_loop(HWND owner, WPARAM enter_wparam, HMENU init_menu) {
    SendMessageA(owner, WM_ENTERMENULOOP, enter_wparam, 0);
    if (IsWindow(owner))
        SendMessageA(owner, WM_INITMENU, init_menu, 0);
}

void end_menu_loop(HWND owner, WPARAM enter_wparam) {
    if (!IsWindow(owner))
        return;
    SendMessageA(owner, WM_MENUSELECT, 0xFFFF0000u, 0);
    if (IsWindow(owner))
        SendMessageA(owner, WM_EXITMENULOOP, enter_wparam, 0);
}

PopupResult track_bar_popup(HMENU menu, int x, int y, HWND owner, int bar_index) {
    return track(TrackRequest{menu, 0, x, y, owner, FALSE, 0, MAKELONG(static_cast<WORD>(bar_index), 0)},
                 bar_index);
}

UINT run_popup(const TrackRequest& rq) {
    if (current)
        return 0;
    bool notify = !(rq.flags & TPM_NONOTIFY);
    if (notify)
        begin_menu_loop(rq.owner, rq.enter_wparam, rq.init_menu ? rq.init_menu : rq.menu);
    UINT chosen = IsWindow(rq.owner) ? track(rq, -1).chosen : 0;
    if (notify)
        end_menu_loop(rq.owner, rq.enter_wparam);
    return chosen;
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
