// Process runs: the compiled code of a window's or a field's process run in
// an execution context of its own as a resumable call, its parent context
// found on the window and its owners, and an error that no handler took
// carried up to the suspended processes of the window and of its owners.
#pragma once

#include "win/types.h"

#include "language/values/value.h"
#include "windows/resumable_calls.h"

#include <cstdint>
#include <memory>

namespace qx {

class VMCONTEXTE;
class CErreurInfo;
struct CodeBlock;
struct CHAMPOBJET;
struct FENCONTEXTE;

// Process kinds that name no field slot but change how a run is made.
namespace traitement {
constexpr std::uint16_t Fermeture = 201, Programme = 210, Minuterie = 219;
}

// Bits of a run's call flags.
namespace appel_flags {
constexpr std::uint32_t CopieArguments = 0x01, Globaux = 0x02, Resultat = 0x80, ProgrammeFenetre = 0x100,
                        GardeContexte = 0x20;
}

// Ownership of a call record.
namespace propriete {
constexpr std::int16_t Etape = -2, Gestionnaire = -1, Vivant = 0, Termine = 1;
}

// The process call record.
struct APPELTRAITEMENT {
    const void* code;
    std::uint16_t flags;
    std::uint16_t kind;
    std::uint16_t status;
    void* object; // the field the process runs for, null for a window process
    FENCONTEXTE* window;
    VMCONTEXTE* context;
    std::uint32_t argument;
    APPELDIFFERE* new_record;
    CELLULEVM own_result;
    std::uint32_t method_object;
    std::int16_t ownership;
    // The loaded procedure the context runs (kept while its frames use it).
    std::unique_ptr<CodeBlock> block;
};

// Starts a process run: 2 with the run's step in the new record, 0 without
// code, 4 when the code cannot be loaded or no context can be made.
std::int16_t FEN_nExecuteTraitement(FENCONTEXTE* window, VMCONTEXTE* caller, void* code, std::uint32_t flags,
                                    std::uint16_t kind, void* object, std::uint32_t argument,
                                    APPELDIFFERE* new_record, CELLULEVM* result = nullptr,
                                    std::uint32_t method_object = 0);
// The process step.
std::int16_t FEN_nEtapeTraitement(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                  std::int16_t previous);
// Ends a context: the state of the context that survives, 0 when none does
// (its call record then freed), 32 while the run is ending.
std::int16_t FEN_nGetModeAppelant(void* context, FENCONTEXTE* window, APPELDIFFERE* record);
// Frees a call record its step owns (ownership -2), else forgets its context.
void FEN_vLibereAppel(APPELDIFFERE* record, APPELTRAITEMENT* call);
// The first pending program context of the window and its owners; null when none.
VMCONTEXTE* FEN_pGetContexteProprietaire(FENCONTEXTE* window);
// The window of a live context, through its call record; null otherwise.
FENCONTEXTE* FEN_pGetFenetreContexte(VMCONTEXTE* context);
// The field of a call record (null for a window process), its kind through
// the out parameter; the window of a call record; the handle of that window.
CHAMPOBJET* FEN_nGetInfoAppel(APPELTRAITEMENT* call, std::uint16_t* kind = nullptr);
FENCONTEXTE* FEN_pFenetreAppelTraitement(APPELTRAITEMENT* call);
win::HWND process_window_handle(const void* call_record);
// The record a running process's code fills for a sub-call it asks for (an
// opening); null when `call_record` is no live process record.
APPELDIFFERE* FEN_pNouvelAppel(const void* call_record);
// Ends the window's pending program context.
void FEN_vTermineCodeFenetre(FENCONTEXTE* window);
// The kind of a call record, 0 without one.
std::uint16_t FEN_nGetTypeAppel(const APPELTRAITEMENT* call);
// The call record of a process step's record; null for any other record.
APPELTRAITEMENT* FEN_pAppelDeRecord(const APPELDIFFERE* record);
// Starts the error propagation on a window (owner flag: the window is closed
// and its owner scanned): 2 with its step in the new record.
std::int16_t FEN_nLanceArretTraitements(FENCONTEXTE* window, APPELDIFFERE* new_record, win::BOOL owner,
                                        CErreurInfo* error);

} // namespace qx
