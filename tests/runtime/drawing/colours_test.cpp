// Colour records and their readers, the field colour block, CCouleur with
// its special values, and the greyed-text colour.
#include "drawing_kit.h"

using namespace drawing_test;

namespace {

using Colours = Drawing;

// Checks how colours are resolved, from raw records up to the GDI objects made of them. The tests
// build inputs, mostly in case tables, and compare the resolved RGB or the created pen or brush
// read back through GetObjectA. A record is six bytes: the RGB in 0 to 3, a system colour index
// plus one in byte 4, and the defined flag in byte 5. Tests that change a system colour rely on
// the Drawing fixture, which resets the colours and the caches around each test.
qx::COULEURCHAMP record(win::COLORREF rgb, std::uint8_t index, std::uint8_t defined) {
    qx::COULEURCHAMP c{};
    bytes::put_u32(c.b, 0, rgb);
    c.b[4] = index;
    c.b[5] = defined;
    return c;
}

TEST_F(Colours, ARecordReadsItsSystemColourWhenItsIndexByteIsSet) {
    struct Case {
        win::COLORREF rgb;
        std::uint8_t index, defined;
        win::COLORREF expected;
    };
    // The index byte holds the system index plus one, so 0 can mean "use the RGB": 6 reads
    // COLOR_WINDOW (5) and 1 reads COLOR_SCROLLBAR (0). Rows with an index carry an RGB that
    // differs from the expected colour, so a reader that ignored the index would fail.
    const Case cases[] = {
        {gdi_test::kRed, 0, 1, gdi_test::kRed},
        // The readers leave the defined byte to their callers.
        {gdi_test::kRed, 0, 0, gdi_test::kRed},
        {gdi_test::kRed, 0, 2, gdi_test::kRed},
        // Index byte 6: the window background, whatever the RGB says.
        {gdi_test::kRed, 6, 1, kWindow},
        {0, 6, 0, kWindow},
        {gdi_test::kBlue, win::COLOR_BTNSHADOW + 1, 1, kShadow},
        {gdi_test::kBlue, win::COLOR_3DDKSHADOW + 1, 1, kFrame},
        {gdi_test::kBlue, 1, 1, win::GetSysColor(win::COLOR_SCROLLBAR)},
    };
    for (const Case& c : cases) {
        const qx::COULEURCHAMP r = record(c.rgb, c.index, c.defined);
        EXPECT_EQ(qx::GDI_dwGetCouleur(&r), c.expected) << int(c.index) << "/" << c.rgb;
        EXPECT_EQ(qx::GDI_dwGetCouleurBis(&r), c.expected);
    }
    // The colour follows the system's when it changes.
    const int index = win::COLOR_WINDOW;
    const win::COLORREF green = gdi_test::kGreen;
    win::set_sys_colors(1, &index, &green);
    // The record's own RGB is 0, so green can only come from a fresh lookup of system colour 6 - 1
    // = 5, not from the record or an earlier value.
    const qx::COULEURCHAMP window = record(0, 6, 1);
    EXPECT_EQ(qx::GDI_dwGetCouleur(&window), gdi_test::kGreen);
}

TEST_F(Colours, GreyedTextAvoidsTheBackgroundColour) {
    struct Case {
        win::COLORREF grey_text, background, expected;
    };
    // The system's grey is kept unless it equals the background exactly. On a clash the answer is
    // 0xC0C0C0, or 0x808080 when the background is itself 0xC0C0C0. The 0x123456 row shows that
    // the test is for equality, not for greyness.
    const Case cases[] = {
        {0x808080, 0xFFFFFF, 0x808080}, // the system's grey on another background
        {0x808080, 0x808080, 0xC0C0C0}, // grey on grey: light grey instead
        {0xC0C0C0, 0xC0C0C0, 0x808080}, // light grey on light grey: dark grey
        {0x123456, 0x123456, 0xC0C0C0},
        {0xC0C0C0, 0x808080, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        const int index = win::COLOR_GRAYTEXT;
        // The system grey must be replaced before each call, because the function takes only the
        // background and looks the grey up itself.
        win::set_sys_colors(1, &index, &c.grey_text);
        EXPECT_EQ(qx::GDI_dwCouleurGrisee(c.background), c.expected)
            << std::hex << c.grey_text << " on " << c.background;
    }
}

TEST_F(Colours, CCouleurResolvesItsSpecialValues) {
    struct Case {
        std::uint32_t value;
        win::COLORREF expected;
        bool transparent;
    };
    // Top bytes F1 to F4 stand for system colours. 0xFF000000 and 0xFBADC0DE both resolve to
    // 0xFFFFFFFF, but only the first is transparent, so the RGB alone can't tell "none" from
    // "unset". 0xF5000000 comes back unchanged: a high top byte is not enough to be special.
    const Case cases[] = {
        {0xF1000000, kHighlight, false},
        {0xF2000000, kFace, false},
        {0xF3000000, kShadow, false},
        {0xF4000000, win::GetSysColor(win::COLOR_BTNTEXT), false},
        {0xFF000000, 0xFFFFFFFF, true},
        {0xFBADC0DE, 0xFFFFFFFF, false},
        {0x00123456, 0x00123456, false},
        {0xF5000000, 0xF5000000, false},
    };
    for (const Case& c : cases) {
        const qx::CCouleur colour(c.value);
        EXPECT_EQ(colour.dwGetRGB(), c.expected) << std::hex << c.value;
        EXPECT_EQ(bool(colour.bTransparente()), c.transparent) << std::hex << c.value;
    }
    // A default-constructed colour holds the unset marker. valeur() returns the stored value as it
    // is, while dwGetRGB() resolves it.
    EXPECT_EQ(qx::CCouleur().valeur(), 0xFBADC0DEu);
    EXPECT_EQ(qx::CCouleur().dwGetRGB(), 0xFFFFFFFFu);
    // Red goes in the low byte, as in a COLORREF: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
    EXPECT_EQ(qx::CCouleur(0x12, 0x34, 0x56).valeur(), 0x563412u);
}

TEST_F(Colours, TheElevenSharedColourValues) {
    EXPECT_EQ(qx::COULEUR_Noir().valeur(), 0u);
    EXPECT_EQ(qx::COULEUR_Rouge().valeur(), 0x0000FFu);
    EXPECT_EQ(qx::COULEUR_Vert().valeur(), 0x00FF00u);
    EXPECT_EQ(qx::COULEUR_Bleu().valeur(), 0xFF0000u);
    EXPECT_EQ(qx::COULEUR_Magenta().valeur(), 0xFF00FFu);
    EXPECT_EQ(qx::COULEUR_Blanc().valeur(), 0xFFFFFFu);
    // These three name system colours, so they are compared after resolving; the plain colours
    // above are compared by their stored value.
    EXPECT_EQ(qx::COULEUR_Surbrillance().dwGetRGB(), kHighlight);
    EXPECT_EQ(qx::COULEUR_Face().dwGetRGB(), kFace);
    EXPECT_EQ(qx::COULEUR_Ombre().dwGetRGB(), kShadow);
    EXPECT_EQ(qx::COULEUR_TexteBouton().valeur(), 0xF4000000u);
    EXPECT_TRUE(qx::COULEUR_Aucune().bTransparente());
}

TEST_F(Colours, NoneGivesTheStockNullPenAndBrush) {
    const qx::CCouleur none(qx::CCouleur::kAucune);
    const win::HPEN null_pen = none.hCreeCrayon(int(win::PS_SOLID), 1);
    EXPECT_EQ(null_pen, win::GetStockObject(win::NULL_PEN));
    EXPECT_EQ(none.hCreePinceau(), win::GetStockObject(win::NULL_BRUSH));

    const win::HPEN pen = qx::COULEUR_Ombre().hCreeCrayon(int(win::PS_SOLID), 3);
    // This must stop the test on failure, since the code below reads the pen's attributes and
    // deletes it, which is meant for a created pen and not for the stock one.
    ASSERT_NE(pen, null_pen);
    win::LOGPEN lp{};
    ASSERT_GT(win::GetObjectA(pen, sizeof lp, &lp), 0);
    EXPECT_EQ(lp.lopnColor, kShadow);
    // A LOGPEN keeps its width in the x of a POINT; y is not used.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_TRUE(win::DeleteObject(pen));
    const win::HBRUSH brush = qx::COULEUR_Rouge().hCreePinceau();
    win::LOGBRUSH lb{};
    ASSERT_GT(win::GetObjectA(brush, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, gdi_test::kRed);
    EXPECT_TRUE(win::DeleteObject(brush));
}

TEST_F(Colours, ABrushOfARecordIsTheStockNullBrushWhenNoColourIsSet) {
    const win::HBRUSH null_brush = win::GetStockObject(win::NULL_BRUSH);
    // The RGB is red but the defined byte is 0. GDI_dwGetCouleur would still return red for this
    // record; the brush maker is a caller that does look at the byte.
    const qx::COULEURCHAMP undefined = record(gdi_test::kRed, 0, 0);
    EXPECT_EQ(qx::GDI_hCreeBrosse(&undefined), null_brush);
    EXPECT_EQ(qx::GDI_hCreeBrosse(nullptr), null_brush);
    // Deleting the stock brush reports success yet leaves it usable, so callers can release
    // whatever GDI_hCreeBrosse returned without checking which kind it is.
    EXPECT_TRUE(qx::GDI_bSupprimeObjet(null_brush));
    EXPECT_EQ(win::GetObjectType(null_brush), win::OBJ_BRUSH);

    const qx::COULEURCHAMP shadow = record(gdi_test::kRed, win::COLOR_BTNSHADOW + 1, 1);
    const win::HBRUSH b = qx::GDI_hCreeBrosse(&shadow);
    ASSERT_NE(b, null_brush);
    win::LOGBRUSH lb{};
    ASSERT_GT(win::GetObjectA(b, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, win::BS_SOLID);
    EXPECT_EQ(lb.lbColor, kShadow);
    EXPECT_TRUE(qx::GDI_bSupprimeObjet(b));
    // A type of 0 means the handle no longer names an object, so unlike the stock brush this one
    // was really deleted.
    EXPECT_EQ(win::GetObjectType(b), 0u);
}

TEST_F(Colours, AFieldColourBlockHoldsItsBrushUntilReleased) {
    const qx::COULEURCHAMP background = record(0x00336699, 0, 1);
    std::uint8_t text[5];
    put_rgb5(text, gdi_test::kBlue);
    // Has to follow put_rgb5, which clears byte 4. With the index set, the resolved text colour is
    // the button text and not the blue.
    text[4] = win::COLOR_BTNTEXT + 1;

    qx::COULEURBLOC block{};
    qx::GDI_vInitCouleur(&block, &background, text);
    // Bit 1 marks the background as held and bit 2 the text, so 3 means both were set up.
    EXPECT_EQ(block.flags, 3);
    EXPECT_EQ(block.background_value, 0x00336699u);
    ASSERT_EQ(win::GetObjectType(block.brush), win::OBJ_BRUSH);
    win::LOGBRUSH lb{};
    win::GetObjectA(block.brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, 0x00336699u);
    // The block keeps the raw RGB and the index byte next to the resolved value, so blue survives
    // here although text_value is the button text colour.
    EXPECT_EQ(block.text_rgb, gdi_test::kBlue);
    EXPECT_EQ(block.text_system, win::COLOR_BTNTEXT + 1);
    EXPECT_EQ(block.text_value, win::GetSysColor(win::COLOR_BTNTEXT));

    // Copied out of the block so that the object can still be looked up by handle after the
    // release.
    const win::HBRUSH brush = block.brush;
    // The second argument selects the parts to release: 3 without bit 2 leaves 1, and the brush
    // lives on because it belongs to bit 1.
    qx::GDI_vLibereCouleur(&block, 2);
    EXPECT_EQ(block.flags, 1);
    EXPECT_EQ(win::GetObjectType(brush), win::OBJ_BRUSH);
    qx::GDI_vLibereCouleur(&block, 1);
    EXPECT_EQ(block.flags, 0);
    EXPECT_EQ(win::GetObjectType(brush), 0u);

    // An undefined background holds the stock null brush, never deleted.
    const qx::COULEURCHAMP none = record(0x00336699, 0, 0);
    qx::COULEURBLOC empty{};
    qx::GDI_vInitCouleur(&empty, &none, nullptr);
    // Bit 1 is set even for an undefined background, while the null text pointer leaves bit 2
    // clear. The resolved value is 0, not the record's 0x00336699.
    EXPECT_EQ(empty.flags, 1);
    EXPECT_EQ(empty.background_value, 0u);
    EXPECT_EQ(empty.brush, win::GetStockObject(win::NULL_BRUSH));
    // Releasing both bits is allowed when only one is held.
    qx::GDI_vLibereCouleur(&empty, 3);
    EXPECT_EQ(empty.flags, 0);
    EXPECT_EQ(win::GetObjectType(win::GetStockObject(win::NULL_BRUSH)), win::OBJ_BRUSH);
}

} // namespace
