// The pixel rules that drawing code relies on.
#include "support/gdi_canvas.h"

using namespace win;
using namespace gdi_test;

namespace {

TEST(PixelRules, LineLeavesOutItsLastPoint) {
    Canvas c(20, 20);
    MoveToEx(c.dc, 2, 5, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 10, 5));
    EXPECT_EQ(c.at(2, 5), kBlack);
    EXPECT_EQ(c.at(9, 5), kBlack);
    EXPECT_EQ(c.at(10, 5), kWhite) << "end point";
    EXPECT_EQ(c.count(kBlack), 8);
    POINT pos;
    // The position moves to the undrawn end point, so a following LineTo starts there and draws
    // it.
    GetCurrentPositionEx(c.dc, &pos);
    EXPECT_EQ(pos.x, 10);
    // Vertical and diagonal, and backwards.
    c.clear(kWhite);
    MoveToEx(c.dc, 3, 10, nullptr);
    // Upwards, y = 10 down to 3 is 8 pixels; the end at y = 2 is left out.
    LineTo(c.dc, 3, 2);
    EXPECT_EQ(c.count(kBlack), 8);
    EXPECT_EQ(c.at(3, 2), kWhite);
    EXPECT_EQ(c.at(3, 10), kBlack);
    c.clear(kWhite);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 5);
    EXPECT_EQ(c.count(kBlack), 5);
    EXPECT_EQ(c.at(4, 4), kBlack);
    EXPECT_EQ(c.at(5, 5), kWhite);
}

TEST(PixelRules, ARowDrawnBackwardsLeavesOutItsStartAndAZeroLengthLineNothing) {
    Canvas c(20, 20);
    MoveToEx(c.dc, 12, 4, nullptr);
    // The start at x = 12 is drawn and the end at x = 3 is not: 12 down to 4 makes 9 pixels.
    LineTo(c.dc, 3, 4);
    EXPECT_EQ(c.at(12, 4), kBlack);
    EXPECT_EQ(c.at(4, 4), kBlack);
    EXPECT_EQ(c.at(3, 4), kWhite) << "end point";
    EXPECT_EQ(c.count(kBlack), 9);
    c.clear(kWhite);
    MoveToEx(c.dc, 6, 6, nullptr);
    // Start and end are the same point, so leaving out the end leaves nothing, yet the call
    // succeeds.
    EXPECT_TRUE(LineTo(c.dc, 6, 6));
    EXPECT_EQ(c.count(kBlack), 0);
}

TEST(PixelRules, PolylineLeavesOutOnlyTheFinalPoint) {
    Canvas c(20, 20);
    POINT pts[] = {{1, 1}, {8, 1}, {8, 6}};
    EXPECT_TRUE(Polyline(c.dc, pts, 3));
    EXPECT_EQ(c.at(8, 1), kBlack) << "inner vertex drawn";
    EXPECT_EQ(c.at(8, 5), kBlack);
    EXPECT_EQ(c.at(8, 6), kWhite) << "last point";
    // The first leg draws x = 1 to 7 and the second y = 1 to 5; the shared corner (8, 1) counts
    // with the second.
    EXPECT_EQ(c.count(kBlack), 7 + 5);
    EXPECT_FALSE(Polyline(c.dc, pts, 1));
}

TEST(PixelRules, RectanglePenIsInsideAndRightBottomExclusive) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(c.dc, red);
    EXPECT_TRUE(Rectangle(c.dc, 2, 3, 10, 8));
    EXPECT_EQ(c.at(2, 3), kBlack);
    EXPECT_EQ(c.at(9, 7), kBlack) << "pen on right-1, bottom-1";
    EXPECT_EQ(c.at(10, 7), kWhite);
    EXPECT_EQ(c.at(9, 8), kWhite);
    EXPECT_EQ(c.at(3, 4), kRed);
    EXPECT_EQ(c.at(8, 6), kRed);
    // The box is 8 x 5 = 40 pixels; a frame of one pixel leaves 6 x 3 = 18 inside and takes 22.
    EXPECT_EQ(c.count(kRed), 6 * 3);
    EXPECT_EQ(c.count(kBlack), 8 * 5 - 6 * 3);
    // A null pen: the brush alone, one pixel less to the right and bottom.
    c.clear(kWhite);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 2, 3, 10, 8);
    // Columns 2 to 8 and rows 3 to 6 are painted, 28 pixels.
    EXPECT_EQ(c.count(kRed), 7 * 4);
    EXPECT_EQ(c.at(2, 3), kRed);
    EXPECT_EQ(c.at(8, 6), kRed);
    EXPECT_EQ(c.at(9, 6), kWhite);
    // The brush must leave the DC before DeleteObject, which GDI refuses for a brush still
    // selected.
    SelectObject(c.dc, old);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(red));
}

TEST(PixelRules, FillRectLeavesOutRightAndBottomAndNullBrushPaintsNothing) {
    Canvas c(10, 10);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT r{1, 2, 5, 7};
    EXPECT_TRUE(FillRect(c.dc, &r, blue));
    EXPECT_EQ(c.count(kBlue), 4 * 5);
    EXPECT_EQ(c.at(4, 6), kBlue);
    EXPECT_EQ(c.at(5, 6), kWhite);
    EXPECT_EQ(c.at(4, 7), kWhite);
    c.clear(kWhite);
    FillRect(c.dc, &r, HBRUSH(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(c.count(kWhite), 100);
    // A system colour index + 1 is that colour.
    FillRect(c.dc, &r, HBRUSH(COLOR_BTNFACE + 1));
    // Adding 1 keeps colour index 0 apart from a null handle.
    EXPECT_EQ(c.at(1, 2), GetSysColor(COLOR_BTNFACE));
    c.clear(kWhite);
    // An inverted rectangle is normalised.
    RECT back{5, 7, 1, 2};
    FillRect(c.dc, &back, blue);
    EXPECT_EQ(c.count(kBlue), 20);
    DeleteObject(blue);
}

TEST(PixelRules, EllipseStaysInsideItsBoxAndIsSymmetric) {
    Canvas c(30, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    EXPECT_TRUE(Ellipse(c.dc, 5, 5, 25, 17));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The box spans x 5 to 24 and y 5 to 16, so mirrored pixels add up to 29 and 21.
            // Outside the box the right side of the comparison below is true for any mirrored
            // value, which matters for rows past 21, where 21 - y is negative.
            bool in_box = x >= 5 && x < 25 && y >= 5 && y < 17;
            if (!in_box) {
                ASSERT_EQ(c.at(x, y), kWhite) << x << "," << y;
            }
            // Mirror symmetry about the centre of the box.
            ASSERT_EQ(c.at(x, y) == kWhite, c.at(29 - x, 21 - y) == kWhite || !in_box)
                << x << "," << y;
        }
    EXPECT_EQ(c.at(5, 11), kBlack) << "left extreme";
    EXPECT_EQ(c.at(24, 11), kBlack) << "right extreme";
    EXPECT_EQ(c.at(15, 5), kBlack) << "top extreme";
    EXPECT_EQ(c.at(15, 16), kBlack) << "bottom extreme";
    EXPECT_EQ(c.at(15, 11), kRed);
    EXPECT_EQ(c.at(5, 5), kWhite) << "corner of the box";
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(PixelRules, RoundRectCornersAreCut) {
    Canvas c(30, 30);
    EXPECT_TRUE(RoundRect(c.dc, 2, 2, 22, 22, 8, 8));
    EXPECT_EQ(c.at(2, 2), kWhite);
    EXPECT_EQ(c.at(2, 12), kBlack);
    EXPECT_EQ(c.at(12, 2), kBlack);
    EXPECT_EQ(c.at(21, 12), kBlack);
    EXPECT_EQ(c.at(22, 12), kWhite);
}

TEST(PixelRules, PieAndChordFillOnlyTheirPart) {
    Canvas c(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    // The upper-right quarter: from the ray to the right, counter-clockwise to the ray up.
    EXPECT_TRUE(Pie(c.dc, 0, 0, 40, 40, 40, 20, 20, 0));
    // The four samples lie 8 pixels from the centre (20, 20) in both directions, one in each
    // quarter.
    EXPECT_EQ(c.at(28, 12), kRed);
    EXPECT_EQ(c.at(12, 12), kWhite);
    EXPECT_EQ(c.at(28, 28), kWhite);
    EXPECT_EQ(c.at(12, 28), kWhite);
    c.clear(kWhite);
    // Half: from the ray to the right counter-clockwise to the ray to the left (upper half).
    EXPECT_TRUE(Chord(c.dc, 0, 0, 40, 40, 40, 20, 0, 20));
    EXPECT_EQ(c.at(20, 10), kRed);
    EXPECT_EQ(c.at(20, 30), kWhite);
    c.clear(kWhite);
    // Arc gets the same rays as the pie above, so the lower-left quarter must stay empty.
    EXPECT_TRUE(Arc(c.dc, 0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_EQ(c.count(kRed), 0) << "an arc does not fill";
    EXPECT_GT(c.count(kBlack, 20, 0, 40, 20), 20);
    EXPECT_EQ(c.count(kBlack, 0, 21, 19, 40), 0);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(PixelRules, PolygonFillsExcludingRightAndBottomEdgesOfTheFill) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    POINT sq[] = {{2, 2}, {12, 2}, {12, 8}, {2, 8}};
    EXPECT_TRUE(Polygon(c.dc, sq, 4));
    // Columns 2 to 11 and rows 2 to 7 make 60 pixels. A polygon without a pen does not lose the
    // extra row and column that Rectangle does.
    EXPECT_EQ(c.count(kRed), 10 * 6);
    // Two overlapping squares: ALTERNATE leaves the overlap, WINDING fills it.
    c.clear(kWhite);
    // Both squares run in the same direction. At (7, 7) that gives a winding number of 2, which is
    // non-zero and so filled, while two edge crossings are even and so left out.
    POINT two[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    INT counts[] = {4, 4};
    SetPolyFillMode(c.dc, ALTERNATE);
    PolyPolygon(c.dc, two, counts, 2);
    EXPECT_EQ(c.at(7, 7), kWhite);
    EXPECT_EQ(c.at(2, 2), kRed);
    SetPolyFillMode(c.dc, WINDING);
    PolyPolygon(c.dc, two, counts, 2);
    EXPECT_EQ(c.at(7, 7), kRed);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(PixelRules, DrawFocusRectTwiceRestoresThePixels) {
    Canvas c(20, 20, RGB(10, 20, 30));
    RECT r{2, 2, 15, 12};
    EXPECT_TRUE(DrawFocusRect(c.dc, &r));
    int changed = 20 * 20 - c.count(RGB(10, 20, 30));
    EXPECT_GT(changed, 10);
    EXPECT_LT(changed, 2 * (13 + 10)) << "dotted, not solid";
    // The box covers x 2 to 14 and y 2 to 11; within its border lie 11 x 8 pixels.
    EXPECT_EQ(c.count(RGB(10, 20, 30), 3, 3, 14, 11), 11 * 8) << "inside untouched";
    // The rectangle is drawn with XOR, so a second identical draw undoes the first.
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.count(RGB(10, 20, 30)), 400);
}

TEST(PixelRules, DashedPenLeavesGapsInBackgroundColourWhenOpaque) {
    Canvas c(60, 3);
    HPEN dash = CreatePen(PS_DOT, 1, kRed);
    SelectObject(c.dc, dash);
    SetBkColor(c.dc, kBlue);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 60, 1);
    // A dot is three pixels on and three off, so 60 pixels hold ten periods of 3 red and 3 blue.
    EXPECT_EQ(c.count(kRed), 30);
    EXPECT_EQ(c.count(kBlue), 30);
    EXPECT_EQ(c.at(0, 1), kRed);
    EXPECT_EQ(c.at(3, 1), kBlue);
    c.clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 60, 1);
    EXPECT_EQ(c.count(kRed), 30);
    // The 30 gap pixels now keep the canvas colour, as do the two rows the line does not touch.
    EXPECT_EQ(c.count(kWhite), 180 - 30);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
}

TEST(PixelRules, Rop2XorPenDrawnTwiceRestores) {
    Canvas c(10, 10, RGB(1, 2, 3));
    HPEN p = CreatePen(PS_SOLID, 1, RGB(0xF0, 0x0F, 0xAA));
    SelectObject(c.dc, p);
    EXPECT_EQ(SetROP2(c.dc, R2_XORPEN), R2_COPYPEN);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 0);
    // 0x01 ^ 0xF0 = 0xF1, 0x02 ^ 0x0F = 0x0D and 0x03 ^ 0xAA = 0xA9.
    EXPECT_EQ(c.at(0, 0), RGB(0xF1, 0x0D, 0xA9));
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 0);
    EXPECT_EQ(c.at(0, 0), RGB(1, 2, 3));
    // R2_NOT would turn this background into RGB(254, 253, 252), so a black pixel shows that the
    // mode was not used.
    SetROP2(c.dc, R2_NOT);
    SetPixel(c.dc, 9, 9, kBlack); // SetPixel ignores the ROP2
    EXPECT_EQ(c.at(9, 9), kBlack);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
}

TEST(PixelRules, HatchedBrushDrawsLinesAndBackgroundGaps) {
    Canvas c(16, 16);
    HBRUSH h = CreateHatchBrush(HS_HORIZONTAL, kRed);
    SetBkColor(c.dc, kBlue);
    RECT r{0, 0, 16, 16};
    FillRect(c.dc, &r, h);
    // The hatch repeats every 8 rows, so 16 rows hold two lines of 16 pixels.
    EXPECT_EQ(c.count(kRed), 32) << "one row in eight";
    EXPECT_EQ(c.count(kBlue), 256 - 32);
    c.clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    FillRect(c.dc, &r, h);
    EXPECT_EQ(c.count(kWhite), 256 - 32);
    DeleteObject(h);
}

TEST(PixelRules, FloodFillSurfaceAndBorderModes) {
    Canvas c(20, 20);
    // With a null brush Rectangle draws just its frame, 10 x 10 with 8 x 8 left white inside.
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 5, 5, 15, 15); // black frame
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    EXPECT_TRUE(ExtFloodFill(c.dc, 10, 10, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(c.count(kRed), 8 * 8);
    EXPECT_EQ(c.at(2, 2), kWhite);
    EXPECT_FALSE(ExtFloodFill(c.dc, 5, 5, kWhite, FLOODFILLSURFACE)) << "start not of the colour";
    c.clear(kWhite);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 5, 5, 15, 15);
    SelectObject(c.dc, red);
    // Border mode spreads over every colour but black. From (1, 1) it covers the 400 pixels less
    // the 36 of the frame and the 64 shut off behind it.
    EXPECT_TRUE(FloodFill(c.dc, 1, 1, kBlack));
    EXPECT_EQ(c.count(kRed), 400 - 64 - 36);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(PixelRules, DrawEdgeUsesTheClassicColours) {
    Canvas c(10, 10);
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE));
    // BF_ADJUST shrinks the rectangle by the two edge lines on each side, so 0 becomes 2 and 10
    // becomes 8.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(c.at(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.at(9, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.at(9, 0), GetSysColor(COLOR_3DDKSHADOW)) << "top-right corner";
    EXPECT_EQ(c.at(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.at(8, 8), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(c.at(5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(99), 0u);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // Deleting a system brush reports success without freeing it, so callers need not tell it from
    // their own.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), OBJ_BRUSH) << "system brushes stay";
}

} // namespace

namespace {

TEST(PixelRules, HugeShapesAreCutToWhatCanBeSeen) {
    // Each call would take minutes if it walked its whole extent.
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    RECT huge{-1000000000, -1000000000, 1000000000, 1000000000};
    EXPECT_TRUE(FillRect(c.dc, &huge, red));
    EXPECT_EQ(c.count(kRed), 400);
    c.clear(kWhite);
    // The canvas lies near the centre, about a billion units from the outline.
    EXPECT_TRUE(Ellipse(c.dc, -1000000000, -1000000000, 1000000000, 1000000000));
    EXPECT_EQ(c.count(kRed), 400) << "the middle of a huge ellipse is all brush";
    EXPECT_TRUE(Rectangle(c.dc, -1000000000, 5, 1000000000, 6));
    // The line spans 4,000,000,000 units, more than a 32-bit int can hold, so cutting it needs
    // wider arithmetic.
    MoveToEx(c.dc, -2000000000, 10, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 2000000000, 10));
    EXPECT_EQ(c.count(kBlack, 0, 10, 20, 11), 20);
    POINT tri[] = {{-2000000000, 0}, {2000000000, 0}, {0, 2000000000}};
    EXPECT_TRUE(Polygon(c.dc, tri, 3));
    EXPECT_TRUE(PatBlt(c.dc, -2000000000, -2000000000, 2100000000, 2100000000, DSTINVERT));
    RECT f{-1000000000, -1000000000, 1000000000, 1000000000};
    EXPECT_TRUE(DrawFocusRect(c.dc, &f));
    EXPECT_TRUE(InvertRect(c.dc, &f));
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 2000000000, 2000000000, nullptr);
    // Each unit becomes 2,000,000,000 pixels, so a corner maps to 4 x 10^18 before cutting, far
    // beyond 32 bits.
    EXPECT_TRUE(Rectangle(c.dc, -2000000000, -2000000000, 2000000000, 2000000000));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

} // namespace

namespace {

TEST(PixelRules, WidePenFramesStayInsideTheBox) {
    Canvas c(20, 20);
    HPEN wide = CreatePen(PS_SOLID, 3, kBlue);
    SelectObject(c.dc, wide);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 2, 2, 12, 12);
    // Three pixels of pen on each side of the 10-pixel box leave 4 x 4 untouched.
    EXPECT_EQ(c.count(kBlue), 10 * 10 - 4 * 4);
    EXPECT_EQ(c.count(kBlue, 0, 0, 20, 2), 0);
    c.clear(kWhite);
    Ellipse(c.dc, 2, 2, 12, 12);
    EXPECT_EQ(c.count(kBlue, 0, 0, 2, 20) + c.count(kBlue, 12, 0, 20, 20), 0);
    EXPECT_EQ(c.at(7, 7), kWhite) << "a null brush leaves the middle";
    EXPECT_EQ(c.at(2, 7), kBlue);
    EXPECT_EQ(c.at(4, 7), kBlue) << "three pixels of pen";
    EXPECT_EQ(c.at(5, 7), kWhite);
    // A wide line is wide across its direction.
    c.clear(kWhite);
    MoveToEx(c.dc, 2, 10, nullptr);
    LineTo(c.dc, 18, 10);
    // One column is sampled: the pen covers y = 9 to 11, one pixel either side of the line's y =
    // 10.
    EXPECT_EQ(c.count(kBlue, 5, 9, 6, 12), 3);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(wide);
}

TEST(Regions, FillAndFrameRegions) {
    Canvas c(20, 20);
    HRGN a = CreateRectRgn(2, 2, 8, 8), b = CreateRectRgn(6, 6, 12, 12);
    // The target may also be a source, so the first region becomes the union.
    CombineRgn(a, a, b, RGN_OR);
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_TRUE(FillRgn(c.dc, a, red));
    // Columns and rows 6 and 7 lie in both squares, so those 4 pixels are counted once.
    EXPECT_EQ(c.count(kRed), 36 + 36 - 4);
    c.clear(kWhite);
    EXPECT_TRUE(FrameRgn(c.dc, a, red, 1, 1));
    EXPECT_EQ(c.at(2, 2), kRed);
    EXPECT_EQ(c.at(4, 4), kWhite);
    EXPECT_EQ(c.at(11, 11), kRed);
    // (7, 7) is the corner of the first square but not on the union's outline, so framing each
    // square by itself would fail here.
    EXPECT_EQ(c.at(7, 7), kWhite) << "inside the union";
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(red);
}

} // namespace

namespace {

TEST(PixelRules, DottedPenRunsAlongCurvedOutlines) {
    Canvas c(40, 40);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    HPEN solid = CreatePen(PS_SOLID, 1, kRed), dot = CreatePen(PS_DOT, 1, kRed);
    SelectObject(c.dc, solid);
    Ellipse(c.dc, 0, 0, 40, 30);
    // The solid ring is counted first as the measure for the dotted one; both are the same 40 x 30
    // ellipse.
    int ring = c.count(kRed);
    c.clear(kWhite);
    SelectObject(c.dc, dot);
    SetBkColor(c.dc, kBlue);
    Ellipse(c.dc, 0, 0, 40, 30);
    EXPECT_EQ(c.count(kRed) + c.count(kBlue), ring) << "the same ring, dots and gaps";
    // Equal dots and gaps mean about half; the band of 40 to 60 percent allows for where the
    // pattern ends on the ring.
    EXPECT_GT(c.count(kRed), ring * 4 / 10);
    EXPECT_LT(c.count(kRed), ring * 6 / 10);
    c.clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    Arc(c.dc, 0, 0, 40, 40, 40, 20, 0, 20); // the upper half
    EXPECT_GT(c.count(kRed), 0);
    EXPECT_EQ(c.count(kRed, 0, 22, 40, 40), 0);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(solid);
    DeleteObject(dot);
}

} // namespace

namespace {

// White inverts to black and back, with the focus rectangle's dots too.
TEST(PixelRules, InvertingWhiteGivesBlack) {
    Canvas c(10, 10);
    RECT r{2, 2, 6, 6};
    ASSERT_TRUE(InvertRect(c.dc, &r));
    EXPECT_EQ(c.count(kBlack), 16);
    ASSERT_TRUE(InvertRect(c.dc, &r));
    EXPECT_EQ(c.count(kWhite), 100);
    RECT f{0, 0, 10, 10};
    ASSERT_TRUE(DrawFocusRect(c.dc, &f));
    // The focus rectangle inverts its dots, so on white they come out black, the corner included.
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_GT(c.count(kBlack), 10);
    ASSERT_TRUE(DrawFocusRect(c.dc, &f));
    EXPECT_EQ(c.count(kWhite), 100);
}

} // namespace
