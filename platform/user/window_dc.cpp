// DCs of windows: the visible part of a window on the virtual screen (its
// rectangle cut by its ancestors, by the siblings above it and, with
// WS_CLIPCHILDREN, by its children), handed to GDI as a surface DC.
#include "user/state.h"

#include "win/gdi_surface.h"

#include <algorithm>
#include <unordered_map>

namespace win {

namespace user {

namespace {

// Works out which parts of a window show on the screen and hands out surface DCs limited to them.
// visible_rects starts with one rectangle and cuts it down, and make_dc turns the remaining list
// into a DC. Two maps track the DCs: this one holds those that ReleaseDC frees, with window 0 for
// the whole screen, and own_dcs holds those that last until release_dcs_of. free_window calls
// release_dcs_of while a window is being destroyed, so neither map keeps DCs for it.
std::unordered_map<HDC, HWND>& dcs() {
    static std::unordered_map<HDC, HWND> m;
    return m;
}

// The own client DC of each window of a CS_OWNDC class: made once, moved to
// the window's current visible part at each GetDC or BeginPaint, keeping the
// state the window gave it; ReleaseDC leaves it.
std::unordered_map<HWND, HDC>& own_dcs() {
    static std::unordered_map<HWND, HDC> m;
    return m;
}

bool is_own_dc(HDC dc) {
    for (auto& [h, d] : own_dcs())
        if (d == dc)
            return true;
    return false;
}

// Keeps the overlap of each rectangle with r and drops empty ones; an empty list means nothing is
// visible.
void intersect_all(std::vector<RECT>& list, const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& a : list) {
        RECT x = rect_intersect(a, r);
        if (!rect_empty(x))
            out.push_back(x);
    }
    list = std::move(out);
}

// Cuts b out of each rectangle, leaving up to four pieces that do not overlap: full-width strips
// above and below, then left and right pieces as high as the cut. {0,0,100,100} less {20,30,60,70}
// gives {0,0,100,30}, {0,70,100,100}, {0,30,20,70} and {60,30,100,70}. A rectangle wholly covered
// by b disappears.
void subtract_all(std::vector<RECT>& list, const RECT& b) {
    if (rect_empty(b))
        return;
    std::vector<RECT> out;
    for (const RECT& a : list) {
        RECT x = rect_intersect(a, b);
        if (rect_empty(x)) {
            out.push_back(a);
            continue;
        }
        if (a.top < x.top)
            out.push_back({a.left, a.top, a.right, x.top});
        if (x.bottom < a.bottom)
            out.push_back({a.left, x.bottom, a.right, a.bottom});
        if (a.left < x.left)
            out.push_back({a.left, x.top, x.left, x.bottom});
        if (x.right < a.right)
            out.push_back({x.right, x.top, a.right, x.bottom});
    }
    list = std::move(out);
}

HDC make_dc(Window* w, bool client, const RECT* clip_screen) {
    std::vector<RECT> vis = visible_rects(w, client);
    if (clip_screen)
        intersect_all(vis, *clip_screen);
    RECT base = client ? client_rect_on_screen(w) : window_rect_on_screen(w);
    if (w->hwnd == state().desktop)
        base = w->window;
    // Only client DCs are kept per window; a whole-window DC of a CS_OWNDC class is an ordinary
    // one.
    bool own = client && w->cls && (w->cls->style & CS_OWNDC);
    if (own) {
        auto it = own_dcs().find(w->hwnd);
        // The existing DC is moved to the new origin and visible part. If that fails, a new DC is
        // made below and takes its place in the map, which is why `vis` is not moved from here.
        if (it != own_dcs().end() && set_surface_dc_area(it->second, POINT{base.left, base.top}, vis))
            return it->second;
    }
    HDC dc = create_surface_dc(&virtual_screen(), POINT{base.left, base.top}, std::move(vis), w->hwnd);
    if (dc && own)
        own_dcs()[w->hwnd] = dc;
    else if (dc)
        dcs()[dc] = w->hwnd;
    return dc;
}

} // namespace

// The rectangles are in screen coordinates and do not overlap, because they all come from cutting
// a single one.
std::vector<RECT> visible_rects(const Window* w, bool client) {
    State& s = state();
    if (!really_visible(w))
        return {};
    bool is_desktop = w->hwnd == s.desktop;
    RECT base = is_desktop ? w->window : client ? client_rect_on_screen(w) : window_rect_on_screen(w);
    std::vector<RECT> list{base};
    intersect_all(list, RECT{0, 0, s.screen_cx, s.screen_cy});
    // The desktop loses only the areas of its visible children and returns early, as the ancestor
    // and sibling steps do not apply to it.
    if (is_desktop) {
        for (HWND c : w->children)
            if (Window* cw = find(c); cw && (cw->style & WS_VISIBLE))
                subtract_all(list, window_rect_on_screen(cw));
        return list;
    }
    // Each ancestor shows its children only inside its client area. The desktop is left out
    // because the screen rectangle was applied above.
    for (const Window* a = find(w->parent); a && a->hwnd != s.desktop; a = find(a->parent))
        intersect_all(list, client_rect_on_screen(a));
    // Siblings of the ancestors count too: a window lying over the parent also hides this one.
    for (const Window* x = w; x && x->hwnd != s.desktop; x = find(x->parent)) {
        const Window* p = find(x->parent);
        if (!p)
            break;
        // A child without WS_CLIPSIBLINGS is not cut by its own siblings, but the walk still goes
        // on to its parent.
        if (!is_top_level(x) && !(x->style & WS_CLIPSIBLINGS))
            continue;
        for (HWND sib : p->children) {
            // The children list runs from the top of the z-order down, so only the entries before
            // this window cover it.
            if (sib == x->hwnd)
                break;
            if (Window* sw = find(sib); sw && (sw->style & WS_VISIBLE))
                subtract_all(list, window_rect_on_screen(sw));
        }
    }
    if (w->style & WS_CLIPCHILDREN)
        for (HWND c : w->children)
            if (Window* cw = find(c); cw && (cw->style & WS_VISIBLE))
                subtract_all(list, window_rect_on_screen(cw));
    return list;
}

HDC paint_dc(Window* w, RECT client_clip) {
    POINT o = client_origin_on_screen(w);
    if (w->hwnd == state().desktop)
        o = {0, 0};
    // The clip arrives in client coordinates. With the client origin at (100,50), {0,0,20,10}
    // becomes {100,50,120,60}.
    RECT clip = rect_offset(client_clip, o.x, o.y);
    return make_dc(w, true, &clip);
}

void release_window_dc(HDC dc) {
    // Own DCs are not in this map, so for them, as for an unknown handle, nothing happens.
    if (dcs().erase(dc))
        release_surface_dc(dc);
}

void release_dcs_of(HWND hwnd) {
    auto own = own_dcs().find(hwnd);
    if (own != own_dcs().end()) {
        release_surface_dc(own->second);
        own_dcs().erase(own);
    }
    // Handles are gathered first because release_window_dc erases from the map being walked.
    std::vector<HDC> gone;
    for (auto& [dc, h] : dcs())
        if (h == hwnd)
            gone.push_back(dc);
    for (HDC dc : gone)
        release_window_dc(dc);
}

} // namespace user

using namespace user;

HDC GetDC(HWND hwnd) {
    Window* w = hwnd ? checked(hwnd) : desktop();
    if (!w)
        return 0;
    // Unlike a DC for the desktop window, this one is not cut by the top-level windows.
    // GetWindowDC with a null handle does use the desktop window and its cuts.
    if (!hwnd) {
        // The screen: all of it.
        HDC dc = create_surface_dc(&virtual_screen(), POINT{0, 0},
                                   {RECT{0, 0, state().screen_cx, state().screen_cy}}, 0);
        if (dc)
            dcs()[dc] = 0;
        return dc;
    }
    return make_dc(w, true, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    Window* w = hwnd ? checked(hwnd) : desktop();
    if (!w)
        return 0;
    return make_dc(w, false, nullptr);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    (void)clip;
    // DCX_WINDOW is tested first and so wins over DCX_CACHE.
    if (flags & DCX_WINDOW)
        return GetWindowDC(hwnd);
    Window* w = hwnd ? checked(hwnd) : nullptr;
    if (w && (flags & DCX_CACHE)) {
        // A cache DC even for a window with its own.
        HDC dc = create_surface_dc(&virtual_screen(), client_origin_on_screen(w), visible_rects(w, true), hwnd);
        if (dc)
            dcs()[dc] = hwnd;
        return dc;
    }
    return GetDC(hwnd);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    (void)hwnd;
    // The release of an own DC reports success but leaves the DC and its state for the next GetDC.
    if (is_own_dc(dc))
        return 1;
    if (!dcs().count(dc))
        return 0;
    release_window_dc(dc);
    return 1;
}

} // namespace win
