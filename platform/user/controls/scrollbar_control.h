// The state of one SCROLLBAR control and the pieces its message handling
// (scrollbar.cpp) and its mouse tracking (scrollbar_track.cpp) share.
#pragma once

#include "user/scroll_bar_parts.h"

namespace win::user {

struct ScrollBarControl {
    ScrollBar sb;
    ScrollPart pressed = ScrollPart::None; // the part held down
    bool inside = false;                   // the pointer is still on it
    POINT pointer{};                       // the last pointer (client)
    int grab = 0;                          // pointer minus thumb start along the axis
    int start_pos = 0;                     // the thumb's position when the drag began
};

// The control's state (nullptr for a window that is no scroll-bar control).
ScrollBarControl* scrollbar_of(HWND hwnd);
bool scrollbar_vertical(HWND hwnd);
// The parts as drawn now (the thumb where it is dragged).
ScrollGeometry scrollbar_geometry(HWND hwnd, const ScrollBarControl& c);
// Asks for the control to be painted again.
void scrollbar_redraw(HWND hwnd);
// WM_HSCROLL or WM_VSCROLL to the parent, the control in lParam.
void scrollbar_notify(HWND hwnd, WORD code, int pos = 0);

// Mouse tracking: a press captures the mouse; arrows and shaft repeat on a
// timer while held; the thumb follows the pointer.
constexpr UINT_PTR scrollbar_repeat_timer = 0x7FFF5CB1;
constexpr UINT scrollbar_first_delay = 200; // ms before the first repetition
constexpr UINT scrollbar_repeat_delay = 50;
void scrollbar_press(HWND hwnd, POINT p);
void scrollbar_move(HWND hwnd, POINT p);
void scrollbar_release(HWND hwnd);
void scrollbar_repeat(HWND hwnd);
// The capture went elsewhere: the action ends without a final position.
void scrollbar_cancel(HWND hwnd);

} // namespace win::user
