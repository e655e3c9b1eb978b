/*
 * Checks device contexts that draw straight into a Surface, and at the end the lookup of GDI
 * functions by name. A surface DC gets an origin, which maps client to surface coordinates, and a
 * list of visible rectangles given in surface coordinates. Drawing is shifted by the origin and
 * then cut by the visible rectangles, the DC's own clip and the surface's bounds. The Surface is a
 * local of each test, so its DC is released, or its role as the screen ended, before it goes out
 * of scope.
 */
#include "support/gdi_canvas.h"

#include <gtest/gtest.h>

using namespace win;
using namespace gdi_test;

namespace {

TEST(SurfaceDc, DrawsAtItsOriginAndOnlyInsideTheVisibleRectangles) {
    Surface screen(100, 80, 0x000000);
    // A window whose client area starts at (10, 20); its right part is covered
    // by another window, so only x < 40 is visible.
    HDC dc = create_surface_dc(&screen, POINT{10, 20}, {RECT{10, 20, 40, 60}}, 77);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(WindowFromDC(dc), 77u);
    POINT org;
    ASSERT_TRUE(GetDCOrgEx(dc, &org));
    EXPECT_EQ(org.x, 10);
    EXPECT_EQ(org.y, 20);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{0, 0, 50, 10};
    EXPECT_TRUE(FillRect(dc, &r, red));
    // The fill covers surface x 10 to 59 and y 20 to 29. Surface pixels read as 0xRRGGBB, while
    // kRed is a COLORREF with red in the low byte.
    EXPECT_EQ(screen.pixel(10, 20), 0xFF0000u);
    EXPECT_EQ(screen.pixel(39, 29), 0xFF0000u);
    EXPECT_EQ(screen.pixel(40, 20), 0u) << "covered part";
    EXPECT_EQ(screen.pixel(10, 30), 0u) << "bottom edge of the fill";
    EXPECT_EQ(screen.pixel(9, 20), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    // Client x 35 is surface x 45, past the visible edge at 40, so reading is limited just like
    // drawing.
    EXPECT_EQ(GetPixel(dc, 35, 0), CLR_INVALID) << "outside the visible part";

    // Moved: the same DC now draws at the new origin.
    EXPECT_TRUE(set_surface_dc_area(dc, POINT{50, 50}, {RECT{50, 50, 100, 80}}));
    r = RECT{0, 0, 2, 2};
    FillRect(dc, &r, red);
    EXPECT_EQ(screen.pixel(51, 51), 0xFF0000u);
    EXPECT_TRUE(release_surface_dc(dc));
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(SurfaceDc, AClipStaysWhenTheVisiblePartChanges) {
    Surface screen(60, 60, 0);
    HDC dc = create_surface_dc(&screen, POINT{10, 10}, {RECT{10, 10, 20, 20}}, 3);
    // In surface coordinates the excluded corner is x and y 10 to 14, which is why (12, 12) is
    // probed below.
    ExcludeClipRect(dc, 0, 0, 5, 5);
    // The window grows: more of it is visible, the excluded corner stays out.
    set_surface_dc_area(dc, POINT{10, 10}, {RECT{10, 10, 50, 50}});
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{0, 0, 40, 40};
    FillRect(dc, &r, red);
    EXPECT_EQ(screen.pixel(12, 12), 0u) << "excluded";
    EXPECT_EQ(screen.pixel(30, 30), 0xFF0000u) << "newly visible";
    // The 40-pixel fill starts at 10 and ends at 49, the last pixel of the new visible area.
    EXPECT_EQ(screen.pixel(49, 49), 0xFF0000u);
    release_surface_dc(dc);
    DeleteObject(red);
}

TEST(SurfaceDc, ASurfaceResizedInPlaceIsDrawnWhole) {
    Surface screen(10, 10, 0);
    // The visible rectangle is larger than the surface on purpose, so the surface's current size
    // is what limits the fill. After the reset to 50 x 50 the same DC has to follow the new size.
    HDC dc = create_surface_dc(&screen, POINT{0, 0}, {RECT{0, 0, 100, 100}}, 0);
    PatBlt(dc, 0, 0, 100, 100, WHITENESS);
    screen.reset(50, 50, 0);
    PatBlt(dc, 0, 0, 100, 100, WHITENESS);
    EXPECT_EQ(screen.pixel(49, 49), 0xFFFFFFu);
    release_surface_dc(dc);
}

TEST(SurfaceDc, EmptyVisibleListHidesEverything) {
    Surface screen(20, 20, 0x123456);
    HDC dc = create_surface_dc(&screen, POINT{0, 0}, {}, 1);
    // An empty list means nothing is visible, not that there is no clipping; the call still
    // reports success.
    EXPECT_TRUE(PatBlt(dc, 0, 0, 20, 20, BLACKNESS));
    EXPECT_EQ(screen.pixel(5, 5), 0x123456u);
    release_surface_dc(dc);
}

TEST(SurfaceDc, ScreenSurfaceCanBeReplaced) {
    Surface mine(30, 30, 0);
    set_screen_surface(&mine);
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(surface_of_dc(dc), &mine);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 30);
    PatBlt(dc, 1, 1, 1, 1, WHITENESS);
    EXPECT_EQ(mine.pixel(1, 1), 0xFFFFFFu);
    DeleteDC(dc);
    // The replacement has to be undone before mine is destroyed, or the screen would refer to a
    // dead local.
    set_screen_surface(nullptr);
    EXPECT_NE(screen_surface(), &mine);
}

TEST(SurfaceDc, BitBltCopiesBetweenSurfaceAndMemory) {
    Surface screen(40, 40, 0);
    HDC wdc = create_surface_dc(&screen, POINT{5, 5}, {RECT{0, 0, 40, 40}}, 2);
    Canvas mem(10, 10, kBlue);
    SetPixel(mem.dc, 0, 0, kRed);
    EXPECT_TRUE(BitBlt(wdc, 0, 0, 10, 10, mem.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(screen.pixel(5, 5), 0xFF0000u);
    // The 10 x 10 block placed at (5, 5) ends at 14, so 15 below is the first untouched pixel.
    EXPECT_EQ(screen.pixel(14, 14), 0x0000FFu);
    EXPECT_EQ(screen.pixel(15, 15), 0u);
    // And back: screen to memory.
    mem.clear(kWhite);
    EXPECT_TRUE(BitBlt(mem.dc, 0, 0, 10, 10, wdc, 0, 0, SRCCOPY));
    EXPECT_EQ(mem.at(0, 0), kRed);
    EXPECT_EQ(mem.at(9, 9), kBlue);
    release_surface_dc(wdc);
}

} // namespace

#include "win/module.h"

namespace {

TEST(Exports, GdiFunctionsAreFoundByName) {
    HMODULE gdi = GetModuleHandleA("GDI32.DLL");
    ASSERT_NE(gdi, 0u);
    // The lookup must give the very function linked into the program, so calls through either
    // route run the same code.
    EXPECT_EQ(GetProcAddress(gdi, "Rectangle"), reinterpret_cast<FARPROC>(&Rectangle));
    auto patblt = reinterpret_cast<BOOL (*)(HDC, int, int, int, int, DWORD)>(
        GetProcAddress(gdi, "PatBlt"));
    ASSERT_NE(patblt, nullptr);
    Canvas c(4, 4);
    EXPECT_TRUE(patblt(c.dc, 0, 0, 2, 2, BLACKNESS));
    EXPECT_EQ(c.count(kBlack), 4);
    HMODULE user = GetModuleHandleA("USER32.DLL");
    EXPECT_EQ(GetProcAddress(user, "DrawTextA"), reinterpret_cast<FARPROC>(&DrawTextA));
    EXPECT_EQ(GetProcAddress(gdi, "NoSuchFunction"), nullptr);
}

} // namespace
