// Mouse tracking of a scroll bar (scroll_track.h).
#include "user/scroll_track.h"

#include "win/user.h"

namespace win::user {

namespace {

ScrollPart part_of(const ScrollBar& sb) { return static_cast<ScrollPart>(sb.pressed); }

// Thumb and None have no repeating code and fall to the default; the callers here pass arrow and
// shaft parts.
WORD code_of(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

bool arrow_disabled(const ScrollBar& sb, ScrollPart part) {
    return (part == ScrollPart::LineUp && (sb.disabled_arrows & scroll_disable_up)) ||
           (part == ScrollPart::LineDown && (sb.disabled_arrows & scroll_disable_down));
}

// Near enough to the bar for the drag to hold: eight thicknesses across the
// bar, two beyond its ends.
bool near_bar(const ScrollGeometry& g, POINT p) {
    RECT r = g.bar;
    // A vertical bar 16 wide holds the drag up to 128 pixels to either side and 32 beyond each
    // end.
    int thick = g.vertical ? r.right - r.left : r.bottom - r.top;
    int across = thick * 8, along = thick * 2;
    if (g.vertical)
        r = {r.left - across, r.top - along, r.right + across, r.bottom + along};
    else
        r = {r.left - along, r.top - across, r.right + along, r.bottom + across};
    return rect_contains(r, p);
}

// Clears the pressed part, so scroll_tracking answers false from here on, but leaves track and pos
// as they are.
void finish(ScrollHost& host, ScrollBar& sb) {
    sb.pressed = static_cast<int>(ScrollPart::None);
    sb.inside = false;
    sb.tracking = false;
    KillTimer(host.window(), scroll_repeat_timer);
}

} // namespace

ScrollPart drawn_pressed(const ScrollBar& sb) {
    ScrollPart part = part_of(sb);
    return sb.inside && part != ScrollPart::Thumb ? part : ScrollPart::None;
}

bool scroll_tracking(const ScrollBar& sb) { return part_of(sb) != ScrollPart::None; }

bool scroll_track_press(ScrollHost& host, POINT p) {
    ScrollBar* sb = host.bar();
    // A press while another part is still held is refused, so the state of the running action is
    // not overwritten.
    if (!sb || scroll_tracking(*sb))
        return false;
    ScrollGeometry g = host.geometry(*sb);
    ScrollPart part = scroll_hit(g, p);
    if (part == ScrollPart::None || arrow_disabled(*sb, part))
        return false;
    sb->pressed = static_cast<int>(part);
    sb->inside = true;
    sb->pointer = p;
    if (part == ScrollPart::Thumb) {
        int start = g.vertical ? g.thumb.top : g.thumb.left;
        // Kept so that the thumb does not jump under the pointer: pressed at 70 with the thumb at
        // 66, grab is 4, and a move to 80 puts the thumb's start at 76.
        sb->grab = (g.vertical ? p.y : p.x) - start;
        sb->start_pos = sb->pos;
        sb->track = sb->pos;
        sb->tracking = true;
        host.redraw();
        return true;
    }
    host.redraw();
    // The timer and all the state are set before the notification, whose receiver may destroy the
    // window; sb is not touched after it.
    SetTimer(host.window(), scroll_repeat_timer, scroll_first_delay, nullptr);
    host.notify(code_of(part), 0);
    return true;
}

void scroll_track_move(ScrollHost& host, POINT p) {
    ScrollBar* sb = host.bar();
    if (!sb || !scroll_tracking(*sb))
        return;
    sb->pointer = p;
    ScrollGeometry g = host.geometry(*sb);
    if (part_of(*sb) == ScrollPart::Thumb) {
        // Straying too far does not end the drag: the start position is tracked instead, and
        // coming back near the bar resumes from the pointer.
        int pos = near_bar(g, p) ? scroll_pos_at(g, *sb, (g.vertical ? p.y : p.x) - sb->grab) : sb->start_pos;
        if (pos == sb->track)
            return;
        // Stored before the notification, so a receiver that asks for SIF_TRACKPOS reads the new
        // position.
        sb->track = pos;
        host.redraw();
        host.notify(SB_THUMBTRACK, pos);
        return;
    }
    // Leaving the pressed part only lifts its pushed look; the timer keeps running, so the repeats
    // resume when the pointer returns.
    bool inside = scroll_hit(g, p) == part_of(*sb);
    if (inside != sb->inside) {
        sb->inside = inside;
        host.redraw();
    }
}

void scroll_track_repeat(ScrollHost& host) {
    ScrollBar* sb = host.bar();
    if (!sb || !scroll_tracking(*sb) || part_of(*sb) == ScrollPart::Thumb) {
        KillTimer(host.window(), scroll_repeat_timer);
        return;
    }
    // Setting the same timer id again replaces the long first delay with the short repeat one.
    SetTimer(host.window(), scroll_repeat_timer, scroll_repeat_delay, nullptr);
    // The receiver may have moved the thumb: the part under the pointer is
    // looked at again.
    bool inside = scroll_hit(host.geometry(*sb), sb->pointer) == part_of(*sb);
    if (inside != sb->inside) {
        sb->inside = inside;
        host.redraw();
    }
    if (inside)
        host.notify(code_of(part_of(*sb)), 0);
}

void scroll_track_release(ScrollHost& host) {
    ScrollBar* sb = host.bar();
    if (!sb || !scroll_tracking(*sb))
        return;
    bool thumb = part_of(*sb) == ScrollPart::Thumb;
    // Copied now, because the bar may be gone by the time the final position is sent.
    int track = sb->track;
    // Tracking is cleared before the host lets go of the capture, so a scroll_track_cancel set off
    // by that finds nothing to end and sends no second SB_ENDSCROLL.
    finish(host, *sb);
    host.ended();
    if (thumb)
        host.notify(SB_THUMBPOSITION, track);
    host.notify(SB_ENDSCROLL, 0);
    if (host.bar())
        host.redraw();
}

void scroll_track_cancel(ScrollHost& host) {
    ScrollBar* sb = host.bar();
    if (!sb || !scroll_tracking(*sb))
        return;
    // With tracking off, drawn_pos falls back to pos, so an abandoned drag shows the thumb at its
    // stored position again.
    finish(host, *sb);
    host.notify(SB_ENDSCROLL, 0);
    if (host.bar())
        host.redraw();
}

} // namespace win::user
