// The single-line EDIT control driven as a user drives it: typing, keys
// and mouse selecting, the clipboard, undo, the text limit, password and
// case styles, with the EN_ notifications the parent receives.
#include "edit_fixture.h"

#include "win/dialog_codes.h"

using namespace win;

namespace {

using test::EditTest;

TEST_F(EditTest, TypingInsertsTextAndTellsTheParentOfEachChange) {
    HWND e = make(WS_BORDER);
    ASSERT_TRUE(e);
    char cls[16] = {};
    GetClassNameA(e, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    click(e, 5, 5);
    EXPECT_EQ(GetFocus(), e) << "a press gives the focus";
    type("Hi!");
    EXPECT_EQ(text(e), "Hi!");
    EXPECT_EQ(GetWindowTextLengthA(e), 3);
    EXPECT_EQ(sel(e), std::make_pair(3, 3));
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    // The click brings EN_SETFOCUS, then each of the three characters sends its own EN_UPDATE and
    // EN_CHANGE pair, which makes seven codes in order.
    EXPECT_EQ(codes(e), (std::vector<WORD>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE,
                                           EN_CHANGE}));
    // The notification carries the control id in the low word.
    for (auto& l : test::log().of({WM_COMMAND})) {
        if (l.hwnd == parent) {
            EXPECT_EQ(LOWORD(l.wparam), 7);
        }
    }

    // Focus leaves for another edit: EN_KILLFOCUS, then the other's EN_SETFOCUS.
    HWND other = make(0, "", 8, 10, 40);
    // Clearing the log drops the codes of the typing, so each list below holds just what the
    // change of focus sent.
    test::log().clear();
    SetFocus(other);
    EXPECT_EQ(codes(e), std::vector<WORD>{EN_KILLFOCUS});
    EXPECT_EQ(codes(other), std::vector<WORD>{EN_SETFOCUS});
}

TEST_F(EditTest, KeysMoveTheCaretAndShiftExtendsTheSelection) {
    HWND e = make(0, "one two three");
    SetFocus(e);
    press(VK_HOME);
    EXPECT_EQ(sel(e), std::make_pair(0, 0));
    // Two steps from 0 select "on", which the X then replaces, leaving the caret at 1.
    chord({VK_SHIFT}, VK_RIGHT);
    chord({VK_SHIFT}, VK_RIGHT);
    EXPECT_EQ(sel(e), std::make_pair(0, 2));
    type("X");
    EXPECT_EQ(text(e), "Xe two three") << "typing replaces the selection";
    // From 1 the caret passes the rest of "Xe" and the space after it and stops at 3. The next
    // jump goes from 3 to 7, so the selection takes in the space after "two" as well.
    chord({VK_CONTROL}, VK_RIGHT);
    EXPECT_EQ(sel(e), std::make_pair(3, 3)) << "Ctrl+Right: start of the next word";
    chord({VK_CONTROL, VK_SHIFT}, VK_RIGHT);
    EXPECT_EQ(sel(e), std::make_pair(3, 7));
    chord({VK_CONTROL}, VK_LEFT);
    EXPECT_EQ(sel(e), std::make_pair(3, 3)) << "Ctrl+Left from 7: start of \"two\"";
    press(VK_END);
    EXPECT_EQ(sel(e), std::make_pair(12, 12));
    chord({VK_SHIFT}, VK_HOME);
    EXPECT_EQ(sel(e), std::make_pair(0, 12));
    // Shift+Home left the caret at 0 and the anchor at 12. Right therefore goes to 1, not to the
    // right end of the selection.
    press(VK_RIGHT);
    EXPECT_EQ(sel(e), std::make_pair(1, 1)) << "an arrow moves from the caret and drops the selection";
    // Backspace takes the X before the caret and puts the caret at 0; Delete then takes the "e"
    // after it without moving the caret.
    press(VK_BACK);
    EXPECT_EQ(text(e), "e two three");
    press(VK_DELETE);
    EXPECT_EQ(text(e), " two three");
    press(VK_BACK);
    EXPECT_EQ(text(e), " two three") << "nothing before the start";
    press(VK_UP);
    EXPECT_EQ(sel(e), std::make_pair(0, 0)) << "Up acts as Left on one line";
    press(VK_DOWN);
    EXPECT_EQ(sel(e), std::make_pair(1, 1));
    // The characters are sent with the caret inside the text, so an inserted control character
    // would show up in the comparison.
    type("\r\t");
    EXPECT_EQ(text(e), " two three") << "Enter and Tab type nothing on one line";
}

TEST_F(EditTest, MouseClicksDragsDoubleClicksAndShiftClicksSelect) {
    HWND e = make(WS_BORDER, "alpha beta gamma");
    // Gives an x just right of the middle of character i, so that a click there lands on the
    // character and not on the boundary between two. It needs a valid position i + 1, which the
    // end of the text still is.
    auto mid = [&](int i) { return (pos(e, i).x + pos(e, i + 1).x) / 2 + 1; };
    int y = pos(e, 0).y + 3;
    click(e, pos(e, 6).x, y);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(sel(e), std::make_pair(6, 6));
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, pos(e, 6).x) << "the caret follows the insertion point";

    // A drag selects from the press to the pointer, with the capture held.
    clock::advance(1000);
    // The clock has moved on by a second, so this press does not pair up with the earlier click as
    // a double click. The backend takes screen coordinates, hence the conversion.
    POINT a = backend::client_to_screen(e, pos(e, 1).x, y), b = backend::client_to_screen(e, pos(e, 4).x, y);
    backend::mouse_move(a.x, a.y);
    backend::mouse_button(backend::Button::Left, true, a.x, a.y);
    test::pump();
    // With the capture the edit would go on receiving moves outside its window until the button is
    // released, which must give the capture back.
    EXPECT_EQ(GetCapture(), e);
    backend::mouse_move(b.x, b.y);
    test::pump();
    EXPECT_EQ(sel(e), std::make_pair(1, 4));
    backend::mouse_button(backend::Button::Left, false, b.x, b.y);
    test::pump();
    EXPECT_EQ(GetCapture(), HWND{0});
    EXPECT_EQ(sel(e), std::make_pair(1, 4));
    backend::mouse_move(a.x, a.y);
    test::pump();
    EXPECT_EQ(sel(e), std::make_pair(1, 4)) << "moving without the button changes nothing";

    // Shift+click extends from the anchor.
    clock::advance(1000);
    // The anchor is still 1, where the drag began, since dragging moved only the other end. The
    // click at 10 therefore selects 1 to 10 and not 4 to 10.
    POINT c = backend::client_to_screen(e, pos(e, 10).x, y);
    backend::key(VK_SHIFT, true);
    backend::click(c.x, c.y);
    backend::key(VK_SHIFT, false);
    test::pump();
    EXPECT_EQ(sel(e), std::make_pair(1, 10));

    // A double click selects the word under the pointer.
    clock::advance(1000);
    // Character 7 is the "e" of "beta". The word runs from 6 to 10, without the space that follows
    // it.
    backend::double_click_window(e, mid(7), y);
    test::pump();
    EXPECT_EQ(sel(e), std::make_pair(6, 10));
    SendMessageA(e, WM_COPY, 0, 0);
    EXPECT_EQ(clipboard(), "beta");

    // Clicking past the end puts the caret at the end.
    click(e, 195, y);
    EXPECT_EQ(sel(e), std::make_pair(16, 16));
}

TEST_F(EditTest, ClipboardKeysCutCopyAndPaste) {
    HWND e = make(0, "cut and paste");
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 4, 7);
    chord({VK_CONTROL}, 'C');
    EXPECT_EQ(clipboard(), "and");
    // Cutting "and" out leaves the spaces on both sides of it, so two remain in a row.
    chord({VK_CONTROL}, 'X');
    EXPECT_EQ(text(e), "cut  paste");
    press(VK_END);
    chord({VK_CONTROL}, 'V');
    EXPECT_EQ(text(e), "cut  pasteand");
    SendMessageA(e, EM_SETSEL, 0, 3);
    // Shift+Delete, Shift+Insert and Ctrl+Insert are the second set of keys for cut, paste and
    // copy. The cut leaves the caret at 0, so the paste puts "cut" back where it was.
    chord({VK_SHIFT}, VK_DELETE);
    EXPECT_EQ(clipboard(), "cut");
    EXPECT_EQ(text(e), "  pasteand");
    chord({VK_SHIFT}, VK_INSERT);
    EXPECT_EQ(text(e), "cut  pasteand");
    SendMessageA(e, EM_SETSEL, 0, 3);
    chord({VK_CONTROL}, VK_INSERT);
    EXPECT_EQ(clipboard(), "cut");
    // WM_CLEAR deletes the selection as a cut does but without filling the clipboard.
    SendMessageA(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(text(e), "  pasteand");

    // A single-line edit pastes the first line only.
    test::EditTest::set_clipboard("first\r\nsecond");
    // Emptying the edit first makes the pasted text the whole content, so anything taken from
    // after the line break would be seen.
    SendMessageA(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SendMessageA(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), "first");

    // Nothing selected: copy and cut leave the clipboard alone.
    set_clipboard("kept");
    chord({VK_CONTROL}, 'C');
    chord({VK_CONTROL}, 'X');
    EXPECT_EQ(clipboard(), "kept");
    EXPECT_EQ(text(e), "first");
}

// A window procedure carries no context of its own, so the procedure it forwards to and the count
// of refused pastes live outside the test.
WNDPROC standard_edit = nullptr;
int pastes_vetoed = 0;
// Swallows WM_PASTE and passes everything else to the standard procedure through CallWindowProcA.
// standard_edit has to be set before a message is forwarded.
LRESULT veto_paste(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PASTE) {
        ++pastes_vetoed;
        return 0;
    }
    return CallWindowProcA(standard_edit, h, msg, wp, lp);
}

TEST_F(EditTest, ClipboardKeysGoThroughMessagesThatASubclassCanRefuse) {
    HWND e = make(0, "abc");
    // Setting GWL_WNDPROC returns the procedure it replaces. The assertion ends the test if that
    // is null, since forwarding would have nothing to call.
    standard_edit = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(e, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(veto_paste)));
    ASSERT_TRUE(standard_edit);
    SetFocus(e);
    set_clipboard("xyz");
    // The count outlives a test run within the process, so it starts again from 0 here.
    pastes_vetoed = 0;
    chord({VK_CONTROL}, 'V');
    chord({VK_SHIFT}, VK_INSERT);
    // One paste for each key combination: both must send WM_PASTE to the edit and not insert the
    // text directly.
    EXPECT_EQ(pastes_vetoed, 2);
    EXPECT_EQ(text(e), "abc");
}

TEST_F(EditTest, UndoIsOneLevelAndASecondUndoRedoes) {
    HWND e = make(0);
    SetFocus(e);
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
    type("abc");
    EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), "") << "the typed run goes as one step";
    // Undoing puts the removed text back as a new step, so a second undo reverses the first and
    // the text changes between the two states.
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), "abc");
    EXPECT_EQ(sel(e), std::make_pair(0, 3)) << "what came back is selected";

    // Backspace over typed text shortens the step; a caret move ends it.
    press(VK_END);
    // End drops the selection and closes the earlier step, so "de" starts a new one. Backspace
    // shortens that step to "d", and the undo takes away only that letter.
    type("de");
    press(VK_BACK);
    EXPECT_EQ(text(e), "abcd");
    SendMessageA(e, EM_UNDO, 0, 0);
    EXPECT_EQ(text(e), "abc");

    // A deleted selection comes back selected.
    SendMessageA(e, EM_SETSEL, 0, 2);
    // Deleting 0 to 2 removes "ab". Undo has to restore both the letters and the range they were
    // selected in.
    press(VK_DELETE);
    EXPECT_EQ(text(e), "c");
    EXPECT_TRUE(SendMessageA(e, WM_UNDO, 0, 0));
    EXPECT_EQ(text(e), "abc");
    EXPECT_EQ(sel(e), std::make_pair(0, 2));

    // Backspaces in a row join.
    press(VK_END);
    press(VK_BACK);
    press(VK_BACK);
    EXPECT_EQ(text(e), "a");
    // Both Backspaces are one step, so a single undo goes from "a" straight to "abc"; separate
    // steps would give "ab".
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), "abc");

    SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), "abc");
    // Typing first leaves something to undo and sets the modified flag, so the next checks show
    // that setting the text clears both.
    type("x");
    SetWindowTextA(e, "set");
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0)) << "WM_SETTEXT empties the undo buffer";
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0)) << "and clears the modified flag";
    // Setting the text left the caret at 0, so "no " goes in front, and "yes " then follows it at
    // 3. Only the second replacement asked for undo, and so only that one is taken back.
    SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("no "));
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0)) << "EM_REPLACESEL without undo";
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("yes "));
    EXPECT_EQ(text(e), "no yes set");
    SendMessageA(e, EM_UNDO, 0, 0);
    EXPECT_EQ(text(e), "no set");
}

TEST_F(EditTest, TheTextLimitRefusesTypingWithEnMaxText) {
    HWND e = make(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 32767);
    SendMessageA(e, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 5);
    SetFocus(e);
    test::log().clear();
    type("abcdefg");
    EXPECT_EQ(text(e), "abcde");
    // Five of the seven characters fit. The "f" and the "g" are each refused with an EN_MAXTEXT
    // and without an EN_CHANGE.
    EXPECT_EQ(count_of(e, EN_MAXTEXT), 2);
    EXPECT_EQ(count_of(e, EN_CHANGE), 5);
    // Over a selection there is room again.
    SendMessageA(e, EM_SETSEL, 1, 3);
    // The selected "bc" counts as free room: 5 - 2 + 1 leaves four characters, with the caret
    // after the Z at 2.
    type("Z");
    EXPECT_EQ(text(e), "aZde");
    // A paste inserts what fits and reports the rest.
    test::log().clear();
    set_clipboard("12345");
    SendMessageA(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), "aZ1de");
    // Four characters leave room for one, so "1" goes in at the caret. The parent hears of the cut
    // before the text changes.
    EXPECT_EQ(codes(e), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
    // WM_SETTEXT is not limited.
    SetWindowTextA(e, "longer than five");
    EXPECT_EQ(text(e), "longer than five");
    SendMessageA(e, EM_LIMITTEXT, 0, 0);
    // A limit of 0 stands for the largest one and not for an edit that takes nothing.
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditTest, WithoutAutoHScrollTypingStopsAtTheRightEdge) {
    HWND narrow = make(0, "", 7, 10, 10, 40, 20);
    SetFocus(narrow);
    test::log().clear();
    type("WWWWWWWWWWWWWWWWWWWW");
    // How many characters fit depends on the font, so the test only asks for some but fewer than
    // the 20 typed.
    int n = GetWindowTextLengthA(narrow);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 20);
    EXPECT_GT(count_of(narrow, EN_MAXTEXT), 0);
    RECT r{};
    SendMessageA(narrow, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The last character that was accepted must begin no further right than the formatting
    // rectangle reaches.
    EXPECT_LE(pos(narrow, n - 1).x, r.right);

    HWND wide = make(ES_AUTOHSCROLL, "", 8, 10, 40, 40, 20);
    SetFocus(wide);
    type("WWWWWWWWWWWWWWWWWWWW");
    EXPECT_EQ(GetWindowTextLengthA(wide), 20);
    // On a single-line edit this message returns the index of the first visible character, so a
    // value above 0 means the view has scrolled sideways.
    EXPECT_GT(SendMessageA(wide, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "scrolled: the first visible character";
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_GE(caret.x, 0);
    EXPECT_LT(caret.x, 40) << "the caret stays in view";
    press(VK_HOME);
    EXPECT_EQ(SendMessageA(wide, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // EM_SETSEL does not scroll; EM_SCROLLCARET does.
    SendMessageA(wide, EM_SETSEL, 20, 20);
    // The caret position is reported even when it lies outside the window: the view still starts
    // at character 0, so position 20 is beyond the 40 pixels of width.
    GetCaretPos(&caret);
    EXPECT_GT(caret.x, 40) << "out of view to the right";
    SendMessageA(wide, EM_SCROLLCARET, 0, 0);
    GetCaretPos(&caret);
    EXPECT_LT(caret.x, 40);
    // The view is scrolled to the end here, so moving the insertion point to 0 without scrolling
    // puts the caret left of the client area.
    SendMessageA(wide, EM_SETSEL, 0, 0);
    GetCaretPos(&caret);
    EXPECT_LT(caret.x, 0) << "scrolled away to the left: a negative x";
}

TEST_F(EditTest, PasswordMasksTheTextAndRefusesToCopyIt) {
    HWND e = make(ES_PASSWORD | ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageA(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    SetFocus(e);
    type("abc");
    EXPECT_EQ(text(e), "abc") << "the text itself is kept";
    // No font was set on the edit, so the expected widths come from the system font, read through
    // a memory device context.
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int star = 0, hash = 0;
    GetCharWidth32A(dc, '*', '*', &star);
    GetCharWidth32A(dc, '#', '#', &hash);
    DeleteDC(dc);
    EXPECT_EQ(pos(e, 3).x - pos(e, 0).x, 3 * star) << "measured as three stars";
    SendMessageA(e, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(pos(e, 3).x - pos(e, 0).x, 3 * hash);
    // A known clipboard text makes a refused copy visible. The cut must also leave the edit's own
    // text alone, or it would delete what it did not copy.
    set_clipboard("before");
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, WM_COPY, 0, 0);
    SendMessageA(e, WM_CUT, 0, 0);
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(text(e), "abc");
    // A character of 0 turns the masking off, and the style bit has to go with it so that the two
    // agree.
    SendMessageA(e, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongA(e, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(SendMessageA(e, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(EditTest, UpperAndLowerCaseStylesConvert) {
    struct Case {
        DWORD style;
        const char* typed;
        const char* want;
    } cases[] = {
        {ES_UPPERCASE, "abc\xE9!", "ABC\xC9!"},
        {ES_LOWERCASE, "MiXeD \xC9", "mixed \xE9"},
        {0, "MiXeD", "MiXeD"},
    };
    // Each row gets a new edit and runs twice, through typing and through setting the text,
    // because the two reach the control by different messages. E9 and C9 are a lower and upper
    // case pair outside ASCII.
    for (const Case& c : cases) {
        HWND e = make(c.style | ES_AUTOHSCROLL);
        SetFocus(e);
        type(c.typed);
        EXPECT_EQ(text(e), c.want) << "typed, style " << c.style;
        SetWindowTextA(e, c.typed);
        EXPECT_EQ(text(e), c.want) << "set, style " << c.style;
        DestroyWindow(e);
    }
}

TEST_F(EditTest, ReadOnlyRefusesChangesButSelectsAndCopies) {
    HWND e = make(ES_READONLY, "fixed");
    SetFocus(e);
    // Typing, both delete keys and a paste are tried one after the other, so a single comparison
    // covers them all.
    type("x");
    press(VK_BACK);
    press(VK_DELETE);
    set_clipboard("p");
    chord({VK_CONTROL}, 'V');
    EXPECT_EQ(text(e), "fixed");
    press(VK_END);
    chord({VK_SHIFT}, VK_HOME);
    EXPECT_EQ(sel(e), std::make_pair(0, 5));
    chord({VK_CONTROL}, 'C');
    EXPECT_EQ(clipboard(), "fixed");
    // The message changes the style bit of the existing window, and typing works again without
    // creating the edit anew.
    EXPECT_TRUE(SendMessageA(e, EM_SETREADONLY, FALSE, 0));
    EXPECT_FALSE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY);
    press(VK_END);
    type("!");
    EXPECT_EQ(text(e), "fixed!");
    SendMessageA(e, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY);
}

TEST_F(EditTest, SelectionMessagesAndTheirMinusOneCases) {
    HWND e = make(0, "0123456789");
    struct Case {
        WPARAM start;
        LPARAM end;
        int want_start, want_end, want_caret;
    } cases[] = {
        {0, -1, 0, 10, 10},      // everything
        {2, 5, 2, 5, 5},         // a range
        {7, 3, 3, 7, 3},         // backwards: the caret at the end given
        {4, 100, 4, 10, 10},     // clamped
        {0, 32767, 0, 10, 10},   // the runtime's "select all"
        {static_cast<WPARAM>(-1), 0, 8, 8, 8}, // deselects, the caret staying
    };
    SetFocus(e);
    for (const Case& c : cases) {
        // Every row starts from 5 to 8 with the caret at 8. That is why the row with a start of -1
        // expects 8 for all three values.
        SendMessageA(e, EM_SETSEL, 5, 8);
        SendMessageA(e, EM_SETSEL, c.start, c.end);
        EXPECT_EQ(sel(e), std::make_pair(c.want_start, c.want_end)) << c.start << "," << c.end;
        POINT caret{};
        GetCaretPos(&caret);
        // EM_GETSEL gives the lower end first and so hides the direction; the caret shows it. For
        // 7, 3 the selection reads 3 to 7 while the caret stands at 3.
        EXPECT_EQ(caret.x, pos(e, c.want_caret).x) << c.start << "," << c.end;
    }
    SendMessageA(e, EM_SETSEL, 2, 5);
    auto packed = static_cast<DWORD>(SendMessageA(e, EM_GETSEL, 0, 0));
    // The start is in the low word and the end in the high word, which makes 0x00050002.
    EXPECT_EQ(packed, MAKELONG(2, 5));
    // Shift+Left from a backward selection moves its caret end.
    SendMessageA(e, EM_SETSEL, 7, 3);
    // The anchor is 7 and the caret 3, so one step left widens the selection to 2 to 7. Moving the
    // higher end would have given 3 to 6.
    chord({VK_SHIFT}, VK_LEFT);
    EXPECT_EQ(sel(e), std::make_pair(2, 7));
    // EM_REPLACESEL replaces the selection and notifies.
    test::log().clear();
    SendMessageA(e, EM_SETSEL, 2, 7);
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("--"));
    // The five characters from 2 to 7 give way to two, and the caret ends up behind them at 4.
    EXPECT_EQ(text(e), "01--789");
    EXPECT_EQ(sel(e), std::make_pair(4, 4));
    EXPECT_EQ(codes(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditTest, SetTextNotifiesChangeOnOneLineOnly) {
    HWND single = make(0, "", 7);
    HWND multi = make(ES_MULTILINE, "", 8, 10, 40, 200, 60);
    test::log().clear();
    SetWindowTextA(single, "one");
    SetWindowTextA(multi, "two");
    EXPECT_EQ(codes(single), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    // A multi-line edit sends EN_UPDATE for a new text but no EN_CHANGE, so a parent cannot count
    // on the second code there.
    EXPECT_EQ(codes(multi), std::vector<WORD>{EN_UPDATE});
    EXPECT_EQ(sel(single), std::make_pair(0, 0));
    char buf[3] = {};
    // Three bytes hold two characters and the terminating null, and the return value leaves the
    // null out.
    EXPECT_EQ(GetWindowTextA(single, buf, sizeof buf), 2) << "cut to the buffer";
    EXPECT_STREQ(buf, "on");
    EXPECT_EQ(SendMessageA(single, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
    // Creation text is the edit's without any notification.
    test::log().clear();
    HWND made = make(0, "made", 9, 10, 120);
    EXPECT_EQ(text(made), "made");
    EXPECT_TRUE(codes(made).empty());
}

TEST_F(EditTest, FontMarginsAndFormattingRectangle) {
    HWND e = make(0, "text", 7, 10, 10, 200, 24);
    EXPECT_EQ(SendMessageA(e, WM_GETFONT, 0, 0), 0);
    LOGFONTA lf{};
    // A negative height asks for a character height of 11 pixels, where a positive one would mean
    // the height of the whole cell.
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirectA(&lf);
    SendMessageA(e, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageA(e, WM_GETFONT, 0, 0), static_cast<LRESULT>(font));
    // The left margin is in the low word and the right one in the high word, so the text area runs
    // from 5 to 200 - 7 = 193.
    SendMessageA(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(5, 7));
    EXPECT_EQ(static_cast<DWORD>(SendMessageA(e, EM_GETMARGINS, 0, 0)), MAKELONG(5, 7));
    RECT r{};
    SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 200 - 7);
    EXPECT_EQ(pos(e, 0).x, 5);
    // The flags choose which words count: the right margin of 0 given here is ignored and 7 stays.
    SendMessageA(e, EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(2, 0));
    EXPECT_EQ(static_cast<DWORD>(SendMessageA(e, EM_GETMARGINS, 0, 0)), MAKELONG(2, 7)) << "only the left";
    // The rectangle set here takes the place of the one the margins gave, so the text starts at
    // 20, 2.
    RECT set{20, 2, 150, 22};
    SendMessageA(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&set));
    SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(pos(e, 0).x, 20);
    EXPECT_EQ(pos(e, 0).y, 2);

    // The font's widths measure the text.
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, font);
    SIZE ext{};
    GetTextExtentPoint32A(dc, "text", 4, &ext);
    DeleteDC(dc);
    // Positions must come from the font that was set. Measuring the same string in that font gives
    // the width to expect, including position 4, the end of the text.
    EXPECT_EQ(pos(e, 4).x - pos(e, 0).x, ext.cx);
    // The edit still uses the font, so it goes first. The device context the font was selected
    // into has already been deleted.
    DestroyWindow(e);
    DeleteObject(font);
}

TEST_F(EditTest, AlignmentPlacesTheLine) {
    int width = 0;
    HWND left = make(ES_LEFT, "abc", 7, 10, 10, 200, 20);
    HWND centre = make(ES_CENTER, "abc", 8, 10, 40, 200, 20);
    HWND right = make(ES_RIGHT, "abc", 9, 10, 70, 200, 20);
    width = pos(left, 3).x - pos(left, 0).x;
    ASSERT_GT(width, 0);
    RECT r{};
    SendMessageA(left, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(pos(left, 0).x, r.left);
    // One pixel of difference is allowed because an odd remainder cannot be split evenly between
    // the two sides.
    EXPECT_NEAR(pos(centre, 0).x, r.left + (r.right - r.left - width) / 2, 1);
    EXPECT_EQ(pos(right, 0).x, r.right - width);
}

TEST_F(EditTest, DialogCodeAndBadArguments) {
    HWND single = make(0, "abc");
    HWND multi = make(ES_MULTILINE, "abc", 8, 10, 40, 200, 60);
    HWND wants_return = make(ES_MULTILINE | ES_WANTRETURN, "", 9, 10, 110, 200, 60);
    LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    EXPECT_EQ(SendMessageA(single, WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessageA(multi, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS);
    // A dialog passes the key message along when it asks. Without ES_WANTRETURN the multi-line
    // edit then gives up its claim to all keys for Enter, so the dialog can use the key itself.
    MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_EQ(SendMessageA(multi, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base);
    enter.hwnd = wants_return;
    EXPECT_EQ(SendMessageA(wants_return, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)),
              base | DLGC_WANTALLKEYS);

    EXPECT_EQ(SendMessageA(single, EM_GETLINE, 0, 0), 0) << "no buffer";
    char buf[8] = {};
    // EM_GETLINE reads the size of the buffer from its first word. The array is zeroed, so that
    // size is 0 and nothing may be copied.
    EXPECT_EQ(SendMessageA(single, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 0) << "a size of 0";
    // The text has three characters, so position 3 is its end and 4 is the first one out of range.
    EXPECT_EQ(SendMessageA(single, EM_POSFROMCHAR, 4, 0), -1);
    EXPECT_EQ(SendMessageA(single, EM_POSFROMCHAR, static_cast<WPARAM>(-2), 0), -1);
    EXPECT_EQ(SendMessageA(single, EM_LINEINDEX, 1, 0), -1);
    EXPECT_FALSE(SendMessageA(single, EM_LINESCROLL, 0, 1)) << "one line does not scroll lines";
    int stops[] = {10};
    EXPECT_FALSE(SendMessageA(single, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
    EXPECT_EQ(SendMessageA(single, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(single, EM_LINELENGTH, 0, 0), 3);
    SendMessageA(single, EM_SETSEL, 0, 0);
    SendMessageA(single, EM_SETMODIFY, TRUE, 0);
    EXPECT_TRUE(SendMessageA(single, EM_GETMODIFY, 0, 0));

    // Bad rectangles and tab stops are taken safely.
    SendMessageA(single, EM_GETRECT, 0, 0);
    // The right edge 20 lies left of 50 and the bottom 5 above 10, so each is raised to the
    // opposite edge and the rectangle has no area.
    RECT inverted{50, 10, 20, 5}, got{};
    SendMessageA(single, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&inverted));
    SendMessageA(single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.left, 50);
    EXPECT_EQ(got.right, 50) << "an inverted rectangle is empty";
    EXPECT_EQ(got.bottom, 10);
    SendMessageA(single, EM_SETRECT, 0, 0);
    SendMessageA(single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.left, 0) << "no rectangle: back to the client area";
    EXPECT_TRUE(SendMessageA(multi, EM_SETTABSTOPS, 3, 0)) << "no array: the default stops";
    // Nothing is selected and no string is given, so there is neither anything to remove nor
    // anything to insert.
    SendMessageA(single, EM_REPLACESEL, TRUE, 0);
    EXPECT_EQ(text(single), "abc");

    // The copy keeps the handle value after the window is destroyed, and the calls below must
    // answer 0 for it.
    HWND gone = single;
    DestroyWindow(single);
    EXPECT_EQ(SendMessageA(gone, EM_GETLINECOUNT, 0, 0), 0) << "a destroyed edit answers nothing";
    EXPECT_EQ(GetWindowTextLengthA(gone), 0);
}

TEST_F(EditTest, AParentThatDestroysTheEditOnChangeDoesNoHarm) {
    HWND e = make(ES_AUTOHSCROLL);
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp, bool&) -> LRESULT {
        // For a WM_COMMAND from a control, lp is its window handle, so the edit is destroyed while
        // it is still waiting for its own notification to return.
        if (h == parent && msg == WM_COMMAND && HIWORD(wp) == EN_UPDATE)
            DestroyWindow(static_cast<HWND>(lp));
        return 0;
    };
    SetFocus(e);
    // The "a" already destroys the edit, so the "b" arrives when there is no edit left to take it.
    type("ab");
    EXPECT_FALSE(IsWindow(e));
    test::log().hook = nullptr;

    HWND f = make(0);
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp, bool&) -> LRESULT {
        // EN_MAXTEXT goes out before the part that fits is inserted, so here the edit disappears
        // between the check of the limit and the insertion.
        if (h == parent && msg == WM_COMMAND && HIWORD(wp) == EN_MAXTEXT)
            DestroyWindow(static_cast<HWND>(lp));
        return 0;
    };
    SendMessageA(f, EM_LIMITTEXT, 1, 0);
    SendMessageA(f, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xyz"));
    EXPECT_FALSE(IsWindow(f));
}

} // namespace
