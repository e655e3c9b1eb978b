// The list view: items inserted with a text and a value, their texts read
// back cut to the caller's buffer, the selected and focused states set and
// read (the parent told of a change), the next selected item, an item
// scrolled into view, bad items refused.
#include "control_fixture.h"

#include "win/listbox.h"
#include "win/listview.h"

#include <string>

using namespace win;
using namespace test;

namespace {

// Drives a list view by messages alone and checks the answers. Each test builds a window of 30
// known items with make(), changes item states through set(), and reads texts, states and
// scrolling back with LVM_ messages, plus a few LB_ messages that this control answers too.
// Notifications to the parent are read from the fixture's log, so a test clears the log just
// before the step it wants to observe.
class ListView : public ControlTest {
protected:
    HWND make(DWORD style) {
        HWND h = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 100, parent,
                                 static_cast<HMENU>(7), 0, nullptr);
        for (int i = 0; i < 30; ++i) {
            std::string text = "ITEM" + std::to_string(i) + ".TXT";
            LVITEMA it{};
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = i;
            it.pszText = text.data();
            it.lParam = 100 + i;
            // Each insertion must answer the new item's index. Text and value both derive from i,
            // so item 12 reads "ITEM12.TXT" and carries 112.
            EXPECT_EQ(SendMessageA(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)), i);
        }
        return h;
    }
    // Only the bits in mask change: state 0 with mask LVIS_SELECTED clears the selection and
    // leaves the focus bit alone.
    static void set(HWND h, int item, UINT state, UINT mask) {
        LVITEMA it{};
        it.state = state;
        it.stateMask = mask;
        SendMessageA(h, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    }
};

TEST_F(ListView, ItemsTextsAndValues) {
    HWND h = make(LVS_SINGLESEL);
    EXPECT_EQ(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0), 30);
    // The size counts the terminating zero, the answer does not: size 6 leaves room for the 5
    // characters of "ITEM3", and size 1 for the terminator alone.
    struct Case {
        int item, size;
        const char* text;
        LRESULT copied;
    } cases[] = {{3, 64, "ITEM3.TXT", 9}, {3, 6, "ITEM3", 5}, {3, 1, "", 0}, {99, 64, "", 0}, {-1, 64, "", 0}};
    for (const Case& c : cases) {
        char text[64] = "untouched";
        LVITEMA it{};
        it.pszText = text;
        it.cchTextMax = c.size;
        if (c.item < 0 || c.item >= 30)
            text[0] = 0; // a bad item leaves the buffer alone: compare with empty
        EXPECT_EQ(SendMessageA(h, LVM_GETITEMTEXTA, static_cast<WPARAM>(c.item), reinterpret_cast<LPARAM>(&it)), c.copied)
            << c.item << " " << c.size;
        EXPECT_STREQ(text, c.text) << c.item << " " << c.size;
    }
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = 12;
    ASSERT_TRUE(SendMessageA(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.lParam, 112);
    // With 30 items the last index is 29, so 30 is the first bad one.
    it.iItem = 30;
    EXPECT_FALSE(SendMessageA(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(SendMessageA(h, LVM_INSERTITEMA, 0, 0), -1) << "no item given";
    EXPECT_TRUE(SendMessageA(h, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListView, SelectionFocusAndScrollingIntoView) {
    // Both selection modes run the same steps; 0 is spelled as a DWORD because the braced list
    // needs one element type.
    for (DWORD style : {LVS_SINGLESEL, DWORD{0}}) {
        SCOPED_TRACE(style);
        HWND h = make(style);
        pump();
        log().clear();
        set(h, 25, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(codes(h), std::vector<int>{LBN_SELCHANGE}) << "the parent hears of the change";
        EXPECT_EQ(SendMessageA(h, LVM_GETITEMSTATE, 25, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(SendMessageA(h, LVM_GETITEMSTATE, 25, LVIS_SELECTED), LVIS_SELECTED) << "only the states asked";
        set(h, 4, LVIS_SELECTED, LVIS_SELECTED);
        // One selected item in a single-selection list, two otherwise.
        EXPECT_EQ(SendMessageA(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4);
        // The search starts after the given item. With LVS_SINGLESEL, selecting 4 dropped 25, so
        // nothing is left; without it 25 is still selected.
        EXPECT_EQ(SendMessageA(h, LVM_GETNEXTITEM, 4, LVNI_SELECTED), style ? -1 : 25);
        EXPECT_EQ(SendMessageA(h, LVM_GETNEXTITEM, 29, LVNI_ALL), -1);
        set(h, 4, 0, LVIS_SELECTED);
        EXPECT_EQ(SendMessageA(h, LVM_GETITEMSTATE, 4, LVIS_SELECTED), 0);
        // Emptied here so that the check below proves the two refused calls, one without an item
        // and one with a bad index, notified nobody.
        log().clear();
        EXPECT_FALSE(SendMessageA(h, LVM_SETITEMSTATE, 99, reinterpret_cast<LPARAM>(nullptr)));
        LVITEMA none{};
        none.stateMask = LVIS_SELECTED;
        EXPECT_FALSE(SendMessageA(h, LVM_SETITEMSTATE, 99, reinterpret_cast<LPARAM>(&none)));
        EXPECT_TRUE(codes(h).empty());

        SendMessageA(h, LB_SETTOPINDEX, 0, 0); // selecting an item showed it
        ASSERT_TRUE(SendMessageA(h, LVM_ENSUREVISIBLE, 25, FALSE));
        RECT item{}, client{};
        SendMessageA(h, LB_GETITEMRECT, 25, reinterpret_cast<LPARAM>(&item));
        GetClientRect(h, &client);
        EXPECT_GT(SendMessageA(h, LB_GETTOPINDEX, 0, 0), 0);
        EXPECT_GE(item.top, 0);
        EXPECT_LE(item.bottom, client.bottom) << "the item shows whole";
        // Item 2 now lies above the view, so the list scrolls back just far enough to make it the
        // top row.
        ASSERT_TRUE(SendMessageA(h, LVM_ENSUREVISIBLE, 2, FALSE));
        EXPECT_EQ(SendMessageA(h, LB_GETTOPINDEX, 0, 0), 2);
        EXPECT_FALSE(SendMessageA(h, LVM_ENSUREVISIBLE, 30, FALSE));
        DestroyWindow(h);
    }
}

} // namespace
