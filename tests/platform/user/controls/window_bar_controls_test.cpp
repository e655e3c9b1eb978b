// The window scroll bars of the controls that have them, under the mouse:
// the press on a list box's or a multi-line edit's own bar runs the bar's
// loop, and the control scrolls itself on the WM_VSCROLL it gets.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/edit.h"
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

TEST(WindowBarControls, AMultiLineEditScrollsByItsOwnBar) {
    clock::set_virtual(133000000000000000ull);
    HWND parent = test::top_window("Edit", 100, 100, 300, 240);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    HWND edit = CreateWindowExA(0, "EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE,
                                10, 10, 150, 100, parent, static_cast<HMENU>(6), 0, nullptr);
    ASSERT_TRUE(edit);
    test::pump();
    auto first = [&] { return SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0); };
    RECT wr{};
    GetWindowRect(edit, &wr);
    int x = wr.right - 1 - 8;
    ASSERT_EQ(SendMessageA(edit, WM_NCHITTEST, 0, MAKELONG(x, wr.top + 50)), HTVSCROLL);
    ASSERT_EQ(first(), 0);

    clock::advance(1000);
    backend::click(x, wr.bottom - 1 - 4); // the down arrow: one line
    test::pump();
    EXPECT_EQ(first(), 1);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 1);

    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    ASSERT_GT(si.nPage, 1u);
    clock::advance(1000);
    backend::click(x, wr.bottom - 1 - 16 - 2); // the shaft below the thumb: a page
    test::pump();
    EXPECT_EQ(first(), 1 + static_cast<int>(si.nPage));

    // The thumb dragged to the top of the track goes back to the first line.
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    RECT cr{};
    GetClientRect(edit, &cr);
    int track = cr.bottom - 32;
    int thumb = std::max(8, track * static_cast<int>(si.nPage) / (si.nMax + 1));
    int thumb_y = wr.top + 1 + 16 + (track - thumb) * si.nPos / (si.nMax - static_cast<int>(si.nPage) + 1);
    clock::advance(1000);
    backend::mouse_move(x, thumb_y + 2);
    backend::mouse_button(backend::Button::Left, true, x, thumb_y + 2);
    backend::mouse_move(x, wr.top);
    backend::mouse_button(backend::Button::Left, false, x, wr.top);
    test::pump();
    EXPECT_EQ(first(), 0);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 0);
    EXPECT_EQ(GetCapture(), 0u);
}

} // namespace
