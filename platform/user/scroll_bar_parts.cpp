// Scroll-bar settings, geometry, hit-testing and drawing, shared by the
// window scroll bars and the scroll-bar control.
#include "user/scroll_bar_parts.h"

#include "user/frame_glyphs.h"

#include "win/gdi.h"
#include "win/syscolors.h"

#include <algorithm>

namespace win::user {

namespace {

// In pixels, both the smallest proportional thumb and the shortest track that gets a thumb at all.
constexpr int min_thumb = 8;

// Counts both ends, so 0 to 100 is 101. The sum is done in 64 bits because 0 to 0x7FFFFFFF already
// gives 2^31, one past int.
long long range_of(const ScrollBar& sb) { return static_cast<long long>(sb.max) - sb.min + 1; }

// Positions the thumb can take, less one.
long long span_of(const ScrollBar& sb) {
    // A page of 0 counts as 1: with 0 to 100 the span is 100 for page 0 or 1, and 91 for page 10.
    return range_of(sb) - std::max<long long>(1, sb.page);
}

int axis(POINT p, bool vertical) { return vertical ? p.y : p.x; }

void clamp_bar(ScrollBar& sb) {
    long long range = std::max<long long>(range_of(sb), 0);
    // The page is cut first because the highest position depends on it: 0 to 100 with page 10
    // stops at 91. The inner max below keeps the upper bound from falling under min, which
    // std::clamp requires.
    if (sb.page > range)
        sb.page = static_cast<UINT>(range);
    long long top = sb.max - std::max<long long>(static_cast<long long>(sb.page) - 1, 0);
    sb.pos = static_cast<int>(std::clamp<long long>(sb.pos, sb.min, std::max<long long>(sb.min, top)));
}

} // namespace

bool scroll_range_valid(const ScrollBar& sb) {
    // With 0 to 100, a page of 100 still leaves one step (0 < 1), a page of 101 none (0 < 0).
    return sb.min < static_cast<long long>(sb.max) - std::max(static_cast<long long>(sb.page) - 1, 0LL);
}

int apply_scroll_info(ScrollBar& sb, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        if (info.nMin > info.nMax || static_cast<long long>(info.nMax) - info.nMin > 0x7FFFFFFF) {
            sb.min = 0;
            sb.max = 0;
        } else {
            sb.min = info.nMin;
            sb.max = info.nMax;
        }
    }
    if (info.fMask & SIF_PAGE)
        sb.page = info.nPage;
    if (info.fMask & SIF_POS)
        sb.pos = info.nPos;
    // Clamping waits until all the requested fields are stored, so a position sent together with a
    // new range is judged against that range. A new range or page alone can also move the
    // position.
    clamp_bar(sb);
    return sb.pos;
}

bool read_scroll_info(const ScrollBar& sb, SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        info.nMin = sb.min;
        info.nMax = sb.max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = sb.page;
    if (info.fMask & SIF_POS)
        info.nPos = sb.pos;
    // During a drag pos keeps its old value, so the dragged position has to come from track.
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = sb.tracking ? sb.track : sb.pos;
    return (info.fMask & SIF_ALL) != 0;
}

ScrollGeometry scroll_geometry(const RECT& r, const ScrollBar& sb, bool vertical, int pos) {
    ScrollGeometry g;
    g.vertical = vertical;
    g.bar = r;
    int len = vertical ? r.bottom - r.top : r.right - r.left;
    // The arrows share a bar too short for both: at length 20 and a metric of 16 each gets 10 and
    // the track is empty.
    int arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), len / 2);
    g.up = g.down = r;
    if (vertical) {
        g.up.bottom = r.top + arrow;
        g.down.top = r.bottom - arrow;
        g.track = RECT{r.left, g.up.bottom, r.right, g.down.top};
    } else {
        g.up.right = r.left + arrow;
        g.down.left = r.right - arrow;
        g.track = RECT{g.up.right, r.top, g.down.left, r.bottom};
    }
    int track_len = vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left;
    long long range = range_of(sb);
    // Returning here leaves the thumb rectangle empty, which hit-testing, scroll_pos_at and
    // drawing all take as a bar without a thumb.
    if (range <= 0 || (sb.page && sb.page >= range) || track_len < min_thumb || !scroll_range_valid(sb) ||
        (sb.disabled_arrows & (scroll_disable_up | scroll_disable_down)) ==
            (scroll_disable_up | scroll_disable_down))
        return g;
    // The thumb is to the track as the page is to the range: track 100, range 101 and page 10 give
    // 100 * 10 / 101 = 9 pixels. Without a page it has the fixed system size.
    int thumb = sb.page ? std::max<int>(min_thumb, static_cast<int>(track_len * static_cast<long long>(sb.page) / range))
                        : std::min(track_len, GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB));
    thumb = std::min(thumb, track_len);
    long long span = span_of(sb);
    // The free pixels are shared out over the span: with thumb 9, track 100 and span 91, position
    // 91 gives offset 91, so the thumb ends exactly at the track's end.
    int offset = span > 0 ? static_cast<int>(static_cast<long long>(track_len - thumb) *
                                             (std::clamp<long long>(pos, sb.min, sb.min + span) - sb.min) / span)
                          : 0;
    g.thumb = vertical ? RECT{g.track.left, g.track.top + offset, g.track.right, g.track.top + offset + thumb}
                       : RECT{g.track.left + offset, g.track.top, g.track.left + offset + thumb, g.track.bottom};
    return g;
}

ScrollPart scroll_hit(const ScrollGeometry& g, POINT p) {
    if (!rect_contains(g.bar, p))
        return ScrollPart::None;
    if (rect_contains(g.up, p))
        return ScrollPart::LineUp;
    if (rect_contains(g.down, p))
        return ScrollPart::LineDown;
    // Without a thumb the shaft has no page-up or page-down side, but the arrows above still
    // answer.
    if (rect_empty(g.thumb))
        return ScrollPart::None;
    if (rect_contains(g.thumb, p))
        return ScrollPart::Thumb;
    return axis(p, g.vertical) < (g.vertical ? g.thumb.top : g.thumb.left) ? ScrollPart::PageUp
                                                                            : ScrollPart::PageDown;
}

int scroll_pos_at(const ScrollGeometry& g, const ScrollBar& sb, int start) {
    if (rect_empty(g.thumb))
        return sb.pos;
    int track_start = g.vertical ? g.track.top : g.track.left;
    int track_len = g.vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left;
    int thumb_len = g.vertical ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
    int pixels = track_len - thumb_len;
    long long span = span_of(sb);
    if (pixels <= 0 || span <= 0)
        return sb.min;
    // Inverse of the offset in scroll_geometry. Adding half of pixels rounds to the nearest
    // position: with 3 free pixels and span 10, offset 2 gives (20 + 1) / 3 = 7, where plain
    // division would give 6.
    long long off = std::clamp(start - track_start, 0, pixels);
    return static_cast<int>(sb.min + (off * span + pixels / 2) / pixels);
}

void draw_scroll_bar(HDC dc, const RECT& bar, const ScrollBar& sb, bool vertical, int pos, const ScrollLook& look) {
    ScrollGeometry g = scroll_geometry(bar, sb, vertical, pos);
    auto arrow = [&](const RECT& r, Glyph glyph, ScrollPart part, UINT disable_bit) {
        if (rect_empty(r))
            return;
        bool pushed = look.pressed == part;
        if (pushed)
            pushed_box(dc, r);
        else
            raised_box(dc, r);
        // One arrow can be greyed by its own bit while the other stays live; a disabled window
        // greys both.
        if (look.disabled || (sb.disabled_arrows & disable_bit))
            draw_glyph_disabled(dc, r, glyph);
        else
            draw_glyph(dc, r, glyph, COLOR_BTNTEXT, pushed ? 1 : 0, pushed ? 1 : 0);
    };
    arrow(g.up, vertical ? Glyph::Up : Glyph::Left, ScrollPart::LineUp, scroll_disable_up);
    arrow(g.down, vertical ? Glyph::Down : Glyph::Right, ScrollPart::LineDown, scroll_disable_down);
    HBRUSH shaft = look.shaft ? look.shaft : GetSysColorBrush(COLOR_SCROLLBAR);
    if (!rect_empty(g.track))
        FillRect(dc, &g.track, shaft);
    // A disabled bar keeps its arrows and shaft but shows no thumb.
    if (rect_empty(g.thumb) || look.disabled)
        return;
    // The pressed side of the shaft shows dark while the button is held.
    RECT up_side = vertical ? RECT{g.track.left, g.track.top, g.track.right, g.thumb.top}
                            : RECT{g.track.left, g.track.top, g.thumb.left, g.track.bottom};
    RECT down_side = vertical ? RECT{g.track.left, g.thumb.bottom, g.track.right, g.track.bottom}
                              : RECT{g.thumb.right, g.track.top, g.track.right, g.track.bottom};
    if (look.pressed == ScrollPart::PageUp && !rect_empty(up_side))
        FillRect(dc, &up_side, GetSysColorBrush(COLOR_3DDKSHADOW));
    if (look.pressed == ScrollPart::PageDown && !rect_empty(down_side))
        FillRect(dc, &down_side, GetSysColorBrush(COLOR_3DDKSHADOW));
    raised_box(dc, g.thumb);
}

} // namespace win::user
