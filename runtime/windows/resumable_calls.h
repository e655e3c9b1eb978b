// Resumable calls: operations that wait are step functions run from records
// on a window's call stack. The runner pops a record, calls its step and acts
// on the step's return code, so that a step calls another step without
// nesting host calls and a waiting operation keeps its state on the stack.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;
struct PILEAPPELS;
struct APPELDIFFERE;

// What a step answers.
namespace pas {
constexpr std::int16_t Rappel = 1,      // not finished, call me again
    SousEtape = 2,                       // call the sub-step in the new record, then come back
    Fini = 3,                            // finished
    Echec = 4,                           // failed, or the window went away
    Abandon = 5,                         // abort the run
    FiniFin = 6,                         // finished, tell the caller 6
    FiniCede = 7,                        // finished, and let the message loop run
    Remplace = 8;                        // replace me by the sub-step
}

// Kinds of record, and chaining modes of a record filled for a sub-call.
namespace appel {
constexpr std::uint16_t Etape = 0, Marque = 1, Retour = 2;
constexpr std::uint16_t Simple = 0, AvecMarque = 1, AvecRetour = 2;
}

// step(window, record being run, new record, previous result)
using ETAPE = std::int16_t (*)(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                               std::int16_t previous);

constexpr int kTailleCadreAppel = 26;
constexpr int kTailleAppel = 46;      // bytes a record counts for in the stack's limit
constexpr std::int16_t kCroissancePile = 20;

struct APPELDIFFERE {
    std::uint16_t kind; // a kind, or in a filled record its chaining mode
    ETAPE step;
    std::uint16_t state;
    std::uint8_t frame[kTailleCadreAppel];
    FENCONTEXTE* target;  // the window the record runs on (kind 2: the window to switch to)
    FENCONTEXTE* chained; // chaining mode 2: the window to come back to
    std::uint32_t argument;
};

// A stack of capacity 20 (window creation); FALSE when memory fails.
win::BOOL FEN_bCreePile(PILEAPPELS* stack);
// Frees the stack's records; the count becomes 0.
void FEN_vPurgeAppels(PILEAPPELS* stack);

// Fills a record for a sub-call; answers 2, or 4 (message 224) for a frame
// above 26 bytes.
std::int16_t FEN_nPrepareAppel(APPELDIFFERE* record, FENCONTEXTE* target, ETAPE step,
                               std::uint16_t state, const void* frame, int frame_length,
                               std::uint32_t argument, win::BOOL chain);
// 1 for modes 0 to 2, 0 for any other (stored all the same).
int FEN_vSetModeAppel(APPELDIFFERE* record, std::uint16_t mode, FENCONTEXTE* window);
// Pushes a copy; FALSE (message 231) when the stack cannot grow.
win::BOOL FEN_bEmpileAppel(FENCONTEXTE* window, const APPELDIFFERE* record);
win::BOOL FEN_bEmpileMarque(FENCONTEXTE* window);
win::BOOL FEN_bEmpileRetour(FENCONTEXTE* window, FENCONTEXTE* back);
// Pops the top record of the window, first replaced by another when it is
// not live; FALSE when there is no window or its stack is empty.
win::BOOL FEN_pFenetreAppel(FENCONTEXTE** window, APPELDIFFERE* out);
// Runs the stack; answers the last code.
std::int16_t FEN_nDerouleAppels(FENCONTEXTE* window, win::BOOL synchronous);
// Runs one filled record to completion under a stop mark; TRUE unless the
// run failed (4) or no window is left to make current.
win::BOOL FEN_nAppelleSynchrone(FENCONTEXTE* window, std::int16_t fill_result, win::BOOL mark,
                                APPELDIFFERE* record);
// Bit 0x800: calls suspended on the window.
void FEN_vSetIndicateurAppel(std::uint32_t* flags, win::BOOL on);
win::BOOL FEN_bGetIndicateurAppel(const FENCONTEXTE* window);

} // namespace qx
