// The fields' control procedures: the language's hooks first, the input lock
// of edit fields, button clicks and releases away from the button, right
// clicks, and the field released with its control.
#include "control_kit.h"

#include "fields/edit_descriptor.h"
#include "fields/field_creators.h"
#include "fields/field_classes.h"
#include "fields/field_object.h"
#include "foundation/instance.h"
#include "language/asm/assembler.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "support/log_window.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/event_hooks.h"
#include "windows/field_names.h"
#include "windows/pending_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

namespace backend = win::backend;

using FieldProcedures = ControlKit;

// The hook runs before the field on WM_CHAR. Its procedure divides 1 by 0, fails, and so answers
// the message with 0, which ends the handling before the edit control can insert the character.
TEST_F(FieldProcedures, AHookThatStopsAMessageKeepsItFromTheFieldAndTheControl) {
    CHAMPOBJET* e = control_field(genre_champ::Saisie, "E", descsaisie::Taille, classe_champ::Edit);
    std::vector<AssembledProcedure> procs;
    AsmError error;
    // A procedure that fails answers the message with 0.
    ASSERT_TRUE(assemble(".proc P\n PUSHI32 1\n PUSHI32 0\n DIV\n PUSHI32 0\n RETVAL\n END\n.end\n", procs, error));
    // The request names the field and its window, and pair is the field's own hook chain, the same
    // one freed later to let characters through again.
    DEMANDEHOOK q{};
    q.field = e;
    q.window = w;
    q.flags = cible::Champ | cible::Avant;
    q.pair = e->hooks;
    // The hook receives a pointer into the assembled bytes, so procs has to stay alive and
    // unchanged until the hooks are freed.
    q.hook = EVTHOOK{win::WM_CHAR, EVT_nPremierIdLibre(EVT_pGetRegistreEvenements()), procs[0].bytes.data(), nullptr,
                     w, e};
    ASSERT_TRUE(EVT_bAjouteHook(&q));
    // Typed characters go to the window that has the focus, so it is set before typing. They reach
    // the control only when the queue is pumped.
    win::SetFocus(e->handle);
    backend::type_text("ab");
    ::test::pump();
    // The failed procedure raises the stop and termination flags. They are cleared so that the
    // error does not carry over into the second half of the test.
    EXE_SetArretEnCours(win::FALSE);
    VM_bSetTerminaison(win::FALSE);
    EXPECT_EQ(text(e), "");
    // Without the hook the characters arrive.
    EVT_vLibereHooks(e->hooks);
    win::SetFocus(e->handle);
    backend::type_text("ab");
    ::test::pump();
    EXPECT_EQ(text(e), "ab");
}

// The first pass greys the field, the second marks its window as an editor window. The control
// itself is not disabled here, so it is the field's procedure that has to drop the characters.
TEST_F(FieldProcedures, AGreyedOrEditorEditTakesNoInputAndShowsTheWindowCursor) {
    CHAMPOBJET* e = control_field(genre_champ::Saisie, "E", descsaisie::Taille, classe_champ::Edit);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) e->state |= etat_champ::Grise;
        else w->creation_flags |= creation::Editeur;
        win::SetFocus(e->handle);
        backend::type_text("xy");
        ::test::pump();
        EXPECT_EQ(text(e), "") << pass;
        const win::HCURSOR arrow = win::LoadCursorA(0, win::IDC_ARROW);
        // The field is expected to show the class cursor of its parent window, so a known one is
        // installed there.
        win::SetClassLongA(w->handle, win::GCL_HCURSOR, static_cast<win::LONG>(arrow));
        // With the cursor cleared, the arrow found below can only come from the handling of
        // WM_SETCURSOR.
        win::SetCursor(0);
        // The last argument, 1, carries HTCLIENT in its low word: the pointer is over the client
        // area, where an edit control would normally show its text cursor.
        win::SendMessageA(e->handle, win::WM_SETCURSOR, e->handle, 1);
        EXPECT_EQ(win::GetCursor(), arrow) << pass;
    }
}

// Reading events() also empties the log: the second click gives "22:B" again, not two entries.
TEST_F(FieldProcedures, AClickOnAButtonActivatesItAndAReleaseAwayDoesNot) {
    control_field(genre_champ::Saisie, "E", descsaisie::Taille, classe_champ::Edit);
    CHAMPOBJET* b = control_field(genre_champ::Bouton, "B", 421, classe_champ::Bouton);
    backend::click_window(b->handle, 10, 10);
    ::test::pump();
    EXPECT_EQ(events(), "22:B") << "the first click on a button that had no focus";
    backend::click_window(b->handle, 10, 10);
    ::test::pump();
    EXPECT_EQ(events(), "22:B");
    // Pressed on the button, released outside it.
    const win::POINT in = backend::client_to_screen(b->handle, 10, 10);
    // Mouse input takes screen coordinates, so both client points are converted. This one lies to
    // the right of the button.
    const win::POINT out = backend::client_to_screen(b->handle, 200, 10);
    backend::mouse_button(backend::Button::Left, true, in.x, in.y);
    // The pointer moves while the button is held down, so the release happens at the outer point.
    backend::mouse_move(out.x, out.y);
    backend::mouse_button(backend::Button::Left, false, out.x, out.y);
    ::test::pump();
    // A press that ends elsewhere logs nothing at all, not even a partial click.
    EXPECT_EQ(events(), "");
    // A right click posts event 1.
    backend::click_window(b->handle, 10, 10, backend::Button::Right);
    ::test::pump();
    EXPECT_EQ(events(), "1:B");
}

// Two buttons are hot-tracked in different ways, one by its hover flag and one by an image state
// count that includes hover. The third has neither and must never take the mouse.
TEST_F(FieldProcedures, AHotTrackedButtonHoldsTheMouseWhileItIsOverIt) {
    CHAMPOBJET* hot = control_field(genre_champ::Bouton, "HOT", descbouton::Taille, classe_champ::Bouton);
    CHAMPOBJET* image = control_field(genre_champ::Bouton, "IMAGE", descbouton::Taille, classe_champ::Bouton);
    CHAMPOBJET* plain = control_field(genre_champ::Bouton, "PLAIN", descbouton::Taille, classe_champ::Bouton);
    auto* h = static_cast<std::uint8_t*>(hot->descriptor);
    auto* i = static_cast<std::uint8_t*>(image->descriptor);
    bytes::put_u16(h, descbouton::Survol, descbouton::SurvolActif);
    bytes::put_u16(i, descbouton::NbEtats, descbouton::EtatsAvecSurvol);
    // A starting state other than 0, checked again after the steps: hovering must not write the
    // hot state back into the descriptor.
    i[descbouton::IndexEtat] = 2;
    // The pointer moved to (x, 5) of the field and a pixel further: a
    // button that holds the mouse sees the first move, and lets it go when
    // that lies outside it.
    auto over = [](CHAMPOBJET* f, int x) {
        for (int dx : {0, 1}) {
            const win::POINT p = backend::client_to_screen(f->handle, x + dx, 5);
            backend::mouse_move(p.x, p.y);
            ::test::pump();
        }
        // Read after both moves have been pumped, so it shows the settled holder and not a passing
        // one.
        return win::GetCapture();
    };
    struct Step {
        CHAMPOBJET* field;
        int x;
        CHAMPOBJET* holder; // null: nobody holds the mouse
    };
    // The order matters, since each step starts from the capture the previous one left. At x 50
    // the pointer is still inside HOT, and at 300 it is outside, so the mouse is let go. Going
    // from IMAGE to HOT hands the capture from one button to the other.
    const Step steps[] = {
        {plain, 5, nullptr}, {hot, 5, hot}, {hot, 50, hot}, {hot, 300, nullptr},
        {image, 5, image},   {hot, 5, hot}, {plain, 5, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.field->name) + " " + std::to_string(s.x));
        EXPECT_EQ(over(s.field, s.x), s.holder ? s.holder->handle : 0);
    }
    EXPECT_EQ(i[descbouton::IndexEtat], 2) << "the hot image state is only drawn";
    // The focus given while the mouse is over a hot-tracked button.
    over(hot, 300);
    const win::POINT p = backend::client_to_screen(hot->handle, 5, 5);
    backend::mouse_move(p.x, p.y);
    // Nobody holds the mouse after this, so the capture found below was taken again afterwards.
    win::ReleaseCapture();
    win::SetFocus(hot->handle);
    ::test::pump();
    EXPECT_EQ(win::GetCapture(), hot->handle);
    // Moves the pointer onto the plain button, so the test does not end with the mouse captured.
    over(plain, 5);
}

TEST_F(FieldProcedures, DestroyingAControlReleasesItsField) {
    // Counted before either field exists, so the comparison at the end covers everything allocated
    // for the two.
    const std::size_t before = win::arena::stats().live_blocks;
    CHAMPOBJET* e = control_field(genre_champ::Saisie, "E", descsaisie::Taille, classe_champ::Edit);
    CHAMPOBJET* b = control_field(genre_champ::Bouton, "B", 421, classe_champ::Bouton);
    // Kept apart because destroying the control also frees e, yet the lookup by window handle
    // still needs the value.
    const win::HWND eh = e->handle;
    win::DestroyWindow(e->handle);
    win::DestroyWindow(b->handle);
    EXPECT_EQ(FEN_pChercheChamp(w, "E", nullptr), nullptr);
    EXPECT_EQ(FEN_pChercheChamp(w, "B", nullptr), nullptr);
    // The search by handle must fail as well as the one by name, or a stale entry would lead to a
    // freed field.
    EXPECT_EQ(FEN_pTrouveIdent(eh, w), nullptr);
    EXPECT_EQ(win::arena::stats().live_blocks, before + 1) << "only the control table's rows stay";
}

} // namespace
} // namespace qx::test
