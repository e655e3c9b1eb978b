// The focus machine's step over the fields of a window.
#include "windows/event_runner.h"
#include "windows/focus_machine.h"

#include "fields/field.h"
#include "fields/field_messages.h"
#include "fields/field_object.h"
#include "fields/pending.h"
#include "foundation/instance_flags.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/entry_checks.h"
#include "windows/focus_order.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

namespace {

// The move's frame.
namespace cadre_focus {
// Byte offsets in the record's frame. The history pointer has the eight bytes from 8 to 15, so the
// count at 16 follows it directly; the size must cover the four handle bytes that start at 18.
constexpr int Mode = 0, Lignes = 2, Ligne = 4, Drapeaux = 6, Historique = 8, NbHistorique = 16, Handle = 18,
              Taille = 22;
}
// Modes: a normal move, the field reached is clicked, settle without
// running entry processes.
constexpr std::uint16_t kNormal = 0, kClic = 1, kSansEntree = 4;
// Frame flags: the exit process of the field left has run; started in state 8.
constexpr std::uint16_t kSortieFaite = 0x01, kDepuisSaut = 0x02;

// Process kinds.
constexpr std::uint16_t kCLI = 197, kENT = 199, kSOR = 215;
constexpr std::uint16_t kEvtNotifie = 22;
constexpr std::uint16_t kMessageBoucle = 39;
constexpr std::int16_t kReafficherSecond = 38;
constexpr int kNbInstantanes = 20;

constexpr std::uint8_t kIndisponible = 0x47, kTableLibre = 0x10, kSautee = 0x20, kModifie = 0x08;
constexpr std::uint16_t kFocusPose = 0x100;
constexpr std::int16_t kBouton = 8, kAscenseur = 9, kCombo = 11, kImageBouton = 13, kOnglet = 23, kOmbre = 31;

// One situation of the machine, compared to find fields handing the focus
// back and forth.
struct INSTANTANE {
    // The defaulted comparison takes all six members, and fields compare by address: two
    // situations are equal only when every position holds the same object.
    std::uint16_t state, refusal;
    CHAMPOBJET *previous, *current, *target, *next;
    bool operator==(const INSTANTANE&) const = default;
};

// The pointer is stored as raw bytes in the frame, so it is copied in and out with memcpy rather
// than read through a cast that would assume alignment.
INSTANTANE* history_of(const APPELDIFFERE* r) {
    INSTANTANE* h = nullptr;
    std::memcpy(&h, r->frame + cadre_focus::Historique, sizeof h);
    return h;
}

void set_history(APPELDIFFERE* r, INSTANTANE* h) {
    std::memcpy(r->frame + cadre_focus::Historique, &h, sizeof h);
}

// The record owns its history. Clearing the pointer and the count after the delete makes a second
// call harmless, since deleting null does nothing.
void free_history(APPELDIFFERE* r) {
    delete[] history_of(r);
    set_history(r, nullptr);
    bytes::put_u16(r->frame, cadre_focus::NbHistorique, 0);
}

bool help_cancel_or_fourth(const CHAMPOBJET* f) {
    const std::uint16_t k = CHAMP_nGenreBouton(f);
    // The range test relies on the button kinds from Aide to Quatrieme having consecutive values.
    return k >= genre_bouton::Aide && k <= genre_bouton::Quatrieme;
}

// Decides whether a field can remain the current one after the move reached it. The answer depends
// on the mode: a help button keeps the focus in a normal move but not when clicked, and a button
// with state bit 0x20 doesn't in either.
bool keeps(const CHAMPOBJET* f, std::uint16_t mode) {
    if (!f) return false;
    if (f->type == kBouton) return !((help_cancel_or_fourth(f) && mode == kClic) || (f->state & kSautee));
    return f->type != kAscenseur && f->type != kImageBouton && f->type != kOmbre;
}

bool clickable(const CHAMPOBJET* f) {
    return f && (help_cancel_or_fourth(f) || f->type == kAscenseur || f->type == kOmbre);
}

bool special(const CHAMPOBJET* f) {
    return f && (f->type == kBouton || f->type == kImageBouton || f->type == kOnglet || f->type == kOmbre);
}

// Processes run during a move can close the window, so the pointer is looked up in the window
// table before anything is read through it.
bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

// The machine's working copy of one step.
struct Move {
    // ff points at the window's own focus positions, so each write is seen at once by the
    // processes the move runs and survives a suspension. The state, mode and flags live in the
    // record for the same reason.
    FENCONTEXTE* w;
    APPELDIFFERE* record;
    APPELDIFFERE* new_record;
    CHAMPOBJET** ff;

    CHAMPOBJET* sentinel() const { return w->fields; }
    // The ring's head stands for "no field", and is treated like null so that no process or check
    // is run on it.
    bool none(const CHAMPOBJET* f) const { return !f || f == sentinel(); }
    std::uint16_t mode() const { return bytes::get_u16(record->frame, cadre_focus::Mode); }
    void set_mode(std::uint16_t m) { bytes::put_u16(record->frame, cadre_focus::Mode, m); }
    std::uint16_t flags() const { return bytes::get_u16(record->frame, cadre_focus::Drapeaux); }
    void set_flags(std::uint16_t f) { bytes::put_u16(record->frame, cadre_focus::Drapeaux, f); }
    bool refused() const { return FEN_bBit400000(w); }

    // The answer goes straight back to the loop of FOCUS_nEtape: 0 lets the move continue, while
    // pas::SousEtape suspends it with the process waiting in new_record.
    std::int16_t run(CHAMPOBJET* f, std::uint16_t kind) {
        return CHAMP_nExecuteTraitement(f, kind, record->argument, new_record);
    }

    // Places the Windows focus on the field where the move settled: on the
    // edit zone of a combo box that has one.
    std::int16_t finish(CHAMPOBJET* f) {
        CHAMPOBJET* s = sentinel();
        // The bit on either the head or the field means that the focus needs no placing this time.
        // It serves once, as both copies are cleared below.
        if (!((s->flags | f->flags) & kFocusPose)) {
            win::HWND to = f->handle;
            if (f->type == kCombo && !f->column && CHAMP_bComboSaisie(f))
                if (const win::HWND edit = win::GetWindow(f->handle, win::GW_CHILD)) to = edit;
            FOCUS_vRestaure(w, to, win::FALSE);
        }
        // Restoring the focus can run window code, so the window is checked again before s and f
        // are touched.
        if (!live(w)) return pas::Echec;
        s->flags &= ~kFocusPose;
        f->flags &= ~kFocusPose;
        SAISIE_vSelectionneSiDemande(f);
        // A refusal lasts for one move; left set, it would make the next move skip the exit of a
        // field in state 3.
        FEN_bSetBit400000(w, win::FALSE);
        CHAMP_AfficheMessage(f);
        return pas::Fini;
    }

    // The move ends on the field it was leaving.
    std::int16_t stay_on(CHAMPOBJET* f) {
        // The target is put back on the field first, so that the positions no longer name the
        // field that was refused.
        ff[focus::Cible] = f;
        return finish(f);
    }

    // TRUE when the situation was met before: the fields hand the focus
    // back and forth and the move stops after its message.
    bool loops() {
        // The state is a constant because the loop asks only in state 2, just before a target is
        // entered.
        const INSTANTANE now{2, static_cast<std::uint16_t>(refused() ? 1 : 0), ff[focus::Precedent],
                             ff[focus::Courant], ff[focus::Cible], ff[focus::Suivant]};
        INSTANTANE* h = history_of(record);
        const std::uint16_t n = bytes::get_u16(record->frame, cadre_focus::NbHistorique);
        for (int i = 0; h && i < n; ++i)
            if (h[i] == now) {
                MSG_bErreur(EXE_pGetBibContexte(), kMessageBoucle, w->registered_name);
                return true;
            }
        // The bound on n keeps the writes within the allocated snapshots.
        if (h && n < kNbInstantanes) {
            h[n] = now;
            bytes::put_u16(record->frame, cadre_focus::NbHistorique, static_cast<std::uint16_t>(n + 1));
        } else {
            MSG_bErreur(EXE_pGetBibContexte(), kMessageBoucle, w->registered_name);
        }
        return false;
    }

    // Moves on to m from the field the move settled on.
    void move_to(CHAMPOBJET* m) {
        // Target and next field both become m, so state 3 finds no other field waiting.
        // CibleExterne makes the loop go back to normal mode first, so m gets its entry process
        // even after a click.
        ff[focus::Cible] = m;
        ff[focus::Suivant] = m;
        w->state |= etat_focus::CibleExterne;
        record->state = 2;
    }

    // The value of the field entered shown again through its display
    // format's second form.
    void redisplay(CHAMPOBJET* f) {
        // The shared work buffer is used when there is one, otherwise the 256 local bytes; the
        // size passed on always belongs to the buffer chosen.
        std::uint32_t size = 0;
        std::uint8_t* work = EXE_pGetBufferTravail(&size);
        char local[256] = {0};
        FOCUS_nRequeteTexte(f, kReafficherSecond, work ? reinterpret_cast<char*>(work) : local,
                            work ? size : sizeof local);
    }

    // Settles on the target reached (state 3, the target is the field kept).
    std::int16_t settle_on_target() {
        CHAMPOBJET* T = ff[focus::Cible];
        CHAMPOBJET* P = ff[focus::Precedent];
        if (T->type == kOnglet) {
            // A tab field hands the focus to the field its front pane chooses.
            if (ff[focus::Suivant] == T) ff[focus::Suivant] = ONGLET_pGetChampFocus(T);
            if (ff[focus::Suivant] == T) {
                ONGLET_pDonneFocus(T);
                return pas::Fini;
            }
            ff[focus::Cible] = ff[focus::Suivant];
            w->state |= etat_focus::CibleExterne;
            record->state = 2;
            return 0;
        }
        // The target may have become unusable while its process ran. The current position is
        // emptied before going back to the previous field, so the unusable one isn't left through
        // its exit process; if there is no previous field, state 2 gives the focus to the window.
        if (!CHAMP_bPeutAvoirFocus(T)) {
            ff[focus::Courant] = sentinel();
            move_to(P);
            return 0;
        }
        // A field that was only passed through gives way to the previous field, then to the next
        // one in the focus order. When neither will do, the move settles on the target after all.
        if (!keeps(T, mode())) {
            if (!none(P) && keeps(P, mode()) && CHAMP_bPeutAvoirFocus(P)) {
                move_to(P);
                return 0;
            }
            CHAMPOBJET* n = FOCUS_pGetChampSuivant(w, T, win::TRUE);
            if (!none(n) && keeps(n, mode())) {
                move_to(n);
                return 0;
            }
        }
        return finish(T);
    }

    // Runs one state and answers 0 to continue with the state now in the record. P, C and T are
    // copies taken on entry: later writes to ff don't change them, and a process that moves the
    // focus is noticed only when the next state reads the positions again.
    std::int16_t act() {
        CHAMPOBJET* P = ff[focus::Precedent];
        CHAMPOBJET* C = ff[focus::Courant];
        CHAMPOBJET* T = ff[focus::Cible];
        switch (record->state) {
        case 0: // leave the current field
            // Nothing has to be left when the target is already current; its exit and entry
            // processes are both skipped.
            if (T == C) return none(T) ? pas::Fini : finish(T);
            if (!none(C)) {
                // A field whose input fails a check keeps the focus.
                if (SAISIE_bVerifieObligatoire(C, new_record, record->argument) ||
                    SAISIE_bVerifieBornes(C, new_record))
                    return stay_on(C);
                // The date is checked only after this call, so a bad date sends the focus back to
                // a field that has already been through it.
                FOCUS_vQuitteChamp(C, new_record, record->argument);
                if (SAISIE_bDateInvalide(C, new_record)) {
                    win::MessageBeep(0);
                    return stay_on(C);
                }
            }
            set_flags(flags() | kSortieFaite);
            // The state advances before the exit process runs. If that process suspends the move,
            // it resumes in state 1 instead of running the exit twice.
            record->state = 1;
            return none(C) ? 0 : run(C, kSOR);
        case 1: // after the exit
            // State 0 ends the move when both are equal, so equality here means that the positions
            // changed in the meantime. With a refusal, the move settles on this field without
            // entering it again.
            if (T == C) {
                if (refused()) {
                    T->state &= ~kModifie;
                    return finish(T);
                }
            }
            record->state = 2;
            return 0;
        case 2: { // enter the target
            w->state &= ~etat_focus::Bit80000;
            // Image buttons and tabs may be reached even when CHAMP_bPeutAvoirFocus says no,
            // provided that their own state allows it.
            const bool image_button = !none(T) && T->type == kImageBouton && !(T->state & kIndisponible);
            const bool usable_tab = !none(T) && T->type == kOnglet && ONGLET_nGetEtat(T) == 0;
            if (!none(T) && !CHAMP_bPeutAvoirFocus(T) && !image_button && !usable_tab) {
                // The search starts from the previous field when there is one, otherwise from the
                // unusable target itself.
                T = FOCUS_pGetChampSuivant(w, none(P) ? T : P, win::TRUE);
                ff[focus::Cible] = T;
                // The loop reads this bit before the next state, so the replacement is still
                // handled here in the present mode and settles in normal mode.
                w->state |= etat_focus::CibleExterne;
            }
            // No field can take the focus: the window keeps it itself.
            if (none(T)) {
                ff[focus::Courant] = sentinel();
                FOCUS_vRestaure(w, w->handle, win::FALSE);
                return pas::Fini;
            }
            // The field being left is remembered before the current position is overwritten;
            // settle_on_target goes back to it when the target can't stay.
            ff[focus::Precedent] = C;
            if (mode() != kSansEntree) T->state &= ~kModifie;
            std::int16_t r = 0;
            if (mode() == kClic) {
                // A clicked field that doesn't keep the focus leaves the current position alone,
                // so the move can still settle on the field that had it.
                if (keeps(T, kClic)) ff[focus::Courant] = T;
                if (T->type == kOnglet) {
                    // A tab field clicked: its current pane comes to the
                    // front and the field that pane gives the focus to is
                    // the next one.
                    ONGLET_nActiveItem(T, ONGLET_nGetItemCourant(T), record->argument);
                    ff[focus::Suivant] = ONGLET_pGetChampFocus(T);
                }
                r = run(T, kCLI);
            } else if (mode() == kSansEntree) {
                ff[focus::Courant] = T;
                // Ends the move without state 3, so finish isn't called for such a table.
                if (T->type == type_champ::Tableau && (T->state & kTableLibre)) return pas::Fini;
            } else {
                ff[focus::Courant] = T;
                r = run(T, kENT);
            }
            if (mode() != kClic) redisplay(ff[focus::Courant]);
            record->state = 3;
            return r;
        }
        case 3: { // settle
            // A process may have named a next field; without one, the target is its own successor.
            if (none(ff[focus::Suivant])) ff[focus::Suivant] = T;
            // No field held the focus (the ring's sentinel): the move settles
            // on what it reached. Taking the sentinel for a field that keeps
            // the focus sent a click on a window without input fields (a menu
            // command on an MDI frame) round the states until the loop check.
            CHAMPOBJET* c = !none(C) && keeps(C, mode()) ? C : ff[focus::Suivant];
            // c is the field that should hold the focus. When it is the target, only the settling
            // remains; otherwise another move is prepared from c to the target.
            if (c == T) return settle_on_target();
            ff[focus::Suivant] = T;
            ff[focus::Courant] = c;
            // After a refusal the move resumes in state 1, which skips the input checks and the
            // exit process of c.
            record->state = refused() ? 1 : 0;
            return 0;
        }
        case 8: { // jump to the next field
            T = ff[focus::Suivant];
            ff[focus::Cible] = T;
            ff[focus::Precedent] = C;
            if (none(T)) return pas::Fini;
            // A button that is already current is still clicked, whereas an ordinary field needs
            // nothing more.
            if (T == C) {
                if (!special(T)) return pas::Fini;
                record->state = 9;
                return run(T, kCLI);
            }
            if (special(T)) set_mode(kClic);
            // These fields are clicked without leaving the current one: neither its checks nor its
            // exit process runs, so a help button works while the input is still invalid.
            if (clickable(T)) {
                if (keeps(T, mode())) ff[focus::Courant] = T;
                set_flags(flags() & ~kDepuisSaut);
                record->state = 9;
                return run(T, kCLI);
            }
            // Other fields take the usual route from state 0. A button or tab keeps click mode on
            // the way, so state 2 runs its click process instead of its entry process.
            record->state = 0;
            return 0;
        }
        case 9: { // after the click
            CHAMPOBJET* next = ff[focus::Suivant];
            if (next == T) {
                // The click process named no other field. The move ends here if the clicked field
                // was current before or can keep the focus; otherwise it turns back to the
                // previous field.
                if (P == T || keeps(T, mode())) return finish(T);
                T = P;
                ff[focus::Cible] = T;
            }
            // Example: a help button is clicked from an edit field. The edit field is still
            // current and is now the target again, so it is re-entered without its entry process
            // and keeps its modified bit.
            if (clickable(next) && ff[focus::Courant] == T) {
                set_mode(kSansEntree);
                w->state &= ~etat_focus::Bit4000000;
            } else {
                // The focus has been moved elsewhere, so the target is entered as in a normal
                // move.
                ff[focus::Suivant] = T;
                w->state |= etat_focus::CibleExterne;
            }
            record->state = 2;
            return 0;
        }
        default:
            return pas::Fini;
        }
    }
};

// Builds the starting frame and hands it to FEN_nPrepareAppel. On pas::SousEtape the new record
// takes over the history; on any other answer no record will free it, so it is deleted here.
std::int16_t fill(FENCONTEXTE* w, std::uint16_t first_state, std::int16_t rows, std::uint16_t row,
                  std::uint32_t argument, APPELDIFFERE* new_record) {
    std::uint8_t frame[cadre_focus::Taille]{};
    bytes::put_u16(frame, cadre_focus::Mode, kNormal);
    bytes::put_u16(frame, cadre_focus::Lignes, static_cast<std::uint16_t>(rows));
    bytes::put_u16(frame, cadre_focus::Ligne, row);
    bytes::put_u16(frame, cadre_focus::Drapeaux, first_state == focus::Saute ? kDepuisSaut : 0);
    INSTANTANE* history = new INSTANTANE[kNbInstantanes]();
    std::memcpy(frame + cadre_focus::Historique, &history, sizeof history);
    // FOCUS_nEtape compares this handle with the window's own on each call.
    bytes::put_u32(frame, cadre_focus::Handle, static_cast<std::uint32_t>(w ? w->handle : 0));
    const std::int16_t r =
        FEN_nPrepareAppel(new_record, w, FOCUS_nEtape, first_state, frame, cadre_focus::Taille, argument, win::TRUE);
    if (r != pas::SousEtape) delete[] history;
    return r;
}

} // namespace

std::int16_t FOCUS_nLance(FENCONTEXTE* w, std::uint16_t first_state, std::uint32_t argument,
                          APPELDIFFERE* new_record) {
    return fill(w, first_state, -1, 0, argument, new_record);
}

std::int16_t FOCUS_nDemandeChangement(FENCONTEXTE* w, std::uint16_t first_state, std::int16_t rows,
                                      std::uint16_t row, std::uint32_t argument, APPELDIFFERE* new_record) {
    return fill(w, first_state, rows, row, argument, new_record);
}

std::int16_t FOCUS_nEtape(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record, std::int16_t previous) {
    // A process that ended with a nonzero answer stops the whole move, and its answer is passed up
    // unchanged.
    if (previous) {
        free_history(record);
        return previous;
    }
    // The handle test catches a new window that occupies the address of the one the move started
    // in.
    if (!live(w) || !w->fields ||
        static_cast<std::uint32_t>(w->handle) != bytes::get_u32(record->frame, cadre_focus::Handle)) {
        free_history(record);
        return pas::Echec;
    }
    Move m{w, record, new_record, w->focus_fields};
    for (;;) {
        // loops() records a snapshot as well as comparing, so the order of the test matters: it
        // must run only in state 2, once for each entry.
        if ((w->state & etat::FermetureDemandee) || (record->state == 2 && m.loops())) {
            free_history(record);
            return pas::Fini;
        }
        // Set by the machine or through FEN_SetBit20000 when the target was chosen outside the
        // usual path. It is used up here, and drops a click or no-entry mode meant for the former
        // target.
        if (w->state & etat_focus::CibleExterne) {
            w->state &= ~etat_focus::CibleExterne;
            m.set_mode(kNormal);
        }
        const std::int16_t r = m.act();
        if (r == 0) continue;
        // The one return that keeps the history: the move is only suspended and needs its
        // snapshots on resumption.
        if (r == pas::SousEtape) return r;
        free_history(record);
        return r;
    }
}

void FOCUS_vLibereHistorique(APPELDIFFERE* record) {
    // Only frames of this step hold a history pointer at that offset, so the step is checked
    // before the bytes are taken for one.
    if (record && record->step == FOCUS_nEtape) free_history(record);
}

win::BOOL FOCUS_bSetChamp(FENCONTEXTE* w, CHAMPOBJET* f) {
    if (!w || (w->state & etat::FocusRestaure)) return win::FALSE;
    if (!f) return win::TRUE;
    if (f->type == kBouton || f->type == kImageBouton) {
        w->focus_remembered = f;
        w->focus_fields[focus::Cible] = f;
    } else {
        // Clearing the bit lets finish place the Windows focus on this field; the change itself is
        // posted as an event, not made here.
        f->flags &= ~kFocusPose;
        EVT_bPosteEvenement(kEvtNotifie, f);
    }
    return win::TRUE;
}

void FEN_SetBit80000(FENCONTEXTE* w, win::BOOL on) {
    if (!w) return;
    if (on) w->state |= etat_focus::Bit80000;
    else w->state &= ~etat_focus::Bit80000;
}

win::BOOL FEN_bBit80000(const FENCONTEXTE* w) {
    return w && (w->state & etat_focus::Bit80000) ? win::TRUE : win::FALSE;
}

void FEN_SetBit20000(FENCONTEXTE* w) {
    if (w) w->state |= etat_focus::CibleExterne;
}

void FEN_SetBit400(FENCONTEXTE* w, win::BOOL on) {
    if (!w) return;
    if (on) w->state |= etat_focus::Bit400;
    else w->state &= ~etat_focus::Bit400;
}

void FEN_SetBit200(FENCONTEXTE* w, win::BOOL on) {
    if (!w) return;
    if (on) w->state |= etat_focus::Bit200;
    else w->state &= ~etat_focus::Bit200;
}

win::BOOL FEN_bBit200(const FENCONTEXTE* w) {
    return w && (w->state & etat_focus::Bit200) ? win::TRUE : win::FALSE;
}

} // namespace qx
