// What other subsystems need of the external links and development tools
// before those are built. Each entry answers as the absent case would: no test
// mode, no debugger linked, nothing to stop at.

#include "links/debugger.h"

namespace qx {

namespace {
int debugger_request = 0;
}

// Never set by a link: none answers true to either question.
bool dbg_watching = false;
void DBG_vSurveille(bool watching) { dbg_watching = watching; }

win::BOOL EXE_bModeTest() {
    return win::FALSE;
}
int DBG_nDebutExecution() {
    debugger_request = 0;
    return 0;
}
win::BOOL DBG_bRazEtat() {
    debugger_request = 0;
    return win::TRUE;
}
void DBG_Termine() {}
int DBG_nSetActif(int flag) {
    int previous = debugger_request;
    debugger_request = flag;
    return previous;
}
// No debugger is linked, so it is never active, whatever the request flag.
bool DBG_bDemandeActive() {
    return false;
}
bool DBG_bGardePointsArret() {
    return false;
}
void DBG_TraiteArret(VMCONTEXTE*) {}
void DBG_ControleLigne(VMCONTEXTE*) {}
void DBG_DemandeArret() {}
void DBG_SignalePosition(VMCONTEXTE*, int) {}
void DBG_RetablitPointsArret(VMCONTEXTE*, const CodeBlock*) {}
void DBG_SupprimePointsArretDe(VMCONTEXTE*, const CodeBlock*) {}

} // namespace qx

// ---- Instance start and end --------------------------------------------------
// No OLE/ActiveX module is loaded, no DDE state is kept, no compiler is linked.

#include "links/pending.h"

namespace qx {

win::BOOL OLEX_bChargeDll(const char*) {
    return win::FALSE;
}
win::BOOL OLEX_bLibereDll() {
    return win::TRUE;
}
win::BOOL OLEX_bInit() {
    return win::FALSE;
}
void OLEX_vTermineConteneur() {}
std::uint32_t OLEX_pInit(win::HWND, win::HINSTANCE, const char*, const char*) {
    return 0;
}
void OLEX_vTermine(std::uint32_t) {}
win::BOOL OLEX_bChargeObjet(win::HWND, std::uint32_t, const char*, int) {
    return win::FALSE;
}
// No VBX host runs: no control is made, none is destroyed.
int VBX_nCree(win::HWND, const char*, const char*, const void*, int, int, int, int, const char*, win::HINSTANCE) {
    return 0;
}
win::BOOL VBX_bDetruit(win::HWND, win::HMODULE) {
    return win::FALSE;
}
void DDE_vInitEtat() {}
void DDE_vTermine() {}
void CPLX_Init() {}

} // namespace qx

// ---- External command interface --------------------------------------------
// Until the command interface exists: no command runs and no text is shown.

namespace qx {
void CMD_ExecuteTexte(char*) {}
std::uint32_t CMD_bCommandeStructuree(const char*, void*) {
    return 0;
}
void CMD_AffTexteLongC(const char*, const char*, std::uint16_t, std::uint32_t) {}
void CMD_AffTexteLongP(const unsigned char*, const char*, std::uint16_t, std::uint32_t) {}
} // namespace qx

// ---- Requests of the window engine -------------------------------------------
// Until the web mode, the external commands and the debugger link exist: not
// in web mode, no command waits for a status, no debugger to tell.

namespace qx {
win::BOOL WEB_bModeWeb() {
    return win::FALSE;
}
void CMD_vSetStatutRepos() {}
void CMD_SetStatut(const char*) {}
void DBG_EnvoieEtatRepos() {}
} // namespace qx

// ---- Drag and drop --------------------------------------------------------------
// Until the OLE layer is built nothing is registered.

namespace qx {
std::uint32_t OLE_pRegisterWnd(int, win::HWND, void*, const char*, const char*) {
    return 0;
}
void OLE_RevokeWnd(int, std::uint32_t) {}
void OLE_bSetCibleType(std::uint32_t, int) {}
void OLE_bSetSourceType(std::uint32_t, int) {}
} // namespace qx

// ---- Resizing a field --------------------------------------------------------------
// Until the window editor's handles exist, a field takes the size its mask
// lets it take, with no minimum size and its parts not spread again.

#include "fields/field.h"
#include "fields/field_geometry.h"

namespace qx {
win::BOOL EDI_bAppliqueDeplacement(CHAMPOBJET* f, int width, int height, std::uint8_t mask) {
    if (!f || !(mask & (0x04 | 0x10))) return win::TRUE;
    CHAMP_bDeplaceAvecLibelle(f, f->x, f->y, (mask & 0x04) ? width : f->width, (mask & 0x10) ? height : f->height);
    return win::TRUE;
}
// No window editor is connected: it consumes nothing.
win::BOOL EDI_bFiltreMessage(win::HWND, FENCONTEXTE*, CHAMPOBJET*, win::UINT, win::WPARAM, win::LPARAM) {
    return win::FALSE;
}
} // namespace qx
