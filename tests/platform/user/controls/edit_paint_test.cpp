// The EDIT control on the headless screen: its sunken client edge, the
// window colours, the selection in the highlight colours, the caret at the
// insertion point, the colours of read-only and disabled edits and of a
// parent that answers WM_CTLCOLOREDIT, and edits that redraw only what they
// changed.
#include "edit_fixture.h"

using namespace win;

namespace {

// Adds pixel checks to the fixture. count and others work in client coordinates, while
// window_pixel starts at the outer corner of the window and so also reaches the frame around the
// client area.
class EditPaintTest : public test::EditTest {
protected:
    // Pixels of the client rectangle [x0, x1) x [y0, y1) that have `rgb`.
    int count(HWND h, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
        // The upper bounds are exclusive, so two areas that share an edge do not count a column
        // twice, and an empty range such as x0 equal to x1 gives 0.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(h, x, y) == rgb;
        return n;
    }
    // Pixels of the text line of `h` (its first line) in neither `a` nor `b`.
    int others(HWND h, std::uint32_t a, std::uint32_t b) {
        RECT c{};
        GetClientRect(h, &c);
        int n = 0;
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x) {
                std::uint32_t p = at(h, x, y);
                n += p != a && p != b;
            }
        return n;
    }
    std::uint32_t window_pixel(HWND h, int x, int y) {
        RECT r{};
        GetWindowRect(h, &r);
        return backend::screen_pixel(r.left + x, r.top + y);
    }
};

TEST_F(EditPaintTest, AClientEdgeIsSunkenAndTheTextIsWindowTextOnWindow) {
    HWND e = make(ES_AUTOHSCROLL, "Edit me", 7, 10, 10, 150, 24, WS_EX_CLIENTEDGE);
    HWND multi = make(ES_MULTILINE | WS_VSCROLL, "A multi-line edit that wraps its words\r\nat the edge", 9, 200, 10,
                      150, 60, WS_EX_CLIENTEDGE);
    // The multi-line edit has no ES_NOHIDESEL, so it needs the focus for its selection to show in
    // the screenshot. It also keeps the caret out of the edit whose text pixels are counted below.
    SetFocus(multi);
    SendMessageA(multi, EM_SETSEL, 2, 12);
    std::string error;
    ASSERT_TRUE(backend::screenshot_window(parent, "edit_paint_test.png", &error)) << error;
    RECT c{};
    GetClientRect(e, &c);
    // The edge takes two pixels on each side, which leaves 146 by 20. The four window pixels read
    // next are its outer and inner ring, first at the top left corner and then at the bottom
    // right.
    EXPECT_EQ(c.right, 150 - 4);
    EXPECT_EQ(c.bottom, 24 - 4);
    EXPECT_EQ(window_pixel(e, 0, 0), test::sys_rgb(COLOR_3DSHADOW));
    EXPECT_EQ(window_pixel(e, 1, 1), test::sys_rgb(COLOR_3DDKSHADOW));
    EXPECT_EQ(window_pixel(e, 149, 23), test::sys_rgb(COLOR_3DHILIGHT));
    EXPECT_EQ(window_pixel(e, 148, 22), test::sys_rgb(COLOR_3DLIGHT));
    EXPECT_EQ(at(e, c.right - 2, c.bottom - 2), test::sys_rgb(COLOR_WINDOW));
    // Index 6 is the last character of the seven, so its left edge plus 8 pixels leaves room for
    // the glyph. The blank area is checked from 4 pixels further on.
    int end = pos(e, 6).x + 8;
    EXPECT_GT(count(e, 0, 0, end, c.bottom, test::sys_rgb(COLOR_WINDOWTEXT)), 10) << "the text is drawn";
    EXPECT_EQ(count(e, end + 4, 0, c.right, c.bottom, test::sys_rgb(COLOR_WINDOWTEXT)), 0) << "nothing after it";

    HWND bordered = make(0, "", 8, 10, 50, 100, 20);
    SetWindowLongA(bordered, GWL_STYLE, GetWindowLongA(bordered, GWL_STYLE) | WS_BORDER);
    // A style bit set after creation changes the frame only once SWP_FRAMECHANGED makes the window
    // work out its non-client area again; the other flags keep its place, size and order.
    SetWindowPos(bordered, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_EQ(window_pixel(bordered, 0, 0), test::sys_rgb(COLOR_WINDOWFRAME));
    EXPECT_EQ(window_pixel(bordered, 1, 1), test::sys_rgb(COLOR_WINDOW));
}

TEST_F(EditPaintTest, TheSelectionShowsInHighlightColoursWhileFocused) {
    HWND e = make(0, "WWWW", 7, 10, 10, 150, 20);
    HWND keeps = make(ES_NOHIDESEL, "WWWW", 8, 10, 40, 150, 20);
    std::uint32_t hl = test::sys_rgb(COLOR_HIGHLIGHT), hl_text = test::sys_rgb(COLOR_HIGHLIGHTTEXT);
    SendMessageA(e, EM_SETSEL, 1, 3);
    SendMessageA(keeps, EM_SETSEL, 1, 3);
    // The end of a selection is exclusive, so 1 to 3 covers the second and third W, from the left
    // edge of character 1 to the left edge of character 3.
    int x1 = pos(e, 1).x, x3 = pos(e, 3).x;
    int lh = 12;
    EXPECT_EQ(count(e, 0, 0, 150, 20, hl), 0) << "hidden without the focus";
    EXPECT_GT(count(keeps, x1, 0, x3, lh, hl), 0) << "ES_NOHIDESEL shows it anyway";
    SetFocus(e);
    int selected = count(e, x1, 0, x3, lh, hl);
    // The glyphs cover part of the highlight, so a third of the area is enough: a span 24 pixels
    // wide would need more than 24 * 12 / 3 = 96 pixels.
    EXPECT_GT(selected, (x3 - x1) * lh / 3);
    EXPECT_GT(count(e, x1, 0, x3, lh, hl_text), 0) << "the selected text in the highlight text colour";
    EXPECT_EQ(count(e, 0, 0, x1, 20, hl), 0) << "nothing before the selection";
    // The column at x3 is left out, because the caret stands there at the end of the selection.
    EXPECT_EQ(count(e, x3 + 1, 0, 150, 20, hl), 0) << "nor after it";
    SetFocus(keeps);
    EXPECT_EQ(count(e, 0, 0, 150, 20, hl), 0) << "gone with the focus";
}

TEST_F(EditPaintTest, TheCaretStandsAtTheInsertionPoint) {
    HWND e = make(0, "", 7, 10, 10, 150, 20);
    // The caret inverts what is under it, and the XOR flips all 24 colour bits: a white FFFFFF
    // background would turn into 000000.
    std::uint32_t inverted = test::sys_rgb(COLOR_WINDOW) ^ 0xFFFFFFu;
    click(e, 50, 5);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, pos(e, 0).x);
    EXPECT_EQ(at(e, caret.x, caret.y + 2), inverted) << "the caret is drawn";
    EXPECT_EQ(at(e, caret.x + 2, caret.y + 2), test::sys_rgb(COLOR_WINDOW));
    type("ii");
    POINT moved{};
    GetCaretPos(&moved);
    EXPECT_EQ(moved.x, pos(e, 2).x);
    EXPECT_GT(moved.x, caret.x);
    EXPECT_EQ(at(e, moved.x, moved.y + 2), inverted) << "it follows the text";
    SetFocus(parent);
    // Either outcome passes: there is no caret at all, in which case the pixel is not read, or its
    // position no longer shows the inverted colour.
    EXPECT_FALSE(GetCaretPos(&moved) && at(e, moved.x, moved.y + 2) == inverted) << "no caret without the focus";
}

TEST_F(EditPaintTest, EnUpdateComesBeforeTheChangeIsDrawnAndEnChangeAfter) {
    HWND e = make(0, "", 7, 10, 10, 100, 20);
    SetFocus(e);
    std::uint32_t ink = test::sys_rgb(COLOR_WINDOWTEXT);
    // Starting at -1 keeps a notification that never came apart from one that found no ink, so the
    // check for 0 below also proves that EN_UPDATE arrived.
    int at_update = -1, at_change = -1;
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool&) -> LRESULT {
        if (h != parent || msg != WM_COMMAND)
            return 0;
        // Where the M goes, left of the caret (which is drawn in the same black).
        int w = pos(e, 1).x;
        // The text already holds the M when EN_UPDATE is sent, so pos can give its right edge
        // while the screen still shows the old state.
        if (HIWORD(wp) == EN_UPDATE)
            at_update = count(e, 0, 0, w, 20, ink);
        if (HIWORD(wp) == EN_CHANGE)
            at_change = count(e, 0, 0, w, 20, ink);
        return 0;
    };
    type("M");
    // The hook refers to locals of this test, so it must be gone before they are.
    test::log().hook = nullptr;
    EXPECT_EQ(at_update, 0) << "not drawn yet";
    EXPECT_GT(at_change, 0) << "drawn";
}

TEST_F(EditPaintTest, ReadOnlyAndDisabledEditsAskForStaticColours) {
    HWND normal = make(0, "M", 7, 10, 10, 100, 20);
    HWND read_only = make(ES_READONLY, "M", 8, 10, 40, 100, 20);
    HWND disabled = make(0, "M", 9, 10, 70, 100, 20);
    EnableWindow(disabled, FALSE);
    // Creating and disabling the edits may have logged colour requests too; from here on only
    // those of the three repaints count.
    test::log().clear();
    InvalidateRect(normal, nullptr, TRUE);
    InvalidateRect(read_only, nullptr, TRUE);
    InvalidateRect(disabled, nullptr, TRUE);
    EXPECT_EQ(at(normal, 90, 10), test::sys_rgb(COLOR_WINDOW));
    EXPECT_EQ(at(read_only, 90, 10), test::sys_rgb(COLOR_3DFACE));
    EXPECT_EQ(at(disabled, 90, 10), test::sys_rgb(COLOR_3DFACE));
    auto asked = [&](HWND h) {
        std::vector<UINT> out;
        for (auto& l : test::log().of({WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC}))
            if (static_cast<HWND>(l.lparam) == h)
                out.push_back(l.msg);
        return out;
    };
    // Comparing whole lists also fails when an edit asks twice in one repaint or sends both
    // messages.
    EXPECT_EQ(asked(normal), std::vector<UINT>{WM_CTLCOLOREDIT});
    EXPECT_EQ(asked(read_only), std::vector<UINT>{WM_CTLCOLORSTATIC});
    EXPECT_EQ(asked(disabled), std::vector<UINT>{WM_CTLCOLORSTATIC});
    std::uint32_t face = test::sys_rgb(COLOR_3DFACE);
    EXPECT_GT(count(read_only, 0, 0, 20, 20, test::sys_rgb(COLOR_WINDOWTEXT)), 0);
    EXPECT_EQ(count(disabled, 0, 0, 20, 20, test::sys_rgb(COLOR_WINDOWTEXT)), 0) << "disabled text is gray";
    // Pixels are 24-bit values, so 0x1000000 matches none of them, and others counts whatever is
    // not the face colour.
    EXPECT_GT(others(disabled, face, 0x1000000u), 0) << "but drawn";
}

TEST_F(EditPaintTest, TheParentsBrushAndColoursAreUsed) {
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (h == parent && msg == WM_CTLCOLOREDIT) {
            SetTextColor(static_cast<HDC>(wp), RGB(255, 0, 0));
            // Setting handled makes the returned brush the answer to the message. The text colour
            // travels separately, in the device context that came with it.
            handled = true;
            return static_cast<LRESULT>(green);
        }
        return 0;
    };
    HWND e = make(0, "MMM", 7, 10, 10, 100, 20);
    // Pixels read as 0xRRGGBB, whereas a COLORREF keeps red in its low byte: RGB(255, 0, 0) is
    // 0x0000FF there and 0xFF0000 on the screen.
    EXPECT_EQ(at(e, 90, 10), 0x008000u);
    EXPECT_GT(count(e, 0, 0, 30, 20, 0xFF0000u), 0) << "the text in the parent's colour";
    // The hook hands out the brush and the edit paints with it, so both go before the brush is
    // deleted.
    test::log().hook = nullptr;
    DestroyWindow(e);
    DeleteObject(green);
}

// An edit redraws the lines from the first one it changed down; the pixels
// are those of a redraw of the whole control, step after step: rewrapping,
// lines joined and split, a selection over several lines replaced, typing
// that scrolls, and an undo.
TEST_F(EditPaintTest, AnEditRedrawsWhatItChangedAsAWholeRedrawWould) {
    const char* text = "one two three four five six seven\r\neight nine\r\nten eleven twelve\r\n"
                       "thirteen fourteen\r\nfifteen sixteen seventeen eighteen\r\nnineteen";
    // The test gives this edit no focus, so ES_NOHIDESEL is what brings the selection into the
    // compared pixels.
    HWND e = make(ES_MULTILINE | ES_NOHIDESEL | ES_AUTOVSCROLL | WS_VSCROLL, text, 7, 10, 10, 120, 90);
    auto pixels = [&] {
        RECT c{};
        GetClientRect(e, &c);
        std::vector<std::uint32_t> v;
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x)
                v.push_back(at(e, x, y));
        return v;
    };
    struct Step {
        int from, to;
        const char* insert; // null: a Backspace; "undo": EM_UNDO
    };
    // Offsets apply to the text the earlier steps left. By the fourth step 20 to 70 spans three
    // line breaks, and in the sixth 200 lies past the end, at 85, and is clamped to it.
    const Step steps[] = {
        {12, 12, "wide "},  {60, 60, "\r\n"}, {48, 48, nullptr}, {20, 70, "x"},   {9, 12, "OK"},
        {200, 200, " more words at the end that scroll the view"}, {0, 0, "undo"}, {30, 31, nullptr},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.from);
        std::vector<std::uint32_t> before = pixels();
        SendMessageA(e, EM_SETSEL, st.from, st.to);
        // The null case has to come first, since strcmp may not be given a null pointer.
        if (!st.insert)
            SendMessageA(e, WM_CHAR, '\b', 0);
        else if (std::strcmp(st.insert, "undo") == 0)
            SendMessageA(e, EM_UNDO, 0, 0);
        else
            SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(st.insert));
        test::pump();
        std::vector<std::uint32_t> drawn = pixels();
        // Without this a step that did nothing would pass, as two pictures of an unchanged control
        // are equal.
        EXPECT_NE(drawn, before) << "the edit shows the change";
        // Invalidating the whole client area with erasing gives the reference picture; a stale or
        // missing line in the partial redraw shows up as a difference.
        InvalidateRect(e, nullptr, TRUE);
        UpdateWindow(e);
        test::pump();
        EXPECT_EQ(drawn, pixels());
    }
}

} // namespace
