// The properties of fields and windows that the code of a process writes
// and reads (state, position and size, scroll-bar bounds, the modified
// mark, notes, messages, fonts, colours, the selection, type codes and mask
// names), and the window functions on whole windows (display and activity
// states, size and position, title, count, the key answered to the caller),
// on a window made from its description.
#include "kit.h"

#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/euro_identity.h"
#include "fields/field_properties.h"
#include "fields/property_handlers.h"
#include "fields/tooltips.h"
#include "foundation/instance_flags.h"
#include "lists/tab_strip.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "links/command_status.h"
#include "win/edit.h"
#include "win/rect.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/focus_machine.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

// The expected numbers of the tests come from here: NAME at x 10, y 12, 120 by 22, the title
// "Fiche", the window's y of 30. NAME takes a numbered mask, 2, which reads back as maskMajus,
// while CODE and PRICE carry their own mask text with mask = -1. In this raw string the \n of an
// items option stays a backslash and an n, left for the reader of the description to interpret. A
// field added here must also be declared in run() before process code can name it.
const char* const kFenetre = R"([window]
name = "PROPS"
title = "Fiche"
x = 20
y = 30
width = 300
height = 200
frame = "dialog"
popup_menu = "MAIN"

[[field]]
name = "NAME"
kind = "edit"
x = 10
y = 12
width = 120
height = 22
options = { mask = 2 }

[[field]]
name = "CODE"
kind = "edit"
x = 10
y = 40
width = 120
height = 22
options = { own_mask = "99-99", mask = -1 }

[[field]]
name = "SINCE"
kind = "date"
x = 10
y = 70
width = 100
height = 22
options = { mask = 7 }

[[field]]
name = "PRICE"
kind = "numeric"
x = 140
y = 40
width = 50
height = 22
options = { own_mask = "9.999,99", mask = -1, value_type = 5 }

[[field]]
name = "DAY"
kind = "date"
x = 140
y = 70
width = 50
height = 22
options = { mask = 7, option_3 = 6 }

[[field]]
name = "AT"
kind = "time"
x = 140
y = 100
width = 50
height = 22
options = { mask = 2, option_3 = 2 }

[[field]]
name = "CHOICE"
kind = "radio"
x = 200
y = 130
height = 60
options = { items = "Un\nDeux\nTrois" }

[[field]]
name = "TICKS"
kind = "check"
x = 250
y = 130
height = 40
options = { items = "A\nB" }

[[field]]
name = "BAR"
kind = "scroll_bar"
x = 200
y = 10
width = 16
height = 100

[[field]]
name = "LBL"
kind = "label"
x = 140
y = 12
width = 50
caption = "Nom"

[[field]]
name = "OK"
kind = "button"
x = 200
y = 150
caption = "OK"

[[menu]]
name = "MAIN"
[[menu.entry]]
name = "EDIT"
caption = "&Edition"
[[menu.entry]]
name = "COPY"
level = 1
caption = "&Copier"
[[menu.entry]]
name = "PASTE"
level = 1
caption = "C&oller"
)";

// Fixture that opens a real window from description() and drives it with small processes: read()
// and write() build a body, run() compiles and executes it on behalf of the button OK, and the
// tests compare the answer with the controls. A derived fixture changes the window by overriding
// description(); SetUp runs once the object is fully built, so the override is the one called.
class LanguageProperties : public DriveKit {
protected:
    // The window the tests run on.
    virtual const char* description() const { return kFenetre; }
    void SetUp() override {
        DriveKit::SetUp();
        w = open_described(dir.string(), "PROPS", description());
        ASSERT_TRUE(w);
        // Shown at once, since the tests on states rely on IsWindowVisible, which is false for a
        // control whose parent is hidden.
        win::ShowWindow(w->handle, win::SW_SHOWNORMAL);
        std::memset(reply, 0, sizeof reply);
        CMD_SetBufferRetour(reply);
    }
    void TearDown() override {
        CMD_SetBufferRetour(nullptr);
        EXE_SetArretEnCours(win::FALSE);
        // Closes whatever windows the test left, including an extra one such as OTHER, while the
        // kit underneath is still up.
        FEN_vFermeToutes(table());
        DriveKit::TearDown();
    }
    CHAMPOBJET* named(const char* name) const {
        // The list is a ring whose head, w->fields, is the window's own object. The walk therefore
        // starts after the head and stops on coming back to it. Names compare exactly, and an
        // unknown one gives nullptr.
        for (CHAMPOBJET* f = w->fields->next; f != w->fields; f = f->next)
            if (std::strcmp(f->name, name) == 0) return f;
        return nullptr;
    }
    // Runs a process of the window with the body; the value it returns as
    // text.
    std::string run(const std::string& body) {
        CELLULEVM result{};
        result.clear();
        APPELDIFFERE r{};
        // One list of names serves both descriptions: TABS is missing from the first window and
        // BAR from the second, which does no harm as long as the body does not bind them. NOWHERE
        // exists in neither.
        const std::string listing = ".proc CLI\n .byname NAME field\n .byname CODE field\n .byname SINCE field\n"
                                    " .byname BAR field\n .byname LBL field\n .byname OK field\n .byname PRICE field\n"
                                    " .byname DAY field\n .byname AT field\n .byname CHOICE field\n .byname TICKS field\n"
                                    " .byname PROPS field\n .byname NOWHERE field\n .byname QXTOUCHE field\n"
                                    " .byname TABS field\n" +
                                    body + " END\n.end\n";
        // The process is run as one of the button OK, so each description has to contain a field
        // of that name.
        const std::int16_t filled =
            FEN_nExecuteTraitement(w, nullptr, code(listing), 0x80, 197, named("OK"), 0, &r, &result);
        FEN_nAppelleSynchrone(w, filled, win::FALSE, &r);
        // Numbers of the four integer types become decimal text, so that a table of cases can hold
        // plain strings. "?" stands for a result of another type, above all the cleared cell of a
        // process that stopped before RETVAL, and some tests expect exactly that.
        switch (result.base()) {
        case type::DynString: return result.string() ? result.string() : "";
        case type::I16: return std::to_string(bytes::get_i16(result.value()));
        case type::U16: return std::to_string(bytes::get_u16(result.value()));
        case type::I32: return std::to_string(bytes::get_i32(result.value()));
        case type::U32: return std::to_string(bytes::get_u32(result.value()));
        default: return "?";
        }
    }
    std::string read(int property, const char* object) {
        // PROP comes before the bind, which then designates that property of the object. For
        // property 3 of NAME the body is PROP 3, VAL.BIND NAME, RETVAL.
        return run(" PROP " + std::to_string(property) + "\n VAL.BIND " + object + "\n RETVAL\n");
    }
    void write(int property, const char* object, const std::string& value) {
        // The value is a whole push instruction, such as PUSHI32 50, so the caller also chooses
        // the type that is assigned.
        run(" PROP " + std::to_string(property) + "\n REF.BIND " + object + "\n " + value + "\n ASSIGN\n");
    }
    FENCONTEXTE* w = nullptr;
    char reply[256];
};

namespace p {
// Indexes into the property table, the same numbers that PROP_nCherche answers: Valeur is 0, Etat
// 1, Libelle 19. They are listed out of numeric order, so check the value before adding one.
constexpr int Valeur = 0, Etat = 1, Occurrence = 6, Message = 2, Ligne = 3, Colonne = 4, Nom = 5, Hauteur = 7, Largeur = 8,
              Taille = 9, BorneMin = 10, BorneMax = 11, AvanceRapide = 12, EnCours = 13, Modifie = 14,
              Nouveau = 15, Vide = 16, Note = 17, Couleur = 18, Libelle = 19, Curseur = 20, FinCurseur = 21,
              CouleurFond = 22, Bulle = 23, DnDSource = 24, CurseurSouris = 27, Police = 28, MasqueSaisie = 29,
              Type = 31, DeviseAffichage = 32, DeviseMemoire = 33, MenuContextuel = 34;
}

TEST_F(LanguageProperties, ReadsGiveEachObjectsValueOrANeutralOne) {
    // Rows with a real value stand beside rows where the property has no meaning for the object,
    // which must give a neutral answer and not an error: BorneMax of an edit gives 0, Curseur of
    // the window -1, MasqueSaisie of a button an empty text, Ligne of the keyboard -1. Ligne is
    // the y of the description and Colonne its x.
    struct Case {
        int property;
        const char* object;
        std::string expected;
    } cases[] = {
        {p::Type, "NAME", "512"},        {p::Type, "SINCE", "514"},     {p::Type, "BAR", "5"},
        {p::Type, "OK", "256"},          {p::Type, "LBL", "4"},         {p::Type, "PROPS", "1"},
        {p::Ligne, "NAME", "12"},        {p::Colonne, "NAME", "10"},    {p::Largeur, "NAME", "120"},
        {p::Hauteur, "NAME", "22"},      {p::BorneMin, "BAR", "0"},     {p::BorneMax, "BAR", "100"},
        {p::AvanceRapide, "BAR", "10"},  {p::BorneMax, "NAME", "0"},    {p::Nom, "NAME", "NAME"},
        {p::Nom, "PROPS", "PROPS"},      {p::Etat, "NAME", "0"},        {p::Etat, "PROPS", "0"},
        {p::MasqueSaisie, "NAME", "maskMajus"}, {p::MasqueSaisie, "CODE", "99-99"},
        {p::MasqueSaisie, "OK", ""},     {p::Curseur, "NAME", "1"},     {p::Curseur, "OK", "1"},
        {p::Curseur, "PROPS", "-1"},     {p::EnCours, "NAME", "0"},     {p::Vide, "NAME", "0"},
        {p::Nouveau, "NAME", "0"},       {p::Modifie, "PROPS", "0"},    {p::Note, "NAME", ""},
        {p::DnDSource, "PROPS", "-1"},   {p::CurseurSouris, "NAME", ""}, {p::Libelle, "PROPS", "Fiche"},
        {p::Valeur, "PROPS", "Fiche"},   {p::Ligne, "QXTOUCHE", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + " " + c.object);
        EXPECT_EQ(read(c.property, c.object), c.expected);
    }
    win::RECT r{};
    win::GetWindowRect(w->handle, &r);
    // Compared with the rectangle Windows reports, so the check holds wherever the window was
    // really placed.
    EXPECT_EQ(read(p::Ligne, "PROPS"), std::to_string(r.top)) << "a window gives its screen rectangle";
    EXPECT_EQ(read(p::Largeur, "PROPS"), std::to_string(r.right - r.left));
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageProperties, WritesOnFieldsAreReadBack) {
    // The rows build on one another and their order matters. BAR has its maximum set to 200, then
    // its minimum to 20; the maximum of 5 is below 20 and is refused, leaving 200; the page of
    // 9000 is cut to the span, 200 - 20 = 180. Type cannot be written, so NAME still answers 512
    // after a 9. The last row puts NAME back to state 0.
    struct Case {
        int property;
        const char* object;
        const char* push;
        std::string expected;
    } cases[] = {
        {p::Ligne, "NAME", "PUSHI32 50", "50"},       {p::Colonne, "NAME", "PUSHI32 70", "70"},
        {p::BorneMax, "BAR", "PUSHI32 200", "200"},   {p::BorneMin, "BAR", "PUSHI32 20", "20"},
        // A maximum below the minimum changes nothing; a page beyond the
        // span becomes the span.
        {p::BorneMax, "BAR", "PUSHI32 5", "200"},     {p::AvanceRapide, "BAR", "PUSHI32 9000", "180"},
        {p::Modifie, "NAME", "PUSHI32 1", "1"},       {p::Note, "NAME", "PUSHSTR \"a note\"", "a note"},
        {p::Note, "NAME", "PUSHSTR \"\"", ""},        {p::Police, "NAME", "PUSHI32 3", "3"},
        {p::Couleur, "NAME", "PUSHSTR \"255\"", "255"}, {p::Taille, "NAME", "PUSHI32 5", "5"},
        {p::Message, "NAME", "PUSHSTR \"Aide\"", "Aide"}, {p::Type, "NAME", "PUSHI32 9", "512"},
        {p::Etat, "NAME", "PUSHI32 4", "4"},           {p::Etat, "NAME", "PUSHI32 2", "2"},
        {p::Largeur, "NAME", "PUSHI32 150", "150"},    {p::Hauteur, "NAME", "PUSHI32 30", "30"},
        {p::Largeur, "LBL", "PUSHI32 90", "90"},       {p::Largeur, "BAR", "PUSHI32 40", "40"},
        {p::Etat, "NAME", "PUSHI32 0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + " " + c.object + " " + c.push);
        write(c.property, c.object, c.push);
        // The read is a second process, so the value must have been kept by the object and not by
        // the code that wrote it.
        EXPECT_EQ(read(c.property, c.object), c.expected);
        EXPECT_FALSE(EXE_bArretEnCours());
    }
    CHAMPOBJET* name = named("NAME");
    EXPECT_EQ(placed(name->handle).left, 70) << "the control moved";
    // Follows from the row above that set Modifie on NAME; the window's own mark is not written in
    // this test.
    EXPECT_EQ(read(p::Modifie, "PROPS"), "1") << "a window is modified when a field is";
}

TEST_F(LanguageProperties, StatesShowInTheControls) {
    CHAMPOBJET* name = named("NAME");
    // The states are written one after the other without going back to 0, so the final 0 has to
    // undo both the greying of 4 and the hiding of 2.
    write(p::Etat, "NAME", "PUSHI32 4");
    EXPECT_FALSE(win::IsWindowEnabled(name->handle)) << "greyed";
    write(p::Etat, "NAME", "PUSHI32 2");
    EXPECT_FALSE(win::IsWindowVisible(name->handle)) << "hidden";
    write(p::Etat, "NAME", "PUSHI32 0");
    EXPECT_TRUE(win::IsWindowVisible(name->handle));
    EXPECT_TRUE(win::IsWindowEnabled(name->handle));
    write(p::Etat, "PROPS", "PUSHI32 2");
    EXPECT_FALSE(win::IsWindowVisible(w->handle)) << "a hidden window";
    EXPECT_EQ(read(p::Etat, "PROPS"), "2");
    write(p::Etat, "PROPS", "PUSHI32 0");
    EXPECT_TRUE(win::IsWindowVisible(w->handle));
    EXPECT_EQ(read(p::Etat, "PROPS"), "0");
}

TEST_F(LanguageProperties, WritesOnTheWindowMoveAndNameIt) {
    // On a window, Libelle and Valeur are two ways to the same title; each is written here and
    // read through the other.
    write(p::Libelle, "PROPS", "PUSHSTR \"Autre titre\"");
    EXPECT_EQ(read(p::Valeur, "PROPS"), "Autre titre");
    write(p::Valeur, "PROPS", "PUSHSTR \"Titre\"");
    EXPECT_EQ(read(p::Libelle, "PROPS"), "Titre");
    // Each write changes one side of the rectangle and must keep the others, which the single
    // check at the end shows: top 80, left 60, width 350. The width of 0 is ignored.
    write(p::Ligne, "PROPS", "PUSHI32 80");
    write(p::Colonne, "PROPS", "PUSHI32 60");
    write(p::Largeur, "PROPS", "PUSHI32 350");
    write(p::Largeur, "PROPS", "PUSHI32 0"); // kept
    win::RECT r{};
    win::GetWindowRect(w->handle, &r);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.right - r.left, 350);
    // 1193046 is 0x123456. Its three bytes differ, so a colour whose bytes were exchanged in one
    // direction would read back as another number.
    write(p::CouleurFond, "PROPS", "PUSHSTR \"1193046\"");
    EXPECT_EQ(read(p::CouleurFond, "PROPS"), "1193046");
}

TEST_F(LanguageProperties, CaptionsAndBackgroundsOfFields) {
    // A hexadecimal escape takes in every hexadecimal digit after it. This one ends properly
    // because n is not such a digit; a letter from a to f there would need the literal to be
    // split.
    write(p::Libelle, "LBL", "PUSHSTR \"Pr\xe9nom\"");
    EXPECT_EQ(read(p::Libelle, "LBL"), "Pr\xe9nom");
    write(p::Libelle, "OK", "PUSHSTR \"Valider\"");
    EXPECT_EQ(read(p::Libelle, "OK"), "Valider");
    write(p::CouleurFond, "LBL", "PUSHSTR \"255\"");
    EXPECT_EQ(read(p::CouleurFond, "LBL"), "255");
    EXPECT_EQ(read(p::Libelle, "LBL"), "Pr\xe9nom") << "a colour text keeps the caption";
    CHAMPOBJET* label = named("LBL");
    // The decimal text 255 is 0x0000FF, and a Windows colour keeps red in its low byte.
    EXPECT_EQ(label->colours.background_value, 0x0000FFu) << "the label's background is red";
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageProperties, TooltipsAndCursorsOfFieldsAndWindows) {
    EXPECT_EQ(read(p::Bulle, "NAME"), "");
    write(p::Bulle, "NAME", "PUSHSTR \"Le nom\"");
    EXPECT_EQ(read(p::Bulle, "NAME"), "Le nom");
    // 20 characters over the limit: the first 80 must remain, and the text is cut, not refused.
    const std::string long_text(100, 'x');
    write(p::Bulle, "NAME", "PUSHSTR \"" + long_text + "\"");
    EXPECT_EQ(read(p::Bulle, "NAME"), long_text.substr(0, 80)) << "80 characters at most";

    CHAMPOBJET* name = named("NAME");
    EXPECT_EQ(name->cursor, 0u);
    // Four backslashes in C++ leave two in the listing, whose strings have escapes of their own,
    // so the process sees T:\NONE.CUR.
    write(p::CurseurSouris, "NAME", "PUSHSTR \"T:\\\\NONE.CUR\"");
    EXPECT_EQ(name->cursor, 0u) << "a file that does not load changes nothing";
    write(p::CurseurSouris, "NAME", "PUSHSTR \"32515\"");
    // 32515 is the number of IDC_CROSS. LoadCursorA gives the same shared handle for a system
    // cursor each time, which makes comparing handles valid.
    EXPECT_EQ(name->cursor, win::LoadCursorA(0, win::IDC_CROSS)) << "a system cursor by its number";
    EXPECT_NE(name->flags & drapeau_champ::CurseurPartage, 0) << "shared, not destroyed with the field";
    write(p::CurseurSouris, "PROPS", "PUSHSTR \"32515\"");
    EXPECT_EQ(w->cursor, win::LoadCursorA(0, win::IDC_CROSS));
    EXPECT_EQ(read(p::CurseurSouris, "NAME"), "") << "read back as an empty text";
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageProperties, TheCaretFollowsCurseurAndFinCurseur) {
    // The caret needs a text to move in. Positions count from 1, since an empty field reads 1.
    write(p::Valeur, "NAME", "PUSHSTR \"ABCDEF\"");
    write(p::Curseur, "NAME", "PUSHI32 3");
    EXPECT_EQ(read(p::Curseur, "NAME"), "3");
    // Writing Curseur alone brings both ends of the selection to 3; FinCurseur then moves the end
    // to 5 and leaves the start.
    EXPECT_EQ(read(p::FinCurseur, "NAME"), "3");
    write(p::FinCurseur, "NAME", "PUSHI32 5");
    EXPECT_EQ(read(p::Curseur, "NAME"), "3") << "the start stays";
    EXPECT_EQ(read(p::FinCurseur, "NAME"), "5");
}

TEST_F(LanguageProperties, MasqueSaisieChangesTheMaskAndRetypesTheText) {
    CHAMPOBJET* code = named("CODE");
    // Our descriptions give no maximum length; the standard masks type up to it.
    bytes::put_u16(static_cast<std::uint8_t*>(code->descriptor), descsaisie::LongueurMax, 20);
    struct Case {
        const char* mask;
        const char* reads;
        const char* text_before;
        const char* text_after;
    } cases[] = {
        {"maskMinus", "maskMinus", "ABC12", "abc12"},
        {"MASKUPPER", "maskMajus", "abc12", "ABC12"}, // the English name, any case
        {"maskNum", "maskNum", "AB12", "12"},       // letters refused under the new mask
        {"99-99", "99-99", "1234", "12-34"},        // an own mask text
        {"", "maskAucun", "Abc", "Abc"},            // no mask: the text as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The text is put into the control directly, under the mask left by the preceding row, so
        // that the change of mask alone accounts for the text found afterwards.
        win::SetWindowTextA(code->handle, c.text_before);
        write(p::MasqueSaisie, "CODE", std::string("PUSHSTR \"") + c.mask + "\"");
        EXPECT_EQ(read(p::MasqueSaisie, "CODE"), c.reads);
        char text[64] = {};
        win::GetWindowTextA(code->handle, text, sizeof text);
        EXPECT_STREQ(text, c.text_after);
        EXPECT_TRUE(CHAMP_bModifiable(code)) << "modifiable again";
    }
    // More than 50 letters, to reach the limit on an own mask. The text beyond it is dropped,
    // whereas the numeric field of the next test refuses a mask of 60.
    write(p::MasqueSaisie, "CODE", "PUSHSTR \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"");
    EXPECT_EQ(read(p::MasqueSaisie, "CODE"), std::string(50, 'A')) << "an own mask keeps 50 characters";
    write(p::MasqueSaisie, "PROPS", "PUSHSTR \"maskNum\"");
    EXPECT_FALSE(EXE_bArretEnCours()) << "a window has no mask";
}

TEST_F(LanguageProperties, MasqueSaisieOnNumbersDatesAndTimes) {
    // Kept in a variable of the test because the table stores a pointer from c_str(), which must
    // stay valid through the loop.
    const std::string too_long(60, '9');
    // Rows of one field follow on from each other: a refused mask must leave the last accepted
    // one, hence the 9.999 repeated for PRICE. There "1.234,50" loses its thousands point and
    // becomes "1234,50", then "1234" under a mask without decimals. For DAY, "31/12/2001" under
    // AA/MM/JJ becomes "01/12/31". For AT, the seconds dropped by HH:MM do not come back: "13:45"
    // under HH:MM:SS:CC gives "13:45:00:00".
    struct Case {
        const char* field;
        const char* mask;
        const char* text_before;
        const char* reads;      // the mask afterwards
        const char* text_after; // the control's text afterwards
        bool refused;
    } cases[] = {
        // Numbers are typed again under the new mask, their decimal point
        // becoming the decimal separator.
        {"PRICE", "99.999,999", "1.234,50", "99.999,999", "1234,50", false},
        {"PRICE", "9.999", "1.234,50", "9.999", "1234", false},        // decimals refused
        {"PRICE", "99.99", "12", "9.999", "12", true},                 // not a numeric mask
        {"PRICE", "9,90", "12", "9.999", "12", true},
        {"PRICE", too_long.c_str(), "12", "9.999", "12", true}, // too long to keep
        {"PRICE", "maskNum", "12", "9.999", "12", true},
        // Dates and times are shown again in the layout of the new template.
        {"DAY", "aa/mm/jj", "31/12/2001", "AA/MM/JJ", "01/12/31", false},
        {"DAY", "MM/JJ/AAAA", "01/12/31", "MM/JJ/AAAA", "12/31/2001", false},
        {"DAY", "HH:MM", "12/31/2001", "MM/JJ/AAAA", "12/31/2001", true},
        {"DAY", "JJ.MM.AA", "12/31/2001", "MM/JJ/AAAA", "12/31/2001", true}, // not the machine's separator
        {"AT", "hh:mm", "13:45:02", "HH:MM", "13:45", false},
        {"AT", "HH:MM:SS:CC", "13:45", "HH:MM:SS:CC", "13:45:00:00", false},
        {"AT", "JJ/MM/AA", "13:45:00:00", "HH:MM:SS:CC", "13:45:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.mask);
        CHAMPOBJET* f = named(c.field);
        ASSERT_TRUE(f);
        win::SetWindowTextA(f->handle, c.text_before);
        const std::size_t boxes = win::msgbox::journal().size();
        write(p::MasqueSaisie, c.field, std::string("PUSHSTR \"") + c.mask + "\"");
        EXPECT_FALSE(EXE_bArretEnCours());
        // A refusal gives exactly one box and an accepted mask none. This is an ASSERT because the
        // lines below index the new box.
        ASSERT_EQ(win::msgbox::journal().size(), boxes + (c.refused ? 1 : 0));
        if (c.refused) {
            const std::string box = win::msgbox::journal()[boxes].text;
            // The message must quote the refused mask between > and <, and also name the field, so
            // that the user can tell which assignment failed.
            EXPECT_NE(box.find(std::string(">") + c.mask + "<"), std::string::npos) << box;
            EXPECT_NE(box.find(c.field), std::string::npos) << box;
        }
        EXPECT_EQ(read(p::MasqueSaisie, c.field), c.reads);
        char text[64] = {};
        win::GetWindowTextA(f->handle, text, sizeof text);
        EXPECT_STREQ(text, c.text_after);
        EXPECT_TRUE(CHAMP_bModifiable(f)) << "modifiable again";
    }
    const auto* d = static_cast<const std::uint8_t*>(named("PRICE")->descriptor);
    // The description gave value_type 5, for a mask with decimals. The last mask accepted, 9.999,
    // has none and brings the type to 3.
    EXPECT_EQ(bytes::get_u16(d, descsaisie::TypeValeur), 3) << "the type the last mask implies";
    // The typing limit follows the mask as well: 9.999 is five characters long.
    EXPECT_EQ(win::SendMessageA(named("PRICE")->handle, win::EM_GETLIMITTEXT, 0, 0), 5);
    const auto* day = static_cast<const std::uint8_t*>(named("DAY")->descriptor);
    // Changing the mask alters how the date is shown and not how it is returned: FormatRendu is
    // still 6 while FormatMasque has become 4 for MM/JJ/AAAA.
    EXPECT_EQ(bytes::get_u16(day, descsaisie::FormatRendu), 6) << "the returned format is kept";
    EXPECT_EQ(bytes::get_u16(day, descsaisie::FormatMasque), 4);
}

TEST_F(LanguageProperties, EveryPropertyIsReadWithoutStoppingTheProcess) {
    // Covers the indexes 0 to 35, including those without a constant in p. The values read are
    // ignored; what counts is that an edit, a numeric field, the window and a scroll bar can each
    // be asked for any of them without a stop.
    for (int property = 0; property <= 35; ++property) {
        for (const char* object : {"NAME", "PRICE", "PROPS", "BAR"}) {
            read(property, object);
            EXPECT_FALSE(EXE_bArretEnCours()) << property << " " << object;
            // Cleared after the check so that one failing pair is not reported again for the pairs
            // after it.
            EXE_SetArretEnCours(win::FALSE);
        }
    }
}

// A euro control's currency options, as a stand-in control keeps them.
struct EuroStandIn {
    // Static members, because a window procedure is a plain function and receives no object. The
    // test reads the options from here without going through messages.
    static inline win::LONG_PTR previous = 0;
    static inline win::LPARAM options[3] = {};
    static win::LRESULT procedure(win::HWND h, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
        // The bound protects the array of three; a higher index falls through to the previous
        // procedure.
        if (msg == kMessageOptionEuro && wparam < 3) {
            options[wparam] = lparam;
            return 0;
        }
        // Index 0 answers the identity by which the control is recognised, so options[0] cannot be
        // read this way. Indexes 1 and 2 give the stored options, and anything higher gives 0.
        if (msg == kMessageIdentiteEuro) return wparam == 0 ? kIdentiteEuro : wparam < 3 ? options[wparam] : 0;
        return win::CallWindowProcA(reinterpret_cast<win::WNDPROC>(previous), h, msg, wparam, lparam);
    }
};

TEST_F(LanguageProperties, CurrenciesGoToTheEuroControl) {
    const win::HWND price = named("PRICE")->handle;
    EuroStandIn::previous =
        win::SetWindowLongPtrA(price, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&EuroStandIn::procedure));
    write(p::DeviseAffichage, "PRICE", "PUSHI32 3");
    write(p::DeviseMemoire, "PRICE", "PUSHI32 5");
    // Option 1 holds the display currency and option 2 the stored one.
    EXPECT_EQ(EuroStandIn::options[1], 3);
    EXPECT_EQ(EuroStandIn::options[2], 5);
    EXPECT_EQ(read(p::DeviseAffichage, "PRICE"), "3");
    EXPECT_EQ(read(p::DeviseMemoire, "PRICE"), "5");
    EXPECT_EQ(read(p::DeviseAffichage, "NAME"), "0") << "not a euro control";
    EXPECT_EQ(read(p::DeviseMemoire, "PROPS"), "0") << "a window has no currency";
    write(p::DeviseAffichage, "NAME", "PUSHI32 4");
    EXPECT_EQ(EuroStandIn::options[1], 3) << "another field's control is not this one";
    // Put back before TearDown, so that the control is destroyed under its own procedure.
    win::SetWindowLongPtrA(price, win::GWLP_WNDPROC, EuroStandIn::previous);
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageProperties, MenuContextuelNamesAnOptionOfTheWindowsMenu) {
    // The second row relies on the first: NAME already holds COPY, and the unknown name must empty
    // it and not leave the old option in place.
    struct Case {
        const char *object, *written, *reads;
    } cases[] = {
        {"NAME", "copy", "COPY"},   // the option's name, found without case
        {"NAME", "NOPE", ""},       // no such option
        {"PROPS", "PASTE", "PASTE"}, // the window keeps its own
        {"CODE", "EDIT", "EDIT"},
    };
    for (const Case& c : cases) {
        write(p::MenuContextuel, c.object, std::string("PUSHSTR \"") + c.written + "\"");
        EXPECT_EQ(read(p::MenuContextuel, c.object), c.reads) << c.object << " " << c.written;
    }
    // The window holds PASTE at this point, yet a field without an option of its own does not
    // inherit it.
    EXPECT_EQ(read(p::MenuContextuel, "NAME"), "") << "the window's option is its own";
    EXPECT_EQ(read(p::MenuContextuel, "BAR"), "");
    EXPECT_NE(named("CODE")->popup_command, 0);
}

// The window functions (library 3): rows 40 to 58 and 86.
namespace fn {
// Each text is the operand of CALLF, library and function number, which call() and order() paste
// into the body.
const std::string Ferme = "3:38", Maximise = "3:40", Restaure = "3:41", Iconise = "3:42", FenEnCours = "3:44", FenEtat = "3:45",
                  FenTaille = "3:46", FenExtPosV = "3:48", FenExtHaut = "3:52", FenExtLarg = "3:53",
                  FenIntHaut = "3:54", FenIntLarg = "3:55", TitreEnCours = "3:56", ChampEnCours = "3:57", NombreFenetre = "3:58",
                  RenvoieQXTouche = "3:86", FenImageFond = "3:152", IndiceEnCours = "3:63", ColonneEnCours = "3:64",
                  IndiceSuivant = "3:65", ChampSuivant = "3:68";
}
// A call whose result the process returns.
std::string call(const std::string& f, const std::string& pushes, int n) {
    // The pushes come first, each line starting with a space and ending with a newline, and n must
    // equal their number. RESULT then puts the function's answer where RETVAL takes it. For
    // FenTaille with one argument the text is PUSHI32 2, CALLF 3:46, 1, RESULT, RETVAL.
    return pushes + " CALLF " + f + ", " + std::to_string(n) + "\n RESULT\n RETVAL\n";
}
// A call without result.
std::string order(const std::string& f, const std::string& pushes, int n) {
    // With nothing returned, run() answers "?" unless the caller adds its own push and RETVAL
    // after this text.
    return pushes + " CALLF " + f + ", " + std::to_string(n) + "\n";
}

TEST_F(LanguageProperties, WindowFunctionsGiveAndChangeSizeAndState) {
    EXPECT_EQ(run(call(fn::FenTaille, "", 0)), "0") << "normal";
    // -1 for the column and the row keeps them as they are; 400 and 300 are the new width and
    // height. The answer is the size state, 0 for normal.
    EXPECT_EQ(run(call(fn::FenTaille, " PUSHI32 -1\n PUSHI32 -1\n PUSHI32 400\n PUSHI32 300\n", 4)), "0");
    win::RECT r{}, c{};
    win::GetWindowRect(w->handle, &r);
    win::GetClientRect(w->handle, &c);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_EQ(r.top, 30) << "the position kept";
    EXPECT_EQ(run(call(fn::FenExtLarg, "", 0)), "400");
    EXPECT_EQ(run(call(fn::FenExtHaut, " PUSHSTR \"PROPS\"\n", 1)), "300");
    EXPECT_EQ(run(call(fn::FenExtPosV, "", 0)), "30");
    // A client rectangle starts at 0,0, so its right and bottom are directly the inner width and
    // height.
    EXPECT_EQ(run(call(fn::FenIntLarg, "", 0)), std::to_string(c.right));
    EXPECT_EQ(run(call(fn::FenIntHaut, "", 0)), std::to_string(c.bottom));

    run(order(fn::Maximise, "", 0));
    EXPECT_TRUE(win::IsZoomed(w->handle));
    // FenTaille answers 0 for normal, 1 for iconised and 2 for maximised. When given a state it
    // applies it and answers the one before, so the call with 2 below returns 0 although the
    // window is then maximised.
    EXPECT_EQ(run(call(fn::FenTaille, "", 0)), "2");
    run(order(fn::Iconise, " PUSHSTR \"PROPS\"\n", 1));
    EXPECT_TRUE(win::IsIconic(w->handle));
    EXPECT_EQ(run(call(fn::FenTaille, "", 0)), "1");
    run(order(fn::Restaure, "", 0));
    EXPECT_EQ(run(call(fn::FenTaille, "", 0)), "0");
    EXPECT_EQ(run(call(fn::FenTaille, " PUSHI32 2\n", 1)), "0") << "the previous state";
    EXPECT_TRUE(win::IsZoomed(w->handle));

    // FenEtat follows the same rule of answering the state it replaces. The calls go through 2
    // hidden, 1 visible but disabled, 16 moved off the screen and 0 active, and each answer is the
    // state set by the call before it.
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"PROPS\"\n PUSHI32 2\n", 2)), "0");
    EXPECT_FALSE(win::IsWindowVisible(w->handle));
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"PROPS\"\n", 1)), "2");
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"PROPS\"\n PUSHI32 1\n", 2)), "2");
    EXPECT_TRUE(win::IsWindowVisible(w->handle));
    EXPECT_FALSE(win::IsWindowEnabled(w->handle));
    // The window is still maximised from the steps above, so this is the maximised rectangle and
    // not the one of 400 by 300. State 16 moves the window away and state 0 must bring it back to
    // this corner.
    win::RECT before{};
    win::GetWindowRect(w->handle, &before);
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"PROPS\"\n PUSHI32 16\n", 2)), "1");
    win::GetWindowRect(w->handle, &r);
    EXPECT_LT(r.right, 1) << "off the screen";
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"PROPS\"\n PUSHI32 0\n", 2)), "16");
    win::GetWindowRect(w->handle, &r);
    EXPECT_EQ(r.left, before.left) << "back where it was";
    EXPECT_EQ(r.top, before.top);
    EXPECT_TRUE(win::IsWindowEnabled(w->handle));
    // A missing window is an answer here and not an error: the process goes on and returns 8.
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"NOWHERE\"\n", 1)), "8") << "a missing window";
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageProperties, FenEtatWithAModeTextSetsTheForegroundMode) {
    // Asks Windows itself for the extended style, so the test sees the real stacking as well as
    // the options recorded in the window.
    const auto topmost = [&] { return (win::GetWindowLongA(w->handle, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0; };
    // Each row starts from the mode the preceding one left, which is why its previous text repeats
    // that mode. The backslashes are doubled so that the listing decodes the escape: a real zero
    // byte in C++ would end the literal and leave an empty text for mode 0. In the answers, mode 0
    // is seen as "", because run() builds its string up to the first zero byte.
    struct Case {
        const char* mode;
        const char* previous;
        std::uint16_t options;
        bool on_top;
    } cases[] = {
        {"\\x02", "", ouverture::ToujoursDessus, true},
        {"\\x01", "\x02", ouverture::DessusSoeurs, false},
        {"\\x02", "\x01", ouverture::ToujoursDessus, true},
        {"\\x00", "\x02", 0, false},
        {"9", "", 0, false}, // an unknown code changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(run(call(fn::FenEtat, std::string(" PUSHSTR \"PROPS\"\n PUSHSTR \"") + c.mode + "\"\n", 2)), c.previous);
        // The two options exclude each other, so both bits are compared together: setting one has
        // to remove the other.
        EXPECT_EQ(w->open_options & (ouverture::DessusSoeurs | ouverture::ToujoursDessus), c.options);
        EXPECT_EQ(topmost(), c.on_top);
    }
    EXPECT_EQ(run(call(fn::FenEtat, " PUSHSTR \"NOWHERE\"\n PUSHSTR \"\\x01\"\n", 2)), "") << "a missing window";
    EXPECT_FALSE(EXE_bArretEnCours());
}

TEST_F(LanguageProperties, ChampEnCoursNamesTheCurrentField) {
    struct Case {
        const char* current;
        std::string pushes;
        int n;
        const char* answer;
    } cases[] = {
        {"CODE", "", 0, "CODE"},
        {"SINCE", " PUSHSTR \"props\"\n", 1, "SINCE"},
        {nullptr, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The current field is written straight into the window's record. The function must answer
        // from that record, whichever control Windows gives the keyboard to.
        w->focus_fields[focus::Courant] = c.current ? named(c.current) : nullptr;
        EXPECT_EQ(run(call(fn::ChampEnCours, c.pushes, c.n)), c.answer);
    }
    const std::size_t boxes = win::msgbox::journal().size();
    // A missing window gives an empty answer and also a box that names it.
    EXPECT_EQ(run(call(fn::ChampEnCours, " PUSHSTR \"NOWHERE\"\n", 1)), "") << "no name given";
    ASSERT_GT(win::msgbox::journal().size(), boxes);
    EXPECT_NE(win::msgbox::journal()[boxes].text.find("NOWHERE"), std::string::npos);
}

TEST_F(LanguageProperties, TheCurrentAndTheNextFieldWithTheirIndex) {
    // The three places where an index is kept count from 0 while the language counts from 1: a
    // column_index of 4 is read as 5, a current_element of 2 as 3, and option 1 in the descriptor
    // of TICKS as 2.
    named("CODE")->column_index = 4;
    named("CHOICE")->current_element = 2;
    bytes::put_u16(static_cast<std::uint8_t*>(named("TICKS")->descriptor), descoptions::Courante, 1);
    // NAME has no index set and answers 1, while the absence of a field answers -1, so code can
    // tell the two apart.
    struct Case {
        const char* field;
        const char* index;  // IndiceEnCours, and IndiceSuivant of the same field
        const char* column; // ColonneEnCours
    } cases[] = {
        {"NAME", "1", "1"},
        {"CODE", "5", "5"},   // the column number the field keeps
        {"CHOICE", "3", "3"}, // a group's current option
        {"TICKS", "2", "2"},  // independent options: the descriptor's current option
        {nullptr, "-1", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "(none)");
        CHAMPOBJET* f = c.field ? named(c.field) : nullptr;
        w->focus_fields[focus::Courant] = f;
        // The same field is made current and next, so one expected index serves both IndiceEnCours
        // and IndiceSuivant.
        w->focus_fields[focus::Suivant] = f;
        EXPECT_EQ(run(call(fn::IndiceEnCours, "", 0)), c.index);
        EXPECT_EQ(run(call(fn::ColonneEnCours, "", 0)), c.column);
        EXPECT_EQ(run(call(fn::ChampSuivant, "", 0)), c.field ? c.field : "");
        EXPECT_EQ(run(call(fn::ChampSuivant, " PUSHSTR \"props\"\n", 1)), c.field ? c.field : "");
        EXPECT_EQ(run(call(fn::IndiceSuivant, "", 0)), c.index);
    }
    // The head of the ring is not a field and has no name to give, so it is treated as if there
    // were no next field.
    w->focus_fields[focus::Suivant] = w->fields;
    EXPECT_EQ(run(call(fn::ChampSuivant, "", 0)), "") << "the window's own object";
    const std::size_t boxes = win::msgbox::journal().size();
    run(call(fn::IndiceSuivant, " PUSHSTR \"NOWHERE\"\n", 1));
    ASSERT_GT(win::msgbox::journal().size(), boxes);
    EXPECT_NE(win::msgbox::journal()[boxes].text.find("NOWHERE"), std::string::npos);
    EXE_SetArretEnCours(win::FALSE);
}

TEST_F(LanguageProperties, FenImageFondGivesTheWindowABackgroundImage) {
    // Written in the directory that process code reaches as drive T:, with 4 by 4 pixels, enough
    // for the image to load.
    write_bmp((dir / "FOND.BMP").string(), 4, 4);
    struct Case {
        const char* window;
        const char* image;
        // The mode is pushed as a number, the code of its letter: 'M' arrives as 77 and is stored
        // as mode 1, 'H' as 72 and is stored as 6.
        int mode;
        const char* answer;
        int shown_mode; // -1: no image
    } cases[] = {
        {"PROPS", "T:\\\\FOND.BMP", 'M', "1", 1},
        {"props", "T:\\\\FOND.BMP", 'H', "1", 6},
        {"PROPS", "T:\\\\FOND.BMP", 0, "1", 0}, // no mode: the normal display
        {"NOWHERE", "T:\\\\FOND.BMP", 'M', "0", -1},
        {"PROPS", "T:\\\\AUCUNE.BMP", 'M', "0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.image);
        // The picture of the preceding row is released first; otherwise a failing row would find
        // that image still loaded and its check for none would fail.
        IMAGE_vLibere(&w->aspect.picture);
        const std::string pushes = std::string(" PUSHSTR \"") + c.window + "\"\n PUSHSTR \"" + c.image +
                                   "\"\n PUSHI32 " + std::to_string(c.mode) + "\n";
        EXPECT_EQ(run(call(fn::FenImageFond, pushes, 3)), c.answer);
        if (c.shown_mode < 0) {
            EXPECT_EQ(IMAGE_pChargee(&w->aspect.picture), nullptr);
        } else {
            ASSERT_NE(IMAGE_pChargee(&w->aspect.picture), nullptr);
            EXPECT_EQ(bytes::get_u16(w->aspect.picture.b, imagedesc::Mode), c.shown_mode);
        }
    }
    char title[64] = {};
    win::GetWindowTextA(w->handle, title, sizeof title);
    EXPECT_STREQ(title, "Fiche") << "the title stays";
}

TEST_F(LanguageProperties, WindowFunctionsOnTitleCountAndMissingWindows) {
    run(order(fn::TitreEnCours, " PUSHSTR \"Nouveau\"\n", 1));
    char title[64] = {};
    win::GetWindowTextA(w->handle, title, sizeof title);
    EXPECT_STREQ(title, "Nouveau");
    // Counted before and after, because the total may include windows other than the one under
    // test.
    const std::string before = run(call(fn::NombreFenetre, "", 0));
    ASSERT_TRUE(bound_window("OTHER"));
    EXPECT_EQ(run(call(fn::NombreFenetre, "", 0)), std::to_string(std::stoi(before) + 1));
    // A size function of a window that does not exist reports it and stops.
    const std::size_t boxes = win::msgbox::journal().size();
    // "?" shows that no RETVAL ran, neither the one inside call() nor the one added after it.
    // FenEtat, by contrast, answers 8 for a missing window and lets the code go on.
    EXPECT_EQ(run(call(fn::FenExtLarg, " PUSHSTR \"NOWHERE\"\n", 1) + " PUSHSTR \"not reached\"\n RETVAL\n"), "?");
    ASSERT_GT(win::msgbox::journal().size(), boxes);
    EXPECT_NE(win::msgbox::journal()[boxes].text.find("NOWHERE"), std::string::npos);
}

TEST_F(LanguageProperties, FermeClosesAnotherWindowAndTheCodeGoesOn) {
    FENCONTEXTE* other = bound_window("OTHER");
    ASSERT_TRUE(other);
    // The text pushed after the call proves that the process resumed once OTHER was closed.
    EXPECT_EQ(run(order(fn::Ferme, " PUSHSTR \"OTHER\"\n", 1) + " PUSHSTR \"after\"\n RETVAL\n"), "after");
    EXPECT_FALSE(FEN_bEstValide(table(), other)) << "closed as a resumable call of the process";
    const std::size_t boxes = win::msgbox::journal().size();
    // Unlike the size functions, Ferme with an unknown name shows its box and lets the process
    // continue, so "on" is returned.
    EXPECT_EQ(run(order(fn::Ferme, " PUSHSTR \"NOWHERE\"\n", 1) + " PUSHSTR \"on\"\n RETVAL\n"), "on");
    ASSERT_GT(win::msgbox::journal().size(), boxes) << "a missing window is reported";
    EXPECT_NE(win::msgbox::journal()[boxes].text.find("NOWHERE"), std::string::npos);
}

TEST_F(LanguageProperties, FermeOfTheCallingWindowEndsItsCode) {
    EXPECT_EQ(run(order(fn::Ferme, "", 0) + " PUSHSTR \"not reached\"\n RETVAL\n"), "?");
    // Either outcome is accepted, as the window may be gone already or may still wait for its
    // closing. Validity is tested first so that the mark is not asked of a window that is no
    // longer in the table.
    EXPECT_TRUE(!FEN_bEstValide(table(), w) || FEN_bFermetureDemandee(w)) << "marked for closing, or closed";
}

TEST_F(LanguageProperties, RenvoieQXToucheAnswersTheCaller) {
    // Without an argument the answer is the key ESC. A text is answered as a key in upper case,
    // with kind 1, and a number as a value, with kind 0.
    struct Case {
        std::string pushes;
        int n;
        std::uint16_t kind;
        const char* key;
        std::uint32_t value;
    } cases[] = {
        {"", 0, 1, "ESC", 0},
        {" PUSHSTR \"ok\"\n", 1, 1, "OK", 0},
        {" PUSHI32 12\n", 1, 0, nullptr, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        run(order(fn::RenvoieQXTouche, c.pushes, c.n));
        std::uint16_t kind = 9;
        const std::uint32_t value = EXE_dwGetStatutRetour(&kind);
        EXPECT_EQ(kind, c.kind);
        // A null key marks a row that answers a value; there the buffer is not looked at and the
        // number returned is compared.
        if (c.key) {
            EXPECT_EQ(std::string(reply + 2), c.key);
        } else {
            EXPECT_EQ(value, c.value);
        }
    }
}


TEST_F(LanguageProperties, ATooltipTextMakesTheFieldATool) {
    write(p::Bulle, "NAME", "PUSHSTR \"Le nom\"");
    CHAMPOBJET* name = named("NAME");
    // Asks the field's control directly whether it is a tool, so the test covers the registration
    // and not just the stored text.
    EXPECT_EQ(win::SendMessageA(name->handle, BULLE_nMessage(), bulle::EstOutil, 0), 1);
    EXPECT_NE(win::GetPropA(w->handle, "QXBULLE"), 0u) << "the window is attached";
    write(p::Bulle, "NAME", "PUSHSTR \"\"");
    EXPECT_EQ(win::SendMessageA(name->handle, BULLE_nMessage(), bulle::EstOutil, 0), 0) << "no text, no tool";
    EXPECT_EQ(read(p::Bulle, "PROPS"), "") << "a window has none";
}

// A window with a tab strip of three items, a field on each of the first
// two.
const char* const kOnglets = R"([window]
name = "PROPS"
width = 300
height = 200

[[field]]
name = "TABS"
kind = "tab"
x = 10
y = 10
width = 280
height = 120
options = { items = "ONE\n\n\n\nUn\nLe premier\tTWO\n\n\n\nDeux\tTHREE\n\n\n\nTrois" }

[[field]]
name = "NAME"
kind = "edit"
x = 20
y = 50
tab_pane = "TABS,ONE"

[[field]]
name = "CODE"
kind = "edit"
x = 20
y = 50
tab_pane = "TABS,TWO"

[[field]]
name = "OK"
kind = "button"
x = 200
y = 150
caption = "OK"
)";

// The same fixture on the window with the strip: the inherited SetUp opens kOnglets, and run()
// already declares TABS. In the items option a tab separates items and a newline separates the
// parts of one item: the first part is the name that tab_pane refers to, the fifth the caption and
// the sixth the tooltip. ONE thus has the caption "Un" and the tooltip "Le premier", while TWO and
// THREE have no tooltip.
class TabProperties : public LanguageProperties {
protected:
    const char* description() const override { return kOnglets; }
    // A property of item n (1-based) of the strip.
    std::string read_item(int property, int n) {
        // The strip is bound by reference, the item number is pushed, and IDX.VAL replaces the two
        // with the value of that item. Without the index, read() addresses the strip as a whole.
        return run(" PROP " + std::to_string(property) + "\n REF.BIND TABS\n PUSHI16 " + std::to_string(n) +
                   "\n IDX.VAL\n RETVAL\n");
    }
    void write_item(int property, int n, const std::string& value) {
        // IDX.REF yields a reference to the item and not its value, which is what ASSIGN needs
        // below the value pushed after it.
        run(" PROP " + std::to_string(property) + "\n REF.BIND TABS\n PUSHI16 " + std::to_string(n) +
            "\n IDX.REF\n " + value + "\n ASSIGN\n");
    }
};

TEST_F(TabProperties, ItemsCaptionsTooltipsStatesAndTheCurrentItem) {
    CHAMPOBJET* tabs = named("TABS");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->type, 23);
    EXPECT_EQ(read(p::Valeur, "TABS"), "1") << "the front item, from 1";
    write(p::Valeur, "TABS", "PUSHSTR \"2\"");
    EXPECT_EQ(read(p::Valeur, "TABS"), "2");
    // NAME and CODE occupy the same place on two items, so bringing an item forward must show its
    // field and hide the other.
    EXPECT_TRUE(win::IsWindowVisible(named("CODE")->handle));
    EXPECT_FALSE(win::IsWindowVisible(named("NAME")->handle));
    write(p::Valeur, "TABS", "PUSHSTR \"7\"");
    EXPECT_EQ(read(p::Valeur, "TABS"), "2") << "no item 7: the front item stays";
    EXPECT_EQ(read(p::Occurrence, "TABS"), "3");
    // Captions and tooltips of items.
    EXPECT_EQ(read_item(p::Libelle, 3), "Trois");
    write_item(p::Libelle, 3, "PUSHSTR \"Troisi\xe8me\"");
    EXPECT_EQ(read_item(p::Libelle, 3), "Troisi\xe8me");
    EXPECT_EQ(read_item(p::Libelle, 9), "") << "no item 9";
    EXPECT_EQ(read_item(p::Bulle, 1), "Le premier");
    // The second item had no tooltip in the description; giving it one must not disturb that of
    // the first, which is checked after it.
    write_item(p::Bulle, 2, "PUSHSTR \"Le second\"");
    EXPECT_EQ(read_item(p::Bulle, 2), "Le second");
    EXPECT_EQ(read_item(p::Bulle, 1), "Le premier");
    // The state of an item: the front item greyed shows its field greyed;
    // hidden, the first usable item comes forward.
    write_item(p::Etat, 2, "PUSHI32 4");
    // Item 2 is in front at this point, so its state shows at once in CODE, the field it carries.
    EXPECT_FALSE(win::IsWindowEnabled(named("CODE")->handle));
    EXPECT_EQ(read_item(p::Etat, 2), "4");
    write_item(p::Etat, 2, "PUSHI32 2");
    // With item 2 hidden, the strip falls back to item 1, and the visible field changes along with
    // it.
    EXPECT_EQ(read(p::Valeur, "TABS"), "1");
    EXPECT_TRUE(win::IsWindowVisible(named("NAME")->handle));
    EXPECT_FALSE(win::IsWindowVisible(named("CODE")->handle));
    // The strip itself hidden hides its fields.
    write(p::Etat, "TABS", "PUSHI32 2");
    // A strip is tested through main_window, where the other fields here are tested through
    // handle.
    EXPECT_FALSE(win::IsWindowVisible(tabs->main_window));
    EXPECT_FALSE(win::IsWindowVisible(named("NAME")->handle));
    write(p::Etat, "TABS", "PUSHI32 0");
    EXPECT_TRUE(win::IsWindowVisible(tabs->main_window));
    // Showing the strip again must bring back the field of the front item, which is item 1 by now.
    EXPECT_TRUE(win::IsWindowVisible(named("NAME")->handle));
    // An item's position is its tab's.
    const ONGLETITEM* one = ONGLET_pItem(tabs, 0);
    // The rectangle of a tab is relative to the strip, so the x of the strip is added to obtain a
    // column in the window. The width needs no such shift.
    EXPECT_EQ(read_item(p::Colonne, 1), std::to_string(tabs->x + one->rect.left));
    EXPECT_EQ(read_item(p::Largeur, 1), std::to_string(one->rect.right - one->rect.left));
    EXPECT_EQ(read(p::Largeur, "TABS"), "280");
    EXPECT_FALSE(EXE_bArretEnCours());
}

} // namespace
} // namespace qx::test
