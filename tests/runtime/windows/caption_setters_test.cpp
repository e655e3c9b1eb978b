// Captions written to fields: stored behind the descriptor (grown when they
// do not fit), read back, shown on screen; the colour and style texts the
// same entry takes; mnemonics; the option texts of groups.
#include "factory_kit.h"

#include "fields/caption_setters.h"
#include "fields/field_creators.h"
#include "fields/field_properties.h"
#include "fields/window_field_tables.h"
#include "lists/graphic_string.h"
#include "win/syscolors.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::test {
namespace {

// The literal is split because C is a hexadecimal digit: written in one piece, the escape would
// swallow it and read as 0x1FC. The same split is used below before O, 2048, A128 and the like.
const std::string kColour = "\x1f" "C";
// Opens each colour code: after kColour, "FR" sets a background and "TB" a text colour. At the
// start of a caption without kColour it makes a graphic string instead.
const std::string kEscape = "\x1b";

// Gives the tests three views of a caption to compare: what the language reads, what lies in the
// descriptor, and which mnemonic the window's id table holds.
class Captions : public Factory {
protected:
    CHAMPOBJET* make(std::int16_t type, const char* caption, POSCHAMP at = {10, 20, 160, 24}) {
        auto d = block(type, caption);
        // An edit gets its mask before it is created, so that the growth test has a second text in
        // the descriptor to follow. The slot is 32 bits wide and holds the text's address.
        if (type == 3) bytes::put_u32(d.data(), descsaisie::Masque, low_text("99/99/9999"));
        return Factory::make(type, d, nullptr, at);
    }
    // The caption as the language reads it (request code 50).
    static std::string read(CHAMPOBJET* f, std::int16_t index = -1) {
        // The buffer starts empty, so a request that writes nothing reads as "". The option tests
        // count on this when they ask for an option past the end.
        char buffer[256] = "";
        REQPROPRIETE r{};
        r.code = requete::Libelle;
        // An index of -1 asks for the field's own caption; 0 and up ask for the text of one option
        // of a group.
        r.index = index;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        PROP_nTraiteChamp(f, &r, nullptr);
        return buffer;
    }
    // Buttons keep their caption in a different descriptor slot from the other kinds used here.
    static std::size_t caption_slot(const CHAMPOBJET* f) {
        return f->type == genre_champ::Bouton ? descbouton::Texte : descaspect::Texte;
    }
    // The pointer leads into the descriptor, which may move when a caption grows, so it has to be
    // fetched again after each write.
    static const char* stored(const CHAMPOBJET* f) { return CHAMP_pszTexteDescripteur(f, caption_slot(f)); }
    // The code the window's id table holds for the field under `extra`; 0
    // when none.
    std::uint16_t mnemonic(const CHAMPOBJET* f, std::uint16_t extra = 0) const {
        // Both the field and the extra number must match. Extra is 0 for the field itself and the
        // option's index plus one for an option of a group, so extra 2 is the option at index 1.
        for (std::uint16_t i = 0; i < w->ids.count; ++i)
            if (w->ids.rows[i].field == f && w->ids.rows[i].extra == extra) return w->ids.rows[i].code;
        return 0;
    }
};

TEST_F(Captions, EachKindStoresItsCaptionGrowingTheDescriptorAndReadsItBack) {
    const struct {
        std::int16_t type;
        const char* caption;
    } kinds[] = {{2, "Nom"}, {3, "Ville"}, {8, "OK"}, {10, "Liste"}, {11, "Choix"}};
    // Longer than each of the captions the fields are made with, so the stored text has to grow.
    const std::string longer = "Une l\xe9gende bien plus longue que la premi\xe8re";
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        CHAMPOBJET* f = make(k.type, k.caption);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read(f), k.caption) << "as made: the whole caption";
        EXPECT_TRUE(CHAMP_bSetLibelle(f, longer.c_str()));
        EXPECT_STREQ(stored(f), longer.c_str());
        EXPECT_EQ(read(f), longer);
        // The caption lies inside the field's own descriptor.
        const auto* d = static_cast<const std::uint8_t*>(f->descriptor);
        // The two bounds together place the whole caption, its closing zero included (the + 1),
        // within the memory block of the descriptor.
        EXPECT_GE(reinterpret_cast<const std::uint8_t*>(stored(f)), d);
        EXPECT_LE(reinterpret_cast<const std::uint8_t*>(stored(f)) + longer.size() + 1,
                  d + win::arena::size_of(f->descriptor));
        // A shorter one takes the same room; the caption itself given again
        // is kept.
        EXPECT_TRUE(CHAMP_bSetLibelle(f, "X"));
        EXPECT_EQ(read(f), "X");
        // Here the new text is the stored one itself, so the source lies in the very block being
        // written and must survive that.
        EXPECT_TRUE(CHAMP_bSetLibelle(f, stored(f)));
        EXPECT_EQ(read(f), "X");
        // A null caption is accepted and stored as an empty one.
        EXPECT_TRUE(CHAMP_bSetLibelle(f, nullptr));
        EXPECT_EQ(read(f), "");
    }
}

TEST_F(Captions, AGrownEditKeepsItsMaskAndAnUnstorableCaptionKeepsTheOldOne) {
    CHAMPOBJET* e = make(3, "Date");
    ASSERT_NE(e, nullptr);
    // 300 characters outgrow the room made for "Date", so the descriptor has to be enlarged and
    // may move; it is fetched again on the next line for that reason.
    ASSERT_TRUE(CHAMP_bSetLibelle(e, std::string(300, 'd').c_str()));
    const auto* d = static_cast<const std::uint8_t*>(e->descriptor);
    // The mask slot holds an address inside the descriptor itself. If it were not rewritten after
    // a move it would still point into the old block.
    EXPECT_EQ(win::arena::ptr_as<const std::uint8_t>(bytes::get_u32(d, descsaisie::Masque)),
              d + descsaisie::CopieMasque)
        << "the mask slot follows the moved descriptor";
    EXPECT_STREQ(CHAMP_pszTexteDescripteur(e, descsaisie::Masque), "99/99/9999");
    // A descriptor cannot pass 65535 bytes.
    CHAMPOBJET* s = make(2, "Court");
    ASSERT_NE(s, nullptr);
    // 70000 characters pass the limit, so the call answers false and must leave the caption as it
    // was, not cut it short.
    EXPECT_FALSE(CHAMP_bSetLibelle(s, std::string(70000, 'x').c_str()));
    EXPECT_EQ(read(s), "Court");
    // Kinds without a caption of their own refuse one.
    CHAMPOBJET* bar = make(9, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(CHAMP_bSetLibelle(bar, "Barre"));
    EXPECT_FALSE(CHAMP_bSetLibelle(nullptr, "Rien"));
}

TEST_F(Captions, AWrittenCaptionShowsOnScreen) {
    CHAMPOBJET* label = make(2, "A", {10, 10, 150, 20});
    CHAMPOBJET* button = make(8, "B", {10, 40, 150, 24});
    ASSERT_TRUE(label && button);
    show();
    const win::COLORREF text = win::GetSysColor(win::COLOR_WINDOWTEXT);
    const win::COLORREF button_text = win::GetSysColor(win::COLOR_BTNTEXT);
    // Strips that the one-letter captions leave mostly free: the label from 30 pixels in, and the
    // first 50 pixels of a button 150 wide. Growth of the text shows there as more pixels in the
    // text colour.
    const win::RECT label_right{40, 10, 160, 30}, button_left{10, 40, 60, 64};
    // Counted before the change, because the comparison is with this number plus a margin of 20
    // and not with zero.
    const int label_before = pixels(label_right, text);
    const int button_before = pixels(button_left, button_text);
    ASSERT_TRUE(CHAMP_bSetLibelle(label, "WWWWWWWWWWWWWW"));
    ASSERT_TRUE(CHAMP_bSetLibelle(button, "WWWWWWWWWWWWWW"));
    // The window is drawn again before the second count, otherwise the old pixels would be
    // counted.
    show();
    EXPECT_GT(pixels(label_right, text), label_before + 20) << "the longer caption reaches further right";
    EXPECT_GT(pixels(button_left, button_text), button_before + 20);
    char shown[64] = "";
    // The button's own window text must change too, not just the stored caption.
    win::GetWindowTextA(button->handle, shown, sizeof shown);
    EXPECT_STREQ(shown, "WWWWWWWWWWWWWW");
}

TEST_F(Captions, MnemonicCodes) {
    // The code is 0x2000 plus the character after the first single ampersand, with small letters
    // raised: q gives Q, 0x51, hence 0x2051. Nothing after the ampersand, or just a doubled one,
    // gives 0.
    const struct {
        const char* text;
        std::uint16_t code;
    } cases[] = {
        {"&&Sauver et &quitter", 0x2051}, // a doubled ampersand stands for itself
        {"&Fichier", 0x2046},
        {"&1er", 0x2031},
        {"&\xe9t\xe9", 0x20E9}, // not a small letter of the C runtime: as it is
        {"Sans", 0},
        {"Fin&", 0},
        {"&&", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CHAMP_nMnemoniqueTexte(c.text), c.code) << c.text;
    EXPECT_EQ(CHAMP_nMnemoniqueTexte(nullptr), 0);
}

TEST_F(Captions, ACaptionRegistersItsMnemonicInPlaceOfTheOldOne) {
    CHAMPOBJET* b = make(8, "OK");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(CHAMP_bSetLibelle(b, "&Sauver"));
    EXPECT_EQ(mnemonic(b), 0x2053);
    ASSERT_TRUE(CHAMP_bSetLibelle(b, "&Quitter"));
    EXPECT_EQ(mnemonic(b), 0x2051);
    // The field keeps the code as well as the id table, and the two must agree.
    EXPECT_EQ(b->shortcut, 0x2051);
    int rows = 0;
    // Counts the rows of this button whatever their extra number, so a leftover "&Sauver" row
    // would make the sum 2.
    for (std::uint16_t i = 0; i < w->ids.count; ++i) rows += w->ids.rows[i].field == b;
    EXPECT_EQ(rows, 1) << "the row is replaced, not added";
    // A caption without one leaves the registered code.
    ASSERT_TRUE(CHAMP_bSetLibelle(b, "Fermer"));
    // "Fermer" has no ampersand, and the code 0 found for it does not erase the one already
    // registered.
    EXPECT_EQ(mnemonic(b), 0x2051);
}

TEST_F(Captions, ColourTexts) {
    // A COLORREF has red in its low byte and blue in its third, which is why TRVB(1,2,3) is
    // expected as 0x030201.
    const win::COLORREF red = 0x0000FF, blue = 0xFF0000;
    // The answer packs two counts: backgrounds set in the low word, text colours in the high word.
    // "FR" then "TB" gives 0x10001. Two backgrounds give 0x00002 when two blocks are allowed and
    // 0x00001 when one is.
    const struct {
        std::string text;
        int maximum;
        std::uint32_t answer;
        win::COLORREF background; // of block 0; 0xFFFFFFFF: none set
        win::COLORREF text_colour; // of block 0; 0xFFFFFFFF: none set
    } cases[] = {
        {kColour + kEscape + "FR" + kEscape + "TB", 1, 0x10001, red, blue},
        {kColour + kEscape + "TRVB(1,2,3)", 1, 0x10000, 0xFFFFFFFF, 0x030201},
        {kColour + kEscape + "FR" + kEscape + "FB", 1, 0x00001, red, 0xFFFFFFFF}, // past the blocks: ignored
        {kColour + kEscape + "FR" + kEscape + "FB", 2, 0x00002, red, 0xFFFFFFFF},
        {kColour + kEscape + "FR" + "suite" + kEscape + "TB", 1, 0x00001, red, 0xFFFFFFFF}, // stops at the text
        {kColour + kEscape + "TD", 1, 0x10000, 0xFFFFFFFF, win::GetSysColor(win::COLOR_WINDOWTEXT)},
        {kColour + kEscape + "FD", 1, 0x00001, win::GetSysColor(win::COLOR_WINDOW), 0xFFFFFFFF},
        {kColour, 1, 0x10001, win::GetSysColor(win::COLOR_WINDOW), win::GetSysColor(win::COLOR_WINDOWTEXT)},
        {kColour + kEscape + "FZ", 1, 0, 0xFFFFFFFF, 0xFFFFFFFF},   // not a colour: nothing set
        {kColour + kEscape + "FRVB(1,2", 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}, // cut short
        {"\x1f" "O2048", 1, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"Rouge", 1, 0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COULEURBLOC blocks[2]{};
        // The marker stands for "not set". Zero would not do, since it is the value of black.
        blocks[0].background_value = blocks[0].text_value = 0xFFFFFFFF;
        EXPECT_EQ(CHAMP_nAppliqueCouleurs(c.text.c_str(), blocks, c.maximum), c.answer);
        EXPECT_EQ(blocks[0].background_value, c.background);
        EXPECT_EQ(blocks[0].text_value, c.text_colour);
        // Just the row with two blocks gets here: its first background, red, goes to block 0 and
        // its second, blue, to block 1.
        if (c.maximum == 2 && c.answer == 2) {
            EXPECT_EQ(blocks[1].background_value, blue);
        }
        // Both blocks are released in each round, set or not, so that no colour outlives its case.
        for (COULEURBLOC& b : blocks) GDI_vLibereCouleur(&b, 3);
    }
    EXPECT_EQ(CHAMP_nAppliqueCouleurs(nullptr, nullptr, 1), 0u);
}

TEST_F(Captions, AColourTextChangesTheFieldsColoursNotItsCaption) {
    CHAMPOBJET* e = make(3, "Ville");
    CHAMPOBJET* s = make(2, "Nom", {10, 60, 150, 20});
    ASSERT_TRUE(e && s);
    const std::string text = kColour + kEscape + "FR" + kEscape + "TB";
    ASSERT_TRUE(CHAMP_bSetLibelle(e, text.c_str()));
    // The colour text is used up as a command and does not become the caption.
    EXPECT_EQ(read(e), "Ville");
    // The colours are kept twice, in the field and in its descriptor, and both copies are checked.
    EXPECT_EQ(e->colours.background_value, 0x0000FFu);
    EXPECT_EQ(e->colours.text_value, 0xFF0000u);
    const auto* d = static_cast<const std::uint8_t*>(e->descriptor);
    EXPECT_EQ(GDI_dwGetCouleur(d + descsaisie::CouleurTexte), 0xFF0000u) << "kept in the descriptor too";
    EXPECT_EQ(GDI_dwGetCouleur(d + descsaisie::Fond), 0x0000FFu);
    // A static text draws its caption in the new colour.
    ASSERT_TRUE(CHAMP_bSetLibelle(s, (kColour + kEscape + "TR").c_str()));
    EXPECT_EQ(read(s), "Nom");
    show();
    // The rectangle is the whole area of the static text, 150 by 20 from (10, 60).
    EXPECT_GT(pixels({10, 60, 160, 80}, 0x0000FF), 10);
}

TEST_F(Captions, StyleTexts) {
    // For an edit the mask is 6272, or 0x1880. O adds bits, X flips them and A keeps the common
    // ones: 0x1881 with A128 leaves 0x0080 inside the mask and bit 0 outside it, so 0x0081. A bare
    // number replaces the masked bits: 0xFFFF with 2048 becomes 0xEF7F. The rows for Combo and
    // Tableau accept bits that lie outside the edit's mask.
    const struct {
        std::int16_t kind;
        const char* text;
        std::uint16_t before, after;
        bool style;
    } cases[] = {
        {genre_champ::Saisie, "\x1f" "O2048", 0, 2048, true},
        {genre_champ::Saisie, "\x1f" "2048", 0xFFFF, static_cast<std::uint16_t>((0xFFFF & ~6272) | 2048), true},
        {genre_champ::Saisie, "\x1f" "R0", 0x1880, 0, true},
        {genre_champ::Saisie, "\x1f" "X4096", 0x1000, 0, true},
        {genre_champ::Saisie, "\x1f" "A128", 0x1881, 0x0081, true}, // bits outside the mask stay
        {genre_champ::Saisie, "\x1f" "O1", 0, 0, true},             // outside the mask: nothing
        {genre_champ::Combo, "\x1f" "O8192", 0, 8192, true},
        {genre_champ::Tableau, "\x1f" "O4", 0, 4, true},
        {genre_champ::Libelle, "\x1f" "O2048", 0, 0, false},
        {genre_champ::Saisie, "\x1f" "Q5", 7, 7, false},
        {genre_champ::Saisie, "\x1f" "O", 7, 7, false},
        {genre_champ::Saisie, "O2048", 7, 7, false},
    };
    for (const auto& c : cases) {
        // Starts from the row's own value, so a refused text can be seen to leave the word alone.
        std::uint16_t word = c.before;
        // The message skips the first byte, which is the unprintable 0x1F in all rows but the
        // last.
        EXPECT_EQ(CHAMP_bAppliqueStyle(c.kind, c.text, &word) != 0, c.style) << c.text + 1;
        EXPECT_EQ(word, c.after) << c.text + 1;
    }
    // On an edit the style word changes; on a static text the same text is
    // its caption.
    CHAMPOBJET* e = make(3, "Ville");
    CHAMPOBJET* s = make(2, "Nom", {10, 60, 150, 20});
    ASSERT_TRUE(e && s);
    // Saved first because the style the edit is made with need not be zero; the expected word is
    // this one with 2048 added.
    const std::uint16_t before = bytes::get_u16(static_cast<const std::uint8_t*>(e->descriptor), descsaisie::Style);
    ASSERT_TRUE(CHAMP_bSetLibelle(e, "\x1f" "O2048"));
    EXPECT_EQ(bytes::get_u16(static_cast<const std::uint8_t*>(e->descriptor), descsaisie::Style), before | 2048);
    EXPECT_EQ(read(e), "Ville");
    ASSERT_TRUE(CHAMP_bSetLibelle(s, "\x1f" "O2048"));
    // The static text keeps the whole string, byte 0x1F included, in line with the refusal of the
    // Libelle row above.
    EXPECT_EQ(read(s), "\x1f" "O2048");
}

TEST_F(Captions, AGraphicCaptionIsMarkedAndAPlainOneIsNot) {
    CHAMPOBJET* s = make(2, "Nom");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(CHAMP_bSetLibelle(s, (kEscape + "TRrouge").c_str()));
    // The flag tells a caption with codes in it from a plain one. It has to be cleared again by
    // the plain caption below, or that one would still count as graphic.
    EXPECT_NE(s->flags & drapeau_champ::ChaineGraphique, 0);
    EXPECT_EQ(read(s), "rouge") << "read as its plain text";
    ASSERT_TRUE(CHAMP_bSetLibelle(s, "plain"));
    EXPECT_EQ(s->flags & drapeau_champ::ChaineGraphique, 0);
}

TEST_F(Captions, OptionGroupsTakeTheirOwnCaptionAndTheirOptionTexts) {
    CHAMPOBJET* g = make(4, "Couleurs", {10, 10, 160, 80});
    ASSERT_NE(g, nullptr);
    // Joins the three option texts, so that a change to the wrong option shows as well.
    const auto texts = [&] { return read(g, 0) + "|" + read(g, 1) + "|" + read(g, 2); };
    ASSERT_EQ(texts(), "Un|Deux|Trois");
    // The rows build on each other: "Jaune" changes the first option and keeps the "Vert" and
    // "Bleu" left by the row before, so their order matters.
    const struct {
        const char* text;
        const char* after;
    } cases[] = {
        {"Rouge\tVert\tBleu", "Rouge|Vert|Bleu"},
        {"Jaune", "Jaune|Vert|Bleu"},              // missing pieces keep their options
        {"\t\tNoir", "Jaune|Vert|Noir"},           // so do empty ones
        {"A\tB\tC\tD\tE", "A|B|C"},                // pieces past the options are ignored
        {"Une option au texte bien plus long que les autres\t&Deux", "Une option au texte bien plus long que les autres|&Deux|C"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(CHAMP_bSetLibelle(g, c.text)) << c.text;
        EXPECT_EQ(texts(), c.after) << c.text;
    }
    // Extra 2 is the second option, whose "&Deux" gives D, 0x44, and so 0x2044.
    EXPECT_EQ(mnemonic(g, 2), 0x2044) << "each option registers its own mnemonic";
    char shown[64] = "";
    // Each option is a window of its own, with its handle kept in the option's entry. Its text has
    // to follow the stored one, ampersand included.
    const auto second = static_cast<win::HWND>(bytes::get_u32(CHAMP_pOption(g, 1), descoption::Bouton));
    win::GetWindowTextA(second, shown, sizeof shown);
    EXPECT_STREQ(shown, "&Deux");
    // Byte 4 first: the group's own caption.
    EXPECT_TRUE(CHAMP_bSetLibelle(g, "\x04Teintes du fond"));
    EXPECT_EQ(read(g), "Teintes du fond");
    // Setting the group's own caption must leave the option texts alone.
    EXPECT_EQ(texts(), "Une option au texte bien plus long que les autres|&Deux|C");
}

TEST_F(Captions, ByteFourLastGivesAGroupANewListOfOptions) {
    CHAMPOBJET* g = make(4, "Couleurs", {10, 10, 160, 120});
    ASSERT_NE(g, nullptr);
    std::vector<win::HWND> old;
    // The handles are noted beforehand, since the rebuilt option list will hold new ones.
    for (int i = 0; i < 3; ++i) old.push_back(static_cast<win::HWND>(bytes::get_u32(CHAMP_pOption(g, i), descoption::Bouton)));
    // Tab and newline both separate options here, so the text gives five. The byte 4 at its end
    // selects the rebuild and is not part of "Centre".
    ASSERT_TRUE(CHAMP_bSetLibelle(g, "Nord\tSud\nEst\t&Ouest\tCentre\x04"));
    const auto* d = static_cast<const std::uint8_t*>(g->descriptor);
    ASSERT_EQ(bytes::get_i16(d, descoptions::Nombre), 5);
    std::string all;
    std::vector<win::HWND> made;
    // Below any top edge expected here, so the first option passes too; after that each top must
    // be strictly lower on screen than the last.
    int previous_y = -1;
    for (int i = 0; i < 5; ++i) {
        all += read(g, static_cast<std::int16_t>(i)) + "|";
        const auto button = static_cast<win::HWND>(bytes::get_u32(CHAMP_pOption(g, i), descoption::Bouton));
        EXPECT_TRUE(win::IsWindow(button)) << i;
        char shown[32] = "";
        win::GetWindowTextA(button, shown, sizeof shown);
        // What the option window shows is compared with what the language reads, separators added
        // to both sides.
        EXPECT_EQ(shown + std::string("|"), read(g, static_cast<std::int16_t>(i)) + "|");
        const win::RECT r = placed(button);
        EXPECT_GT(static_cast<int>(r.top), previous_y) << "laid out down the column";
        previous_y = r.top;
        made.push_back(button);
    }
    EXPECT_EQ(all, "Nord|Sud|Est|&Ouest|Centre|");
    for (win::HWND h : old) EXPECT_FALSE(win::IsWindow(h)) << "the old option windows are gone";
    // The group's handle is that of its first option, so it must move to the new window; left
    // alone it would name a destroyed one.
    EXPECT_EQ(g->handle, made[0]);
    EXPECT_TRUE(win::IsWindow(g->main_window)) << "the group itself stays";
    // Extra 4 is the fourth option, "&Ouest": O is 0x4F, so the code is 0x204F.
    EXPECT_EQ(mnemonic(g, 4), 0x204F);
    EXPECT_EQ(CHAMP_pOption(g, 0)[descoption::Valeur], 1) << "a radio group's first option is on";
    // An empty list is refused and keeps the options (a lone byte 4 is an
    // empty caption of the group, which comes first).
    EXPECT_FALSE(CHAMP_bReconstruitOptions(g, ""));
    EXPECT_TRUE(CHAMP_bSetLibelle(g, "\x04"));
    EXPECT_EQ(read(g), "");
    // The count is still 5, so the lone byte 4 emptied the group's caption without touching the
    // option list.
    EXPECT_EQ(bytes::get_i16(static_cast<const std::uint8_t*>(g->descriptor), descoptions::Nombre), 5);
    // A shorter list frees the windows it no longer needs.
    ASSERT_TRUE(CHAMP_bSetLibelle(g, "Oui\tNon\x04"));
    // Index 2 is past the two options now left and reads as an empty text, hence the closing bar
    // with nothing after it.
    EXPECT_EQ(read(g, 0) + "|" + read(g, 1) + "|" + read(g, 2), "Oui|Non|");
    // All five windows are gone, the first two included: a rebuild makes new windows even for the
    // positions that remain.
    for (win::HWND h : made) EXPECT_FALSE(win::IsWindow(h));
}

} // namespace
} // namespace qx::test
