// The window, list and table function library (library 3): its command
// entry and its name tables.
#pragma once

#include "functions/library_shared.h"
#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"
#include "win/types.h"

#include <cstdint>

extern "C" std::uintptr_t QRBIB3_bCommande(std::int16_t command, std::uintptr_t value, void* block);

namespace qx {

struct FENCONTEXTE;

// The handler of the rows without effect: every call is reported as a syntax
// not processed.
win::BOOL QRBIB3_bSansEffet(CADREAPPEL* frame);

// The arguments from number `first` to the last, each made text and followed
// by CR LF, joined into the call's result buffer (cut to its capacity, NUL
// terminated); null without arguments or when one cannot be made text.
char* QRBIB3_pszTexteArguments(CADREAPPEL* frame, int first);

// FinProgramme / EndProgram.
win::BOOL QRBIB3_FinProgramme(CADREAPPEL* frame);

// Closes a window for the code of the call: one unrelated to the calling
// window is closed with its children as a resumable call (status 10); the
// calling window or one of its ancestors gets its closing mark and WM_CLOSE
// (status 72, the running code ends). Answers the status to leave (0 when
// the closing ran to its end or did nothing).
std::uint16_t QRBIB3_nFermeFenetre(CADREAPPEL* frame, FENCONTEXTE* window);
// Ferme / Close.
win::BOOL QRBIB3_bFerme(CADREAPPEL* frame);

// The name tables (window_names.cpp). The variable records are bound by
// command 11.
extern const ENTREENOMS kQrbib3Fonctions[];
extern const CONSTANTE* const kQrbib3Constantes;
extern VARIABLEPRED kQrbib3Variables[];
extern const std::uint16_t kQrbib3NbFonctions, kQrbib3NbConstantes, kQrbib3NbVariables;
extern const LibraryTables kQrbib3Tables;

} // namespace qx

// The status bar: `Message` shows a text in the first cell of the calling
// window's bar; `Jauge` shows or updates its gauge (value, total, text,
// colours), or without arguments removes it.
namespace qx {
win::BOOL QRBIB3_bMessage(CADREAPPEL* frame);
win::BOOL QRBIB3_bJauge(CADREAPPEL* frame);
} // namespace qx

// The language timers: `Timer` and `TimerSys` create (or replace) a tick or a
// system timer, or without arguments answer the number of the running one;
// `FinTimer` and `FinTimerSys` end one.
namespace qx {
win::BOOL QRBIB3_bTimer(CADREAPPEL* frame);
win::BOOL QRBIB3_bTimerSys(CADREAPPEL* frame);
win::BOOL QRBIB3_bFinTimer(CADREAPPEL* frame);
win::BOOL QRBIB3_bFinTimerSys(CADREAPPEL* frame);
} // namespace qx

namespace qx {
// ChargeProcedure and DéchargeProcedure (module[, report]): procedure
// modules, the name upper-cased in place, reported unless the second
// argument is 0.
win::BOOL QRBIB3_bChargeProcedure(CADREAPPEL* frame);
win::BOOL QRBIB3_bDechargeProcedure(CADREAPPEL* frame);
} // namespace qx

// The opening functions: Ouvre, OuvreFille, OuvreSoeur and Utilise (the
// name argument's option characters, alias and numbers read), their common
// body, and MDIMenuFenêtre, MDIActive and MDIMère.
namespace qx {
struct FENCONTEXTE;
// Cuts the name of an open request in place: the first of each option
// character 1, 2 and 3 adds its option bit to the request's options (4 is
// only removed), "ALIAS=NAME" gives the alias, ",N,M" the two numbers (-1
// when absent).
void FEN_AnalyseDemandeOuverture(std::uint8_t* request);
win::BOOL QRBIB3_nOuvreFenetre(CADREAPPEL* frame, std::uint16_t kind, FENCONTEXTE** opened);
win::BOOL QRBIB3_bOuvre(CADREAPPEL* frame);
win::BOOL QRBIB3_bOuvreFille(CADREAPPEL* frame);
win::BOOL QRBIB3_bOuvreSoeur(CADREAPPEL* frame);
win::BOOL QRBIB3_bUtilise(CADREAPPEL* frame);
// ImageFenetre (window, file[, every pane]): the window rendered into bitmap
// files named from the file; the number written.
win::BOOL QRBIB3_bImageFenetre(CADREAPPEL* frame);
win::BOOL QRBIB3_bMDIMenuFenetre(CADREAPPEL* frame);
win::BOOL QRBIB3_bMDIActive(CADREAPPEL* frame);
win::BOOL QRBIB3_bMDIMere(CADREAPPEL* frame);
} // namespace qx
