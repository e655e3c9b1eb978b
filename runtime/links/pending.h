// Members of the external links that the instance start and end call before
// they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

win::BOOL OLEX_bChargeDll(const char* module_file);
win::BOOL OLEX_bLibereDll();
win::BOOL OLEX_bInit();
void OLEX_vTermineConteneur();
// An OLE context for a window (0 when the OLE layer gives none) and its end.
std::uint32_t OLEX_pInit(win::HWND window, win::HINSTANCE instance, const char* application,
                         const char* suffix);
void OLEX_vTermine(std::uint32_t context);
// Loads an OLE object from a file into an OLE field's window.
win::BOOL OLEX_bChargeObjet(win::HWND field_window, std::uint32_t context, const char* file, int option);
// Creates a field's VBX control through the VBX host; 0 when none is made.
int VBX_nCree(win::HWND field_window, const char* control_file, const char* control_name, const void* record,
              int x, int y, int width, int height, const char* text, win::HINSTANCE instance);
// Destroys a field's VBX control.
win::BOOL VBX_bDetruit(win::HWND field_window, win::HMODULE module);
void DDE_vInitEtat();
void DDE_vTermine();
void CPLX_Init();

} // namespace qx

// The external command interface: the bodies of the command exports.
namespace qx {
// Runs a command text; the text's buffer receives the replies.
void CMD_ExecuteTexte(char* text);
// Runs a command in a fresh command context with a structured reply.
std::uint32_t CMD_bCommandeStructuree(const char* command, void* reply_record);
// Shows a long text in a named field (the field name zero-terminated, or
// with a length byte first).
void CMD_AffTexteLongC(const char* field, const char* text, std::uint16_t length, std::uint32_t unused);
void CMD_AffTexteLongP(const unsigned char* field, const char* text, std::uint16_t length,
                       std::uint32_t unused);
} // namespace qx

// What the window engine asks of the external links.
namespace qx {
// TRUE in web mode.
win::BOOL WEB_bModeWeb();
// The external command status "*N*": the application is at rest in a loop.
void CMD_vSetStatutRepos();
// The external command status of the last operation ("" done, "*E*" failed).
void CMD_SetStatut(const char* status);
// Tells the debugger link that the run is at rest.
void DBG_EnvoieEtatRepos();
} // namespace qx

// The window editor's resize of a field through its handles.
namespace qx {
struct CHAMPOBJET;
// Resizes a field to a width (with handle bit 0x04 in the mask) and a height
// (with bit 0x10); FALSE when memory runs out.
win::BOOL EDI_bAppliqueDeplacement(CHAMPOBJET* field, int width, int height, std::uint8_t mask);
struct FENCONTEXTE;
// The editor's filter of a field's messages while the window is open in the
// window editor; TRUE when it consumed the message.
win::BOOL EDI_bFiltreMessage(win::HWND hwnd, FENCONTEXTE* window, CHAMPOBJET* field, win::UINT msg,
                             win::WPARAM wparam, win::LPARAM lparam);
} // namespace qx

// The OLE layer's drag and drop.
namespace qx {
// Registers a window (kind 1) or a field's control window (kind: the field's
// kind) for drag and drop with the runtime's call-back and the names the
// events carry (the window's registered name, the field's name; a window
// gives its name twice); 0 when nothing was registered.
std::uint32_t OLE_pRegisterWnd(int kind, win::HWND window, void* callback, const char* window_name,
                               const char* field_name);
// Revokes a registration made by OLE_pRegisterWnd.
void OLE_RevokeWnd(int kind, std::uint32_t registration);
// Switch a registration's drop target and drag source off (0) or on (1).
void OLE_bSetCibleType(std::uint32_t registration, int mode);
void OLE_bSetSourceType(std::uint32_t registration, int mode);
} // namespace qx

