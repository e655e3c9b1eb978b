// The multi-line EDIT control: hard lines and the line messages, typing
// Enter and moving between lines, word wrap, vertical scrolling with the
// window scroll bar and EN_VSCROLL, the room of an edit that does not
// scroll, tab stops, and edits laid out as the whole text would be.
#include "edit_fixture.h"

#include <random>

using namespace win;

namespace {

// Adds the line height and average character width that the tests compute positions from, so their
// numbers hold for whatever system font is present. The tests set no font on their controls, so
// the system font's metrics are the ones that apply.
class EditMultiTest : public test::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        DeleteDC(dc);
        lh = tm.tmHeight;
        ave = tm.tmAveCharWidth;
        ASSERT_GT(lh, 0);
    }
    static std::string line(HWND h, int n) {
        char buf[256] = {};
        // EM_GETLINE reads the buffer's size from its first WORD and writes no terminator, so the
        // string is built from the returned length. A line that doesn't exist returns 0 and gives
        // an empty string.
        WORD size = sizeof buf - 1;
        std::memcpy(buf, &size, sizeof size);
        auto got = SendMessageA(h, EM_GETLINE, n, reinterpret_cast<LPARAM>(buf));
        return std::string(buf, static_cast<std::size_t>(got));
    }
    static int lines(HWND h) { return static_cast<int>(SendMessageA(h, EM_GETLINECOUNT, 0, 0)); }
    static int first(HWND h) { return static_cast<int>(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0)); }
    static int index(HWND h, int line) { return static_cast<int>(SendMessageA(h, EM_LINEINDEX, line, 0)); }
    int lh = 0, ave = 0;
};

TEST_F(EditMultiTest, HardLinesAnswerTheLineMessages) {
    HWND e = make(ES_MULTILINE | ES_AUTOHSCROLL, "first\r\nsecond line\r\n\r\nlast", 7, 10, 10, 200, 100);
    EXPECT_EQ(lines(e), 4);
    EXPECT_EQ(index(e, 0), 0);
    EXPECT_EQ(index(e, 1), 7);
    EXPECT_EQ(index(e, 2), 20);
    EXPECT_EQ(index(e, 3), 22);
    EXPECT_EQ(index(e, 4), -1);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 7, 0), 11);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 20, 0), 0);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 100, 0), 0) << "past the text";
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 8, 0), 1);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 22, 0), 3);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 100, 0), 3);
    EXPECT_EQ(line(e, 1), "second line");
    EXPECT_EQ(line(e, 2), "");
    EXPECT_EQ(line(e, 9), "");
    char small[8] = {};
    // Room for three characters: "last" is cut to "las" and nothing is written past them.
    WORD three = 3;
    std::memcpy(small, &three, sizeof three);
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 3, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::string(small, 3), "las");

    // The caret's line for -1, and the unselected characters of the selection's lines.
    SendMessageA(e, EM_SETSEL, 9, 9);
    EXPECT_EQ(index(e, -1), 7);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    SendMessageA(e, EM_SETSEL, 9, 24);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), (9 - 7) + (26 - 24));

    // Positions and points agree.
    EXPECT_EQ(pos(e, 7).y, pos(e, 0).y + lh);
    EXPECT_EQ(pos(e, 7).x, pos(e, 0).x);
    EXPECT_EQ(pos(e, 22).y, pos(e, 0).y + 3 * lh);
    for (int i : {0, 3, 9, 17, 20, 22, 25}) {
        POINT p = pos(e, i);
        // One pixel is added to y so the point is inside the line and not on its upper boundary.
        auto r = static_cast<DWORD>(SendMessageA(e, EM_CHARFROMPOS, 0, MAKELONG(p.x, p.y + 1)));
        EXPECT_EQ(LOWORD(r), i);
        EXPECT_EQ(HIWORD(r), SendMessageA(e, EM_LINEFROMCHAR, i, 0));
    }
    auto end = static_cast<DWORD>(SendMessageA(e, EM_CHARFROMPOS, 0, MAKELONG(190, 1)));
    EXPECT_EQ(LOWORD(end), 5) << "past the end of a line: its end, before the CR LF";
}

TEST_F(EditMultiTest, EnterArrowsHomeAndEndWorkAcrossLines) {
    HWND e = make(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, "", 7, 10, 10, 200, 100);
    SetFocus(e);
    // Each typed CR becomes a CR LF pair in the text, so the lines start at 0, 4 and 8 and the
    // text ends at 11.
    type("ab\rcd\rxyz");
    EXPECT_EQ(text(e), "ab\r\ncd\r\nxyz");
    EXPECT_EQ(lines(e), 3);
    chord({VK_CONTROL}, VK_HOME);
    EXPECT_EQ(sel(e), std::make_pair(0, 0));
    press(VK_END);
    EXPECT_EQ(sel(e), std::make_pair(2, 2)) << "End: the end of the line";
    press(VK_RIGHT);
    EXPECT_EQ(sel(e), std::make_pair(4, 4)) << "over the CR LF at once";
    press(VK_LEFT);
    EXPECT_EQ(sel(e), std::make_pair(2, 2));
    press(VK_HOME);
    press(VK_DOWN);
    EXPECT_EQ(sel(e), std::make_pair(4, 4));
    press(VK_DOWN);
    EXPECT_EQ(sel(e), std::make_pair(8, 8));
    press(VK_DOWN);
    EXPECT_EQ(sel(e), std::make_pair(8, 8)) << "no line below";
    chord({VK_SHIFT}, VK_UP);
    EXPECT_EQ(sel(e), std::make_pair(4, 8));
    chord({VK_CONTROL}, VK_END);
    EXPECT_EQ(sel(e), std::make_pair(11, 11));
    // Only the line is checked, because the column Up lands on depends on the widths of the
    // letters.
    press(VK_UP);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    // Backspace at a line's start joins it to the line before.
    SendMessageA(e, EM_SETSEL, 4, 4);
    // The pair before the caret goes as a whole; a lone CR or LF must not stay behind.
    press(VK_BACK);
    EXPECT_EQ(text(e), "abcd\r\nxyz");
    // Delete at a line's end joins the next one.
    SendMessageA(e, EM_SETSEL, 4, 4);
    press(VK_DELETE);
    EXPECT_EQ(text(e), "abcdxyz");
    EXPECT_EQ(lines(e), 1);
    // Undo takes back the Delete but not the Backspace before it, so the text returns to two
    // lines, with the restored pair selected from 4 to 6.
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), "abcd\r\nxyz");
    EXPECT_EQ(sel(e), std::make_pair(4, 6)) << "the line break came back selected";
    press(VK_LEFT);
    EXPECT_EQ(sel(e), std::make_pair(4, 4)) << "an arrow moves from the caret end";
    press(VK_RIGHT);
    type("\t");
    EXPECT_EQ(text(e), "abcd\r\n\txyz") << "Tab types a tab in a multi-line edit";
}

TEST_F(EditMultiTest, WordWrapBreaksAfterSpacesWithinTheWidth) {
    const char* words = "the quick brown fox jumps over the lazy dog";
    HWND e = make(ES_MULTILINE, words, 7, 10, 10, 100, 200);
    RECT r{};
    SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    int n = lines(e);
    ASSERT_GT(n, 2);
    std::string joined;
    for (int i = 0; i < n; ++i) {
        std::string l = line(e, i);
        joined += l;
        // Spaces at the end of a wrapped line may hang over the right edge, so the width is
        // checked on the line without them.
        std::string shown = l.substr(0, l.find_last_not_of(' ') + 1);
        int start = index(e, i);
        EXPECT_LE(pos(e, start + static_cast<int>(shown.size()) - 1).x, r.right) << "line " << i;
        if (i > 0) {
            EXPECT_EQ(words[start - 1], ' ') << "line " << i << " starts a word";
        }
    }
    EXPECT_EQ(joined, words) << "soft breaks add nothing to the text";
    EXPECT_EQ(text(e), words);

    // A word longer than the line is cut where it overflows.
    SetWindowTextA(e, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    ASSERT_GT(lines(e), 1);
    for (int i = 0; i < lines(e); ++i)
        EXPECT_FALSE(line(e, i).empty());

    // Wider, fewer lines; with ES_AUTOHSCROLL, none but the hard ones.
    SetWindowTextA(e, words);
    SetWindowPos(e, 0, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_LT(lines(e), n);
    HWND nowrap = make(ES_MULTILINE | ES_AUTOHSCROLL, words, 8, 150, 10, 100, 100);
    EXPECT_EQ(lines(nowrap), 1);

    // End on a wrapped line keeps the caret at the end of that line.
    SendMessageA(e, EM_SETSEL, 0, 0);
    SetFocus(e);
    // The end of the first line and the start of the second are the same index, so the selection
    // can't tell them apart. The caret's y and the line reported for -1 show that the caret stayed
    // on the first line.
    press(VK_END);
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_EQ(caret.y, pos(e, 0).y) << "not at the start of the next line";
    EXPECT_EQ(sel(e).first, index(e, 1));
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    press(VK_HOME);
    EXPECT_EQ(sel(e).first, 0);
    // So does a click past the end of a wrapped line.
    click(e, 295, pos(e, 0).y + 2);
    GetCaretPos(&caret);
    EXPECT_EQ(caret.y, pos(e, 0).y);
    EXPECT_EQ(sel(e).first, index(e, 1));

    // Typing at the end wraps the new word onto a line of its own.
    SetWindowPos(e, 0, 0, 0, 100, 200, SWP_NOMOVE | SWP_NOZORDER);
    SetFocus(e);
    chord({VK_CONTROL}, VK_END);
    type(" again");
    EXPECT_EQ(lines(e), n + 1);
    EXPECT_EQ(line(e, n), "again");
}

TEST_F(EditMultiTest, TheScrollBarFollowsTheViewAndScrollMessagesMoveIt) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += (i ? "\r\n" : "") + ("line " + std::to_string(i));
    HWND e = make(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, text.c_str(), 7, 10, 10, 150, 4 * lh + 2);
    RECT c{};
    GetClientRect(e, &c);
    EXPECT_EQ(c.right, 150 - GetSystemMetrics(SM_CXVSCROLL));
    // The height leaves room for four whole lines; the two spare pixels don't count as a fifth.
    int vis = (4 * lh + 2) / lh;
    SetFocus(e);
    chord({VK_CONTROL}, VK_END);
    EXPECT_EQ(first(e), 20 - vis);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, static_cast<UINT>(vis));
    // The range is 0 to 19 with a page of vis lines, so the last position is 20 - vis: with four
    // lines in view, 16.
    EXPECT_EQ(si.nPos, 20 - vis);
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_GE(caret.y, 0);
    EXPECT_LT(caret.y, c.bottom) << "the caret stays in view";
    chord({VK_CONTROL}, VK_HOME);
    EXPECT_EQ(first(e), 0);

    // The steps build on one another. With four lines in view the first line goes 0, 1, 5, 4, 5,
    // 16, 12, 0 and stays at 0. The last step moves nothing and still sends EN_VSCROLL.
    struct Step {
        WORD code;
        int pos;
        int want;
    } steps[] = {
        {SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 1 + vis}, {SB_LINEUP, 0, vis}, {SB_THUMBPOSITION, 5, 5},
        {SB_BOTTOM, 0, 20 - vis}, {SB_PAGEUP, 0, 20 - 2 * vis}, {SB_TOP, 0, 0}, {SB_LINEUP, 0, 0},
    };
    for (const Step& s : steps) {
        test::log().clear();
        SendMessageA(e, WM_VSCROLL, MAKELONG(s.code, static_cast<WORD>(s.pos)), 0);
        EXPECT_EQ(first(e), s.want) << "code " << s.code;
        EXPECT_EQ(GetScrollPos(e, SB_VERT), s.want) << "code " << s.code;
        EXPECT_EQ(codes(e), std::vector<WORD>{EN_VSCROLL}) << "code " << s.code;
    }
    test::log().clear();
    SendMessageA(e, WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_TRUE(codes(e).empty());

    EXPECT_TRUE(SendMessageA(e, EM_LINESCROLL, 0, 3));
    EXPECT_EQ(first(e), 3);
    auto top = static_cast<DWORD>(SendMessageA(e, EM_CHARFROMPOS, 0, MAKELONG(2, 1)));
    EXPECT_EQ(HIWORD(top), 3) << "a point at the top is on the first line shown";
    EXPECT_EQ(pos(e, index(e, 3)).y, 0);
    EXPECT_LT(static_cast<short>(pos(e, 0).y), 0) << "lines above the view have negative y";
    SendMessageA(e, EM_LINESCROLL, 0, -100);
    EXPECT_EQ(first(e), 0);
    // The low word is the number of lines scrolled and the high word says the call worked.
    EXPECT_EQ(static_cast<DWORD>(SendMessageA(e, EM_SCROLL, SB_LINEDOWN, 0)), MAKELONG(1, TRUE));
    EXPECT_EQ(first(e), 1);

    // The wheel scrolls three lines a notch.
    POINT mid = backend::client_to_screen(e, 20, 10);
    backend::wheel(mid.x, mid.y, -WHEEL_DELTA);
    test::pump();
    EXPECT_EQ(first(e), 4);

    // A drag below the view scrolls it along, and on while held there.
    SendMessageA(e, EM_LINESCROLL, 0, -100);
    // The press is at the far left of the first line, which puts the anchor at 0. The second point
    // is one line height below the client area.
    POINT a = backend::client_to_screen(e, 0, 2), b = backend::client_to_screen(e, 20, c.bottom + lh);
    clock::advance(1000);
    backend::mouse_move(a.x, a.y);
    backend::mouse_button(backend::Button::Left, true, a.x, a.y);
    backend::mouse_move(b.x, b.y);
    test::pump();
    int dragged = first(e);
    EXPECT_GT(dragged, 0);
    EXPECT_GT(sel(e).second, index(e, vis));
    // The pointer doesn't move here; only time passes, so the further scrolling has to come from
    // the held button.
    clock::advance(350);
    test::pump();
    EXPECT_GT(first(e), dragged) << "held below the view";
    EXPECT_EQ(sel(e).first, 0) << "the anchor stays where the press was";
    backend::mouse_button(backend::Button::Left, false, b.x, b.y);
    test::pump();
    int released = first(e);
    // A whole second after the release brings no more scrolling.
    clock::advance(1000);
    test::pump();
    EXPECT_EQ(first(e), released) << "the release stops it";
}

TEST_F(EditMultiTest, HorizontalScrollingWithTheWindowScrollBar) {
    std::string wide(80, 'm');
    HWND e = make(ES_MULTILINE | WS_HSCROLL, (wide + "\r\nshort").c_str(), 7, 10, 10, 150, 3 * lh + 20);
    EXPECT_EQ(lines(e), 2) << "a horizontal scroll bar means no wrapping";
    int x0 = pos(e, 0).x;
    test::log().clear();
    SendMessageA(e, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(codes(e), std::vector<WORD>{EN_HSCROLL});
    // One step to the right moves the text left by one average character width, and the bar's
    // position counts in pixels.
    EXPECT_EQ(pos(e, 0).x, x0 - ave);
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), ave);
    SendMessageA(e, WM_HSCROLL, SB_RIGHT, 0);
    RECT r{};
    SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_LE(static_cast<short>(pos(e, 80).x), r.right) << "the end of the widest line in view";
    // The view stops close after the widest line's end, within two average widths, and doesn't run
    // on into empty space.
    EXPECT_GT(static_cast<short>(pos(e, 80).x), r.right - 2 * ave);
    SendMessageA(e, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(pos(e, 0).x, x0);
    // The caret going to the end of the long line scrolls there.
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 80, 80);
    // The view was back at the left edge, so a position above 0 shows that this call brought the
    // caret into view.
    SendMessageA(e, EM_SCROLLCARET, 0, 0);
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_LT(caret.x, r.right);
    EXPECT_GT(GetScrollPos(e, SB_HORZ), 0);
}

TEST_F(EditMultiTest, WithoutAutoVScrollTypingStopsAtTheLastLine) {
    // Two lines fit, and without ES_AUTOVSCROLL that is all the edit may hold. The first Enter
    // makes the second line; the next one is refused with EN_MAXTEXT, and c joins b.
    HWND e = make(ES_MULTILINE | ES_WANTRETURN, "", 7, 10, 10, 150, 2 * lh + 1);
    SetFocus(e);
    test::log().clear();
    type("a\rb\rc");
    EXPECT_EQ(text(e), "a\r\nbc");
    EXPECT_EQ(lines(e), 2);
    EXPECT_EQ(count_of(e, EN_MAXTEXT), 1);
}

TEST_F(EditMultiTest, TabStopsPlaceTheTextAfterATab) {
    HWND e = make(ES_MULTILINE | ES_AUTOHSCROLL, "a\tb\tc", 7, 10, 10, 300, 40);
    int x0 = pos(e, 0).x;
    // Four dialog units are one average character width, so 32 units are eight widths: 56 pixels
    // if the average is 7.
    EXPECT_EQ(pos(e, 2).x - x0, 32 * ave / 4) << "every 32 dialog units by default";
    // A single value is a distance that repeats, so c stands at twice the distance of b. Two or
    // more values are positions from the left, taken in turn.
    int every[] = {20};
    EXPECT_TRUE(SendMessageA(e, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(every)));
    EXPECT_EQ(pos(e, 2).x - x0, 20 * ave / 4);
    EXPECT_EQ(pos(e, 4).x - x0, 2 * (20 * ave / 4));
    int list[] = {10, 30};
    SendMessageA(e, EM_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(pos(e, 2).x - x0, 10 * ave / 4);
    EXPECT_EQ(pos(e, 4).x - x0, 30 * ave / 4);
    // A count of 0 brings the default stops back.
    SendMessageA(e, EM_SETTABSTOPS, 0, 0);
    EXPECT_EQ(pos(e, 2).x - x0, 32 * ave / 4);
}

// Each edit lays out again only near the change: after every one, the lines
// are those of a second control given the whole text. The edits (a fixed
// sequence) replace, type, delete and undo around spaces, tabs, long words
// and CR LF pairs, making and breaking pairs with lone CRs and LFs.
TEST_F(EditMultiTest, EditsLayOutAsTheWholeTextWould) {
    const std::string start =
        "the quick brown fox jumps over the lazy dog\r\n\r\nsupercalifragilisticexpialidocious word\r\n"
        "a\tb\tc and\tsome more words here to wrap\r\nshort\r\nend of the text with spaces   ";
    // The first style wraps at the width, the second breaks only at hard lines, so both ways of
    // laying out are covered.
    for (DWORD style : {DWORD(ES_MULTILINE), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)}) {
        SCOPED_TRACE(style);
        HWND e = make(style, start.c_str(), 7, 10, 10, 90, 200);
        HWND whole = make(style, "", 8, 110, 10, 90, 200);
        const char* pieces[] = {"", " ", "word", "\r\n", "\r", "\n", "\t", "longlonglonglongword", "a b c ", "x"};
        // The fixed seed repeats the same edits on each run, so a reported step can be reached
        // again. Adding or moving a draw changes all the edits after it.
        std::mt19937 rng(32);
        for (int step = 0; step < 400; ++step) {
            int n = GetWindowTextLengthA(e);
            int from = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
            // Up to six characters are replaced, cut off at the end of the text. Either end may
            // fall between a CR and its LF, which splits the pair.
            int to = std::min(n, from + static_cast<int>(rng() % 7));
            unsigned what = rng() % 10;
            // One draw in ten undoes, one sends a Backspace at a bare caret, and the other eight
            // replace the selection; the empty piece turns a replacement into a deletion.
            if (what == 0) {
                SendMessageA(e, EM_UNDO, 0, 0);
            } else if (what == 1) {
                SendMessageA(e, EM_SETSEL, from, from);
                SendMessageA(e, WM_CHAR, '\b', 0);
            } else {
                SendMessageA(e, EM_SETSEL, from, to);
                const char* p = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
                SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(p));
            }
            // One extra character makes room for the terminator, and the string is then cut to the
            // length actually copied.
            std::string t(static_cast<std::size_t>(GetWindowTextLengthA(e)) + 1, '\0');
            t.resize(static_cast<std::size_t>(GetWindowTextA(e, t.data(), static_cast<int>(t.size()))));
            // Setting the text lays out the second control from scratch, which gives the lines to
            // compare with.
            SetWindowTextA(whole, t.c_str());
            // Stops at the first difference, since later steps would start from a layout already
            // wrong. Equal counts also let the loop below ask both controls for the same lines.
            ASSERT_EQ(lines(e), lines(whole)) << "step " << step;
            for (int i = 0; i < lines(whole); ++i) {
                ASSERT_EQ(index(e, i), index(whole, i)) << "step " << step << " line " << i;
                ASSERT_EQ(SendMessageA(e, EM_LINELENGTH, index(e, i), 0),
                          SendMessageA(whole, EM_LINELENGTH, index(whole, i), 0))
                    << "step " << step << " line " << i;
            }
        }
        DestroyWindow(e);
        DestroyWindow(whole);
    }
}

} // namespace
