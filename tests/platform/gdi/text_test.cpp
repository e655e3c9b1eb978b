// Fonts, metrics and text drawing: geometry and pixel probes, no whole images.
#include "support/gdi_canvas.h"

#include <cstring>
#include <string>

using namespace win;
using namespace gdi_test;

namespace {

// The sign of height matters: positive asks for a cell height, negative for an em height. The
// caller owns the font and must select it out of every DC before deleting it.
HFONT make_font(int height, const char* face, int weight = FW_NORMAL, bool italic = false,
                bool underline = false) {
    return CreateFontA(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, 0, 0, 0,
                       VARIABLE_PITCH | FF_SWISS, face);
}

// The bounding box of the pixels of colour c, or an empty rectangle.
RECT ink(const Canvas& c, COLORREF col) {
    // Starts inverted, so the first match sets all four edges. With no match it stays {w, h, 0,
    // 0}, whose right and bottom of 0 satisfy any upper bound; tests that check only those edges
    // also count pixels.
    RECT r{c.w, c.h, 0, 0};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y) == col) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                // Right and bottom are exclusive: a lone pixel at (3, 4) gives {3, 4, 4, 5}.
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

TEST(TextMetrics, ConsistentAcrossFacesAndSizes) {
    Canvas c(10, 10);
    for (const char* face : {"MS Sans Serif", "Arial", "Courier New", "Times New Roman", ""}) {
        for (int h : {-11, -13, 16, 24, 8}) {
            SCOPED_TRACE(testing::Message() << face << " " << h);
            HFONT f = make_font(h, face);
            HGDIOBJ old = SelectObject(c.dc, f);
            TEXTMETRICA tm;
            ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
            // For example, 24 must give tmHeight 24, while -13 must give a tmHeight that exceeds
            // the internal leading by 13.
            if (h > 0)
                EXPECT_EQ(tm.tmHeight, h) << "a positive height is the cell";
            else
                EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h) << "a negative height is the em";
            EXPECT_GE(tm.tmInternalLeading, 0);
            EXPECT_GT(tm.tmAveCharWidth, 0);
            EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
            SIZE a, b, ab;
            GetTextExtentPoint32A(c.dc, "A", 1, &a);
            GetTextExtentPoint32A(c.dc, "B", 1, &b);
            GetTextExtentPoint32A(c.dc, "AB", 2, &ab);
            EXPECT_EQ(ab.cx, a.cx + b.cx) << "no kerning";
            EXPECT_EQ(ab.cy, tm.tmHeight);
            // GetCharWidthA takes an inclusive range, so 'A' to 'B' fills two entries.
            int w[2];
            ASSERT_TRUE(GetCharWidthA(c.dc, 'A', 'B', w));
            EXPECT_EQ(w[0], a.cx);
            EXPECT_EQ(w[1], b.cx);
            // The previous font goes back first, so the one deleted next is no longer in use and
            // the following round starts from the same state.
            SelectObject(c.dc, old);
            DeleteObject(f);
        }
    }
}

TEST(TextMetrics, CharacterExtraAndEmptyText) {
    Canvas c(10, 10);
    HFONT f = make_font(-12, "Arial");
    SelectObject(c.dc, f);
    SIZE s0, s1;
    GetTextExtentPoint32A(c.dc, "abc", 3, &s0);
    // The call returns the previous spacing, which is 0 in a fresh DC.
    EXPECT_EQ(SetTextCharacterExtra(c.dc, 2), 0);
    GetTextExtentPoint32A(c.dc, "abc", 3, &s1);
    // The extra is added after every character, the last one included: 3 * 2 = 6.
    EXPECT_EQ(s1.cx, s0.cx + 6);
    SIZE e;
    EXPECT_TRUE(GetTextExtentPoint32A(c.dc, "", 0, &e));
    EXPECT_EQ(e.cx, 0);
    // A null string is refused when the count is not zero, whereas the empty string with count 0
    // above succeeds with width 0.
    EXPECT_FALSE(GetTextExtentPoint32A(c.dc, nullptr, 3, &e));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextMetrics, FacesMapToFamiliesAndTheFaceIsAnswered) {
    Canvas c(10, 10);
    HFONT mono = make_font(-12, "Courier New"), sans = make_font(-12, "MS Sans Serif");
    SelectObject(c.dc, mono);
    SIZE i, m;
    GetTextExtentPoint32A(c.dc, "i", 1, &i);
    GetTextExtentPoint32A(c.dc, "m", 1, &m);
    EXPECT_EQ(i.cx, m.cx) << "monospace";
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit is clear for fixed pitch";
    char face[LF_FACESIZE];
    GetTextFaceA(c.dc, sizeof face, face);
    EXPECT_STREQ(face, "Courier New");
    SelectObject(c.dc, sans);
    GetTextExtentPoint32A(c.dc, "i", 1, &i);
    GetTextExtentPoint32A(c.dc, "m", 1, &m);
    EXPECT_LT(i.cx, m.cx);
    GetTextFaceA(c.dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    // The size includes the terminator, so 4 bytes hold "MS " and its null; the result counts only
    // the 3 characters.
    EXPECT_EQ(GetTextFaceA(c.dc, 4, face), 3);
    EXPECT_STREQ(face, "MS ");
    // A face nobody has falls back to a fixed substitute, reported as such.
    HFONT odd = make_font(-12, "No Such Face Here");
    SelectObject(c.dc, odd);
    GetTextFaceA(c.dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : {mono, sans, odd})
        DeleteObject(f);
}

TEST(TextMetrics, BoldIsWiderAndTheDeletedFontIsRefused) {
    Canvas c(10, 10);
    HFONT reg = make_font(-16, "Arial"), bold = make_font(-16, "Arial", FW_BOLD);
    SelectObject(c.dc, reg);
    SIZE a, b;
    GetTextExtentPoint32A(c.dc, "Hello world", 11, &a);
    SelectObject(c.dc, bold);
    GetTextExtentPoint32A(c.dc, "Hello world", 11, &b);
    EXPECT_GT(b.cx, a.cx);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(bold);
    // A stale handle must be rejected with 0 rather than selected. The font was taken out of the
    // DC before its deletion, so the deletion really takes effect.
    EXPECT_EQ(SelectObject(c.dc, bold), 0u);
    DeleteObject(reg);
}

TEST(TextOut, InkLandsInTheTextBoxAndOpaqueFillsIt) {
    Canvas c(120, 40);
    HFONT f = make_font(-16, "Arial");
    SelectObject(c.dc, f);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    SIZE sz;
    GetTextExtentPoint32A(c.dc, "Hxg", 3, &sz);
    // The background mode has not been set, so this relies on a new DC being opaque.
    EXPECT_TRUE(TextOutA(c.dc, 10, 5, "Hxg", 3));
    RECT r = ink(c, kRed);
    EXPECT_GE(r.left, 10);
    EXPECT_GE(r.top, 5);
    EXPECT_LE(r.right, 10 + sz.cx);
    EXPECT_LE(r.bottom, 5 + sz.cy);
    EXPECT_GT(c.count(kRed), 20);
    // The opaque background covers exactly the box, less the ink.
    EXPECT_EQ(c.count(kBlue) + c.count(kRed), sz.cx * sz.cy);
    // The left side counts the whole canvas and the right side only the text box; equality proves
    // that nothing landed outside.
    EXPECT_EQ(c.count(kBlue) + c.count(kRed), c.count(kBlue, 10, 5, 10 + sz.cx, 5 + sz.cy) +
                                                  c.count(kRed, 10, 5, 10 + sz.cx, 5 + sz.cy));
    // Transparent: only ink.
    c.clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 10, 5, "Hxg", 3);
    EXPECT_EQ(c.count(kBlue), 0);
    // Baseline alignment puts the ascent above y.
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    c.clear(kWhite);
    // With TA_RIGHT the x passed is the right end of the text, and with TA_BASELINE the y is the
    // baseline. "H" has no descender, so its ink must end at or above y 30.
    SetTextAlign(c.dc, TA_BASELINE | TA_RIGHT);
    TextOutA(c.dc, 100, 30, "H", 1);
    r = ink(c, kRed);
    EXPECT_LE(r.bottom, 30);
    EXPECT_GE(r.top, 30 - tm.tmAscent);
    EXPECT_LE(r.right, 100);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextOut, ExtTextOutClipsToItsRectangleAndOpaqueFillsIt) {
    Canvas c(100, 30);
    HFONT f = make_font(-20, "Arial");
    SelectObject(c.dc, f);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kGreen);
    RECT r{5, 2, 25, 14};
    // Five Ws at this size are far wider than the rectangle, so clipping is really exercised. The
    // same rectangle serves as both the fill area and the clip.
    EXPECT_TRUE(ExtTextOutA(c.dc, 5, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWW", 5, nullptr));
    RECT k = ink(c, kRed);
    EXPECT_GE(k.left, 5);
    EXPECT_LE(k.right, 25);
    EXPECT_LE(k.bottom, 14);
    EXPECT_GT(c.count(kRed), 0);
    // The rectangle is 25 - 5 = 20 wide and 14 - 2 = 12 high, so red and green must share exactly
    // 240 pixels.
    EXPECT_EQ(c.count(kGreen) + c.count(kRed), 20 * 12) << "the rectangle, nothing more";
    // Under a clip region the text stays inside too.
    c.clear(kWhite);
    IntersectClipRect(c.dc, 0, 0, 12, 30);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 2, 2, "WWWW", 4);
    k = ink(c, kRed);
    EXPECT_LE(k.right, 12);
    // If no text were drawn, the ink box would have right 0 and pass the check above, so the count
    // is needed as well.
    EXPECT_GT(c.count(kRed), 0);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextOut, UnderlineDrawsBelowTheBaseline) {
    Canvas c(60, 30);
    HFONT f = make_font(-16, "Arial", FW_NORMAL, false, true);
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 5, 2, "    ", 4); // spaces: only the underline has ink
    SIZE sz;
    GetTextExtentPoint32A(c.dc, "    ", 4, &sz);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    RECT k = ink(c, kBlack);
    // The underline runs over the full advance width, spaces included, so both ends are exact.
    EXPECT_EQ(k.left, 5);
    EXPECT_EQ(k.right, 5 + sz.cx);
    // The default alignment puts y at the top of the cell, so the baseline lies at 2 + tmAscent.
    EXPECT_GE(k.top, 2 + tm.tmAscent);
    EXPECT_LT(k.bottom, 2 + tm.tmHeight + 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(DrawText, SingleLineCentredBothWays) {
    Canvas c(200, 60);
    HFONT f = make_font(-14, "Arial");
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kRed);
    RECT r{0, 0, 200, 60};
    SIZE sz;
    GetTextExtentPoint32A(c.dc, "Centre", 6, &sz);
    int h = DrawTextA(c.dc, "Centre", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // With DT_VCENTER the result is the distance from the rectangle's top to the bottom of the
    // text, not the text height. A 16-pixel line would give 22 + 16 = 38.
    EXPECT_EQ(h, (60 - sz.cy) / 2 + sz.cy);
    RECT k = ink(c, kRed);
    int left = (200 - sz.cx) / 2, top = (60 - sz.cy) / 2;
    EXPECT_GE(k.left, left);
    EXPECT_LE(k.right, left + sz.cx);
    EXPECT_GE(k.top, top);
    EXPECT_LE(k.bottom, top + sz.cy);
    // Right alignment and bottom.
    c.clear(kWhite);
    DrawTextA(c.dc, "Centre", -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    k = ink(c, kRed);
    EXPECT_LE(k.right, 200);
    // The text box is flush with the right and bottom edges, so the ink may start no further left
    // or up than one text extent from them.
    EXPECT_GE(k.left, 200 - sz.cx);
    EXPECT_GE(k.top, 60 - sz.cy);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(DrawText, WordBreakAndCalcRect) {
    Canvas c(200, 200);
    HFONT f = make_font(-12, "Arial");
    SelectObject(c.dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    SIZE word;
    GetTextExtentPoint32A(c.dc, "alpha beta", 10, &word);
    // The width is exactly that of "alpha beta", so two words fit on a line and the space at the
    // break must not count. The rectangle starts with no height; DT_CALCRECT moves its bottom.
    RECT r{10, 10, 10 + word.cx, 10};
    int h = DrawTextA(c.dc, "alpha beta alpha beta", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 10 + 2 * tm.tmHeight);
    EXPECT_EQ(r.right, 10 + word.cx);
    EXPECT_EQ(c.count(kBlack), 0) << "DT_CALCRECT draws nothing";
    RECT one{0, 0, 0, 0};
    // On a single line DT_CALCRECT also sets the right edge, so an empty rectangle is a valid
    // start.
    DrawTextA(c.dc, "abc", 3, &one, DT_SINGLELINE | DT_CALCRECT);
    SIZE abc;
    GetTextExtentPoint32A(c.dc, "abc", 3, &abc);
    EXPECT_EQ(one.right, abc.cx);
    EXPECT_EQ(one.bottom, tm.tmHeight);
    // Explicit line breaks.
    RECT two{0, 0, 100, 0};
    // "\r\n" counts as one break and a lone "\n" as another, giving three lines even without
    // DT_WORDBREAK.
    EXPECT_EQ(DrawTextA(c.dc, "a\r\nb\nc", -1, &two, DT_CALCRECT), 3 * tm.tmHeight);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(DrawText, PrefixIsRemovedAndUnderlined) {
    Canvas c(100, 30);
    HFONT f = make_font(-14, "Arial");
    SelectObject(c.dc, f);
    SIZE plain;
    GetTextExtentPoint32A(c.dc, "File", 4, &plain);
    RECT r{0, 0, 0, 0};
    DrawTextA(c.dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    // The ampersand marks the next character and takes no width itself.
    EXPECT_EQ(r.right, plain.cx);
    RECT amp{0, 0, 0, 0};
    // A doubled ampersand stands for one literal "&", so the width is that of "a&b".
    DrawTextA(c.dc, "a&&b", -1, &amp, DT_SINGLELINE | DT_CALCRECT);
    SIZE ab;
    GetTextExtentPoint32A(c.dc, "a&b", 3, &ab);
    EXPECT_EQ(amp.right, ab.cx);
    RECT np{0, 0, 0, 0};
    DrawTextA(c.dc, "&File", -1, &np, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    // With DT_NOPREFIX the ampersand is ordinary text and widens the result.
    EXPECT_GT(np.right, plain.cx);
    // Prefix only: just the underline of "F".
    RECT box{0, 0, 100, 30};
    SetBkMode(c.dc, TRANSPARENT);
    DrawTextA(c.dc, "&File", -1, &box, DT_SINGLELINE | DT_PREFIXONLY);
    SIZE fw;
    GetTextExtentPoint32A(c.dc, "F", 1, &fw);
    RECT k = ink(c, kBlack);
    EXPECT_EQ(k.left, 0);
    EXPECT_EQ(k.right, fw.cx);
    // A height of one row shows that only the line was drawn and no part of the glyph.
    EXPECT_EQ(k.bottom - k.top, 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(DrawText, EndEllipsisFitsTheRectangle) {
    Canvas c(200, 30);
    HFONT f = make_font(-14, "Arial");
    SelectObject(c.dc, f);
    SetTextColor(c.dc, kRed);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 60, 30};
    // The caption is shortened until it fits in 60 pixels together with the dots.
    DrawTextA(c.dc, "A rather long caption", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    RECT k = ink(c, kRed);
    EXPECT_LE(k.right, 60);
    // The last dot of "..." sits near the right end: there is ink in the last dot's width.
    SIZE dots;
    GetTextExtentPoint32A(c.dc, "...", 3, &dots);
    // This lower bound catches a caption that was cut much shorter than necessary.
    EXPECT_GT(k.right, 60 - dots.cx);
    RECT calc{0, 0, 60, 0};
    DrawTextA(c.dc, "A rather long caption", -1, &calc,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    // Measuring has to report the shortened text, not the width of the full caption.
    EXPECT_LE(calc.right, 60);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(DrawText, ClipsToItsRectangleUnlessNoClip) {
    Canvas c(100, 30);
    HFONT f = make_font(-20, "Arial");
    SelectObject(c.dc, f);
    SetTextColor(c.dc, kRed);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 15, 30};
    // Four Ms at this size run well past x 15, so the two calls differ only in whether the
    // rectangle cuts them.
    DrawTextA(c.dc, "MMMM", -1, &r, DT_SINGLELINE);
    EXPECT_LE(ink(c, kRed).right, 15);
    c.clear(kWhite);
    DrawTextA(c.dc, "MMMM", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(ink(c, kRed).right, 15);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextOut, AbsurdHeightsAreCapped) {
    Canvas c(20, 20);
    HFONT f = make_font(-100000000, "Arial");
    SelectObject(c.dc, f);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    // The em, which is the height less the internal leading, is held to 2048 pixels however large
    // the request, and drawing with such a font must still succeed.
    EXPECT_LE(tm.tmHeight - tm.tmInternalLeading, 2048);
    EXPECT_TRUE(TextOutA(c.dc, 0, 0, "W", 1));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextOut, EscapementRotatesTheText) {
    Canvas c(100, 100);
    // Angles are in tenths of a degree, counterclockwise, so 900 turns the text to run upwards.
    // Escapement and orientation are given the same value so that the line and its characters turn
    // together.
    HFONT up = CreateFontA(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(c.dc, up);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kRed);
    SetTextAlign(c.dc, TA_BASELINE);
    SIZE sz;
    // The extent is measured along the run and ignores the rotation, so sz.cx becomes the height
    // on the canvas.
    GetTextExtentPoint32A(c.dc, "HHHH", 4, &sz);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    EXPECT_TRUE(TextOutA(c.dc, 50, 80, "HHHH", 4));
    RECT k = ink(c, kRed);
    // Upwards from (50, 80): the run is tall and narrow, left of the baseline.
    EXPECT_GT(k.bottom - k.top, k.right - k.left);
    // The run goes from y 80 up to 80 - sz.cx, and its ascent reaches left from x 50. The extra
    // pixel on each bound allows for rounding in the rotation.
    EXPECT_LE(k.bottom, 81);
    EXPECT_GE(k.top, 80 - sz.cx - 1);
    EXPECT_LE(k.right, 51);
    EXPECT_GE(k.left, 50 - tm.tmAscent - 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(up);
}

TEST(TextOut, MappingModeScalesTheFont) {
    Canvas c(50, 50);
    HFONT f = make_font(-10, "Arial");
    SelectObject(c.dc, f);
    SIZE s1;
    GetTextExtentPoint32A(c.dc, "H", 1, &s1);
    TEXTMETRICA t1;
    GetTextMetricsA(c.dc, &t1);
    // The mode comes first, because the extents can only be changed in a mode that lets them be
    // set. Window 1 to viewport 2 then gives two device pixels for each logical unit.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 2, 2, nullptr);
    TEXTMETRICA t2;
    GetTextMetricsA(c.dc, &t2);
    // The em is 20 device pixels, 10 logical units again.
    EXPECT_NEAR(t2.tmHeight - t2.tmInternalLeading, 10, 1);
    SIZE s2;
    GetTextExtentPoint32A(c.dc, "H", 1, &s2);
    // Extents come back in logical units, so doubling the scale leaves the width about the same;
    // rounding to device pixels explains the tolerance of 1.
    EXPECT_NEAR(s2.cx, s1.cx, 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

} // namespace

namespace {

TEST(TextOut, UpdateCpAndExplicitAdvances) {
    Canvas c(100, 30);
    HFONT f = make_font(-12, "Arial");
    SelectObject(c.dc, f);
    SIZE ab;
    GetTextExtentPoint32A(c.dc, "AB", 2, &ab);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 5, 2, nullptr);
    // Under TA_UPDATECP the 0, 0 passed here is ignored: drawing starts at the current position
    // (5, 2), which then moves on by the text width.
    TextOutA(c.dc, 0, 0, "AB", 2);
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 5 + ab.cx);
    EXPECT_EQ(p.y, 2);
    // This also drops TA_UPDATECP; otherwise the next call would ignore its own coordinates and
    // continue from the current position.
    SetTextAlign(c.dc, TA_TOP | TA_LEFT);
    // With advances of 20, the second character starts 20 pixels on.
    c.clear(kWhite);
    SetTextColor(c.dc, kRed);
    SetBkMode(c.dc, TRANSPARENT);
    int dx[2] = {20, 20};
    ExtTextOutA(c.dc, 0, 0, 0, nullptr, "ll", 2, dx);
    EXPECT_GT(c.count(kRed, 0, 0, 10, 30), 0);
    EXPECT_GT(c.count(kRed, 20, 0, 30, 30), 0);
    // An "l" is narrower than 10 pixels at this size, so the gap up to the second start at 20 must
    // stay empty.
    EXPECT_EQ(c.count(kRed, 10, 0, 20, 30), 0);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

} // namespace

namespace {

TEST(TextMetrics, ExtentExPointCountsWhatFits) {
    Canvas c(10, 10);
    HFONT f = make_font(-12, "Courier New");
    SelectObject(c.dc, f);
    SIZE one;
    GetTextExtentPoint32A(c.dc, "x", 1, &one);
    int fit = -1, dx[5];
    SIZE all;
    // The limit equals three characters exactly, so a prefix that just fits must count. The
    // advances are running totals, and they and the size cover all five characters, not only those
    // that fit.
    ASSERT_TRUE(GetTextExtentExPointA(c.dc, "abcde", 5, 3 * one.cx, &fit, dx, &all));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[0], one.cx);
    EXPECT_EQ(dx[4], 5 * one.cx);
    EXPECT_EQ(all.cx, 5 * one.cx);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(DrawText, TabsExpandToStops) {
    Canvas c(10, 10);
    HFONT f = make_font(-12, "Courier New");
    SelectObject(c.dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    RECT r{0, 0, 0, 0};
    DrawTextA(c.dc, "a\tb", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    SIZE b;
    GetTextExtentPoint32A(c.dc, "b", 1, &b);
    // Default stops are 8 average widths apart: "a" fills column 0, the tab moves to column 8, and
    // "b" adds its own width.
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + b.cx);
    // DT_TABSTOP takes the tab size from bits 8 to 15 (so DT_CALCRECT cannot go with it).
    Canvas w(100, 20);
    SelectObject(w.dc, f);
    SetTextColor(w.dc, kRed);
    SetBkMode(w.dc, TRANSPARENT);
    RECT box{0, 0, 100, 20};
    // The value 4 << 8 sets a stop every 4 average widths. It is 0x400, the same bit as
    // DT_CALCRECT, so the result is checked by its ink and not by measuring.
    DrawTextA(w.dc, "a\tl", -1, &box, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    SIZE a;
    GetTextExtentPoint32A(w.dc, "a", 1, &a);
    // The pixel added after "a" leaves room for ink at its right edge; from there to column 4
    // nothing may be drawn.
    EXPECT_EQ(w.count(kRed, a.cx + 1, 0, 4 * tm.tmAveCharWidth, 20), 0);
    EXPECT_GT(w.count(kRed, 4 * tm.tmAveCharWidth, 0, 4 * tm.tmAveCharWidth + b.cx, 20), 0);
    // The font is selected into both DCs, so both must let go of it before the deletion.
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

} // namespace

namespace {

TEST(TextMetrics, ManySizesComeAndGo) {
    Canvas c(10, 10);
    int last = 0;
    // Makes, uses and deletes 300 fonts with ems from 6 to 305, odd ones in Arial and even ones in
    // Times New Roman.
    for (int h = 6; h < 306; ++h) {
        HFONT f = make_font(-h, (h & 1) ? "Arial" : "Times New Roman");
        SelectObject(c.dc, f);
        SIZE s;
        ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "M", 1, &s));
        if (h & 1) {
            // Only Arial widths are compared, since the two faces differ. They may repeat from one
            // size to the next but must not shrink.
            EXPECT_GE(s.cx, last) << h;
            last = s.cx;
        }
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

} // namespace

namespace {

TEST(TextRecorder, NotesEachTextCallWithItsPlaceAndColours) {
    Canvas c(50, 20);
    // The record is shared by the whole program, not kept per DC, so calls left by earlier tests
    // must go first.
    clear_recorded_text_calls();
    TextOutA(c.dc, 1, 2, "before", 6);
    EXPECT_TRUE(recorded_text_calls().empty()) << "off at start";
    record_text_calls(true);
    SetTextColor(c.dc, kRed);
    // The escape \xe9 is a single byte, so the count is 4, and the record must keep that byte
    // unchanged.
    TextOutA(c.dc, 3, 4, "Caf\xe9", 4);
    RECT r{0, 0, 50, 20};
    ExtTextOutA(c.dc, 5, 6, ETO_CLIPPED, &r, "ext", 3, nullptr);
    DrawTextA(c.dc, "&Ok", -1, &r, DT_CENTER | DT_SINGLELINE);
    // Switching off stops new entries but keeps those already made, so they can still be read
    // below.
    record_text_calls(false);
    TextOutA(c.dc, 1, 2, "after", 5);
    const auto& calls = recorded_text_calls();
    // DrawTextA must give one entry of its own and none for the text output it does internally;
    // "before" and "after" fall outside the recorded span.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, TextCall::TextOut);
    EXPECT_EQ(calls[0].text, "Caf\xe9");
    EXPECT_EQ(calls[0].at.x, 3);
    EXPECT_EQ(calls[0].text_color, kRed);
    EXPECT_EQ(calls[1].kind, TextCall::ExtTextOut);
    EXPECT_EQ(calls[1].flags, ETO_CLIPPED);
    EXPECT_EQ(calls[1].rect.right, 50);
    EXPECT_EQ(calls[2].kind, TextCall::DrawText);
    // The text is kept as passed, with its prefix mark, not as it appears on the canvas.
    EXPECT_EQ(calls[2].text, "&Ok");
    EXPECT_EQ(calls[2].flags, DT_CENTER | DT_SINGLELINE);
    EXPECT_EQ(calls[2].dc, c.dc);
    clear_recorded_text_calls();
    EXPECT_TRUE(recorded_text_calls().empty());
}

} // namespace
