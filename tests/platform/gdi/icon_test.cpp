#include "gdi_test_util.h"

#include "win/resource.h"

using namespace win;
using namespace gdi_test;

namespace {

// A 4 x 4 colour icon: the left half opaque red, the right half transparent.
HICON half_red_icon() {
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    HBITMAP color = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
    PatBlt(dc, 2, 0, 2, 4, WHITENESS);
    SelectObject(dc, color);
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT l{0, 0, 2, 4};
    FillRect(dc, &l, red);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(red);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON ic = CreateIconIndirect(&ii);
    DeleteObject(mask); // the icon keeps copies
    DeleteObject(color);
    return ic;
}

TEST(Icons, MaskedDrawingLeavesTheTransparentPart) {
    HICON ic = half_red_icon();
    ASSERT_NE(ic, 0u);
    Canvas c(10, 10, kBlue);
    EXPECT_TRUE(DrawIcon(c.dc, 3, 3, ic));
    EXPECT_EQ(c.at(3, 3), kRed);
    EXPECT_EQ(c.at(4, 6), kRed);
    EXPECT_EQ(c.at(5, 3), kBlue) << "transparent";
    EXPECT_EQ(c.count(kRed), 8);
    // DI_MASK alone draws the mask in black and white.
    c.clear(kBlue);
    DrawIconEx(c.dc, 0, 0, ic, 0, 0, 0, 0, DI_MASK);
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_EQ(c.at(3, 0), kWhite);
    // Stretched and with a background brush.
    c.clear(kBlue);
    HBRUSH green = CreateSolidBrush(kGreen);
    DrawIconEx(c.dc, 0, 0, ic, 8, 8, 0, green, DI_NORMAL);
    EXPECT_EQ(c.count(kRed), 32);
    EXPECT_EQ(c.count(kGreen), 32);
    DeleteObject(green);
    EXPECT_TRUE(destroy_created_icon(ic));
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, ic));
}

TEST(Icons, DrawIconFollowsTheMapping) {
    HICON ic = half_red_icon();
    Canvas c(10, 10, kBlue);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 2, 2, nullptr);
    SetViewportExtEx(c.dc, 1, 1, nullptr);
    DrawIcon(c.dc, 0, 0, ic);
    EXPECT_EQ(c.count(kRed), 2) << "4 x 4 logical is 2 x 2 pixels, half of it red";
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 1), kBlue);
    destroy_created_icon(ic);
}

TEST(Icons, MonochromeIconInvertsWhereTheXorMaskIsSet) {
    // Rows of 4 pixels, word-aligned: AND mask (4 rows) then XOR mask (4 rows).
    const BYTE andb[8] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0}; // all transparent
    const BYTE xorb[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};           // top-left pixel set
    HICON ic = CreateIcon(0, 4, 4, 1, 1, andb, xorb);
    ASSERT_NE(ic, 0u);
    Canvas c(4, 4, RGB(0x12, 0x34, 0x56));
    DrawIcon(c.dc, 0, 0, ic);
    EXPECT_EQ(c.at(0, 0), RGB(0xED, 0xCB, 0xA9));
    EXPECT_EQ(c.at(1, 0), RGB(0x12, 0x34, 0x56));
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(ic, &ii));
    BITMAP bm;
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    HICON copy = CopyIcon(ic);
    destroy_created_icon(ic);
    c.clear(RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(DrawIcon(c.dc, 0, 0, copy));
    EXPECT_EQ(c.at(0, 0), RGB(0xED, 0xCB, 0xA9));
    destroy_created_icon(copy);
    EXPECT_EQ(CreateIcon(0, 4, 4, 1, 8, andb, xorb), 0u);
}

TEST(Icons, SystemIconsDrawTheirBuiltInPicture) {
    HICON app = LoadIconA(0, IDI_APPLICATION);
    ASSERT_NE(app, 0u);
    Canvas c(40, 40, kGreen);
    EXPECT_TRUE(DrawIcon(c.dc, 4, 4, app));
    EXPECT_EQ(c.at(4, 4), kGreen) << "transparent corner";
    EXPECT_EQ(c.at(6, 8), kBlack) << "frame";
    EXPECT_EQ(c.at(10, 10), RGB(0, 0, 128)) << "title bar";
    EXPECT_EQ(c.at(20, 20), kWhite);
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(app, &ii));
    EXPECT_TRUE(ii.fIcon);
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    EXPECT_FALSE(destroy_created_icon(app)) << "shared: not ours to free";
    EXPECT_TRUE(DrawIcon(c.dc, 4, 4, app));
}

} // namespace
