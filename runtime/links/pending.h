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
// The OLE module's registration of a window (kind 1) or an OLE field (kind
// 24) as a drop target with its call-back; 0 when none was made.
std::uint32_t OLE_pRegisterWnd(int kind, win::HWND window, void* callback);
// The call-back that runs a drag-and-drop procedure for a drop event.
void* CHAMP_pGetProcDnD();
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

// The OLE layer's drop targets.
namespace qx {
// Registers a control window as a drop target; null when the OLE layer
// registers nothing.
void* OLE_pRegisterWnd(int kind, win::HWND control, void* callback, const char* window_name,
                       const char* field_name);
// Revokes a drag-and-drop registration made by OLE_pRegisterWnd.
void OLE_RevokeWnd(int kind, void* registration);
} // namespace qx

// Replies of the external command being run, for values read by property
// requests outside the language.
namespace qx {
struct CMDREPONSE;
void CMD_RenvoieDonnee(CMDREPONSE* reply, const char* text);
void CMD_RenvoieDonneeLongue(CMDREPONSE* reply, const char* text, int length);
void CMD_RenvoieValeur(CMDREPONSE* reply, const char* text, int value_type);
void CMD_RenvoieEntier(CMDREPONSE* reply, std::int16_t value);
// A number and a content text (a check box's "1" and "O").
void CMD_RenvoieNumeroContenu(CMDREPONSE* reply, const char* number, const char* content);
} // namespace qx
