// Members of the window engine that the foundation calls before the engine is
// built. Their entries live in pending.cpp; each answers as the engine's own
// empty or absent case would, and leaves it when its module lands.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct EXECONTEXTE;
struct BIBCONTEXTE;
struct CMDCONTEXTE;
struct FENCONTEXTE;
struct TABLEFENETRES;

// Registry of window handles.
win::BOOL FEN_bCreeRegistreHwnd();
void FEN_vLibereRegistreHwnd();
void FEN_vSetRegistreHwnd();
// Table of open windows, into the context's first field.
win::BOOL FEN_bCreeTable(EXECONTEXTE* context, int capacity);
void FEN_vDetruitTable(EXECONTEXTE* context);
void FEN_vFermeToutes();
// Window tree.
win::BOOL ARBOR_bInit(EXECONTEXTE* context);
void ARBOR_Termine(EXECONTEXTE* context);
FENCONTEXTE* ARBOR_pGetFenetreRacine();
// Pending-event queue.
win::BOOL EVT_bInitFile(int nodes);
void EVT_vLibereFile();
// Window procedure: the mouse-wheel message and the test-mode message number.
void EVT_nRegistreMsgRoulette();
void EVT_vRazMsgTest();
// Window sizing.
void RUN_vInitTaille();
void RUN_vFinTaille();
// Resumable calls: ends the project's pending calls.
void FEN_vPurgeAppels();
void MDI_vRazEtat();
// Timers and the hidden timer window.
win::BOOL TIMER_bInit(win::HINSTANCE instance);
void TIMER_Termine();
// Event hooks and id registries.
void EVT_vInit();
void EVT_vTermine();
// Menus.
win::BOOL MENU_bCreeMenuEdition();
void MENU_vDetruitMenuEdition();
void MENU_vInitTable(BIBCONTEXTE* library_context);
// Opening and the current windows.
void FEN_vRazOuverture();
void FEN_vInitCourants();
void FEN_vSetCourante(FENCONTEXTE* window);
// The object of the first live entry of the table whose key is `key`; null
// for key 0 or none (the window engine's test of a runtime window).
FENCONTEXTE* FEN_pTrouveCle(TABLEFENETRES* table, std::uint32_t key);
// Automatic closing of message boxes: started before a box (`keep` for boxes
// with only an OK button, the only ones that close by themselves), stopped
// after it; TRUE when a closing timer runs.
win::BOOL TIMER_bDebutFermetureAuto(win::BOOL keep);
void TIMER_FinFermetureAuto();
// Closes the database engine's open analysis, when one is open.
void ALIAS_vFermeAnalyse(CMDCONTEXTE* command_context);
win::BOOL ALIAS_bAnalyseOuverte();
// The project end step pushed on the root window at the end of the instance.
void FEN_vFinProjetRacine(FENCONTEXTE* root);

} // namespace qx

// Opening from the host: the bodies of the project and window exports. Each
// answers TRUE unless the run it started failed.
namespace qx {
win::BOOL EXE_nLanceProjet(char* reply, void* focus_callback, std::uint32_t value, const char* project);
win::BOOL EXE_nOuvreFenetre(char* reply, void* focus_callback, std::uint32_t value, win::HWND parent,
                            win::BOOL no_stop_mark, const char* window);
} // namespace qx

// Windows and fields by handle and by name, for the host's look-ups.
namespace qx {
struct CHAMPOBJET;
// The window object's name and handle.
const char* FEN_pszGetNomFenetre(FENCONTEXTE* window);
win::HWND FEN_hGetHwnd(FENCONTEXTE* window);
// The field registered under a control window in the tables of controls of
// the open windows, with its window; null when none.
CHAMPOBJET* FEN_pTrouveChampControle(win::HWND control, FENCONTEXTE** window);
// Name resolution of the window tree: a field named from no current window
// ("WINDOW.FIELD" with its indexes), and a window by name.
CHAMPOBJET* ARBOR_pChercheChamp(const char* name);
FENCONTEXTE* ARBOR_pstGetContexteFromName(FENCONTEXTE* window, const char* name);
// The window handle of the window a process call record (APPELTRAITEMENT)
// acts on, for the frames of built-in calls; 0 without one.
win::HWND process_window_handle(const void* call_record);
} // namespace qx
