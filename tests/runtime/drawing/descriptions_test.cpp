// Duplicated font and frame descriptions and their defaults, and the default
// button and message-bar descriptions.
#include "drawing_kit.h"

#include "foundation/memory.h"
#include "layer/arena.h"

#include <cstring>
#include <vector>

using namespace drawing_test;

namespace {

using Descriptions = Drawing;

// A 5-byte colour naming a system colour.
void expect_system(const std::uint8_t* colour, int index, const char* what) {
    // Byte 4 holds the index plus one, since 0 means that the RGB applies. The RGB bytes are not
    // checked, as they don't count once an index is set.
    EXPECT_EQ(colour[4], index + 1) << what;
}

TEST_F(Descriptions, DefaultFontsFollowTheThreeDLook) {
    const win::LOGFONTA on = qx::GDI_PoliceDefaut(win::TRUE);
    EXPECT_EQ(on.lfHeight, 8);
    EXPECT_EQ(on.lfWeight, 300);
    const win::LOGFONTA off = qx::GDI_PoliceDefaut(win::FALSE);
    EXPECT_EQ(off.lfHeight, 10);
    EXPECT_EQ(off.lfWeight, 700);
    // Only the height and the weight depend on the look; both fonts share the fields checked here.
    for (const win::LOGFONTA* lf : {&on, &off}) {
        EXPECT_EQ(lf->lfQuality, 2);
        EXPECT_EQ(lf->lfPitchAndFamily, 0x20);
        EXPECT_STREQ(lf->lfFaceName, "MS Sans Serif");
        EXPECT_EQ(lf->lfWidth, 0);
        EXPECT_EQ(lf->lfCharSet, 0);
    }

    // No instance runs: the 3-D look is on.
    auto* copy = static_cast<std::uint8_t*>(qx::GDI_pDupliqueLogFont(nullptr));
    ASSERT_NE(copy, nullptr);
    // Compares the whole structure, so the bytes after the end of the face name have to match as
    // well.
    EXPECT_EQ(std::memcmp(copy, &on, sizeof on), 0);
    // The pattern is no meaningful font: a given description is copied byte for byte, all 60 bytes
    // of a LOGFONTA, without being interpreted.
    std::vector<std::uint8_t> d(60, 0x5A);
    auto* dup = static_cast<std::uint8_t*>(qx::GDI_pDupliqueLogFont(d.data()));
    EXPECT_EQ(std::memcmp(dup, d.data(), 60), 0);
    // The copies belong to the caller and go back through the runtime's own memory functions.
    qx::MEM_Libere(copy);
    qx::MEM_Libere(dup);
}

TEST_F(Descriptions, DuplicatedFramesAndTheDefaultFrame) {
    std::vector<std::uint8_t> frame(93);
    // With 93 bytes, each one gets a different value, so a shifted or shortened copy can't compare
    // equal.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::uint8_t(i);
    auto* copy = static_cast<std::uint8_t*>(qx::GDI_pDupliqueCadre(frame.data(), nullptr));
    EXPECT_EQ(std::memcmp(copy, frame.data(), 93), 0);

    const qx::COULEURCHAMP red = qx::COULEUR_Rgb(gdi_test::kRed);
    auto* with = static_cast<std::uint8_t*>(qx::GDI_pDupliqueCadre(nullptr, &red));
    std::vector<std::uint8_t> expected(93, 0);
    // Without a source frame the result is all zero except for the six-byte colour record at
    // offset 79, which takes bytes 79 to 84.
    std::memcpy(expected.data() + 79, red.b, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(with, with + 93), expected);

    auto* bare = static_cast<std::uint8_t*>(qx::GDI_pDupliqueCadre(nullptr, nullptr));
    expected.assign(93, 0);
    // Byte 84 = 79 + 5 is the defined flag of that colour. With neither a frame nor a colour
    // given, the default is therefore a defined black, not an undefined colour.
    expected[84] = 1;
    EXPECT_EQ(std::vector<std::uint8_t>(bare, bare + 93), expected);
    for (void* p : {static_cast<void*>(copy), static_cast<void*>(with), static_cast<void*>(bare)})
        qx::MEM_Libere(p);
}

TEST_F(Descriptions, TheDefaultButtonHasInsetsOfItsBorderThickness) {
    // Filled with a non-zero pattern, so that a byte the initialiser fails to write shows up in
    // the checks for zero below.
    std::vector<std::uint8_t> d(qx::kTailleDescBouton, 0xEE);
    // The returned thickness is the bevel width of 2 plus 1 for the outline. The same 3 goes into
    // the four 16-bit insets and is how far the drawn border moves the rectangle's left edge.
    EXPECT_EQ(qx::CHAMP_vInitDescBouton(d.data()), 3);
    for (std::size_t at : {69u, 71u, 73u, 75u})
        EXPECT_EQ(bytes::get_u16(d.data(), at), 3u) << at;
    EXPECT_EQ(bytes::get_u16(d.data(), 81), 8u);
    EXPECT_EQ(d[87], 0);
    EXPECT_EQ(d[95], 0xFF);
    // The border: raised, outlined in the window frame, dotted corners in
    // the window colour, on the button face.
    expect_system(d.data() + 0, win::COLOR_BTNHIGHLIGHT, "light");
    expect_system(d.data() + 5, win::COLOR_BTNSHADOW, "dark");
    // The offsets are those of write_border in the kit: width at 10, style at 12, outline at 13,
    // dots flag at 18, dot colour at 19, background at 24 with its defined flag at 29.
    EXPECT_EQ(bytes::get_i16(d.data(), 10), 2);
    EXPECT_EQ(d[12], 1);
    expect_system(d.data() + 13, win::COLOR_WINDOWFRAME, "outline");
    EXPECT_EQ(d[18], 1);
    expect_system(d.data() + 19, win::COLOR_WINDOW, "dots");
    expect_system(d.data() + 24, win::COLOR_BTNFACE, "background");
    EXPECT_EQ(d[29], 1);
    // Everything else is zero.
    for (std::size_t i = 30; i < d.size(); ++i) {
        // Only the low bytes of the 16-bit fields are skipped. Their high bytes, such as 70 and
        // 82, are still checked, which holds because 3 and 8 fit in one byte.
        if (i == 69 || i == 71 || i == 73 || i == 75 || i == 81 || i == 95) continue;
        EXPECT_EQ(d[i], 0) << i;
    }

    // Drawn, the default border is the rounded raised button.
    const auto* border = reinterpret_cast<const qx::BORDURE*>(d.data());
    // Blue is not a colour of the border, so the white corner dot at (0, 0) can be told from a
    // pixel that was never drawn.
    Canvas c(8, 8, win::RGB(0, 0, 255));
    win::RECT r{0, 0, 8, 8};
    qx::GDI_vBiseauPlein(c.dc, 0, border, nullptr, &r, 0, win::FALSE);
    EXPECT_EQ(c.at(0, 0), kWindow);
    EXPECT_EQ(c.at(1, 0), kFrame);
    EXPECT_EQ(c.at(1, 1), kHighlight);
    // Across the 8 pixels the outline is at x = 7, so the dark bevel begins at x = 6.
    EXPECT_EQ(c.at(6, 1), kShadow);
    // The call shrinks the rectangle to the area inside the border: 0 + 1 for the outline + 2 for
    // the bevel.
    EXPECT_EQ(r.left, 3);
}

TEST_F(Descriptions, TheMessageBarFonts) {
    // Both are left uninitialised, so the function has to fill in each field that is checked.
    win::LOGFONTA a, b;
    EXPECT_TRUE(qx::GDI_bPolicesBarreMessage(&a, &b));
    EXPECT_EQ(a.lfHeight, 18);
    EXPECT_EQ(a.lfWidth, 7);
    EXPECT_EQ(a.lfWeight, 700);
    EXPECT_EQ(a.lfOutPrecision, 1);
    EXPECT_EQ(a.lfClipPrecision, 2);
    EXPECT_EQ(a.lfQuality, 1);
    EXPECT_EQ(a.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(a.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(b.lfHeight, 14);
    EXPECT_EQ(b.lfWidth, 6);
    EXPECT_STREQ(b.lfFaceName, "Helv");
    EXPECT_EQ(b.lfWeight, 700);
    EXPECT_EQ(b.lfItalic + b.lfEscapement + b.lfCharSet, 0);
}

TEST_F(Descriptions, TheDefaultMessageBar) {
    std::vector<std::uint8_t> d(qx::kTailleDescBarreMessage, 0xEE);
    qx::CHAMP_vInitDescBarreMessage(d.data());
    const auto* frame = reinterpret_cast<const qx::CADRE*>(d.data());
    EXPECT_EQ(bytes::get_i16(d.data(), 0), 0);
    EXPECT_EQ(bytes::get_i16(d.data(), 2), 1);
    EXPECT_EQ(bytes::get_i16(d.data(), 4), 0);
    EXPECT_EQ(bytes::get_i16(d.data(), 6), 1);
    // Both borders must be present before their bytes are read at 9 and 55 below.
    ASSERT_TRUE(qx::CADRE_bPresente(frame, 1));
    ASSERT_TRUE(qx::CADRE_bPresente(frame, 2));
    const std::uint8_t* b1 = d.data() + 9;
    const std::uint8_t* b2 = d.data() + 55;
    expect_system(b1 + 0, win::COLOR_BTNHIGHLIGHT, "raised light");
    expect_system(b1 + 5, win::COLOR_BTNSHADOW, "raised dark");
    // The sunken border is the raised one with its light and dark colours exchanged; the remaining
    // fields are the same and are checked together in the loop.
    expect_system(b2 + 0, win::COLOR_BTNSHADOW, "sunken light");
    expect_system(b2 + 5, win::COLOR_BTNHIGHLIGHT, "sunken dark");
    for (const std::uint8_t* b : {b1, b2}) {
        EXPECT_EQ(bytes::get_i16(b, 10), 1);
        EXPECT_EQ(b[12], 0);
        EXPECT_EQ(b[18], 0);
        expect_system(b + 13, win::COLOR_WINDOWFRAME, "outline");
        expect_system(b + 19, win::COLOR_WINDOW, "dots");
        expect_system(b + 24, win::COLOR_BTNFACE, "background");
        EXPECT_EQ(b[29], 1);
    }

    // The font pointer names the instance's "Helv" font.
    const auto* font = win::arena::ptr_as<const win::LOGFONTA>(bytes::get_u32(d.data(), 93));
    ASSERT_NE(font, nullptr);
    // The description holds the address of the shared font as a 32-bit value, not a copy, so the
    // font must outlive it and must not be freed along with it.
    EXPECT_EQ(font, qx::GDI_pPoliceBarreMessage());
    EXPECT_STREQ(font->lfFaceName, "Helv");
    EXPECT_EQ(font->lfHeight, 14);

    // Height: no style bits, border 2 one pixel thick, the font's screen
    // height (a 14-pixel cell without leading, plus 2), the insets 1 and 1.
    EXPECT_EQ(qx::GDI_nHauteurTexteEcran(font), 16);
    // Comes to 20: 2 for the border, 16 for the text and 1 each for the insets stored at offsets 2
    // and 6. A change of font or border changes this number.
    EXPECT_EQ(bytes::get_u16(d.data(), 124), 0 + 2 * 1 + 16 + 1 + 1);

    EXPECT_EQ(bytes::get_u16(d.data(), 126), 3);
    EXPECT_EQ(bytes::get_u16(d.data(), 128), 2); // 3-D look
    EXPECT_EQ(d[132], 0);
    EXPECT_EQ(bytes::get_u16(d.data(), 133), 0);
    EXPECT_EQ(bytes::get_u16(d.data(), 135), 2);
    EXPECT_EQ(bytes::get_u16(d.data(), 137), 480);
    EXPECT_EQ(bytes::get_u16(d.data(), 130), 1);
    EXPECT_EQ(d[101], 19);
    // The six bytes at 112 repeat the background record of the second border, its defined flag
    // included.
    EXPECT_EQ(std::memcmp(d.data() + 112, b2 + 24, 6), 0);
    EXPECT_EQ(d[123], 0);
    EXPECT_EQ(d[139], 0);
    // The buffer was filled with 0xEE, so a zero this far in shows that the initialiser writes
    // well beyond the fields checked above.
    EXPECT_EQ(d[803], 0);
}

} // namespace
