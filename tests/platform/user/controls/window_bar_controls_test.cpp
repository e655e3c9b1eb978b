// The window scroll bars of the controls that have them, under the mouse:
// the press on a list box's own bar runs the bar's loop, and the list
// scrolls itself on the WM_VSCROLL it gets.
#include "../log_window.h"

#include "win/backend.h"
#include "win/listbox.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;

namespace {

TEST(WindowBarControls, AListBoxScrollsByItsOwnBar) {
    clock::set_virtual(133000000000000000ull);
    HWND parent = test::top_window("List", 100, 100, 300, 240);
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                                10, 10, 150, 100, parent, static_cast<HMENU>(5), 0, nullptr);
    ASSERT_TRUE(list);
    for (int i = 0; i < 30; ++i) {
        std::string item = "Item " + std::to_string(i);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    test::pump();
    RECT wr{};
    GetWindowRect(list, &wr);
    int x = wr.right - 1 - 8; // inside the border, on the bar
    ASSERT_EQ(SendMessageA(list, WM_NCHITTEST, 0, MAKELONG(x, wr.top + 50)), HTVSCROLL);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);

    clock::advance(1000);
    backend::click(x, wr.bottom - 1 - 4); // the down arrow
    test::pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);

    // The thumb dragged to the bottom of the track shows the last page.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    int thumb_y = wr.top + 1 + 16 + 2;
    clock::advance(1000);
    backend::mouse_move(x, thumb_y + 1);
    backend::mouse_button(backend::Button::Left, true, x, thumb_y + 1);
    backend::mouse_move(x, wr.bottom);
    backend::mouse_button(backend::Button::Left, false, x, wr.bottom);
    test::pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), si.nMax - static_cast<int>(si.nPage) + 1);
    EXPECT_EQ(GetCapture(), 0u);
}

} // namespace
