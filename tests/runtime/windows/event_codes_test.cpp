// Event codes of the event runner on a bound window: close requests with and
// without a cancel button (and when an error box was just shown, or a loop
// answers an external command), right clicks showing the context menu, the
// right-click process before its menu, the edit-menu commands as property
// requests, and codes that end the step at once.
#include "focus_kit.h"

#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/instance_flags.h"
#include "layer/backend.h"
#include "win/menu.h"
#include "win/messages.h"
#include "win/user.h"
#include "windows/message_handlers.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

class EventCodes : public FocusMove {
protected:
    void TearDown() override {
        EXE_bSetErreurSignalee(win::FALSE);
        FocusMove::TearDown();
    }
    // Runs the event through its step on the window; TRUE when the run ended
    // with the window still there.
    bool carry_out(std::uint16_t code, void* object, bool option_20 = false) {
        EVENEMENT e{code, object};
        APPELDIFFERE r{};
        return FEN_nAppelleSynchrone(w, FEN_nAppelleEvenementFocus(w, &e, option_20, win::FALSE, 0, &r), win::TRUE,
                                     &r) != win::FALSE;
    }
    CHAMPOBJET* cancel_button() {
        CHAMPOBJET* b = control_field("ANNULER", genre_champ::Bouton, "BUTTON");
        b->descriptor = MEM_pAlloue(100, gmem::MoveableZero);
        static_cast<std::uint8_t*>(b->descriptor)[genre_bouton::Octet] = genre_bouton::Annulation;
        return b;
    }
    // A pop-up menu of two items, 71 and 72; the windows are painted first,
    // as a menu's loop paints only its own.
    static void paint() {
        win::MSG msg{};
        while (win::PeekMessageA(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&msg);
    }
    static win::HMENU menu() {
        paint();
        win::HMENU m = win::CreatePopupMenu();
        win::AppendMenuA(m, win::MF_STRING, 71, "Copier");
        win::AppendMenuA(m, win::MF_STRING, 72, "Coller");
        return m;
    }
    // The command the menu posted to the window, 0 when none.
    win::WPARAM command_posted() {
        win::MSG m{};
        while (win::PeekMessageA(&m, w->handle, 0, 0, win::PM_REMOVE))
            if (m.message == win::WM_COMMAND) return m.wParam;
        return 0;
    }
};

TEST_F(EventCodes, ACancelButtonAnswersACloseRequest) {
    cancel_button();
    EXPECT_TRUE(carry_out(evt::Fenetre, w));
    EXPECT_EQ(runs, "ANNULER.CLI");
    EXPECT_TRUE(win::IsWindow(w->handle)) << "the button's process decides";
}

TEST_F(EventCodes, AfterAnErrorBoxTheWindowClosesWithoutItsCancelButton) {
    cancel_button();
    EXE_bSetErreurSignalee(win::TRUE);
    const win::HWND h = w->handle;
    carry_out(evt::Fenetre, w);
    EXPECT_EQ(runs, "");
    EXPECT_FALSE(win::IsWindow(h));
}

TEST_F(EventCodes, ALoopAnsweringACommandHandsTheCloseToIt) {
    EVENEMENT e{evt::Fenetre, w};
    APPELDIFFERE r{}, next{};
    ASSERT_EQ(FEN_nAppelleEvenementFocus(w, &e, win::TRUE, win::FALSE, 0, &r), pas::SousEtape);
    EXPECT_EQ(EVT_nEtapeEvenement(w, &r, &next, 0), 1) << "the command is answered ESC instead";
    EXPECT_TRUE(win::IsWindow(w->handle));
}

TEST_F(EventCodes, ARightClickShowsTheFieldsContextMenu) {
    a->context_menu = menu();
    win::backend::key_press(win::VK_DOWN);
    win::backend::key_press(win::VK_RETURN);
    EXPECT_TRUE(carry_out(evt::ClicDroit, a));
    EXPECT_EQ(command_posted(), 71u);
    EXPECT_EQ(MENU_pGetChampMenuContextuel(), a);
    // A greyed field, or one without a menu, shows none and forgets the last.
    struct Case {
        CHAMPOBJET* field;
        std::uint8_t state;
    };
    b->context_menu = menu();
    for (const Case& c : {Case{b, etat_champ::Grise}, Case{b, etat_champ::Inactif}, Case{c, 0}}) {
        c.field->state = c.state;
        EXPECT_TRUE(carry_out(evt::ClicDroit, c.field));
        EXPECT_EQ(MENU_pGetChampMenuContextuel(), nullptr) << c.field->name;
        EXPECT_EQ(command_posted(), 0u);
    }
    // The window's own menu sits on its ring's head.
    w->fields->context_menu = menu();
    win::backend::key_press(win::VK_DOWN);
    win::backend::key_press(win::VK_DOWN);
    win::backend::key_press(win::VK_RETURN);
    EXPECT_TRUE(carry_out(evt::ClicDroit, w->fields));
    EXPECT_EQ(command_posted(), 72u);
    win::DestroyMenu(a->context_menu);
    win::DestroyMenu(b->context_menu);
    win::DestroyMenu(w->fields->context_menu);
}

TEST_F(EventCodes, RightAndDoubleClicksClickTheButtonsTheFieldLinksTo) {
    CHAMPOBJET* ok = control_field("OK", genre_champ::Bouton, "BUTTON");
    CHAMPOBJET* hidden = control_field("HIDDEN", genre_champ::Bouton, "BUTTON");
    hidden->state = etat_champ::Invisible;
    win::ShowWindow(hidden->handle, win::SW_HIDE);
    const struct {
        const char* what;
        std::uint16_t code;
        CHAMPOBJET* first;
        CHAMPOBJET* second;
        std::uint8_t state; // of OK
        const char* runs;
    } cases[] = {
        {"a right click, the first link", evt::ClicDroit, ok, nullptr, 0, "A.SOR OK.CLI"},
        {"a double click, the second link", evt::DoubleClic, nullptr, ok, 0, "A.SOR OK.CLI"},
        {"a hidden button is clicked where it is", evt::ClicDroit, hidden, nullptr, 0, "HIDDEN.CLI"},
        {"a greyed button is not", evt::ClicDroit, ok, nullptr, etat_champ::Grise, ""},
        {"an inactive one neither", evt::DoubleClic, nullptr, ok, etat_champ::Inactif, ""},
        {"a link that is no button", evt::ClicDroit, b, nullptr, 0, ""},
        {"no link", evt::DoubleClic, ok, nullptr, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win::SetFocus(a->handle);
        w->focus_fields[focus::Courant] = a;
        a->links[0] = c.first;
        a->links[1] = c.second;
        ok->state = c.state;
        runs.clear();
        EXPECT_TRUE(carry_out(c.code, a));
        EXPECT_EQ(runs, c.runs);
    }
    EXPECT_EQ(CHAMP_pBoutonLie(a, 2), nullptr);
    EXPECT_EQ(CHAMP_pBoutonLie(nullptr, 0), nullptr);
}

TEST_F(EventCodes, TheRightClickProcessRunsBeforeItsMenu) {
    a->context_menu = menu();
    win::backend::key_press(win::VK_DOWN);
    win::backend::key_press(win::VK_DOWN);
    win::backend::key_press(win::VK_RETURN);
    EXPECT_TRUE(carry_out(40, a));
    EXPECT_EQ(runs, "A.212");
    EXPECT_EQ(MENU_pGetChampMenuContextuel(), a);
    EXPECT_EQ(command_posted(), 72u);
    win::DestroyMenu(a->context_menu);
}

TEST_F(EventCodes, EditMenuCommandsAreTableRowRequests) {
    // An edit field serves none of the row requests: the generic handler
    // answers them, and code 8 empties it.
    struct Case {
        std::uint16_t code;
        const char* left; // the edit's text afterwards
    };
    for (const Case& c : {Case{31, "texte"}, Case{32, "texte"}, Case{35, "texte"}, Case{33, ""}, Case{34, ""}}) {
        win::SetWindowTextA(a->handle, "texte");
        EXPECT_EQ(CHAMP_nCommandeEdition(a, c.code), reponse_prop::Servi) << c.code;
        char text[16] = "";
        win::GetWindowTextA(a->handle, text, sizeof text);
        EXPECT_STREQ(text, c.left) << c.code;
    }
    EXPECT_TRUE(carry_out(36, a)) << "no pop-up edit menu is pending for the field";
    EXPECT_TRUE(carry_out(28, a));
}

} // namespace
} // namespace qx::test
