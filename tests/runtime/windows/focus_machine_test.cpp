// The focus machine: the processes run when the focus moves between the
// fields of a window, refusals, fields that hand the focus back and forth,
// and a window whose fields cannot take the focus. Field processes have no
// code yet: the process runner's observer records each run and does what
// the process's code would.
#include "focus_kit.h"

#include "foundation/memory.h"
#include "win/input.h"
#include "win/user.h"
#include "windows/pending_events.h"

#include <string>

namespace {

using namespace qx;
using test::FocusMove;

TEST_F(FocusMove, FieldToFieldRunsTheExitThenTheEntryAndPlacesTheFocus) {
    start_on(a);
    move(b);
    EXPECT_EQ(runs, "A.SOR B.ENT");
    EXPECT_EQ(current(), b);
    EXPECT_EQ(w->focus_fields[focus::Precedent], a);
    EXPECT_EQ(win::GetFocus(), b->handle);
    EXPECT_EQ(qxtest::boxes_with("PDI 00185"), 0);
}

TEST_F(FocusMove, AMoveToTheCurrentFieldRunsNothing) {
    start_on(a);
    move(a);
    EXPECT_EQ(runs, "");
    EXPECT_EQ(win::GetFocus(), a->handle);
}

TEST_F(FocusMove, AnExitProcessThatRefusesKeepsTheFocus) {
    start_on(a);
    a->state |= etat_champ::Modifie;
    code["A.SOR"] = [&] {
        FEN_bSetBit400000(w, win::TRUE);
        send_focus(a);
    };
    move(b);
    EXPECT_EQ(runs, "A.SOR");
    EXPECT_EQ(current(), a);
    EXPECT_EQ(win::GetFocus(), a->handle);
    EXPECT_FALSE(FEN_bBit400000(w)) << "the refusal is spent once the focus settled";
    EXPECT_FALSE(a->state & etat_champ::Modifie);
}

// Each of these runs the processes at once and then as sub-calls (processes
// with code): the move waits on the window's call stack and goes on when
// each ends, its history of situations kept.
TEST_F(FocusMove, AnEntryProcessSendingTheFocusOnRunsTheNextField) {
    code["B.ENT"] = [&] { send_focus(c); };
    for (bool sub : {false, true}) {
        SCOPED_TRACE(sub ? "as sub-calls" : "at once");
        as_subcalls = sub;
        runs.clear();
        start_on(a);
        move(b);
        EXPECT_EQ(runs, "A.SOR B.ENT B.SOR C.ENT");
        EXPECT_EQ(current(), c);
        EXPECT_EQ(win::GetFocus(), c->handle);
    }
}

TEST_F(FocusMove, TwoFieldsBouncingTheFocusStopWithOneMessage) {
    code["A.ENT"] = [&] { send_focus(b); };
    code["B.ENT"] = [&] { send_focus(a); };
    for (bool sub : {false, true}) {
        SCOPED_TRACE(sub ? "as sub-calls" : "at once");
        as_subcalls = sub;
        runs.clear();
        win::msgbox::clear_journal();
        start_on(c);
        move(a);
        EXPECT_EQ(qxtest::boxes_with("PDI 00185"), 1);
        EXPECT_EQ(qxtest::boxes_with("FORM_X"), 1) << "the message names the window";
        // Each field was entered a bounded number of times before the stop.
        EXPECT_LE(runs.size(),
                  std::string("C.SOR A.ENT A.SOR B.ENT B.SOR A.ENT A.SOR B.ENT B.SOR A.ENT").size());
        EXPECT_EQ(w->calls.count, 0) << "nothing is left on the window's call stack";
    }
}

TEST_F(FocusMove, AnUnavailableTargetIsReplacedByTheNextFieldInTabOrder) {
    start_on(a);
    b->state |= etat_champ::Grise;
    move(b);
    EXPECT_EQ(runs, "A.SOR C.ENT");
    EXPECT_EQ(current(), c);
}

TEST_F(FocusMove, AWindowWithoutAFieldThatCanTakeTheFocusKeepsItItself) {
    start_on(a);
    for (CHAMPOBJET* f : {a, b, c}) f->state |= etat_champ::Invisible;
    move(b);
    EXPECT_EQ(runs, "A.SOR");
    EXPECT_EQ(current(), w->fields) << "the current field is the ring's sentinel";
    EXPECT_EQ(win::GetFocus(), w->handle);
}

// A menu command on a window whose fields cannot take the focus (an MDI
// frame's menu): the move to the hidden menu object, from no field, clicks
// it once and settles on the window itself.
TEST_F(FocusMove, AClickOnTheMenuObjectOfAWindowWithoutInputFieldsRunsOnce) {
    for (CHAMPOBJET* f : {a, b, c}) f->state |= etat_champ::Invisible;
    CHAMPOBJET* menu = field(w, "MENU", 13);
    menu->state |= etat_champ::HorsOrdre;
    menu->handle = win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD, 0, 0, 1, 1, w->handle, 0, 0, nullptr);
    for (bool sub : {false, true}) {
        SCOPED_TRACE(sub ? "as sub-calls" : "at once");
        as_subcalls = sub;
        runs.clear();
        win::msgbox::clear_journal();
        start_on(w->fields);
        move(menu, focus::Saute);
        EXPECT_EQ(runs, "MENU.CLI");
        EXPECT_EQ(qxtest::boxes_with("PDI 00185"), 0);
        EXPECT_EQ(current(), w->fields);
        EXPECT_EQ(w->calls.count, 0);
    }
}

TEST_F(FocusMove, AWindowClosingDuringTheMoveEndsItSilently) {
    start_on(a);
    code["A.SOR"] = [&] { w->state |= etat::FermetureDemandee; };
    move(b);
    EXPECT_EQ(runs, "A.SOR");
    EXPECT_EQ(current(), a);
    EXPECT_EQ(qxtest::boxes_with("PDI 00185"), 0);
}

TEST_F(FocusMove, APlainButtonReachedByAJumpIsClickedAndKeepsTheFocus) {
    CHAMPOBJET* ok = control_field("OK", 8);
    start_on(a);
    move(ok, focus::Saute);
    EXPECT_EQ(runs, "A.SOR OK.CLI");
    EXPECT_EQ(current(), ok);
    EXPECT_EQ(win::GetFocus(), ok->handle);
}

TEST_F(FocusMove, HelpCancelAndFourthKindButtonsAreClickedAndLeaveTheFocusWhereItWas) {
    for (std::uint8_t kind : {genre_bouton::Aide, genre_bouton::Annulation, genre_bouton::Quatrieme}) {
        CHAMPOBJET* button = control_field("BTN", 8);
        auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(421, gmem::MoveableZero));
        d[genre_bouton::Octet] = kind;
        button->descriptor = d;
        ASSERT_EQ(CHAMP_nGenreBouton(button), kind);
        runs.clear();
        start_on(a);
        win::SetFocus(a->handle);
        move(button, focus::Saute);
        EXPECT_EQ(runs, "BTN.CLI") << "kind " << int(kind) << ": A is not left";
        EXPECT_EQ(current(), a);
        EXPECT_EQ(win::GetFocus(), a->handle);
    }
}

TEST_F(FocusMove, AUsableTabFieldIsEnteredAndAnUnusableOneSkipped) {
    CHAMPOBJET* tab = control_field("TAB", 23);
    start_on(a);
    move(tab);
    EXPECT_EQ(runs, "A.SOR TAB.ENT");
    EXPECT_EQ(current(), tab);
    EXPECT_EQ(win::GetFocus(), tab->handle) << "a tab without fields on its pane keeps the focus";

    // A field placed on a tab field is not on a front pane while the tab
    // has none.
    b->owner = tab;
    EXPECT_FALSE(CHAMP_bPeutAvoirFocus(b));
    b->owner = nullptr;

    runs.clear();
    tab->state |= etat_champ::Grise;
    start_on(b);
    move(tab);
    EXPECT_EQ(runs, "B.SOR A.ENT") << "a greyed tab field is replaced by the next field, wrapping";
}

TEST_F(FocusMove, TheFirstFieldOfAWindow) {
    EXPECT_EQ(FOCUS_pGetPremierChamp(w), a);
    a->state |= etat_champ::HorsOrdre;
    EXPECT_EQ(FOCUS_pGetPremierChamp(w), b) << "fields outside the tab order last";
    for (CHAMPOBJET* f : {a, b, c}) f->state |= etat_champ::Invisible;
    CHAMPOBJET* ok = control_field("OK", 8);
    ok->state |= etat_champ::HorsOrdre;
    EXPECT_EQ(FOCUS_pGetPremierChamp(w), w->fields) << "a plain button outside the tab order is no first field";
    auto* d = static_cast<std::uint8_t*>(MEM_pAlloue(421, gmem::MoveableZero));
    d[genre_bouton::Octet] = genre_bouton::Validation;
    ok->descriptor = d;
    EXPECT_EQ(FOCUS_pGetPremierChamp(w), ok) << "a validation button is";
}

TEST_F(FocusMove, GivingTheFocusDirectly) {
    CHAMPOBJET* ok = control_field("OK", 8);
    EXPECT_TRUE(FOCUS_bSetChamp(w, ok));
    EXPECT_EQ(w->focus_remembered, ok);
    EXPECT_EQ(w->focus_fields[focus::Cible], ok);
    a->flags |= 0x100;
    EXPECT_TRUE(FOCUS_bSetChamp(w, a));
    EXPECT_FALSE(a->flags & 0x100);
    EXPECT_EQ(w->focus_fields[focus::Cible], ok) << "an edit field is notified, not made the target";
    EVENEMENT list[8];
    const int n = EVT_nListeEvenements(list, 8);
    int notified = 0;
    for (int i = 0; i < n && i < 8; ++i) notified += list[i].code == 22 && list[i].object == a;
    EXPECT_EQ(notified, 1);
    w->state |= etat::FocusRestaure;
    EXPECT_FALSE(FOCUS_bSetChamp(w, b)) << "refused while the focus is being restored";
    w->state &= ~etat::FocusRestaure;
}

TEST_F(FocusMove, TheStateBitHelpers) {
    FEN_SetBit80000(w, win::TRUE);
    EXPECT_TRUE(FEN_bBit80000(w));
    FEN_SetBit80000(w, win::FALSE);
    EXPECT_FALSE(FEN_bBit80000(w));
    FEN_SetBit200(w, win::TRUE);
    EXPECT_TRUE(FEN_bBit200(w));
    FEN_SetBit200(w, win::FALSE);
    EXPECT_FALSE(FEN_bBit200(w));
    // Entering a field clears bit 0x80000.
    FEN_SetBit80000(w, win::TRUE);
    start_on(a);
    move(b);
    EXPECT_FALSE(FEN_bBit80000(w));
}

} // namespace
