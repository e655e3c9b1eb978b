// The event runner and the field process runner (event_runner.h).
#include "windows/event_runner.h"

#include "fields/field.h"
#include "fields/field_messages.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "fields/pending.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "links/command_replies.h"
#include "links/command_status.h"
#include "links/debugger.h"
#include "links/pending.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/message_handlers.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/edit_menu.h"
#include "windows/entry_checks.h"
#include "windows/field_helpers.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_close.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

// The step's states: done; the context menu still to show once the
// process a right click started has run.
constexpr std::uint16_t kEtatFini = 99, kEtatMenu = 50;
// Start states given to FOCUS_nLance: 8 for a linked button and for code 22, 0 for moves to the
// next or previous field and for focus events.
constexpr std::uint16_t kEtatFocusCible = 8, kEtatFocusDepart = 0;
constexpr std::uint16_t kGenreAnnulation = 3;
// Bit of the window's state holding the direction of the last move: set by code 4, cleared by code
// 5.
constexpr std::uint32_t kSensAvant = 0x02;

// The frame of an event step: the event and the loop's two options.
struct CadreEvenement {
    std::uint16_t code;
    void* object;
    std::uint8_t option_20, option_40;
};
// The frame is copied as bytes into a fixed area of the call record, so a field added to the
// structure must still fit there.
static_assert(sizeof(CadreEvenement) <= kTailleCadreAppel);

// The frame of a field process step: its object, kind and window flag.
struct CadreTraitement {
    void* object;
    std::uint16_t kind;
    std::uint8_t window_flag;
};
static_assert(sizeof(CadreTraitement) <= kTailleCadreAppel);

// While set, it is called in place of the process in CHAMP_nExecuteTraitement.
OBSERVATEURTRAITEMENT process_observer = nullptr;
void* process_observer_data = nullptr;

// The field whose context menu was shown last.
CHAMPOBJET* context_menu_field = nullptr;

// The record does not say which frame it carries: T must be the structure its step was prepared
// with. The copy also spares the byte area any alignment.
template <class T> T frame_of(const APPELDIFFERE* r) {
    T t;
    std::memcpy(&t, r->frame, sizeof t);
    return t;
}

// Events and frames keep plain pointers that can outlive their object, so this test comes before
// the window is read.
bool live(const FENCONTEXTE* w) {
    return w && FEN_bEstValide(FEN_pTable(), w);
}

bool live_field(const CHAMPOBJET* f) {
    return f && FEN_bChampVivant(f);
}

// The window whose field ring `f` heads (the ring's sentinel stands for the
// window in a right click); null when none.
FENCONTEXTE* ring_window(const CHAMPOBJET* f) {
    const TABLEFENETRES* t = FEN_pTable();
    // The pointer is compared and not read, so this also works for a field that is no longer
    // alive.
    for (int i = 0; f && t && i < t->count; ++i)
        if (FENCONTEXTE* w = t->entries[i].window; w && w->fields == f) return w;
    return nullptr;
}

// The field slot a kind runs; -1 for kinds without one.
int slot_of(std::uint16_t kind) {
    // The result indexes a field's `processes`, so -1 must be sorted out before it is used that
    // way.
    switch (kind) {
    case genre_traitement::CLI: return 4;
    case genre_traitement::LEN: return 5;
    case genre_traitement::ENT: return 1;
    case genre_traitement::DBL: return 13;
    case genre_traitement::CLG: return 12;
    case genre_traitement::MOD: return 3;
    case genre_traitement::CLD: return 14;
    case genre_traitement::LSO: return 6;
    case genre_traitement::SOR: return 2;
    case genre_traitement::PRE: return 8;
    case genre_traitement::SUI: return 9;
    default: return -1;
    }
}

// Runs in two passes. The first starts the process and returns its sub-step; the second, once that
// sub-step has ended, looks whether the process refused. A non-zero `previous` ends the step
// before either.
std::int16_t field_step(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record, std::int16_t previous) {
    if (previous != 0) return previous;
    const CadreTraitement c = frame_of<CadreTraitement>(record);
    if (record->state == 0) {
        // Set before the process starts, so that coming back after the sub-step does not start it
        // again.
        record->state = 1;
        std::int16_t r = pas::Fini;
        if (!c.window_flag) {
            auto* f = static_cast<CHAMPOBJET*>(c.object);
            // The field may have been destroyed between the preparation of the step and its run;
            // the process is then skipped.
            if (live_field(f)) r = CHAMP_nExecuteTraitement(f, c.kind, record->argument, new_record);
        } else if (c.kind == genre_traitement::ModFenetre && live(w) && w->params.processes[traitement::MOD]) {
            // The window's own process runs with a null object, there being no field concerned.
            r = FEN_nExecuteTraitement(w, nullptr, FEN_pCodeTraitement(w, w->params.processes[traitement::MOD]), 0,
                                       c.kind, nullptr, record->argument, new_record);
        }
        if (r != 0 && r != pas::Fini) return r;
    }
    // A refusal of the process asks for the focus again.
    if (live(w) && (w->state & etat::Refus)) EVT_bPosteEvenement(evt::Focus, w->focus_fields[focus::Cible]);
    return pas::Fini;
}

// Starts a focus move on the window with its next and target fields.
std::int16_t move_to(FENCONTEXTE* w, CHAMPOBJET* f, std::uint16_t state, std::uint32_t argument,
                     APPELDIFFERE* new_record) {
    // Both entries are set before the launch, because FOCUS_nLance receives no field and can learn
    // it from the window alone.
    w->focus_fields[focus::Suivant] = f;
    w->focus_fields[focus::Cible] = f;
    return FOCUS_nLance(w, state, argument, new_record);
}

// The first button of the window that can take the focus and cancels.
CHAMPOBJET* cancel_button(FENCONTEXTE* w) {
    CHAMPOBJET* head = w->fields;
    if (!head) return nullptr;
    // The head is the ring's sentinel and not a field: the walk starts after it and stops on
    // reaching it again.
    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next)
        if (f->type == genre_champ::Bouton && CHAMP_bPeutAvoirFocus(f) && CHAMP_nGenreBouton(f) == kGenreAnnulation)
            return f;
    return nullptr;
}

// Tries three answers in turn: a click on the cancel button, the "ESC" status for a loop serving
// an external command, and the closing of the window's node.
std::int16_t close_request(FENCONTEXTE* o, const CadreEvenement& c, std::uint32_t argument,
                           APPELDIFFERE* new_record) {
    if (!live(o)) return 0;
    // The cancel button answers a close request, unless the run is a test,
    // an error box was just shown or the window is already asked to close.
    if (!EXE_bModeTest() && !EXE_bErreurSignalee() && !FEN_bFermetureDemandee(o)) {
        if (CHAMPOBJET* b = cancel_button(o)) {
            CHAMP_AfficheMessage(b);
            const std::int16_t r = CHAMP_nLanceTraitementEvenement(o, b, genre_traitement::CLI, win::FALSE, argument,
                                                                   new_record);
            // A non-zero result means the click has been taken up, and the window is not closed by
            // this step. With 0 the request goes on to the answers below.
            if (r != 0) return r;
        }
    }
    // A loop that answers an external command hands the close to it.
    if (c.option_20 && !c.option_40 && !(o->state & etat::FermetureEnCours)) {
        CMD_SetStatut("ESC");
        return 1;
    }
    const int node = ARBOR_nGetNoeud(o);
    return ARBOR_nFermeFenetre(node, node, win::FALSE, win::FALSE, argument, new_record);
}

// Shows the field's context menu at the mouse position, owned by the window.
void show_context_menu(CHAMPOBJET* f) {
    // The object can be a ring's sentinel, which is no live field; its window is then the one
    // whose ring it heads. When neither search finds a window, the test below stops before reading
    // the object, which covers a null or dead one.
    FENCONTEXTE* w = live_field(f) ? f->window : ring_window(f);
    if (!w || !f->context_menu || (f->state & (etat_champ::Grise | etat_champ::Inactif))) {
        context_menu_field = nullptr;
        return;
    }
    // Stored before the menu opens because TrackPopupMenu handles messages until the menu closes,
    // and their handlers may ask MENU_pGetChampMenuContextuel for the field.
    context_menu_field = f;
    win::POINT p{};
    win::GetCursorPos(&p);
    win::TrackPopupMenu(f->context_menu, 0, p.x, p.y, 0, w->handle, nullptr);
}

// Codes 1 and 3: the button the field links to is clicked, through a focus
// move when it takes the focus.
std::int16_t linked_button(FENCONTEXTE* w, CHAMPOBJET* o, int which, std::uint32_t argument,
                           APPELDIFFERE* new_record) {
    CHAMPOBJET* b = live_field(o) ? CHAMP_pBoutonLie(o, which) : nullptr;
    if (!b || !live_field(b) || b->type != genre_champ::Bouton ||
        (b->state & (etat_champ::Grise | etat_champ::Inactif)))
        return 0;
    // An invisible button cannot go through a focus move, so its click process is launched
    // directly.
    if (b->state & etat_champ::Invisible)
        return CHAMP_nLanceTraitementEvenement(b->window, b, genre_traitement::CLI, win::FALSE, argument, new_record);
    if (!live(w)) return 0;
    return move_to(w, b, kEtatFocusCible, argument, new_record);
}

// Carries out one event. The result is 0 when nothing was started, which EVT_nEtapeEvenement turns
// into the end of the step; otherwise it is the answer of the launched call.
std::int16_t act(FENCONTEXTE* w, const CadreEvenement& c, std::uint32_t argument, APPELDIFFERE* new_record) {
    // One pointer seen as a field and as a window: the event code alone tells which it is. Each
    // case has to check it with the matching live test before reading it.
    void* o = c.object;
    auto* of = static_cast<CHAMPOBJET*>(o);
    auto* ow = static_cast<FENCONTEXTE*>(o);
    switch (c.code) {
    case 4:
    case 5: {
        if (!live(w)) return 0;
        const bool forward = c.code == 4;
        // The direction is stored before the search for the next field, so the search and the
        // focus move both find it in the window's state.
        if (forward)
            w->state |= kSensAvant;
        else
            w->state &= ~kSensAvant;
        CHAMPOBJET* n = FOCUS_pGetChampSuivant(w, live_field(of) ? of : nullptr, forward ? win::TRUE : win::FALSE);
        // Reaching the ring's head means that no field was found in this direction.
        if (!n || n == w->fields) return 0;
        return move_to(w, n, kEtatFocusDepart, argument, new_record);
    }
    case evt::Focus: {
        FENCONTEXTE* target = w;
        if (!live_field(of)) {
            if (!live(w)) return 0;
            // Without a live field the event goes to the target already stored in the window, for
            // instance the wrong field left there by refused_validation.
            w->focus_fields[focus::Suivant] = w->focus_fields[focus::Cible];
        } else {
            target = of->window;
            target->focus_fields[focus::Suivant] = of;
            target->focus_fields[focus::Cible] = of;
        }
        // With another focus or activation event still waiting, the Windows focus is left to that
        // event; setting it here as well would move it twice.
        if (!EVT_bCodeEnAttente(evt::Focus) && !EVT_bCodeEnAttente(evt::Activation)) {
            CHAMPOBJET* next = target->focus_fields[focus::Suivant];
            // A field without a control of its own, or whose control is gone, hands the Windows
            // focus to its window.
            const win::HWND h = next && next->handle && win::IsWindow(next->handle) ? next->handle : target->handle;
            FOCUS_vRestaure(target, h, win::FALSE);
        }
        return FOCUS_nLance(target, kEtatFocusDepart, argument, new_record);
    }
    case evt::ClicDroit:
    case evt::DoubleClic: return linked_button(w, of, c.code == evt::ClicDroit ? 0 : 1, argument, new_record);
    case evt::Fenetre: return close_request(ow, c, argument, new_record);
    case 20: {
        if (!live_field(of)) return 0;
        return CHAMP_nLanceTraitementEvenement(of->window, of, genre_traitement::MOD, win::FALSE, argument,
                                               new_record);
    }
    case 22: {
        FENCONTEXTE* target = live_field(of) ? of->window : w;
        if (!live(target)) return 0;
        // Without a live field the ring's head stands in as the target.
        return move_to(target, live_field(of) ? of : target->fields, kEtatFocusCible, argument, new_record);
    }
    case evt::PriseSaisie: {
        if (!live(ow) || FEN_bFermetureDemandee(ow)) return 0;
        const std::int16_t r = FEN_nLanceActivation(ow, argument, new_record);
        // The return mode is written into the new record, which has been filled in only when a
        // sub-step was prepared.
        if (r == pas::SousEtape) FEN_vSetModeAppel(new_record, appel::AvecRetour, ow);
        return r;
    }
    case evt::Activation: {
        // When several activations are queued, the earlier ones do nothing and the last one acts.
        if (!live(ow) || FEN_bFermetureDemandee(ow) || EVT_bCodeEnAttente(evt::Activation)) return 0;
        if (win::IsWindowVisible(ow->handle) && win::IsWindowEnabled(ow->handle)) {
            // The focus goes back to the window's field, or to the window itself when no field
            // could take it. A hidden or disabled window cannot hold the focus, so the active
            // window is made the current one instead, provided the table knows it.
            if (!FOCUS_bRestaureChamp(ow)) FOCUS_vRestaure(ow, ow->handle, win::FALSE);
        } else if (FENCONTEXTE* active = FEN_pTrouveCle(FEN_pTable(), win::GetActiveWindow())) {
            FEN_bSetFenetreCourante(active, 7);
        }
        return 0;
    }
    case evt::Redimension:
        if (!live(ow)) return 0;
        return CHAMP_nLanceTraitementEvenement(ow, ow, genre_traitement::ModFenetre, win::TRUE, argument,
                                               new_record);
    case evt::PerteSaisie: {
        if (!live(ow) || FEN_bFermetureDemandee(ow)) return 0;
        const std::int16_t r = FEN_nLanceDesactivation(ow, argument, new_record);
        if (r == pas::SousEtape) FEN_vSetModeAppel(new_record, appel::AvecRetour, ow);
        return r;
    }
    // For this code the object is neither a window nor a field but the byte block of the deferred
    // opening.
    case evt::Ouverture: return FEN_nOuvreDiffere(static_cast<std::uint8_t*>(c.object), nullptr, new_record);
    case 28: {
        if (!live_field(of)) return 0;
        REQPROPRIETE r{};
        r.code = requete::Reaffiche;
        r.index = -1;
        PROP_nTraiteChamp(of, &r, nullptr);
        return 0;
    }
    case evt::FinProgramme: return ARBOR_nFermeFenetre(0, 0, win::TRUE, win::FALSE, argument, new_record);
    case 31:
    case 32:
    case 33:
    case 34:
    case 35: return live_field(of) ? CHAMP_nCommandeEdition(of, c.code) : 0;
    case 36: {
        CHAMPOBJET* field = nullptr;
        int flag = 0, x = 0, y = 0;
        // The stored menu context may have moved to another field while the event was waiting; the
        // menu is shown only if it still belongs to this one.
        if (live_field(of) && MENU_bGetContexte(&field, &flag, &x, &y) && field == of)
            MENU_vAfficheMenuEdition(of, of->window->handle, x, y);
        return pas::Fini;
    }
    case evt::Fermeture:
        if (live(ow)) {
            FEN_vSetModeAppel(new_record, appel::AvecRetour, ow);
            return pas::Fini;
        }
        return 0;
    case 38:
    case 39:
    case 40:
    case 41:
    case 42: {
        // In the order of the codes from 38: code 40 takes index 2 and runs CLD, code 42 takes
        // index 4 and runs PRE. A new code in this group must keep that order.
        static constexpr std::uint16_t kinds[] = {genre_traitement::CLG, genre_traitement::DBL, genre_traitement::CLD,
                                                  genre_traitement::SUI, genre_traitement::PRE};
        if (!live_field(of)) return 0;
        return CHAMP_nLanceTraitementEvenement(of->window, of, kinds[c.code - 38], win::FALSE, argument,
                                               new_record);
    }
    default: return 0;
    }
}

} // namespace

std::int16_t FEN_nAppelleEvenementFocus(FENCONTEXTE* window, EVENEMENT* event, win::BOOL option_20,
                                        win::BOOL option_40, std::uint32_t argument, APPELDIFFERE* new_record) {
    if (!event) return 0;
    // The event is copied into the frame, so the step no longer needs the caller's event record
    // when it runs.
    const CadreEvenement c{event->code, event->object, static_cast<std::uint8_t>(option_20 ? 1 : 0),
                           static_cast<std::uint8_t>(option_40 ? 1 : 0)};
    const bool chain = c.code != evt::Focus && c.code != evt::PriseSaisie && c.code != evt::Activation &&
                       c.code != evt::Fermeture;
    return FEN_nPrepareAppel(new_record, window, EVT_nEtapeEvenement, 0, &c, sizeof c, argument,
                             chain ? win::TRUE : win::FALSE);
}

// Handles the event on its first pass. A second pass happens after a sub-step and either ends the
// step or, for a right click, shows the context menu; a non-zero answer from the sub-step ends it
// without the menu.
std::int16_t EVT_nEtapeEvenement(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                 std::int16_t previous) {
    if (previous != 0) return previous;
    if (record->state == kEtatFini) return pas::Fini;
    const CadreEvenement c = frame_of<CadreEvenement>(record);
    if (record->state == kEtatMenu) {
        // Finished before the menu opens, since messages handled while it is open could otherwise
        // bring the step back to this state.
        record->state = kEtatFini;
        show_context_menu(static_cast<CHAMPOBJET*>(c.object));
        return pas::Fini;
    }
    // Set before the event is acted on, so that the return from a sub-step does not carry the
    // event out twice.
    record->state = kEtatFini;
    // The codes the runner does not know end the step.
    if (c.code == 0 || c.code == 10 || c.code == 11 || c.code == 19 || c.code == 25 || c.code > 42) return pas::Fini;
    const std::int16_t r = act(window, c, record->argument, new_record);
    // A right click shows the field's context menu after what it started.
    if (c.code == evt::ClicDroit || c.code == 40) {
        // The process has only been prepared at this point. The menu waits for the next pass, so
        // that the process can still change the field or its menu.
        if (r == pas::SousEtape) {
            record->state = kEtatMenu;
            return r;
        }
        show_context_menu(static_cast<CHAMPOBJET*>(c.object));
    }
    return r != 0 ? r : pas::Fini;
}

// Prepares the process without running it: field_step gets the object, kind and window flag from
// the frame later, and checks then that the object is still alive.
std::int16_t CHAMP_nLanceTraitementEvenement(FENCONTEXTE* window, void* object, std::uint16_t kind,
                                             win::BOOL window_flag, std::uint32_t argument,
                                             APPELDIFFERE* new_record) {
    const CadreTraitement c{object, kind, static_cast<std::uint8_t>(window_flag ? 1 : 0)};
    return FEN_nPrepareAppel(new_record, window, field_step, 0, &c, sizeof c, argument, win::FALSE);
}

namespace {

constexpr std::uint16_t kClicHote = 0x20; // the window's menu field: its clicks answer the host

// A click on the window's menu field: the option's code, run without an
// object; an option without code answers the external command with its
// number and path (the menu field's text), key "*M*".
std::int16_t host_click(CHAMPOBJET* f, std::uint16_t number, std::uint32_t argument, APPELDIFFERE* new_record) {
    FENCONTEXTE* w = f->window;
    // A non-zero number is an option with code of its own; zero means that the click is reported
    // to the external command.
    if (number) {
        if (!live(w) || !w->params.code) return 0;
        return FEN_nExecuteTraitement(w, nullptr, FEN_pCodeTraitement(w, number), 0, genre_traitement::CLI, nullptr,
                                      argument, new_record);
    }
    CMD_SetStatutRetour(nullptr, "*M*", 0, statut_retour::Touche);
    const char* text = CHAMP_pszZoneNom(f);
    if (text) {
        // The text holds two strings in a row, the number and then the path. For "12", a
        // terminator and "File", `first` is 2 and the path starts at offset 3. Both lengths are
        // bounded by the zone's size, and a number that fills the zone leaves an empty path.
        const std::size_t first = strnlen(text, kTailleZoneNom);
        const std::string number_text(text, first);
        const std::string path =
            first + 1 < kTailleZoneNom ? std::string(text + first + 1, strnlen(text + first + 1, kTailleZoneNom - first - 1))
                                       : std::string();
        CMD_RenvoieNumeroContenu(nullptr, number_text.c_str(), path.c_str());
    }
    if (EXECONTEXTE* instance = EXE_pGetContexte()) instance->reply_mark = 1;
    return 1;
}

// A validation button: the first field of the window that fails its entry
// check, else the first with an invalid date, becomes the window's target
// and the button's process does not run. FALSE when every field passes.
bool refused_validation(FENCONTEXTE* w, APPELDIFFERE* new_record, std::uint32_t argument) {
    CHAMPOBJET* wrong = nullptr;
    // The dates are searched only when the first search finds nothing, so a missing or
    // out-of-bounds value is reported ahead of an invalid date, wherever the two fields stand.
    if (!FOCUS_bChercheErreurSaisie(w->fields, &wrong, new_record, argument) &&
        !FOCUS_bChercheDateInvalide(w->fields, &wrong, new_record))
        return false;
    // The target is where the focus returns: field_step posts its focus event to this entry when
    // the window's state shows a refusal.
    w->focus_fields[focus::Cible] = wrong;
    FEN_SetBit20000(w);
    return true;
}

} // namespace

// Sorts a process request before any code runs: the observer first, then the special clicks (menu
// field, help button, validation button), then the field's own process. The result is 0 when there
// is nothing to run or a special case has settled the request.
std::int16_t CHAMP_nExecuteTraitement(CHAMPOBJET* f, std::uint16_t kind, std::uint32_t argument,
                                      APPELDIFFERE* new_record) {
    if (!f) return 0;
    if (process_observer) return process_observer(f, kind, new_record, process_observer_data);
    const int slot = slot_of(kind);
    FENCONTEXTE* w = f->window;
    if (kind == genre_traitement::CLI) {
        // CLI has slot 4, so the index is valid here although the general slot test comes further
        // down.
        if (f->flags & kClicHote) return host_click(f, f->processes[slot], argument, new_record);
        if (f->type == genre_champ::Bouton && CHAMP_nGenreBouton(f) == genre_bouton::Aide) {
            CHAMP_vAfficheAideBouton(f);
            return 0;
        }
        if (f->type == genre_champ::Bouton && CHAMP_nGenreBouton(f) == genre_bouton::Validation && live(w) &&
            refused_validation(w, new_record, argument))
            return 0;
    }
    // A process number of 0 means that the field has none for this kind. The slot is tested first
    // because -1 must not reach the array.
    if (slot < 0 || !live(w) || !f->processes[slot] || !w->params.code) return 0;
    return FEN_nExecuteTraitement(w, nullptr, FEN_pCodeTraitement(w, f->processes[slot]), 0, kind, f, argument,
                                  new_record);
}

std::int16_t CHAMP_nCommandeEdition(CHAMPOBJET* f, std::uint16_t code) {
    // The buffer lives for one request only, so any text the field writes there is lost; what
    // counts is the effect on the field and the returned answer.
    auto send = [f](std::int16_t request) {
        char buffer[8] = "";
        REQPROPRIETE r{};
        r.code = request;
        r.index = -1;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        return PROP_nTraiteChamp(f, &r, nullptr);
    };
    switch (code) {
    case 31: send(requete::LigneEvt1); return reponse_prop::Servi;
    case 32: send(requete::LigneEvt2); return reponse_prop::Servi;
    // Code 33 is code 31 followed by code 34. The order matters: the first request must see the
    // text before it is deleted.
    case 33: send(requete::LigneEvt1); return send(requete::Supprime);
    case 34: return send(requete::Supprime);
    case 35: return send(requete::LigneEvt3);
    default: return reponse_prop::Servi;
    }
}

// The field may have been destroyed since its menu was shown; the stored pointer is then hidden
// behind null.
CHAMPOBJET* MENU_pGetChampMenuContextuel() {
    return live_field(context_menu_field) ? context_menu_field : nullptr;
}

// A null observer brings the normal processes back. The data pointer is handed over as it is, so
// it must stay valid while the observer is set.
void CHAMP_vObservateurTraitement(OBSERVATEURTRAITEMENT observer, void* data) {
    process_observer = observer;
    process_observer_data = data;
}

} // namespace qx
