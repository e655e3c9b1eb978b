// The start and the end of a project (project_start.h).
#include "windows/project_start.h"

#include "foundation/instance.h"
#include "data/pending.h"
#include "foundation/instance_flags.h"
#include "foundation/messages.h"
#include "foundation/pending.h"
#include "language/pending.h"
#include "layer/bytes.h"
#include "links/pending.h"
#include "windows/description_texts.h"
#include "windows/pending.h"
#include "windows/window_opening.h"
#include "windows/window_close.h"
#include "windows/process_runs.h"
#include "windows/project.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

// Instance-wide state of the opening.
struct State {
    // Set once the start reaches the first-window stage, or by FEN_bPremiereFenetre, and cleared
    // by FEN_vFermeRacine. While it is set, FEN_nDemarreProjet refuses a new project unless the
    // root has none and no top-level window is open.
    bool application_open = false;
    // True for a root made by FEN_bPremiereFenetre. Such a root may be replaced by a project's
    // root, and the end step closes it only when asked to through its mode.
    bool root_without_project = false;
    bool keep_analysis = false; // the opening flag that keeps a previous analysis
};
State st;

// The frame of the project-start step.
namespace cadre_depart {
constexpr std::size_t DepuisCommande = 0, Rappel = 2, Valeur = 6, Taille = 10;
}

// States of the project-start step.
constexpr std::uint16_t kCodeDebut = 0, kPremiereFenetre = 1, kCodeFin = 2, kTermine = 99;

// Only a start asked for by command reports through the status; other callers learn of the failure
// from the returned step answer.
void command_failed(bool from_command) {
    if (from_command) CMD_SetStatut("*E*");
}

// Runs a code object of the project as a process of the root; 2 with the run
// in `new_record`, or 0 when the project has no such code.
std::int16_t run_code(FENCONTEXTE* root, const char* name, std::uint16_t kind, std::uint32_t flags,
                      APPELDIFFERE* new_record, bool* found) {
    // The code is looked up in the open project's record, so the description must be open. `found`
    // tells a missing code object from one that ran to its end without suspending, which the
    // return value alone does not.
    void* code = FEN_pDescriptionObjet(name, nullptr, EXE_pGetProjet());
    if (found) *found = code != nullptr;
    if (!code) return 0;
    return FEN_nExecuteTraitement(root, nullptr, code, flags, kind, nullptr, 0, new_record);
}

bool top_level_window_open() {
    return ARBOR_pGetPremiereFenetre() != nullptr;
}

// Undoes a start that failed after the description was opened: the root and
// the description go, so that a later start begins from nothing.
void undo_start(FENCONTEXTE* root) {
    if (root) FEN_vFermeRacine(root);
    EXE_vFermeDescriptionProjet();
}

} // namespace

// Does the immediate part of a start (description, root, analysis) and leaves the code and the
// first window to FEN_nLancePremiereFenetre, prepared in `new_record`. The caller has to stack and
// run that record. An empty name asks for the end of the open project instead, and answers Fini
// when there is nothing to end.
std::int16_t FEN_nDemarreProjet(const char* name, win::BOOL from_command, void* callback, std::uint32_t value,
                                APPELDIFFERE* new_record) {
    FENCONTEXTE* root = ARBOR_pGetFenetreRacine();
    if (!name || !*name) {
        if (!root || !EXE_bProjetOuvert()) return pas::Fini;
        return FEN_nDebutProjetDiffere(root, 1, new_record);
    }
    BIBCONTEXTE* messages = EXE_pGetBibContexte();
    if (st.application_open) {
        if (!st.root_without_project) {
            MSG_bErreur(messages, 192);
            command_failed(from_command);
            return pas::Echec;
        }
        if (top_level_window_open()) {
            MSG_bErreur(messages, 45, name);
            command_failed(from_command);
            return pas::Echec;
        }
        // The projectless root has no windows left and gives way to the project's own; closing it
        // also clears both opening flags.
        if (root) FEN_vFermeRacine(root);
    }

    INFOPROJET info{};
    // Report is on, so the opener shows no message itself and the switch below words each failure
    // once.
    const int opened = EXE_bOuvreProjet(name, win::TRUE, &info);
    if (opened != ouvre_projet::Ouvert) {
        switch (opened) {
        case ouvre_projet::Absent: ERR_nErreurMessage(nullptr, 2, 20, name); break;
        case ouvre_projet::Invalide: ERR_nErreurMessage(nullptr, 2, 22, name); break;
        // The text names the program; the one already open is named.
        case ouvre_projet::DejaOuvert:
            ERR_nErreurMessage(nullptr, 2, 19,
                               EXE_pGetProjet() ? reinterpret_cast<const char*>(EXE_pGetProjet() + projet::Chemin) : "");
            break;
        case ouvre_projet::MauvaiseVersion: ERR_nErreurMessage(nullptr, 2, 21, name); break;
        default: ERR_nErreurMessage(nullptr, 2, 4); break;
        }
        command_failed(from_command);
        return pas::Echec;
    }

    root = FEN_pCree(FEN_pTable(), win::FALSE);
    if (!root) {
        // No root exists yet, so only the description has to be undone; from the next line on a
        // failure goes through undo_start.
        EXE_vFermeDescriptionProjet();
        command_failed(from_command);
        return pas::Echec;
    }
    ARBOR_SetFenetreRacine(root);
    if (!st.keep_analysis) ALIAS_vFermeAnalyse(nullptr);
    // An empty name or "<" means there is no analysis file to open, and the start goes on without
    // one.
    if (info.analysis[0] && std::strcmp(info.analysis, "<") != 0 && !ALIAS_bOuvreAnalyse(nullptr, &info)) {
        undo_start(root);
        command_failed(from_command);
        return pas::Echec;
    }
    // The frame carries the start's parameters across suspensions: 2 bytes for the command flag,
    // then 4 for the call-back and 4 for the value, 10 in all.
    std::uint8_t frame[cadre_depart::Taille] = {};
    bytes::put_u16(frame, cadre_depart::DepuisCommande, from_command ? 1 : 0);
    bytes::put_u32(frame, cadre_depart::Rappel, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback)));
    bytes::put_u32(frame, cadre_depart::Valeur, value);
    // The call-back is kept whole beside the frame's 32-bit copy.
    root->focus_callback = callback;
    root->focus_value = value;
    return FEN_nPrepareAppel(new_record, root, FEN_nLancePremiereFenetre, kCodeDebut, frame, cadre_depart::Taille, 0,
                             win::FALSE);
}

// Resumable: each stage stores the next state before it runs anything that may suspend, so a
// resumed call goes on with the following stage instead of repeating the one that waited. A stage
// that finishes at once breaks out of the switch and the loop enters the next directly. A failed
// sub-call arrives in `previous` and ends the start.
std::int16_t FEN_nLancePremiereFenetre(FENCONTEXTE* root, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                       std::int16_t previous) {
    const bool from_command = bytes::get_u16(record->frame, cadre_depart::DepuisCommande) != 0;
    if (previous == pas::Echec) {
        command_failed(from_command);
        return pas::Echec;
    }
    for (;;) {
        switch (record->state) {
        case kCodeDebut: {
            bool found = false;
            const std::int16_t run = run_code(root, "<PROGRAMME>.INP", kProcessusInitProjet, kOptionsInitProjet,
                                              new_record, &found);
            // Recorded before any return, since the end step reads it to decide whether the root's
            // code context has to be ended.
            root->init_code_part = found ? 1 : 0;
            record->state = kPremiereFenetre;
            if (run == pas::SousEtape) return run;
            if (run == pas::Echec) {
                command_failed(from_command);
                return run;
            }
            break;
        }
        case kPremiereFenetre: {
            // The start-up code may have asked to close or to end the program; the step then
            // finishes without the first window and without the closing code.
            if (FEN_bFermetureDemandee(root) || FEN_bFinProgramme(root)) return pas::Fini;
            std::uint16_t options = ouverture_projet::Options;
            if (from_command) options |= ouverture_projet::DepuisCommande;
            // Set before the window opens, so a project start asked for by that window's own code
            // is refused. During the start-up code the flag is still clear, and there the opener's
            // DejaOuvert answer does the refusing.
            st.application_open = true;
            record->state = kCodeFin;
            char first[projet::TailleTexte] = {};
            // Without a first window the loop goes straight to the closing code.
            if (!EXE_bGetNomProgramme(first, sizeof first)) break;
            std::uint8_t request[demande::Taille] = {};
            // The terminator is not copied; it comes from the zeroed request.
            std::memcpy(request + demande::Nom, first, std::strlen(first));
            bytes::put_u16(request, demande::Mot1, 0xFFFF);
            bytes::put_u16(request, demande::Mot2, 0xFFFF);
            bytes::put_u16(request, demande::Options, options);
            bytes::put_u32(request, demande::Valeur, bytes::get_u32(record->frame, cadre_depart::Valeur));
            bytes::put_u32(request, demande::Rappel, bytes::get_u32(record->frame, cadre_depart::Rappel));
            const std::int16_t opened = FEN_nOuvre(nullptr, request, nullptr, new_record, 0);
            if (opened == pas::Echec) command_failed(from_command);
            // An opening that suspends returns with the state already at kCodeFin, so the closing
            // code runs only after the opening's sub-steps are over. Any answer other than these
            // two reaches it in this same call.
            if (opened == pas::SousEtape || opened == pas::Echec) return opened;
            break;
        }
        case kCodeFin: {
            record->state = kTermine;
            // Once the program is ending the closing code is skipped; the loop then meets
            // kTermine, which has no case of its own, and answers Fini.
            if (FEN_bFinProgramme(root)) break;
            const std::int16_t run = run_code(root, "<PROGRAMME>.FEP", 0, 0, new_record, nullptr);
            if (run == pas::SousEtape) return run;
            if (run == pas::Echec) {
                command_failed(from_command);
                return run;
            }
            break;
        }
        default:
            return pas::Fini;
        }
    }
}

// `mode` travels in a two-byte frame. Nonzero makes the end step close the root even when it has
// no project; 0 leaves such a root open.
std::int16_t FEN_nDebutProjetDiffere(FENCONTEXTE* root, std::uint16_t mode, APPELDIFFERE* new_record) {
    std::uint8_t frame[2] = {};
    bytes::put_u16(frame, 0, mode);
    return FEN_nPrepareAppel(new_record, root, FEN_nEtapeFinProjet, 0, frame, sizeof frame, 0, win::FALSE);
}

std::int16_t FEN_nEtapeFinProjet(FENCONTEXTE* root, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                 std::int16_t) {
    if (record->state == 0) {
        // Each top-level window closes with its children; a close that has
        // nothing to run leaves the rest to the closing of the root.
        if (top_level_window_open()) {
            // State 0 is kept while a close suspends, so each resumption takes the next first
            // node. With two windows whose closes both suspend, the step returns twice and moves
            // on at its third call.
            const std::int16_t closing = ARBOR_nFermeFenetre(ARBOR_nGetPremierNoeud(), 0, win::TRUE, win::FALSE, 0,
                                                             new_record);
            if (closing == pas::SousEtape) return closing;
        }
        record->state = 1;
    }
    // Code run by the closes may have destroyed the root, so it is checked again before its fields
    // are read.
    if (!FEN_bEstValide(FEN_pTable(), root)) return pas::Fini;
    // Only a root whose start-up code was found has this context to end. The pointer is cleared at
    // once so that the closing of the root does not meet an ended context.
    if (root->init_code_part && root->code_context) {
        FEN_nGetModeAppelant(root->code_context, root, nullptr);
        root->code_context = nullptr;
    }
    const bool project_root = !st.root_without_project;
    if (project_root || bytes::get_u16(record->frame, 0)) {
        if (project_root) {
            EXE_vFinProjetAnalyse();
        }
        FEN_vFermeRacine(root);
    }
    return pas::Fini;
}

// Runs the end from code that is not itself a step: the record is prepared, marked as a step,
// stacked on the root and unwound here. Mode 1 closes the root whether or not it has a project.
void FEN_vFinProjetRacine(FENCONTEXTE* root) {
    APPELDIFFERE record{};
    if (FEN_nDebutProjetDiffere(root, 1, &record) != pas::SousEtape) return;
    record.kind = appel::Etape;
    if (FEN_bEmpileAppel(root, &record)) FEN_nDerouleAppels(root, win::TRUE);
}

// Can be called repeatedly: an existing root, with or without a project, is kept and answers TRUE.
// Otherwise a projectless root is made, which a later FEN_nDemarreProjet can replace.
win::BOOL FEN_bPremiereFenetre() {
    if (ARBOR_pGetFenetreRacine()) return win::TRUE;
    FENCONTEXTE* root = FEN_pCree(FEN_pTable(), win::FALSE);
    if (!root) {
        CMD_SetStatut("*E*");
        return win::FALSE;
    }
    ARBOR_SetFenetreRacine(root);
    st.application_open = true;
    st.root_without_project = true;
    CMD_SetStatut("");
    return win::TRUE;
}

void FEN_vFermeRacine(FENCONTEXTE* root) {
    // The validity test covers a root already destroyed elsewhere. The root pointer and the flags
    // are cleared in either case, so a null or dead root still leaves a state from which a start
    // can begin.
    if (root && FEN_bEstValide(FEN_pTable(), root)) FEN_nFermeUne(root);
    ARBOR_SetFenetreRacine(nullptr);
    st.application_open = false;
    st.root_without_project = false;
}

void FEN_vRazOuverture() {
    st = State{};
}

win::BOOL EXE_bPlusDeFenetre() {
    // With a project's root the answer is FALSE even when its last window has gone.
    return st.root_without_project && !top_level_window_open() ? win::TRUE : win::FALSE;
}

win::BOOL FEN_bApplicationOuverte() {
    return st.application_open ? win::TRUE : win::FALSE;
}

std::int32_t EXE_nCommandeVide() {
    return 0;
}

std::uint32_t OLEX_dwIdentite(std::uint32_t value) {
    return value;
}

// The body of EXE_Projet: the project started from the host, its steps run
// on the current window until they wait.
win::BOOL EXE_nLanceProjet(char* reply, void* focus_callback, std::uint32_t value, const char* project) {
    CMD_SetBufferRetour(reply);
    APPELDIFFERE record{};
    // An empty project name takes the ending route of FEN_nDemarreProjet. Only a prepared step
    // goes further, so an end with nothing to end also answers FALSE.
    if (FEN_nDemarreProjet(project, win::TRUE, focus_callback, value, &record) != pas::SousEtape)
        return win::FALSE;
    FENCONTEXTE* current = FEN_pGetCouranteValide(FEN_pTable());
    if (!current) return win::FALSE;
    record.kind = appel::Etape;
    if (!FEN_bEmpileAppel(current, &record)) return win::FALSE;
    // Only a failed step gives FALSE; a start still waiting on a sub-step counts as launched.
    return FEN_nDerouleAppels(current, win::FALSE) == pas::Echec ? win::FALSE : win::TRUE;
}

} // namespace qx
