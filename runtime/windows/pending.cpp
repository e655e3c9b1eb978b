// What other subsystems need of the window engine before its own modules
// exist. Each entry answers as the window engine's absent or empty case
// would; an entry leaves this file when its module is built.

#include "windows/timers.h"
#include "windows/window_table.h"

namespace qx {

// ---- Table of open windows -------------------------------------------------
// Until the table exists: no instance table, no runtime window, nothing to close.

TABLEFENETRES* FEN_pGetTable() { return nullptr; }
FENCONTEXTE* FEN_pTrouveCle(TABLEFENETRES*, std::uint32_t) { return nullptr; }
void FEN_vFermeToutes(TABLEFENETRES*) {}

// ---- Automatic closing of message boxes ------------------------------------
// Until the timers exist: no closing timer is started.

win::BOOL TIMER_bDebutFermetureAuto(win::BOOL) { return win::FALSE; }
void TIMER_FinFermetureAuto() {}

} // namespace qx
