// What the interpreter asks of the debugger link.
#pragma once

#include "win/types.h"

namespace qx {

class VMCONTEXTE;
struct CodeBlock;

// Non-zero when the application was started in test mode.
win::BOOL EXE_bModeTest();
// At the first run of the instance: clears the stop request, takes test mode
// as the debug flag and opens the link in test mode.
int DBG_nDebutExecution();
win::BOOL DBG_bRazEtat();
void DBG_Termine();
// Sets the debugger-request flag, answers its previous value.
int DBG_nSetActif(int flag);
// True while the debugger is active with a request set: the run loop then
// hands the context to DBG_TraiteArret before each opcode.
bool DBG_bDemandeActive();
// True when the debugger keeps breakpoints in the procedures it has seen.
bool DBG_bGardePointsArret();
// Set by the link whenever it may answer true to either question above (it
// becomes active with a request, or keeps breakpoints), cleared when neither
// holds. The interpreter's direct call and return read it instead of asking
// the link twice per call; when it is set they leave the call to the general
// path, which asks. Read by the library's own code only (no look-up
// through the global offset table); set through DBG_vSurveille.
[[gnu::visibility("hidden")]] extern bool dbg_watching;
inline bool DBG_bSurveille() { return dbg_watching; }
void DBG_vSurveille(bool watching);
void DBG_TraiteArret(VMCONTEXTE* ctx);
void DBG_ControleLigne(VMCONTEXTE* ctx);
void DBG_DemandeArret();
void DBG_SignalePosition(VMCONTEXTE* ctx, int line);
void DBG_RetablitPointsArret(VMCONTEXTE* ctx, const CodeBlock* block);
void DBG_SupprimePointsArretDe(VMCONTEXTE* ctx, const CodeBlock* block);

} // namespace qx
