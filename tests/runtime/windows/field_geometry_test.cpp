// What the language changes on a field after its creation: colours by kind
// (records, colour block, default records), width and height, the move with
// the attached control, the option found by its button, and the modal wait.
#include "kit.h"

#include "drawing/field_descriptions.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/field_geometry.h"
#include "fields/field_object.h"
#include "fields/modal_wait.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/gdi_objects.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qx::test {
namespace {

// Fixture for the changes made to a field once it exists. A test builds a bare field in the bound
// window, writes into its raw descriptor the few values the case needs, calls the function under
// test, then compares descriptor bytes, the field object and the real window rectangles. The modal
// wait test needs only the window, whose state bits it reads.
class Geometry : public WindowKit {
protected:
    // The base set-up must run first. The window is then asserted, because the helpers below pass
    // w on without testing it.
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("GEOMETRY");
        ASSERT_NE(w, nullptr);
    }
    // The four numbers of the place are x, y, width and height, not a rectangle's edges. The size
    // must cover every descriptor offset a test will touch, since the tests write there directly
    // afterwards.
    CHAMPOBJET* make(std::int16_t kind, std::uint32_t size, POSCHAMP at = {10, 10, 80, 20}) {
        return CHAMP_pAlloue(kind, w, at, nullptr, 0, 0, -1, size, nullptr);
    }
    // The desc... constants are byte offsets, so the descriptor is addressed as plain bytes.
    std::uint8_t* d(CHAMPOBJET* f) { return static_cast<std::uint8_t*>(f->descriptor); }
    // An edit field: its caption STATIC over the field and its EDIT inside it.
    CHAMPOBJET* edit_field() {
        // The field spans 10 to 110 across and 10 to 34 down. The EDIT spans 50 to 105 and 12 to
        // 32, which leaves 5 pixels at the right and 2 at the bottom. The geometry tests rely on
        // these margins.
        CHAMPOBJET* f = make(genre_champ::Saisie, descsaisie::Taille, {10, 10, 100, 24});
        const CREECHAMP caption{classe_champ::Static, FEN_nIdSuivant(w), 10, 10, 100, 24, CHAMP_dwStyle(f), 246, 0,
                                nullptr};
        const CREECHAMP control{classe_champ::Edit, FEN_nIdSuivant(w), 50, 12, 55, 20, CHAMP_dwStyle(f), 245, 0, ""};
        CHAMP_hCreeFenetre(f, caption);
        // The caller has to store the control's handle itself. The tests read the EDIT's place
        // through it, and the place of the whole field through main_window.
        f->handle = CHAMP_hCreeFenetre(f, control);
        // All handle bits are set, so neither the width nor the height is locked unless a test
        // narrows the mask.
        f->handle_masks[0] = 0xFF;
        return f;
    }
    FENCONTEXTE* w = nullptr;
};

TEST_F(Geometry, AColourGoesWhereEachKindKeepsIt) {
    struct Case {
        const char* what;
        std::int16_t kind;
        std::uint32_t size;
        // An offset of 0 serves as the mark for "no such record", so the checks below skip it.
        std::size_t text;          // 0: none
        std::size_t backgrounds[2]; // 0: none
        // True for the kinds that also keep the text colour in the field's colour block: edit,
        // list and combo here.
        bool block_text;
    } cases[] = {
        {"static text", genre_champ::Libelle, desclibelle::Taille, descaspect::CouleurTexte, {0, 0}, false},
        {"button", genre_champ::Bouton, descbouton::Taille, descbouton::CouleurTexte, {0, 0}, false},
        {"option group", genre_champ::GroupeOptions, descoptions::Taille, descaspect::CouleurTexte, {0, 0}, false},
        {"edit", genre_champ::Saisie, descsaisie::Taille, descsaisie::CouleurTexte, {0, 0}, true},
        {"list", genre_champ::Liste, descliste::Taille, descliste::CouleurTexte, {0, 0}, true},
        {"combo", genre_champ::Combo, desccombo::Taille, desccombo::CouleurTexte, {0, 0}, true},
        {"scroll bar", genre_champ::Ascenseur, descascenseur::Taille, 0, {descascenseur::Fond, 0}, false},
        {"image", genre_champ::Image, descimage::TailleImage, 0, {descimage::Fond1, descimage::Fond}, false},
        {"image button", genre_champ::BoutonImage, descimage::TailleBouton, 0, {descimage::Fond1, descimage::Fond},
         false},
    };
    for (const Case& c : cases) {
        CHAMPOBJET* f = make(c.kind, c.size);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_TRUE(CHAMP_bSetCouleur(f, 0x123456)) << c.what;
        if (c.text) {
            EXPECT_EQ(COULEUR_dwRGB(d(f) + c.text), 0x123456u) << c.what;
            EXPECT_EQ(COULEUR_nIndexSysteme(d(f) + c.text), 0) << c.what;
        }
        // Bit 2 of the flags says that the colour block holds a text colour, bit 1 further down
        // that it holds a background. Both are compared with the expectation in both directions,
        // so a bit set for the wrong kind fails too.
        EXPECT_EQ((f->colours.flags & 2) != 0, c.block_text) << c.what;
        if (c.block_text) {
            EXPECT_EQ(f->colours.text_value, 0x123456u) << c.what;
        }
        for (std::size_t at : c.backgrounds) {
            if (!at) continue;
            EXPECT_EQ(COULEUR_dwRGB(d(f) + at), 0x123456u) << c.what << " at " << at;
            // The byte at offset 5 of a background record is 1 when there is a colour to paint;
            // the scroll bar test below finds 0 there for a transparent one.
            EXPECT_EQ(d(f)[at + 5], 1) << c.what << " at " << at;
        }
        EXPECT_EQ((f->colours.flags & 1) != 0, c.backgrounds[0] != 0) << c.what;
        if (c.backgrounds[0]) {
            EXPECT_EQ(f->colours.background_value, 0x123456u) << c.what;
        }
    }
    // These kinds refuse the colour and return false, unlike the tree below, which accepts the
    // call.
    for (std::int16_t kind : {genre_champ::Onglet, genre_champ::Spin, genre_champ::BarreMessage}) {
        CHAMPOBJET* f = make(kind, 1000);
        EXPECT_FALSE(CHAMP_bSetCouleur(f, 0x123456)) << "a kind without colour: " << kind;
    }
    EXPECT_TRUE(CHAMP_bSetCouleur(make(genre_champ::Arbre, 384), 0x123456)) << "a tree is only repainted";
    EXPECT_FALSE(CHAMP_bSetCouleur(nullptr, 0));
}

TEST_F(Geometry, AScrollBarWithoutColourOrWithTheSystemOnes) {
    CHAMPOBJET* bar = make(genre_champ::Ascenseur, descascenseur::Taille);
    // A real colour goes in first, so that the bar has a brush of its own and the return to the
    // null brush can be seen.
    ASSERT_TRUE(CHAMP_bSetCouleur(bar, 0x00FF00));
    ASSERT_NE(bar->colours.brush, win::GetStockObject(win::NULL_BRUSH));
    // Negative values are commands, not colours: -1 asks for transparency, -2 for the system
    // colour and, in the next test, -3 for the default.
    EXPECT_TRUE(CHAMP_bSetCouleur(bar, -1));
    EXPECT_EQ(d(bar)[descascenseur::Fond + 5], 0) << "a transparent background";
    EXPECT_EQ(bar->colours.brush, win::GetStockObject(win::NULL_BRUSH));
    EXPECT_TRUE(CHAMP_bSetCouleur(bar, -2));
    EXPECT_EQ(bar->colours.background_value, win::GetSysColor(win::COLOR_BTNFACE));
}

TEST_F(Geometry, DefaultColoursAreTheOnesTheFieldWasMadeWith) {
    CHAMPOBJET* edit = make(genre_champ::Saisie, descsaisie::Taille);
    // The colours must be in the descriptors before CHAMP_vNoteCouleursDefaut runs, because what
    // it notes then is what -3 brings back later.
    COULEUR_vEcrit5(d(edit) + descsaisie::CouleurTexte, COULEUR_Rgb(0xABCDEF));
    CHAMPOBJET* bar = make(genre_champ::Ascenseur, descascenseur::Taille);
    const COULEURCHAMP grey = COULEUR_Rgb(0x808080);
    std::memcpy(d(bar) + descascenseur::Fond, grey.b, sizeof grey.b);
    CHAMP_vNoteCouleursDefaut(edit);
    CHAMP_vNoteCouleursDefaut(bar);
    // Another colour is set in between, so that -3 has something to undo: 0xABCDEF becomes
    // 0x010203 and then 0xABCDEF again, in the descriptor as in the colour block.
    ASSERT_TRUE(CHAMP_bSetCouleur(edit, 0x010203));
    ASSERT_TRUE(CHAMP_bSetCouleur(bar, 0x010203));
    EXPECT_TRUE(CHAMP_bSetCouleur(edit, -3));
    EXPECT_TRUE(CHAMP_bSetCouleur(bar, -3));
    EXPECT_EQ(COULEUR_dwRGB(d(edit) + descsaisie::CouleurTexte), 0xABCDEFu);
    EXPECT_EQ(edit->colours.text_value, 0xABCDEFu);
    EXPECT_EQ(COULEUR_dwRGB(d(bar) + descascenseur::Fond), 0x808080u);
    EXPECT_EQ(bar->colours.background_value, 0x808080u);
}

TEST_F(Geometry, AColumnTakesItsTextColourInItsColourBlock) {
    CHAMPOBJET* column = make(genre_champ::Saisie, descsaisie::Taille);
    // With the column mark the colour goes to the colour block alone, and the descriptor's record
    // stays at 0, whereas an ordinary edit field gets both.
    column->column = 1;
    EXPECT_TRUE(CHAMP_bSetCouleur(column, 0x445566));
    EXPECT_EQ(column->colours.text_value, 0x445566u);
    EXPECT_EQ(COULEUR_dwRGB(d(column) + descsaisie::CouleurTexte), 0u) << "the table draws its cells";
    // The same object changes kind in place, so the refusal can only come from the type and not
    // from the column mark.
    column->type = genre_champ::Liste;
    EXPECT_FALSE(CHAMP_bSetCouleur(column, 0x445566)) << "only edit and combo columns";
}

TEST_F(Geometry, WidthAndHeightMoveTheAttachedControlWithTheField) {
    struct Case {
        const char* what;
        std::int32_t value;
        bool height;
        std::uint8_t mask;
        // Edges, not sizes. For "wider", the width goes from 100 to 140, so the field's right edge
        // is 10 + 140 = 150 and the control's moves by the same 40, from 105 to 145.
        win::RECT field, control;
    } cases[] = {
        {"wider", 140, false, 0xFF, {10, 10, 150, 34}, {50, 12, 145, 32}},
        {"taller", 30, true, 0xFF, {10, 10, 110, 40}, {50, 12, 105, 38}},
        {"a negative height is 0", -5, true, 0xFF, {10, 10, 110, 10}, {50, 12, 105, 12}},
        {"no right handle: the width stays", 140, false, 0x10, {10, 10, 110, 34}, {50, 12, 105, 32}},
        {"no bottom handle: the height stays", 30, true, 0x04, {10, 10, 110, 34}, {50, 12, 105, 32}},
    };
    for (const Case& c : cases) {
        CHAMPOBJET* f = edit_field();
        // Bit 0x04 alone lets the width change and 0x10 alone the height. A locked dimension is
        // left as it was, yet the call still returns true.
        f->handle_masks[0] = c.mask;
        EXPECT_TRUE(CHAMP_bSetTaille(f, c.value, c.height)) << c.what;
        const win::RECT field = placed(f->main_window), control = placed(f->handle);
        EXPECT_EQ(field.left, c.field.left) << c.what;
        EXPECT_EQ(field.right, c.field.right) << c.what;
        EXPECT_EQ(field.bottom, c.field.bottom) << c.what;
        EXPECT_EQ(control.left, c.control.left) << c.what;
        EXPECT_EQ(control.right, c.control.right) << c.what;
        // For the height of -5, the field shrinks by 24 to 0. The control, only 20 high, would end
        // at -4 and is held at 0 as well, so its bottom equals its top, 12.
        EXPECT_EQ(control.bottom, c.control.bottom) << c.what;
        // The sizes kept in the field object must follow the windows, including the clamped 0.
        EXPECT_EQ(f->width, c.field.right - c.field.left) << c.what;
        EXPECT_EQ(f->height, c.field.bottom - c.field.top) << c.what;
    }
    EXPECT_TRUE(CHAMP_bSetLargeur(edit_field(), 60));
    EXPECT_TRUE(CHAMP_bSetHauteur(edit_field(), 60));
    EXPECT_FALSE(CHAMP_bSetTaille(nullptr, 10, win::FALSE));
}

TEST_F(Geometry, AColumnsHeightDoesNotChange) {
    CHAMPOBJET* f = edit_field();
    f->column = 1;
    // The call succeeds without effect: the bottom stays at 10 + 24 = 34 and does not become 90.
    EXPECT_TRUE(CHAMP_bSetTaille(f, 80, win::TRUE));
    EXPECT_EQ(placed(f->main_window).bottom, 34);
    EXPECT_EQ(f->height, 24);
}

TEST_F(Geometry, MovingWithTheCaptionKeepsTheControlsOffsetAndInvalidatesTheNewPlace) {
    CHAMPOBJET* f = edit_field();
    // Pending painting is flushed first, so that the update region found at the end comes from the
    // move.
    win::UpdateWindow(w->handle);
    EXPECT_TRUE(CHAMP_bDeplaceAvecLibelle(f, 30, 50, 120, 30));
    EXPECT_EQ(placed(f->main_window).left, 30);
    EXPECT_EQ(placed(f->main_window).top, 50);
    const win::RECT control = placed(f->handle);
    // The field moves by 20 and 40, which takes the control from 50, 12 to 70, 52. It also grows
    // by 20 and 6, which takes the control from 55 by 20 to 75 by 26.
    EXPECT_EQ(control.left, 70);
    EXPECT_EQ(control.top, 52);
    EXPECT_EQ(control.right - control.left, 75);
    EXPECT_EQ(control.bottom - control.top, 26);
    EXPECT_EQ(f->x, 30);
    EXPECT_EQ(f->y, 50);
    EXPECT_EQ(f->width, 120);
    EXPECT_EQ(f->height, 30);
    win::RECT update{};
    EXPECT_TRUE(win::GetUpdateRect(w->handle, &update, win::FALSE));
    EXPECT_FALSE(CHAMP_bDeplaceAvecLibelle(nullptr, 0, 0, 1, 1));
}

TEST_F(Geometry, ADockedBarDocksAgainWithTheHeight) {
    CHAMPOBJET* f = make(genre_champ::Libelle, desclibelle::Taille, {5, 5, 40, 16});
    // This option turns a plain label into a docked bar.
    bytes::put_u16(d(f), desclibelle::OptionsBarre, desclibelle::Barre);
    const CREECHAMP s{classe_champ::Static, FEN_nIdSuivant(w), 5, 5, 40, 16, CHAMP_dwStyle(f), 246, 0, nullptr};
    CHAMP_hCreeFenetre(f, s);
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    // Of the four numbers only the height, 22, is kept. The bar returns to the corner 0, 0 and
    // takes the whole client width.
    EXPECT_TRUE(CHAMP_bDeplaceAvecLibelle(f, 60, 60, 10, 22));
    EXPECT_EQ(f->x, 0);
    EXPECT_EQ(f->y, 0);
    EXPECT_EQ(f->width, client.right);
    EXPECT_EQ(f->height, 22);
}

TEST_F(Geometry, TextHeightsComeFromTheFontsSizeAndStyle) {
    struct Case {
        std::int16_t kind;
        std::size_t size, font_at;
        int height, weight;
        std::uint8_t italic, underline, strike_out;
        // The expected height is the font's height without its sign, plus 2: -12 gives 14. The
        // style adds 1 for bold, 2 for italic, 4 for underline and 8 for strike-out, so bold
        // italic is 3 and underlined strike-out is 12.
        std::int16_t text_height;
        std::uint8_t style;
    } cases[] = {
        {genre_champ::Libelle, desclibelle::Taille, descaspect::Police, 8, 400, 0, 0, 0, 10, 0},
        {genre_champ::Saisie, descsaisie::Taille, descaspect::Police, -12, 700, 1, 0, 0, 14, 3},
        {genre_champ::Bouton, descbouton::Taille, descbouton::Police, 13, 400, 0, 1, 1, 15, 12},
        {genre_champ::BarreMessage, descbarremessage::Taille, descbarremessage::Police, 14, 700, 0, 0, 0, 16, 1},
        {genre_champ::Ascenseur, descascenseur::Taille, 0, 8, 400, 0, 0, 0, 0, 0}, // no font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CHAMPOBJET* f = make(c.kind, static_cast<std::uint32_t>(c.size));
        ASSERT_NE(f, nullptr);
        win::LOGFONTA lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        lf.lfUnderline = c.underline;
        lf.lfStrikeOut = c.strike_out;
        // The descriptor holds the font as a 32-bit arena slot, not as a pointer. The local lf
        // cannot serve directly, so its duplicate is stored.
        if (c.font_at) bytes::put_u32(d(f), c.font_at, win::arena::slot_of(GDI_pDupliqueLogFont(&lf)));
        // Starting from 0xFF shows that the style is written even when the result is 0, as for the
        // scroll bar without a font.
        std::uint8_t style = 0xFF;
        EXPECT_EQ(CHAMP_nHauteurTexte(f, &style), c.text_height);
        EXPECT_EQ(style, c.style);
    }
    // A field without a font description has no text height.
    CHAMPOBJET* bare = make(genre_champ::Libelle, desclibelle::Taille);
    EXPECT_EQ(CHAMP_nHauteurTexte(bare, nullptr), 0);
    EXPECT_EQ(CHAMP_nHauteurTexte(nullptr, nullptr), 0);
}

TEST_F(Geometry, ABarTakesTheHeightOfItsKind) {
    CHAMPOBJET* label = make(genre_champ::Libelle, desclibelle::Taille, {0, 0, 50, 18});
    // The margin is signed and is added to the height: 18 - 1 = 17.
    label->bar_margins[1] = -1;
    EXPECT_EQ(CHAMP_nHauteurTexteType(label, nullptr), 17) << "its height plus its top margin";
    CHAMPOBJET* icons = make(genre_champ::BarreIcones, descbarreicones::Taille);
    bytes::put_u16(d(icons), descbarreicones::Hauteur, 28);
    EXPECT_EQ(CHAMP_nHauteurTexteType(icons, nullptr), 28) << "the height its descriptor gives";
    EXPECT_EQ(CHAMP_nHauteurTexteType(make(genre_champ::Saisie, descsaisie::Taille), nullptr), 0);
}

TEST_F(Geometry, AnOptionIsFoundByItsButton) {
    // The option records follow the fixed part of the descriptor, one after the other, so the size
    // counts three of them and record i starts at Taille + i * TailleOption.
    CHAMPOBJET* g = make(genre_champ::GroupeOptions, descoptions::Taille + 3 * descoptions::TailleOption);
    bytes::put_u16(d(g), descoptions::Nombre, 3);
    // The buttons are plain numbers, 0x500 to 0x502, with no windows behind them: the search only
    // compares the stored values.
    for (int i = 0; i < 3; ++i)
        bytes::put_u32(d(g) + descoptions::Taille + i * descoptions::TailleOption, descoption::Bouton, 0x500 + i);
    int index = -1;
    EXPECT_EQ(CHAMP_pTrouveElement(g, 0x502, &index), d(g) + descoptions::Taille + 2 * descoptions::TailleOption);
    EXPECT_EQ(index, 2);
    // The index is reset so that the check after the two misses can prove that a failed search
    // leaves it alone.
    index = -1;
    EXPECT_EQ(CHAMP_pTrouveElement(g, 0x503, &index), nullptr);
    EXPECT_EQ(CHAMP_pTrouveElement(g, 0, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(CHAMP_pTrouveElement(make(genre_champ::Saisie, descsaisie::Taille), 0x500, &index), nullptr)
        << "not an option group";
}

TEST_F(Geometry, TheModalWaitMarksTheCurrentWindowForItsTime) {
    // An index of -1 means no current window, and the wait then returns false.
    FEN_nSetIndexCourant(table(), -1);
    EXPECT_FALSE(FEN_nAttenteModale()) << "no current window";
    FEN_nSetIndexCourant(table(), w->table_index);
    std::uint32_t during = 0;
    // The state is copied while the posted message is being handled, the only moment at which the
    // wait's own marks can be seen. If the message never ran, during would stay 0 and the check
    // would fail.
    actions[{w->handle, win::WM_USER + 7}] = [&] { during = w->state; };
    // Posted before the wait begins, since the call does not come back until the wait is over.
    win::PostMessageA(w->handle, win::WM_USER + 7, 0, 0);
    // One of the two bits is already set beforehand. The wait must therefore restore the former
    // state and not merely clear both: afterwards Multitache remains and MultitacheSansEvenements
    // is gone.
    w->state |= etat::Multitache;
    EXPECT_TRUE(FEN_nAttenteModale());
    EXPECT_EQ(during & (etat::Multitache | etat::MultitacheSansEvenements),
              etat::Multitache | etat::MultitacheSansEvenements);
    EXPECT_EQ(w->state & (etat::Multitache | etat::MultitacheSansEvenements), etat::Multitache)
        << "the bits as they were";
}

} // namespace
} // namespace qx::test
