// Graphic strings: the parse and extraction table, colour syntax, measuring
// against the parts' own extents, and pixel probes of drawn strings.
#include "support/gdi_canvas.h"

#include "drawing/gdi_utils.h"
#include "foundation/messages.h"
#include "lists/graphic_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace qx;
using gdi_test::Canvas;

// Feeds escape-coded strings to GST_nInterprete and checks three things: the extracted text or
// error message, the measured extent, and the pixels left on a canvas. The calls go through
// interpret(), which returns the result, the message id and the rewritten text together. The parse
// table needs no real drawing surface, whereas the measuring and drawing tests use Surface, whose
// font and context stay the same from one call to the next. The two control characters are
// separate strings because a hexadecimal escape takes in the hex digits that follow it: in one
// literal, the B of an image command would become part of the character code.
const std::string E(1, '\x1b'), RS(1, '\x1e');

struct Outcome {
    std::int32_t result;
    std::uint32_t message; // last message id, 0 none
    std::string text;      // the text after the call
};

// Runs one string and gathers what the call leaves behind. With no context given, a temporary one
// of 200 by 40 is used; with one given, changes such as the shift remain in it for the caller's
// next call.
Outcome interpret(const std::string& text, std::uint16_t mode, GSTCONTEXTE* ctx = nullptr) {
    GSTCONTEXTE local{};
    local.rect = {0, 0, 200, 40};
    local.back_colour = kGstTransparent;
    if (!ctx) ctx = &local;
    // Clears the last message, so that the id read afterwards can only come from this call.
    MSG_nSetDernier("", 0);
    std::string buf = text;
    // The interpreter gets a writable copy because the extracting modes put their answer back into
    // the same buffer. Reading it through c_str() stops at the first zero, which drops what
    // remains of a longer input.
    buf.push_back('\0');
    const std::int32_t r = GST_nInterprete(nullptr, ctx, buf.data(), mode);
    // Releases only the temporary context's cache; a context passed in keeps its own, and its
    // owner must free it.
    GST_vLibereCache(&local);
    return {r, MSG_nGetDernierId(), std::string(buf.c_str())};
}

// Leaving out empty means the text is not compared, which suits the modes that measure, draw or
// release.
struct Case {
    const char* what;
    std::string text;
    std::uint16_t mode;
    std::int32_t result; // 0: any extent
    std::uint32_t message;
    std::optional<std::string> out; // modes 3 and 7: the extracted text
};

// Mode 7 extracts the displayed text and mode 3 the value: from a, hidden b, c, the first gives
// "ac" and the second "b". Mode 2 measures, 1 draws and 4 releases. An error returns -1 with a
// message id, while -3 marks a shift command and carries no message. Several rows sit on both
// sides of a limit: cursor 3275 passes and 3276 fails, 600 characters pass and 601 fail. In X12345
// four digits are read, so the 5 is left as text.
TEST(GraphicString, ParseAndExtractTable) {
    const Case cases[] = {
        {"plain text", "plain", 7, 0, 0, "plain"},
        {"colour commands", E + "TRred" + E + "FT more", 7, 0, 0, "red more"},
        {"value mark opens and closes", "a " + E + "Vword" + E + "V tail", 7, 0, 0, "word"},
        {"hidden section is the value", "a" + E + "Kb" + E + "Kc", 3, 0, 0, "b"},
        {"value sections joined by tabs", E + "Kx" + E + "K-" + E + "Ky", 3, 0, 0, "x\ty"},
        {"hidden section skipped in plain text", "a" + E + "Kb" + E + "Kc", 7, 0, 0, "ac"},
        {"mnemonic removed", "&File", 7, 0, 0, "File"},
        {"double ampersand", "a&&b", 7, 0, 0, "a&b"},
        {"quoted escape", "a\x1f" + E + "b", 7, 0, 0, "a" + E + "b"},
        {"cursor command separates", "a" + E + "X10b", 7, 0, 0, "a" + E + "b"},
        {"fifth cursor digit is text", E + "X12345", 7, 0, 0, "5"},
        {"slot image as numbers", "x" + E + "B2[3]y", 7, 0, 0, "x" + E + "2,3" + E + "y"},
        {"empty component index is 1", E + "B2[]", 7, 0, 0, "2,1"},
        {"image file name", E + "BN a.png []z", 7, 0, 0, "a.png" + E + "z"},
        {"frame text extracted", "a" + E + "CD(" + RS + "in" + RS + ")b", 7, 0, 0, "ain" + E + "b"},
        {"raw tail", "a" + E + "Wb" + E + "Q", 7, 0, 0, "a" + E + "Wb" + E + "Q"},
        {"cursor 3276", E + "X3276 ", 2, -1, 114, std::nullopt},
        {"cursor 3275", E + "X3275 ", 2, 0, 0, std::nullopt},
        {"cursor without digit", E + "Xa", 2, -1, 134, std::nullopt},
        {"unknown command", E + "Q", 2, -1, 119, std::nullopt},
        {"image slot 0", E + "B0[1]", 2, -1, 119, std::nullopt},
        {"image slot not loaded", E + "B3[1]", 2, -1, 122, std::nullopt},
        {"image without bracket", E + "B3x", 2, -1, 137, std::nullopt},
        {"image index not numeric", E + "B3[x]", 2, -1, 135, std::nullopt},
        {"nested frame", E + "C(" + RS + "a" + E + "C(" + RS + ")", 2, -1, 115, std::nullopt},
        {"bad frame letter", E + "CZ(" + RS + "a" + RS + ")", 2, -1, 116, std::nullopt},
        {"five frame numbers", E + "C(" + RS + "a" + RS + "1,2,3,4,5)", 2, -1, 116, std::nullopt},
        {"frame offsets with H, L and marks", E + "M3" + E + "C(" + RS + "a" + RS + E + "N3," + E + "H," + E + "L)", 2, 0, 0, std::nullopt},
        {"rectangle of four numbers", E + "R(1,2,3,4)", 2, 0, 0, std::nullopt},
        {"rectangle of three numbers", E + "R(1,2,3)", 2, -1, 125, std::nullopt},
        {"line with two colours", E + "D(1,2,3,4,R,B)", 2, -1, 133, std::nullopt},
        {"rectangle with two colours", E + "R(,,,,R,B)", 2, 0, 0, std::nullopt},
        {"figure without parenthesis", E + "Ex", 2, -1, 127, std::nullopt},
        {"figure place not a number", E + "E(1,x,3,4)", 2, -1, 126, std::nullopt},
        {"bad fill colour", E + "R(1,2,3,4,z)", 2, -1, 120, std::nullopt},
        {"unfinished figure dropped", "a" + E + "R(1,2", 2, 0, 0, std::nullopt},
        {"unfinished frame dropped", "a" + E + "C(" + RS + "b" + RS + "1,2", 2, 0, 0, std::nullopt},
        {"escape alone at the end", "abc" + E, 2, -1, 129, std::nullopt},
        {"mark without digit", E + "M", 2, -1, 129, std::nullopt},
        {"bad background colour", E + "Fz", 2, -1, 120, std::nullopt},
        {"bad text colour", E + "Tz", 2, -1, 121, std::nullopt},
        {"window slot 0", E + E + "B0x[1][1]", 2, -1, 130, std::nullopt},
        {"no component rows", E + E + "B1x[0][3]", 2, -1, 131, std::nullopt},
        {"no component columns", E + E + "B1x[2][0]", 2, -1, 118, std::nullopt},
        {"window slot image that does not load", E + E + "B1 pic.png [2][3]", 2, -1, 117, std::nullopt},
        {"horizontal shift", E + E + "X+5", 2, -3, 0, std::nullopt},
        {"image file that does not load", E + "BNpic.png[]", 2, -1, 117, std::nullopt},
        {"image file without closing bracket", E + "BNpic.png[x", 2, -1, 124, std::nullopt},
        {"image file never loaded, drawn", E + "BNpic.png[]", 1, -1, 128, std::nullopt},
        {"image file never loaded, released", E + "BNpic.png[]", 4, -1, 128, std::nullopt},
        {"600 characters", std::string(600, 'a'), 2, 0, 0, std::nullopt},
        {"601 characters", std::string(601, 'a'), 2, -1, 132, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = interpret(c.text, c.mode);
        if (c.result == 0) {
            EXPECT_GE(r.result, 0);
        } else {
            EXPECT_EQ(r.result, c.result);
        }
        // Also compared when 0 is expected, so a call that succeeds but leaves a message behind
        // fails here.
        EXPECT_EQ(r.message, c.message);
        if (c.out) {
            EXPECT_EQ(r.text, *c.out);
        }
    }
}

// A sign makes the number relative: 7 + 5 = 12. The letter A before the sign makes it absolute, so
// XA-5 gives -5 and not 7, and a number without a sign is absolute as well. The same context is
// reused, so each step starts from the previous shift.
TEST(GraphicString, HorizontalShiftIsAbsoluteOrAdded) {
    GSTCONTEXTE ctx{};
    ctx.shift = 7;
    EXPECT_EQ(interpret(E + E + "X+5", 2, &ctx).result, -3);
    EXPECT_EQ(ctx.shift, 12);
    EXPECT_EQ(interpret(E + E + "XA-5", 2, &ctx).result, -3);
    EXPECT_EQ(ctx.shift, -5);
    EXPECT_EQ(interpret(E + E + "X9", 2, &ctx).result, -3);
    EXPECT_EQ(ctx.shift, 9);
}

// A COLORREF keeps red in its low byte, so RVB(1,2,3) is 0x00030201. Components keep their low
// eight bits: 256 becomes 0. Lower-case letters give the darker shade. Answer 2 means the colour
// was left empty, and the comma is not consumed. An upper-case RVB with a wrong number of
// components is refused outright, but "rvb(1,2,3)" is read as the single letter r, with one
// character consumed.
TEST(GraphicString, ColourSyntax) {
    struct {
        const char* text;
        int answer;
        win::COLORREF colour;
        int read;
    } cases[] = {
        {"R", 1, 0x000000FF, 1},
        {"  B", 1, 0x00FF0000, 3},
        {"b", 1, 0x00800000, 1},
        {"T", 1, kGstTransparent, 1},
        {"S", 1, kGstSysteme, 1},
        {"RVB(1,2,3)x", 1, 0x00030201, 10},
        {"RGB ( 256 , 1 , 2 )", 1, 0x00020100, 19},
        {" ,R", 2, 0, 1},
        {"RVB(1,2)", 0, 0, 0},
        {"RVB(1,2,3,4)", 0, 0, 0},
        {"rvb(1,2,3)", 1, 0x00000080, 1}, // the letter r
        {"z", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        win::COLORREF colour = 0;
        // Starts at a value no successful read can give, so a count that was never written is
        // noticed.
        int read = -1;
        EXPECT_EQ(GST_nLitCouleur(c.text, &colour, &read), c.answer);
        // The colour is checked only when one was read; the count is also checked for the empty
        // colour of answer 2.
        if (c.answer == 1) {
            EXPECT_EQ(colour, c.colour);
        }
        if (c.answer != 0) {
            EXPECT_EQ(read, c.read);
        }
    }
}

// A canvas with a font, and the drawing context of its whole surface.
struct Surface {
    // Declared first, so it is built before the constructor body uses its device context and
    // destroyed after the destructor body has finished with it.
    Canvas canvas{160, 30, gdi_test::kWhite};
    win::HFONT font;
    // The font the canvas had before, needed to take ours out of the device context again.
    win::HGDIOBJ old;
    GSTCONTEXTE ctx{};
    Surface() {
        win::LOGFONTA lf{};
        lf.lfHeight = 16;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        font = win::CreateFontIndirectA(&lf);
        old = win::SelectObject(canvas.dc, font);
        ctx.dc = canvas.dc;
        ctx.rect = {0, 0, canvas.w, canvas.h};
        ctx.text_colour = gdi_test::kBlack;
        ctx.back_colour = kGstTransparent;
    }
    // The old font is selected back first, because a GDI object should not be deleted while a
    // device context still holds it. The cache is freed here since interpret() does not do it for
    // a context it was handed.
    ~Surface() {
        win::SelectObject(canvas.dc, old);
        win::DeleteObject(font);
        GST_vLibereCache(&ctx);
    }
    // Measures with the same device context and font as the interpreter, so the tests hold
    // whatever the font's real metrics are.
    int width(const char* text) const {
        std::uint16_t w = 0, h = 0;
        GDI_TailleTexte(canvas.dc, text, -1, &w, &h);
        return w;
    }
    std::int32_t run(const std::string& text, std::uint16_t mode) { return interpret(text, mode, &ctx).result; }
};

// The result packs the width in the low 16 bits and the height in the high 16. Framed text adds
// its own width, and a cursor move counts too: X10 before "abc" gives 10 plus the width of "abc",
// and Y5 adds 5 to the height.
TEST(GraphicString, MeasuredWidthIsTheSumOfItsParts) {
    Surface s;
    const int abc = s.width("abc"), de = s.width("de");
    ASSERT_GT(abc, 0);
    EXPECT_EQ(s.run("abc", 2) & 0xFFFF, abc);
    EXPECT_EQ(s.run("abc" + E + "C(" + RS + "de" + RS + ")", 2) & 0xFFFF, abc + de);
    EXPECT_EQ(s.run(E + "X10" + "abc", 2) & 0xFFFF, 10 + abc);
    std::uint16_t w = 0, h = 0;
    // The reference height comes from a text with accents and a descender, and the plain "abc"
    // must report the same one: a line's height does not depend on its letters.
    GDI_TailleTexte(s.canvas.dc, "Ep\xe9W\xfc", 5, &w, &h);
    EXPECT_EQ(s.run("abc", 2) >> 16, h);
    EXPECT_EQ(s.run(E + "Y5abc", 2) >> 16, 5 + h);
}

// The context's own text colour is black, so the absence of black pixels shows that the colour
// command replaced it for the whole run.
TEST(GraphicString, DrawnColoursAndBackgrounds) {
    Surface s;
    ASSERT_GE(s.run(E + "TR" + "WWW", 1), 0);
    const int w = s.width("WWW");
    EXPECT_GT(s.canvas.count(gdi_test::kRed, 0, 0, w, s.canvas.h), 0);
    EXPECT_EQ(s.canvas.count(gdi_test::kBlack), 0);
    // A transparent background leaves the pixels around the glyphs.
    EXPECT_GT(s.canvas.count(gdi_test::kWhite, 0, 0, w, 10), 0);

    // The canvas keeps its pixels between runs; without clearing, red from the first string would
    // remain under the second.
    s.canvas.clear(gdi_test::kWhite);
    ASSERT_GE(s.run(E + "TN" + E + "FV" + "ii", 1), 0);
    const int ii = s.width("ii");
    EXPECT_GT(s.canvas.count(gdi_test::kGreen, 0, 0, ii, 10), 0);
    EXPECT_EQ(s.canvas.at(ii + 5, 2), gdi_test::kWhite); // past the run's clip box
}

// Comparing with the full pixel count (160 * 30 = 4800) catches a stray mark anywhere, not only
// where the text would have been.
TEST(GraphicString, HiddenSectionIsNotDrawn) {
    Surface s;
    ASSERT_GE(s.run(E + "KWWW" + E + "K", 1), 0);
    EXPECT_EQ(s.canvas.count(gdi_test::kWhite), s.canvas.w * s.canvas.h);
}

// The probes are inside the figure at (6,6), on its left edge at (2,6) and beyond its right edge
// at (20,6).
TEST(GraphicString, RectangleFigureAndRightAlignedFrame) {
    Surface s;
    ASSERT_GE(s.run(E + "TB" + E + "FR" + E + "R(2,2,12,12)", 1), 0);
    EXPECT_EQ(s.canvas.at(6, 6), gdi_test::kRed);  // filled with the background colour
    EXPECT_EQ(s.canvas.at(2, 6), gdi_test::kBlue); // outlined with the text colour
    EXPECT_EQ(s.canvas.at(20, 6), gdi_test::kWhite);

    s.canvas.clear(gdi_test::kWhite);
    ASSERT_GE(s.run(E + "CD(" + RS + "WW" + RS + ")", 1), 0);
    const int ww = s.width("WW");
    // The framed text must end at the right edge, so its ink may lie only in the last ww columns;
    // the next check makes sure there is some ink there.
    EXPECT_EQ(s.canvas.count(gdi_test::kBlack, 0, 0, s.canvas.w - ww, s.canvas.h), 0);
    EXPECT_GT(s.canvas.count(gdi_test::kBlack, s.canvas.w - ww, 0, s.canvas.w, s.canvas.h), 0);
}

// The letter l suits this test because it has no descender and so leaves the last row of its cell
// almost free for the underline.
TEST(GraphicString, MnemonicIsUnderlined) {
    Surface s;
    std::uint16_t w = 0, h = 0;
    GDI_TailleTexte(s.canvas.dc, "l", 1, &w, &h);
    ASSERT_GE(s.run("&l", 1), 0);
    // The underline spans the character's width less one, on its last row.
    EXPECT_GE(s.canvas.count(gdi_test::kBlack, 0, h - 1, w, h), w - 1);
    s.canvas.clear(gdi_test::kWhite);
    ASSERT_GE(s.run("l", 1), 0);
    // Draws the same letter without the mnemonic as a control: if its own pixels could fill the
    // row, the first count would prove nothing.
    EXPECT_LT(s.canvas.count(gdi_test::kBlack, 0, h - 1, w, h), w - 1);
}

} // namespace
