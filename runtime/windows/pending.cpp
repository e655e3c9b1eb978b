// What other subsystems need of the window engine before it is built. Each
// entry answers as the engine's empty case would: no window open, no tree
// root, no timer, no registry, no analysis open.

#include "windows/pending.h"

#include "foundation/instance.h"

namespace qx {

win::BOOL FEN_bCreeRegistreHwnd() {
    return win::FALSE;
}
void FEN_vLibereRegistreHwnd() {}
void FEN_vSetRegistreHwnd() {}

win::BOOL FEN_bCreeTable(EXECONTEXTE* context, int) {
    return context ? win::TRUE : win::FALSE;
}
void FEN_vDetruitTable(EXECONTEXTE* context) {
    if (context) context->window_table = nullptr;
}
void FEN_vFermeToutes() {}

win::BOOL ARBOR_bInit(EXECONTEXTE* context) {
    if (!context) return win::FALSE;
    context->tree_capacity = 20;
    context->tree_counts[0] = context->tree_counts[1] = context->tree_counts[2] = 0;
    return win::TRUE;
}
void ARBOR_Termine(EXECONTEXTE*) {}
FENCONTEXTE* ARBOR_pGetFenetreRacine() {
    return nullptr;
}

win::BOOL EVT_bInitFile(int) {
    return win::TRUE;
}
void EVT_vLibereFile() {}
void EVT_nRegistreMsgRoulette() {}
void EVT_vRazMsgTest() {}
void RUN_vInitTaille() {}
void RUN_vFinTaille() {}
void FEN_vPurgeAppels() {}
void MDI_vRazEtat() {}
win::BOOL TIMER_bInit(win::HINSTANCE) {
    return win::TRUE;
}
void TIMER_Termine() {}
void EVT_vInit() {}
void EVT_vTermine() {}
win::BOOL MENU_bCreeMenuEdition() {
    return win::FALSE;
}
void MENU_vDetruitMenuEdition() {}
void MENU_vInitTable(BIBCONTEXTE*) {}
void FEN_vRazOuverture() {}
void FEN_vInitCourants() {}
void FEN_vSetCourante(FENCONTEXTE*) {}

FENCONTEXTE* FEN_pTrouveCle(TABLEFENETRES*, std::uint32_t) {
    return nullptr;
}
win::BOOL TIMER_bDebutFermetureAuto(win::BOOL) {
    return win::FALSE;
}
void TIMER_FinFermetureAuto() {}

void ALIAS_vFermeAnalyse(CMDCONTEXTE*) {}
win::BOOL ALIAS_bAnalyseOuverte() {
    return win::FALSE;
}
void FEN_vFinProjetRacine(FENCONTEXTE*) {}

} // namespace qx

// ---- Opening from the host ---------------------------------------------------
// Until the window engine opens projects and windows: nothing can be opened.

namespace qx {
win::BOOL EXE_nLanceProjet(char*, void*, std::uint32_t, const char*) {
    return win::FALSE;
}
win::BOOL EXE_nOuvreFenetre(char*, void*, std::uint32_t, win::HWND, win::BOOL, const char*) {
    return win::FALSE;
}
} // namespace qx

// ---- Windows and fields for the host's look-ups --------------------------------
// Until window objects exist: no window or field is found.

namespace qx {
const char* FEN_pszGetNomFenetre(FENCONTEXTE*) {
    return "";
}
win::HWND FEN_hGetHwnd(FENCONTEXTE*) {
    return 0;
}
CHAMPOBJET* FEN_pTrouveChampControle(win::HWND, FENCONTEXTE** window) {
    if (window) *window = nullptr;
    return nullptr;
}
CHAMPOBJET* ARBOR_pChercheChamp(const char*) {
    return nullptr;
}
FENCONTEXTE* ARBOR_pstGetContexteFromName(FENCONTEXTE*, const char*) {
    return nullptr;
}
// No process call record exists before the window engine's.
win::HWND process_window_handle(const void*) {
    return 0;
}
} // namespace qx
