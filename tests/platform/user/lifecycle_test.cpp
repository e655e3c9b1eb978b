// Creation and destruction: the order of their messages, failures at
// WM_NCCREATE and WM_CREATE, handles after destruction, subclassing.
#include "support/log_window.h"

#include "win/last_error.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/user_errors.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace win;
using test::log;

namespace {

// The tests create, alter and destroy windows and read the order of messages from the shared log.
// These messages are sent directly during the calls, so nothing is pumped. A hook on the log lets
// a test refuse a message or look at a window in the middle of one. The subclassing tests also
// share original_proc and sub_seen: subclass_proc records a message and forwards it to
// original_proc, which must be set before a message arrives. without removes the listed ids and
// keeps the order of the rest, for tests that do not care about showing.
std::vector<UINT> without(std::vector<UINT> v, std::initializer_list<UINT> drop) {
    std::erase_if(v, [&](UINT m) { return std::find(drop.begin(), drop.end(), m) != drop.end(); });
    return v;
}

TEST(Creation, OverlappedWindowMessagesInOrder) {
    log().clear();
    HWND h = test::top_window("Main", 10, 20, 300, 200, WS_OVERLAPPEDWINDOW);
    ASSERT_NE(h, 0u);
    // The size limits are asked for before WM_NCCREATE, so WM_GETMINMAXINFO is the first message a
    // window with a sizing frame sees. No WM_SHOWWINDOW follows, because the style lacks
    // WS_VISIBLE.
    EXPECT_EQ(log().messages(h),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    // WM_SIZE carries the client size inside the classic frame; WM_MOVE its origin.
    auto size = log().of({WM_SIZE}).at(0), move = log().of({WM_MOVE}).at(0);
    EXPECT_EQ(size.wparam, SIZE_RESTORED);
    // A frame of 4 on each side leaves 300 - 8 = 292 across; a caption of 19 leaves 200 - 8 - 19 =
    // 173 down. The client origin is therefore at (14, 43) on the screen.
    EXPECT_EQ(LOWORD(size.lparam), 300 - 8);
    EXPECT_EQ(HIWORD(size.lparam), 200 - 8 - 19);
    EXPECT_EQ(LOWORD(move.lparam), 10 + 4);
    EXPECT_EQ(HIWORD(move.lparam), 20 + 4 + 19);
    EXPECT_FALSE(IsWindowVisible(h));
    char text[32];
    // The returned length leaves out the terminating null.
    EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 4);
    EXPECT_STREQ(text, "Main");
}

TEST(Creation, VisibleWindowIsShownAndActivatedAfterCreate) {
    log().clear();
    HWND h = test::top_window("Shown");
    auto msgs = log().messages(h);
    // Position of the first occurrence; a message that did not come gives msgs.size().
    auto pos = [&](UINT m) { return std::find(msgs.begin(), msgs.end(), m) - msgs.begin(); };
    EXPECT_LT(pos(WM_MOVE), pos(WM_SHOWWINDOW));
    EXPECT_LT(pos(WM_SHOWWINDOW), pos(WM_NCACTIVATE));
    EXPECT_LT(pos(WM_ACTIVATE), pos(WM_SETFOCUS));
    // The outer WM_WINDOWPOSCHANGED of the showing comes last.
    EXPECT_EQ(msgs.back(), WM_WINDOWPOSCHANGED);
    // Shows that WM_SETFOCUS really arrived, since a missing message would have the position
    // msgs.size(), and that it came before the final message.
    EXPECT_LT(pos(WM_SETFOCUS), static_cast<long>(msgs.size()) - 1);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
}

TEST(Creation, ChildGetsNoMinMaxInfoAndNotifiesItsParent) {
    HWND parent = test::top_window("Parent");
    log().clear();
    HWND child = test::child_window(parent, 7, 5, 6, 50, 40);
    ASSERT_NE(child, 0u);
    // With the messages of showing removed, the rest is the sequence of an overlapped window less
    // WM_GETMINMAXINFO.
    EXPECT_EQ(without(log().messages(child), {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    auto notes = log().of({WM_PARENTNOTIFY});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].hwnd, parent);
    // The wparam packs the event in its low word and the child's id in its high word; lparam
    // carries the child's handle.
    EXPECT_EQ(LOWORD(notes[0].wparam), WM_CREATE);
    EXPECT_EQ(HIWORD(notes[0].wparam), 7);
    EXPECT_EQ(static_cast<HWND>(notes[0].lparam), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    EXPECT_EQ(GetParent(child), parent);
    RECT r;
    GetWindowRect(child, &r);
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    // A child's position counts from the parent's client area, not from its outer corner, so the
    // parent's client origin is mapped to the screen before 5 and 6 are added.
    EXPECT_EQ(r.left, origin.x + 5);
    EXPECT_EQ(r.top, origin.y + 6);
}

TEST(Creation, CreateParamsReachNcCreateAndCreate) {
    int value = 42;
    std::vector<void*> seen;
    // The hook leaves handled alone, so returning 0 is not taken as the answer. As a real answer
    // to WM_NCCREATE, 0 would refuse the window.
    log().hook = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool&) -> LRESULT {
        if (msg == WM_NCCREATE || msg == WM_CREATE)
            seen.push_back(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        return 0;
    };
    HWND h = CreateWindowExA(0, test::log_class(), "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, &value);
    log().hook = nullptr;
    ASSERT_NE(h, 0u);
    // The same pointer must arrive both times, not a pointer to a copy of the value.
    EXPECT_EQ(seen, (std::vector<void*>{&value, &value}));
}

// The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1. A window
// refused at WM_NCCREATE was never fully created and gets WM_NCDESTROY alone; one refused at
// WM_CREATE gets WM_DESTROY as well.
TEST(Creation, RefusedAtNcCreateOrCreate) {
    struct Case {
        UINT refuse_at;
        LRESULT answer;
        std::vector<UINT> tail; // messages after the refusal
    };
    for (const Case& c : {Case{WM_NCCREATE, FALSE, {WM_NCDESTROY}},
                          Case{WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}}}) {
        log().clear();
        HWND created = 0;
        log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
            // The creating call returns 0 on a refusal, so the hook is the one place where the
            // handle can be learned.
            created = h;
            if (msg == c.refuse_at) {
                handled = true;
                return c.answer;
            }
            return 0;
        };
        HWND h = test::top_window("refused", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
        log().hook = nullptr;
        EXPECT_EQ(h, 0u);
        EXPECT_FALSE(IsWindow(created));
        auto msgs = log().messages(created);
        auto it = std::find(msgs.begin(), msgs.end(), c.refuse_at);
        // Must stop the test when the message is missing, because it + 1 below needs a valid
        // position.
        ASSERT_NE(it, msgs.end());
        EXPECT_EQ(std::vector<UINT>(it + 1, msgs.end()), c.tail) << c.refuse_at;
    }
}

TEST(Creation, ErrorsOfBadArguments) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // A child style without any parent has its own error code, different from that of a parent
    // handle which names no window, tried next.
    EXPECT_EQ(CreateWindowExA(0, test::log_class(), "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(CreateWindowExA(0, test::log_class(), "", WS_CHILD, 0, 0, 1, 1, 0x7FFFFFF0u, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(Destruction, DestroyParentFirstNcDestroyChildrenFirst) {
    HWND parent = test::top_window("P");
    HWND a = test::child_window(parent, 1, 0, 0, 10, 10);
    HWND a1 = test::child_window(a, 11, 0, 0, 5, 5);
    HWND b = test::child_window(parent, 2, 20, 0, 10, 10);
    // Whether the handle was still valid has to be recorded inside WM_NCDESTROY; once
    // DestroyWindow returns, the answer is no for all four windows.
    std::vector<std::pair<HWND, bool>> alive_at_ncdestroy;
    log().hook = [&](HWND h, UINT msg, WPARAM, LPARAM, bool&) -> LRESULT {
        if (msg == WM_NCDESTROY)
            alive_at_ncdestroy.push_back({h, IsWindow(h) != 0});
        return 0;
    };
    log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    log().hook = nullptr;
    std::vector<test::Logged> d = log().of({WM_DESTROY}), nd = log().of({WM_NCDESTROY});
    std::vector<HWND> destroy_order, ncdestroy_order;
    for (auto& l : d)
        destroy_order.push_back(l.hwnd);
    for (auto& l : nd)
        ncdestroy_order.push_back(l.hwnd);
    // WM_DESTROY goes down the tree, a window before its children: parent, a, a1, b. WM_NCDESTROY
    // comes back up, children before their parent: a1, a, b, parent. A handler of WM_DESTROY can
    // therefore still use its children, while one of WM_NCDESTROY can not.
    EXPECT_EQ(destroy_order, (std::vector<HWND>{parent, a, a1, b}));
    EXPECT_EQ(ncdestroy_order, (std::vector<HWND>{a1, a, b, parent}));
    for (auto& [h, alive] : alive_at_ncdestroy)
        EXPECT_TRUE(alive) << h;
    for (HWND h : {parent, a, a1, b})
        EXPECT_FALSE(IsWindow(h));
    // A destroyed handle stays dead: calls fail and new windows get new handles.
    SetLastError(0);
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    // ShowWindow also returns FALSE for a window that was merely hidden, so the error code is what
    // proves the failure.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(DestroyWindow(parent));
    HWND again = test::top_window("again");
    for (HWND h : {parent, a, a1, b})
        EXPECT_NE(again, h);
}

TEST(Destruction, OwnedWindowsGoFirstAndActivationReturnsToOwner) {
    HWND owner = test::top_window("Owner");
    HWND other = test::top_window("Other");
    HWND popup = test::top_window("Popup", 50, 50, 100, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    // For an owned top-level window GetParent gives the owner, although the window is not a child
    // of it.
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetActiveWindow(), popup);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner, not the window below";
    EXPECT_EQ(GetFocus(), owner);
    HWND popup2 = test::top_window("Popup2", 50, 50, 100, 100, WS_POPUP | WS_VISIBLE, owner);
    log().clear();
    DestroyWindow(owner);
    auto d = log().of({WM_DESTROY});
    ASSERT_EQ(d.size(), 2u);
    // An owned window is destroyed before its owner gets WM_DESTROY, the reverse of the order
    // between a parent and its children.
    EXPECT_EQ(d[0].hwnd, popup2);
    EXPECT_EQ(d[1].hwnd, owner);
    EXPECT_FALSE(IsWindow(popup2));
    // With both popups and the owner gone, this is the one window of the test left to activate.
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST(Destruction, DestroyingTheFocusChildMovesFocusToItsParent) {
    HWND top = test::top_window("T");
    HWND c = test::child_window(top, 1, 0, 0, 10, 10);
    SetFocus(c);
    log().clear();
    DestroyWindow(c);
    auto f = log().of({WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(f.size(), 2u);
    // Each message names the other side: WM_KILLFOCUS carries the window that gains the focus,
    // WM_SETFOCUS the one that loses it. The dying child is still named as the loser.
    EXPECT_EQ(f[0], (test::Logged{c, WM_KILLFOCUS, top, 0}));
    EXPECT_EQ(f[1], (test::Logged{top, WM_SETFOCUS, c, 0}));
    EXPECT_EQ(GetFocus(), top);
}

// A subclass procedure for the tests below.
std::vector<UINT> sub_seen;
// Holds either a real pointer or a 32-bit id, depending on the call that filled it.
// CallWindowProcA accepts both, so subclass_proc does not need to know which.
LONG_PTR original_proc = 0;
// Records the message and forwards it. The text of WM_SETTEXT is replaced by "sub" on the way,
// which makes it visible in the window's title that the message went through here.
LRESULT subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    sub_seen.push_back(msg);
    if (msg == WM_SETTEXT)
        return CallWindowProcA(reinterpret_cast<WNDPROC>(original_proc), h, msg, wp,
                               reinterpret_cast<LPARAM>("sub"));
    return CallWindowProcA(reinterpret_cast<WNDPROC>(original_proc), h, msg, wp, lp);
}

TEST(Subclassing, AfterCreationSeesNoneOfTheCreationMessages) {
    HWND h = test::top_window("t", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    sub_seen.clear();
    // Through the 32-bit call, procedures travel as ids that CallWindowProcA resolves.
    original_proc = SetWindowLongA(h, GWL_WNDPROC, 0);
    EXPECT_EQ(original_proc, 0) << "a null procedure is refused";
    // A LONG has 32 bits and cannot hold a 64-bit pointer, so what comes back is an id. It is read
    // before subclassing and thus stands for the window's original procedure.
    original_proc = GetWindowLongA(h, GWL_WNDPROC);
    LONG sub_id = 0;
    {
        // Install by pointer, read back as id, reinstall by id.
        LONG_PTR before = SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc));
        // The pointer-sized call returns the previous procedure as a pointer, where the 32-bit
        // calls below return ids.
        EXPECT_EQ(reinterpret_cast<WNDPROC>(before), test::log_proc);
        sub_id = GetWindowLongA(h, GWL_WNDPROC);
        // Each call returns the id of the procedure it replaces: putting the original back gives
        // sub_id, and reinstalling the subclass gives the original's id.
        EXPECT_EQ(SetWindowLongA(h, GWL_WNDPROC, static_cast<LONG>(original_proc)), sub_id);
        EXPECT_EQ(SetWindowLongA(h, GWL_WNDPROC, sub_id), original_proc);
    }
    // Installed by id, the procedure still reads back as the real pointer through the
    // pointer-sized call.
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(subclass_proc));
    SetWindowTextA(h, "text");
    char buf[16];
    GetWindowTextA(h, buf, sizeof buf);
    EXPECT_STREQ(buf, "sub");
    // The list was cleared after creation, and the swaps above sent nothing, so just the two text
    // calls appear.
    EXPECT_EQ(sub_seen, (std::vector<UINT>{WM_SETTEXT, WM_GETTEXT}));
    DestroyWindow(h);
    EXPECT_EQ(sub_seen.back(), WM_NCDESTROY);
}

TEST(Subclassing, AtTheFirstMessageTheSubclassGetsTheRestOfCreation) {
    sub_seen.clear();
    bool installed = false;
    log().hook = [&](HWND h, UINT, WPARAM, LPARAM, bool&) -> LRESULT {
        // The flag is essential. Forwarded messages reach the logging procedure and run this hook
        // again; a second installation would return subclass_proc as the previous procedure, and
        // original_proc would then make it call itself without end.
        if (!installed) {
            installed = true;
            original_proc = SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc));
        }
        return 0;
    };
    log().clear();
    HWND h = test::top_window("t", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    log().hook = nullptr;
    EXPECT_EQ(log().messages(h).front(), WM_GETMINMAXINFO);
    // WM_GETMINMAXINFO is absent because it was already being handled by the old procedure when
    // the subclass was installed.
    EXPECT_EQ(sub_seen, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    SetWindowLongPtrA(h, GWL_WNDPROC, original_proc);
}

TEST(Classes, RegistrationLookupAndErrors) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.cbWndExtra = 12;
    wc.cbClsExtra = 4;
    wc.hInstance = 0x100;
    wc.lpszClassName = "QXRBF_test";
    ATOM atom = RegisterClassA(&wc);
    // Class atoms start at 0xC000; 0 would mean that registration failed.
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSA back{};
    EXPECT_TRUE(GetClassInfoA(0x100, "qxrbf_TEST", &back)) << "names compare without case";
    EXPECT_EQ(back.cbWndExtra, 12);
    // The atom stands in for the class name, packed into the name argument.
    HWND h = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0x100, nullptr);
    ASSERT_NE(h, 0u);
    char name[64];
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 10);
    EXPECT_STREQ(name, "QXRBF_test");
    // A buffer of 4 has room for three characters and the terminating null; the name is cut and
    // the shortened length returned.
    EXPECT_EQ(GetClassNameA(h, name, 4), 3);
    EXPECT_STREQ(name, "QXR");
    // Extra bytes: in range they hold values, out of range they fail.
    EXPECT_EQ(SetWindowLongA(h, 8, 1234), 0);
    EXPECT_EQ(GetWindowLongA(h, 8), 1234);
    // The class has 12 extra bytes. A value at offset 8 uses bytes 8 to 11 and just fits; at
    // offset 9 it would need byte 12. Because 0 could also be a stored value, the error code tells
    // the two apart.
    EXPECT_EQ(GetWindowLongA(h, 9), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // Setting returns the previous value, 0 for fresh class bytes. The four bytes belong to the
    // class and not to this window.
    EXPECT_EQ(SetClassLongA(h, 0, 77), 0u);
    EXPECT_EQ(GetClassLongA(h, 0), 77u);
    // A class cannot be removed while a window of it exists; the same call succeeds after
    // DestroyWindow.
    EXPECT_FALSE(UnregisterClassA("QXRBF_test", 0x100));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassA("QXRBF_test", 0x100));
    EXPECT_FALSE(GetClassInfoA(0x100, "QXRBF_test", &back));
    // The class procedure through the 32-bit call is an id CallWindowProcA takes.
    HWND other = CreateWindowExA(0, test::log_class(), "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    DWORD id = GetClassLongA(other, GCL_WNDPROC);
    EXPECT_EQ(static_cast<LONG>(id), GetWindowLongA(other, GWL_WNDPROC));
    SetWindowTextA(other, "");
    // The id is cut to LONG and widened with its sign, exactly as an id from GetWindowLongA would
    // be, so both forms are the same pointer-sized value.
    EXPECT_EQ(CallWindowProcA(reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(static_cast<LONG>(id))), other,
                              WM_SETTEXT, 0, reinterpret_cast<LPARAM>("via id")),
              TRUE);
    char via[16];
    GetWindowTextA(other, via, sizeof via);
    EXPECT_STREQ(via, "via id");
    DestroyWindow(other);
    // The dialog class of message boxes is the system's.
    EXPECT_TRUE(GetClassInfoA(0, "#32770", &back));
}

TEST(WindowData, PropertiesTextAndStyles) {
    HWND h = test::top_window("t", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    int object = 0;
    // A property holds a plain number, here an address that is never followed. Names compare
    // without case, and a missing property reads as 0.
    EXPECT_TRUE(SetPropA(h, "PFC_CFEN_THIS", reinterpret_cast<UINT_PTR>(&object)));
    EXPECT_EQ(GetPropA(h, "pfc_cfen_this"), reinterpret_cast<UINT_PTR>(&object));
    EXPECT_TRUE(SetPropA(h, "ProcWin", 5));
    EXPECT_EQ(RemovePropA(h, "PROCWIN"), 5u);
    EXPECT_EQ(GetPropA(h, "ProcWin"), 0u);
    EXPECT_EQ(GetWindowTextLengthA(h), 1);
    // The literal is split because the e after \xE9 is a hex digit and would be taken into the
    // escape. In this code page each accented letter is one byte, which gives 7 + 1 + 8 = 16
    // characters.
    SetWindowTextA(h, "Fen\xEAtre modifi\xE9" "e"); // cp1252
    EXPECT_EQ(GetWindowTextLengthA(h), 16);
    char small[6];
    // Six bytes hold five characters and the null, so the text ends after the t.
    EXPECT_EQ(GetWindowTextA(h, small, sizeof small), 5);
    EXPECT_STREQ(small, "Fen\xEAt");
    log().clear();
    LONG old = SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_DISABLED));
    EXPECT_EQ(static_cast<DWORD>(old) & WS_DISABLED, 0u);
    EXPECT_FALSE(IsWindowEnabled(h));
    // The log is not filtered by message here, so disabling a window through its style sends no
    // WM_ENABLE.
    EXPECT_EQ(log().messages(h), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    // The accented capital \xC9 has to match \xE9, so the comparison folds case beyond plain ASCII
    // letters.
    EXPECT_EQ(FindWindowA("LOGWINDOW", "fen\xEAtre MODIFI\xC9" "E"), h);
    EXPECT_EQ(FindWindowA(nullptr, "nothing"), 0u);
}

TEST(Messages, RegisteredMessagesAreStable) {
    UINT a = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    // Registered messages lie between 0xC000 and 0xFFFF. A name in another case gives the same
    // number, and an empty name is refused with 0.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageA("mswheel_rollmsg"), a);
    EXPECT_NE(RegisterWindowMessageA("##TEST##"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

} // namespace

TEST(User32Exports, FoundByNameThroughTheSystemModule) {
    win::HMODULE user32 = win::LoadLibraryA("user32.dll");
    ASSERT_NE(user32, 0u);
    // The lookup yields the address of this program's own function, so a caller that resolves it
    // by name and one that links to it run the same code.
    EXPECT_EQ(win::GetProcAddress(user32, "SetScrollInfo"),
              reinterpret_cast<win::FARPROC>(&win::SetScrollInfo));
    // The whole name must match; an existing export followed by one more letter is not found.
    EXPECT_EQ(win::GetProcAddress(user32, "SetScrollInfoX"), nullptr);
}
