// Opening a window and its initialisation step.
#include "windows/window_opening.h"
#include "windows/field_links.h"
#include "fields/field_object.h"
#include "lists/tab_strip.h"
#include "windows/field_overlaps.h"

#include "fields/field.h"
#include "fields/tooltips.h"
#include "foundation/hourglass.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "functions/pending.h"
#include "functions/window_library.h"
#include "language/pending.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/pending.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/current_windows.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/focus_order.h"
#include "windows/mdi.h"
#include "windows/modal_loop.h"
#include "windows/window_close.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/process_runs.h"
#include "windows/project_start.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_creation.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

namespace o = option_ouverture;
namespace a = activation;

// The initialisation step's frame.
namespace cadre_init {
// Byte offsets of five 32-bit values, hence a size of 20. Champ is the cursor of the field walk
// and starts at 0, which means the walk has not begun.
constexpr int Champ = 0, Parent = 4, Argument = 8, EnfantMdi = 12, Reinit = 16, Taille = 20;
}
namespace etape {
// The numbers do not follow the running order, which is Ouverture, Liaison, ApresCode, then
// Champs. Table is a detour from Champs and back, Fermeture ends an opening whose window was asked
// to close, and Fin has no case of its own.
constexpr std::uint16_t Ouverture = 0, Liaison = 2, Champs = 3, ApresCode = 5, Fermeture = 6, Table = 7,
                        Fin = 99;
}
constexpr std::uint16_t kTypeOnglet = 23, kTypeTable = 20;
// The description's style word: the window opens maximised or minimised.
constexpr std::uint16_t kOuvreAgrandie = 0x100, kOuvreReduite = 0x200;
constexpr std::uint16_t kAffichage1000 = 0x1000, kAffichage2000 = 0x2000;
// While this bit is set, end_of_walk gets no activation flags and posts none of the focus events
// that depend on them. It is cleared once it has been read.
constexpr std::uint32_t kFocusBit = 0x80000;

// The full-screen window shown while one window replaces another; 0 when there is none. The handle
// is tested with IsWindow before use, as the window can be destroyed elsewhere.
win::HWND backdrop = 0;

// Frames hold 32-bit arena slots and not pointers. What is read back may name an object destroyed
// since, so users check it before following it.
template <class T> T* ptr(const std::uint8_t* frame, int at) {
    return win::arena::ptr_as<T>(bytes::get_u32(frame, at));
}
void put_ptr(std::uint8_t* frame, int at, const void* p) {
    bytes::put_u32(frame, at, win::arena::slot_of(p));
}

// NonModale alone makes an opening non-modal. Combined with Boucle8 or Attache it still enters the
// loop at the end of the field walk.
bool is_modal(std::uint16_t options) {
    return !(options & o::NonModale) || (options & (o::Boucle8 | o::Attache));
}

bool usable(win::HWND h) {
    return h && win::IsWindowVisible(h) && win::IsWindowEnabled(h);
}

// The root of the window tree counts as no parent, so a top-level window answers null.
FENCONTEXTE* parent_window(FENCONTEXTE* w) {
    return w->owner && w->owner != ARBOR_pGetFenetreRacine() ? w->owner : nullptr;
}

// The loader's answers other than 0 become a language error of mode 1 (mode
// 2 for a replacing opening's missing window); any other answer fails.
std::int16_t report_load_failure(std::uint16_t answer, std::uint16_t options, const char* name) {
    int message = 0;
    switch (answer) {
    case charge::Absente: message = 8; break;
    case charge::Invalide:
    case 4: message = 10; break;
    case charge::MauvaiseVersion: message = 9; break;
    // EchecObjet (5) ends here and fails without a message.
    default: return pas::Echec;
    }
    const int mode = answer == charge::Absente && (options & o::Remplace) ? 2 : 1;
    return static_cast<std::int16_t>(ERR_nErreurMessage(nullptr, mode, message, name));
}

// The base name of a description path: after the last backslash, before the
// first dot.
void base_name(char* path) {
    // Works in place, and memmove is used because the two ranges can overlap. "C:\app\main.v2.x"
    // becomes "main". The search for the dot starts after the last backslash, so dots in directory
    // names do no harm.
    const char* slash = std::strrchr(path, '\\');
    const char* start = slash ? slash + 1 : path;
    std::size_t n = 0;
    while (start[n] && start[n] != '.') ++n;
    std::memmove(path, start, n);
    path[n] = 0;
}

// Reads and builds the window of the request: 0 with the window in `out`,
// else what the failure answers.
std::int16_t open_description(std::uint8_t* q, CMDCONTEXTE* command, FENCONTEXTE* parent, FENCONTEXTE** out) {
    *out = nullptr;
    // A successful return leaves the hourglass pushed; the Liaison state of the initialisation
    // step takes it off once the window's code has been started.
    const std::uint16_t options = bytes::get_u16(q, demande::Options);
    UTIL_vFinSablierForce();
    UTIL_vSablierEmpile();
    char* name = reinterpret_cast<char*>(q + demande::Nom);
    // The name comes from a fixed slot of the request, so its end is forced before it is used as
    // text.
    name[259] = 0;
    CHARGEFENETRE load{};
    std::snprintf(load.alias, sizeof load.alias, "%s", reinterpret_cast<const char*>(q + demande::NomArbre));
    // Asks the loader to keep the position written in the description.
    load.x = load.y = -1;
    load.options = options;
    load.parent = parent;
    load.focus_value = bytes::get_u32(q, demande::Valeur);
    std::uint16_t answer = FEN_bChargeFenetre(name, &load);
    // Done whatever the loader answered, so the splash window is gone before an error message is
    // shown.
    FEN_vDetruitSplash();
    CMD_SetStatut("");
    if (answer == charge::Chargee && !load.window) {
        UTIL_vSablierDepile();
        if ((options & o::NonModale) && command) {
            CMD_SetStatut("*E*");
            return pas::Echec;
        }
        answer = charge::Invalide;
    }
    if (answer != charge::Chargee) return report_load_failure(answer, options, name);
    FENCONTEXTE* w = load.window;
    std::uint16_t opened_options = options;
    if (options & o::DemandeCompte) {
        // Compte stays in the window's options as the mark that this opening raised the level.
        opened_options |= o::Compte;
        EXE_IncNiveauOuverture();
    }
    w->open_options = opened_options;
    // Shortens the name inside the request itself, so from here on messages show the base name and
    // the full path is lost.
    base_name(name);
    std::snprintf(w->file_name, sizeof w->file_name, "%s", name);
    if (options & o::Affichage1000)
        w->display_options |= kAffichage1000;
    else if (options & o::Affichage2000)
        w->display_options |= kAffichage2000;
    // Kept apart from the parameters so that the closing state can set it to 0, after which
    // FEN_pCodeTraitement finds no code for it.
    w->init_code_part = w->params.processes[traitement::INF];
    // The window is registered in the tree under the name the loader chose
    // (the request's alias, else the description's name); a name already
    // loaded is refused (message 98) and the window is destroyed.
    if (!w->tree_node) {
        std::snprintf(w->registered_name, sizeof w->registered_name, "%s", w->params.window_name);
        if (!ARBOR_bAjouteFenetre(w, parent)) {
            // The handle is saved first because the object must not be read after FEN_vDetruit.
            // The Windows window may already have gone with it, hence the IsWindow test.
            const win::HWND h = w->handle;
            FEN_vDetruit(FEN_pTable(), w);
            if (h && win::IsWindow(h)) win::DestroyWindow(h);
            UTIL_vSablierDepile();
            return pas::Echec;
        }
    }
    // Contents come first: the link and tab-pane calls that follow work on the window's fields.
    FEN_bCreeContenu(w);
    ALIAS_bLieChampsFichier(w);
    ONGLET_bCreeVolets(w->fields, 1);
    if ((options & o::SansParent) && (options & o::Soeur)) {
        return FEN_nRapporteErreurOuverture(nullptr, 235, name);
    }
    // Set only for a modal opening that keeps its parent. FEN_nFlagsActivation turns it into a
    // parent activation, and end_of_walk clears it before the modal loop.
    if (!(options & (o::SansParent | o::NonModale))) w->state |= etat::ActiverOuverture;
    // The frame's menu bar came after its client: the client learns which
    // of its menus lists the children.
    if (w->mdi_kind == mdi::Cadre && w->mdi_client)
        if (const win::HMENU list = MDI_hGetMenuFenetres(w->handle))
            win::SendMessageA(w->mdi_client, win::WM_MDISETMENU, 0, static_cast<win::LPARAM>(list));
    *out = w;
    return 0;
}

// Runs the window's initialisation code: 2 with its run in the new record,
// else 0.
std::int16_t run_window_code(FENCONTEXTE* w, std::uint32_t argument, APPELDIFFERE* new_record) {
    // The options choose the run flags. A non-modal window adds 64, and also 8 unless Boucle8 is
    // set; a modal one adds 8, and also 1 when there is an argument. SansParent with an argument
    // adds 2.
    const std::uint16_t options = w->open_options;
    std::uint32_t flags = init_code::BaseFenetre;
    if (options & o::NonModale) {
        flags |= 64;
        if (!(options & o::Boucle8)) flags |= 8;
    } else {
        flags |= 8;
        if (argument) flags |= 1;
    }
    if (options & o::SansParent) {
        // Activation and focus events still queued for the parent are withdrawn before the code
        // runs, since they date from before this window was opened.
        if (FENCONTEXTE* p = parent_window(w)) {
            EVT_bRetireEvenement(evt::Activation, p);
            EVT_bRetireEvenement(evt::PriseSaisie, p);
        }
        if (argument) flags |= 2;
    }
    void* code = FEN_pCodeTraitement(w, w->init_code_part);
    // A window without initialisation code answers 0, and the step goes on to its next state as
    // after a finished run.
    if (!code) return 0;
    const std::int16_t r = FEN_nExecuteTraitement(w, reinterpret_cast<VMCONTEXTE*>(static_cast<std::uintptr_t>(argument)),
                                                  code, flags, init_code::ProcessusFenetre, nullptr, 0, new_record);
    return r;
}

// The events of the end of the field walk; the modal loop for a modal
// window.
std::int16_t end_of_walk(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record) {
    // The parent was stored when the step was prepared, and initialisation code has run since. It
    // is used only if the window table still knows it.
    FENCONTEXTE* parent = ptr<FENCONTEXTE>(record->frame, cadre_init::Parent);
    if (!FEN_bEstValide(FEN_pTable(), parent)) parent = nullptr;
    FENCONTEXTE* mdi_child = ptr<FENCONTEXTE>(record->frame, cadre_init::EnfantMdi);
    // Computed before the focus bit is cleared, because that bit is what suppresses the flags.
    const std::uint16_t flags = FEN_nFlagsActivation(w, (w->state & kFocusBit) ? win::TRUE : win::FALSE,
                                                     parent ? parent->handle : 0);
    w->state &= ~kFocusBit;
    // The MDI child that was active before the opening held the focus, so it gets the loss event
    // in preference to its frame. If it is gone, the parent gets it.
    FENCONTEXTE* lose = mdi_child && FEN_bEstValide(FEN_pTable(), mdi_child) ? mdi_child : parent;
    if ((flags & a::PerteParent) && lose) EVT_bPosteEvenementFenetre(evt::PerteSaisie, lose);
    if (flags & a::PriseFenetre) EVT_bPosteEvenementFenetre(evt::PriseSaisie, w);
    // The ring's head stands for no field.
    w->focus_fields[1] = w->fields;
    if ((flags & a::FocusChamp) && w->focus_fields[2]) EVT_bPosteEvenement(evt::Focus, w->focus_fields[2]);
    if ((flags & a::FermetureParent) && parent) EVT_bPosteEvenementFenetre(evt::Fermeture, parent);
    const std::uint16_t options = w->open_options;
    if (options & o::SansParent) EVT_vPurgeCode(evt::Fermeture);
    w->state &= ~etat::Initialisation;
    // A non-modal opening ends here, leaving its events queued for whichever loop is running.
    if (!is_modal(options)) return pas::Fini;
    if (parent) {
        if (flags & a::ActiveParentFenetre) {
            if (FENCONTEXTE* pp = parent_window(w)) EVT_bPosteActivationFenetre(pp);
        } else if (flags & a::ActiveParent) {
            EVT_bPosteActivationFenetre(parent);
        }
    }
    w->state &= ~etat::ActiverOuverture;
    std::uint16_t loop = boucle::Evenements;
    if (options & o::NonModale) loop |= boucle::CedeSurFin;
    if (options & o::Boucle8) loop |= 8;
    if (options & o::Attache) loop |= boucle::UnTour;
    // Set before the loop starts, so that when this record is resumed the step falls into its
    // default case and ends.
    record->state = etape::Fin;
    return FEN_nBoucleModale(w, loop, w->non_blocking, new_record);
}

// Points the head at itself, so every later walk sees an empty ring. The fields are not freed
// here.
void empty_ring(FENCONTEXTE* w) {
    w->fields->next = w->fields;
    w->fields->previous = w->fields;
}

} // namespace

// Number 0 means that no code is attached. The length is noted at each look-up, and is 0 when the
// library has no length entry.
void* FEN_pCodeTraitement(FENCONTEXTE* window, std::uint16_t number) {
    if (!window || !number || !window->params.code) return nullptr;
    auto get = reinterpret_cast<qxw_entry::GetObj>(FEN_pEntreeDescription("QXQXW_pGetObj"));
    auto length = reinterpret_cast<qxw_entry::GetLng>(FEN_pEntreeDescription("QXQXW_dwDllDynGetLng"));
    void* code = get ? get(window->params.code, number) : nullptr;
    // The run checks the code against the length the library gives.
    if (code) FEN_vNoteTailleCode(code, length ? length(window->params.code, number) : 0);
    return code;
}

// Only decides; posting is left to end_of_walk. For a visible plain modal window without option
// bits, with ActiverOuverture set and a usable parent, the answer is FocusChamp with ActiveParent.
std::uint16_t FEN_nFlagsActivation(const FENCONTEXTE* w, win::BOOL focus, win::HWND parent) {
    if (focus || FEN_bFinProgramme(w)) return 0;
    std::uint16_t flags = 0;
    const std::uint16_t options = w->open_options;
    const bool mdi_child = w->mdi_kind == 2;
    if (mdi_child) flags |= a::FermetureParent;
    const bool shown = usable(w->handle);
    bool focus_allowed = true;
    // These are the openings that take the focus over from the parent. The loss and gain flags
    // also need the new window to be visible and enabled.
    if ((options & (o::SansParent | o::ParentDesactive)) || mdi_child) {
        if (shown) {
            if (parent) flags |= a::PerteParent;
            if (w->owner && w->owner != ARBOR_pGetFenetreRacine()) {
                // A frame with an active child leaves the focus to that child, so it gets neither
                // the window flag here nor the field flag below.
                if (w->mdi_kind == 1 && MDI_pEnfantActif(const_cast<FENCONTEXTE*>(w)))
                    focus_allowed = false;
                else
                    flags |= a::PriseFenetre;
            }
        }
    }
    // TesteParent or Soeur alone holds back the field focus. SansParent, ParentDesactive or an MDI
    // child lifts that restriction.
    if (shown && focus_allowed &&
        (!(options & (o::TesteParent | o::Soeur)) || (options & (o::SansParent | o::ParentDesactive)) || mdi_child))
        flags |= a::FocusChamp;
    // A parent that is hidden or disabled cannot be activated, so the new window's own owner is
    // chosen in its place.
    if ((w->state & etat::ActiverOuverture) && !mdi_child && !(options & o::ParentDesactive))
        flags |= usable(parent) ? a::ActiveParent : a::ActiveParentFenetre;
    return flags;
}

// Finds the parent, builds the window, then prepares its initialisation as a deferred call.
// Answers Echec on failure, Fini when SansInit leaves the window uninitialised, and otherwise what
// preparing the call answers: with SousEtape the caller must run the new record.
std::int16_t FEN_nOuvre(FENCONTEXTE* P, std::uint8_t* q, CMDCONTEXTE* command, APPELDIFFERE* new_record,
                        std::uint32_t argument) {
    if (!q) return pas::Echec;
    std::uint16_t options = bytes::get_u16(q, demande::Options);
    TABLEFENETRES* table = FEN_pTable();
    // Building the window makes it current: the step must come back to the
    // window current now.
    FENCONTEXTE* caller = FEN_pGetCouranteValide(table);
    FENCONTEXTE* parent = nullptr;
    // The order of the candidates depends on this option: with it the nearest context comes first
    // and P last, without it P is tried first.
    if (options & o::ProcheContexte) {
        parent = pstGetProcheContexte();
        if (!parent) parent = FEN_pGetFenetreCourante(table);
        if (!parent) parent = P;
    } else if ((options & o::Attache) && bytes::get_u32(q, demande::Handle)) {
        const auto h = static_cast<win::HWND>(bytes::get_u32(q, demande::Handle));
        // The given Windows handle must be entered in the window table before it can be found
        // there by its key. The window found then serves as parent.
        if (!FEN_bInitFenetreWindows(table, h, creation::Liee)) return pas::Echec;
        parent = FEN_pTrouveCle(table, static_cast<std::uint32_t>(h));
        if (!parent) return pas::Echec;
        parent->registry_tag = bytes::get_u16(q, demande::ValeurLiee);
    } else {
        parent = P;
        if (!parent) parent = pstGetProcheContexte();
        if (!parent) parent = FEN_pGetFenetreCourante(table);
    }
    // A candidate may have been destroyed since it was recorded. The opening then goes on without
    // a parent rather than failing.
    if (parent && !FEN_bEstValide(table, parent)) parent = nullptr;
    FENCONTEXTE* mdi_child = nullptr;
    // Noted before the new window is built, since building may change the active child. It travels
    // in the step's frame to end_of_walk, which sends it the loss of focus.
    if (parent && parent->mdi_kind) mdi_child = MDI_pEnfantActif(parent);
    if ((options & o::TesteParent) && !(options & o::SansParent) && parent && parent->handle &&
        !win::IsWindowEnabled(parent->handle)) {
        options |= o::ParentDesactive;
        // Written back to the request because open_description reads the options from there and
        // not from this local copy.
        bytes::put_u16(q, demande::Options, options);
    }
    FENCONTEXTE* owner = parent;
    // A sister window hangs from the same owner as the parent, which may be null. The active MDI
    // child noted above still comes from the parent.
    if ((options & o::Soeur) && parent) owner = parent->owner;
    // A new window under an owner that is closing would be caught in that closing, so it is
    // refused with message 191.
    if (owner && (owner->state & etat::FermetureEnCours) && !(options & o::SansParent)) {
        MSG_bErreur(EXE_pGetBibContexte(), 191, reinterpret_cast<const char*>(q + demande::Nom));
        return pas::Echec;
    }
    FENCONTEXTE* w = nullptr;
    const std::int16_t r = open_description(q, command, owner, &w);
    // The request answers with a window slot of 0 unless the building succeeded.
    bytes::put_u32(q, demande::Fenetre, 0);
    if (r != 0) return r;
    bytes::put_u32(q, demande::Fenetre, win::arena::slot_of(w));
    if (options & o::SansInit) return pas::Fini;
    const std::int16_t r2 = FEN_nInitDiffere(etape::Ouverture, owner, w, new_record, argument, 0, mdi_child);
    // The comparison runs after the building, which may have changed the table, so the earlier
    // window is checked again before it is named as the place to return to.
    if (r2 == pas::SousEtape && caller && caller != w && FEN_bEstValide(table, caller))
        FEN_vSetModeAppel(new_record, appel::AvecRetour, caller);
    return r2;
}

std::int16_t FEN_nAfficheFenetre(FENCONTEXTE* w) {
    if (!w || !w->handle) return 0;
    // Reset before the window is shown, because UpdateWindow can deliver WM_PAINT before it
    // returns.
    w->painted = 0;
    // Maximised wins when both flags are set. The minimised form does not activate the window by
    // itself.
    const int show = (w->aspect.flags & kOuvreAgrandie)  ? win::SW_MAXIMIZE
                     : (w->aspect.flags & kOuvreReduite) ? win::SW_SHOWMINNOACTIVE
                                                         : win::SW_SHOW;
    win::ShowWindow(w->handle, show);
    win::UpdateWindow(w->handle);
    FEN_nActiveFenetre(w);
    return 0;
}

// Packs the values the step needs between its calls into a frame. The cursor is left at 0, so a
// walk begins at the first field. A non-zero reinit makes the fields' codes run with the
// ReinitChamp flag.
std::int16_t FEN_nInitDiffere(std::uint16_t first_state, FENCONTEXTE* parent, FENCONTEXTE* window,
                              APPELDIFFERE* new_record, std::uint32_t argument, std::uint32_t reinit,
                              FENCONTEXTE* active_mdi_child) {
    std::uint8_t frame[cadre_init::Taille] = {};
    put_ptr(frame, cadre_init::Parent, parent);
    bytes::put_u32(frame, cadre_init::Argument, argument);
    put_ptr(frame, cadre_init::EnfantMdi, active_mdi_child);
    bytes::put_u32(frame, cadre_init::Reinit, reinit);
    return FEN_nPrepareAppel(new_record, window, &FEN_nEtapeInitDiffere, first_state, frame, sizeof frame, argument,
                             win::TRUE);
}

// Runs one state after another until something suspends it. The next state is always stored before
// code that may answer SousEtape, so a resumed call goes on after that code instead of running it
// twice. A window destroyed in between ends the step.
std::int16_t FEN_nEtapeInitDiffere(FENCONTEXTE* w, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                   std::int16_t previous) {
    if (!FEN_bEstValide(FEN_pTable(), w)) return pas::Fini;
    if (previous == pas::Echec) CMD_SetStatut("*E*");
    const std::uint32_t argument = bytes::get_u32(record->frame, cadre_init::Argument);
    for (;;) {
        switch (record->state) {
        case etape::Ouverture: {
            FEN_vVerifieBoutonDefaut(w);
            // Chosen now, but its focus event is posted only by end_of_walk, after the
            // initialisation codes have run.
            w->focus_fields[2] = FOCUS_pGetPremierChamp(w);
            w->state |= etat::Initialisation;
            // Every tab strip shows a usable item.
            for (CHAMPOBJET* f = w->fields ? w->fields->next : nullptr; f && f != w->fields; f = f->next)
                if (f->type == genre_champ::Onglet) ONGLET_nValideItemCourant(0, f, argument);
            FEN_bCalculeRecouvrements(w);
            // The window's fields with a tooltip text become its tools.
            if (w->handle) BULLE_bAttacheFenetre(BULLE_pGetEtat(), w->handle);
            // The window is shown before its analysis is opened and before any of its code runs.
            FEN_nAfficheFenetre(w);
            record->state = etape::Liaison;
            break;
        }
        case etape::Liaison: {
            FEN_DesactiveAutres(w);
            if (!ALIAS_bOuvreAnalyseFenetre(w)) {
                // This exit ends the step, so it must take off the hourglass that open_description
                // pushed.
                UTIL_vSablierDepile();
                return pas::Echec;
            }
            // The backdrop covers the screen during a replacement and goes only now that the new
            // window has been shown.
            FEN_vDetruitFondEcran();
            FEN_vMajEtat(w);
            // Stored before the code is started: if that code suspends, the step comes back at
            // ApresCode.
            record->state = etape::ApresCode;
            const std::int16_t r = run_window_code(w, argument, new_record);
            // Set as soon as the run has been started, even when the code is still suspended.
            w->state |= etat::ChampsCrees;
            UTIL_vSablierDepile();
            if (r == pas::SousEtape) return r;
            if (r == pas::Echec) CMD_SetStatut("*E*");
            break;
        }
        case etape::ApresCode:
            w->state &= ~etat::CodeAExecuter;
            if (FEN_bFinProgramme(w)) {
                // The emptied ring leaves no field to initialise, and the Champs state sees the
                // end of the program again and finishes.
                empty_ring(w);
                record->state = etape::Champs;
            } else if (FEN_bFermetureDemandee(w)) {
                // If the closing suspends, the step resumes in Fermeture; if it finishes at once,
                // the loop goes there directly.
                record->state = etape::Fermeture;
                const std::int16_t r = ARBOR_nFermeFenetre(w->tree_node, 0, win::FALSE, win::FALSE, argument,
                                                           new_record);
                if (r == pas::SousEtape) return r;
            } else {
                record->state = etape::Champs;
            }
            break;
        case etape::Champs: {
            if (FEN_bFinProgramme(w)) {
                empty_ring(w);
                return pas::Fini;
            }
            CHAMPOBJET* cursor = ptr<CHAMPOBJET>(record->frame, cadre_init::Champ);
            // The code of the previous field may have destroyed it. A cursor that is no longer
            // alive sends the walk back to the ring's head, and so to the first field.
            if (!cursor || (cursor != w->fields && !FEN_bChampVivant(cursor))) cursor = w->fields;
            CHAMPOBJET* field = cursor->next;
            // Stored before the field's code runs, so a resumed walk moves on to the next field.
            // In a ring of head, A and B, the cursor goes 0, A, B and then the head, which ends
            // the walk.
            put_ptr(record->frame, cadre_init::Champ, field);
            if (field == w->fields) {
                w->focus_fields[4] = w->fields;
                // A walk that ends without this bit only sets it and stops, with no activation
                // events and no modal loop.
                if (!(w->state & etat::Initialisation)) {
                    w->state |= etat::Initialisation;
                    return pas::Fini;
                }
                return end_of_walk(w, record, new_record);
            }
            // Names the field whose initialisation is in progress; it is set back to the head when
            // the walk ends.
            w->focus_fields[4] = field;
            const std::uint16_t number = field->processes[0];
            if (!number) break;
            // A table that already has occupied rows does not run its code here; the detour
            // through Table leads straight to the next field.
            if (field->type == kTypeTable && CHAMP_bLignesOccupees(field)) {
                record->state = etape::Table;
                break;
            }
            const std::uint32_t flags = bytes::get_u32(record->frame, cadre_init::Reinit) ? init_code::ReinitChamp : 0;
            void* code = FEN_pCodeTraitement(w, number);
            if (!code) break;
            const std::int16_t r = FEN_nExecuteTraitement(w, nullptr, code, flags, init_code::ProcessusChamp, field,
                                                          argument, new_record);
            if (r == pas::SousEtape) return r;
            if (r == pas::Echec) CMD_SetStatut("*E*");
            break;
        }
        case etape::Fermeture:
            if (w->code_context) FEN_nGetModeAppelant(w->code_context, w, nullptr);
            // The closed window keeps neither its code context nor its initialisation code number,
            // so nothing is left to run for it.
            w->code_context = nullptr;
            w->init_code_part = 0;
            return pas::Fini;
        case etape::Table:
            record->state = etape::Champs;
            break;
        default:
            return pas::Fini;
        }
    }
}

namespace {
namespace cadre_differe {
constexpr int Demande = 0, Commande = 4, Taille = 8;
}
namespace etape_differe {
constexpr std::uint16_t Fermeture = 0, Ouverture = 1, Fin = 99;
}
} // namespace

// Takes over the request: it is freed here on failure, otherwise by the step after the opening.
// The call is attached to the root window because the step closes other windows before it opens
// the new one.
std::int16_t FEN_nOuvreDiffere(std::uint8_t* request, CMDCONTEXTE* command, APPELDIFFERE* new_record) {
    FENCONTEXTE* root = ARBOR_pGetFenetreRacine();
    if (!request || !root || !FEN_bEstValide(FEN_pTable(), root)) {
        MEM_Libere(request);
        return pas::Echec;
    }
    std::uint8_t frame[cadre_differe::Taille] = {};
    put_ptr(frame, cadre_differe::Demande, request);
    put_ptr(frame, cadre_differe::Commande, command);
    return FEN_nPrepareAppel(new_record, root, &FEN_nEtapeOuvreDiffere, etape_differe::Fermeture, frame, sizeof frame,
                             0, win::TRUE);
}

std::int16_t FEN_nEtapeOuvreDiffere(FENCONTEXTE*, APPELDIFFERE* record, APPELDIFFERE* new_record, std::int16_t) {
    switch (record->state) {
    case etape_differe::Fermeture: {
        // Stored before the closing starts, so a suspended closing resumes directly at the
        // opening.
        record->state = etape_differe::Ouverture;
        // Put up before the first window closes, so that the desktop does not show through between
        // the two windows.
        FEN_hFondEcran();
        if (const int first = ARBOR_nGetPremierNoeud()) {
            const std::int16_t r = ARBOR_nFermeFenetre(first, first, win::FALSE, win::FALSE, 0, new_record);
            if (r == pas::SousEtape) return r;
        }
        [[fallthrough]];
    }
    case etape_differe::Ouverture: {
        // Nothing may run twice after the opening, so the final state is stored before it.
        record->state = etape_differe::Fin;
        auto* request = ptr<std::uint8_t>(record->frame, cadre_differe::Demande);
        auto* command = ptr<CMDCONTEXTE>(record->frame, cadre_differe::Commande);
        const std::int16_t r = FEN_nOuvre(nullptr, request, command, new_record, 0);
        MEM_Libere(request);
        // The slot is cleared with the release so that the frame keeps no pointer to freed memory.
        put_ptr(record->frame, cadre_differe::Demande, nullptr);
        // This step has no work left after the opening, so a prepared call is answered with
        // Remplace and not with SousEtape. A failed opening ends as Fini.
        return r == pas::SousEtape ? pas::Remplace : pas::Fini;
    }
    default:
        return pas::Fini;
    }
}

// An existing backdrop is reused. The border is pushed outside the screen on each side: with a
// border of 1 and a width of 1024, x is -1 and the width 1026, so the client area covers exactly 0
// to 1023.
win::HWND FEN_hFondEcran() {
    if (backdrop && win::IsWindow(backdrop)) return backdrop;
    const int bx = win::GetSystemMetrics(win::SM_CXBORDER), by = win::GetSystemMetrics(win::SM_CYBORDER);
    backdrop = win::CreateWindowExA(0, FEN_pszClasseFenetre(), "", win::WS_POPUP | win::WS_VISIBLE | win::WS_BORDER,
                                    -bx, -by, win::GetSystemMetrics(win::SM_CXSCREEN) + 2 * bx,
                                    win::GetSystemMetrics(win::SM_CYSCREEN) + 2 * by, 0, 0, EXE_hGetInstance(),
                                    nullptr);
    return backdrop;
}

void FEN_vDetruitFondEcran() {
    if (backdrop && win::IsWindow(backdrop)) win::DestroyWindow(backdrop);
    // Cleared even when the window was already gone, because Windows can give the same handle
    // value to another window later.
    backdrop = 0;
}

void FEN_vDetruitSplash() {
    char name[32];
    // The class name carries the instance handle in decimal, so the splash window of another
    // instance is found only if its handle has the same value.
    std::snprintf(name, sizeof name, "SplashScreen%ld",
                  static_cast<long>(EXE_hGetInstance()));
    const win::HWND splash = win::FindWindowA(name, nullptr);
    if (!splash) return;
    win::DestroyWindow(splash);
    win::MSG m;
    // Handles the messages still waiting after the destruction. The first WM_TIMER is removed
    // without being dispatched and ends the loop; Windows delivers timers after posted messages,
    // so those are dispatched first.
    while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) {
        if (m.message == win::WM_TIMER) break;
        win::TranslateMessage(&m);
        win::DispatchMessageA(&m);
    }
}

std::int16_t FEN_nRapporteErreurOuverture(APPELDIFFERE*, std::uint32_t message, const char* name) {
    // Taken off before the message, so the hourglass is not shown over the error box.
    UTIL_vSablierDepile();
    return static_cast<std::int16_t>(ERR_nErreurMessage(nullptr, 1, message, name));
}

// Opens a window and runs its calls before returning. TRUE means that the calls were run without
// ending in Echec; each earlier obstacle answers FALSE.
win::BOOL EXE_nOuvreFenetre(char* reply, void* focus_callback, std::uint32_t value, win::HWND parent,
                            win::BOOL no_stop_mark, const char* window) {
    CMD_SetBufferRetour(reply);
    std::uint8_t q[demande::Taille] = {};
    // The parent handle only selects the options and is not stored in the request. Without a valid
    // one the window opens with SansParent.
    bytes::put_u16(q, demande::Options, parent && win::IsWindow(parent) ? o::TesteParent : o::SansParent | o::TesteParent);
    char* name = reinterpret_cast<char*>(q + demande::Nom);
    // The limit is the distance to the next slot, so a long name is cut short and does not run
    // into NomArbre.
    std::snprintf(name, demande::NomArbre - demande::Nom, "%s", window ? window : "");
    FEN_AnalyseDemandeOuverture(q);
    bytes::put_u32(q, demande::Rappel, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(focus_callback)));
    bytes::put_u32(q, demande::Valeur, value);
    if (!FEN_bPremiereFenetre()) return win::FALSE;
    ARBOR_ChoisitNomFenetre(name, reinterpret_cast<char*>(q + demande::NomArbre));
    APPELDIFFERE record{};
    // Only SousEtape means that a window was built and its initialisation is waiting in the
    // record. Even Fini counts as failure here, as it leaves nothing to run.
    if (FEN_nOuvre(nullptr, q, nullptr, &record, 0) != pas::SousEtape) return win::FALSE;
    FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
    if (!current) return win::FALSE;
    // The mark must lie below the call on the window's stack, so it is pushed first.
    if (!no_stop_mark && !FEN_bEmpileMarque(current)) return win::FALSE;
    record.kind = appel::Etape;
    if (!FEN_bEmpileAppel(current, &record)) return win::FALSE;
    return FEN_nDerouleAppels(current, win::FALSE) == pas::Echec ? win::FALSE : win::TRUE;
}

} // namespace qx
