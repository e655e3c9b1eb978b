// Raised boxes and glyphs of the classic look.
#include "user/frame_glyphs.h"

#include "user/state.h"

#include "win/gdi.h"
#include "win/syscolors.h"

namespace win::user {

// An empty or inverted rectangle is dropped here, so callers may pass computed edges without
// checking them.
void fill_sys(HDC dc, int l, int t, int r, int b, int color) {
    RECT rc{l, t, r, b};
    if (!rect_empty(rc))
        FillRect(dc, &rc, GetSysColorBrush(color));
}

void raised_box(HDC dc, RECT r) {
    // The face goes down first because the edge is drawn inside the same rectangle, over its outer
    // pixels.
    fill_sys(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

void pushed_box(HDC dc, RECT r) {
    fill_sys(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
}

void draw_glyph(HDC dc, const RECT& r, Glyph g, int ink, int dx, int dy) {
    // Glyphs have a fixed size, so r sets just the centre: {0, 0, 16, 16} with no offset gives (8,
    // 8). Right and bottom edges below are exclusive.
    int cx = (r.left + r.right) / 2 + dx, cy = (r.top + r.bottom) / 2 + dy;
    switch (g) {
    case Glyph::Close:
        for (int i = -3; i <= 3; ++i) {
            // Two diagonals, each two pixels wide: row i = -3 fills cx - 4 to cx - 3 and cx + 2 to
            // cx + 3, and they cross at i = 0.
            fill_sys(dc, cx + i - 1, cy + i, cx + i + 1, cy + i + 1, ink);
            fill_sys(dc, cx - i - 1, cy + i, cx - i + 1, cy + i + 1, ink);
        }
        break;
    case Glyph::Minimize: fill_sys(dc, cx - 4, cy + 2, cx + 2, cy + 4, ink); break;
    case Glyph::Maximize:
        fill_sys(dc, cx - 4, cy - 4, cx + 5, cy - 2, ink);
        fill_sys(dc, cx - 4, cy - 2, cx - 3, cy + 4, ink);
        fill_sys(dc, cx + 4, cy - 2, cx + 5, cy + 4, ink);
        fill_sys(dc, cx - 4, cy + 4, cx + 5, cy + 5, ink);
        break;
    case Glyph::Restore:
        // The back window gets just a title strip and a right side; the front one, 3 pixels left
        // and down, gets a full outline.
        fill_sys(dc, cx - 2, cy - 5, cx + 5, cy - 3, ink);
        fill_sys(dc, cx + 4, cy - 3, cx + 5, cy + 1, ink);
        fill_sys(dc, cx - 5, cy - 2, cx + 2, cy, ink);
        fill_sys(dc, cx - 5, cy, cx - 4, cy + 4, ink);
        fill_sys(dc, cx + 1, cy, cx + 2, cy + 4, ink);
        fill_sys(dc, cx - 5, cy + 4, cx + 2, cy + 5, ink);
        break;
    case Glyph::Up:
    case Glyph::Down:
        for (int i = 0; i < 4; ++i) {
            // Row i is 2i + 1 pixels wide: Up has its tip at cy - 2 and widens to 7 pixels at cy +
            // 1, Down is the mirror image.
            int y = g == Glyph::Up ? cy - 2 + i : cy + 1 - i;
            fill_sys(dc, cx - i, y, cx + i + 1, y + 1, ink);
        }
        break;
    case Glyph::Left:
    case Glyph::Right:
        for (int i = 0; i < 4; ++i) {
            int x = g == Glyph::Left ? cx - 2 + i : cx + 1 - i;
            fill_sys(dc, x, cy - i, x + 1, cy + i + 1, ink);
        }
        break;
    }
}

void draw_glyph_disabled(HDC dc, const RECT& r, Glyph g) {
    // The highlight must come first, so that the shadow glyph covers it where the two overlap.
    draw_glyph(dc, r, g, COLOR_3DHILIGHT, 1, 1);
    draw_glyph(dc, r, g, COLOR_3DSHADOW);
}

} // namespace win::user
