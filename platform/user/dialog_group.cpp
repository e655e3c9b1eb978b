// Groups of controls as dialog keyboards walk them: a group runs from a
// child with WS_GROUP to the child before the next one with WS_GROUP (the
// first child starts a group whatever its style).
#include "win/dialog_codes.h"
#include "win/user.h"

#include <vector>

namespace win {

namespace {

DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }

} // namespace

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog) || (control && (!IsWindow(control) || GetParent(control) != dialog)))
        return 0;
    HWND first_child = GetWindow(dialog, GW_CHILD);
    if (!first_child)
        return 0;
    if (!control)
        control = first_child;
    // The group of `control`: back to its WS_GROUP child, on to the next.
    HWND start = control;
    while (!(style_of(start) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    std::vector<HWND> group;
    for (HWND h = start; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != start && (style_of(h) & WS_GROUP))
            break;
        group.push_back(h);
    }
    std::size_t at = 0;
    while (at < group.size() && group[at] != control)
        ++at;
    std::size_t n = group.size();
    for (std::size_t step = 1; step < n; ++step) {
        HWND h = group[previous ? (at + n - step) % n : (at + step) % n];
        DWORD st = style_of(h);
        if ((st & WS_VISIBLE) && !(st & WS_DISABLED))
            return h;
    }
    return control;
}

} // namespace win
