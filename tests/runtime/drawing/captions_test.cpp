// The caption painter through the text-call recorder (what was asked, not
// glyph pixels), the screen text measurements and the default button and
// message-bar descriptions.
#include "drawing_kit.h"

#include <cstring>
#include <string>
#include <vector>

using namespace drawing_test;

namespace {

// The colours differ from one another and from the red set on the canvas, so the colour of a
// recorded call tells which pass made it.
constexpr win::COLORREF kText = win::RGB(10, 20, 30), kRelief = win::RGB(240, 240, 240),
                        kShade = win::RGB(60, 60, 60), kBack = win::RGB(0, 128, 0);

// In the effects byte, bit 1 asks for the relief, 1 and 2 together add the shadow, and the high
// half gives the direction. The remaining bytes of the style stay zero.
qx::STYLETEXTE style(std::uint8_t effects, std::uint8_t fill = 0) {
    qx::STYLETEXTE s{};
    put_rgb5(s.b + qx::styletexte::Texte, kText);
    put_rgb5(s.b + qx::styletexte::Relief, kRelief);
    put_rgb5(s.b + qx::styletexte::Ombre, kShade);
    put_rgb5(s.b + qx::styletexte::Fond, kBack);
    s.b[qx::styletexte::Remplit] = fill;
    s.b[qx::styletexte::Effets] = effects;
    return s;
}

// A caption canvas with a font of the given cell height selected.
struct CaptionCanvas {
    Canvas canvas{120, 60, gdi_test::kWhite};
    win::HFONT font;
    win::HGDIOBJ old;
    explicit CaptionCanvas(int height) {
        win::LOGFONTA lf{};
        lf.lfHeight = height;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        font = win::CreateFontIndirectA(&lf);
        old = win::SelectObject(canvas.dc, font);
        // Red and OPAQUE are deliberately not what the painter uses for a styled text. A red call
        // therefore shows text in the context's own colour, and a TRANSPARENT one shows that the
        // painter set the mode itself.
        win::SetTextColor(canvas.dc, gdi_test::kRed);
        win::SetBkMode(canvas.dc, win::OPAQUE);
        win::clear_recorded_text_calls();
        // Recording starts last, with an empty list, so the setup leaves no calls in it.
        win::record_text_calls(true);
    }
    ~CaptionCanvas() {
        // The recorder is shared by all canvases and has to be off and empty for the next one. The
        // canvas member is destroyed after this body, so its context is still valid for restoring
        // the old font.
        win::record_text_calls(false);
        win::clear_recorded_text_calls();
        win::SelectObject(canvas.dc, old);
        win::DeleteObject(font);
    }
};

struct Pass {
    win::RECT rect;
    win::COLORREF colour;
};

void expect_passes(const std::vector<Pass>& want, win::UINT format) {
    const auto& calls = win::recorded_text_calls();
    // The size is asserted before any indexing. A failed ASSERT leaves this helper but not the
    // calling test, which goes on with its own checks.
    ASSERT_EQ(calls.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(calls[i].kind, win::TextCall::DrawText);
        EXPECT_EQ(calls[i].text, "Quilex");
        EXPECT_EQ(calls[i].rect.left, want[i].rect.left);
        EXPECT_EQ(calls[i].rect.top, want[i].rect.top);
        EXPECT_EQ(calls[i].rect.right, want[i].rect.right);
        EXPECT_EQ(calls[i].rect.bottom, want[i].rect.bottom);
        EXPECT_EQ(calls[i].text_color, want[i].colour);
        EXPECT_EQ(calls[i].flags, format);
        EXPECT_EQ(calls[i].bk_mode, win::TRANSPARENT);
    }
}

win::RECT moved(win::RECT r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

using Captions = Drawing;

TEST_F(Captions, TheEffectOffsetFollowsTheFontHeight) {
    // The expected offsets fit 1 + height / 40 in whole numbers: 39 gives 1, 40 gives 2 and 80
    // gives 3.
    for (auto [height, d] : {std::pair{13, 1}, {40, 2}, {39, 1}, {80, 3}}) {
        CaptionCanvas c(height);
        EXPECT_EQ(qx::GDI_nDecalageEffets(c.canvas.dc), d) << height;
    }
}

TEST_F(Captions, ShadowReliefAndTextPassesForASmallAndALargeFont) {
    const win::UINT format = win::DT_VCENTER | win::DT_LEFT | win::DT_SINGLELINE;
    for (auto [height, d] : {std::pair{13, 1}, {40, 2}}) {
        SCOPED_TRACE("font " + std::to_string(height));
        CaptionCanvas c(height);
        const qx::STYLETEXTE s = style(0x20 | 3);
        win::RECT r{10, 10, 110, 50};
        EXPECT_EQ(qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", &s, &r, 0), 1);
        // Shrinking by the offset makes room for the moved copies. With d = 2 the text gets {12,
        // 12, 108, 48}, the shadow ends at 110, 50 and the relief starts at 10, 10, so both stay
        // within the original rectangle. The caller's rectangle is changed to the shrunk one.
        const win::RECT shrunk{10 + d, 10 + d, 110 - d, 50 - d};
        EXPECT_EQ(r.left, shrunk.left);
        EXPECT_EQ(r.top, shrunk.top);
        EXPECT_EQ(r.right, shrunk.right);
        EXPECT_EQ(r.bottom, shrunk.bottom);
        // The order matters: the text is drawn last so that it covers the parts where the copies
        // overlap it.
        expect_passes({{moved(shrunk, d, d), kShade},
                       {moved(shrunk, -d, -d), kRelief},
                       {shrunk, kText}},
                      format);
    }
}

TEST_F(Captions, EachDirectionPlacesShadowAndReliefOpposite) {
    struct Case {
        std::uint8_t direction;
        int sx, sy, rx, ry;
    };
    // Directions 0x20, 0x30 and 0x40 put the shadow down-right, up-right and down-left. The other
    // values tried, 0x00, 0x50 and 0xF0, share up-left, and the relief takes the opposite corner
    // each time.
    const Case cases[] = {
        {0x20, 1, 1, -1, -1}, {0x30, 1, -1, -1, 1}, {0x40, -1, 1, 1, -1},
        {0x00, -1, -1, 1, 1}, {0x50, -1, -1, 1, 1}, {0xF0, -1, -1, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.direction));
        CaptionCanvas c(13);
        const qx::STYLETEXTE s = style(std::uint8_t(k.direction | 3));
        win::RECT r{0, 0, 100, 30};
        qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", &s, &r, 0x08);
        const win::RECT in{1, 1, 99, 29};
        expect_passes({{moved(in, k.sx, k.sy), kShade}, {moved(in, k.rx, k.ry), kRelief}, {in, kText}},
                      win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    }
}

TEST_F(Captions, ReliefAloneStillShrinksTheRectangle) {
    CaptionCanvas c(13);
    const qx::STYLETEXTE relief = style(0x20 | 1);
    win::RECT r{0, 0, 100, 30};
    qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", &relief, &r, 0);
    const win::RECT in{1, 1, 99, 29};
    expect_passes({{moved(in, -1, -1), kRelief}, {in, kText}},
                  win::DT_VCENTER | win::DT_SINGLELINE);

    // The recorder appends, so calls of the previous drawing must go before the next list is
    // compared.
    win::clear_recorded_text_calls();
    // Bit 2 without bit 1 draws no shadow, yet the rectangle is still shrunk; callers that reuse
    // the rectangle have to allow for that.
    const qx::STYLETEXTE bit1 = style(2);
    win::RECT q{0, 0, 100, 30};
    qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", &bit1, &q, 0);
    expect_passes({{in, kText}}, win::DT_VCENTER | win::DT_SINGLELINE);
    EXPECT_EQ(q.right, 99);

    win::clear_recorded_text_calls();
    const qx::STYLETEXTE plain = style(0);
    win::RECT p{0, 0, 100, 30};
    qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", &plain, &p, 0);
    expect_passes({{{0, 0, 100, 30}, kText}}, win::DT_VCENTER | win::DT_SINGLELINE);
    // With no effect bits the rectangle comes back untouched.
    EXPECT_EQ(p.right, 100);
}

TEST_F(Captions, FlagsGiveTheDrawTextFormat) {
    struct Case {
        unsigned flags;
        win::UINT format;
    };
    // Centring, 0x08, wins over right, 0x20. The vertical flags count just with 0x08: there 0x10
    // means top and wins over 0x80, bottom, while 0x10 and 0x80 without it still give DT_VCENTER.
    // 0x100 swaps the single line for word breaking. DT_LEFT and DT_TOP are 0, so top shows as the
    // absence of a vertical flag.
    const Case cases[] = {
        {0, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE},
        {0x20, win::DT_RIGHT | win::DT_VCENTER | win::DT_SINGLELINE},
        {0x08, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE},
        {0x08 | 0x10, win::DT_CENTER | win::DT_SINGLELINE},
        {0x08 | 0x80, win::DT_CENTER | win::DT_BOTTOM | win::DT_SINGLELINE},
        {0x08 | 0x10 | 0x80, win::DT_CENTER | win::DT_SINGLELINE},
        {0x08 | 0x20, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE},
        {0x100, win::DT_LEFT | win::DT_VCENTER | win::DT_WORDBREAK},
        {0x10 | 0x80, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE},
    };
    for (const Case& k : cases) {
        // The format is checked twice, as computed by the function and as it reaches DrawText.
        EXPECT_EQ(qx::GDI_nFormatTexte(k.flags), k.format) << std::hex << k.flags;
        CaptionCanvas c(13);
        win::RECT r{0, 0, 100, 30};
        qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", nullptr, &r, k.flags);
        // Without a style: one pass in the DC's own colour.
        expect_passes({{{0, 0, 100, 30}, gdi_test::kRed}}, k.format);
    }
}

TEST_F(Captions, TopCentredTextSitsAtTheTopOfTheRectangle) {
    CaptionCanvas c(13);
    win::RECT r{0, 0, 120, 60};
    qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", nullptr, &r, 0x08 | 0x10);
    // Glyph pixels in the top rows, none in the bottom half.
    EXPECT_GT(c.canvas.count(gdi_test::kRed, 0, 0, 120, 14), 0);
    EXPECT_EQ(c.canvas.count(gdi_test::kRed, 0, 20, 120, 60), 0);
    EXPECT_EQ(c.canvas.count(gdi_test::kRed, 0, 0, 30, 60), 0);
}

TEST_F(Captions, TheDisabledLookIgnoresTheStyleAndKeepsTheRectangle) {
    CaptionCanvas c(13);
    const qx::STYLETEXTE s = style(0x20 | 3);
    win::RECT r{10, 10, 110, 40};
    // Flag 0x200 overrides the style: a highlight copy one pixel down and right, then the shadow
    // colour at the original place, with no shrinking.
    qx::GDI_nDessineTexte(c.canvas.dc, "Quilex", &s, &r, 0x200);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 40);
    expect_passes({{{11, 11, 111, 41}, kHighlight}, {{10, 10, 110, 40}, kShadow}},
                  win::DT_VCENTER | win::DT_SINGLELINE);
    // The pass colours are temporary; the context must have its own text colour again afterwards.
    EXPECT_EQ(win::GetTextColor(c.canvas.dc), gdi_test::kRed);

    win::clear_recorded_text_calls();
    const win::RECT plain{0, 0, 50, 20};
    // With FALSE as the last argument the same function draws one ordinary pass in the context's
    // colour.
    EXPECT_GT(qx::GDI_nDessineTexteGrise(c.canvas.dc, "Quilex", &plain, win::DT_SINGLELINE,
                                         win::FALSE),
              0);
    expect_passes({{plain, gdi_test::kRed}}, win::DT_SINGLELINE);
}

TEST_F(Captions, TheStyleBackgroundFillsTheRectangleFirst) {
    CaptionCanvas c(13);
    const qx::STYLETEXTE s = style(0, 1);
    win::RECT r{5, 5, 115, 55};
    // An empty text leaves the fill as the sole source of pixels. The rectangle is 110 by 50, and
    // equal counts over the whole canvas and inside it mean that nothing was painted outside.
    qx::GDI_nDessineTexte(c.canvas.dc, "", &s, &r, 0);
    EXPECT_EQ(c.canvas.count(kBack), 110 * 50);
    EXPECT_EQ(c.canvas.count(kBack, 5, 5, 115, 55), 110 * 50);
    // A fill value of 2 does not paint; being non-zero is not enough.
    const qx::STYLETEXTE other = style(0, 2);
    c.canvas.clear(gdi_test::kWhite);
    qx::GDI_nDessineTexte(c.canvas.dc, "", &other, &r, 0);
    EXPECT_EQ(c.canvas.count(kBack), 0);
}

// A stored font description of a cell height.
std::vector<std::uint8_t> font(int height, const char* face) {
    std::vector<std::uint8_t> d(60, 0);
    bytes::put_u32(d.data(), 0, std::uint32_t(height));
    std::strcpy(reinterpret_cast<char*>(d.data() + 28), face);
    return d;
}

TEST_F(Captions, ScreenTextHeightAndWidth) {
    // The height is the font's cell height plus 2, so a caller need not add that margin again.
    EXPECT_EQ(qx::GDI_nHauteurTexteEcran(font(13, "MS Sans Serif").data()), 13 + 0 + 2);
    EXPECT_EQ(qx::GDI_nHauteurTexteEcran(font(40, "Arial").data()), 42);
    EXPECT_EQ(qx::GDI_nHauteurTexteEcran(nullptr), 16 + 2); // the system font
    const auto f = font(20, "MS Sans Serif");
    // This canvas selects the same face and height as f, which makes the extent measured here
    // comparable with the function's result.
    CaptionCanvas c(20);
    win::SIZE s{};
    win::GetTextExtentPoint32A(c.canvas.dc, "Quilex", 6, &s);
    EXPECT_EQ(qx::GDI_nLargeurTexteEcran(f.data(), "Quilex"), s.cx);
    EXPECT_GT(qx::GDI_nLargeurTexteEcran(f.data(), "Quilex Quilex"), s.cx);
    EXPECT_GT(qx::GDI_nLargeurTexteEcran(nullptr, "Quilex"), 0);
    // Unlike the height, the width has no margin: an empty text measures 0.
    EXPECT_EQ(qx::GDI_nLargeurTexteEcran(f.data(), ""), 0);
}

} // namespace
