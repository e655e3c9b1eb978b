// The LISTBOX control driven as a user drives it (clicks, Shift and Ctrl
// clicks, keys) and through its LB_ messages: sorted and owner-drawn lists,
// lists without strings, the LBN_ notifications, scrolling and pixel probes
// of the drawing.
#include "control_fixture.h"

#include "layer/drive_map.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/owner_draw.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace win;

namespace {

using test::rgb_of;

// Drives LISTBOX controls under a parent window and checks what they answer, tell the parent and
// draw. A test makes a list with the helpers below, then sends LB_ messages or plays mouse and key
// input through the backend, which test::pump() has to deliver before results are read. State is
// read back through messages, and notifications from the fixture's log. Where a test has to answer
// the parent's messages, it installs a log hook that sets handled and returns the answer;
// owner-drawn tests install it before creation, because measuring can happen then.
class ListBoxTest : public test::ControlTest {
protected:
    // For a child window the menu argument carries the control id. The default list spans x 10 to
    // 160, so a second one made at x 170 stands beside it without overlapping.
    HWND make(DWORD style, int id = 7, int x = 10, int y = 10, int w = 150, int h = 100) {
        return CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               static_cast<HMENU>(id), 0, nullptr);
    }
    // Adds with LB_ADDSTRING, so a sorted list places the items itself and an unsorted one appends
    // them in the order given. The answers are dropped; a test that cares about them sends the
    // message itself.
    void fill(HWND lb, std::initializer_list<const char*> items) {
        for (const char* t : items)
            SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    // Asks for the length first, so the buffer fits the item. A refused index gives "<err>", which
    // keeps a failure apart from an item whose text is empty. Meant for lists that hold strings.
    std::string text(HWND lb, int i) {
        LRESULT n = SendMessageA(lb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n < 0)
            return "<err>";
        // One more than the length, because LB_GETTEXT also writes the terminating zero.
        std::string s(static_cast<std::size_t>(n) + 1, '\0');
        SendMessageA(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        // Drops the terminator again, so that comparisons with literals hold.
        s.resize(static_cast<std::size_t>(n));
        return s;
    }
    std::vector<std::string> texts(HWND lb) {
        std::vector<std::string> out;
        for (int i = 0; i < SendMessageA(lb, LB_GETCOUNT, 0, 0); ++i)
            out.push_back(text(lb, i));
        return out;
    }
    // Clicks two pixels below the item's top edge, in client coordinates. The item must be
    // scrolled into view, or the click misses it. Under with_key the click carries the held
    // modifier.
    void click_item(HWND lb, int i, int x = 5) {
        RECT r{};
        SendMessageA(lb, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        clock::advance(1000); // never a double click with the one before
        backend::click_window(lb, x, r.top + 2);
        test::pump();
    }
    // Holds a key down while what runs. The pump after the press lets the key's state arrive
    // before the input inside, and the one after the release keeps it from leaking into later
    // input.
    void with_key(int vk, auto&& what) {
        backend::key(vk, true);
        test::pump();
        what();
        backend::key(vk, false);
        test::pump();
    }
    // Gives the selected indexes in ascending order, at most 64 of them. LB_ERR, the answer of a
    // single-selection list, also comes out as an empty vector, so use it on multiple-selection
    // lists.
    std::vector<int> selection(HWND lb) {
        std::vector<int> out(64);
        LRESULT n = SendMessageA(lb, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
        out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return out;
    }
};

// The index answered by each LB_ADDSTRING is the place where the item landed, so the expected
// values follow the list as it grows: "Apple" goes before "pear" at 0, then "banana" between them
// at 1.
TEST_F(ListBoxTest, SortedListsInsertWithoutCaseAndInsertStringIgnoresTheOrder) {
    HWND lb = make(LBS_SORT);
    ASSERT_TRUE(lb);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear")), 0);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Apple")), 0);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
    // The bytes are in the ANSI code page 1252. The word lands after "banana" and before "pear"; a
    // comparison by byte value would have put it last.
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\xC9t\xE9")), 2) << "É sorts as E";
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("10")), 0) << "digits before letters";
    EXPECT_EQ(texts(lb), (std::vector<std::string>{"10", "Apple", "banana", "\xC9t\xE9", "pear"}));
    // LB_INSERTSTRING takes the position literally even with LBS_SORT: "zz" stands between "10"
    // and "Apple".
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);
    // Index -1 appends. The list holds six items by now, so the new one gets index 6.
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("aa")), 6);
    EXPECT_EQ(text(lb, 1), "zz");
    EXPECT_EQ(text(lb, 6), "aa");

    HWND plain = make(0, 8, 170);
    fill(plain, {"b", "a"});
    EXPECT_EQ(texts(plain), (std::vector<std::string>{"b", "a"})) << "unsorted lists append";
}

// With three items the valid indexes are 0 to 2, so 3 is the first bad one. Insertion also accepts
// 3, the place after the last item, and -1 for appending, which is why its bad cases are 4 and -2.
TEST_F(ListBoxTest, BadIndexesAnswerLbErr) {
    HWND lb = make(0);
    fill(lb, {"one", "two", "three"});
    RECT r{};
    char buf[16];
    // One message with both parameters and LB_ERR as the expected answer. The cases share one
    // list, so none of them may change it, or the later cases and the checks after the loop would
    // fail.
    struct Case {
        UINT msg;
        WPARAM wparam;
        LPARAM lparam;
    } cases[] = {
        {LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buf)},
        {LB_GETTEXT, 0, 0}, // no buffer
        {LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0},
        {LB_DELETESTRING, 3, 0},
        {LB_INSERTSTRING, 4, reinterpret_cast<LPARAM>("x")},
        {LB_INSERTSTRING, static_cast<WPARAM>(-2), reinterpret_cast<LPARAM>("x")},
        {LB_SETCURSEL, 3, 0},
        {LB_GETITEMDATA, 3, 0},
        {LB_SETITEMDATA, 5, 1},
        {LB_GETSEL, 3, 0},
        {LB_SETTOPINDEX, 3, 0},
        {LB_SETCARETINDEX, 3, 0},
        {LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)},
        {LB_GETITEMRECT, 0, 0},
        {LB_SETITEMHEIGHT, 0, 256},
        {LB_SETITEMHEIGHT, 0, 0},
        {LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("four")},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("tw")},
        {LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")},
        // Messages of multiple-selection lists sent to a single-selection one.
        {LB_SETSEL, TRUE, 0},
        {LB_GETSELCOUNT, 0, 0},
        {LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(buf)},
        {LB_SELITEMRANGE, TRUE, MAKELONG(0, 2)},
        {LB_ADDSTRING, 0, 0}, // no text
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(lb, c.msg, c.wparam, c.lparam), LB_ERR) << std::hex << c.msg << " " << c.wparam;
    EXPECT_EQ(texts(lb), (std::vector<std::string>{"one", "two", "three"})) << "nothing was lost";
    // The refused LB_SETCURSEL and LB_SELECTSTRING left no selection behind.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR) << "-1 clears and answers LB_ERR";

    // The reverse case: LB_SETCURSEL belongs to single-selection lists and is refused here, even
    // for a valid index.
    HWND multi = make(LBS_MULTIPLESEL, 8, 170);
    fill(multi, {"a"});
    EXPECT_EQ(SendMessageA(multi, LB_SETCURSEL, 0, 0), LB_ERR);
    // LB_SETSEL has the state in wParam and the index in lParam, so this names item 1 of a list
    // that has just item 0.
    EXPECT_EQ(SendMessageA(multi, LB_SETSEL, TRUE, 1), LB_ERR);
    EXPECT_EQ(SendMessageA(multi, LB_GETSELITEMS, 4, 0), LB_ERR);
}

// Searches ignore case. LB_FINDSTRING matches a prefix, LB_FINDSTRINGEXACT the whole text.
TEST_F(ListBoxTest, TextsDataSearchesAndDeletion) {
    HWND lb = make(0);
    fill(lb, {"Alpha", "beta", "alphabet", "Gamma"});
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 2, 0), 8);
    EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, 1, 0x12345678), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 0x12345678);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 0, 0), 0);
    // The start is the item before the first one examined, and the search wraps round. From 0,
    // "alpha" skips item 0 and finds "alphabet" at 2; from 2 it looks at "Gamma", wraps and finds
    // "Alpha" at 0. A start beyond the end, 99, still finds "Gamma".
    struct Find {
        UINT msg;
        int start;
        const char* text;
        LRESULT found;
    } finds[] = {
        {LB_FINDSTRING, -1, "alpha", 0},      {LB_FINDSTRING, 0, "alpha", 2},
        {LB_FINDSTRING, 2, "ALPHA", 0},       {LB_FINDSTRING, 99, "g", 3},
        {LB_FINDSTRINGEXACT, -1, "ALPHABET", 2}, {LB_FINDSTRINGEXACT, -1, "alph", LB_ERR},
        {LB_FINDSTRING, -1, "", 0},
    };
    for (const Find& f : finds)
        EXPECT_EQ(SendMessageA(lb, f.msg, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.found)
            << f.text << " from " << f.start;
    // LB_SELECTSTRING searches by prefix as LB_FINDSTRING does, then selects what it found.
    EXPECT_EQ(SendMessageA(lb, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("gam")), 3);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    // Deleting before the selection moves it; deleting it clears it.
    EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 0, 0), 3);
    // The selected "Gamma" moved from index 3 to 2 when item 0 went.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    // The data travels with its item: "beta" had it at index 1 and is now at 0.
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 0, 0), 0x12345678);
    // Deletes the selected item itself. The answer is the count that remains, not an index.
    EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 2, 0), 2);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(codes(lb).empty()) << "messages do not notify";
}

// An owner-drawn list without LBS_HASSTRINGS stores the lParam of LB_ADDSTRING as the item's
// 32-bit data and never reads it as a pointer, so arbitrary numbers can be added here.
TEST_F(ListBoxTest, AListWithoutStringsKeepsDataAndGetTextAnswersIt) {
    test::log().hook = [](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM) {
            if (msg == WM_MEASUREITEM)
                reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 18;
            // Without handled the returned TRUE would not count as the parent's answer.
            handled = true;
            return TRUE;
        }
        return 0;
    };
    HWND lb = make(LBS_OWNERDRAWFIXED);
    ASSERT_TRUE(lb);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, 0x00030002), 0);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, 0x00050007), 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 0x00050007);
    // The length of such an item is the size of its data, four bytes, whatever the value.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 1, 0), 4);
    DWORD value = 0;
    // LB_GETTEXT copies those four bytes with no terminator, so a DWORD is buffer enough.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&value)), 4);
    EXPECT_EQ(value, 0x00050007u);
    EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 0x00030002), 0) << "found by its data";
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 18) << "the owner measured it";

    // With LBS_HASSTRINGS the lParam is text again, and the item data is a separate value that
    // starts at 0.
    HWND with_strings = make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 8, 170);
    SendMessageA(with_strings, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("text"));
    EXPECT_EQ(text(with_strings, 0), "text");
    EXPECT_EQ(SendMessageA(with_strings, LB_GETITEMDATA, 0, 0), 0);
}

// Follows one fixed-height list through its life: measured at creation, drawn when painted,
// redrawn in part as selection and focus move, and told of its deleted items.
TEST_F(ListBoxTest, OwnerDrawnListsMeasureDrawAndDeleteThroughTheParent) {
    // The hook stores copies, because the structures that lParam points to are only good while the
    // message is being handled.
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<DELETEITEMSTRUCT> deleted;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        switch (msg) {
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // Copied before the height is set, so the vector shows what the list sent, not the
            // answer.
            measured.push_back(*mi);
            mi->itemHeight = 20;
            break;
        }
        case WM_DRAWITEM: drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp)); break;
        case WM_DELETEITEM: deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lp)); break;
        default: return 0;
        }
        handled = true;
        return TRUE;
    };
    // LBS_NOINTEGRALHEIGHT keeps the full height of 100, room for the three items of 20.
    HWND lb = make(LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 31);
    ASSERT_EQ(measured.size(), 1u) << "measured once, at creation";
    EXPECT_EQ(measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(measured[0].CtlID, 31u);
    EXPECT_EQ(measured[0].itemID, 0u);
    for (ULONG_PTR d : {11, 22, 33})
        SendMessageA(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    // With a fixed height the insertions ask nothing more; the first answer serves for all items.
    EXPECT_EQ(measured.size(), 1u);
    RECT r{};
    SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    // Two items of 20 lie above item 2, so it covers 40 to 60.
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.bottom, 60);

    test::pump();
    ASSERT_EQ(drawn.size(), 3u) << "each item once";
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].itemID, i);
        EXPECT_EQ(drawn[i].itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(drawn[i].itemState, 0u);
        EXPECT_EQ(drawn[i].CtlType, ODT_LISTBOX);
        EXPECT_EQ(drawn[i].hwndItem, lb);
        EXPECT_EQ(drawn[i].itemData, 11u * (i + 1));
        EXPECT_EQ(drawn[i].rcItem.top, static_cast<LONG>(20 * i));
    }

    // A click selects item 1 and gives the focus: its look changes alone.
    drawn.clear();
    click_item(lb, 1);
    // The click gives the focus before it changes the selection, and the notifications come in
    // that order.
    EXPECT_EQ(codes(lb), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    ASSERT_FALSE(drawn.empty());
    // How many draws the click takes is left open. None may be a whole draw, and one of item 1
    // must already show both states, since both have changed by the time it is drawn.
    for (auto& d : drawn) {
        EXPECT_NE(d.itemAction, ODA_DRAWENTIRE);
        if (d.itemID == 1) {
            EXPECT_EQ(d.itemState, ODS_SELECTED | ODS_FOCUS);
        }
    }
    // Down: item 1 loses selection and focus, item 2 gets both.
    drawn.clear();
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    // Exactly two draws, the item that loses the selection before the one that gains it.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].itemID, 1u);
    EXPECT_EQ(drawn[0].itemAction, ODA_SELECT);
    EXPECT_EQ(drawn[0].itemState, 0u);
    EXPECT_EQ(drawn[1].itemID, 2u);
    EXPECT_EQ(drawn[1].itemState, ODS_SELECTED | ODS_FOCUS);
    // Focus alone going: ODA_FOCUS.
    drawn.clear();
    SetFocus(parent);
    test::pump();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].itemAction, ODA_FOCUS);
    // Item 2 keeps its selection when the focus goes; ODS_FOCUS alone is dropped from its state.
    EXPECT_EQ(drawn[0].itemState, ODS_SELECTED);

    // WM_DELETEITEM for a deleted item, for all on reset, and at the end.
    SendMessageA(lb, LB_DELETESTRING, 0, 0);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].itemID, 0u);
    EXPECT_EQ(deleted[0].itemData, 11u);
    EXPECT_EQ(deleted[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(deleted[0].hwndItem, lb);
    deleted.clear();
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    ASSERT_EQ(deleted.size(), 2u);
    // Items 22 and 33 are left after the deletion, and a reset reports them from the end
    // backwards.
    EXPECT_EQ(deleted[0].itemData, 33u) << "from the last";
    EXPECT_EQ(deleted[1].itemData, 22u);
    deleted.clear();
    // The list needs an item again after the reset, so that destroying it has something to report.
    SendMessageA(lb, LB_ADDSTRING, 0, 44);
    DestroyWindow(lb);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].itemData, 44u);
}

// Selection changes leave partial redraws pending. When the whole list has to be painted anyway,
// these must not take the place of a whole draw, or an owner that repaints just the highlight
// would leave the rest of the item blank.
TEST_F(ListBoxTest, AListShownAgainOrInvalidatedDrawsEveryItemWhole) {
    std::vector<DRAWITEMSTRUCT> drawn;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_MEASUREITEM)
            reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
        else if (msg == WM_DRAWITEM)
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        else
            return 0;
        handled = true;
        return TRUE;
    };
    // Three items of 20 fill the height of 60 exactly, so all of them are visible.
    HWND lb = make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 7, 10, 10, 150, 60);
    for (LPARAM d : {1, 2, 3})
        SendMessageA(lb, LB_ADDSTRING, 0, d);
    test::pump();
    // Hidden, the first and last items change; shown, all three are drawn.
    ShowWindow(lb, SW_HIDE);
    SendMessageA(lb, LB_SETCURSEL, 0, 0);
    // The selection went from none to 0 and then to 2, so items 0 and 2 changed while hidden and
    // item 1 did not.
    SendMessageA(lb, LB_SETCURSEL, 2, 0);
    drawn.clear();
    ShowWindow(lb, SW_SHOW);
    test::pump();
    // Counts whole draws alone; further partial draws after showing would not fail this check.
    std::vector<UINT> entire;
    for (auto& d : drawn)
        if (d.itemAction == ODA_DRAWENTIRE)
            entire.push_back(d.itemID);
    EXPECT_EQ(entire, (std::vector<UINT>{0, 1, 2}));
    // The program invalidates it all while a selection change is due.
    SendMessageA(lb, LB_SETCURSEL, 0, 0);
    // Item 2 loses the selection and item 0 gains it, but neither has been drawn yet when the
    // whole window becomes invalid.
    InvalidateRect(lb, nullptr, FALSE);
    drawn.clear();
    test::pump();
    // Stricter than above: three draws in total, so the pending selection change adds no partial
    // draw of its own.
    ASSERT_EQ(drawn.size(), 3u);
    for (auto& d : drawn)
        EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
}

// LBS_OWNERDRAWVARIABLE asks for a height per item as it is inserted, with the index the item will
// have.
TEST_F(ListBoxTest, VariableHeightsAreMeasuredAtEachInsertion) {
    std::vector<MEASUREITEMSTRUCT> measured;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            measured.push_back(*mi);
            // The height comes from the number of questions so far, this one included: 15, 20, 25,
            // 30. It tells which question an item's height came from, even after the item has
            // moved.
            mi->itemHeight = 10 + 5 * static_cast<UINT>(measured.size());
            handled = true;
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            handled = true;
            return TRUE;
        }
        return 0;
    };
    HWND lb = make(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS);
    EXPECT_TRUE(measured.empty()) << "nothing to measure at creation";
    fill(lb, {"a", "b", "c"});
    SendMessageA(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("new"));
    ASSERT_EQ(measured.size(), 4u);
    EXPECT_EQ(measured[3].itemID, 1u);
    // Heights 15, 30 (inserted), 20, 25.
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 1, 0), 30);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 2, 0), 20);
    RECT r{};
    SendMessageA(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    // Item 3 is "c". Above it stand "a" with 15, "new" with 30 and "b" with 20, so it runs from 65
    // to 90.
    EXPECT_EQ(r.top, 15 + 30 + 20);
    EXPECT_EQ(r.bottom, 15 + 30 + 20 + 25);
    EXPECT_EQ(SendMessageA(lb, LB_SETITEMHEIGHT, 0, 40), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 40);
    // Item 0 is now 40 high and covers y 0 to 39, so y 41 falls in item 1. With the old height of
    // 15 the answer would be 1 as well; the change itself is checked by the line before.
    EXPECT_EQ(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELONG(5, 41)), 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 9, 0), LB_ERR);
}

// Without strings the list cannot order the items itself, so each insertion into a list that has
// items sends WM_COMPAREITEM, and the sign of the answer steers the new item to its place.
TEST_F(ListBoxTest, SortedOwnerDrawnListsWithoutStringsAskTheOwnerToCompare) {
    std::vector<COMPAREITEMSTRUCT> asked;
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_COMPAREITEM) {
            auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lp);
            asked.push_back(*c);
            handled = true;
            // Negative puts the first item before the second, positive after it, and zero calls
            // them equal.
            return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
        }
        if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM) {
            handled = true;
            return TRUE;
        }
        return 0;
    };
    HWND lb = make(LBS_OWNERDRAWFIXED | LBS_SORT, 12);
    // The first item, 50, has nothing to be compared with, so the first question is about 10
    // against 50.
    for (LPARAM d : {50, 10, 30, 40, 20})
        SendMessageA(lb, LB_ADDSTRING, 0, d);
    std::vector<LRESULT> order;
    for (int i = 0; i < 5; ++i)
        order.push_back(SendMessageA(lb, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 30, 40, 50}));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(asked[0].CtlID, 12u);
    EXPECT_EQ(asked[0].hwndItem, lb);
    EXPECT_EQ(asked[0].itemID1, static_cast<UINT>(-1)) << "the new item";
    EXPECT_EQ(asked[0].itemData1, 10u);
    EXPECT_EQ(asked[0].itemData2, 50u);
}

// The steps build on each other: the starting item of each key is where the one before left the
// selection.
TEST_F(ListBoxTest, SingleSelectionByMouseAndKeys) {
    HWND lb = make(LBS_NOTIFY, 5, 10, 10, 150, 100);
    fill(lb, {"apple", "banana", "blueberry", "cherry", "date", "elder", "fig", "grape", "kiwi", "lemon", "mango"});
    // Empties the log so that the exact comparison below covers just the click.
    test::log().clear();
    click_item(lb, 2);
    EXPECT_EQ(GetFocus(), lb);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(codes(lb), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    test::log().clear();
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(codes(lb), (std::vector<int>{LBN_SELCHANGE}));
    press(VK_UP);
    press(VK_UP);
    // Two steps up from item 3.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    press(VK_END);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 10);
    EXPECT_GT(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0) << "scrolled to show the last item";
    press(VK_HOME);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
    // The whole items that fit in 100 pixels; the list has cut its height to that many.
    int page = static_cast<int>(100 / SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    press(VK_NEXT);
    // From item 0, Page Down selects the last item of the visible page, so it moves one less than
    // a page.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), page - 1);
    // Type-ahead by the first letter, cycling among the items with it.
    backend::type_text("b");
    test::pump();
    // No item with "b" follows the current one, so the search wraps to "banana" at 1. The next
    // letter moves on to "blueberry" at 2, and the third wraps back to 1. Case does not matter.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    backend::type_text("B");
    test::pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    backend::type_text("b");
    test::pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    // A double click.
    test::log().clear();
    // Keeps the coming double click apart from earlier clicks in time.
    clock::advance(1000);
    RECT r{};
    SendMessageA(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    backend::double_click_window(lb, 5, r.top + 2);
    test::pump();
    auto got = codes(lb);
    // The clicks also send other notifications, so this looks for LBN_DBLCLK among them and does
    // not compare the whole sequence.
    EXPECT_NE(std::find(got.begin(), got.end(), LBN_DBLCLK), got.end());
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
    // Focus leaving.
    test::log().clear();
    SetFocus(parent);
    EXPECT_EQ(codes(lb), (std::vector<int>{LBN_KILLFOCUS}));
}

// The click and the key still change the selection. LBN_SELCHANGE is held back without the style,
// while LBN_SETFOCUS is sent regardless.
TEST_F(ListBoxTest, WithoutLbsNotifyOnlyFocusIsTold) {
    HWND lb = make(0);
    fill(lb, {"a", "b"});
    test::log().clear();
    click_item(lb, 1);
    press(VK_UP);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(codes(lb), (std::vector<int>{LBN_SETFOCUS}));
}

// With LBS_MULTIPLESEL each plain click flips one item and leaves the others, so the caret and the
// selection are separate things.
TEST_F(ListBoxTest, MultipleSelectionTogglesByClickAndSpace) {
    HWND lb = make(LBS_MULTIPLESEL | LBS_NOTIFY);
    fill(lb, {"a", "b", "c", "d", "e"});
    click_item(lb, 1);
    click_item(lb, 3);
    EXPECT_EQ(selection(lb), (std::vector<int>{1, 3}));
    click_item(lb, 1);
    EXPECT_EQ(selection(lb), (std::vector<int>{3}));
    // The caret follows the last click, even though that click deselected the item.
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), 1);
    press(VK_DOWN); // the caret moves, the selection stays
    EXPECT_EQ(selection(lb), (std::vector<int>{3}));
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), 2);
    press(VK_SPACE);
    EXPECT_EQ(selection(lb), (std::vector<int>{2, 3}));
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 2, 0), 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 0, 0), 0);
    // Messages: ranges, all, one.
    EXPECT_EQ(SendMessageA(lb, LB_SELITEMRANGE, TRUE, MAKELONG(0, 4)), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageA(lb, LB_SELITEMRANGE, FALSE, MAKELONG(1, 3)), LB_OKAY);
    // Taking 1 to 3 out of the full selection leaves the two ends.
    EXPECT_EQ(selection(lb), (std::vector<int>{0, 4}));
    // Index -1 in lParam means all items.
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, FALSE, -1), LB_OKAY);
    EXPECT_TRUE(selection(lb).empty());
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, TRUE, 2), LB_OKAY);
    EXPECT_EQ(selection(lb), (std::vector<int>{2}));
    std::vector<int> two(2);
    EXPECT_EQ(SendMessageA(lb, LB_SELITEMRANGE, TRUE, MAKELONG(0, 4)), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(two.data())), 2) << "at most the size given";
    // Deleting keeps the other items' selection.
    SendMessageA(lb, LB_SETSEL, FALSE, -1);
    SendMessageA(lb, LB_SETSEL, TRUE, 3);
    SendMessageA(lb, LB_DELETESTRING, 0, 0);
    // The selected item was at 3 and is at 2 after item 0 is deleted.
    EXPECT_EQ(selection(lb), (std::vector<int>{2}));
}

// The outcome hangs on two positions, the anchor where a range starts and the caret where it ends.
// Plain clicks and arrows set both; Shift moves the caret and selects between them.
TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndCtrl) {
    HWND lb = make(LBS_EXTENDEDSEL | LBS_MULTIPLESEL | LBS_NOTIFY);
    fill(lb, {"a", "b", "c", "d", "e", "f"});
    click_item(lb, 1);
    EXPECT_EQ(selection(lb), (std::vector<int>{1}));
    // The plain click on 1 set the anchor, so the range is 1 to 3.
    with_key(VK_SHIFT, [&] { click_item(lb, 3); });
    EXPECT_EQ(selection(lb), (std::vector<int>{1, 2, 3}));
    with_key(VK_CONTROL, [&] { click_item(lb, 5); });
    EXPECT_EQ(selection(lb), (std::vector<int>{1, 2, 3, 5}));
    // Ctrl flips the one item: 5 was added above, and 2 is now taken out of the middle.
    with_key(VK_CONTROL, [&] { click_item(lb, 2); });
    EXPECT_EQ(selection(lb), (std::vector<int>{1, 3, 5}));
    click_item(lb, 4);
    EXPECT_EQ(selection(lb), (std::vector<int>{4})) << "a plain click selects one";
    // Keys: Shift+Down extends from the anchor, a plain arrow selects one.
    with_key(VK_SHIFT, [&] {
        press(VK_DOWN);
        EXPECT_EQ(selection(lb), (std::vector<int>{4, 5}));
    });
    // Shift was released and pressed again, yet the anchor is still 4. Home turns the range round
    // to 0 to 4, and item 5 drops out because it is no longer between anchor and caret.
    with_key(VK_SHIFT, [&] {
        press(VK_HOME);
        EXPECT_EQ(selection(lb), (std::vector<int>{0, 1, 2, 3, 4}));
    });
    // The caret stood at 0 after Home, so a plain Down selects 1.
    press(VK_DOWN);
    EXPECT_EQ(selection(lb), (std::vector<int>{1}));
    // Ctrl+arrow moves the caret only; Ctrl+Space toggles there.
    with_key(VK_CONTROL, [&] {
        // Two steps take the caret from 1 to 3 without touching the selection, then the space adds
        // item 3.
        press(VK_DOWN);
        press(VK_DOWN);
        press(VK_SPACE);
    });
    EXPECT_EQ(selection(lb), (std::vector<int>{1, 3}));
    // A drag extends the range from the press.
    clock::advance(1000);
    RECT r0{}, r2{};
    SendMessageA(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
    SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
    // The mouse functions take screen coordinates, while the item rectangles are in client ones.
    POINT a = backend::client_to_screen(lb, 5, r0.top + 2), b = backend::client_to_screen(lb, 5, r2.top + 2);
    backend::mouse_move(a.x, a.y);
    backend::mouse_button(backend::Button::Left, true, a.x, a.y);
    backend::mouse_move(b.x, b.y);
    backend::mouse_button(backend::Button::Left, false, b.x, b.y);
    test::pump();
    // The plain press replaces the old selection with item 0, and the move over item 2 stretches
    // the range to it.
    EXPECT_EQ(selection(lb), (std::vector<int>{0, 1, 2}));
    // The list gives the mouse capture back when the button is released.
    EXPECT_EQ(GetCapture(), 0u);
}

// With LBS_WANTKEYBOARDINPUT the parent sees the key first, and its answer decides what the list
// does: -1 for the usual action, -2 for none, an index to act on that item.
TEST_F(ListBoxTest, WantKeyboardInputAsksTheOwnerFirst) {
    // The hook captures this by reference, so assigning to it between key presses changes the
    // parent's next answer.
    LRESULT answer = -1;
    std::vector<WPARAM> vkeys, chars;
    test::log().hook = [&](HWND, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM) {
            (msg == WM_VKEYTOITEM ? vkeys : chars).push_back(wp);
            handled = true;
            return answer;
        }
        if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM) {
            handled = true;
            return TRUE;
        }
        return 0;
    };
    HWND lb = make(LBS_WANTKEYBOARDINPUT);
    fill(lb, {"a", "b", "c", "d"});
    SendMessageA(lb, LB_SETCURSEL, 1, 0);
    SetFocus(lb);
    press(VK_DOWN);
    ASSERT_EQ(vkeys.size(), 1u);
    // The key is in the low word and the caret's index at the time of the press in the high word.
    EXPECT_EQ(vkeys[0], MAKELONG(VK_DOWN, 1));
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2) << "-1: the list does it";
    answer = -2;
    press(VK_DOWN);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2) << "-2: the owner did it";
    answer = 0;
    press(VK_DOWN);
    // Down acts from item 0, as answered, and so selects 1 although the selection was at 2.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1) << "an index: the key acts from that item";
    EXPECT_TRUE(chars.empty()) << "lists with strings get no WM_CHARTOITEM";

    // Owner-drawn without strings: WM_CHARTOITEM.
    HWND od = make(LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED, 9, 170);
    for (LPARAM d : {1, 2, 3})
        SendMessageA(od, LB_ADDSTRING, 0, d);
    SetFocus(od);
    answer = 2;
    backend::type_text("x");
    test::pump();
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(LOWORD(chars[0]), 'x');
    // For a character the index answered is itself the item selected.
    EXPECT_EQ(SendMessageA(od, LB_GETCURSEL, 0, 0), 2);
}

// Most expectations are computed from the item height and client size, so they hold for other font
// metrics too.
TEST_F(ListBoxTest, ScrollBarsFollowTheTopItemAndTheExtent) {
    HWND lb = make(WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 3, 10, 10, 150, 100);
    int ih = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    // The list was made with the style, so a missing bit means the list has taken it off while
    // there is nothing to scroll. The bit thus tells whether the bar shows.
    EXPECT_FALSE(GetWindowLongA(lb, GWL_STYLE) & WS_VSCROLL) << "no bar while everything shows";
    for (int i = 0; i < 30; ++i)
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    EXPECT_TRUE(GetWindowLongA(lb, GWL_STYLE) & WS_VSCROLL);
    RECT c{};
    GetClientRect(lb, &c);
    // A partly visible item at the bottom does not count towards the page.
    int page = c.bottom / ih;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // Positions are item indexes, so the maximum is the last index, not the count.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, static_cast<UINT>(page));
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 10, 0), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 10);
    EXPECT_EQ(GetScrollPos(lb, SB_VERT), 10);
    SendMessageA(lb, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 11);
    SendMessageA(lb, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 11 - page);
    SendMessageA(lb, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 30 - page) << "the last page fills the window";
    // The thumb's position travels in the high word of wParam.
    SendMessageA(lb, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 4), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 4);
    RECT r{};
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r)), 1);
    EXPECT_EQ(r.top, ih);
    // The answer says whether the item is visible, but the rectangle is filled in either way: with
    // item 4 on top, item 0 starts four heights above the client area.
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 0) << "scrolled off";
    EXPECT_EQ(r.top, -4 * ih);
    // A click on the bar's down arrow.
    RECT w{};
    GetWindowRect(lb, &w);
    clock::advance(1000);
    // The list has no horizontal bar yet, so its bottom right corner belongs to the vertical bar's
    // down arrow.
    backend::click(w.right - 4, w.bottom - 4);
    test::pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 5);
    SendMessageA(lb, LB_SETTOPINDEX, 4, 0);
    // The wheel: three items a notch.
    POINT p = backend::client_to_screen(lb, 10, 10);
    SetFocus(lb);
    // A negative delta scrolls down, from 4 to 7.
    backend::wheel(p.x, p.y, -WHEEL_DELTA);
    test::pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 7);

    // The horizontal extent brings the horizontal bar.
    EXPECT_FALSE(GetWindowLongA(lb, GWL_STYLE) & WS_HSCROLL);
    SendMessageA(lb, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETHORIZONTALEXTENT, 0, 0), 400);
    EXPECT_TRUE(GetWindowLongA(lb, GWL_STYLE) & WS_HSCROLL);
    SendMessageA(lb, WM_HSCROLL, SB_PAGERIGHT, 0);
    SendMessageA(lb, LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&r));
    GetClientRect(lb, &c);
    // A page to the right is one client width, so the item's left edge moves that far out while
    // its width stays the extent of 400.
    EXPECT_EQ(r.left, -c.right);
    EXPECT_EQ(r.right, 400 - c.right);
    SendMessageA(lb, WM_HSCROLL, SB_RIGHT, 0);
    // The furthest position still fills the window, so it is the extent less the client width.
    EXPECT_EQ(GetScrollPos(lb, SB_HORZ), 400 - c.right);
    SendMessageA(lb, LB_SETHORIZONTALEXTENT, 0, 0);
    EXPECT_FALSE(GetWindowLongA(lb, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(ListBoxTest, HeightIsCutToWholeItemsUnlessNoIntegralHeight) {
    HWND cut = make(0, 1, 10, 10, 100, 100);
    HWND whole = make(LBS_NOINTEGRALHEIGHT, 2, 150, 10, 100, 100);
    int ih = static_cast<int>(SendMessageA(cut, LB_GETITEMHEIGHT, 0, 0));
    RECT c{};
    GetClientRect(cut, &c);
    // The integer division drops the partial item: with items 13 high, 100 / 13 * 13 is 91.
    EXPECT_EQ(c.bottom, 100 / ih * ih);
    GetClientRect(whole, &c);
    EXPECT_EQ(c.bottom, 100);
    // A new font: a new item height, and the height cut again.
    HFONT big = CreateFontA(-24, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SendMessageA(cut, WM_SETFONT, static_cast<WPARAM>(big), TRUE);
    int big_h = static_cast<int>(SendMessageA(cut, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_GT(big_h, ih);
    EXPECT_EQ(SendMessageA(cut, WM_GETFONT, 0, 0), static_cast<LRESULT>(big));
    GetClientRect(cut, &c);
    EXPECT_EQ(c.bottom % big_h, 0);
    // The list goes before its font, since it still uses the font while it exists.
    DestroyWindow(cut);
    DeleteObject(big);
}

// Items run down a column first and then start the next one.
TEST_F(ListBoxTest, MultiColumnListsLayOutColumns) {
    HWND lb = make(LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_HSCROLL, 4, 10, 10, 200, 80);
    SendMessageA(lb, LB_SETCOLUMNWIDTH, 60, 0);
    for (int i = 0; i < 20; ++i)
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    int ih = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    RECT c{};
    GetClientRect(lb, &c);
    int rows = c.bottom / ih;
    RECT r{};
    // Item rows + 1 is the second item of the second column, hence one column width across and one
    // item height down. With 6 rows that is item 7.
    SendMessageA(lb, LB_GETITEMRECT, static_cast<WPARAM>(rows + 1), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, ih);
    SendMessageA(lb, LB_SETCURSEL, 0, 0);
    SetFocus(lb);
    press(VK_RIGHT);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), rows) << "right: the next column";
}

// Probes the drawing at client coordinates, at places chosen to lie clear of the text except where
// the text itself is counted.
TEST_F(ListBoxTest, PixelsShowTheHighlightTheFocusAndTheParentsBrush) {
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    HWND lb = make(WS_BORDER | LBS_NOINTEGRALHEIGHT, 6, 20, 20, 150, 100);
    test::log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_CTLCOLORLISTBOX && lp == static_cast<LPARAM>(lb)) {
            handled = true;
            return static_cast<LRESULT>(green);
        }
        return 0;
    };
    fill(lb, {"first", "second", "third"});
    SendMessageA(lb, LB_SETCURSEL, 1, 0);
    int ih = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    std::uint32_t highlight = rgb_of(GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(at(lb, 140, ih + ih / 2), highlight) << "the selected item";
    EXPECT_EQ(at(lb, 140, ih / 2), 0x008000u) << "the parent's brush";
    EXPECT_EQ(at(lb, 140, 3 * ih + 5), 0x008000u) << "below the items";
    // The border lies outside the client area, so a negative x reaches it.
    EXPECT_EQ(at(lb, -1, 5), rgb_of(GetSysColor(COLOR_WINDOWFRAME))) << "the border";
    int text_pixels = 0;
    for (int y = ih; y < 2 * ih; ++y)
        for (int x = 0; x < 60; ++x)
            text_pixels += at(lb, x, y) == rgb_of(GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_GT(text_pixels, 5) << "the text in the highlight text colour";
    // The focus rectangle: dots inverted over the highlight on its border.
    std::uint32_t dot = highlight ^ 0xFFFFFFu;
    // The dots alternate along the edge and the phase is not fixed here, so two neighbouring
    // pixels on the item's top line are tried.
    EXPECT_FALSE(at(lb, 100, ih) == dot || at(lb, 101, ih) == dot);
    SetFocus(lb);
    EXPECT_TRUE(at(lb, 100, ih) == dot || at(lb, 101, ih) == dot);
    EXPECT_EQ(at(lb, 100, ih + ih / 2), highlight) << "inside it, the highlight";
    SetFocus(parent);
    EXPECT_FALSE(at(lb, 100, ih) == dot || at(lb, 101, ih) == dot) << "gone with the focus";
    // Disabled: gray text, no highlight text.
    EnableWindow(lb, FALSE);
    int gray = 0;
    // Looks at item 0, which is not selected, so its text has the plain disabled colour.
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < 60; ++x)
            gray += at(lb, x, y) == rgb_of(GetSysColor(COLOR_GRAYTEXT));
    EXPECT_GT(gray, 5);
    std::string error;
    EXPECT_TRUE(backend::screenshot_window(parent, "listbox_test_list.png", &error)) << error;
    // The list is destroyed first, because its parent hands out this brush whenever it paints.
    DestroyWindow(lb);
    DeleteObject(green);
}

// There is no item to carry the focus, so the rectangle is drawn where item 0 would be, and its
// top line starts at the client origin.
TEST_F(ListBoxTest, AnEmptyFocusedListShowsAFocusRectangle) {
    HWND lb = make(LBS_NOINTEGRALHEIGHT, 6, 20, 20, 150, 100);
    SetFocus(lb);
    std::uint32_t window = rgb_of(GetSysColor(COLOR_WINDOW)), dot = window ^ 0xFFFFFFu;
    EXPECT_TRUE(at(lb, 0, 0) == dot || at(lb, 1, 0) == dot);
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), LB_ERR);
    RECT r{};
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1) << "where the first would be";
}

TEST_F(ListBoxTest, ClassNameDestroyedHandlesAndSuperclasses) {
    HWND lb = make(0);
    char name[32] = {};
    // The name comes back in the spelling of the registered class, not the one passed to
    // CreateWindowExA.
    GetClassNameA(lb, name, sizeof name);
    EXPECT_STREQ(name, "ListBox");
    DestroyWindow(lb);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0) << "a destroyed list answers nothing";
    // A superclass with its own procedure over the list's.
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(0, "LISTBOX", &wc));
    // Static because the lambda below has to convert to a plain WNDPROC, which rules out captures.
    static WNDPROC base = wc.lpfnWndProc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The style is changed before the message goes on to the list's own procedure, so the list
        // meets LBS_SORT from its first message on.
        if (m == WM_NCCREATE)
            SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) | LBS_SORT);
        return CallWindowProcA(base, h, m, w, l);
    };
    // The rest of the structure stays as the list's class has it, which its procedure relies on
    // when it runs under the new name.
    wc.lpszClassName = "SortedList";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND sup = CreateWindowExA(0, "SortedList", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, 0, 0, nullptr);
    fill(sup, {"b", "a"});
    // Added as "b", "a" and sorted, which shows that LBS_SORT took effect.
    EXPECT_EQ(texts(sup), (std::vector<std::string>{"a", "b"})) << "the style changed in WM_NCCREATE holds";
}

// Works on a temporary directory mapped as drive Q, so the expected names do not depend on the
// machine.
TEST_F(ListBoxTest, LbDirListsFilesDirectoriesAndDrives) {
    // The process id keeps parallel runs out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lbdir" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sub");
    for (const char* f : {"b.txt", "a.txt", "c.dat"})
        std::ofstream(dir / f) << "x";
    ASSERT_TRUE(map_drive('Q', dir.string()));
    HWND lb = make(LBS_SORT);
    // The answer is an index, not a count: two files match and the last index is 1.
    EXPECT_EQ(SendMessageA(lb, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("Q:\\*.txt")), 1);
    EXPECT_EQ(texts(lb), (std::vector<std::string>{"a.txt", "b.txt"}));
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    SendMessageA(lb, LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>("Q:\\*.*"));
    // Directories are listed in square brackets, and the bracket sorts before the letters.
    EXPECT_EQ(texts(lb), (std::vector<std::string>{"[sub]", "a.txt", "b.txt", "c.dat"}));
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    // DDL_EXCLUSIVE leaves out the plain files that the call before listed as well.
    SendMessageA(lb, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("Q:\\*.*"));
    EXPECT_EQ(texts(lb), (std::vector<std::string>{"[sub]"}));
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    SendMessageA(lb, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("Q:\\*.*"));
    auto drives = texts(lb);
    // Other drives may be mapped too, so this looks for Q, shown in lower case, and checks just
    // the form of the rest.
    EXPECT_NE(std::find(drives.begin(), drives.end(), "[-q-]"), drives.end());
    for (const std::string& d : drives)
        EXPECT_EQ(d.substr(0, 2), "[-") << "drives only";
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    // A pattern without a match is an error, not an empty success.
    EXPECT_EQ(SendMessageA(lb, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("Q:\\*.none")), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_DIR, DDL_READWRITE, 0), LB_ERR);
    unmap_drive('Q');
    std::filesystem::remove_all(dir);
}

} // namespace
