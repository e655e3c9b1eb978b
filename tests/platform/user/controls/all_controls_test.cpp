// One window holding one of each standard control, painted and written as a
// PNG into the test data directory, then checked by pixel probes: the 3-D
// edges, the focus rectangle, the check mark, the radio dot, the etched
// frames, the scroll bar, the selections of an edit and of a list, the
// combo box's sunken field and raised drop button.
#include "layer/backend.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/scrollbar.h"
#include "win/static.h"
#include "win/syscolors.h"
#include "win/time.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace win;

namespace {

std::uint32_t sys(int index) {
    COLORREF c = GetSysColor(index);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The test data directory of the build tree (QX_DATA_DIR), or the current
// directory when run by hand.
std::string data_path(const std::string& name) {
    const char* dir = std::getenv("QX_DATA_DIR");
    std::filesystem::path p = dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path();
    std::filesystem::create_directories(p);
    return (p / name).string();
}

const char* dialog_class() {
    static bool done = false;
    if (!done) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "AllControls";
        done = RegisterClassA(&wc) != 0;
    }
    return "AllControls";
}

class AllControls : public ::testing::Test {
protected:
    void SetUp() override {
        clock::set_virtual(133000000000000000ull);
        window = CreateWindowExA(0, dialog_class(), "All controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 440,
                                 340, 0, 0, 0, nullptr);
        ASSERT_TRUE(window);
    }
    HWND add(const char* cls, const char* text, DWORD style, int x, int y, int w, int h) {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                                 static_cast<HMENU>(++next_id), 0, nullptr);
        EXPECT_TRUE(c) << cls;
        return c;
    }
    std::uint32_t at(HWND h, int x, int y) {
        POINT p = backend::client_to_screen(h, x, y);
        return backend::screen_pixel(p.x, p.y);
    }
    int count(HWND h, const RECT& r, std::uint32_t color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += at(h, x, y) == color;
        return n;
    }
    HWND window = 0;
    int next_id = 100;
};

TEST_F(AllControls, AScreenshotOfEveryControlShowsTheClassicLook) {
    HWND text = add("STATIC", "Static text", SS_LEFT, 10, 10, 120, 16);
    HWND frame = add("STATIC", "", SS_ETCHEDFRAME, 140, 8, 60, 24);
    HWND push = add("BUTTON", "Push", BS_PUSHBUTTON | WS_TABSTOP, 10, 40, 80, 25);
    HWND def = add("BUTTON", "Default", BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 40, 80, 25);
    HWND check = add("BUTTON", "Check box", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 75, 120, 20);
    HWND radio = add("BUTTON", "Radio", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 120, 20);
    HWND group = add("BUTTON", "Group", BS_GROUPBOX, 200, 40, 200, 100);
    HWND bar = add("SCROLLBAR", "", SBS_HORZ, 10, 280, 200, 16);
    HWND edit = add("EDIT", "Edit text", WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL, 200, 150, 200, 22);
    HWND list = add("LISTBOX", "", WS_BORDER | LBS_NOTIFY, 200, 180, 200, 80);
    SendMessageA(edit, EM_SETSEL, 0, 4);
    for (const char* item : {"First", "Second", "Third"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    HWND combo = add("COMBOBOX", "", CBS_DROPDOWNLIST, 10, 150, 150, 120);
    for (const char* item : {"Alpha", "Beta"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 40, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    SetFocus(push);
    ASSERT_EQ(GetFocus(), push);

    std::string path = data_path("all_controls.png"), error;
    ASSERT_TRUE(backend::screenshot_window(window, path, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // Push buttons: raised, the highlight inside the top left, the shadow
    // inside the bottom right; the default one has a black frame round it.
    EXPECT_EQ(at(push, 1, 1), sys(COLOR_3DHILIGHT));
    EXPECT_EQ(at(push, 78, 23), sys(COLOR_3DSHADOW));
    EXPECT_EQ(at(push, 79, 24), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(def, 0, 0), sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(at(def, 2, 2), sys(COLOR_3DHILIGHT)) << "the edge inside the frame";
    EXPECT_EQ(at(def, 77, 22), sys(COLOR_3DSHADOW));

    // The focus rectangle: dots inverting the face, three pixels inside.
    std::uint32_t dot = sys(COLOR_BTNFACE) ^ 0xFFFFFFu;
    EXPECT_TRUE(at(push, 3, 3) == dot || at(push, 4, 3) == dot);
    EXPECT_TRUE(at(push, 76, 12) == dot || at(push, 76, 13) == dot) << "its right side";
    EXPECT_EQ(count(def, RECT{3, 3, 77, 4}, dot), 0) << "no focus on the other button";

    // The check mark in the white box, the dot of the radio button.
    int top = (20 - 13) / 2;
    EXPECT_GT(count(check, RECT{2, top + 2, 11, top + 11}, sys(COLOR_WINDOWTEXT)), 8);
    EXPECT_EQ(at(check, 0, top), sys(COLOR_BTNSHADOW)) << "the box's sunken edge";
    EXPECT_EQ(at(radio, 6, top + 6), sys(COLOR_WINDOWTEXT)) << "the radio's dot";

    // Etched frames: shadow, then highlight.
    EXPECT_EQ(at(frame, 0, 0), sys(COLOR_3DSHADOW));
    EXPECT_EQ(at(frame, 1, 1), sys(COLOR_3DHILIGHT));
    EXPECT_EQ(at(group, 0, 60), sys(COLOR_3DSHADOW));
    EXPECT_EQ(at(group, 1, 60), sys(COLOR_3DHILIGHT));
    EXPECT_GT(count(text, RECT{0, 0, 60, 16}, sys(COLOR_WINDOWTEXT)), 20) << "the static text";

    // The scroll bar: raised arrows, the shaft, the thumb at 40 of 0..80.
    EXPECT_EQ(at(bar, 1, 1), sys(COLOR_3DHILIGHT));
    EXPECT_EQ(at(bar, 14, 14), sys(COLOR_3DSHADOW));
    EXPECT_EQ(at(bar, 20, 8), sys(COLOR_SCROLLBAR));
    int track = 200 - 32, thumb = track * 20 / 100, left = 16 + (track - thumb) * 40 / 80;
    EXPECT_EQ(at(bar, left + 1, 1), sys(COLOR_3DHILIGHT)) << "the thumb's edge";
    EXPECT_EQ(at(bar, left + thumb / 2, 8), sys(COLOR_BTNFACE));

    // The edit's selection ("Edit") and the list's selected item, both in
    // the highlight colour; the other items are not.
    RECT er{};
    GetClientRect(edit, &er);
    EXPECT_GT(count(edit, RECT{0, 0, 40, er.bottom}, sys(COLOR_HIGHLIGHT)), 40) << "the selection";
    EXPECT_EQ(count(edit, RECT{60, 0, er.right, er.bottom}, sys(COLOR_HIGHLIGHT)), 0) << "the rest";
    RECT item{};
    ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    EXPECT_EQ(at(list, item.left + 1, (item.top + item.bottom) / 2), sys(COLOR_HIGHLIGHT));
    EXPECT_GT(count(list, item, sys(COLOR_HIGHLIGHTTEXT)), 10) << "its text";
    RECT first{};
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(count(list, first, sys(COLOR_HIGHLIGHT)), 0);

    // The combo box: a sunken field showing "Alpha", a raised drop button.
    RECT cr{};
    GetClientRect(combo, &cr);
    EXPECT_EQ(at(combo, 0, 0), sys(COLOR_3DSHADOW));
    EXPECT_EQ(at(combo, 1, 1), sys(COLOR_3DDKSHADOW));
    int button = cr.right - 2 - GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(at(combo, button + 1, 3), sys(COLOR_3DHILIGHT)) << "the drop button's edge";
    EXPECT_GT(count(combo, RECT{2, 2, button, cr.bottom - 2}, sys(COLOR_WINDOWTEXT)), 10) << "the selected item";
}

} // namespace
