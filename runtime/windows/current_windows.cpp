// The current windows and the activation between run-time windows.
#include "windows/current_windows.h"

#include "fields/field.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "foundation/system_utils.h"
#include "functions/pending.h"
#include "win/input.h"
#include "win/lstr.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/window_opening.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>

namespace qx {

namespace {

// The instance's current windows.
struct Courants {
    // Written by activation_step and the plain setter. Reading it does not check that the window
    // is still live, so FEN_vOublieCourants has to clear it when a window object goes away.
    FENCONTEXTE* input = nullptr;
    // Set when a window loses the input to another run-time window, and cleared by activation_step
    // when that same window takes the input back.
    FENCONTEXTE* previous = nullptr;
    FENCONTEXTE* left = nullptr;
};
Courants C;

// Set while the window's Windows window is created and until its
// initialisation step has run.
constexpr std::uint32_t kEnInitialisation = etat::CodeAExecuter;
constexpr std::uint16_t kTraitementPrise = 203, kTraitementPerte = 205;
constexpr std::uint16_t kEtatFin = 99;
constexpr std::int16_t kTypeMenu = 13;
// Bit of the flags word of a field: the focus already sits on its control.
constexpr std::uint16_t kFocusPose = 0x100;
// Flags-word bit of a combo box with an edit zone.
constexpr std::uint16_t kComboSaisie = 0x08;

BIBCONTEXTE* messages() {
    return EXE_pGetBibContexte();
}

bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

// Reads the state without a null test, so callers pass a window they have already found.
// Activation changes seen while either bit is set come from the runtime's own work and post no
// input events.
bool busy(const FENCONTEXTE* w) {
    return w->state & (etat::FocusRestaure | kEnInitialisation);
}

// The field whose control is the handle, in every open window.
CHAMPOBJET* field_of_control(win::HWND h) {
    TABLEFENETRES* t = FEN_pTable();
    if (!t || !h) return nullptr;
    for (int i = 0; i < t->count; ++i) {
        FENCONTEXTE* w = t->entries[i].window;
        if (!w || !w->fields) continue;
        // The field list is circular and `fields` is its head, not a field: the walk starts after
        // it and ends on coming back to it.
        for (CHAMPOBJET* f = w->fields->next; f && f != w->fields; f = f->next)
            if (f->handle == h) return f;
    }
    return nullptr;
}

// The code of a window process slot, run as a process of the kind; 0 when
// the window has no such process.
std::int16_t run_process(FENCONTEXTE* w, int slot, std::uint16_t kind, std::uint32_t argument,
                         APPELDIFFERE* new_record) {
    const std::uint16_t number = w->params.processes[slot];
    if (!number) return 0;
    return FEN_nExecuteTraitement(w, nullptr, FEN_pCodeTraitement(w, number), 0, kind, w, argument, new_record);
}

// Resumable step driven by record->state. State 0 runs the exit process; a non-zero answer goes up
// to the caller and leaves state 1 for the next call, while zero closes the record with state 99.
std::int16_t deactivation_step(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record, std::int16_t) {
    switch (record->state) {
    case 0: {
        if (!live(w)) return pas::Fini;
        C.previous = w;
        const std::int16_t r = run_process(w, traitement::PEF, kTraitementPerte, record->argument, new_record);
        record->state = r ? 1 : kEtatFin;
        return r ? r : pas::Fini;
    }
    case 1:
        // The exit code asked to keep the input: the window takes it again.
        if (live(w) && FEN_bBit400000(w)) EVT_bPosteActivationFenetre(w);
        return pas::Fini;
    case kEtatFin:
        return pas::Fini;
    default:
        return pas::Echec;
    }
}

// Unlike the deactivation, nothing is left to do after the process, so states 1 and 99 both just
// answer Fini. In web mode the window still becomes the one in input, but its process is not run.
std::int16_t activation_step(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record, std::int16_t) {
    switch (record->state) {
    case 0: {
        if (!live(w)) return pas::Fini;
        C.input = w;
        // Keeps the window in input and the previous window from being the same one.
        if (C.previous == w) C.previous = nullptr;
        if (WEB_bEnModeWeb()) return pas::Fini;
        const std::int16_t r = run_process(w, traitement::PRF, kTraitementPrise, record->argument, new_record);
        record->state = 1;
        return r ? r : pas::Fini;
    }
    case 1:
    case kEtatFin:
        return pas::Fini;
    default:
        return pas::Echec;
    }
}

} // namespace

FENCONTEXTE* FEN_pGetFenetreEnSaisie() {
    return C.input;
}
void FEN_vSetFenetreEnSaisie(FENCONTEXTE* w) {
    C.input = w;
}
FENCONTEXTE* FEN_pGetFenetrePrecedente() {
    return C.previous;
}
void FEN_vSetFenetrePrecedente(FENCONTEXTE* w) {
    C.previous = w;
}
FENCONTEXTE* FEN_pGetFenetreQuittee() {
    // The pointer may outlive its window, so it is checked against the table at each read and
    // dropped once stale.
    if (C.left && !live(C.left)) C.left = nullptr;
    return C.left;
}
FENCONTEXTE* FEN_vSetFenetreQuittee(FENCONTEXTE* w) {
    C.left = w;
    return w;
}
void FEN_vInitCourants() {
    C = Courants{};
}

// The pointer is only compared, never followed. The three tests are independent because one window
// can hold several roles: FEN_pChangeActivation can make it both previous and left.
void FEN_vOublieCourants(const FENCONTEXTE* w) {
    if (C.input == w) C.input = nullptr;
    if (C.previous == w) C.previous = nullptr;
    if (C.left == w) C.left = nullptr;
}

win::BOOL FEN_bSetFenetreCourante(FENCONTEXTE* w, int location) {
    TABLEFENETRES* t = FEN_pTable();
    if (!live(w)) {
        // The location tells the callers apart in the message: FEN_pChangeActivation passes 3 and
        // reports 1003, FOCUS_vRestaure passes 2 and reports 1002.
        MSG_bErreur(messages(), 268, 1000 + location);
        return win::FALSE;
    }
    FEN_nSetIndexCourant(t, w->table_index);
    return win::TRUE;
}

void FEN_ActiveProprietaireCourante() {
    FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
    if (current && current->owner) FEN_bSetFenetreCourante(current->owner, 666);
}

FENCONTEXTE* MDI_pEnfantActif(FENCONTEXTE* frame) {
    if (!live(frame) || frame->mdi_kind != 1) return nullptr;
    const win::HWND client = MDI_hGetClient(frame);
    if (!client) return nullptr;
    const auto child = static_cast<win::HWND>(win::SendMessageA(client, win::WM_MDIGETACTIVE, 0, 0));
    // The active child may be a window the runtime does not know; the look-up then gives null,
    // which live() turns into a null answer.
    FENCONTEXTE* w = child ? FEN_pTrouveCle(FEN_pTable(), child) : nullptr;
    return live(w) ? w : nullptr;
}

// Going from A to B, the deactivation of A stores it as left, then the activation of B finds A
// there and posts the loss to A and the taking to B. When A goes inactive for another program and
// comes back, left is A itself and nothing is posted.
FENCONTEXTE* FEN_pChangeActivation(FENCONTEXTE* window, int state, win::HWND other) {
    FENCONTEXTE* w = window;
    if (!live(w)) return w;
    // An MDI frame stands for its active child, so everything below, events included, concerns the
    // child.
    if (FENCONTEXTE* child = MDI_pEnfantActif(w)) w = child;
    FEN_vPremierPlanSoeurs(w, state != 0 ? win::TRUE : win::FALSE);
    if (state != 0) FEN_bSetFenetreCourante(w, 3);
    // The stacking order and the current index above follow even a busy window; only the
    // bookkeeping and the events are held back.
    if (busy(w)) return w;
    if (state == 0) {
        // Without a run-time window on the other side, previous keeps its value and only left
        // changes. If the other window is busy, neither is touched.
        FENCONTEXTE* o = other ? FEN_pTrouveCle(FEN_pTable(), other) : nullptr;
        if (o) {
            if (busy(o)) return w;
            C.previous = w;
        }
        C.left = w;
        return w;
    }
    if (other && win::IsWindow(other) && other != w->handle) {
        FENCONTEXTE* o = FEN_pTrouveCle(FEN_pTable(), other);
        if (o && busy(o)) return w;
    }
    // Only a change from one run-time window to another is the language's.
    FENCONTEXTE* q = FEN_pGetFenetreQuittee();
    if (q && q != w) {
        EVT_bPosteEvenementFenetre(evt::PerteSaisie, q);
        EVT_bPosteEvenementFenetre(evt::PriseSaisie, w);
    }
    return w;
}

void FEN_vPremierPlanSoeurs(FENCONTEXTE* w, win::BOOL active) {
    if (!live(w)) return;
    // Such a window stays on top whether active or not, and its siblings are left alone.
    if (w->open_options & ouverture::ToujoursDessus) {
        UTIL_bPremierPlan(w->handle, win::TRUE);
        return;
    }
    const bool modal = w->open_options & ouverture::Modale;
    if (modal && !active) return;
    const int parent = ARBOR_nGetNoeudParent(w->tree_node);
    if (!w->tree_node) return;
    auto each_sibling = [&](std::uint16_t option, bool on) {
        for (int i = 0;; ++i) {
            // Children are numbered from 0 and the first empty node ends the walk.
            const int node = ARBOR_nGetNoeudFils(parent, i);
            if (!node) break;
            FENCONTEXTE* s = ARBOR_pGetFenetreNoeud(node);
            if (s && s != w && (s->open_options & option)) UTIL_bPremierPlan(s->handle, on ? win::TRUE : win::FALSE);
        }
    };
    if (modal) {
        each_sibling(ouverture::DessusSoeurs, false);
    } else if (active) {
        // The two passes are in this order so that the always-on-top siblings are raised last.
        each_sibling(ouverture::DessusSoeurs, true);
        each_sibling(ouverture::ToujoursDessus, true);
    } else {
        each_sibling(ouverture::DessusSoeurs, false);
    }
}

std::int16_t FEN_nLanceActivation(FENCONTEXTE* w, std::uint32_t argument, APPELDIFFERE* new_record) {
    if (!w) return pas::Fini;
    return FEN_nPrepareAppel(new_record, w, activation_step, 0, nullptr, 0, argument, win::TRUE);
}

std::int16_t FEN_nLanceDesactivation(FENCONTEXTE* w, std::uint32_t argument, APPELDIFFERE* new_record) {
    if (!w) return pas::Fini;
    return FEN_nPrepareAppel(new_record, w, deactivation_step, 0, nullptr, 0, argument, win::TRUE);
}

// Brings the focus to `h`, after working out where it sits now, because some controls must not be
// disturbed.
void FOCUS_vRestaure(FENCONTEXTE* w, win::HWND h, win::BOOL activate) {
    if (!live(w) || !h || !win::IsWindow(h) || !win::IsWindowEnabled(h)) return;
    FEN_bSetFenetreCourante(w, 2);
    TABLEFENETRES* t = FEN_pTable();
    win::HWND f = win::GetFocus();
    // With no focus anywhere, the target itself stands in for the current holder in the look-ups
    // below.
    if (!f) f = h;
    FENCONTEXTE* fw = FEN_pTrouveCle(t, f);
    if (!fw) {
        char cls[16] = "";
        win::GetClassNameA(f, cls, sizeof cls);
        // An MDI client area is not a run-time window itself, so its parent, the frame, is looked
        // up instead.
        if (win::lstrcmpiA(cls, "MDICLIENT") == 0) {
            f = win::GetParent(f);
            fw = FEN_pTrouveCle(t, f);
        }
    }
    CHAMPOBJET* found = nullptr;
    if (!fw) {
        found = field_of_control(f);
        if (!found) return;
    }
    if (h == w->handle && win::GetParent(f) == h) {
        // The focus already sits on a control of the window that keeps it.
        if (!found || CHAMP_bPeutAvoirFocus(found)) return;
    }
    // SetFocus and WM_MDIACTIVATE send their messages before they return. This bit makes busy()
    // true meanwhile, so FEN_pChangeActivation posts no events for a move made here. It is cleared
    // only if the window is still live, since those messages can run code that closes it.
    w->state |= etat::FocusRestaure;
    if (h != w->handle) {
        if (activate) FEN_nActiveFenetre(w);
        // The target is the edit zone inside the combo box that already holds the focus, so
        // SetFocus is skipped.
        const bool combo_edit = found && (found->flags & kComboSaisie) && win::GetParent(h) == found->handle;
        if (!combo_edit) win::SetFocus(h);
    } else {
        FEN_nActiveFenetre(w);
    }
    // A table's cell editor is placed by the table engine when it exists.
    if (live(w)) w->state &= ~etat::FocusRestaure;
}

win::BOOL FOCUS_bRestaureChamp(FENCONTEXTE* w) {
    if (!live(w) || !w->fields) return win::FALSE;
    // The remembered target is used only if it is a living field and not the list head; otherwise
    // the search for the next field starts from the head.
    CHAMPOBJET* target = w->focus_fields[2];
    if (!target || target == w->fields || !FEN_bChampVivant(target))
        target = FOCUS_pGetChampSuivant(w, w->fields, win::TRUE);
    if (target && target != w->fields) {
        // TRUE tells that a target was found, not that the focus moved: FOCUS_vRestaure gives up
        // silently on a disabled or destroyed control.
        FOCUS_vRestaure(w, target->handle, win::FALSE);
        return win::TRUE;
    }
    for (CHAMPOBJET* f = w->fields->next; f && f != w->fields; f = f->next)
        if (f->type == kTypeMenu && (f->state & 0x01)) {
            FOCUS_vRestaure(w, f->handle, win::FALSE);
            return win::TRUE;
        }
    return win::FALSE;
}

// The result is no common success flag: SetFocus gives the handle that had the focus before, the
// MDI branch gives the client's answer to the message.
win::LRESULT FEN_nActiveFenetre(FENCONTEXTE* w) {
    if (!live(w)) return 0;
    if (w->mdi_kind == 2) {
        const win::HWND client = win::GetParent(w->handle);
        return win::SendMessageA(client, win::WM_MDIACTIVATE, static_cast<win::WPARAM>(w->handle), 0);
    }
    return static_cast<win::LRESULT>(win::SetFocus(w->handle));
}

void FEN_vMarquePremierChamp() {
    FENCONTEXTE* w = FEN_pGetCouranteValide(FEN_pTable());
    // The mark goes on the head of the field list, not on a field.
    if (w && w->fields) w->fields->flags |= kFocusPose;
}

} // namespace qx
