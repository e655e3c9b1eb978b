// Closing windows with their subtrees, the display-state word, and the
// activation between run-time windows with its events and steps.
#include "kit.h"

#include "win/input.h"
#include "win/messages.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/focus_order.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window_close.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <string>
#include <vector>

namespace {

using namespace qx;

// The tests rest on this tree: A and B are top windows, C and D are children of A, and E is a
// child of C.
class Closing : public test::FiveWindowKit {
protected:
    // The five windows, their handles named for the close order.
    void build_five() {
        FiveWindowKit::build_five();
        // A fatal assertion only leaves the function it fails in, so this check stops the loop
        // from using windows the base did not finish building.
        if (HasFatalFailure()) return;
        for (FENCONTEXTE* w : {a, b, c, d, e}) names[w->handle] = w->registered_name;
    }
    // Runs the close of a window's node to its end.
    win::BOOL close(FENCONTEXTE* w, bool skip = false) {
        APPELDIFFERE record{};
        // This call only fills the record and names the next step. The window is still there until
        // that step is run.
        const std::int16_t filled = ARBOR_nFermeFenetre(w->tree_node, w->tree_node, skip, win::FALSE, 0, &record);
        EXPECT_EQ(filled, pas::SousEtape);
        // The run goes through the remaining steps before returning, so callers can check the
        // outcome at once.
        return FEN_nAppelleSynchrone(FEN_pGetCouranteValide(table()), filled, win::TRUE, &record);
    }
    // The windows destroyed, in order.
    std::string destroyed() const {
        // The log is read from its start, so a second close in the same test adds to the string of
        // the first. Windows outside the five are skipped, which also keeps at() from throwing.
        std::string out;
        for (const test::Received& r : test::log)
            if (r.msg == win::WM_DESTROY && names.count(r.hwnd)) out += names.at(r.hwnd);
        return out;
    }
    std::vector<std::uint16_t> codes_for(FENCONTEXTE* w) const {
        EVENEMENT list[32];
        const int n = EVT_nListeEvenements(list, 32);
        std::vector<std::uint16_t> out;
        // Bounded by the array as well as by the count, so a count above 32 cannot lead to a read
        // past the list.
        for (int i = 0; i < n && i < 32; ++i)
            if (list[i].object == w) out.push_back(list[i].code);
        return out;
    }
    // Filled while the windows exist, so a destroyed one can still be named from its handle alone.
    std::map<win::HWND, std::string> names;
};

TEST_F(Closing, ASubtreeClosesDeepestFirstAndTheActivationGoesToASibling) {
    build_five();
    // E lies two levels below A, so the current window is about to vanish and the activation has
    // to move out of the subtree.
    FEN_nSetIndexCourant(table(), e->table_index);
    EXPECT_EQ(ARBOR_nNoeudAActiver(a->tree_node), b->tree_node);
    EXPECT_TRUE(close(a));
    EXPECT_EQ(destroyed(), "ECDA");
    for (FENCONTEXTE* w : {a, c, d, e}) EXPECT_FALSE(FEN_bEstValide(table(), w));
    EXPECT_TRUE(FEN_bEstValide(table(), b));
    EXPECT_EQ(ARBOR_nGetNbFenetre(), 1);
    EXPECT_EQ(FEN_pGetCouranteValide(table()), b);
    // The whole list is compared, so any further event queued for B would fail here too.
    EXPECT_EQ(codes_for(b), std::vector<std::uint16_t>{evt::PriseSaisie}) << "B takes the input";
}

TEST_F(Closing, TheWindowToActivateFollowsTheCurrentWindowAndModality) {
    build_five();
    // The current window outside the closed subtree keeps the activation.
    FEN_nSetIndexCourant(table(), b->table_index);
    EXPECT_EQ(ARBOR_nNoeudAActiver(c->tree_node), b->tree_node);
    // Inside it: a sibling shown, else the parent.
    FEN_nSetIndexCourant(table(), e->table_index);
    EXPECT_EQ(ARBOR_nNoeudAActiver(c->tree_node), d->tree_node);
    // Only the state word changes and D's real window stays shown, so the choice is made from this
    // bit. With D ruled out, the answer moves from D to A.
    d->display_state |= affichage::CacheeSeule;
    EXPECT_EQ(ARBOR_nNoeudAActiver(c->tree_node), a->tree_node);
    // D can be chosen again, so the next answer of A can only come from C being modal.
    d->display_state = 0;
    c->open_options |= ouverture::Modale;
    EXPECT_EQ(ARBOR_nNoeudAActiver(c->tree_node), a->tree_node) << "a modal window hands back to its parent";
    EXPECT_EQ(ARBOR_nNoeudAActiver(0), 0);
}

TEST_F(Closing, ARefusalInAChildStopsTheWholeClose) {
    build_five();
    FEN_nSetIndexCourant(table(), e->table_index);
    // C's closing process asked to stay.
    c->params.processes[traitement::FEF] = 1;
    FEN_bSetBit400000(c, win::TRUE);
    // Both the root of the close and the child that refuses are marked, so the checks below can
    // show that a refusal clears the two of them.
    FEN_bSetFermetureDemandee(a, win::TRUE);
    FEN_bSetFermetureDemandee(c, win::TRUE);
    close(a);
    // E goes before C is asked and is not brought back. D, which comes after C, is never reached.
    EXPECT_EQ(destroyed(), "E") << "only the grandchild closed before the refusal";
    for (FENCONTEXTE* w : {a, b, c, d}) EXPECT_TRUE(FEN_bEstValide(table(), w));
    EXPECT_FALSE(FEN_bFermetureDemandee(c));
    EXPECT_FALSE(FEN_bFermetureDemandee(a)) << "the window asked for is no longer closing";
    EXPECT_EQ(ARBOR_pGetFenetreEnCours(), c);
    EXPECT_EQ(win::GetFocus(), c->handle) << "the focus goes back to the child that refused";
    // With the refusal withdrawn the same close goes through once.
    FEN_bSetBit400000(c, win::FALSE);
    close(a);
    // The E is left in the log from the first close. The second adds C, D and A.
    EXPECT_EQ(destroyed(), "ECDA");
}

TEST_F(Closing, AnOpeningPendingRefusesTheCloseAndAForcedCloseSkipsIt) {
    build_five();
    b->params.processes[traitement::FEF] = 1;
    // The opening is queued for A, yet it is B's close that it holds back.
    EVT_bPosteEvenementFenetre(evt::Ouverture, a);
    close(b);
    EXPECT_TRUE(FEN_bEstValide(table(), b));
    close(b, true);
    EXPECT_FALSE(FEN_bEstValide(table(), b)) << "a forced close runs no closing process";
}

TEST_F(Closing, ClosingAModalWindowEnablesWhatItDisabled) {
    build_five();
    b->open_options |= ouverture::Modale;
    FEN_DesactiveAutres(b);
    // Without this the checks after the close would pass even if nothing had been disabled.
    ASSERT_FALSE(win::IsWindowEnabled(a->handle));
    close(b);
    EXPECT_TRUE(win::IsWindowEnabled(a->handle));
    EXPECT_TRUE(win::IsWindowEnabled(e->handle));
}

TEST_F(Closing, AWindowGoneBeforeItsStepEndsTheClose) {
    build_five();
    APPELDIFFERE record{};
    ASSERT_EQ(ARBOR_nFermeFenetre(b->tree_node, b->tree_node, win::FALSE, win::FALSE, 0, &record), pas::SousEtape);
    // B goes between the filling of the record and the running of its step, so the record now
    // refers to a window that no longer exists.
    FEN_nFermeUne(b);
    APPELDIFFERE next{};
    EXPECT_EQ(ARBOR_nFermeFenetreTravail(nullptr, &record, &next, 0), pas::Fini);
    EXPECT_EQ(ARBOR_nGetNbFenetre(), 4);
}

TEST_F(Closing, TheDisplayStateFollowsTheWindow) {
    build_five();
    // The word is worked out afresh from the real window on each call. The exact comparisons show
    // that bits of the former state are dropped, as when Grisee replaces Visible.
    FEN_vMajEtat(a);
    EXPECT_EQ(a->display_state, affichage::Normale | affichage::Visible);
    win::EnableWindow(a->handle, win::FALSE);
    FEN_vMajEtat(a);
    EXPECT_EQ(a->display_state, affichage::Normale | affichage::Grisee);
    win::EnableWindow(a->handle, win::TRUE);
    // A 100 by 100 window placed here ends at -4900, outside the screen though still shown.
    win::SetWindowPos(a->handle, 0, -5000, -5000, 100, 100, win::SWP_NOZORDER);
    FEN_vMajEtat(a);
    EXPECT_EQ(a->display_state, affichage::Normale | affichage::HorsEcran);
    // The window is still off screen at this point, so hidden wins over HorsEcran.
    win::ShowWindow(a->handle, win::SW_HIDE);
    FEN_vMajEtat(a);
    EXPECT_EQ(a->display_state, affichage::Normale | affichage::Cachee);
}

TEST_F(Closing, HidingAWindowHidesItsChildrenAndShowingBringsBackAllButThoseHiddenByTheProgram) {
    build_five();
    FEN_vAfficheEtat(d, win::SW_HIDE, win::TRUE); // the program hid D itself
    ARBOR_vMasqueFilles(a, win::TRUE);
    EXPECT_FALSE(win::IsWindowVisible(c->handle));
    EXPECT_FALSE(win::IsWindowVisible(e->handle));
    EXPECT_TRUE(win::IsIconic(a->handle));
    // This bit marks a window hidden along with its parent, and it is cleared when the parent
    // comes back.
    EXPECT_TRUE(c->display_state & affichage::CacheeAvec);
    ARBOR_vMasqueFilles(a, win::FALSE);
    EXPECT_TRUE(win::IsWindowVisible(c->handle));
    EXPECT_TRUE(win::IsWindowVisible(e->handle));
    EXPECT_FALSE(c->display_state & affichage::CacheeAvec);
    EXPECT_TRUE(win::IsIconic(d->handle)) << "hidden by the program, it comes back minimised";
    EXPECT_TRUE(win::IsWindowVisible(b->handle)) << "B is not A's";
}

// ---- Activation ---------------------------------------------------------------------

TEST_F(Closing, ActivationBetweenRunTimeWindowsPostsLossThenTaking) {
    build_five();
    // The two calls are the halves of one switch: 0 for the window left, 1 for the window entered,
    // each given the handle of the other.
    FEN_pChangeActivation(a, 0, b->handle);
    FEN_pChangeActivation(b, 1, a->handle);
    EVENEMENT list[4];
    ASSERT_EQ(EVT_nListeEvenements(list, 4), 2);
    EXPECT_EQ(list[0].code, evt::PerteSaisie);
    EXPECT_EQ(list[0].object, a);
    EXPECT_EQ(list[1].code, evt::PriseSaisie);
    EXPECT_EQ(list[1].object, b);
    EXPECT_EQ(FEN_pGetFenetrePrecedente(), a);
    // Emptied so that the count of zero below speaks only for the outside window.
    EVT_vVideFile();
    // B to an outside window and back: nothing for the language.
    const win::HWND outside = make_window("outside");
    FEN_pChangeActivation(b, 0, outside);
    FEN_pChangeActivation(b, 1, outside);
    EXPECT_EQ(EVT_nNbEvenements(), 0);
}

TEST_F(Closing, AWindowBeingInitialisedOrRestoredTakesNoPartInActivation) {
    build_five();
    // The flag is on B while the call is made for A, so the state of the window at the other end
    // counts too.
    b->state |= etat::FocusRestaure;
    FEN_pChangeActivation(a, 0, b->handle);
    EXPECT_EQ(FEN_pGetFenetreQuittee(), nullptr);
    b->state &= ~etat::FocusRestaure;
    FEN_pChangeActivation(a, 0, b->handle);
    EXPECT_EQ(FEN_pGetFenetreQuittee(), a);
    FEN_nFermeUne(a);
    EXPECT_EQ(FEN_pGetFenetreQuittee(), nullptr) << "a window gone is forgotten";
    EXPECT_EQ(FEN_pGetFenetrePrecedente(), nullptr);
}

TEST_F(Closing, TheActivationStepsMoveTheCurrentWindows) {
    build_five();
    APPELDIFFERE record{};
    // The inner call fills the record and returns the step before the run begins, so both can be
    // passed in one expression.
    EXPECT_TRUE(FEN_nAppelleSynchrone(a, FEN_nLanceDesactivation(a, 0, &record), win::TRUE, &record));
    EXPECT_EQ(FEN_pGetFenetrePrecedente(), a);
    EXPECT_TRUE(FEN_nAppelleSynchrone(a, FEN_nLanceActivation(a, 0, &record), win::TRUE, &record));
    EXPECT_EQ(FEN_pGetFenetreEnSaisie(), a);
    EXPECT_EQ(FEN_pGetFenetrePrecedente(), nullptr) << "the window that takes the input is no longer previous";
    EXPECT_EQ(FEN_nLanceActivation(nullptr, 0, &record), pas::Fini);
}

TEST_F(Closing, OnTopOptionsOfSiblings) {
    build_five();
    c->open_options |= ouverture::DessusSoeurs;
    // The option is on C but the call names D: it is the siblings of the window given that are
    // raised or lowered.
    FEN_vPremierPlanSoeurs(d, win::TRUE);
    EXPECT_TRUE(win::GetWindowLongA(c->handle, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST);
    FEN_vPremierPlanSoeurs(d, win::FALSE);
    EXPECT_FALSE(win::GetWindowLongA(c->handle, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST);
    e->open_options |= ouverture::ToujoursDessus;
    // E keeps its place on top even when the call asks for the opposite, unlike C above.
    FEN_vPremierPlanSoeurs(e, win::FALSE);
    EXPECT_TRUE(win::GetWindowLongA(e->handle, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST);
}

TEST_F(Closing, TheFocusGoesBackToTheTargetFieldOrTheFirstThatCanTakeIt) {
    build_five();
    CHAMPOBJET* hidden = field(a, "HIDDEN");
    // Both fields get a visible child window, so this bit alone makes the search pass over the
    // first.
    hidden->state |= 0x01;
    CHAMPOBJET* edit = field(a, "EDIT");
    hidden->handle = win::CreateWindowExA(0, "EDIT", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 50, 20, a->handle, 0, 0, nullptr);
    edit->handle = win::CreateWindowExA(0, "EDIT", "", win::WS_CHILD | win::WS_VISIBLE, 0, 30, 50, 20, a->handle, 0, 0, nullptr);
    EXPECT_EQ(FOCUS_pGetChampSuivant(a, a->fields, win::TRUE), edit);
    EXPECT_EQ(FOCUS_pGetPremierChamp(a), edit);
    EXPECT_TRUE(FOCUS_bRestaureChamp(a));
    EXPECT_EQ(win::GetFocus(), edit->handle);
    // The flag must not outlast the restore, since a window carrying it is left out of activation.
    EXPECT_FALSE(a->state & etat::FocusRestaure);
    EXPECT_FALSE(FOCUS_bRestaureChamp(b)) << "no field and no menu object";
}

} // namespace
