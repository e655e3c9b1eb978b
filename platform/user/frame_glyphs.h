// The small pieces of the classic look that the frame, the caption boxes and
// the scroll bars share: filled rectangles in system colours, raised boxes
// and the glyphs drawn on them.
#pragma once

#include "win/types.h"

namespace win::user {

// Fills [l, r) x [t, b) with a system colour (nothing when empty).
void fill_sys(HDC dc, int l, int t, int r, int b, int color);
// A box in the face colour with a raised 3-D edge.
void raised_box(HDC dc, RECT r);
// The same box pushed: a flat shadow frame.
void pushed_box(HDC dc, RECT r);

enum class Glyph { Close, Minimize, Maximize, Restore, Up, Down, Left, Right };

// A glyph centred in r, moved by (dx, dy), in a system colour.
void draw_glyph(HDC dc, const RECT& r, Glyph g, int color, int dx = 0, int dy = 0);
// A disabled glyph: embossed (highlight one pixel down and right, then the
// shadow colour).
void draw_glyph_disabled(HDC dc, const RECT& r, Glyph g);

} // namespace win::user
