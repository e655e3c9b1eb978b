// The window procedure of the runtime's windows: the window object bound at
// WM_NCCREATE, the event hooks asked before and after the runtime's own
// handling, each message the runtime cares about routed to its handler, and
// the rest handed to the default procedure of the window's MDI role. Also the
// two registered messages of the runtime and the mouse wheel over tables.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// Private messages of run-time windows (WM_USER + n).
namespace msg_fenetre {
constexpr win::UINT Peinte = 1151, Couleurs = 1154, Iconise = 1191, AfficheSansActiver = 1192,
                    EstFenetreRuntime = 1531, SpinHaut = 1724, SpinBas = 1725, Potar = 1729, Zero = 2019,
                    NbEvenements = 2020, Nom = 2021, NbAppels = 2022;
}

// Bits of the state flags that the procedure reads.
namespace etat {
constexpr std::uint32_t DefilementTable = 0x04000000;
}

win::LRESULT lRUN_TraiteWindow(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);

// The default processing: by MDI role with an object (DefFrameProc with the
// frame's client, DefMDIChildProc, DefWindowProc); without one 0 for a dead
// handle, DefMDIChildProc under an MDI client, else DefWindowProc.
// WM_KILLFOCUS for a null or dead object answers 0 at once.
win::LRESULT RUN_lProcParDefaut(win::HWND hwnd, FENCONTEXTE* window, win::UINT msg, win::WPARAM wparam,
                                win::LPARAM lparam);

// TRUE when the window's parent is of the class "MDICLIENT".
win::BOOL RUN_bParentMdiClient(win::HWND hwnd);

// TRUE when the control belongs to a tree field (kind 28) of the window or,
// belonging to no field, carries the property "LBX_COBJ": such controls draw
// and command themselves.
win::BOOL RUN_bEstListeObjet(FENCONTEXTE* window, win::HWND control);

// The non-client mouse of windows shown inside the window editor; TRUE when
// the message is consumed. FALSE for every other window.
win::BOOL RUN_bSourisNonClient(FENCONTEXTE* window, win::UINT msg, win::WPARAM hit, win::LPARAM point);

// Start-up member: the test-mode number cleared and "MSWHEEL_ROLLMSG"
// registered; answers its number.
win::UINT EVT_nRegistreMsgRoulette();
// Registers "##TEST##" (the test mode of the external command interface).
win::UINT EVT_nRegistreMsgTest();
void EVT_vRazMsgTest();

// What the window procedure does on "##TEST##": the instance ended and the
// process with it (exit code 1, through the runtime's exit routine).
void RUN_vFinTest(FENCONTEXTE* window);

} // namespace qx
