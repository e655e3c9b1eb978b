// What DrawTextA shares with TextOutA: the DC's face, widths and glyph runs,
// in device pixels.
#pragma once

#include "gdi/font_engine.h"
#include "gdi/gdi_internal.h"

namespace win::gdi {

FontFace* face_of(Dc& dc);
// The character extra in device pixels.
int extra_px(const Dc& dc);
// Width of n characters with the character extra.
int text_width(Dc& dc, FontFace& f, const char* s, int n);
int to_logical_x(const Dc& dc, int dev);
int to_logical_y(const Dc& dc, int dev);
// Glyphs from pen position x on `baseline` (surface coordinates) in the text
// colour; `dx`, when given, holds each advance in device pixels; `clip`
// limits the ink further. Underline and strike-out follow the face.
void draw_run(Dc& dc, FontFace& f, int x, int baseline, const char* s, int n, const int* dx,
              const RECT* clip);
// Row y from x0 to x1 (exclusive) in `color`, within clip when given.
void ink_span(const SpanTarget& t, int y, int x0, int x1, std::uint32_t color, const RECT* clip);
// The background colour over r (within clip when given).
void fill_box(Dc& dc, const RECT& r, const RECT* clip);

} // namespace win::gdi
