// The COMBOBOX control driven as a user drives it: the drop-down list opened
// by the button, F4 and Alt+Down, navigated, chosen from and dismissed, with
// the exact CBN_ sequence; the CB_ messages; owner drawing; pixel probes of
// the 3-D edge, the drop button and the highlighted selection.
#include "control_fixture.h"

#include "win/combobox.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"
#include <string>
#include <vector>

using namespace win;

namespace {

using test::rgb_of;

// A test here injects keys and mouse input through the backend, pumps so the control handles it,
// then compares codes(cb) with the exact CBN_ list. The parent's log runs on between steps, so it
// is cleared before a step whose codes are checked; without that, earlier codes would count too.
class ComboBoxTest : public test::ControlTest {
protected:
    // h is the height with the list dropped; the closed window is shorter and follows the
    // selection field. Nothing is pumped here, so the first paint is still pending on return, and
    // a test that counts draws can add items before it pumps.
    HWND make(DWORD style, int id = 20, int x = 10, int y = 10, int w = 150, int h = 200) {
        return CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               static_cast<HMENU>(id), 0, nullptr);
    }
    // Passes the strings as pointers, so it suits combos that keep texts. An owner-drawn combo
    // without CBS_HASSTRINGS would store the pointer itself as item data. With CBS_SORT the items
    // end up in sorted order, not in the order given.
    void fill(HWND cb, std::initializer_list<const char*> items) {
        for (const char* t : items)
            SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    void click_button(HWND cb) {
        RECT c{};
        GetClientRect(cb, &c);
        // A second passes first, so the press can't pair with an earlier one into a double click.
        // Six pixels in from the right edge and half way down lies inside the drop button.
        clock::advance(1000);
        backend::click_window(cb, c.right - 6, c.bottom / 2);
        test::pump();
    }
    // The dropped list: the window under the combo.
    HWND dropped_list(HWND cb) {
        // Probes 4 pixels below the closed field, so this finds the list only while it is open
        // below the combo. Once the list closes, the same point belongs to another window; tests
        // therefore fetch the handle while it is dropped and keep it.
        RECT w{};
        GetWindowRect(cb, &w);
        return WindowFromPoint(POINT{w.left + 5, w.bottom + 4});
    }
    POINT list_item_point(HWND list, int i) {
        // The item rectangle is in the list's client coordinates and follows its scrolling. The
        // result is a screen point just inside the item's top left, which is what the backend's
        // mouse calls take.
        RECT r{};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return backend::client_to_screen(list, 5, r.top + 2);
    }
    void alt_with(int vk) {
        // Alt is held around the whole key press, so the key arrives as an Alt combination; the
        // queue is pumped after Alt is up again.
        backend::key(VK_MENU, true);
        backend::key_press(vk);
        backend::key(VK_MENU, false);
        test::pump();
    }
};

TEST_F(ComboBoxTest, TheWindowIsTheFieldAndTheHeightGivenIsTheDroppedOne) {
    HWND cb = make(CBS_DROPDOWNLIST | WS_VSCROLL);
    ASSERT_TRUE(cb);
    char name[32] = {};
    GetClassNameA(cb, name, sizeof name);
    EXPECT_STREQ(name, "ComboBox");
    RECT w{}, d{};
    GetWindowRect(cb, &w);
    // Index -1 asks for the height of the selection field, not of a list item.
    int item = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    EXPECT_EQ(w.bottom - w.top, item + 6);
    EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&d)));
    // The dropped rectangle starts at the combo's own top, so the 200 pixels cover the field and
    // the list together.
    EXPECT_EQ(d.top, w.top);
    EXPECT_EQ(d.bottom - d.top, 200);
    EXPECT_EQ(d.right - d.left, 150);
    // SetWindowPos changes the dropped height, not the field.
    SetWindowPos(cb, 0, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(cb, &w);
    EXPECT_EQ(w.bottom - w.top, item + 6);
    SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(d.bottom - d.top, 120);
    // A taller selection field makes a taller combo.
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), CB_OKAY);
    GetWindowRect(cb, &w);
    EXPECT_EQ(w.bottom - w.top, 36);
    // A height of 300 is refused with CB_ERR, not cut down to some limit.
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 300), CB_ERR);
    EXPECT_EQ(GetWindow(cb, GW_CHILD), 0u) << "a drop-down list has no child windows";
}

// Walks one full keyboard choice: the button opens the list, two Downs go from item 0 to item 2,
// and Enter accepts. The arrows report their changes as they happen, so closing adds no further
// CBN_SELCHANGE.
TEST_F(ComboBoxTest, OpenedByTheButtonNavigatedByKeysClosedByEnter) {
    HWND cb = make(CBS_DROPDOWNLIST | WS_VSCROLL);
    fill(cb, {"one", "two", "three", "four"});
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    test::log().clear();
    click_button(cb);
    EXPECT_EQ(GetFocus(), cb);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    HWND list = dropped_list(cb);
    char name[32] = {};
    GetClassNameA(list, name, sizeof name);
    EXPECT_STREQ(name, "ComboLBox");
    EXPECT_FALSE(IsChild(parent, list)) << "a pop-up, not a child";
    // The open list holds the mouse capture, which is how it learns of a click outside itself and
    // can close. Closing has to give the capture back, as checked after Enter.
    EXPECT_EQ(GetCapture(), list);
    // The press moves the focus to the combo before the list opens, so CBN_SETFOCUS comes first.
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
    test::log().clear();
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    press(VK_DOWN);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
    test::log().clear();
    press(VK_RETURN);
    // CBN_CLOSEUP comes before CBN_SELENDOK: the parent hears that the list has closed before it
    // hears that the choice stands.
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_CLOSEUP, CBN_SELENDOK}));
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    char text[16] = {};
    // The returned length leaves out the terminator: five for "three".
    EXPECT_EQ(GetWindowTextA(cb, text, sizeof text), 5);
    EXPECT_STREQ(text, "three");
}

// Tries three mouse gestures in a row on one combo, each starting from the state the one before
// left: a click on an item, a drag from the button to an item, and a plain click on the button.
TEST_F(ComboBoxTest, AClickOnAnItemChoosesIt) {
    HWND cb = make(CBS_DROPDOWNLIST);
    fill(cb, {"one", "two", "three", "four"});
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    click_button(cb);
    HWND list = dropped_list(cb);
    test::log().clear();
    POINT p = list_item_point(list, 3);
    clock::advance(1000);
    backend::click(p.x, p.y);
    test::pump();
    // With the mouse the selection changes on the release, so CBN_SELCHANGE comes last, after the
    // list has closed. With the arrow keys it comes first.
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_CLOSEUP, CBN_SELENDOK, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_FALSE(IsWindowVisible(list));

    // Press on the button, drag onto an item, release there.
    test::log().clear();
    RECT c{};
    GetClientRect(cb, &c);
    POINT b = backend::client_to_screen(cb, c.right - 6, c.bottom / 2);
    clock::advance(1000);
    backend::mouse_move(b.x, b.y);
    // The press and the release are sent apart, with a pump between them, so the list is already
    // open when the pointer moves on to an item. The handle from the first opening still serves,
    // because closing only hides the list window.
    backend::mouse_button(backend::Button::Left, true, b.x, b.y);
    test::pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    p = list_item_point(list, 1);
    backend::mouse_move(p.x, p.y);
    backend::mouse_button(backend::Button::Left, false, p.x, p.y);
    test::pump();
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDOK, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);

    // Press on the button and release there: the list stays open.
    clock::advance(1000);
    backend::mouse_move(b.x, b.y);
    backend::click(b.x, b.y);
    test::pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
}

// Goes through the ways to close without choosing, then those that keep the choice. The combo
// starts on item 2, and a cancel has to return there whatever the list itself shows by then.
TEST_F(ComboBoxTest, EscapeAClickOutsideOrLosingTheFocusCancel) {
    HWND cb = make(CBS_DROPDOWNLIST);
    fill(cb, {"one", "two", "three"});
    SendMessageA(cb, CB_SETCURSEL, 2, 0);
    SetFocus(cb);
    test::pump();
    test::log().clear();
    press(VK_F4);
    HWND list = dropped_list(cb);
    POINT p = list_item_point(list, 0);
    // Hovering moves the list's own selection to 0 but sends the parent no CBN_SELCHANGE, as the
    // codes checked after Escape show.
    backend::mouse_move(p.x, p.y); // the pointer picks item 0 without choosing it
    test::pump();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // A subclass of the combo hears its list drop the choice.
    static WNDPROC base = nullptr;
    // The subclass procedure below is a lambda without captures, as it must be to convert to a
    // plain function pointer. What it uses therefore has to be static, and the vector is emptied
    // first because statics outlive a run of the test.
    static std::vector<WPARAM> from_list;
    from_list.clear();
    // The old procedure has to be stored before the new one goes in, since the first message after
    // the swap is already forwarded to it. The subclass stays on for the rest of the test.
    base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(cb, GWL_WNDPROC));
    SetWindowLongPtrA(cb, GWL_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                          // The list reports to the combo as to any parent, with WM_COMMAND and
                          // the code in the high word. The combo turns this into CBN_SELENDCANCEL
                          // for the real parent.
                          if (m == WM_COMMAND && HIWORD(w) == LBN_SELCANCEL)
                              from_list.push_back(w);
                          return CallWindowProcA(base, h, m, w, l);
                      }));
    press(VK_ESCAPE);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDCANCEL}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2) << "back to the selection the parent knows";
    EXPECT_EQ(from_list.size(), 1u);

    test::log().clear();
    alt_with(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // This point lies right of the combo, which spans x 10 to 160, and above the other button at y
    // 250, so the click lands on the parent itself.
    POINT outside = backend::client_to_screen(parent, 300, 150);
    clock::advance(1000);
    backend::click(outside.x, outside.y);
    test::pump();
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDCANCEL}));
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);

    test::log().clear();
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    // Losing the focus cancels the open list first, so CBN_KILLFOCUS is the last code the parent
    // gets.
    SetFocus(other);
    test::pump();
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDCANCEL, CBN_KILLFOCUS}));

    // F4 and Alt+Up close keeping the choice; Alt+Down toggles.
    SetFocus(cb);
    test::pump();
    test::log().clear();
    // The cancels above left item 2 selected, so Up moves to item 1 and reports it. Alt+Up then
    // closes with CBN_SELENDOK and keeps item 1.
    alt_with(VK_DOWN);
    press(VK_UP);
    alt_with(VK_UP);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDOK}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
}

// With the list closed, keys act on the selection directly: it starts at none, Down goes to 0 and
// End to 3. A second End changes nothing, so three presses give two notifications.
TEST_F(ComboBoxTest, ClosedKeysAndLettersChangeTheSelection) {
    HWND cb = make(CBS_DROPDOWNLIST);
    fill(cb, {"apple", "banana", "berry", "cherry"});
    SetFocus(cb);
    test::pump();
    test::log().clear();
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0) << "from nothing to the first";
    press(VK_END);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    press(VK_END);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE})) << "no change, no notification";
    // The search begins after the current item and wraps round. From "cherry" at 3 the first b
    // finds "banana" at 1; from there the second b goes on to "berry" at 2.
    backend::type_text("b");
    test::pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    backend::type_text("b");
    test::pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // Extended UI: Down opens, F4 does nothing.
    SendMessageA(cb, CB_SETEXTENDEDUI, TRUE, 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETEXTENDEDUI, 0, 0), TRUE);
    press(VK_F4);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // Without the extended interface this key moved the selection; now it opens the list instead.
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
}

// The indexes build on one another. Sorting ignores case and gives Apple, fig, pear;
// CB_INSERTSTRING then ignores the sort order and puts zzz at 0, which moves Apple to 1, fig to 2
// and pear to 3.
TEST_F(ComboBoxTest, MessagesPassToTheListAndBadIndexesAnswerCbErr) {
    HWND cb = make(CBS_DROPDOWNLIST | CBS_SORT);
    fill(cb, {"pear", "Apple", "fig"});
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 3);
    char text[16] = {};
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, "fig");
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, 2, 0), 4);
    EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz")), 0);
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMDATA, 0, 77), CB_OKAY);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, 0, 0), 77);
    // Start index -1 searches from the first item. CB_FINDSTRING matches a prefix in either case,
    // so PE finds pear, while the exact search turns down fi because it is not the whole of fig.
    EXPECT_EQ(SendMessageA(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 3);
    EXPECT_EQ(SendMessageA(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ap")), 1);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(cb, WM_GETTEXTLENGTH, 0, 0), 5);
    // A drop-down list has no free text, so setting its text selects the item that matches. With
    // no such item the call answers CB_ERR.
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("fig")), TRUE);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kiwi")), CB_ERR);
    // Four items are in the list by now, so 4 is the first index past the end. The edit messages
    // fail for another reason: this style has no edit part to act on.
    struct Case {
        UINT msg;
        WPARAM wparam;
        LPARAM lparam;
    } bad[] = {
        {CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(text)},
        {CB_GETLBTEXTLEN, 9, 0},
        {CB_DELETESTRING, 4, 0},
        {CB_SETCURSEL, 4, 0},
        {CB_GETITEMDATA, static_cast<WPARAM>(-2), 0},
        {CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")},
        {CB_GETEDITSEL, 0, 0}, // no edit
        {CB_SETEDITSEL, 0, 0},
        {CB_LIMITTEXT, 5, 0},
        {CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("q")},
    };
    for (const Case& c : bad)
        EXPECT_EQ(SendMessageA(cb, c.msg, c.wparam, c.lparam), CB_ERR) << std::hex << c.msg;
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 4) << "nothing was lost";
    // The answer is the number of items left, not the index removed.
    EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR) << "the selected item went";
    // Selects an item again, so that CB_RESETCONTENT has both a selection and a text to clear.
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(cb, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_TRUE(codes(cb).empty()) << "messages do not notify";
}

// The hook answers the parent's owner-draw messages and keeps copies of their structures, since
// the pointers are good only while the message is handled. It must be in place before the combo is
// made, because measuring happens during creation.
TEST_F(ComboBoxTest, OwnerDrawnCombosMeasureAndDrawThroughTheParent) {
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<DELETEITEMSTRUCT> deleted;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        switch (msg) {
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // Copied before the height is filled in, so the record shows what the control asked.
            // Item -1 stands for the selection field and gets 24; list items get 18.
            measured.push_back(*mi);
            mi->itemHeight = mi->itemID == static_cast<UINT>(-1) ? 24 : 18;
            break;
        }
        case WM_DRAWITEM: drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp)); break;
        case WM_DELETEITEM: deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lp)); break;
        // Messages of no interest leave handled unset, so the parent treats them as usual.
        default: return 0;
        }
        handled = true;
        return TRUE;
    };
    HWND cb = make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 44);
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(measured[0].CtlID, 44u);
    EXPECT_EQ(measured[0].itemID, static_cast<UINT>(-1)) << "the selection field first";
    EXPECT_EQ(measured[1].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(measured[1].itemID, 0u) << "then the list's items";
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0), 18);
    // Without CBS_HASSTRINGS the lParam is the item's data itself, not a pointer to text.
    // CB_GETLBTEXT then copies out that value and answers its size, four bytes.
    for (LPARAM d : {100, 200})
        SendMessageA(cb, CB_ADDSTRING, 0, d);
    DWORD value = 0;
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(&value)), 4);
    EXPECT_EQ(value, 200u) << "no strings: the item data";
    test::pump();
    // With the list closed only the field is painted, and all changes since creation come together
    // in this one draw.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(drawn[0].itemID, static_cast<UINT>(-1)) << "nothing selected";
    EXPECT_EQ(drawn[0].itemState, ODS_COMBOBOXEDIT);
    EXPECT_EQ(drawn[0].hwndItem, cb);
    EXPECT_GT(drawn[0].rcItem.left, 0);

    drawn.clear();
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    SetFocus(cb);
    test::pump();
    ASSERT_FALSE(drawn.empty());
    // Selecting and taking the focus may each cause a repaint, so only the last draw is sure to
    // show the final state.
    EXPECT_EQ(drawn.back().itemID, 1u);
    EXPECT_EQ(drawn.back().itemData, 200u);
    EXPECT_EQ(drawn.back().itemState, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS);

    drawn.clear();
    click_button(cb);
    bool item0 = false, item1 = false;
    for (auto& d : drawn) {
        // The field is drawn through the same message; its ODS_COMBOBOXEDIT flag tells it from the
        // list's items. An item may be drawn more than once, so the two results are gathered with
        // |=.
        if (d.itemState & ODS_COMBOBOXEDIT)
            continue;
        EXPECT_EQ(d.CtlType, ODT_COMBOBOX);
        EXPECT_EQ(d.CtlID, 44u);
        EXPECT_EQ(d.hwndItem, cb);
        item0 |= d.itemID == 0 && d.itemState == 0;
        item1 |= d.itemID == 1 && (d.itemState & ODS_SELECTED);
    }
    EXPECT_TRUE(item0 && item1) << "the dropped list's items";
    press(VK_ESCAPE);
    // Destroyed inside the test, while the vectors the hook writes to still exist. The items are
    // reported from the last to the first, so data 200 comes before 100.
    DestroyWindow(cb);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(deleted[0].hwndItem, cb);
    EXPECT_EQ(deleted[0].itemData, 200u);
}

TEST_F(ComboBoxTest, VariableOwnerDrawnCombosMeasureEachItem) {
    std::vector<MEASUREITEMSTRUCT> measured;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            measured.push_back(*mi);
            // The height grows with each question: 13 for the field, 14 for item 0 and 15 for item
            // 1. A height given to the wrong item would therefore show.
            mi->itemHeight = 12 + static_cast<UINT>(measured.size());
        } else if (msg != WM_DRAWITEM) {
            return 0;
        }
        handled = true;
        return TRUE;
    };
    HWND cb = make(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 45);
    // With variable heights no list item can be measured before it exists, so creation asks about
    // the field alone and each added string asks once more.
    ASSERT_EQ(measured.size(), 1u) << "the selection field only";
    EXPECT_EQ(measured[0].itemID, static_cast<UINT>(-1));
    fill(cb, {"a", "b"});
    ASSERT_EQ(measured.size(), 3u);
    EXPECT_EQ(measured[2].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(measured[2].CtlID, 45u);
    EXPECT_EQ(measured[2].itemID, 1u);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 1, 0), 15);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 13);
    char text[4] = {};
    SendMessageA(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "b") << "CBS_HASSTRINGS keeps the texts";
}

// The combo draws its edge inside its own client area, so client point 0,0 is already the outer
// edge line. Probes are placed relative to the edge and the button, not to glyphs, except the one
// on the arrow.
TEST_F(ComboBoxTest, PixelsShowTheEdgeTheButtonAndTheHighlight) {
    HWND cb = make(CBS_DROPDOWNLIST, 5, 20, 20, 150, 150);
    fill(cb, {"first", "second"});
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    RECT c{};
    GetClientRect(cb, &c);
    int w = c.right, h = c.bottom;
    EXPECT_EQ(at(cb, 0, 0), rgb_of(GetSysColor(COLOR_BTNSHADOW))) << "sunken edge, outer";
    EXPECT_EQ(at(cb, 1, 1), rgb_of(GetSysColor(COLOR_3DDKSHADOW))) << "sunken edge, inner";
    EXPECT_EQ(at(cb, w - 1, h - 1), rgb_of(GetSysColor(COLOR_BTNHIGHLIGHT)));
    // The button is as wide as a vertical scroll bar and sits inside the two-pixel edge. For a bar
    // of 16 pixels its left is 150 - 2 - 16 = 132 and its middle, bx, is 140.
    int bl = w - 2 - GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(at(cb, bl, 2), rgb_of(GetSysColor(COLOR_3DLIGHT))) << "the raised button";
    EXPECT_EQ(at(cb, w - 3, h - 3), rgb_of(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(at(cb, bl + 3, h / 2), rgb_of(GetSysColor(COLOR_BTNFACE)));
    int bx = (bl + w - 2) / 2;
    EXPECT_EQ(at(cb, bx, h / 2), rgb_of(GetSysColor(COLOR_BTNTEXT))) << "the arrow";
    EXPECT_EQ(at(cb, bx, h / 2 - 4), rgb_of(GetSysColor(COLOR_BTNFACE))) << "above the arrow";
    // Ten pixels left of the button is past the end of the short text, so the probe sees
    // background and not a letter.
    EXPECT_EQ(at(cb, bl - 10, h / 2), rgb_of(GetSysColor(COLOR_WINDOW))) << "unfocused: no highlight";
    SetFocus(cb);
    EXPECT_EQ(at(cb, bl - 10, h / 2), rgb_of(GetSysColor(COLOR_HIGHLIGHT))) << "focused: highlighted";
    // The focus rectangle inverts what is under it, so its dots are the highlight colour with all
    // bits flipped. Dots alternate with gaps, so one of two neighbouring pixels has to be a dot.
    std::uint32_t dot = rgb_of(GetSysColor(COLOR_HIGHLIGHT)) ^ 0xFFFFFFu;
    EXPECT_TRUE(at(cb, 40, 3) == dot || at(cb, 41, 3) == dot) << "and the focus rectangle";
    // Dropped: the field's highlight goes, the list shows its selection.
    click_button(cb);
    HWND list = dropped_list(cb);
    EXPECT_EQ(at(cb, bl - 10, h / 2), rgb_of(GetSysColor(COLOR_WINDOW)));
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(at(list, 100, r.top + 3), rgb_of(GetSysColor(COLOR_HIGHLIGHT)));
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(at(list, 100, r.top + 3), rgb_of(GetSysColor(COLOR_WINDOW)));
    // The border lies outside the list's client area, one pixel up and left of its origin.
    POINT lt = test::screen_point(list, 0, 0);
    EXPECT_EQ(backend::screen_pixel(lt.x - 1, lt.y - 1), rgb_of(GetSysColor(COLOR_WINDOWFRAME))) << "its border";
    std::string error;
    EXPECT_TRUE(backend::screenshot("combobox_test_dropped.png", &error)) << error;
    press(VK_ESCAPE);
}

TEST_F(ComboBoxTest, PartsAskTheParentForColours) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    std::vector<std::pair<UINT, LPARAM>> asked;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        // The control colour messages have consecutive numbers, so one range test catches them
        // all. The answer is the brush that paints the background.
        if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
            asked.push_back({msg, lp});
            handled = true;
            return static_cast<LRESULT>(yellow);
        }
        return 0;
    };
    HWND cb = make(CBS_DROPDOWNLIST, 5, 20, 20, 150, 150);
    fill(cb, {"first"});
    test::pump();
    EXPECT_EQ(at(cb, 20, 8), 0xFFFF00u);
    ASSERT_FALSE(asked.empty());
    // The closed field asks with the list box message but passes the combo's own handle; the
    // dropped list asks with the same message and its own handle.
    EXPECT_EQ(asked.back(), (std::pair<UINT, LPARAM>{WM_CTLCOLORLISTBOX, static_cast<LPARAM>(cb)}));
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = dropped_list(cb);
    test::pump();
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair<UINT, LPARAM>{WM_CTLCOLORLISTBOX, static_cast<LPARAM>(list)}),
              asked.end());
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EnableWindow(cb, FALSE);
    test::pump();
    EXPECT_EQ(asked.back().first, WM_CTLCOLORSTATIC) << "disabled";
    // The combo goes before the brush, which it could still be given for painting while it lives.
    DestroyWindow(cb);
    DeleteObject(yellow);
}

// Twenty items can't fit in a dropped height of 100, so the list gets a scroll bar. Using that bar
// must count neither as a choice nor as a click outside.
TEST_F(ComboBoxTest, TheDroppedListScrollsByItsOwnBarAndStaysOpen) {
    HWND cb = make(CBS_DROPDOWNLIST | WS_VSCROLL, 20, 10, 10, 150, 100);
    for (int i = 0; i < 20; ++i)
        SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    click_button(cb);
    HWND list = dropped_list(cb);
    ASSERT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) << "more items than rows";
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    test::log().clear();
    // The down arrow at the bottom of the list's bar.
    RECT w{};
    // The bar is outside the client area, so the arrow is found from the window rectangle: four
    // pixels in from the bottom right corner.
    GetWindowRect(list, &w);
    clock::advance(1000);
    backend::click(w.right - 4, w.bottom - 4);
    test::pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE) << "still open";
    // If the capture were not back with the list after the bar was used, a later click outside
    // could no longer close it.
    EXPECT_EQ(GetCapture(), list) << "and still taking the mouse";
    EXPECT_TRUE(codes(cb).empty());
    // A click on an item still chooses it.
    RECT r{};
    // The list now starts at item 1, so item 3 is in the third row; asking for its rectangle takes
    // the scrolling into account.
    SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    POINT p = backend::client_to_screen(list, 5, r.top + 2);
    clock::advance(1000);
    backend::click(p.x, p.y);
    test::pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(codes(cb), (std::vector<int>{CBN_CLOSEUP, CBN_SELENDOK, CBN_SELCHANGE}));
}

} // namespace
