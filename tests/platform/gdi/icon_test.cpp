/*
 * Draws small icons on a canvas and reads the pixels back, to pin how masks, scaling, inversion
 * and handle lifetime behave. The first two tests get their icon from GDI drawing; the others
 * build one from AND and XOR bits, load a system icon or decode .ico bytes put together in memory.
 * A set AND bit keeps the background, and the colour is then XORed in. Icons made here are
 * destroyed by the test that made them, while the system icon is shared and must outlive the
 * attempt.
 */
#include "support/gdi_canvas.h"

#include "win/resource.h"

#include <vector>

using namespace win;
using namespace gdi_test;

namespace {

// A 4 x 4 colour icon: the left half opaque red, the right half transparent.
HICON half_red_icon() {
    // Both bitmaps start with undefined bits, so each is painted in full before the icon is made.
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    HBITMAP color = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
    // Mask columns 2 and 3 become 1, which keeps the background, and the colour bitmap stays black
    // there so that nothing is XORed onto it.
    PatBlt(dc, 2, 0, 2, 4, WHITENESS);
    SelectObject(dc, color);
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT l{0, 0, 2, 4};
    FillRect(dc, &l, red);
    // A bitmap can be selected into one DC at a time, so the colour bitmap is taken out before the
    // icon is made from it.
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
    // Width and height 0 without DI_DEFAULTSIZE mean the icon's own 4 x 4 size.
    DrawIconEx(c.dc, 0, 0, ic, 0, 0, 0, 0, DI_MASK);
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_EQ(c.at(3, 0), kWhite);
    // Stretched and with a background brush.
    c.clear(kBlue);
    HBRUSH green = CreateSolidBrush(kGreen);
    // The 8 x 8 target has 64 pixels: the red half covers 32 and the brush shows in the
    // transparent 32.
    DrawIconEx(c.dc, 0, 0, ic, 8, 8, 0, green, DI_NORMAL);
    EXPECT_EQ(c.count(kRed), 32);
    EXPECT_EQ(c.count(kGreen), 32);
    DeleteObject(green);
    EXPECT_TRUE(DestroyIcon(ic)) << "DestroyIcon hands a made icon to GDI";
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, ic));
    EXPECT_FALSE(DestroyIcon(ic));
}

TEST(Icons, DrawIconFollowsTheMapping) {
    HICON ic = half_red_icon();
    Canvas c(10, 10, kBlue);
    // The mode comes first because the extents are ignored in the fixed mapping modes. Two logical
    // units then make one pixel.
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
    // AND 1 with XOR 1 inverts the background: 0x12 ^ 0xFF = 0xED, 0x34 gives 0xCB and 0x56 gives
    // 0xA9.
    EXPECT_EQ(c.at(0, 0), RGB(0xED, 0xCB, 0xA9));
    EXPECT_EQ(c.at(1, 0), RGB(0x12, 0x34, 0x56));
    ICONINFO ii;
    // GetIconInfo hands out new bitmaps that the caller must delete.
    ASSERT_TRUE(GetIconInfo(ic, &ii));
    BITMAP bm;
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    // The original goes before the copy is drawn, so the copy has to own its picture.
    HICON copy = CopyIcon(ic);
    destroy_created_icon(ic);
    c.clear(RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(DrawIcon(c.dc, 0, 0, copy));
    EXPECT_EQ(c.at(0, 0), RGB(0xED, 0xCB, 0xA9));
    destroy_created_icon(copy);
    EXPECT_EQ(CreateIcon(0, 4, 4, 1, 8, andb, xorb), 0u);
}

TEST(Icons, ACursorMadeFromBitsIsFreedByDestroyCursor) {
    const BYTE andb[8] = {}, xorb[8] = {};
    HCURSOR cursor = CreateIcon(0, 4, 4, 1, 1, andb, xorb);
    ASSERT_NE(cursor, 0u);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(DestroyCursor(cursor)) << "freed the first time";
    EXPECT_FALSE(destroy_created_icon(cursor));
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

namespace {

// An .ico file of one 2 x 2 24-bit image: top row red, blue; bottom row
// green, and a transparent pixel.
std::vector<BYTE> tiny_ico() {
    std::vector<BYTE> f = {0, 0, 1, 0, 1, 0,              // reserved, type icon, one image
                           2, 2, 0, 0, 1, 0, 24, 0};       // 2 x 2, planes, bits
    // The height 4 is twice the picture's 2 rows, because it counts the XOR and the AND rows
    // together.
    BITMAPINFOHEADER h{40, 2, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> img(reinterpret_cast<BYTE*>(&h), reinterpret_cast<BYTE*>(&h) + 40);
    // XOR rows bottom-up, 8 bytes each: green, black(transparent) / red, blue.
    BYTE xr[16] = {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    img.insert(img.end(), xr, xr + 16);
    // AND rows bottom-up, 4 bytes each: bottom row 01 (right transparent), top 00.
    BYTE an[8] = {0x40, 0, 0, 0, 0x00, 0, 0, 0};
    img.insert(img.end(), an, an + 8);
    // The 6-byte header and one 16-byte entry put the image at offset 22; its size is 40 + 16 + 8
    // = 64.
    DWORD size = DWORD(img.size()), offset = 22;
    for (int i = 0; i < 4; ++i)
        f.push_back(BYTE(size >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        f.push_back(BYTE(offset >> (8 * i)));
    f.insert(f.end(), img.begin(), img.end());
    return f;
}

TEST(Icons, IcoFileBytesDecode) {
    auto f = tiny_ico();
    HICON ic = icon_from_file_bytes(f.data(), DWORD(f.size()));
    ASSERT_NE(ic, 0u);
    Canvas c(4, 4, kWhite);
    DrawIcon(c.dc, 0, 0, ic);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 0), kBlue);
    EXPECT_EQ(c.at(0, 1), kGreen);
    EXPECT_EQ(c.at(1, 1), kWhite) << "transparent";
    EXPECT_TRUE(destroy_created_icon(ic));
    // Cut files and wrong types are refused.
    EXPECT_EQ(icon_from_file_bytes(f.data(), DWORD(f.size() - 4)), 0u);
    auto bad = f;
    bad[2] = 3;
    EXPECT_EQ(icon_from_file_bytes(bad.data(), DWORD(bad.size())), 0u);
    auto huge = f;
    // Offset 14 starts the little-endian size, so its top byte turns 64 into 0x7F000040.
    huge[14 + 3] = 0x7F; // the image claims 2 GB
    EXPECT_EQ(icon_from_file_bytes(huge.data(), DWORD(huge.size())), 0u);
    EXPECT_EQ(icon_from_file_bytes(nullptr, 100), 0u);
}

} // namespace
