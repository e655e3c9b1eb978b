// Bitmaps and icons from the test program's own resources (gdi_test.qrc).
#include "support/gdi_canvas.h"

#include "win/module.h"
#include "win/resource.h"

using namespace win;
using namespace gdi_test;

namespace {

TEST(ResourceImages, LoadBitmapGivesTheDib) {
    HBITMAP bm = LoadBitmapA(GetModuleHandleA(nullptr), "fleche");
    ASSERT_NE(bm, 0u);
    BITMAP b;
    GetObjectA(bm, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 4);
    EXPECT_EQ(b.bmHeight, 3);
    EXPECT_EQ(b.bmBitsPixel, 32);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bm);
    // Opposite corners, (0, 0) and (3, 2) of the 4 x 3 image, are probed, so a row order or stride
    // error is more likely to show.
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 3, 2), kRed);
    // The DC goes first, because a bitmap should not be deleted while it is still selected into
    // one.
    DeleteDC(dc);
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmapA(0, "NOSUCHBITMAP"), 0u);
    EXPECT_EQ(LoadBitmapA(0, nullptr), 0u);
}

TEST(ResourceImages, LoadedIconsDrawFromTheirFile) {
    HMODULE program = GetModuleHandleA(nullptr);
    HICON ic = LoadIconA(program, "QUILEX");
    ASSERT_NE(ic, 0u);
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(ic, &ii));
    BITMAP b;
    GetObjectA(ii.hbmColor, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 16) << "the file's image, not the built-in picture";
    // GetIconInfo makes new bitmaps that the caller owns; deleting them leaves the icon itself
    // usable for the drawing below.
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    // The file's mask is all transparent: drawing it leaves the pixels.
    Canvas c(20, 20, kGreen);
    EXPECT_TRUE(DrawIcon(c.dc, 0, 0, ic));
    // All 20 * 20 = 400 pixels must still be green.
    EXPECT_EQ(c.count(kGreen), 400);
    DrawIconEx(c.dc, 0, 0, ic, 0, 0, 0, 0, DI_MASK);
    // DI_MASK draws the mask alone, and its set bits come out white. Zero sizes mean the image's
    // own size, so 16 * 16 = 256.
    EXPECT_EQ(c.count(kWhite), 256);
    HCURSOR cur = LoadCursorA(program, "DEPLACE");
    ASSERT_NE(cur, 0u);
    ASSERT_TRUE(GetIconInfo(cur, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 5u);
    EXPECT_EQ(ii.yHotspot, 7u);
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
}

} // namespace
