// Objects, saved states, clipping and mapping modes.
#include "support/gdi_canvas.h"

using namespace win;
using namespace gdi_test;

namespace {

TEST(Objects, DeleteRefusesSelectedAndKeepsStock) {
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(c.dc, pen);
    // SelectObject returns the handle it replaces, and a new DC starts with the stock black pen.
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen)) << "selected";
    // The refused delete must leave the pen intact, not half destroyed.
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(SelectObject(c.dc, pen), 0u) << "a deleted handle is refused";
    // Deleting a stock object reports success but does nothing, so the handle still names a brush
    // afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), OBJ_BRUSH);
    EXPECT_FALSE(DeleteObject(0));
}

TEST(Objects, GetObjectDescribesPensBrushesAndBitmaps) {
    HPEN pen = CreatePen(PS_DASH, 1, kBlue);
    LOGPEN lp;
    ASSERT_EQ(GetObjectA(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnColor, kBlue);
    HBRUSH br = CreateHatchBrush(HS_CROSS, kRed);
    LOGBRUSH lb;
    GetObjectA(br, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_CROSS));
    HBITMAP bm = CreateBitmap(13, 7, 1, 1, nullptr);
    BITMAP b;
    ASSERT_EQ(GetObjectA(bm, sizeof b, &b), int(sizeof b));
    EXPECT_EQ(b.bmWidth, 13);
    EXPECT_EQ(b.bmHeight, 7);
    // Rows of a device-dependent bitmap are padded to 16 bits: 13 pixels at 1 bit need 2 bytes. A
    // DIB row of the same width would take 4.
    EXPECT_EQ(b.bmWidthBytes, 2);
    EXPECT_EQ(b.bmPlanes, 1);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // With no buffer, GetObject returns the size needed, which lets a caller allocate before
    // asking again.
    EXPECT_EQ(GetObjectA(bm, 0, nullptr), int(sizeof b));
    DeleteObject(pen);
    DeleteObject(br);
    DeleteObject(bm);
}

TEST(Objects, BitmapInTwoDcsIsRefused) {
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
    // On success the return value is the bitmap that was in the DC before, so a nonzero handle
    // means the selection took place and 0 means it was refused.
    EXPECT_NE(SelectObject(a, bm), 0u);
    EXPECT_EQ(SelectObject(b, bm), 0u);
    DeleteDC(a); // deselects
    EXPECT_NE(SelectObject(b, bm), 0u);
    DeleteDC(b);
    // This succeeds because DeleteDC(b) released the bitmap just as DeleteDC(a) did earlier.
    EXPECT_TRUE(DeleteObject(bm));
}

TEST(SavedStates, RestoreDcBringsBackEverything) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    // SaveDC returns the depth of the stack counted from 1, and that number can later be passed to
    // RestoreDC.
    int s1 = SaveDC(c.dc);
    EXPECT_EQ(s1, 1);
    SelectObject(c.dc, red);
    SelectObject(c.dc, blue);
    SetTextColor(c.dc, kGreen);
    SetBkMode(c.dc, TRANSPARENT);
    // The mapping mode must change before the extents are set, because MM_TEXT ignores them.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 20, 20, nullptr);
    SetViewportOrgEx(c.dc, 3, 4, nullptr);
    ExcludeClipRect(c.dc, 0, 0, 5, 5);
    int s2 = SaveDC(c.dc);
    EXPECT_EQ(s2, 2);
    // This change comes after the second save, so restoring -1, the latest state, must undo it and
    // bring green back.
    SetTextColor(c.dc, kBlack);
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), kGreen);
    // A positive argument names a saved level. Restoring level 1 brings back the DC as it was
    // before any change and takes that level off the stack.
    EXPECT_TRUE(RestoreDC(c.dc, s1));
    EXPECT_EQ(GetTextColor(c.dc), kBlack);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    // GetClipRgn returns 0 when the DC has no clip region, which is not the same as an empty one.
    EXPECT_EQ(GetClipRgn(c.dc, CreateRectRgn(0, 0, 0, 0)), 0) << "clip gone";
    // Restoring put the stock brush and pen back in the DC, so both created objects are free to be
    // deleted.
    EXPECT_TRUE(DeleteObject(red)) << "no longer selected";
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_FALSE(RestoreDC(c.dc, 1)) << "nothing saved any more";
}

TEST(Clipping, ExcludeClipRectMakesAHole) {
    Canvas c(10, 10);
    EXPECT_EQ(ExcludeClipRect(c.dc, 2, 2, 5, 5), COMPLEXREGION);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, red);
    // The fill covers 100 pixels less the 3 x 3 hole. The second count shows that the nine white
    // pixels are exactly that hole.
    EXPECT_EQ(c.count(kWhite), 9);
    EXPECT_EQ(c.count(kWhite, 2, 2, 5, 5), 9);
    RECT box;
    // The box is the bounding rectangle, so the hole does not shrink it; the return value is what
    // tells that the region is not a plain rectangle.
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 10);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // The clip is copied into a region that must already exist, which is why an empty one is
    // created first. A result of 1 means a clip was set.
    EXPECT_EQ(GetClipRgn(c.dc, rgn), 1);
    EXPECT_FALSE(PtInRegion(rgn, 3, 3));
    // Right and bottom edges are exclusive, so (5, 5) lies just outside the hole.
    EXPECT_TRUE(PtInRegion(rgn, 5, 5));
    // IntersectClipRect narrows further; SelectClipRgn(NULL) removes it.
    IntersectClipRect(c.dc, 0, 0, 3, 10);
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(c.dc, &all, green);
    // The clip is now columns 0 to 2, 30 pixels. The hole takes column 2 in rows 2 to 4, which
    // removes 3.
    EXPECT_EQ(c.count(kGreen), 30 - 3);
    EXPECT_EQ(c.count(kGreen, 2, 2, 3, 5), 0);
    SelectClipRgn(c.dc, 0);
    FillRect(c.dc, &all, green);
    EXPECT_EQ(c.count(kGreen), 100);
    DeleteObject(green);
    DeleteObject(rgn);
    DeleteObject(red);
}

TEST(Clipping, ClipRegionIsInDeviceCoordinates) {
    Canvas c(10, 10);
    SetViewportOrgEx(c.dc, 5, 0, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 5, 10); // device: the left half
    SelectClipRgn(c.dc, rgn);
    DeleteObject(rgn); // the DC keeps a copy
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{-5, 0, 5, 10}; // logical: the whole bitmap
    // Logical -5 to 5 maps to device 0 to 10, so the clip alone keeps the right half unpainted.
    // Were the region read as logical, the right half would be painted instead.
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.count(kRed, 0, 0, 5, 10), 50);
    EXPECT_EQ(c.count(kRed, 5, 0, 10, 10), 0);
    RECT box;
    GetClipBox(c.dc, &box);
    // GetClipBox answers in logical units, unlike the region that was set: device 0 to 5 less the
    // origin of 5 gives -5 to 0.
    EXPECT_EQ(box.left, -5);
    EXPECT_EQ(box.right, 0);
    DeleteObject(red);
}

TEST(Regions, CombineAndQuery) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // The squares overlap in 5 to 10 both ways, a single rectangle. Their union is not one, hence
    // COMPLEXREGION below.
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 12, 12));
    // (12, 2) is right of a and above b: inside the bounding box of the union but not in the
    // union.
    EXPECT_FALSE(PtInRegion(r, 12, 2));
    EXPECT_EQ(CombineRgn(r, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_EQ(CombineRgn(r, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 2, 7));
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    // The parts of a union equal the whole: (a - b) | b == a | b.
    HRGN d = CreateRectRgn(0, 0, 0, 0), u = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(d, a, b, RGN_DIFF);
    // The destination is also a source here, so CombineRgn has to finish reading d before
    // replacing it.
    CombineRgn(d, d, b, RGN_OR);
    CombineRgn(u, a, b, RGN_OR);
    EXPECT_TRUE(EqualRgn(d, u));
    // RGN_OR needs two sources, and a null one gives ERROR rather than counting as empty.
    EXPECT_EQ(CombineRgn(r, a, 0, RGN_OR), ERROR);
    for (HRGN h : {a, b, r, d, u})
        DeleteObject(h);
}

TEST(Mapping, AnisotropicScalesAndRoundsHalfAwayFromZero) {
    Canvas c(100, 100);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowOrgEx(c.dc, 10, 10, nullptr);
    SetWindowExtEx(c.dc, 3, 4, nullptr);
    SetViewportOrgEx(c.dc, 1, 2, nullptr);
    SetViewportExtEx(c.dc, 6, -2, nullptr);
    // Here x maps to (x - 10) * 6 / 3 + 1 and y to (y - 10) * -2 / 4 + 2. The negative viewport
    // extent flips the y axis.
    POINT p[] = {{10, 10}, {11, 11}, {12, 13}, {9, 9}};
    LPtoDP(c.dc, p, 4);
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[0].y, 2);
    EXPECT_EQ(p[1].x, 3);
    EXPECT_EQ(p[1].y, 1) << "-0.5 rounds away from zero to -1, then + 2";
    EXPECT_EQ(p[2].y, 2 - 2) << "3 * -2 / 4 = -1.5 -> -2";
    EXPECT_EQ(p[3].x, -1);
    POINT q{3, 2};
    // The inverse swaps the extents: x = (3 - 1) * 3 / 6 + 10 = 11, and y = 0 + 10.
    DPtoLP(c.dc, &q, 1);
    EXPECT_EQ(q.x, 11);
    EXPECT_EQ(q.y, 10);
    // Drawing is scaled: a logical 1 x 1 square is 2 device pixels wide.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 2, 3, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    // With scales 2 and 3 this becomes device (2, 3) to (6, 6), 4 x 3 pixels, and column 6 is
    // already outside.
    RECT r{1, 1, 3, 2};
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.count(kRed), 4 * 3);
    EXPECT_EQ(c.at(2, 3), kRed);
    EXPECT_EQ(c.at(6, 3), kWhite);
    DeleteObject(red);
}

TEST(Mapping, IsotropicShrinksTheStretchierAxis) {
    Canvas c(10, 10);
    SetMapMode(c.dc, MM_ISOTROPIC);
    // In MM_ISOTROPIC the window extents go first, because the viewport extents are adjusted
    // against them when they are set.
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 200, 50, nullptr);
    SIZE v;
    GetViewportExtEx(c.dc, &v);
    // The x scale is 200 / 100 and the y scale 50 / 100. The larger one is cut to 0.5, so cx
    // becomes 50.
    EXPECT_EQ(v.cx, 50);
    EXPECT_EQ(v.cy, 50);
    SetViewportExtEx(c.dc, -30, 90, nullptr);
    GetViewportExtEx(c.dc, &v);
    // The sizes are compared without their signs: 30 is the smaller, so cy drops to 30 and cx
    // stays negative.
    EXPECT_EQ(v.cx, -30);
    EXPECT_EQ(v.cy, 30);
    // Extents are ignored in MM_TEXT.
    SetMapMode(c.dc, MM_TEXT);
    // The call reports success all the same, but the extent read back is still 1.
    EXPECT_TRUE(SetWindowExtEx(c.dc, 5, 5, nullptr));
    SIZE w;
    GetWindowExtEx(c.dc, &w);
    EXPECT_EQ(w.cx, 1);
    // MulDiv rounds halves away from zero, 10.5 to 11 and -10.5 to -11, and returns -1 for a zero
    // divisor.
    EXPECT_EQ(MulDiv(7, 3, 2), 11);
    EXPECT_EQ(MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Mapping, LoEnglishHasYUpwards) {
    Canvas c(200, 200);
    SetMapMode(c.dc, MM_LOENGLISH);
    // A unit is 0.01 inch, so 100 units are one inch, 96 pixels at 96 per inch. With y pointing
    // up, a point below the origin needs a negative y.
    POINT p{100, -100};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 96);
}

TEST(Palettes, TrueColourRealisesNothingAndIndicesReadTheSelectedPalette) {
    Canvas c(2, 2);
    struct {
        // LOGPALETTE declares a single entry, so the second is laid out right behind it, and the
        // count of 2 lets CreatePalette read on into it.
        LOGPALETTE lp;
        PALETTEENTRY more[1];
    } pal{{0x300, 2, {{10, 20, 30, 0}}}, {{40, 50, 60, PC_EXPLICIT}}};
    HPALETTE h = CreatePalette(&pal.lp);
    ASSERT_NE(h, 0u);
    HPALETTE old = SelectPalette(c.dc, h, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    // The surface is true colour, so no entries have to be mapped to hardware and the count is 0.
    EXPECT_EQ(RealizePalette(c.dc), 0u);
    // PALETTEINDEX looks the colour up in the palette selected in this DC, while a plain RGB value
    // comes back unchanged.
    EXPECT_EQ(GetNearestColor(c.dc, PALETTEINDEX(1)), RGB(40, 50, 60));
    EXPECT_EQ(GetNearestColor(c.dc, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetNearestPaletteIndex(h, RGB(39, 50, 61)), 1u);
    SetPixel(c.dc, 0, 0, PALETTEINDEX(0));
    EXPECT_EQ(c.at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
    // NUMCOLORS is -1 on devices with more than 8 bits per pixel.
    EXPECT_EQ(GetDeviceCaps(c.dc, NUMCOLORS), -1);
    SelectPalette(c.dc, old, FALSE);
    EXPECT_TRUE(DeleteObject(h));
}

} // namespace
