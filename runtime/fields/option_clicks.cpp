/*
 * Turns mouse, focus, command and keyboard input on option buttons into changes of their group.
 * The handlers find the option's index from its button handle, and CHAMP_bCasesACocher splits the
 * check box path from the radio path. With the mouse, a check box changes on the release, if the
 * press noted in the shared edit state was on the same button; a radio option changes on the
 * button's click command.
 */
#include "fields/option_clicks.h"

#include "fields/edit_state.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_events.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/kind_properties.h"
#include "layer/bytes.h"
#include "win/button.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"
#include "windows/window_table.h"

namespace qx {

namespace {

// The press noted: the group is the last clicked field, the button the
// pressed option, and the descriptor keeps the option concerned (a radio
// group's current one, the clicked check box) with its value before.
void note_press(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND button, int n) {
    w->pending_list = f;
    SAISIE_pEtatEdition()->pressed_option = button;
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    const int concerned = CHAMP_bCasesACocher(f) ? n : f->current_element;
    const std::uint8_t* option = CHAMP_pOption(f, concerned);
    bytes::put_u16(d, descoptions::Demandee, static_cast<std::uint16_t>(concerned));
    d[descoptions::EtatDemande] = option ? option[descoption::Valeur] : 0;
}

bool inside_option(CHAMPOBJET* f, int n, win::LPARAM lparam) {
    const std::uint8_t* option = CHAMP_pOption(f, n);
    const std::uint8_t* d = CHAMP_pDescripteur(f, descoptions::Taille);
    if (!option || !d) return false;
    // The coordinates are signed 16-bit values: a pointer dragged left of or above the button
    // gives negative ones, which must fail the test.
    const auto x = static_cast<std::int16_t>(win::LOWORD(static_cast<std::uintptr_t>(lparam)));
    const auto y = static_cast<std::int16_t>(win::HIWORD(static_cast<std::uintptr_t>(lparam)));
    return x >= 0 && x < bytes::get_i16(option, descoption::Largeur) && y >= 0 &&
           y < bytes::get_i16(d, descoptions::HauteurOption);
}

// n must be an existing option, since the pointer is used without a test; callers pass an index
// that CHAMP_nOptionBouton has found.
void toggle(CHAMPOBJET* f, int n) {
    auto* option = const_cast<std::uint8_t*>(CHAMP_pOption(f, n));
    option[descoption::Valeur] = option[descoption::Valeur] ? 0 : 1;
    f->current_element = static_cast<std::uint16_t>(n);
    if (const win::HWND h = CHAMP_hBoutonOption(option)) win::InvalidateRect(h, nullptr, win::TRUE);
    CHAMP_bSignaleModif(f);
}

// A radio option selected as by the user: the group is marked modified
// when its current option changed.
void select_radio(CHAMPOBJET* f, int n) {
    const std::uint8_t* option = CHAMP_pOption(f, n);
    if (!option) return;
    // Compared before the selection is made, while the old state can still be read. The current
    // option counts as changed too while its value is 0.
    const bool changed = n != f->current_element || !option[descoption::Valeur];
    CHAMP_bSelectOption(f, n, 1);
    if (changed && CHAMP_bModifiable(f)) CHAMP_bSignaleModif(f);
}

} // namespace

win::HWND CHAMP_hBoutonOption(const std::uint8_t* option) {
    return option ? static_cast<win::HWND>(bytes::get_u32(option, descoption::Bouton)) : 0;
}

win::BOOL CHAMP_bCasesACocher(const CHAMPOBJET* f) {
    const std::uint8_t* d = f && f->type == genre_champ::GroupeOptions ? CHAMP_pDescripteur(f, descoptions::Mode + 1)
                                                                       : nullptr;
    return d && d[descoptions::Mode] == 1 ? win::TRUE : win::FALSE;
}

int CHAMP_nNbOptions(const CHAMPOBJET* f) {
    const std::uint8_t* d = f && f->type == genre_champ::GroupeOptions ? CHAMP_pDescripteur(f, descoptions::Nombre + 2)
                                                                       : nullptr;
    return d ? bytes::get_i16(d, descoptions::Nombre) : 0;
}

int CHAMP_nOptionBouton(const CHAMPOBJET* f, win::HWND button) {
    // A zero handle is refused because an option without a button also has handle 0 and would
    // match.
    if (!f || f->type != genre_champ::GroupeOptions || !button) return -1;
    for (int i = 0; const std::uint8_t* option = CHAMP_pOption(f, i); ++i)
        if (CHAMP_hBoutonOption(option) == button) return i;
    return -1;
}

std::optional<win::LRESULT> CHAMP_lSourisOption(FENCONTEXTE* w, CHAMPOBJET* f, win::HWND button, win::UINT msg,
                                                win::LPARAM lparam) {
    ETATEDITION* s = SAISIE_pEtatEdition();
    const int n = CHAMP_nOptionBouton(f, button);
    switch (msg) {
    case win::WM_LBUTTONDOWN:
        FEN_vSetParam(w, static_cast<std::uint32_t>(lparam));
        if (n >= 0) note_press(w, f, button, n);
        break;
    case win::WM_LBUTTONDBLCLK:
        if (n >= 0) note_press(w, f, button, n);
        // The second press arrives as a double click, so the button is pushed in and focused by
        // hand here; pressed tells the release to let it up again.
        win::SendMessageA(button, win::BM_SETSTATE, win::TRUE, 0);
        win::SetFocus(button);
        s->pressed = 1;
        break;
    case win::WM_LBUTTONUP:
        // Both the button and the position must match: a press dragged off the option and let go
        // elsewhere changes nothing.
        if (n >= 0 && s->pressed_option == button && inside_option(f, n, lparam)) {
            if (CHAMP_bCasesACocher(f)) toggle(f, n);
            if (s->pressed) win::SendMessageA(button, win::BM_SETSTATE, win::FALSE, 0);
        }
        // Cleared on each release, hit or not, so an old press cannot pair with a later release.
        s->pressed = 0;
        s->pressed_option = 0;
        break;
    default: break;
    }
    return std::nullopt;
}

win::BOOL CHAMP_bFocusOption(CHAMPOBJET* f, win::HWND button, win::HWND from) {
    const bool radio = !CHAMP_bCasesACocher(f);
    // Focus moving between two options of one radio group is answered FALSE; coming from outside
    // the group it is TRUE.
    if (radio && from && CHAMP_nOptionBouton(f, from) >= 0) return win::FALSE;
    if (!radio) {
        const int n = CHAMP_nOptionBouton(f, button);
        if (n >= 0) f->current_element = static_cast<std::uint16_t>(n);
    }
    return win::TRUE;
}

// A check box answers TRUE with nothing changed here, because its toggle is made on the mouse
// release.
win::BOOL CHAMP_bCommandeOption(CHAMPOBJET* f, win::HWND button, std::uint16_t code) {
    const int n = CHAMP_nOptionBouton(f, button);
    if (n < 0) return win::FALSE;
    // A second click soon after the first comes as a double click.
    if ((code == win::BN_CLICKED || code == win::BN_DOUBLECLICKED) && !CHAMP_bCasesACocher(f)) select_radio(f, n);
    return win::TRUE;
}

// Starts from the focused option, or from the current one when the focus is elsewhere, and does
// not wrap: with options 0 to 3 and option 2 inactive, step 1 from 1 reaches 3, and from 3 it
// answers FALSE. step must not be 0, or an inactive option would hold the loop in place.
win::BOOL CHAMP_bOptionVoisine(CHAMPOBJET* f, int step) {
    const int count = CHAMP_nNbOptions(f);
    int n = CHAMP_nOptionBouton(f, win::GetFocus());
    if (n < 0) n = f->current_element;
    // Options that are not active are passed over.
    for (int i = n + step; i >= 0 && i < count; i += step) {
        const std::uint8_t* option = CHAMP_pOption(f, i);
        if (!option || option[descoption::Etat]) continue;
        if (!CHAMP_bCasesACocher(f)) select_radio(f, i);
        else f->current_element = static_cast<std::uint16_t>(i);
        win::SetFocus(CHAMP_hBoutonOption(option));
        return win::TRUE;
    }
    return win::FALSE;
}

win::BOOL CHAMP_bBasculeOption(CHAMPOBJET* f) {
    if (!CHAMP_bCasesACocher(f)) return win::FALSE;
    // The box with the focus is toggled, whatever the current element is; toggle then makes it the
    // current one.
    const int n = CHAMP_nOptionBouton(f, win::GetFocus());
    if (n < 0) return win::FALSE;
    toggle(f, n);
    return win::TRUE;
}

} // namespace qx
