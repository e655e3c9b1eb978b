// The MDI client: children created through it, their activation (by
// WM_MDIACTIVATE, a click, Ctrl+F6) with the messages the children get,
// their destruction, and the window list of the window menu.
#include "mdi_fixture.h"

#include "win/input.h"

using namespace win;
namespace be = win::backend;
using test::log;
using test::MdiFrame;

namespace {

// The tests drive an MDI client by messages, clicks and keys and check that the active child, the
// focus, the top of the z-order and the checked item in the window menu stay in step. Two ways of
// taking the queue are used: test::pump() for ordinary input, and pump_with_mdi_keys where
// TranslateMDISysAccel must see the keys first. Children are numbered from the client's first id,
// and the menu items use the same ids, so a change in the children shows in both. The list here
// picks out the messages that tell the story of an activation.
const std::initializer_list<UINT> activation_messages = {WM_CHILDACTIVATE, WM_NCACTIVATE, WM_MDIACTIVATE,
                                                         WM_SETFOCUS, WM_KILLFOCUS};

// The messages of the children among `only`.
std::vector<test::Logged> of_children(std::initializer_list<UINT> only, std::initializer_list<HWND> children) {
    std::vector<test::Logged> out;
    // The log is the outer loop, so the result keeps the order in time whatever the order of the
    // children given.
    for (auto& l : log().of(only))
        for (HWND c : children)
            if (l.hwnd == c)
                out.push_back(l);
    return out;
}

// Takes the queue with TranslateMDISysAccel first, as a frame's loop does.
void pump_with_mdi_keys(HWND client) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        // A key the MDI client has taken must be neither translated nor dispatched, or the child
        // would get it too.
        if (TranslateMDISysAccel(client, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

} // namespace

TEST(MdiClient, ChildrenAreCreatedCascadedWithIdsAndTheLastIsActive) {
    MdiFrame f;
    LPARAM seen = 0;
    log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool&) -> LRESULT {
        if (msg == WM_NCCREATE) {
            // For an MDI child lpCreateParams points to the MDICREATESTRUCTA, and the
            // application's own value is one step further, in its lParam.
            auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
            seen = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams)->lParam;
        }
        return 0;
    };
    HWND one = f.child("One", 0, 0x1234);
    EXPECT_EQ(seen, 0x1234) << "the application value reaches WM_NCCREATE";
    HWND two = f.child("Two");
    HWND three = f.child("Three");
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(GetDlgCtrlID(one), 1000);
    EXPECT_EQ(GetDlgCtrlID(two), 1001);
    EXPECT_EQ(GetDlgCtrlID(three), 1002);
    EXPECT_EQ(GetParent(one), f.client);
    DWORD style = static_cast<DWORD>(GetWindowLongA(two, GWL_STYLE));
    // Compared with the whole mask, so that every bit has to be present; a test for nonzero would
    // pass with just one of them.
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX),
              WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongA(two, GWL_EXSTYLE) & WS_EX_MDICHILD);
    EXPECT_EQ(f.active(), three);
    EXPECT_EQ(GetFocus(), three);
    EXPECT_EQ(GetWindow(f.client, GW_CHILD), three) << "the active child is on top";
    // Default places step down by a caption and a frame.
    RECT r1 = f.rect_in_client(one), r3 = f.rect_in_client(three);
    EXPECT_EQ(r1.left, 0);
    EXPECT_EQ(r1.top, 0);
    // The third child is two steps of 22 from the first.
    EXPECT_EQ(r3.left, 44);
    EXPECT_EQ(r3.top, 44);
    EXPECT_EQ(r3.right - r3.left, 500);
    EXPECT_EQ(r3.bottom - r3.top, 302);
}

TEST(MdiClient, TheWindowMenuListsTheChildrenWithTheActiveOneChecked) {
    MdiFrame f;
    HWND one = f.child("One");
    f.child("Two");
    HWND three = f.child("Three");
    // One item of the menu's own, a separator and three children.
    ASSERT_EQ(GetMenuItemCount(f.window_menu), 5);
    EXPECT_EQ(test::menu_text(f.window_menu, 0), "&Cascade");
    EXPECT_TRUE(GetMenuState(f.window_menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(test::menu_text(f.window_menu, 2), "&1 One");
    EXPECT_EQ(test::menu_text(f.window_menu, 4), "&3 Three");
    // The item at position 3 is the second child, and its command id is that child's window id.
    EXPECT_EQ(GetMenuItemID(f.window_menu, 3), 1001u);
    EXPECT_TRUE(GetMenuState(f.window_menu, 1002, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(f.window_menu, 1000, MF_BYCOMMAND) & MF_CHECKED);
    // A new title shows in the list.
    SetWindowTextA(one, "First");
    EXPECT_EQ(test::menu_text(f.window_menu, 2), "&1 First");
    // Choosing an item activates its child.
    SendMessageA(f.frame, WM_COMMAND, 1000, 0);
    EXPECT_EQ(f.active(), one);
    // The check mark must move with the activation: set on the chosen child and cleared on the one
    // that was active.
    EXPECT_TRUE(GetMenuState(f.window_menu, 1000, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(f.window_menu, 1002, MF_BYCOMMAND) & MF_CHECKED);
    (void)three;
}

TEST(MdiClient, TheWindowListIsChosenFromTheMenuBarByKeys) {
    MdiFrame f;
    HWND one = f.child("One");
    f.child("Two");
    // Alt+W opens the window menu, and 1 picks the item whose text begins with "&1". The keys are
    // all queued before the pump, so the 1 is already waiting when the menu is open.
    be::key(VK_MENU, true);
    be::key_press('W');
    be::key(VK_MENU, false);
    be::key_press('1');
    test::pump();
    EXPECT_EQ(f.active(), one);
}

TEST(MdiClient, WmMdiActivateTellsBothChildrenAndMovesTheFocus) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    HWND three = f.child("Three");
    log().clear();
    SendMessageA(f.client, WM_MDIACTIVATE, one, 0);
    // WM_MDIACTIVATE carries the child being left in wparam and the new one in lparam, the same
    // for both receivers. The old child hears of it before the focus moves, the new one after. The
    // focus passes through the client, which is why both focus messages name the client and not
    // the other child. The second child is in the filter to show that it gets nothing.
    std::vector<test::Logged> expected = {
        {one, WM_CHILDACTIVATE, 0, 0},
        {three, WM_NCACTIVATE, FALSE, 0},
        {three, WM_MDIACTIVATE, three, static_cast<LPARAM>(one)},
        {one, WM_NCACTIVATE, TRUE, 0},
        {three, WM_KILLFOCUS, f.client, 0},
        {one, WM_SETFOCUS, f.client, 0},
        {one, WM_MDIACTIVATE, three, static_cast<LPARAM>(one)},
    };
    EXPECT_EQ(of_children(activation_messages, {one, two, three}), expected);
    EXPECT_EQ(f.active(), one);
    EXPECT_EQ(GetFocus(), one);
    EXPECT_EQ(GetWindow(f.client, GW_CHILD), one);
    // Activating the active child again does nothing.
    log().clear();
    SendMessageA(f.client, WM_MDIACTIVATE, one, 0);
    EXPECT_TRUE(of_children(activation_messages, {one, two, three}).empty());
}

TEST(MdiClient, AClickInAChildBehindActivatesIt) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    // Tiling puts the two children side by side, so that the one behind has an uncovered area to
    // click.
    SendMessageA(f.client, WM_MDITILE, MDITILE_VERTICAL, 0);
    ASSERT_EQ(f.active(), two);
    log().clear();
    be::click_window(one, 20, 20);
    test::pump();
    EXPECT_EQ(f.active(), one);
    EXPECT_EQ(GetFocus(), one);
    auto seq = of_children({WM_MDIACTIVATE, WM_LBUTTONDOWN}, {one, two});
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0], (test::Logged{two, WM_MDIACTIVATE, two, static_cast<LPARAM>(one)}));
    EXPECT_EQ(seq[1], (test::Logged{one, WM_MDIACTIVATE, two, static_cast<LPARAM>(one)}));
    EXPECT_EQ(seq[2].msg, static_cast<UINT>(WM_LBUTTONDOWN)) << "the press itself comes after";
    // A press on the caption of the other one brings it forward.
    RECT r{};
    GetWindowRect(two, &r);
    be::click(r.left + 40, r.top + 10);
    test::pump();
    EXPECT_EQ(f.active(), two);
}

TEST(MdiClient, CtrlF6GoesRoundTheChildrenAndCtrlF4ClosesTheActiveOne) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    HWND three = f.child("Three");
    // The whole combination is queued before it is pumped. This works because the thread's key
    // state follows the messages taken: Ctrl still counts as down when the key itself is looked
    // at.
    auto ctrl = [&](int vk) {
        be::key(VK_CONTROL, true);
        be::key_press(vk);
        be::key(VK_CONTROL, false);
        pump_with_mdi_keys(f.client);
    };
    // The child that is left goes to the back. From three, two, one the order becomes two, one,
    // three, then one, three, two, and after the third step it is three, two, one again.
    ctrl(VK_F6);
    EXPECT_EQ(f.active(), two);
    ctrl(VK_F6);
    EXPECT_EQ(f.active(), one);
    ctrl(VK_F6);
    EXPECT_EQ(f.active(), three) << "back to the first";
    be::key(VK_CONTROL, true);
    be::key(VK_SHIFT, true);
    be::key_press(VK_F6);
    be::key(VK_SHIFT, false);
    be::key(VK_CONTROL, false);
    pump_with_mdi_keys(f.client);
    // Going backwards activates the child at the back, which is one in the order three, two, one.
    EXPECT_EQ(f.active(), one) << "Shift goes the other way";
    log().clear();
    ctrl(VK_F4);
    EXPECT_FALSE(IsWindow(one));
    auto sys = log().of({WM_SYSCOMMAND});
    ASSERT_FALSE(sys.empty());
    // The close command names the key in its lparam.
    EXPECT_EQ(sys[0], (test::Logged{one, WM_SYSCOMMAND, SC_CLOSE, VK_F4}));
    EXPECT_TRUE(f.active() == two || f.active() == three);
    // Plain F6 is no MDI key.
    MSG m{f.active(), WM_KEYDOWN, VK_F6, 0, 0, {}};
    // The message is built by hand and Ctrl is up by now, so the call declines it and a loop would
    // dispatch it normally.
    EXPECT_FALSE(TranslateMDISysAccel(f.client, &m));
}

TEST(MdiClient, DestroyingChildrenActivatesTheNextAndRenumbersTheList) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    HWND three = f.child("Three");
    SendMessageA(f.client, WM_MDIDESTROY, three, 0);
    EXPECT_FALSE(IsWindow(three));
    EXPECT_EQ(f.active(), two) << "the one behind";
    EXPECT_EQ(GetFocus(), two);
    // A child destroyed directly leaves the client as well; the ids stay
    // contiguous.
    DestroyWindow(one);
    // The second child had the id 1001 and moves down to close the gap the first one left.
    EXPECT_EQ(GetDlgCtrlID(two), 1000);
    ASSERT_EQ(GetMenuItemCount(f.window_menu), 3);
    EXPECT_EQ(test::menu_text(f.window_menu, 2), "&1 Two");
    // WM_CLOSE goes through WM_MDIDESTROY.
    log().clear();
    SendMessageA(two, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(two));
    EXPECT_EQ(f.active(), 0u);
    auto last = log().of({WM_MDIACTIVATE});
    // The closed child is told that nobody follows it: lparam is 0, and no other child gets the
    // message.
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], (test::Logged{two, WM_MDIACTIVATE, two, 0}));
    EXPECT_EQ(GetMenuItemCount(f.window_menu), 1) << "the list and its separator are gone";
}

TEST(MdiClient, OtherWaysOfCreatingChildren) {
    MdiFrame f;
    HWND a = CreateMDIWindowA("MdiChild", "A", 0, 10, 20, 200, 150, f.client, 0, 7);
    ASSERT_TRUE(a);
    EXPECT_EQ(GetDlgCtrlID(a), 1000);
    RECT r = f.rect_in_client(a);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 200);
    // The extended style is enough to make an MDI child of a normal creation call whose parent is
    // the client. WS_CHILD and WS_CAPTION are not asked for; the caption is checked to be there
    // all the same.
    HWND b = CreateWindowExA(WS_EX_MDICHILD, "MdiChild", "B", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, f.client, 0, 0, nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(GetDlgCtrlID(b), 1001);
    EXPECT_EQ(f.active(), b);
    EXPECT_TRUE(GetWindowLongA(b, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(GetMenuItemCount(f.window_menu), 4);
    // Hidden with MDIS_ALLCHILDSTYLES and no WS_VISIBLE.
    MdiFrame g(MDIS_ALLCHILDSTYLES);
    HWND hidden = g.child("Hidden", WS_BORDER);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(IsWindowVisible(hidden));
    // WS_CAPTION includes the bit of WS_BORDER, so the masked value is not zero here. Comparing
    // with the full mask shows that the rest of the caption style was not added.
    EXPECT_NE(static_cast<DWORD>(GetWindowLongA(hidden, GWL_STYLE)) & WS_CAPTION, WS_CAPTION);
}

TEST(MdiClient, BadHandlesChangeNothing) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND other = test::top_window("other");
    // Creating the other window made it active, so activation is given back to the frame before
    // the calls with bad handles.
    SetActiveWindow(f.frame);
    SendMessageA(f.client, WM_MDIACTIVATE, other, 0);
    SendMessageA(f.client, WM_MDIACTIVATE, 0xDEAD, 0);
    EXPECT_EQ(f.active(), one);
    // The window exists but is no child of this client, so the client must refuse it and leave it
    // alive.
    EXPECT_EQ(SendMessageA(f.client, WM_MDIDESTROY, other, 0), 0);
    EXPECT_TRUE(IsWindow(other));
    SendMessageA(f.client, WM_MDIMAXIMIZE, other, 0);
    EXPECT_FALSE(IsZoomed(other));
    EXPECT_EQ(CreateMDIWindowA("MdiChild", "X", 0, 0, 0, 10, 10, other, 0, 0), 0u);
    EXPECT_EQ(CreateMDIWindowA("NoSuchClass", "X", 0, 0, 0, 10, 10, f.client, 0, 0), 0u);
    // Still the menu's own item, the separator and one child: the failed creations left no entry
    // behind.
    EXPECT_EQ(GetMenuItemCount(f.window_menu), 3);
    MSG m{one, WM_KEYDOWN, VK_F6, 0, 0, {}};
    EXPECT_FALSE(TranslateMDISysAccel(other, &m));
    // A null message is declined instead of read.
    EXPECT_FALSE(TranslateMDISysAccel(f.client, nullptr));
    // Without a client DefFrameProcA is DefWindowProcA.
    EXPECT_EQ(DefFrameProcA(other, 0, WM_GETTEXTLENGTH, 0, 0), 5);
}

TEST(MdiClient, TheClassNameIsFoundWithoutCase) {
    MdiFrame f;
    char name[32] = {};
    GetClassNameA(f.client, name, sizeof name);
    EXPECT_STREQ(name, "MDIClient");
    // No window menu for this client, and child ids that start at 500.
    CLIENTCREATESTRUCT ccs{0, 500};
    HWND upper = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, f.frame, 0, 0, &ccs);
    ASSERT_TRUE(upper);
    HWND c = CreateMDIWindowA("MdiChild", "X", 0, 0, 0, 100, 100, upper, 0, 0);
    // Numbering belongs to the client, so a second client in the same frame starts from its own
    // first id.
    EXPECT_EQ(GetDlgCtrlID(c), 500);
}

TEST(MdiClient, FocusGivenToAChildBehindActivatesIt) {
    MdiFrame f;
    HWND one = f.child("One");
    f.child("Two");
    SetFocus(one);
    EXPECT_EQ(f.active(), one);
    EXPECT_EQ(GetFocus(), one);
    // Moving the focus must bring the child to the front as well, as any other activation does.
    EXPECT_EQ(GetWindow(f.client, GW_CHILD), one);
}

TEST(MdiClient, MinimisingTheActiveChildActivatesAnother) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    SendMessageA(two, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(two));
    // A minimised child does not stay active while another can take over, and the focus goes
    // along.
    EXPECT_EQ(f.active(), one);
    EXPECT_EQ(GetFocus(), one);
    RECT r = f.rect_in_client(two);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, f.client_size().cy) << "minimised children line up at the bottom";
}

TEST(MdiClient, TheFrameSizesItsClientAndHandsItTheFocus) {
    MdiFrame f;
    HWND one = f.child("One");
    MoveWindow(f.frame, 0, 0, 500, 400, TRUE);
    RECT fr{}, cr{};
    GetClientRect(f.frame, &fr);
    GetClientRect(f.client, &cr);
    // The frame's default handling resizes the client to fill the frame, so the test needs no
    // WM_SIZE code of its own.
    EXPECT_EQ(cr.right, fr.right);
    EXPECT_EQ(cr.bottom, fr.bottom);
    SetFocus(f.frame);
    EXPECT_EQ(GetFocus(), one) << "frame, then client, then the active child";
}

TEST(MdiClient, WmMdiNextGoesBothWaysAndCtrlTabIsNextToo) {
    MdiFrame f;
    HWND one = f.child("One");
    HWND two = f.child("Two");
    HWND three = f.child("Three"); // z-order: three, two, one
    // An lparam of 1 means backwards, and a wparam of 0 starts from the active child.
    SendMessageA(f.client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(f.active(), one) << "backwards: the child at the back";
    // Forwards from one, in the order one, three, two, leads to three. The child that is left
    // moves to the back, giving three, two, one, so Ctrl+Tab below reaches two.
    SendMessageA(f.client, WM_MDINEXT, one, 0);
    EXPECT_EQ(f.active(), three);
    EXPECT_EQ(GetWindow(GetWindow(f.client, GW_CHILD), GW_HWNDLAST), one) << "the one left goes to the back";
    be::key(VK_CONTROL, true);
    be::key_press(VK_TAB);
    be::key(VK_CONTROL, false);
    pump_with_mdi_keys(f.client);
    EXPECT_EQ(f.active(), two);
}
