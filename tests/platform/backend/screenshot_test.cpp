// The virtual screen: windows composed onto it with the classic frame, and
// screenshots written as PNG.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/gdi.h"
#include "win/syscolors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace win;
namespace be = win::backend;

namespace {

// A COLORREF keeps red in its low byte, while screen pixels keep it in the high one: `RGB(255, 0,
// 0)` is 0x0000FF but is read back as 0xFF0000. Expected values therefore go through `pixel_of`.
std::uint32_t color(int index) { return pixel_of(GetSysColor(index)); }

// The screen as it is, without painting what is due first.
std::uint32_t raw_pixel(int x, int y) { return screen_surface()->pixel(x, y); }

// Fills the client area with a colour that is easy to tell from the system colours. BeginPaint and
// EndPaint must enclose the fill, since they validate the update region; without them WM_PAINT
// would keep coming.
LRESULT red_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT c;
        GetClientRect(h, &c);
        FillRect(dc, &c, red);
        // The brush was passed to FillRect and not selected into the DC, so it can be deleted
        // before EndPaint.
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

// Position and size are in the parent's client coordinates. The class is registered on the first
// call only, because registering the same name again would fail; the flag stays false after a
// failure, so the next call tries again.
HWND red_child(HWND parent, int x, int y, int w, int h) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = red_proc;
        wc.lpszClassName = "RedChild";
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "RedChild", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, 0, 0, nullptr);
}

struct Png {
    bool ok = false;
    std::uint32_t width = 0, height = 0;
};

// Reads the 24 bytes that begin a PNG: 8 of signature, 4 of chunk length, 4 of chunk type, then
// width and height. A missing or shorter file returns with `ok` false and both sizes 0.
Png read_png_header(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[24] = {};
    Png p;
    if (!f.read(reinterpret_cast<char*>(b), sizeof b))
        return p;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    p.ok = std::equal(sig, sig + 8, b) && std::string(reinterpret_cast<char*>(b + 12), 4) == "IHDR";
    // PNG numbers are big-endian: 1024 is stored as 00 00 04 00, and 4 << 8 gives it back.
    p.width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    p.height = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return p;
}

TEST(Screen, AWindowWithCaptionAndChildIsDrawnWhereItShouldBe) {
    HWND w = test::top_window("Fen\xEAtre", 100, 100, 300, 200);
    HWND c = red_child(w, 20, 20, 50, 40);
    ASSERT_NE(c, 0u);
    ASSERT_EQ(GetActiveWindow(), w);
    POINT o = test::screen_point(w, 0, 0);
    EXPECT_EQ(o.x, 104);
    EXPECT_EQ(o.y, 123) << "4 of frame and 19 of caption";

    EXPECT_EQ(be::screen_pixel(10, 10), color(COLOR_BACKGROUND)) << "the desktop";
    // The caption covers the 19 rows from y 104 to 122. Row 108 is inside it, and row 104 + 18 is
    // its last.
    EXPECT_EQ(be::screen_pixel(250, 108), color(COLOR_ACTIVECAPTION)) << "the caption";
    EXPECT_EQ(be::screen_pixel(250, 104 + 18), color(COLOR_BTNFACE)) << "the line under the caption";
    EXPECT_EQ(be::screen_pixel(102, 200), color(COLOR_ACTIVEBORDER)) << "the sizing border";
    // The window starts at 100,100 and measures 300 by 200, so its last pixel is 100 + 300 - 1 =
    // 399 across and 299 down.
    EXPECT_EQ(be::screen_pixel(399, 299), color(COLOR_3DDKSHADOW)) << "the outer edge, bottom right";
    EXPECT_EQ(be::screen_pixel(o.x + 5, o.y + 5), color(COLOR_WINDOW)) << "the client background";
    EXPECT_EQ(be::screen_pixel(o.x + 20, o.y + 20), 0xFF0000u) << "the child";
    // The child starts at 20,20 and is 50 by 40, so 69,59 is its last pixel and 70,60 is already
    // outside it.
    EXPECT_EQ(be::screen_pixel(o.x + 69, o.y + 59), 0xFF0000u);
    EXPECT_EQ(be::screen_pixel(o.x + 70, o.y + 60), color(COLOR_WINDOW)) << "the child ends there";
    // The close box, raised, with its glyph, at the right of the caption.
    EXPECT_EQ(be::screen_pixel(400 - 4 - 2 - 16 + 2, 104 + 2 + 2), color(COLOR_BTNFACE));

    // Another window deactivates the first: its caption turns grey.
    HWND other = test::top_window("Other", 600, 100, 200, 100);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(be::screen_pixel(250, 108), color(COLOR_INACTIVECAPTION));

    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/qxshotXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string screen = std::string(dir) + "/screen.png", win = std::string(dir) + "/window.png";
    std::string why;
    ASSERT_TRUE(be::screenshot(screen, &why)) << why;
    ASSERT_TRUE(be::screenshot_window(w, win, &why)) << why;
    // The window's picture includes its frame and caption: it is 300 by 200, not the size of the
    // client area.
    Png s = read_png_header(screen), p = read_png_header(win);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.width, 1024u);
    EXPECT_EQ(s.height, 768u);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.width, 300u);
    EXPECT_EQ(p.height, 200u);
    // The directory does not exist, so the call has to return false and give a reason instead of
    // passing for a success.
    EXPECT_FALSE(be::screenshot(std::string(dir) + "/no/such/dir.png", &why));
    EXPECT_FALSE(why.empty());
    std::remove(screen.c_str());
    std::remove(win.c_str());
    // rmdir removes only an empty directory, so both pictures have to be deleted first.
    rmdir(dir);
    DestroyWindow(other);
    DestroyWindow(w);
}

TEST(Screen, WindowsAboveAreNotPaintedOverAndMovesUncover) {
    HWND below = test::top_window("Below", 100, 100, 300, 200);
    // The size comes from the frame: 300 - 2 * 4 = 292 across, and 200 - 2 * 4 - 19 = 173 down.
    HWND c = red_child(below, 0, 0, 292, 173); // the whole client area
    HWND above = test::top_window("Above", 200, 150, 300, 200);
    ASSERT_NE(c, 0u);
    // The upper window covers 200 to 499 across and 150 to 349 down, so this point is in both
    // windows, while 150,200, used further on, is in the lower one alone.
    POINT in_both{250, 250};
    EXPECT_EQ(be::screen_pixel(in_both.x, in_both.y), color(COLOR_WINDOW)) << "the window above shows";
    // Makes the covered child due for painting, so the next check sees a real repaint being
    // clipped and not just pixels left from before.
    InvalidateRect(c, nullptr, TRUE);
    EXPECT_EQ(be::screen_pixel(in_both.x, in_both.y), color(COLOR_WINDOW)) << "the child below is clipped";
    EXPECT_EQ(be::screen_pixel(150, 200), 0xFF0000u);
    ShowWindow(above, SW_HIDE);
    EXPECT_EQ(be::screen_pixel(in_both.x, in_both.y), 0xFF0000u) << "hiding uncovers";
    MoveWindow(below, 500, 100, 300, 200, TRUE);
    EXPECT_EQ(be::screen_pixel(150, 200), color(COLOR_BACKGROUND)) << "moving uncovers the desktop";
    EXPECT_EQ(be::screen_pixel(550, 200), 0xFF0000u);
    DestroyWindow(below);
    DestroyWindow(above);
}

TEST(Screen, ScrollWindowMovesPixelsAndChildren) {
    HWND w = test::top_window("S", 100, 100, 300, 200);
    HWND c = red_child(w, 10, 10, 20, 20);
    POINT o = test::screen_point(w, 0, 0);
    // Reading through `screen_pixel` also gets the child painted, which the scroll below needs: it
    // moves the pixels that are on the screen.
    ASSERT_EQ(be::screen_pixel(o.x + 15, o.y + 15), 0xFF0000u);
    // Without the children: the pixels move, the child stays, the strip
    // uncovered is to repaint.
    RECT update;
    // Without SW_SCROLLCHILDREN the child window stays at 10,10 and only its image moves.
    // Scrolling down by 30 leaves rows 0 to 29 to repaint.
    EXPECT_EQ(ScrollWindowEx(w, 0, 30, nullptr, nullptr, 0, &update, SW_INVALIDATE), 2 /* SIMPLEREGION */);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.bottom, 30);
    // The red seen at 15,15 is now at 15 + 30 = 45 down. It must be read raw, since painting first
    // could replace the moved pixels.
    EXPECT_EQ(raw_pixel(o.x + 15, o.y + 45), 0xFF0000u) << "moved before any repaint";
    RECT r;
    EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_EQ(r.bottom, 30);
    // With them: ScrollWindow without a rectangle moves the children too.
    ScrollWindow(w, 40, 0, nullptr, nullptr);
    GetWindowRect(c, &r);
    // The child was at 10 in the client area and moved by 40, so its left edge is now 50 from the
    // client origin.
    EXPECT_EQ(r.left, o.x + 50);
    EXPECT_EQ(be::screen_pixel(o.x + 55, o.y + 15), 0xFF0000u);
    EXPECT_EQ(be::screen_pixel(o.x + 15, o.y + 15), color(COLOR_WINDOW));
    DestroyWindow(w);
}

TEST(Screen, OwnDCsKeepTheirStateAndFollowTheWindow) {
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = 6;
    wc.lpszClassName = "OwnDC";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "OwnDC", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, 0, 0, 0, nullptr);
    HDC dc = GetDC(h);
    ASSERT_NE(dc, 0u);
    // A colour other than the default black, so finding it again after the release shows that the
    // DC kept its state.
    SetTextColor(dc, RGB(1, 2, 3));
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_EQ(GetDC(h), dc);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(h, &ps), dc);
    EndPaint(h, &ps);
    MoveWindow(h, 200, 200, 50, 50, TRUE);
    // The painting that the move made due is done before the fill, so that it cannot land on the
    // blue square.
    be::flush_painting();
    dc = GetDC(h);
    RECT r{0, 0, 5, 5};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, blue);
    DeleteObject(blue);
    // The popup has no frame, so the 5 by 5 square starts at 200,200 and 202,202 is inside it.
    EXPECT_EQ(raw_pixel(202, 202), 0x0000FFu) << "drawn where the window is now";
    // A cache DC is another DC, released by ReleaseDC.
    HDC cache = GetDCEx(h, 0, DCX_CACHE);
    // DCX_CACHE asks for a DC from the cache even though the window's class has its own.
    EXPECT_NE(cache, dc);
    EXPECT_EQ(ReleaseDC(h, cache), 1);
    DestroyWindow(h);
    EXPECT_EQ(GetObjectType(dc), 0u) << "the own DC goes with its window";
}

TEST(Screen, SizeIsConfigurable) {
    // The size is shared by the whole process. The checks below use EXPECT, which carries on after
    // a failure, so the restoring call at the end is reached; a failed ASSERT would return before
    // it.
    const SIZE was = be::screen_size();
    be::set_screen_size(640, 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.right, 640);
    HWND w = test::top_window("M", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.right, 644) << "maximised over the screen with its frame outside";
    // The last pixel of the screen shows client background, because the 4 pixels of frame lie
    // beyond the edge.
    EXPECT_EQ(be::screen_pixel(639, 479), color(COLOR_WINDOW));
    DestroyWindow(w);
    be::set_screen_size(was.cx, was.cy); // the other tests draw on the default screen
}

} // namespace
