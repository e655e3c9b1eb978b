// Entry checks when the focus leaves a field: mandatory input, bounds shown
// through the display mask, dates; the focus kept on a field that fails;
// the walk of a window's fields for the first failure; selecting the text
// on entry and the edit zone of a combo box.
#include "focus_kit.h"

#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "foundation/memory.h"
#include "layer/bytes.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/user.h"
#include "windows/entry_checks.h"
#include "windows/field_readers.h"

#include <cstring>
#include <string>

namespace {

using namespace qx;

// Adds descriptors, masks and bounds to the plain fields a, b and c of the focus kit. Tests call
// the checks directly, or move the focus and read in runs which exit and entry procedures were
// reached.
class EntryChecks : public test::FocusMove {
protected:
    // Gives an edit field its descriptor with the options and value type.
    static void describe(CHAMPOBJET* f, std::uint16_t options, std::uint16_t value_type = 0) {
        // The block is zeroed, so a field described without further calls has no mask. mask()
        // writes into this block, so describe() has to come first.
        auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(desc_saisie::Taille, gmem::MoveableZero));
        bytes::put_u16(d, desc_saisie::Options, options);
        bytes::put_u16(d, desc_saisie::TypeValeur, value_type);
        f->descriptor = d;
    }
    static std::uint8_t* desc(CHAMPOBJET* f) { return static_cast<std::uint8_t*>(f->descriptor); }
    // A mask counts only when its presence mark, its kind and its text agree;
    // TheDateCheckNeedsADateMask goes through the incomplete combinations.
    static void mask(CHAMPOBJET* f, std::uint8_t kind, const char* text) {
        desc(f)[desc_saisie::MasquePose] = 2;
        desc(f)[desc_saisie::GenreMasque] = kind;
        std::strcpy(reinterpret_cast<char*>(desc(f) + desc_saisie::Masque), text);
    }
    // The bounds are read from text according to the value type, which must be the one given to
    // describe(). An empty text leaves that side without a bound.
    static void bounds(CHAMPOBJET* f, const char* low, const char* high, std::uint16_t value_type) {
        auto* p = static_cast<PARAMCHAMP*>(MEM_pAlloue(sizeof(PARAMCHAMP), gmem::MoveableZero));
        FEN_vLitBornes(low, high, value_type, &p->minimum, &p->maximum);
        f->parameters = p;
    }
    static void type_in(CHAMPOBJET* f, const char* text) { win::SetWindowTextA(f->handle, text); }
    static std::string text_of(CHAMPOBJET* f) {
        char out[128];
        win::GetWindowTextA(f->handle, out, sizeof out);
        return out;
    }
    // The last box's text; empty when none was shown since the start.
    static std::string last_box() {
        const auto& j = win::msgbox::journal();
        return j.empty() ? std::string() : j.back().text;
    }
};

// The three blanks count as empty, so the move is undone before any procedure runs. The focus is
// checked in three places: the current field, the window's target entry and the real focus window
// must all still be A.
TEST_F(EntryChecks, AnEmptyMandatoryFieldShowsItsMessageAndKeepsTheFocus) {
    describe(a, option_saisie::Obligatoire);
    type_in(a, "   ");
    start_on(a);
    // The beep counter keeps running, so tests compare it with a value taken just before the
    // action.
    const int beeps = win::message_beep_count();
    move(b);
    EXPECT_EQ(runs, "") << "neither A's exit nor B's entry runs";
    EXPECT_EQ(current(), a);
    EXPECT_EQ(w->focus_fields[focus::Cible], a);
    EXPECT_EQ(win::GetFocus(), a->handle);
    EXPECT_EQ(qxtest::boxes_with("Saisie obligatoire"), 1);
    EXPECT_EQ(win::message_beep_count(), beeps + 1);
    // Filled in, the same move goes through.
    type_in(a, "x");
    move(b);
    EXPECT_EQ(runs, "A.SOR B.ENT");
    EXPECT_EQ(qxtest::boxes_with("Saisie obligatoire"), 1);
}

// Blanks and tabs alone count as no input, while " x " passes. A greyed or invisible field is let
// through even when mandatory, since the user could not fill it in.
TEST_F(EntryChecks, TheMandatoryCheck) {
    struct Case {
        const char* text;
        std::uint16_t options;
        std::uint8_t state;
        bool fails;
    } cases[] = {
        {"", option_saisie::Obligatoire, 0, true},
        {" \t ", option_saisie::Obligatoire, 0, true},
        {" x ", option_saisie::Obligatoire, 0, false},
        {"", 0, 0, false},
        {"", option_saisie::Obligatoire, etat_champ::Grise, false},
        {"", option_saisie::Obligatoire, etat_champ::Invisible, false},
    };
    for (const Case& k : cases) {
        CHAMPOBJET* f = control_field("M");
        describe(f, k.options);
        f->state = k.state;
        type_in(f, k.text);
        const int boxes = qxtest::boxes_with("Saisie obligatoire");
        EXPECT_EQ(SAISIE_bVerifieObligatoire(f, nullptr, 0) != 0, k.fails) << '"' << k.text << '"';
        EXPECT_EQ(qxtest::boxes_with("Saisie obligatoire"), boxes + (k.fails ? 1 : 0));
    }
    // A field without a descriptor, and a combo box without an edit zone,
    // are never mandatory.
    CHAMPOBJET* plain = control_field("P");
    type_in(plain, "");
    EXPECT_FALSE(SAISIE_bVerifieObligatoire(plain, nullptr, 0));
    CHAMPOBJET* combo = control_field("K", 11, "COMBOBOX", win::CBS_DROPDOWN);
    type_in(combo, "");
    auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(desc_combo::Taille, gmem::MoveableZero));
    bytes::put_u16(d, desc_combo::Options, option_saisie::Obligatoire);
    combo->descriptor = d;
    // The option is set but the combo box is not yet marked as having an edit zone, so it is
    // ignored. After CHAMP_vSetComboSaisie the same descriptor makes the check fail.
    EXPECT_FALSE(SAISIE_bVerifieObligatoire(combo, nullptr, 0));
    CHAMP_vSetComboSaisie(combo, win::TRUE);
    EXPECT_TRUE(SAISIE_bVerifieObligatoire(combo, nullptr, 0));
    type_in(combo, "chosen");
    EXPECT_FALSE(SAISIE_bVerifieObligatoire(combo, nullptr, 0)) << "the edit zone's text counts";
}

// 2000 exceeds the upper bound of 1000 in each case, and only the mask changes how the box writes
// the bounds. "999999" has no decimals, so 1.5 shows as 2; "99" has two digits, so 1000 cannot be
// shown and becomes +++.
TEST_F(EntryChecks, BoundsShowThroughTheFieldsDisplayMask) {
    const struct {
        const char *mask, *typed, *shown;
    } cases[] = {
        {"9.999,99", "2000", "[1,50,1.000,00]"},
        {"999999", "2000", "[2,1000]"}, // rounded to the mask's places
        {"99", "2000", "[2,+++]"},      // a bound too large for the mask
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        CHAMPOBJET* f = control_field("V");
        describe(f, 0, 5);
        mask(f, masque::Numerique, c.mask);
        bounds(f, "1.5", "1000", 5);
        type_in(f, c.typed);
        ASSERT_TRUE(SAISIE_bVerifieBornes(f, nullptr));
        EXPECT_NE(last_box().find(c.shown), std::string::npos) << last_box();
    }
}

// Both bounds belong to the range: 1 and 10 pass for 1 to 10. With one bound empty, only the other
// is checked and shown, without brackets. Equal bounds switch the check off, so 9 passes for 3 to
// 3. The octal escapes are the accented letters of the messages in the single-byte Windows code
// page.
TEST_F(EntryChecks, BoundsFailuresNameTheFieldAndShowTheBounds) {
    struct Case {
        std::uint16_t type;
        const char *low, *high, *text;
        const char* message; // null: the value passes
        const char* shown;
    } cases[] = {
        {4, "1", "10", "5", nullptr, nullptr},
        {4, "1", "10", "10", nullptr, nullptr},
        {4, "1", "10", "1", nullptr, nullptr},
        {4, "1", "10", "11", "Valeur sup\351rieure \340 la borne maximum de V", "[1,10]"},
        {4, "1", "10", "0", "Valeur inf\351rieure \340 la borne minimum de V", "[1,10]"},
        {4, "-2000000000", "2000000000", "-2100000000", "inf\351rieure", "[-2000000000,2000000000]"},
        {4, "5", "", "3", "inf\351rieure", "\r\n5"},
        {4, "", "5", "6", "sup\351rieure", "\r\n5"},
        {4, "10", "5", "20", "sup\351rieure", "[10,5]"},
        {3, "-5", "5", "-6", "inf\351rieure", "[-5,5]"},
        {5, "1.5", "2.5", "3", "sup\351rieure", "[1.500000,2.500000]"},
        {5, "1.5", "2.5", "2.5", nullptr, nullptr},
        {7, "1", "100", "150", "sup\351rieure", nullptr},
        {7, "1", "100", "50", nullptr, nullptr},
        {4, "3", "3", "9", nullptr, nullptr}, // equal bounds give no range
        // A typed value beyond the type's range does not wrap into the bounds.
        {3, "0", "10000", "70000", "sup\351rieure", "[0,10000]"},
        {4, "0", "10", "4294967301", "sup\351rieure", "[0,10]"},
        {4, "-10", "10", "-4294967301", "inf\351rieure", "[-10,10]"},
    };
    // The last three rows would pass if the typed value were cut to its type first. 70000 becomes
    // 4464 in 16 bits, inside 0 to 10000; 4294967301 becomes 5 in 32 bits, inside 0 to 10; its
    // negative becomes -5. The comparison must therefore come before any narrowing.
    for (const Case& k : cases) {
        CHAMPOBJET* f = control_field("V");
        describe(f, 0, k.type);
        bounds(f, k.low, k.high, k.type);
        type_in(f, k.text);
        const std::size_t before = win::msgbox::journal().size();
        const bool fails = SAISIE_bVerifieBornes(f, nullptr);
        SCOPED_TRACE(std::string(k.low) + ".." + k.high + " " + k.text);
        EXPECT_EQ(fails, k.message != nullptr);
        EXPECT_EQ(win::msgbox::journal().size(), before + (fails ? 1 : 0));
        // A row that passes shows no box, so last_box() would still hold the text of an earlier
        // row.
        if (!k.message || !fails) continue;
        EXPECT_NE(last_box().find(k.message), std::string::npos) << last_box();
        if (k.shown) {
            EXPECT_NE(last_box().find(k.shown), std::string::npos) << last_box();
        }
        EXPECT_EQ(text_of(f), "") << "the value is cleared after the box";
    }
}

// The same check reached through a real focus move: 42 is above 10, so neither A's exit nor B's
// entry runs, and exactly one box appears.
TEST_F(EntryChecks, AFieldOutOfBoundsKeepsTheFocus) {
    describe(a, 0, 4);
    bounds(a, "1", "10", 4);
    type_in(a, "42");
    start_on(a);
    move(b);
    EXPECT_EQ(runs, "");
    EXPECT_EQ(current(), a);
    EXPECT_EQ(qxtest::boxes_with("[1,10]"), 1);
}

// A bad date is handled more gently than a value out of bounds: one beep, no box, and the typed
// text stays. February has no 31st, so the check has to know the calendar and not just the digit
// pattern.
TEST_F(EntryChecks, AnInvalidDateBeepsAndKeepsTheFocusWithoutABox) {
    describe(a, 0);
    mask(a, masque::Date, "JJ/MM/AAAA");
    type_in(a, "31/02/2021");
    start_on(a);
    const int beeps = win::message_beep_count();
    const std::size_t boxes = win::msgbox::journal().size();
    move(b);
    EXPECT_EQ(runs, "");
    EXPECT_EQ(current(), a);
    EXPECT_EQ(win::message_beep_count(), beeps + 1);
    EXPECT_EQ(win::msgbox::journal().size(), boxes);
    EXPECT_EQ(text_of(a), "31/02/2021") << "the date is left for the user to mend";

    type_in(a, "28/02/2021");
    move(b);
    EXPECT_EQ(runs, "A.SOR B.ENT");
}

// The conditions are added one at a time to the same field. The text is no date in any reading, so
// each false answer comes from the condition still missing and not from the value.
TEST_F(EntryChecks, TheDateCheckNeedsADateMask) {
    describe(a, 0);
    type_in(a, "99/99/9999");
    EXPECT_FALSE(SAISIE_bDateInvalide(a, nullptr)) << "no mask";
    // Only the kind is set here; the mark and the text of the mask are still zero.
    desc(a)[desc_saisie::GenreMasque] = masque::Date;
    EXPECT_FALSE(SAISIE_bDateInvalide(a, nullptr)) << "a date field without a mask text";
    mask(a, masque::TexteLibre, "99/99/9999");
    EXPECT_FALSE(SAISIE_bDateInvalide(a, nullptr)) << "not a date mask";
    mask(a, masque::Date, "JJ/MM/AAAA");
    EXPECT_TRUE(SAISIE_bDateInvalide(a, nullptr));
    a->state |= etat_champ::Invisible;
    EXPECT_FALSE(SAISIE_bDateInvalide(a, nullptr)) << "a field that cannot take the focus";
}

// Fields are walked in the order of the window's list. B and C are both empty, so finding B with a
// single box shows that C was not examined.
TEST_F(EntryChecks, TheWalkFindsTheFirstFieldThatFails) {
    for (CHAMPOBJET* f : {a, b, c}) describe(f, option_saisie::Obligatoire);
    type_in(a, "ok");
    type_in(b, "");
    type_in(c, "");
    CHAMPOBJET* found = nullptr;
    EXPECT_TRUE(FOCUS_bChercheErreurSaisie(w->fields, &found, nullptr, 0));
    EXPECT_EQ(found, b);
    EXPECT_EQ(qxtest::boxes_with("Saisie obligatoire"), 1) << "the walk stops at the first failure";
    type_in(b, "ok");
    type_in(c, "ok");
    // Cleared so that the check below shows that a walk without failure reports no field.
    found = nullptr;
    EXPECT_FALSE(FOCUS_bChercheErreurSaisie(w->fields, &found, nullptr, 0));
    EXPECT_EQ(found, nullptr);

    // Dates have a walk of their own. C passes the mandatory check with its text and is reported
    // here because there is no 32nd day.
    mask(c, masque::Date, "JJ/MM/AA");
    type_in(c, "32/01/20");
    EXPECT_TRUE(FOCUS_bChercheDateInvalide(w->fields, &found, nullptr));
    EXPECT_EQ(found, c);
    EXPECT_FALSE(FOCUS_bChercheErreurSaisie(nullptr, &found, nullptr, 0));
}

// EM_GETSEL returns the start in the low word and the end in the high word, so the five letters of
// "hello" selected whole read as (0, 5).
TEST_F(EntryChecks, EnteringAFieldSelectsItsTextWhenItAsks) {
    describe(b, option_saisie::SelectionTotale);
    type_in(b, "hello");
    describe(c, 0);
    type_in(c, "world");
    start_on(a);
    move(b);
    EXPECT_EQ(win::SendMessageA(b->handle, win::EM_GETSEL, 0, 0), win::MAKELONG(0, 5));
    // A caret placed in the middle before the move shows that entering C, which lacks the option,
    // does not touch the selection.
    win::SendMessageA(c->handle, win::EM_SETSEL, 2, 2);
    move(c);
    EXPECT_EQ(win::SendMessageA(c->handle, win::EM_GETSEL, 0, 0), win::MAKELONG(2, 2)) << "left as it was";
}

TEST_F(EntryChecks, TheFocusGoesToTheEditZoneOfAComboBox) {
    CHAMPOBJET* combo = control_field("K", 11, "COMBOBOX", win::CBS_DROPDOWN);
    CHAMP_vSetComboSaisie(combo, win::TRUE);
    // In a drop-down combo box the edit zone is a child window of the control. The current field
    // must be the combo box, while the keyboard focus belongs to that child.
    const win::HWND edit = win::GetWindow(combo->handle, win::GW_CHILD);
    ASSERT_TRUE(edit);
    start_on(a);
    move(combo);
    EXPECT_EQ(current(), combo);
    EXPECT_EQ(win::GetFocus(), edit);
}

} // namespace
