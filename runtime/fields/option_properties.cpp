// Property handlers of option groups: radio buttons and check boxes, the
// state of one option or of the whole group, and selecting an option
// (kind_properties.h).

#include "fields/kind_properties.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/field_text.h"
#include "fields/option_clicks.h"
#include "layer/bytes.h"
#include "links/command_replies.h"
#include "links/pending.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qx {

namespace {

// Callers that take a number from outside must test the result for null; the loops in this code
// stay below the option count instead.
std::uint8_t* option_at(CHAMPOBJET* f, int n) { return const_cast<std::uint8_t*>(CHAMP_pOption(f, n)); }

int option_count(const CHAMPOBJET* f) {
    return CHAMP_nNbOptions(f);
}

bool check_boxes(const CHAMPOBJET* f) {
    return CHAMP_bCasesACocher(f) != 0;
}

win::HWND option_window(const std::uint8_t* option) {
    return CHAMP_hBoutonOption(option);
}

void repaint(win::HWND hwnd) {
    // The test matters: InvalidateRect with a null window would invalidate every window on the
    // screen.
    if (hwnd) win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

std::int16_t count_of(CHAMPOBJET* f, REQPROPRIETE* r) {
    PROP_RetourneEntier(r, static_cast<std::int16_t>(option_count(f)));
    return reponse_prop::Servi;
}

// The text of a number, as the group's writes take it.
std::string number_text(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// The option that takes over from option n made inactive: the next active
// one after it, else the last active one before it; -1 when none.
int successor(CHAMPOBJET* f, int n) {
    // A state of 0 is the active one. Option n itself isn't looked at, so its new state may
    // already be stored.
    const int count = option_count(f);
    for (int i = n + 1; i < count; ++i)
        if (option_at(f, i)[descoption::Etat] == 0) return i;
    for (int i = n - 1; i >= 0; --i)
        if (option_at(f, i)[descoption::Etat] == 0) return i;
    return -1;
}

bool only_active(CHAMPOBJET* f, int n) {
    // Looks only at the others: a group of one option always answers true.
    const int count = option_count(f);
    for (int i = 0; i < count; ++i)
        if (i != n && option_at(f, i)[descoption::Etat] == 0) return false;
    return true;
}

// Makes option m current as the user would: a radio group through a write
// of its number (with SansResultat when `quiet`), a check-box group by
// moving its current option.
void make_current(CHAMPOBJET* f, REQPROPRIETE* r, int m, bool quiet, win::BOOL no_frame) {
    // The current option of a check-box group is only a position, so no box changes its value.
    if (check_boxes(f)) {
        f->current_element = static_cast<std::uint16_t>(m);
        return;
    }
    // The request belongs to the caller, so its mode is put back after the write. The number
    // written is m + 1 because PROP_nTraiteSelecteur counts options from 1.
    const std::uint8_t mode = r->mode;
    if (quiet) r->mode = mode_prop::SansResultat;
    PROP_nEcritValeur(f, r, number_text(m + 1).c_str(), PROP_nTraiteSelecteur, no_frame);
    r->mode = mode;
}

// The whole group: its frame, then each option as the group's state makes
// it.
std::int16_t group_state(CHAMPOBJET* f, REQPROPRIETE* r) {
    if (!PROP_bAppliqueEtat(f, r)) return reponse_prop::Servi;
    PROP_nRedessine(f->main_window, f->main_window, r);
    // The flag that forces hiding outranks the mode asked for.
    const std::uint8_t group = (r->flags & drapeau_prop::ForceCache) ? etat_vue::Cache : r->mode;
    if (group == 3 || group > etat_vue::Inactif) return reponse_prop::Servi;
    const int count = option_count(f);
    for (int i = 0; i < count; ++i) {
        std::uint8_t* option = option_at(f, i);
        // Each option gets a copy of the request whose mode combines the group's state with its
        // own. The option's stored state isn't touched, so it still holds when the group's state
        // changes again. The forced hiding is cleared in the copy because `group` already includes
        // it.
        REQPROPRIETE copy = *r;
        copy.mode = CHAMP_nEtatDansGroupe(group, option[descoption::Etat] & kMasqueEtat);
        copy.flags &= static_cast<std::uint16_t>(~drapeau_prop::ForceCache);
        const win::HWND h = option_window(option);
        PROP_nRedessine(h, h, &copy);
        // Copied back so that the next option's copy starts from what this one left.
        r->deferred = copy.deferred;
        r->out_value = copy.out_value;
    }
    return reponse_prop::Servi;
}

} // namespace

// `value` matters to check boxes only, where anything but 0 or 1 just repaints; choosing a radio
// option always checks it. FALSE when there is no option n.
win::BOOL CHAMP_bSelectOption(CHAMPOBJET* f, int n, int value) {
    std::uint8_t* option = option_at(f, n);
    if (!option) return win::FALSE;
    const win::HWND h = option_window(option);
    if (check_boxes(f)) {
        if (value == 0 || value == 1) option[descoption::Valeur] = static_cast<std::uint8_t>(value);
        repaint(h);
        return win::TRUE;
    }
    if (n != f->current_element) {
        std::uint8_t* old = option_at(f, f->current_element);
        // The old record is fetched before the current number changes, because it has to be
        // unchecked and its button compared with the focus. It may be null when no option was
        // current.
        f->current_element = static_cast<std::uint16_t>(n);
        if (old) {
            old[descoption::Valeur] = 0;
            repaint(option_window(old));
        }
        option[descoption::Valeur] = 1;
        // The focus follows the selection only if the old option's button had it; otherwise
        // selecting from code would take it from another field.
        if (old && win::GetFocus() == option_window(old) && f->window) FOCUS_vRestaure(f->window, h, win::FALSE);
    } else {
        option[descoption::Valeur] = 1;
    }
    repaint(h);
    return win::TRUE;
}

std::int16_t PROP_nEtatOption(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    // r->index counts from 1, so 3 means option 2 of the array. An index of 0 or one without an
    // option addresses the whole group.
    const int n = r->index - 1;
    std::uint8_t* option = r->index >= 1 ? option_at(f, n) : nullptr;
    if (!option) return group_state(f, r);
    const std::uint8_t state = r->mode & kMasqueEtat;
    if ((option[descoption::Etat] & kMasqueEtat) == state) return reponse_prop::Servi;
    // Stored before a replacement is sought. If the current option stops being active, its
    // successor takes over, or it stays current when none is left; an option that becomes the only
    // active one is made current quietly.
    option[descoption::Etat] = state;
    if (state && n == f->current_element) {
        const int m = successor(f, n);
        if (m >= 0) make_current(f, r, m, false, no_frame);
    } else if (!state && only_active(f, n)) {
        make_current(f, r, n, true, no_frame);
    }
    const win::HWND h = option_window(option);
    // Copied after make_current so that the redraw carries on from what that write left in the
    // request.
    REQPROPRIETE copy = *r;
    copy.mode = state;
    PROP_nRedessine(h, h, &copy);
    r->deferred = copy.deferred;
    return reponse_prop::Servi;
}

std::int16_t PROP_nTraiteSelecteur(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code)) {
        // The buffer holds a number counted from 1: "3" selects option 2 of the array.
        if (r->buffer) CHAMP_bSelectOption(f, static_cast<int>(std::strtol(r->buffer, nullptr, 10)) - 1, 1);
        return reponse_prop::Servi;
    }
    switch (r->code) {
    case requete::Lit:
    case requete::LitTexte: return PROP_nLitNombre(f, r, -1);
    case requete::Etat: return PROP_nEtatOption(f, r, no_frame);
    case requete::Occurrence: return count_of(f, r);
    case requete::Masque:
    // Both requests select the first option again, through the same write path as a number from
    // the program.
    case requete::Raz: return PROP_nEcritValeur(f, r, "1", PROP_nTraiteSelecteur, no_frame);
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

std::int16_t PROP_nTraiteInterrupteur(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL no_frame) {
    if (PROP_bEcriture(r->code) || r->code == requete::Supprime) {
        if (!r->buffer) return reponse_prop::Servi;
        // Emptying the buffer makes the test below come out unchecked, so deleting is the same as
        // clearing the box.
        if (r->code == requete::Supprime) r->buffer[0] = 0;
        // The cast keeps characters above 127 from reaching toupper as negative values, for which
        // it is undefined.
        const int c = std::toupper(static_cast<unsigned char>(r->buffer[0]));
        // A byte of value 1, "O", "o" or "1" checks the box; any other first character unchecks
        // it. r->index goes to CHAMP_bSelectOption as it is, counted from 0, whereas
        // PROP_nEtatOption counts from 1.
        const bool checked = c == 1 || c == 'O' || c == '1';
        CHAMP_bSelectOption(f, r->index, checked ? 1 : 0);
        return reponse_prop::Servi;
    }
    switch (r->code) {
    case requete::Lit:
    case requete::LitTexte: {
        char value[16] = "";
        const bool ok = CHAMP_bGetValeur(f, value, sizeof value, r->index) != 0;
        // -1 stands for a value that couldn't be read; it is answered as a number in both kinds of
        // reading.
        const int checked = ok ? static_cast<int>(std::strtol(value, nullptr, 10)) : -1;
        if (r->code == requete::LitTexte) {
            PROP_vCopieDansBuffer(r, number_text(checked).c_str());
        } else if (checked < 0) {
            PROP_RetourneEntier(r, -1);
        } else if (r->frame) {
            // With a frame the answer is an integer; without one, the reply carries both a digit
            // and a letter, "1" with "O" or "0" with "N".
            PROP_RetourneEntier(r, static_cast<std::int16_t>(checked));
        } else {
            CMD_RenvoieNumeroContenu(r->reply, checked ? "1" : "0", checked ? "O" : "N");
        }
        return reponse_prop::Servi;
    }
    case requete::SupprimeTout:
    case requete::Masque:
        for (int i = 0; i < option_count(f); ++i) CHAMP_bSelectOption(f, i, 0);
        return reponse_prop::Servi;
    case requete::Etat: return PROP_nEtatOption(f, r, no_frame);
    case requete::Occurrence: return count_of(f, r);
    case requete::Raz: {
        // The loop borrows the request's index to address each box in turn, so the caller's index
        // is saved and put back.
        const std::int16_t index = r->index;
        for (int i = 0; i < option_count(f); ++i) {
            r->index = static_cast<std::int16_t>(i);
            PROP_nEcritValeur(f, r, "N", PROP_nTraiteInterrupteur, no_frame);
        }
        r->index = index;
        return reponse_prop::Servi;
    }
    default: return PROP_nTraiteGenerique(f, r, no_frame);
    }
}

} // namespace qx
