// Giving the input back to a field (the events it posts in its own window
// and from another current window), the default button checked again, and
// the owner of the current window made current.
#include "kit.h"

#include "fields/field_object.h"
#include "functions/input_focus.h"
#include "windows/current_windows.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::test {
namespace {

// Each test builds its windows through WindowKit, calls one function of the focus machine and
// reads the result from the pending events or from the window's own members. The queue is turned
// into short texts, so one comparison checks the codes, their objects and their order. Tests that
// compare events make a window current first and then empty the queue, so that only the call under
// test shows in the list.
class InputFocus : public WindowKit {
protected:
    // The pending events as "code:object" texts, the object a field's name or
    // a window's registered name.
    std::vector<std::string> events() {
        EVENEMENT list[16];
        const int n = EVT_nListeEvenements(list, 16);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // The object of an event is untyped and only its code tells a field from a window, so
            // this test has to come before the cast that reads the name.
            const bool field = EVT_bCodeChamp(list[i].code);
            const char* name = field ? static_cast<CHAMPOBJET*>(list[i].object)->name
                                     : static_cast<FENCONTEXTE*>(list[i].object)->registered_name;
            out.push_back(std::to_string(list[i].code) + ":" + name);
        }
        return out;
    }
    void make_current(FENCONTEXTE* w) { FEN_bSetFenetreCourante(w, 1); }
};

TEST_F(InputFocus, TheFieldOfTheCurrentWindowGetsAFocusEvent) {
    FENCONTEXTE* w = bound_window("SAISIE");
    CHAMPOBJET* f = field(w, "NOM");
    make_current(w);
    EVT_vVideFile();
    FOCUS_RepriseSaisie(w, f);
    EXPECT_EQ(w->focus_fields[focus::Cible], f);
    EXPECT_EQ(events(), (std::vector<std::string>{"6:NOM"}));
}

TEST_F(InputFocus, AnotherCurrentWindowGivesTheInputUp) {
    FENCONTEXTE* a = bound_window("A");
    FENCONTEXTE* b = bound_window("B");
    CHAMPOBJET* f = field(b, "VILLE");
    make_current(a);
    EVT_vVideFile();
    FOCUS_RepriseSaisie(b, f);
    // The order counts: the window that was current gets 29, the one taking over gets 23, and the
    // field's 6 comes last. When the window is already current, as in the test above, the 6 is all
    // that is posted.
    EXPECT_EQ(events(), (std::vector<std::string>{"29:A", "23:B", "6:VILLE"}));
    EXPECT_EQ(b->focus_fields[focus::Cible], f);
}

TEST_F(InputFocus, TheDefaultButtonIsAUsableValidationButton) {
    FENCONTEXTE* w = bound_window("BOUTONS");
    auto button = [&](const char* name, std::uint8_t kind, std::uint8_t state) {
        CHAMPOBJET* b = field(w, name, genre_champ::Bouton);
        b->descriptor = MEM_pAlloue(100, gmem::MoveableZero);
        static_cast<std::uint8_t*>(b->descriptor)[genre_bouton::Octet] = kind;
        b->state = state;
        return b;
    };
    CHAMPOBJET* cancel = button("ANNULER", genre_bouton::Annulation, 0);
    // OK1 is made before OK3, so creation order alone would pick it. OK3 winning below shows that
    // a button outside the tab order is only a second choice.
    CHAMPOBJET* skipped = button("OK1", genre_bouton::Validation, etat_champ::HorsOrdre);
    CHAMPOBJET* greyed = button("OK2", genre_bouton::Validation, etat_champ::Grise);
    CHAMPOBJET* ok = button("OK3", genre_bouton::Validation, 0);
    (void)cancel;
    (void)greyed;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, ok) << "a button that tab walks reach first";
    ok->state = etat_champ::Invisible;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, skipped) << "failing that, one they skip";
    // The bit is added to HorsOrdre. Now OK1 is inactive, OK2 greyed, OK3 invisible and ANNULER of
    // the wrong kind, so the search ends with null.
    skipped->state |= etat_champ::Inactif;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, nullptr) << "no usable validation button";
    ok->state = 0;
    w->default_button = ok;
    FEN_vVerifieBoutonDefaut(w);
    EXPECT_EQ(w->default_button, ok) << "a usable default button is kept";
}

TEST_F(InputFocus, TheOwnerOfTheCurrentWindowBecomesCurrent) {
    FENCONTEXTE* owner = bound_window("PROPRIO");
    FENCONTEXTE* child = bound_window("FILLE", owner);
    child->owner = owner;
    make_current(child);
    FEN_ActiveProprietaireCourante();
    EXPECT_EQ(FEN_pGetCouranteValide(table()), owner);
    // A current window without owner stays current.
    FEN_ActiveProprietaireCourante();
    EXPECT_EQ(FEN_pGetCouranteValide(table()), owner);
}

} // namespace
} // namespace qx::test
