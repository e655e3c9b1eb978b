// The BUTTON control driven as a user drives it: clicks on a check box and
// an auto-radio group, a push button by mouse and by the space bar, and a
// screenshot of a window of controls checked by pixel probes.
#include "support/log_window.h"

#include "layer/backend.h"
#include "win/button.h"
#include "win/dialog_codes.h"
#include "win/gdi.h"
#include "win/owner_draw.h"
#include "win/syscolors.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace win;

namespace {

// Swaps red and blue, since a COLORREF holds red in its low byte and the backend's pixels hold it
// in the high one: RGB(1, 2, 3) is 0x030201 and becomes 0x010203.
std::uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Gives each test a fresh parent window whose messages go to a shared log. Tests create controls
// in it, act through the backend as a user would or through messages, and then read the log, the
// control's state or the screen.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With time standing still, whether two clicks make a double click depends only on how far
        // a test advances the clock.
        clock::set_virtual(133000000000000000ull);
        parent = test::top_window("Buttons", 100, 100, 400, 300);
        // The messages of the window's creation are handled first and then dropped from the log,
        // so a test starts with an empty one.
        test::pump();
        test::log().clear();
    }
    HWND make(DWORD style, const char* text, int id, int x, int y, int w, int h) {
        return CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               static_cast<HMENU>(id), 0, nullptr);
    }
    // The wparam of each WM_COMMAND the parent got, in order of arrival, with the control's id in
    // the low word and the notification code in the high word. The log keeps growing, so a test
    // that wants only the latest commands must clear it before acting.
    std::vector<WPARAM> commands() {
        std::vector<WPARAM> out;
        for (auto& l : test::log().of({WM_COMMAND}))
            if (l.hwnd == parent)
                out.push_back(l.wparam);
        return out;
    }
    void click(HWND h) {
        clock::advance(1000); // never a double click with the one before
        backend::click_window(h, 5, 5);
        // Backend input is only queued; the control reacts when the messages are pumped.
        test::pump();
    }
    // Reads the pixel from the screen, at a point given in the window's client coordinates.
    std::uint32_t at(HWND h, int x, int y) {
        POINT p = test::screen_point(h, x, y);
        return backend::screen_pixel(p.x, p.y);
    }
    HWND parent = 0;
};

TEST_F(ButtonTest, ACheckBoxClickTogglesItAndTellsTheParent) {
    HWND box = make(BS_AUTOCHECKBOX, "Check", 11, 10, 10, 100, 20);
    ASSERT_TRUE(box);
    click(box);
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKELONG(11, BN_CLICKED)});
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), box);
    click(box);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // Pressed inside, released outside: nothing.
    test::log().clear();
    // The backend's mouse calls take screen positions. The second point is far from the box, which
    // ends at (110, 30) in the parent.
    POINT in = backend::client_to_screen(box, 5, 5), out = backend::client_to_screen(parent, 300, 200);
    backend::mouse_button(backend::Button::Left, true, in.x, in.y);
    test::pump();
    // The press alone pushes the box but neither toggles it nor sends a command; that waits for a
    // release inside.
    EXPECT_TRUE(SendMessageA(box, BM_GETSTATE, 0, 0) & BST_PUSHED);
    backend::mouse_move(out.x, out.y);
    backend::mouse_button(backend::Button::Left, false, out.x, out.y);
    test::pump();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(SendMessageA(box, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(ButtonTest, ThreeStateAndPlainCheckBoxes) {
    // The automatic style steps through its three states on successive clicks. The two plain
    // styles only report the click and leave the check mark to the parent, so their state stays
    // unchecked.
    struct Case {
        DWORD style;
        LRESULT after[3];
    } cases[] = {
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_3STATE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
    };
    for (const Case& c : cases) {
        HWND b = make(c.style, "Tri", 12, 10, 40, 100, 20);
        for (LRESULT want : c.after) {
            test::log().clear();
            click(b);
            EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), want) << "style " << c.style;
            EXPECT_EQ(commands(), std::vector<WPARAM>{MAKELONG(12, BN_CLICKED)});
        }
        // A two-state box cannot show the third state and takes it as checked.
        SendMessageA(b, BM_SETCHECK, BST_INDETERMINATE, 0);
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), c.style == BS_CHECKBOX ? BST_CHECKED : BST_INDETERMINATE);
        // The next style's button uses the same place and id, so this one must be gone before it
        // is clicked.
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, AnAutoRadioGroupKeepsOneChecked) {
    // WS_GROUP opens a group that runs, in creation order, up to the next control with that style:
    // a, b and c form one group, and other starts a second.
    HWND a = make(BS_AUTORADIOBUTTON | WS_GROUP, "A", 21, 10, 10, 80, 20);
    HWND b = make(BS_AUTORADIOBUTTON, "B", 22, 10, 35, 80, 20);
    HWND c = make(BS_AUTORADIOBUTTON, "C", 23, 10, 60, 80, 20);
    HWND other = make(BS_AUTORADIOBUTTON | WS_GROUP, "Other", 24, 150, 10, 80, 20);
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
    click(b);
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group";
    click(c);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    click(c);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED) << "a radio button does not uncheck itself";
    // One command for each of the three clicks, even the last one on a button already checked;
    // setting a check by message sends none.
    EXPECT_EQ(commands().size(), 3u);
}

TEST_F(ButtonTest, APushButtonClicksByMouseBySpaceAndByBmClick) {
    HWND push = make(BS_PUSHBUTTON, "OK", 1, 10, 10, 80, 25);
    click(push);
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKELONG(1, BN_CLICKED)});
    ASSERT_EQ(GetFocus(), push);
    test::log().clear();
    // Space works like the mouse button: down pushes, up clicks. It goes to the focused window,
    // which is why the focus is asserted first.
    backend::key(VK_SPACE, true);
    test::pump();
    EXPECT_TRUE(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED) << "held down";
    EXPECT_TRUE(commands().empty()) << "the release clicks";
    backend::key(VK_SPACE, false);
    test::pump();
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKELONG(1, BN_CLICKED)});
    // Exactly the focus bit: the pushed bit has gone with the release.
    EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0), BST_FOCUS);
    test::log().clear();
    SendMessageA(push, BM_CLICK, 0, 0);
    // BM_CLICK does its work inside the SendMessage call, so nothing has to be pumped.
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKELONG(1, BN_CLICKED)});
    SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "push buttons have no check";
}

TEST_F(ButtonTest, DoubleClicksNeedBsNotify) {
    HWND plain = make(BS_PUSHBUTTON, "P", 2, 10, 10, 80, 25);
    HWND notify = make(BS_PUSHBUTTON | BS_NOTIFY, "N", 3, 10, 50, 80, 25);
    clock::advance(1000);
    backend::double_click_window(plain, 5, 5);
    test::pump();
    // Without BS_NOTIFY the second press counts as an ordinary one, so a quick double click gives
    // two plain clicks.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKELONG(2, BN_CLICKED), MAKELONG(2, BN_CLICKED)}));
    test::log().clear();
    clock::advance(1000);
    backend::double_click_window(notify, 5, 5);
    test::pump();
    auto got = commands();
    // Only the presence of the double-click code is checked, not the other commands around it.
    EXPECT_NE(std::find(got.begin(), got.end(), MAKELONG(3, BN_DOUBLECLICKED)), got.end());
}

TEST_F(ButtonTest, ScreenshotShowsEdgesCheckMarkAndFocus) {
    HWND push = make(BS_PUSHBUTTON, "Push", 1, 10, 10, 80, 25);
    HWND box = make(BS_AUTOCHECKBOX, "Checked", 2, 10, 50, 120, 20);
    HWND label = CreateWindowExA(0, "STATIC", "Static text", WS_CHILD | WS_VISIBLE, 10, 80, 120, 20, parent,
                                 static_cast<HMENU>(3), 0, nullptr);
    ASSERT_TRUE(push && box && label);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    // The focus must be set before the picture is taken, or there would be no dotted rectangle to
    // probe.
    SetFocus(push);
    std::string error;
    ASSERT_TRUE(backend::screenshot_window(parent, "button_test_controls.png", &error)) << error;

    // The push button's raised edge: light outside at the top left, the
    // dark shadow outside at the bottom right, the shadow inside it.
    EXPECT_EQ(at(push, 0, 0), rgb_of(GetSysColor(COLOR_3DLIGHT)));
    EXPECT_EQ(at(push, 1, 1), rgb_of(GetSysColor(COLOR_BTNHIGHLIGHT)));
    // The button is 80 by 25, so (79, 24) is its last pixel and (78, 23) the one diagonally inside
    // it.
    EXPECT_EQ(at(push, 79, 24), rgb_of(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(at(push, 78, 23), rgb_of(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(at(push, 40, 2), rgb_of(GetSysColor(COLOR_BTNFACE)));
    ASSERT_EQ(GetFocus(), push);
    ASSERT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0), BST_FOCUS);
    // The focus rectangle's dots, three pixels in.
    // Every other pixel (by screen parity) is inverted.
    std::uint32_t face = rgb_of(GetSysColor(COLOR_BTNFACE)), dot = face ^ 0xFFFFFFu;
    // Which of two neighbours is inverted depends on where the button lies on the screen, so the
    // test asks for exactly one of them.
    EXPECT_TRUE((at(push, 3, 3) == dot) != (at(push, 4, 3) == dot));
    EXPECT_TRUE(at(push, 3, 3) == dot || at(push, 4, 3) == dot);
    EXPECT_TRUE(at(push, 3, 12) == dot || at(push, 3, 13) == dot) << "the left side";
    // One pixel further out there is no dot on either parity, which fixes the inset at exactly
    // three.
    EXPECT_NE(at(push, 2, 12), dot);
    EXPECT_NE(at(push, 2, 13), dot);
    // The check mark inside the white box.
    int top = (20 - 13) / 2;
    // The 13-pixel box is centred in the 20-pixel control, so top is 3. Leaving out its two-pixel
    // edge gives a 9 by 9 square, columns 2 to 10 and rows 5 to 13. The limits below are loose, so
    // the mark's exact shape may change.
    int ink = 0, white = 0;
    for (int y = top + 2; y < top + 11; ++y)
        for (int x = 2; x < 11; ++x) {
            ink += at(box, x, y) == rgb_of(GetSysColor(COLOR_WINDOWTEXT));
            white += at(box, x, y) == rgb_of(GetSysColor(COLOR_WINDOW));
        }
    EXPECT_GT(ink, 8) << "a check mark";
    EXPECT_GT(white, 20) << "on the window colour";
    EXPECT_EQ(at(box, 0, top), rgb_of(GetSysColor(COLOR_BTNSHADOW))) << "the box's sunken edge";
    // The same square without any ink shows that the dark pixels counted above were the mark and
    // not part of the box.
    SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
    ink = 0;
    for (int y = top + 2; y < top + 11; ++y)
        for (int x = 2; x < 11; ++x)
            ink += at(box, x, y) == rgb_of(GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(ink, 0) << "unchecked: an empty box";
}

} // namespace

namespace {

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheParentToDrawAndCheckBoxesForABrush) {
    // Starts at a value no draw reports, so the 0 expected later proves that a draw took place.
    UINT drawn_state = 0xFFFF, type = 0;
    HWND drawn_item = 0;
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    // The hook answers the drawing request and the colour request sent to the parent, setting
    // handled for those two; other messages pass with handled untouched. It refers to this test's
    // local variables and brush, so it must be removed before they go.
    test::log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (h != parent)
            return 0;
        if (msg == WM_DRAWITEM) {
            auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            type = di->CtlType;
            drawn_state = di->itemState;
            drawn_item = di->hwndItem;
            handled = true;
            return TRUE;
        }
        if (msg == WM_CTLCOLORBTN) {
            handled = true;
            return static_cast<LRESULT>(green);
        }
        return 0;
    };
    HWND od = make(BS_OWNERDRAW, "", 31, 10, 10, 60, 20);
    test::pump();
    EXPECT_EQ(type, ODT_BUTTON);
    EXPECT_EQ(drawn_item, od);
    EXPECT_EQ(drawn_state, 0u);
    SendMessageA(od, BM_SETSTATE, TRUE, 0);
    test::pump();
    EXPECT_EQ(drawn_state & ODS_SELECTED, ODS_SELECTED);

    // A change of the pushed state or of the focus is drawn at once, the
    // action saying which changed.
    std::vector<std::pair<UINT, UINT>> draws;
    // The new hook records each draw and then calls this copy of the first one, so the drawing and
    // brush requests are still answered.
    auto hook = test::log().hook;
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        if (h == parent && msg == WM_DRAWITEM) {
            auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            draws.emplace_back(di->itemAction, di->itemState);
            EXPECT_NE(di->hDC, HDC{});
        }
        return hook(h, msg, wp, lp, handled);
    };
    // The button is still pushed from above and has no focus. No messages are pumped between these
    // calls, so a draw left to WM_PAINT would be missing from the list.
    SendMessageA(od, BM_SETSTATE, FALSE, 0);
    SetFocus(od);
    SendMessageA(od, BM_SETSTATE, TRUE, 0);
    SetFocus(parent);
    // Four calls give five draws: losing the focus while pushed first releases the button, with
    // the focus still shown, and then draws the focus away.
    const std::vector<std::pair<UINT, UINT>> expected{{ODA_SELECT, 0},
                                                      {ODA_FOCUS, ODS_FOCUS},
                                                      {ODA_SELECT, ODS_SELECTED | ODS_FOCUS},
                                                      {ODA_SELECT, ODS_FOCUS},
                                                      {ODA_FOCUS, 0}};
    EXPECT_EQ(draws, expected) << "drawn before any paint message";
    test::log().hook = hook;

    HWND box = make(BS_AUTOCHECKBOX, "Green", 32, 10, 40, 100, 20);
    // Column 99 is the last one of the control, well away from the box and its short text, so only
    // the background shows there. RGB(0, 128, 0) reads as 0x008000.
    EXPECT_EQ(at(box, 99, 1), 0x008000u) << "the parent's brush behind the text";
    // The hook goes first, since it still hands out the brush deleted on the next line.
    test::log().hook = nullptr;
    DeleteObject(green);
}

} // namespace

namespace {

TEST_F(ButtonTest, DialogCodesSayWhatKindOfControlEachIs) {
    // These codes tell the dialog keyboard code how to treat a control: which button is the
    // default one, and which are radio buttons. A group box answers as static text because it
    // takes no input, and an owner-drawn button claims no default state either way.
    struct Case {
        DWORD style;
        LRESULT code;
    } cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTO3STATE, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const Case& c : cases) {
        HWND b = make(c.style, "B", 40, 10, 10, 80, 20);
        EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
        DestroyWindow(b);
    }
    HWND label = CreateWindowExA(0, "STATIC", "Label", WS_CHILD | WS_VISIBLE, 10, 40, 80, 20, parent,
                                 static_cast<HMENU>(41), 0, nullptr);
    EXPECT_EQ(SendMessageA(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(ButtonTest, ArrowKeysMoveTheCheckAndTheFocusInsideARadioGroup) {
    HWND a = make(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "A", 51, 10, 10, 80, 20);
    HWND b = make(BS_AUTORADIOBUTTON, "B", 52, 10, 35, 80, 20);
    // Created without WS_VISIBLE between b and c, so it belongs to the group but must be passed
    // over by the arrows.
    HWND hidden = CreateWindowExA(0, "BUTTON", "H", WS_CHILD | BS_AUTORADIOBUTTON, 10, 60, 80, 20, parent,
                                  static_cast<HMENU>(53), 0, nullptr);
    HWND c = make(BS_AUTORADIOBUTTON, "C", 54, 10, 85, 80, 20);
    HWND next_group = make(BS_AUTORADIOBUTTON | WS_GROUP, "Next", 55, 150, 10, 80, 20);
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(a);
    test::log().clear();
    auto press = [](int vk) {
        backend::key_press(vk);
        test::pump();
    };
    // The checks in the order a, b, c, next_group; the hidden button is checked on its own at the
    // end.
    auto checks = [&] {
        return std::vector<LRESULT>{SendMessageA(a, BM_GETCHECK, 0, 0), SendMessageA(b, BM_GETCHECK, 0, 0),
                                    SendMessageA(c, BM_GETCHECK, 0, 0), SendMessageA(next_group, BM_GETCHECK, 0, 0)};
    };
    press(VK_DOWN);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 0}));
    // An arrow moves the check as a click would: the button reached sends BN_CLICKED, and the one
    // left sends nothing.
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKELONG(52, BN_CLICKED)});
    press(VK_RIGHT);
    EXPECT_EQ(GetFocus(), c) << "the hidden button is skipped";
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 0}));
    press(VK_DOWN);
    EXPECT_EQ(GetFocus(), a) << "wraps inside the group, never into the next one";
    EXPECT_EQ(checks(), (std::vector<LRESULT>{1, 0, 0, 0}));
    press(VK_UP);
    EXPECT_EQ(GetFocus(), c);
    press(VK_LEFT);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 0}));
    EXPECT_EQ(SendMessageA(hidden, BM_GETCHECK, 0, 0), 0);

    // The next group is a group of one: arrows leave it where it is.
    SetFocus(next_group);
    // Earlier arrow presses left their commands in the log, and the test below needs it empty.
    test::log().clear();
    press(VK_DOWN);
    EXPECT_EQ(GetFocus(), next_group);
    EXPECT_TRUE(commands().empty());

    // The same walk asked for directly: forward from b skips the hidden button, and backward from
    // a wraps round to c.
    EXPECT_EQ(GetNextDlgGroupItem(parent, b, FALSE), c);
    EXPECT_EQ(GetNextDlgGroupItem(parent, a, TRUE), c);
    // With no control given the walk starts at the first child, a, and steps on from it, hence b.
    EXPECT_EQ(GetNextDlgGroupItem(parent, 0, FALSE), b) << "0: from the first child";
    // A handle that names no window gives 0 rather than some first control.
    EXPECT_EQ(GetNextDlgGroupItem(parent, static_cast<HWND>(0x7777777), FALSE), 0u);
    EXPECT_EQ(GetNextDlgGroupItem(b, a, FALSE), 0u) << "not a child of that window";
}

} // namespace
