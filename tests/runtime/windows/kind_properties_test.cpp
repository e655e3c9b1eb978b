// The property handlers of the field kinds on fields made by their
// creators: option groups (radio buttons and check boxes, option states),
// lists and combos (items, selection, search, values), edits, static texts,
// scroll bars and buttons.
#include "kit.h"
#include "support/frame_kit.h"

#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/kind_properties.h"
#include "windows/message_handlers.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/combobox.h"
#include "win/listbox.h"
#include "win/messages.h"
#include "win/scrollbar.h"
#include "win/user.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// The tests expect this answer even where a request changes nothing, as for a radio value outside
// the options, so they check the resulting state too.
constexpr std::int16_t kServi = reponse_prop::Servi;

// Fixture with one bound window per test. make() puts a field on it, and request(), text3(),
// integer2() and select() send that field property requests. items(), option_byte() and
// option_window() go round the requests and look at the control or the option record, so that a
// wrong write cannot be hidden by an equally wrong read.
class KindProperties : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("KINDS");
        ASSERT_NE(w, nullptr);
        CHAMP_bSetSansEspace(win::TRUE);
    }
    void TearDown() override {
        // The windows go while the instance still runs and their class is still registered; the
        // base TearDown ends both.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // A field of a description type made by its creator.
    CHAMPOBJET* make(std::int16_t type, const char* caption = "Caption", std::uint16_t style = 0) {
        std::vector<std::uint8_t> d(1024, 0);
        // A button (8) has its text at another place in the description than the other types, and
        // a scroll bar (9) gets none.
        if (type != 9) bytes::put_u32(d.data(), type == 8 ? descbouton::Texte : descaspect::Texte, low_text(caption));
        if (type == 4 || type == 5) {
            bytes::put_u16(d.data(), descoptions::Nombre, 3);
            bytes::put_u16(d.data(), descoptions::Colonnes, 1);
            bytes::put_u16(d.data(), descoptions::ParColonne, 3);
            bytes::put_u16(d.data(), descoptions::HauteurOption, 16);
            bytes::put_u16(d.data(), descoptions::PasLigne, 18);
            bytes::put_u32(d.data(), descoptions::Textes, low_text("Un\nDeux\nTrois"));
        }
        if (type == 9) bytes::put_u16(d.data(), descascenseur::Maximum, 100);
        if (type == 10) bytes::put_u16(d.data(), descliste::Style, style);
        if (type == 11) bytes::put_u16(d.data(), desccombo::Style, style);
        CHAMPOBJET* f = CHAMP_pCree(w, 10, 20, 120, 60, type, d.data(), nullptr, nullptr);
        EXPECT_NE(f, nullptr) << "type " << type;
        return f;
    }
    // A request with a text; `read` gets what code 3 left in the buffer.
    std::int16_t request(CHAMPOBJET* f, std::int16_t code, const char* text = "", std::int16_t index = -1,
                         std::string* read = nullptr, CADREAPPEL* frame = nullptr, std::uint8_t mode = 0) {
        // One buffer carries the text in and the reply out. The text has to fit in 255 characters,
        // and if a handler writes nothing, `read` gets the request's own text back.
        char buffer[256] = "";
        std::strcpy(buffer, text);
        REQPROPRIETE r{};
        r.code = code;
        r.index = index;
        r.mode = mode;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        const std::int16_t answer = PROP_nTraiteChamp(f, &r, frame);
        if (read) *read = buffer;
        return answer;
    }
    // Starts from an empty buffer, so any text returned was written by the handler.
    std::string text3(CHAMPOBJET* f, std::int16_t index = -1) {
        std::string out;
        request(f, requete::LitTexte, "", index, &out);
        return out;
    }
    int integer2(CHAMPOBJET* f, std::int16_t code = requete::Lit, std::int16_t index = -1) {
        Frame frame(0, 0, kind::AnyResult);
        request(f, code, "", index, nullptr, frame.f);
        // The frame gives 16 unsigned bits; the cast turns 0xFFFF back into the -1 that stands for
        // no item.
        return static_cast<std::int16_t>(frame.result_u16());
    }
    // A request with an index list of one entry (none for n below 0).
    void select(CHAMPOBJET* f, std::int16_t code, int n) {
        // The list's storage lives in this function and has room for one entry, so the request has
        // to be finished before select() returns and only one index can be added.
        std::int32_t entries[1] = {};
        REQPROPRIETE r{};
        r.code = code;
        PROP_InitIndices(&r, entries);
        if (n >= 0) PROP_AjouteIndice(&r, n);
        PROP_nTraiteChamp(f, &r, nullptr);
    }
    // n counts from 0 here, unlike the value of a radio group, which counts from 1: value "3" is
    // option 2.
    static std::uint8_t option_byte(CHAMPOBJET* f, int n, std::size_t at) { return CHAMP_pOption(f, n)[at]; }
    static win::HWND option_window(CHAMPOBJET* f, int n) {
        return static_cast<win::HWND>(bytes::get_u32(CHAMP_pOption(f, n), descoption::Bouton));
    }
    std::vector<std::string> items(CHAMPOBJET* f) {
        std::vector<std::string> out;
        const bool combo = f->type == genre_champ::Combo;
        const int n = static_cast<int>(win::SendMessageA(f->handle, combo ? win::CB_GETCOUNT : win::LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT and LB_GETTEXT take no buffer size, so the items of these tests have to
            // stay under 64 characters.
            char text[64] = "";
            win::SendMessageA(f->handle, combo ? win::CB_GETLBTEXT : win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                              reinterpret_cast<win::LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }

    FENCONTEXTE* w = nullptr;
};

// The value of a radio group is the 1-based number of its checked option. After every step exactly
// one option is checked: Raz and Masque go back to the first instead of clearing the group.
TEST_F(KindProperties, RadioGroupsSelectReadAndCount) {
    CHAMPOBJET* g = make(4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(text3(g), "1") << "the first option starts checked";
    struct Step {
        std::int16_t code;
        const char* text;
        const char* current; // code 3 afterwards
    };
    const Step steps[] = {
        {requete::Ecrit, "3", "3"},
        {requete::Ecrit, "9", "3"},  // outside the options: nothing
        {requete::Ecrit, "0", "3"},
        {requete::Modifie, "2", "2"},
        {requete::Raz, "", "1"},
        {requete::Ajoute, "3", "3"},
        {requete::Masque, "", "1"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(request(g, s.code, s.text), kServi);
        EXPECT_EQ(text3(g), s.current) << s.code << " " << s.text;
        // s.current counts from 1 and i from 0: for "3" only the byte of option 2 is 1. This
        // catches an option left checked beside the new one, which text3() alone could miss.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(option_byte(g, i, descoption::Valeur), i + 1 == std::atoi(s.current) ? 1 : 0) << i;
    }
    EXPECT_EQ(integer2(g), 1);
    EXPECT_EQ(integer2(g, requete::Occurrence), 3);
}

// Each box is set on its own, by a 0-based option index. A text that begins with 1, o, O or the
// byte 1 checks it; the other texts tried here, the empty one included, uncheck it.
TEST_F(KindProperties, CheckBoxesTakeTheFirstCharacter) {
    CHAMPOBJET* g = make(5);
    ASSERT_NE(g, nullptr);
    struct Case {
        const char* text;
        int checked;
    };
    // The expected states alternate between 1 and 0, so each write after the first has to change
    // what the previous one left; a request that did nothing would fail.
    const Case cases[] = {{"o", 1}, {"X", 0}, {"O", 1}, {"0", 0}, {"1", 1}, {"", 0}, {"\x01", 1}, {"Non", 0},
                          {"oui", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(request(g, requete::Ecrit, c.text, 1), kServi);
        EXPECT_EQ(option_byte(g, 1, descoption::Valeur), c.checked) << c.text;
        EXPECT_EQ(text3(g, 1), std::to_string(c.checked)) << c.text;
    }
    EXPECT_EQ(text3(g, 7), "-1") << "an option outside the group cannot be read";
    // All three are checked first, so that the next requests can show which options they leave
    // alone.
    for (int i = 0; i < 3; ++i) request(g, requete::Ecrit, "1", static_cast<std::int16_t>(i));
    request(g, requete::Supprime, "1", 0);
    EXPECT_EQ(option_byte(g, 0, descoption::Valeur), 0) << "code 8 unchecks its option";
    EXPECT_EQ(option_byte(g, 1, descoption::Valeur), 1);
    request(g, requete::Raz);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(option_byte(g, i, descoption::Valeur), 0) << "80 unchecks " << i;
    request(g, requete::Ecrit, "1", 2);
    request(g, requete::SupprimeTout);
    EXPECT_EQ(option_byte(g, 2, descoption::Valeur), 0);
    EXPECT_EQ(integer2(g, requete::Lit, 2), 0);
    EXPECT_EQ(integer2(g, requete::Lit, 9), -1);
}

// Each step starts from the states left by the last: greying 2 moves the selection to 3, greying 3
// moves it to 1, and with 1 greyed too no active option is left to take over, so 1 stays.
TEST_F(KindProperties, GreyingTheCurrentOptionMovesTheSelection) {
    CHAMPOBJET* g = make(4);
    ASSERT_NE(g, nullptr);
    request(g, requete::Ecrit, "2");
    // mode carries the new state. The option number counts from 1 here and from 0 in
    // option_window(), so option_state(2, ...) is checked on option_window(g, 1).
    auto option_state = [&](int n, std::uint8_t bits) {
        REQPROPRIETE r{};
        r.code = requete::Etat;
        r.index = static_cast<std::int16_t>(n); // 1-based here
        r.mode = bits;
        r.flags = drapeau_prop::Fenetres | drapeau_prop::Stocke;
        return PROP_nTraiteChamp(g, &r, nullptr);
    };
    EXPECT_EQ(option_state(2, etat_vue::Grise), kServi);
    EXPECT_EQ(text3(g), "3") << "the next active option takes over";
    EXPECT_FALSE(win::IsWindowEnabled(option_window(g, 1)));
    option_state(3, etat_vue::Grise);
    EXPECT_EQ(text3(g), "1") << "none after it: the last active one before it";
    option_state(1, etat_vue::Grise);
    EXPECT_EQ(text3(g), "1") << "greying every option leaves the current one";
    // The only option made active again becomes the current one.
    option_state(3, etat_vue::Actif);
    EXPECT_EQ(text3(g), "3");
    EXPECT_TRUE(win::IsWindowEnabled(option_window(g, 2)));
    // The whole group hidden hides every option window.
    REQPROPRIETE r{};
    r.code = requete::Etat;
    r.index = -1;
    r.mode = etat_vue::Cache;
    r.flags = drapeau_prop::Fenetres | drapeau_prop::Stocke;
    EXPECT_EQ(PROP_nTraiteChamp(g, &r, nullptr), kServi);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(win::IsWindowVisible(option_window(g, i))) << i;
    EXPECT_FALSE(win::IsWindowVisible(g->main_window));
}

// Each step works on the list left by the one before and compares the whole content. Item indexes
// count from 0. Insere and Modifie accept an index past the end and add there: Modifie at index 7
// in a list of five gives a sixth item.
TEST_F(KindProperties, ListItemsAreAddedInsertedModifiedAndDeleted) {
    CHAMPOBJET* l = make(10);
    ASSERT_NE(l, nullptr);
    struct Step {
        std::int16_t code;
        const char* text;
        std::int16_t index;
        std::vector<std::string> items;
    };
    const Step steps[] = {
        {requete::Ajoute, "un\r\ndeux\ntrois\n", -1, {"un", "deux", "trois"}}, // no empty last item
        {requete::Insere, "zero", 0, {"zero", "un", "deux", "trois"}},
        {requete::Insere, "fin", 9, {"zero", "un", "deux", "trois", "fin"}}, // past the end: appended
        {requete::Modifie, "UN", 1, {"zero", "UN", "deux", "trois", "fin"}},
        {requete::Modifie, "plus", 7, {"zero", "UN", "deux", "trois", "fin", "plus"}}, // past the end: added
        {requete::Supprime, "", 0, {"UN", "deux", "trois", "fin", "plus"}},
        {requete::Ajoute, "", -1, {"UN", "deux", "trois", "fin", "plus", ""}}, // the empty text: one item
        {requete::SupprimeTout, "", -1, {}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(request(l, s.code, s.text, s.index), kServi);
        EXPECT_EQ(items(l), s.items) << s.code << " " << s.text;
    }
    // Boolean results of codes 6 and 7 go to a call frame.
    Frame frame(0, 0, kind::AnyResult);
    request(l, requete::Ajoute, "a", -1, nullptr, frame.f);
    EXPECT_EQ(frame.result_u16(), 1);
}

// Two ways of counting meet here: the control's messages and the request index count from 0, while
// the values read back count from 1. So LB_GETCURSEL gives 2 for the value 3, and -1 means none in
// both.
TEST_F(KindProperties, ListValuesSelectionsAndPositions) {
    CHAMPOBJET* l = make(10);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(integer2(l), -1) << "an empty list has no selection";
    EXPECT_EQ(integer2(l, requete::Positionne), -1) << "nor a top item";
    EXPECT_EQ(text3(l), "-1");
    // Enough items for the list to scroll: Positionne below puts index 2 on top, which a list box
    // showing all its items would not do.
    request(l, requete::Ajoute, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl");
    // Written values go through the preparation: 3 selects the third item,
    // 0 and negatives select nothing.
    struct Case {
        const char* value;
        int selected;
    };
    // The value 1 comes last, which leaves the first item selected for the readings after the
    // loop.
    for (const Case& c : {Case{"3", 2}, Case{"0", -1}, Case{"-4", -1}, Case{"1", 0}}) {
        char buffer[16];
        std::strcpy(buffer, c.value);
        REQPROPRIETE r{};
        r.buffer = buffer;
        // Index and code are passed to the preparation instead of being set in r, and the request
        // then goes to the field it returns. request() would skip this step.
        CHAMPOBJET* served = PROP_pPrepare(l, &r, -1, requete::Ecrit);
        PROP_nTraiteChamp(served, &r, nullptr);
        EXPECT_EQ(static_cast<int>(win::SendMessageA(l->handle, win::LB_GETCURSEL, 0, 0)), c.selected) << c.value;
    }
    EXPECT_EQ(integer2(l), 1);
    EXPECT_EQ(text3(l), "a") << "code 3 without a call frame reads the item's text";
    EXPECT_EQ(text3(l, 1), "b");
    EXPECT_EQ(text3(l, 40), "-1") << "past the end";
    EXPECT_EQ(integer2(l, requete::Selection), 1);
    EXPECT_EQ(integer2(l, requete::Occurrence), 12);
    select(l, requete::SelectRien, -1);
    EXPECT_EQ(integer2(l, requete::Selection), -1);
    request(l, requete::Positionne, "", 2);
    EXPECT_EQ(integer2(l, requete::Positionne), 3);
    // The reset: nothing selected, first item on top, then the first selected.
    request(l, requete::Raz);
    EXPECT_EQ(integer2(l), 1);
    EXPECT_EQ(integer2(l, requete::Positionne), 1);
}

// For Selection the index is a rank among the selected items, not a position in the list: with
// items 1 and 3 selected, rank 0 gives 2, rank 1 gives 4 and rank 2 gives -1.
TEST_F(KindProperties, MultipleSelectionListsKeepTheirSelection) {
    CHAMPOBJET* l = make(10, "Multi", descliste::style::Multiple);
    ASSERT_NE(l, nullptr);
    request(l, requete::Ajoute, "a\nb\nc\nd");
    select(l, requete::SelectPlus, 1);
    select(l, requete::SelectPlus, 3);
    EXPECT_EQ(integer2(l, requete::Selection, 0), 2);
    EXPECT_EQ(integer2(l, requete::Selection, 1), 4);
    EXPECT_EQ(integer2(l, requete::Selection, 2), -1);
    request(l, requete::Modifie, "B", 1);
    EXPECT_EQ(items(l), (std::vector<std::string>{"a", "B", "c", "d"}));
    EXPECT_EQ(win::SendMessageA(l->handle, win::LB_GETSELCOUNT, 0, 0), 2) << "the same items stay selected";
    // Code 8 without an index deletes every selected item.
    request(l, requete::Supprime);
    // B (index 1) and d (index 3) go. Once item 1 is deleted, d stands at index 2, so indexes
    // noted beforehand do not hold when deleting upwards.
    EXPECT_EQ(items(l), (std::vector<std::string>{"a", "c"}));
    select(l, requete::SelectTout, -1);
    EXPECT_EQ(win::SendMessageA(l->handle, win::LB_GETSELCOUNT, 0, 0), 2);
    select(l, requete::SelectRien, -1);
    EXPECT_EQ(win::SendMessageA(l->handle, win::LB_GETSELCOUNT, 0, 0), 0);
}

// An exact search needs the whole text; the generic mode accepts an item that begins with it, so
// "lyo" finds LYON. The start counts from 0 and the answer from 1: from index 2, "lyo" gives 3 for
// Lyonnais. Nothing found gives -1.
TEST_F(KindProperties, SearchesExactGenericAndWithoutTrailingBlanks) {
    CHAMPOBJET* l = make(10);
    ASSERT_NE(l, nullptr);
    request(l, requete::Ajoute, "Paris\nLYON\nLyonnais\nMarseille  ");
    struct Case {
        const char* text;
        std::int16_t from;
        bool generic;
        int found;
    };
    const Case cases[] = {
        {"lyon", 0, false, 2},       // case ignored
        {"LYON ", 0, false, 2},      // found in the second pass, blanks removed
        {"marseille", 0, false, 4},  // the item's trailing blanks ignored in the second pass
        {"lyo", 0, false, -1},
        {"lyo", 0, true, 2},
        {"lyo", 2, true, 3},         // from the third item
        {"x", 0, true, -1},
        {"lyon", -5, false, 2},      // a negative start counts from the first
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.text);
        REQPROPRIETE r{};
        r.code = requete::Cherche;
        // The start of the search travels in second_index, not in index.
        r.second_index = c.from;
        r.mode = c.generic ? mode_prop::ChercheInexact : 0;
        r.buffer = buffer;
        Frame frame(0, 0, kind::AnyResult);
        PROP_nTraiteChamp(l, &r, frame.f);
        EXPECT_EQ(static_cast<std::int16_t>(frame.result_u16()), c.found) << c.text << " from " << c.from;
    }
}

// A text that no item has is treated in two ways: a combo of the Liste style ends with nothing
// selected, while one with an edit zone keeps the text there.
TEST_F(KindProperties, CombosSelectItemsOrShowTheirText) {
    CHAMPOBJET* c = make(11, "Couleur", desccombo::style::Liste);
    ASSERT_NE(c, nullptr);
    request(c, requete::Ajoute, "rouge\nvert\nbleu");
    EXPECT_EQ(items(c), (std::vector<std::string>{"rouge", "vert", "bleu"}));
    select(c, requete::SelectPlus, 2);
    EXPECT_EQ(integer2(c), 3);
    EXPECT_EQ(text3(c), "bleu");
    EXPECT_EQ(integer2(c, requete::Positionne), -1) << "a combo has no top item";
    select(c, requete::SelectRien, -1);
    EXPECT_EQ(integer2(c), -1);
    // Read as text (the field's mark), the value is the item of that text.
    c->flags |= 0x0001;
    request(c, requete::Ecrit, "vert");
    EXPECT_EQ(win::SendMessageA(c->handle, win::CB_GETCURSEL, 0, 0), 1);
    request(c, requete::Ecrit, "violet");
    EXPECT_EQ(win::SendMessageA(c->handle, win::CB_GETCURSEL, 0, 0), -1) << "no item of that text: none selected";
    request(c, requete::Supprime, "", 0);
    EXPECT_EQ(items(c), (std::vector<std::string>{"vert", "bleu"}));
    EXPECT_EQ(integer2(c, requete::Occurrence), 2);

    // A combo with an edit zone: its value is the zone's text; a text no
    // item has lands there with no item selected.
    CHAMPOBJET* e = make(11, "Ville");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(CHAMP_bComboSaisie(e));
    request(e, requete::Ajoute, "Lyon\nNice");
    e->flags |= 0x0001;
    request(e, requete::Ecrit, "Nantes");
    EXPECT_EQ(win::SendMessageA(e->handle, win::CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(text3(e), "Nantes");
    request(e, requete::Ecrit, "nice");
    EXPECT_EQ(win::SendMessageA(e->handle, win::CB_GETCURSEL, 0, 0), 1);
    request(e, requete::Masque);
    EXPECT_EQ(text3(e), "**********");
}

TEST_F(KindProperties, EditsStaticsScrollBarsAndButtonsReadTheirValues) {
    CHAMPOBJET* e = make(3);
    ASSERT_NE(e, nullptr);
    // The written text ends in three blanks, and none of the three readings below gives them back:
    // as text, as shown, or through the call frame, where an edit's value is a text and not a
    // number.
    request(e, requete::Ecrit, "Dupont   ");
    EXPECT_EQ(text3(e), "Dupont");
    std::string shown;
    request(e, requete::LitAffiche, "", -1, &shown);
    EXPECT_EQ(shown, "Dupont");
    Frame frame(0, 0, kind::AnyResult);
    request(e, requete::Lit, "", -1, nullptr, frame.f);
    EXPECT_EQ(frame.result_text(), "Dupont");
    request(e, requete::Raz);
    EXPECT_EQ(text3(e), "") << "80 empties the edit";

    CHAMPOBJET* s = make(2, "Intitulé");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text3(s), "Intitulé");

    CHAMPOBJET* b = make(8, "Valider");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(text3(b), "Valider");
    EXPECT_EQ(request(b, requete::Raz), kServi) << "80 on a button does nothing";
    EXPECT_EQ(text3(b), "Valider");

    CHAMPOBJET* bar = make(9);
    ASSERT_NE(bar, nullptr);
    win::SetScrollPos(bar->handle, win::SB_CTL, 42, win::FALSE);
    EXPECT_EQ(text3(bar), "42");
    EXPECT_EQ(integer2(bar), 42);
    // Writing the current position sends the window nothing.
    EXPECT_EQ(request(bar, requete::Ecrit, "42"), kServi);
    EXPECT_EQ(win::GetScrollPos(bar->handle, win::SB_CTL), 42);
    EXPECT_TRUE(CHAMP_bModifiable(bar));
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// Drives RUN_vDefilement with the codes of a scroll message. The new position is kept within 0 and
// 100 and has to match in the control and the description. Event 20 is posted only if the position
// changed: from 100 a line down stays at 100 and posts nothing.
TEST_F(KindProperties, ScrollBarFieldsMoveWithinTheirRange) {
    CHAMPOBJET* bar = make(9);
    ASSERT_NE(bar, nullptr);
    auto* d = static_cast<std::uint8_t*>(bar->descriptor);
    bytes::put_u16(d, descascenseur::Page, 10);
    struct Case {
        int start;
        win::WORD code;
        int thumb;
        int value;   // afterwards
        bool posted; // event 20
    };
    const Case cases[] = {
        {50, win::SB_LINEDOWN, 0, 51, true},   {50, win::SB_LINEUP, 0, 49, true},
        {50, win::SB_PAGEDOWN, 0, 60, true},   {5, win::SB_PAGEUP, 0, 0, true},
        {100, win::SB_LINEDOWN, 0, 100, false}, // at its maximum: nothing
        {20, win::SB_THUMBPOSITION, 70, 70, true}, {20, win::SB_THUMBTRACK, 300, 100, true}, // clamped
        {20, win::SB_THUMBTRACK, -5, 0, true}, {20, win::SB_TOP, 0, 0, true},
        {20, win::SB_BOTTOM, 0, 100, true},    {20, win::SB_ENDSCROLL, 0, 20, false},
    };
    for (const Case& c : cases) {
        // Control and description get the same start and the queue is emptied, so each case stands
        // alone and an event 20 found afterwards comes from this move.
        bytes::put_u16(d, descascenseur::Position, static_cast<std::uint16_t>(c.start));
        win::SetScrollPos(bar->handle, win::SB_CTL, c.start, win::FALSE);
        EVT_vVideFile();
        // The code is in the low word and the thumb in the high one. A thumb of -5 travels as
        // 0xFFFB and has to be read as signed: as 65531 it would be clamped to 100, not 0.
        const win::WPARAM wparam = win::MAKELONG(c.code, static_cast<win::WORD>(c.thumb));
        RUN_vDefilement(EXE_pGetContexte(), bar, wparam, bar->handle);
        EXPECT_EQ(win::GetScrollPos(bar->handle, win::SB_CTL), c.value) << c.start << " code " << c.code;
        EXPECT_EQ(bytes::get_i16(d, descascenseur::Position), c.value);
        EXPECT_EQ(EVT_bCodeEnAttente(20) != 0, c.posted) << c.start << " code " << c.code;
    }
    // A change the runtime makes itself is no change of the user's.
    CHAMP_bSetModifiable(bar, win::FALSE);
    EVT_vVideFile();
    RUN_vDefilement(EXE_pGetContexte(), bar, win::SB_LINEUP, bar->handle);
    // The last case above left the bar at 20, so one line up gives 19: the move is made and only
    // the event is missing.
    EXPECT_EQ(win::GetScrollPos(bar->handle, win::SB_CTL), 19);
    EXPECT_FALSE(EVT_bCodeEnAttente(20));
}

} // namespace
} // namespace qx::test
