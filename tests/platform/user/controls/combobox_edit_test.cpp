// Combo boxes with an edit child: CBS_DROPDOWN (edit and drop-down list)
// and CBS_SIMPLE (edit over a list always shown), driven by typing, keys and
// clicks.
#include "control_fixture.h"

#include "win/combobox.h"
#include "win/edit.h"
#include "win/listbox.h"
#include "win/syscolors.h"

#include <string>
#include <vector>

using namespace win;

namespace {

// Drives combo boxes as a user would, with keys, typed text and clicks, and checks the edit's
// text, the chosen item and the exact order of the CBN_ notifications. The make helper fills a
// combo and clears the message log, so codes starts with the test's own actions; further clears
// separate one step from the next. Text and selection are separate states: typing changes the
// text, and an item is chosen only when a key, a click or a message takes it.
class ComboEditTest : public test::ControlTest {
protected:
    HWND make(DWORD style, int h = 200) {
        HWND cb = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, h, parent,
                                  static_cast<HMENU>(30), 0, nullptr);
        // Added in this order, the items have the indexes 0 to 3 that the tests compare with.
        for (const char* t : {"apple", "banana", "cherry", "date"})
            SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        test::pump();
        test::log().clear();
        return cb;
    }
    std::string text_of(HWND h) {
        char buf[64] = {};
        GetWindowTextA(h, buf, sizeof buf);
        return buf;
    }
    // Names no window, so the text goes where the focus is and a test has to set that first.
    void type(const char* s) {
        backend::type_text(s);
        test::pump();
    }
};

// An EnumChildWindows callback: stores the window in the HWND that out points to, and FALSE ends
// the enumeration after this one.
BOOL first_child(HWND h, LPARAM out) {
    *reinterpret_cast<HWND*>(out) = h;
    return FALSE;
}

TEST_F(ComboEditTest, ADropDownHasAnEditChildThatTakesTheFocusAndTheTyping) {
    HWND cb = make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    HWND edit = GetDlgItem(cb, COMBO_EDIT_ID);
    ASSERT_TRUE(edit);
    char name[16] = {};
    GetClassNameA(edit, name, sizeof name);
    EXPECT_STREQ(name, "Edit");
    HWND found = 0;
    EnumChildWindows(cb, first_child, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, edit) << "the first child found";
    EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_AUTOHSCROLL);

    // The combo hands the focus on to its edit, yet the parent hears of it once: combo and edit
    // count as one control.
    SetFocus(cb);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SETFOCUS}));
    test::log().clear();
    type("ba");
    // Each character gives its own pair, update before change.
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(text_of(cb), "ba");
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR) << "typing chooses nothing";

    // Down in the closed combo: the next item, its text in the edit, all
    // selected; CBN_SELCHANGE without edit notifications.
    test::log().clear();
    // Nothing is chosen yet, so Down goes to item 0, although the typed "ba" would fit "banana".
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text_of(edit), "apple");
    // The low word is the start and the high word the end of the selection; "apple" has 5
    // characters.
    EXPECT_EQ(SendMessageA(cb, CB_GETEDITSEL, 0, 0), MAKELONG(0, 5));
    press(VK_DOWN);
    EXPECT_EQ(text_of(cb), "banana");
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));

    test::log().clear();
    SetFocus(other);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_KILLFOCUS}));
}

TEST_F(ComboEditTest, TypingInTheDroppedListSelectsThePrefixAndEnterTakesIt) {
    HWND cb = make(CBS_DROPDOWN);
    HWND edit = GetDlgItem(cb, COMBO_EDIT_ID);
    SetFocus(cb);
    test::log().clear();
    press(VK_F4);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_EQ(GetFocus(), edit) << "the edit keeps the focus";
    type("ch");
    RECT w{};
    GetWindowRect(cb, &w);
    // The list opens right under the combo, so a point 4 pixels below its bottom edge finds it.
    // The handle is used again after the list has closed and reopened.
    HWND list = WindowFromPoint(POINT{w.left + 5, w.bottom + 4});
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    press(VK_RETURN);
    // The choice is reported after the list has closed. Putting "cherry" into the edit adds no
    // edit notifications, so the two pairs come from the typed "c" and "h".
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE,
                                           CBN_EDITCHANGE, CBN_CLOSEUP, CBN_SELENDOK, CBN_SELCHANGE}));
    EXPECT_EQ(text_of(edit), "cherry");
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);

    // A click on the button opens it, a click on an item takes it.
    test::log().clear();
    RECT c{};
    GetClientRect(cb, &c);
    // Moves time on, so that separate clicks are not joined into a double click.
    clock::advance(1000);
    backend::click_window(cb, c.right - 6, c.bottom / 2);
    test::pump();
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    // The item's rectangle is in the list's client coordinates, while the click needs a screen
    // point.
    POINT p = backend::client_to_screen(list, 5, r.top + 2);
    clock::advance(1000);
    backend::click(p.x, p.y);
    test::pump();
    EXPECT_EQ(text_of(edit), "date");
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDOK, CBN_SELCHANGE}));
    // Escape with a text typed: the text stays, nothing is chosen.
    press(VK_F4);
    // Selects the whole text, so that "zz" replaces "date" instead of being added to it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    type("zz");
    press(VK_ESCAPE);
    EXPECT_EQ(text_of(edit), "zz");
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(ComboEditTest, EditMessagesPassToTheEdit) {
    HWND cb = make(CBS_DROPDOWN);
    HWND edit = GetDlgItem(cb, COMBO_EDIT_ID);
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("hello")), TRUE);
    EXPECT_EQ(text_of(edit), "hello");
    // Start and end travel in one value: 1 in the low word, 3 in the high word.
    EXPECT_EQ(SendMessageA(cb, CB_SETEDITSEL, 0, MAKELONG(1, 3)), TRUE);
    DWORD start = 0, end = 0;
    EXPECT_EQ(SendMessageA(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELONG(1, 3));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(text_of(cb), "banana");
    EXPECT_TRUE(codes(cb).empty()) << "the combo's own text changes are not the user's";
    EXPECT_EQ(SendMessageA(cb, CB_LIMITTEXT, 3, 0), TRUE);
    // "banana" is already longer than the limit of 3, so the edit has to be empty for the typing
    // to show where it is cut.
    SetWindowTextA(edit, "");
    SetFocus(edit);
    type("abcdef");
    EXPECT_EQ(text_of(edit), "abc");
    SendMessageA(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(text_of(edit), "") << "emptied with the list";
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboEditTest, ASimpleComboShowsItsListBelowTheEdit) {
    HWND cb = make(CBS_SIMPLE, 120);
    HWND edit = GetDlgItem(cb, COMBO_EDIT_ID);
    HWND list = GetDlgItem(cb, COMBO_LIST_ID);
    ASSERT_TRUE(edit && list);
    RECT w{}, le{}, ee{};
    GetWindowRect(cb, &w);
    EXPECT_EQ(w.bottom - w.top, 120) << "a simple combo keeps its height";
    GetWindowRect(list, &le);
    GetWindowRect(edit, &ee);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_GE(le.top, ee.bottom);
    EXPECT_EQ(le.bottom, w.bottom);
    // The call succeeds, but a list that is always shown never counts as dropped, so the state
    // stays FALSE.
    EXPECT_EQ(SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);

    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    clock::advance(1000);
    backend::click_window(list, 5, r.top + 2);
    test::pump();
    // A click in the list leaves the focus in the edit, which is why CBN_SETFOCUS comes before the
    // selection change.
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(text_of(edit), "cherry");
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SETFOCUS, CBN_SELCHANGE}));
    test::log().clear();
    clock::advance(1000);
    // The item is chosen already, so the first half of the double click reports no new selection.
    backend::double_click_window(list, 5, r.top + 2);
    test::pump();
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DBLCLK}));
    test::log().clear();
    press(VK_UP);
    EXPECT_EQ(text_of(edit), "banana");
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SELCHANGE}));
    press(VK_F4);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE) << "nothing to drop";
    // Starts at x 200, clear of the first combo, which ends at 10 + 150 = 160.
    HWND drop = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 200, 10, 150, 100, parent,
                                static_cast<HMENU>(31), 0, nullptr);
    SetWindowTextA(drop, "typed");
    // Counts the pixels in the text colour in a 60 x 18 corner of the edit; each match adds 1.
    int ink = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 60; ++x)
            ink += at(GetDlgItem(drop, COMBO_EDIT_ID), x, y) == test::rgb_of(GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_GT(ink, 20) << "the text shows, though the parent painted after the edit took it";
    std::string error;
    EXPECT_TRUE(backend::screenshot_window(parent, "combobox_edit_test.png", &error)) << error;
}

} // namespace

TEST_F(ComboEditTest, ScrollBarsAskedOfTheComboGoToItsList) {
    HWND cb = make(CBS_SIMPLE | WS_VSCROLL | WS_HSCROLL, 120);
    HWND list = GetDlgItem(cb, COMBO_LIST_ID);
    ASSERT_TRUE(list);
    // The scroll styles asked for at creation must be gone from the combo itself, since its list
    // takes them over.
    const DWORD combo_style = static_cast<DWORD>(GetWindowLongA(cb, GWL_STYLE));
    EXPECT_FALSE(combo_style & (WS_VSCROLL | WS_HSCROLL)) << "no bar beside the field";
    // With the first four this makes 24 items, more than a combo 120 pixels high can show, so the
    // list has to scroll.
    for (int i = 0; i < 20; ++i)
        SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more"));
    test::pump();
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) << "the list shows its bar once it has to scroll";
    RECT w{}, c{};
    GetWindowRect(cb, &w);
    GetClientRect(cb, &c);
    // A scroll bar on the combo itself would make its client area narrower than the window.
    EXPECT_EQ(c.right, w.right - w.left) << "the combo's client area is its whole width";
}
