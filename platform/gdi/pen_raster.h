// Pen strokes in surface coordinates: lines with the styled-pen dash state,
// the ROP2 mix and the clip of a DC.
#pragma once

#include "gdi/gdi_internal.h"
#include "win/gdi_dc.h"

namespace win::gdi {

class PenStroke {
public:
    explicit PenStroke(Dc& dc);
    bool null() const { return null_; }
    // Dashed and dotted pens.
    bool styled() const { return !null_ && style_ >= 1 && style_ <= 4; }
    // One pixel in the dash pattern's next state (outlines walked in order).
    void dash_pixel(int x, int y);
    int width() const { return width_; }
    // Draws from a to b leaving out b; the dash pattern goes on from the
    // previous segment.
    void line(POINT a, POINT b);
    // A single pen pixel (the dash state is not used).
    void dot(int x, int y);
    // Pixels x0..x1 of row y in the pen colour (rings of shapes: no dashes, no width).
    void span(int y, int x0, int x1);
    // Solid rectangle of pen colour (frames of wide solid pens).
    void block(const RECT& r);

private:
    void plot(int x, int y, bool on);
    // The pixels x0..x1 (inclusive) of row y walked in one dash state, as
    // plot() would draw each of them.
    void run(int y, int x0, int x1, bool on);
    // The pen colour over [x0, x1) x [y0, y1) (columns of solid pens).
    void column(int x0, int x1, int y0, int y1);
    // Row y from x0 to x1 (exclusive) mixed with colour c.
    void mix(int y, int x0, int x1, std::uint32_t c) const;
    Dc& dc_;
    SpanTarget target_;
    bool null_ = true;
    int width_ = 1;
    UINT style_ = 0;
    std::uint32_t color_ = 0, bk_ = 0;
    bool opaque_ = true;
    bool mono_ = false;
    Rop2 rop_{R2_COPYPEN};
    // Squares of wide pens along a row may be drawn as one block: the mix
    // gives the same pixel however often it is applied.
    bool merge_ = false;
    int pos_ = 0; // position in the dash pattern, in pixels
};

// Fills the pixels of row y from x0 to x1 inclusive with the DC's brush and ROP2.
void brush_span(Dc& dc, const BrushPattern& bp, int y, int x0, int x1);

} // namespace win::gdi
