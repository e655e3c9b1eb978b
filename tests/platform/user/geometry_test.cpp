// Geometry of the classic frame: client areas, AdjustWindowRectEx, hit
// codes, sizes kept within WM_GETMINMAXINFO, and coordinates.
#include "support/log_window.h"

#include "layer/backend.h"

#include <gtest/gtest.h>

using namespace win;
using test::log;

namespace {

// The insets are measured from outside: ClientToScreen gives the client origin in screen
// coordinates, and comparing it and the client size with the window rectangle yields the four
// edges. For WS_OVERLAPPEDWINDOW at 200 by 100 the client area starts 4 across and 23 down and
// measures 192 by 73, which leaves 4 at the right and 4 at the bottom.
TEST(Frame, ClientInsetsByStyle) {
    struct Case {
        DWORD style, ex;
        RECT insets; // left, top, right, bottom
    };
    // Edges add up: a border of 1 and a client edge of 2 give 3. A caption adds its height to the
    // top alone, 19 or 15 for a tool window, and scroll bars take 16 from the right and the
    // bottom.
    const Case cases[] = {
        {WS_POPUP, 0, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {WS_POPUP | WS_CAPTION, 0, {3, 3 + 19, 3, 3}},
        {WS_OVERLAPPEDWINDOW, 0, {4, 4 + 19, 4, 4}},
        {WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
        {WS_POPUP, WS_EX_STATICEDGE, {1, 1, 1, 1}},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 3 + 15, 3, 3}},
        {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 16, 16}},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
    };
    HWND parent = test::top_window("P");
    for (const Case& c : cases) {
        HWND h = CreateWindowExA(c.ex, test::log_class(), "", c.style, 10, 10, 200, 100,
                                 (c.style & WS_CHILD) ? parent : 0, 0, 0, nullptr);
        ASSERT_NE(h, 0u);
        RECT w, cl;
        GetWindowRect(h, &w);
        GetClientRect(h, &cl);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        EXPECT_EQ(o.x - w.left, c.insets.left) << std::hex << c.style << " " << c.ex;
        EXPECT_EQ(o.y - w.top, c.insets.top) << std::hex << c.style << " " << c.ex;
        EXPECT_EQ(w.right - (o.x + cl.right), c.insets.right) << std::hex << c.style;
        EXPECT_EQ(w.bottom - (o.y + cl.bottom), c.insets.bottom) << std::hex << c.style;
        // AdjustWindowRectEx gives the window rectangle back (scroll bars apart).
        RECT r = {o.x, o.y, o.x + cl.right, o.y + cl.bottom};
        AdjustWindowRectEx(&r, c.style, FALSE, c.ex);
        // AdjustWindowRectEx leaves scroll bars out of its sum, so for that row its rectangle
        // would be 16 short at the right and the bottom.
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            EXPECT_TRUE(r.left == w.left && r.top == w.top && r.right == w.right && r.bottom == w.bottom)
                << std::hex << c.style;
        }
        DestroyWindow(h);
    }
    RECT m{0, 0, 100, 100};
    AdjustWindowRect(&m, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ(m.top, -4 - 19 - 19) << "with a menu bar";
}

TEST(Frame, HitCodesFromTheFrame) {
    HWND h = test::top_window("H", 100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
    struct Case {
        int x, y; // window coordinates
        LRESULT hit;
    };
    // The window is 300 wide, with a frame of 4 and a gap of 2 before the buttons, which are 16
    // wide. The middle of the close button is thus 300 - 4 - 2 - 8 = 286. Another gap of 2 puts
    // the maximise button at 268, and the minimise button follows without a gap at 252. The
    // corners reach along the edges: {1, 190} is 10 above the bottom and still counts as bottom
    // left.
    const Case cases[] = {
        {1, 100, HTLEFT},        {298, 100, HTRIGHT},      {150, 1, HTTOP},
        {150, 198, HTBOTTOM},    {1, 1, HTTOPLEFT},        {298, 198, HTBOTTOMRIGHT},
        {1, 190, HTBOTTOMLEFT},  {298, 5, HTTOPRIGHT},     {150, 10, HTCAPTION},
        {8, 12, HTSYSMENU},      {300 - 4 - 2 - 8, 10, HTCLOSE},
        {300 - 4 - 2 - 16 - 2 - 8, 10, HTMAXBUTTON},       {300 - 4 - 2 - 16 - 2 - 16 - 8, 10, HTMINBUTTON},
        {50, 100, HTCLIENT},     {300 - 4 - 8, 100, HTVSCROLL}, {-1, 100, HTNOWHERE},
    };
    // WM_NCHITTEST takes screen coordinates, so the window's position of 100 is added. The casts
    // to WORD keep one coordinate from spilling into the other half of lparam.
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0,
                               static_cast<LPARAM>(MAKELONG(static_cast<WORD>(100 + c.x), static_cast<WORD>(100 + c.y)))),
                  c.hit)
            << c.x << "," << c.y;
    // A fixed frame has borders, not sizing edges.
    HWND f = test::top_window("F", 500, 100, 200, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    EXPECT_EQ(SendMessageA(f, WM_NCHITTEST, 0, static_cast<LPARAM>(MAKELONG(501, 150))), HTBORDER);
}

TEST(Frame, SizesStayWithinMinMaxInfo) {
    // The hook is in place before the window is created because the limits apply to creation too:
    // the width of 100 asked for becomes 150.
    log().hook = [](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_GETMINMAXINFO) {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
            mmi->ptMinTrackSize = {150, 120};
            mmi->ptMaxTrackSize = {400, 300};
            handled = true;
        }
        return 0;
    };
    HWND h = test::top_window("M", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 150) << "at creation";
    // Both limits act in one call: the width of 1000 is cut to 400 and the height of 50 is raised
    // to 120.
    MoveWindow(h, 0, 0, 1000, 50, TRUE);
    GetWindowRect(h, &r);
    // The hook must be gone before the backdrop is created, or it would offer its limits to that
    // window as well.
    log().hook = nullptr;
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 120);
    // Pop-ups without a sizing frame take any size, off the screen too.
    HWND backdrop = test::top_window("B", -50, -50, 3000, 2000, WS_POPUP);
    GetWindowRect(backdrop, &r);
    EXPECT_EQ(r.left, -50);
    EXPECT_EQ(r.right, 2950);
}

TEST(Metrics, FixedTableAndParameters) {
    struct Case {
        int index, value;
    };
    // The frame and hit tests count on the same sizes: 4, 3 and 1 for the frames, 19 for the
    // caption and 16 for scroll bars. An unknown index gives 0.
    for (const Case& c : {Case{SM_CXSCREEN, 1024}, Case{SM_CYSCREEN, 768}, Case{SM_CYCAPTION, 19},
                          Case{SM_CXFRAME, 4}, Case{SM_CXDLGFRAME, 3}, Case{SM_CXBORDER, 1},
                          Case{SM_CYMENU, 19}, Case{SM_CXVSCROLL, 16}, Case{SM_CYHSCROLL, 16},
                          Case{SM_CYSIZE, 18}, Case{SM_CXDOUBLECLK, 4}, Case{9999, 0}})
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    NONCLIENTMETRICSA ncm{};
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0)) << "cbSize must be set";
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, -11);
    EXPECT_EQ(ncm.lfCaptionFont.lfWeight, 700);
    EXPECT_FALSE(SystemParametersInfoA(0xFFFF, 0, &ncm, 0));
}

TEST(Windows, ReparentPlacementAndMessagePosition) {
    HWND a = test::top_window("A", 0, 0, 300, 200);
    HWND b = test::top_window("B", 400, 0, 300, 200);
    HWND c = test::child_window(a, 1, 10, 10, 20, 20);
    // SetParent answers the previous parent, and the child lists of both parents change at once.
    // Putting b under c is refused with 0, because c is by then a child of b.
    EXPECT_EQ(SetParent(c, b), a);
    EXPECT_EQ(GetParent(c), b);
    EXPECT_EQ(GetWindow(a, GW_CHILD), 0u);
    EXPECT_EQ(GetWindow(b, GW_CHILD), c);
    EXPECT_EQ(SetParent(b, c), 0u) << "no cycles";
    WINDOWPLACEMENT wp{};
    ShowWindow(a, SW_MAXIMIZE);
    GetWindowPlacement(a, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The window is maximised, yet the normal position still has the right edge from its creation,
    // 0 + 300.
    EXPECT_EQ(wp.rcNormalPosition.right, 300);
    backend::mouse_move(123, 45);
    MSG m;
    // GetMessagePos reports the position of the message last taken from the queue, so the loop has
    // to fetch the mouse move before the position is read.
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    DWORD pos = GetMessagePos();
    EXPECT_EQ(LOWORD(pos), 123);
    EXPECT_EQ(HIWORD(pos), 45);
    POINT cur;
    GetCursorPos(&cur);
    EXPECT_EQ(cur.x, 123);
}

TEST(Windows, DraggingTheCaptionMovesAndTheBorderSizes) {
    HWND h = test::top_window("D", 100, 100, 300, 200);
    test::pump();
    log().clear();
    // The whole drag is queued before pumping, because the press starts a loop inside
    // DefWindowProc that takes the moves and the release itself. {150, 110} is 10 below the
    // window's top edge, on the caption. The drag ends 50 to the right and 30 down, so the window
    // goes from 100, 100 to 150, 130.
    backend::mouse_button(backend::Button::Left, true, 150, 110);
    backend::mouse_move(180, 130);
    backend::mouse_move(200, 140);
    backend::mouse_button(backend::Button::Left, false, 200, 140);
    test::pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 300);
    auto loop = log().of({WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE});
    // Four messages: entering, one WM_MOVING for each of the two moves, and leaving.
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_EQ(loop.front().msg, WM_ENTERSIZEMOVE);
    EXPECT_EQ(loop.back().msg, WM_EXITSIZEMOVE);
    EXPECT_EQ(GetCapture(), 0u);
    // The bottom-right corner sizes, within the minimum track size.
    backend::mouse_button(backend::Button::Left, true, 449, 329);
    backend::mouse_move(349, 279);
    backend::mouse_button(backend::Button::Left, false, 349, 279);
    test::pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(r.left, 150) << "the top-left corner stays";
    // Escape puts it back.
    backend::mouse_button(backend::Button::Left, true, 200, 140);
    backend::mouse_move(10, 10);
    backend::key_press(VK_ESCAPE);
    // The release is still sent after Escape so that the button does not stay down.
    backend::mouse_button(backend::Button::Left, false, 10, 10);
    test::pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 130);
}

TEST(Windows, SystemCommandsAndCaptionDoubleClick) {
    HWND h = test::top_window("C", 100, 100, 300, 200);
    SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(h));
    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(h));
    // Minimising and restoring brought the window back to 100, 100, so this point is again on its
    // caption.
    backend::double_click(200, 110);
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    EXPECT_TRUE(IsZoomed(h)) << "a double click on the caption maximises";
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(h)) << "as the system does, redraw off clears WS_VISIBLE";
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(h));
}

} // namespace
