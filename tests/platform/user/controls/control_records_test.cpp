// The records the standard controls keep for their windows go with the
// window, also when a subclass swallows WM_NCDESTROY, whether the control
// itself or its parent is destroyed.
#include "support/log_window.h"

#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/listbox.h"
#include "win/mdi.h"
#include "win/scrollbar.h"
#include "win/static.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace win;

namespace {

// These names are the keys of the snapshot map. A kind left out here would escape the before and
// after comparisons.
const char* const kinds[] = {"Static", "Button", "Edit", "ListBox", "ComboBox", "ScrollBar", "MDIClient"};

// Takes all kinds at once, so a record left behind by an inner part, such as the list inside a
// combo, shows as well as one of the control under test.
std::map<std::string, int> counts() {
    std::map<std::string, int> out;
    for (const char* k : kinds)
        out[k] = live_control_records(k);
    return out;
}

// A window procedure gets no context of its own, so these two are shared. That works because one
// window at a time is subclassed.
WNDPROC original = nullptr;
int swallowed = 0;

// Ends WM_NCDESTROY here, so the control's own procedure doesn't see its last message; the rest
// passes through.
LRESULT swallow_ncdestroy(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCDESTROY) {
        ++swallowed;
        return 0;
    }
    return CallWindowProcA(original, hwnd, msg, wparam, lparam);
}

struct Case {
    const char* cls;
    DWORD style;
    const char* kind;
};

const Case cases[] = {
    {"STATIC", SS_LEFT, "Static"},
    {"BUTTON", BS_PUSHBUTTON, "Button"},
    {"BUTTON", BS_AUTOCHECKBOX, "Button"},
    {"EDIT", ES_MULTILINE | WS_VSCROLL, "Edit"},
    {"LISTBOX", LBS_NOTIFY | WS_VSCROLL, "ListBox"},
    {"COMBOBOX", CBS_DROPDOWN, "ComboBox"},
    {"COMBOBOX", CBS_SIMPLE, "ComboBox"},
    {"SCROLLBAR", SBS_VERT, "ScrollBar"},
    {"MDICLIENT", 0, "MDIClient"},
};

HWND make(const Case& c, HWND parent) {
    // MDICLIENT needs this structure at creation. It is passed to the other classes too, and has
    // to live only until the call returns.
    CLIENTCREATESTRUCT ccs{0, 100};
    return CreateWindowExA(0, c.cls, "text", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 120, 80, parent,
                           static_cast<HMENU>(5), 0, &ccs);
}

TEST(ControlRecords, EachControlKeepsOneRecordWhileItsWindowLives) {
    HWND parent = test::top_window("Records");
    for (const Case& c : cases) {
        auto before = counts();
        HWND h = make(c, parent);
        ASSERT_TRUE(h) << c.cls;
        EXPECT_EQ(live_control_records(c.kind), before[c.kind] + 1) << c.cls;
        EXPECT_EQ(live_control_records(c.cls), live_control_records(c.kind)) << "any case of the class name";
        DestroyWindow(h);
        EXPECT_EQ(counts(), before) << c.cls;
    }
    EXPECT_EQ(live_control_records("NoSuchControl"), 0);
    EXPECT_EQ(live_control_records(nullptr), 0);
    DestroyWindow(parent);
}

// Runs each control twice, destroyed directly and through its parent. The message must be
// swallowed exactly once, and the record must be gone all the same.
TEST(ControlRecords, ASubclassSwallowingNcDestroyLeavesNoRecord) {
    for (bool by_parent : {false, true}) {
        for (const Case& c : cases) {
            HWND parent = test::top_window("Records");
            auto before = counts();
            HWND h = make(c, parent);
            ASSERT_TRUE(h) << c.cls;
            original = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&swallow_ncdestroy)));
            ASSERT_TRUE(original);
            swallowed = 0;
            DestroyWindow(by_parent ? parent : h);
            EXPECT_FALSE(IsWindow(h));
            EXPECT_EQ(swallowed, 1) << c.cls;
            EXPECT_EQ(live_control_records(c.kind), before[c.kind]) << c.cls << (by_parent ? " with its parent" : "");
            if (!by_parent)
                DestroyWindow(parent);
            // In the direct case the parent is destroyed first, so the final comparison is made
            // with both windows gone.
            EXPECT_EQ(counts(), before) << c.cls;
        }
    }
}

} // namespace
