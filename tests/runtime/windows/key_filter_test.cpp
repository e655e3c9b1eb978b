// The key filter through the fields' own controls: Tab and Shift+Tab, Enter
// on the default button or as Tab, Escape on the cancel button, shortcuts
// reached in turn and through parent windows, Alt mnemonics, and characters
// typed into a masked edit field.
#include "control_kit.h"

#include "fields/edit_descriptor.h"
#include "fields/editor_overlays.h"
#include "fields/field_classes.h"
#include "fields/field_object.h"
#include "fields/input_masks.h"
#include "fields/intl_settings.h"
#include "fields/key_filter.h"
#include "fields/shortcut_keys.h"
#include "fields/window_field_tables.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "support/host.h"
#include "support/log_window.h"
#include "win/edit.h"
#include "win/input.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/focus_order.h"
#include "windows/pending_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

namespace backend = win::backend;

// These tests send keys to real edit and button controls, let the messages run and compare the
// posted events, written as "code:field" in posting order. The helpers make fields whose
// descriptors are filled in by hand, and a field is given the focus before keys are pressed.
// Reading the events also empties them, so each comparison covers what happened since the last
// one. Some tests call the filter, shortcut, overlay and default button functions directly to
// check their return values.
class KeyFilter : public ControlKit {
protected:
    // Without a mask the maximum length is left alone, and one test below relies on it being 0.
    // With a mask, the text is copied into the descriptor itself, so it lives as long as the field
    // does.
    CHAMPOBJET* edit(const char* name, std::uint16_t style = 0, const char* mask = nullptr, FENCONTEXTE* in = nullptr) {
        CHAMPOBJET* f = control_field(genre_champ::Saisie, name, descsaisie::Taille, classe_champ::Edit, in);
        auto* d = static_cast<std::uint8_t*>(f->descriptor);
        bytes::put_u16(d, descsaisie::Style, style);
        if (mask) {
                        std::strcpy(reinterpret_cast<char*>(d + descsaisie::CopieMasque), mask);
            // The descriptor holds the mask's address in 32 bits, so a slot for the copy is stored
            // here instead of a native pointer.
            bytes::put_u32(d, descsaisie::Masque, win::arena::slot_of(d + descsaisie::CopieMasque));
            d[descsaisie::MasqueActif] = 1;
            d[descsaisie::GenreMasque] = 1;
            d[descsaisie::CodeMasque] = 255;
            // The mask sets the length: "JJ/MM/AAAA" gives 10 and "HH:MM" gives 5, separators
            // included.
            bytes::put_u16(d, descsaisie::LongueurMax, static_cast<std::uint16_t>(std::strlen(mask)));
        }
        return f;
    }
    // Kind 0 makes a plain button, which is neither the validation nor the cancel button that
    // Enter and Escape look for.
    CHAMPOBJET* button(const char* name, std::uint8_t kind = 0, FENCONTEXTE* in = nullptr) {
        CHAMPOBJET* f = control_field(genre_champ::Bouton, name, 421, classe_champ::Bouton, in);
        static_cast<std::uint8_t*>(f->descriptor)[genre_bouton::Octet] = kind;
        return f;
    }
    // Keys with modifiers held, then everything dispatched.
    void press(int vk, std::vector<int> held = {}) {
        // Modifiers go down in the order given and come up in reverse around the key, so Ctrl+A is
        // Ctrl down, A down and up, Ctrl up.
        for (int h : held) backend::key(h, true);
        backend::key_press(vk);
        for (auto it = held.rbegin(); it != held.rend(); ++it) backend::key(*it, false);
        ::test::pump();
    }
    void type(const std::string& text) {
        backend::type_text(text);
        ::test::pump();
    }
};

TEST_F(KeyFilter, TabAndShiftTabPostTheMovesWithoutTheControlSeeingThem) {
    CHAMPOBJET* a = edit("A");
    edit("B");
    focus(a);
    press(win::VK_TAB);
    press(win::VK_TAB, {win::VK_SHIFT});
    // The moves are only posted, not carried out, so the focus is still on A when Shift+Tab
    // arrives and both events name A.
    EXPECT_EQ(events(), "4:A 5:A");
    EXPECT_EQ(text(a), "");
    // Up and Down in an edit field move as Shift+Tab and Tab; an edit that
    // keeps its arrows does not.
    press(win::VK_UP);
    press(win::VK_DOWN);
    EXPECT_EQ(events(), "5:A 4:A");
    CHAMPOBJET* arrows = edit("ARROWS", descsaisie::style::AutoV);
    focus(arrows);
    press(win::VK_DOWN);
    EXPECT_EQ(events(), "");
}

TEST_F(KeyFilter, CtrlBreakRequestsAStopOnceAndIsNotConsumed) {
    CHAMPOBJET* a = edit("A");
    focus(a);
    FEN_vEffaceDemandeArret();
    EXPECT_EQ(FEN_nDemandeArret(), 0);
    // FALSE lets the key go on to the control although the stop request is already set. The
    // request is then cleared, so that the 5 read after the real key press can only come from the
    // edit's procedure.
    EXPECT_EQ(CHAMP_bTraiteClavier(w, a, a->handle, win::WM_KEYDOWN, win::VK_CANCEL), win::FALSE);
    EXPECT_EQ(FEN_nDemandeArret(), 5);
    FEN_vEffaceDemandeArret();
    press(win::VK_CANCEL, {win::VK_CONTROL});
    EXPECT_EQ(FEN_nDemandeArret(), 5) << "through the edit's own procedure";
    EXPECT_EQ(events(), "");
    // The request is tied to no window, so it is cleared here to keep it from reaching later
    // tests.
    FEN_vEffaceDemandeArret();
}

TEST_F(KeyFilter, F5F6AndF7HeldInTheEditorShowTheirOverlayUntilReleased) {
    CHAMPOBJET* a = edit("A");
    CHAMPOBJET* b = button("B");
    CHAMPOBJET* c = button("C");
    focus(b);
    // The overlay keys are tried with the window marked as being in the editor; the mark is taken
    // off again at the end of the test.
    w->creation_flags |= creation::Editeur;
    // A COLORREF keeps red in its low byte, so this is pure red, the colour counted to tell
    // whether an overlay is drawn over a field.
    const win::COLORREF red = 0x0000FF;
    auto red_at = [&](CHAMPOBJET* f) { return client_pixels(w->handle, placed(f->main_window), red); };
    // The key is sent down alone because press() would also release it before the messages run,
    // and the overlay lasts only while the key is held.
    backend::key(win::VK_F6, true);
    ::test::pump();
    EXPECT_EQ(FEN_nModeSurimpression(), surimpression::Noms);
    for (CHAMPOBJET* f : {a, b, c}) EXPECT_GT(red_at(f), 0) << f->name << " shows its name";
    // One overlay at a time: F5 changes nothing, nor does its release.
    backend::key(win::VK_F5, true);
    backend::key(win::VK_F5, false);
    ::test::pump();
    EXPECT_EQ(FEN_nModeSurimpression(), surimpression::Noms);
    backend::key(win::VK_F6, false);
    ::test::pump();
    EXPECT_EQ(FEN_nModeSurimpression(), surimpression::Aucune);
    for (CHAMPOBJET* f : {a, b, c}) EXPECT_EQ(red_at(f), 0) << f->name << " painted again";
    // The tab order numbers the fields that take input; the outlines every
    // field; removing mode 0 removes whichever is shown.
    struct Case {
        int mode;
        int places;
    };
    for (const Case k : {Case{surimpression::Ordre, 3}, Case{surimpression::Contours, 3}}) {
        EXPECT_EQ(FEN_nSurimpression(w, k.mode, win::TRUE), k.places) << k.mode;
        // The expression gives 3 when mode 1 is shown and 1 otherwise, so it names a mode that is
        // not on screen. The removal returns 0 and must leave the overlay alone, which the next
        // line confirms by still getting its count back.
        EXPECT_EQ(FEN_nSurimpression(w, k.mode == 1 ? 3 : 1, win::FALSE), 0) << "another mode";
        EXPECT_EQ(FEN_nSurimpression(w, surimpression::Aucune, win::FALSE), k.places);
    }
    a->state |= etat_champ::Inactif;
    // Three fields less the inactive A leaves 2. This overlay stays up, so the first removal below
    // succeeds and the second finds nothing.
    EXPECT_EQ(FEN_nSurimpression(w, surimpression::Ordre, win::TRUE), 2) << "an inactive field has no number";
    EXPECT_TRUE(FEN_bEffaceSurimpression(w));
    EXPECT_FALSE(FEN_bEffaceSurimpression(w)) << "nothing left to remove";
    // Without a field that takes input the tab order says so.
    b->state |= etat_champ::Inactif;
    c->state |= etat_champ::Inactif;
    // The responder answers the message box at once, so the call below can return without a user.
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    EXPECT_EQ(FEN_nSurimpression(w, surimpression::Ordre, win::TRUE), 0);
    win::msgbox::set_responder(nullptr);
    EXPECT_EQ(qxtest::boxes_with("Pas de champ en saisie"), 1);
    FEN_nSurimpression(w, surimpression::Aucune, win::FALSE);
    w->creation_flags &= static_cast<std::uint16_t>(~creation::Editeur);
}

TEST_F(KeyFilter, EnterClicksTheDefaultButtonOrActsAsTab) {
    CHAMPOBJET* a = edit("A");
    CHAMPOBJET* multi = edit("MULTI", descsaisie::style::MultiLigne);
    focus(a);
    press(win::VK_RETURN);
    EXPECT_EQ(events(), "4:A") << "no default button: Enter moves on";
    CHAMPOBJET* ok = button("OK", genre_bouton::Validation);
    w->default_button = ok;
    focus(a);
    press(win::VK_RETURN);
    EXPECT_EQ(events(), "22:OK");
    EXPECT_EQ(win::GetFocus(), ok->handle) << "a click gives the button the focus";
    // OK is still the default button here, so the empty event list shows that the multi-line style
    // is considered before the default button.
    focus(multi);
    press(win::VK_RETURN);
    EXPECT_EQ(events(), "") << "a multi-line edit keeps Enter";
    // Enter on a button clicks it, with Ctrl it does not.
    CHAMPOBJET* other = button("OTHER");
    focus(other);
    press(win::VK_RETURN);
    EXPECT_EQ(events(), "22:OTHER");
    focus(other);
    press(win::VK_RETURN, {win::VK_CONTROL});
    EXPECT_EQ(events(), "");
}

// The window's default button: kept while it is usable, else the first
// usable validation button, one that tab walks do not skip first.
TEST_F(KeyFilter, TheDefaultButtonIsTheFirstUsableValidationButton) {
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, nullptr) << "no button at all";
    // PLAIN comes first but is never chosen, since its kind is 0.
    button("PLAIN");
    CHAMPOBJET* greyed = button("GREYED", genre_bouton::Validation);
    greyed->state |= etat_champ::Grise;
    CHAMPOBJET* skipped = button("SKIPPED", genre_bouton::Validation);
    skipped->state |= 0x20;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, skipped) << "only one left: skipped by tab walks, it still serves";
    CHAMPOBJET* ok = button("OK", genre_bouton::Validation);
    // The default is cleared to force a new search; otherwise SKIPPED, still usable, would simply
    // be kept and OK never considered.
    w->default_button = nullptr;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, ok) << "one that tab walks reach wins";
    // SKIPPED ranks below OK in a search, yet it stays: the current default is checked for use
    // before any ranking takes place.
    w->default_button = skipped;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, skipped) << "a usable default button is kept";
    skipped->state |= etat_champ::Grise;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, ok) << "greyed: replaced";
    ok->state |= etat_champ::Grise;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, nullptr);
}

TEST_F(KeyFilter, EscapeClicksTheFirstUsableCancelButton) {
    CHAMPOBJET* a = edit("A");
    focus(a);
    press(win::VK_ESCAPE);
    EXPECT_EQ(events(), "") << "without a cancel button the key reaches the control";
    CHAMPOBJET* greyed = button("GREYED", genre_bouton::Annulation);
    greyed->state |= etat_champ::Grise;
    // CANCEL is made after the greyed button of the same kind, so the search has to go past the
    // first match to reach a usable one.
    button("CANCEL", genre_bouton::Annulation);
    focus(a);
    press(win::VK_ESCAPE);
    EXPECT_EQ(events(), "22:CANCEL");
}

TEST_F(KeyFilter, ShortcutsReachTheFieldsThatShareThemInTurn) {
    CHAMPOBJET* a = edit("A");
    CHAMPOBJET* b = edit("B");
    CHAMPOBJET* c = edit("C");
    CHAMPOBJET* d = edit("D");
    for (CHAMPOBJET* f : {a, b, c}) ASSERT_TRUE(FEN_bAjouteIdChamp(f, 79, 0)); // Ctrl+A
    ASSERT_TRUE(FEN_bAjouteIdChamp(d, 80, 0));                                  // Ctrl+B
    focus(d);
    // D does not hold the code, so the turn starts at A. Each press goes on from the field reached
    // last, and the fourth wraps from C back to A.
    for (int i = 0; i < 4; ++i) press('A', {win::VK_CONTROL});
    EXPECT_EQ(events(), "22:A 22:B 22:C 22:A");
    EXPECT_EQ(text(d), "") << "the control never saw the letters";
    // A field that cannot take the focus is passed over.
    b->state |= etat_champ::Inactif;
    // The last field reached was A. With B inactive the next press goes to C, and the one after
    // wraps to A.
    press('A', {win::VK_CONTROL});
    press('A', {win::VK_CONTROL});
    EXPECT_EQ(events(), "22:C 22:A");
}

TEST_F(KeyFilter, AltLettersAndFunctionKeysByTheirCodes) {
    CHAMPOBJET* a = edit("A");
    CHAMPOBJET* save = button("SAVE");
    CHAMPOBJET* quit = edit("QUIT");
    ASSERT_TRUE(FEN_bAjouteIdChamp(save, kCodeDirect + 'S', 0));
    // Windows normally closes a window on Alt+F4. A field that registers code 62 gets the key
    // instead, as the event for QUIT shows below.
    ASSERT_TRUE(FEN_bAjouteIdChamp(quit, 62, 0)); // Alt+F4
    focus(a);
    press('S', {win::VK_MENU});
    EXPECT_EQ(events(), "22:SAVE");
    focus(a);
    press(win::VK_F4, {win::VK_MENU});
    EXPECT_EQ(events(), "22:QUIT");
    // Typed on a button, a letter is its mnemonic.
    focus(save);
    // No Alt is held and the letter is lower case, yet it matches the code registered with 'S'. In
    // an edit field the same key would be plain text.
    type("s");
    EXPECT_EQ(events(), "22:SAVE");
}

TEST_F(KeyFilter, TheCodesOfTheTranslationTable) {
    // Letters with Ctrl run from 79 for A to 79 + 25 = 104 for Z, digits from 107 to 107 + 9 =
    // 116, and F1 to F11 from 37 to 47. Alt with function keys does not follow one run, since F4
    // gives 62 but F5 gives 52. A direct character is added to 0x2000. Code 0 means that the
    // combination is no shortcut, as for a bare A, F12 or Ctrl+Tab.
    struct Case {
        std::uint16_t key, modifiers, code;
    } cases[] = {
        {'A', modif::Ctrl, 79},         {'Z', modif::Ctrl, 104},       {'0', modif::Ctrl, 107},
        {'9', modif::Ctrl, 116},        {'A', 0, 0},                   {win::VK_F1, 0, 37},
        {win::VK_F11, 0, 47},           {win::VK_F4, modif::Alt, 62},  {win::VK_F5, modif::Alt, 52},
        {win::VK_F12, 0, 0},            {win::VK_HOME, modif::Ctrl, 69}, {win::VK_DOWN, 0, 66},
        {win::VK_ADD, 0, 105},          {win::VK_TAB, modif::Ctrl, 0}, {'n', modif::Direct, 0x2000 + 'n'},
        {win::VK_BACK, 0, 119},         {win::VK_DELETE, modif::Alt, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FEN_nCodeRaccourci(c.key, c.modifiers), c.code) << c.key << "/" << c.modifiers;
    EXPECT_TRUE(FEN_bToucheMarquee(win::VK_F1));
    EXPECT_TRUE(FEN_bToucheMarquee(win::VK_CANCEL));
    EXPECT_FALSE(FEN_bToucheMarquee('A'));
    EXPECT_FALSE(FEN_bToucheMarquee(win::VK_ESCAPE));
}

TEST_F(KeyFilter, AShortcutMissingInAChildGoesToItsParentUnlessStopped) {
    FENCONTEXTE* child = bound_window("CHILD", w);
    ASSERT_NE(child, nullptr);
    // The child has no fields of its own, so a shortcut can only be found by going up to w, where
    // TARGET is.
    child->owner = w;
    CHAMPOBJET* target = edit("TARGET");
    ASSERT_TRUE(FEN_bAjouteIdChamp(target, 79, 0));
    ASSERT_TRUE(FEN_bAjouteIdChamp(target, 63, 0)); // Home
    EXPECT_TRUE(FEN_bTraiteRaccourci(nullptr, child, 'A', modif::Ctrl, win::TRUE));
    EXPECT_EQ(events(), "22:TARGET");
    // Home is registered on TARGET, so the refusal comes from not going up to the parent, not from
    // an unknown code.
    EXPECT_FALSE(FEN_bTraiteRaccourci(nullptr, child, win::VK_HOME, modif::Etendu, win::TRUE))
        << "navigation keys stay in their window";
    // A modal child ends the search at itself: the same Ctrl+A that reached TARGET above now fails
    // and posts nothing.
    child->open_options |= ouverture::Modale;
    EXPECT_FALSE(FEN_bTraiteRaccourci(nullptr, child, 'A', modif::Ctrl, win::TRUE));
    EXPECT_EQ(events(), "");
    // The code a shortcut took is remembered for WM_MENUCHAR.
    EXECONTEXTE* context = EXE_pGetContexte();
    // Starting from 0 proves that the 79 read below was stored by this call. The WM_MENUCHAR check
    // after it relies on that stored code, with neither a field nor a handle passed.
    context->system_key = 0;
    EXPECT_TRUE(FEN_bTraiteRaccourci(context, w, 'A', modif::Ctrl, win::FALSE));
    EXPECT_EQ(context->system_key, 79u);
    EXPECT_TRUE(CHAMP_bTraiteClavier(w, nullptr, 0, win::WM_MENUCHAR, 'a'));
}

TEST_F(KeyFilter, ADateMaskRefusesAndAcceptsTypedCharacters) {
    MASQUE_vInitIntl();
    CHAMPOBJET* date = edit("DATE", 0, "JJ/MM/AAAA");
    focus(date);
    // The beep counter is a running total, so the checks below compare against its value at the
    // start.
    const int beeps = win::message_beep_count();
    type("3");
    EXPECT_EQ(text(date), "3");
    type("2");
    EXPECT_EQ(text(date), "3") << "no 32nd day";
    EXPECT_EQ(win::message_beep_count(), beeps + 1) << "a refusal beeps once";
    // The x is refused with the second beep, and the 1 then completes day 31.
    type("x1");
    EXPECT_EQ(win::message_beep_count(), beeps + 2);
    // Only digits are typed: 12 fills the month, 2 starts the year, and the mask supplies both
    // slashes. The text is then 7 characters long, which is where the caret is expected.
    type("122");
    EXPECT_EQ(text(date), "31/12/2");
    win::DWORD start = 0, end = 0;
    win::SendMessageA(date->handle, win::EM_GETSEL, reinterpret_cast<win::WPARAM>(&start),
                      reinterpret_cast<win::LPARAM>(&end));
    EXPECT_EQ(start, 7u) << "the caret follows the mask";
    EXPECT_NE(date->state & etat_champ::Modifie, 0) << "typing marks the field modified";
    EXPECT_EQ(events(), "") << "no change event unless the field asks for one";
    // The text keeps its length of 7: the last digit becomes a space instead of being removed, so
    // the mask positions stay aligned.
    press(win::VK_BACK);
    EXPECT_EQ(text(date), "31/12/ ") << "Backspace blanks the position through the mask";
}

TEST_F(KeyFilter, AMaskCompletedSkipsToTheNextFieldAndChangesArePostedWhenAsked) {
    MASQUE_vInitIntl();
    CHAMPOBJET* time = edit("TIME", descsaisie::style::SautAutomatique | descsaisie::style::PosteModif, "HH:MM");
    // edit() sets mask kind 1, which the date test uses; the time mask needs kind 2, so it is
    // replaced before any typing.
    static_cast<std::uint8_t*>(time->descriptor)[descsaisie::GenreMasque] = 2;
    focus(time);
    type("1230");
    EXPECT_EQ(text(time), "12:30");
    // Four keys fill the five positions because the mask adds the colon. Each typed character
    // posts a 20, and once the mask is full a 4 follows, the same code that Tab posts.
    EXPECT_EQ(events(), "20:TIME 20:TIME 20:TIME 20:TIME 4:TIME");
}

// A field made without a maximum length holds as much as its control, with
// a predefined mask too.
TEST_F(KeyFilter, APredefinedMaskWithoutMaximumLengthTakesCharacters) {
    MASQUE_vInitIntl();
    CHAMPOBJET* lower = edit("LOWER");
    auto* d = static_cast<std::uint8_t*>(lower->descriptor);
    d[descsaisie::MasqueActif] = 1;
    d[descsaisie::GenreMasque] = 4;
    d[descsaisie::CodeMasque] = 3; // lower case
    // The test is only meaningful with a length of 0, so it stops here if edit() ever starts to
    // set one for fields without a mask text.
    ASSERT_EQ(bytes::get_u16(d, descsaisie::LongueurMax), 0);
    focus(lower);
    type("AbC");
    EXPECT_EQ(text(lower), "abc");
    // Three characters are already in, so a limit of 4 lets in only the D, in lower case; E and F
    // are refused.
    bytes::put_u16(d, descsaisie::LongueurMax, 4);
    type("DEF");
    EXPECT_EQ(text(lower), "abcd") << "a maximum length still stops it";
}

TEST_F(KeyFilter, AFieldWithoutMaskLeavesCharactersToItsControl) {
    // No mask is made active in this descriptor, so the filter lets the letters through and the
    // edit control inserts them itself.
    CHAMPOBJET* plain = edit("PLAIN");
    focus(plain);
    type("abc");
    EXPECT_EQ(text(plain), "abc");
}

} // namespace
} // namespace qx::test
