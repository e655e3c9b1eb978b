// One scroll bar, whether a window's own (SB_HORZ, SB_VERT) or a scroll-bar
// control (SB_CTL): its settings, the parts it is made of, which part a
// point is on, the position a thumb offset stands for, and its drawing.
#pragma once

#include "user/state.h"

namespace win::user {

// The parts along a bar, from the top (left) end.
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollGeometry {
    bool vertical = false;
    RECT bar{}, up{}, down{}, track{};
    RECT thumb{}; // empty when the bar has no thumb
};

// The parts of a bar drawn in `bar` with its thumb at position `pos`.
ScrollGeometry scroll_geometry(const RECT& bar, const ScrollBar& sb, bool vertical, int pos);
// The part under a point (same coordinates as the bar).
ScrollPart scroll_hit(const ScrollGeometry& g, POINT p);
// The position the thumb stands for when its top (left) edge is at `start`
// along the bar's axis.
int scroll_pos_at(const ScrollGeometry& g, const ScrollBar& sb, int start);

// Settings: an invalid range (min above max, or wider than 2^31 - 1)
// becomes 0 to 0; the page is at most the range; the position stays inside
// min .. max - page + 1. Answers the position after the change.
int apply_scroll_info(ScrollBar& sb, const SCROLLINFO& info);
// Fills what info->fMask asks for; false when it asks for nothing.
bool read_scroll_info(const ScrollBar& sb, SCROLLINFO& info);
// Whether the bar has anything to scroll (its range is wider than a page).
bool scroll_range_valid(const ScrollBar& sb);

// ESB_* bits of the arrows that are disabled.
constexpr UINT scroll_disable_up = 1;
constexpr UINT scroll_disable_down = 2;

struct ScrollLook {
    ScrollPart pressed = ScrollPart::None; // drawn pushed
    HBRUSH shaft = 0;                      // 0: COLOR_SCROLLBAR
    bool disabled = false;                 // the whole bar (the window is disabled)
};

// Draws the bar: two arrow boxes, the shaft and the thumb at `pos`.
void draw_scroll_bar(HDC dc, const RECT& bar, const ScrollBar& sb, bool vertical, int pos,
                     const ScrollLook& look);

} // namespace win::user
