// Mouse tracking of a scroll bar, for the scroll-bar control and the window
// bars alike. A press on an arrow or in the shaft sends SB_LINE* or SB_PAGE*
// at once, then again after a first delay and at each repeat while the
// button is held and the pointer is still on that part (the shaft stops once
// the thumb has reached the pointer). A press on the thumb drags it:
// SB_THUMBTRACK at each new position, SB_THUMBPOSITION at the release; the
// pointer straying far from the bar puts the thumb back where it started.
// Every action ends with SB_ENDSCROLL at the release. Capturing the mouse is
// the caller's, releasing it the host's.
#pragma once

#include "user/scroll_bar_parts.h"

namespace win::user {

// What is tracked: a bar and where its messages go. Everything is looked up
// again after each message sent, since the receiver may destroy the window.
class ScrollHost {
public:
    virtual ~ScrollHost() = default;
    // The bar, or nullptr when its window has gone.
    virtual ScrollBar* bar() = 0;
    // Its parts as drawn now (the thumb where it is dragged), in the
    // coordinates of the points given.
    virtual ScrollGeometry geometry(const ScrollBar& sb) = 0;
    virtual void notify(WORD code, int pos) = 0;
    virtual void redraw() = 0;
    // The window whose timer repeats.
    virtual HWND window() = 0;
    // The release ended the action, before its last messages go: the
    // mouse capture is let go here.
    virtual void ended() {}
};

constexpr UINT_PTR scroll_repeat_timer = 0x7FFF5CB1;
constexpr UINT scroll_first_delay = 200; // ms before the first repetition
constexpr UINT scroll_repeat_delay = 50;

// The pressed part of a bar, as drawn (none while the pointer is off it).
ScrollPart drawn_pressed(const ScrollBar& sb);
// The thumb's position as drawn.
inline int drawn_pos(const ScrollBar& sb) { return sb.tracking ? sb.track : sb.pos; }

// Answers whether the press was on a part that takes it.
bool scroll_track_press(ScrollHost& host, POINT p);
void scroll_track_move(ScrollHost& host, POINT p);
void scroll_track_repeat(ScrollHost& host);
void scroll_track_release(ScrollHost& host);
// The capture went elsewhere: the action ends without a final position.
void scroll_track_cancel(ScrollHost& host);
bool scroll_tracking(const ScrollBar& sb);

} // namespace win::user
