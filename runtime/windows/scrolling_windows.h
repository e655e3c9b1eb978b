// Scrolling windows: a window whose description says it scrolls its fields
// shows a horizontal and a vertical scroll bar when its design size passes
// its client area, and moves its top-level fields when it is scrolled.
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// A line of the scroll bars, in pixels.
constexpr int kLigneDefilement = 10;

// TRUE when the window scrolls its fields (aspect flag 0x0010).
win::BOOL FEN_bDefilante(const FENCONTEXTE* window);
// WS_HSCROLL | WS_VSCROLL for a scrolling window, else 0.
win::DWORD FEN_lStyleDefilement(FENCONTEXTE* window);
// Lays out both scroll bars (on WM_SIZE), under the instance's guard.
void FEN_vAfficheBarres(FENCONTEXTE* window);
// One bar (SB_HORZ, SB_VERT) for a design extent and a client extent; TRUE
// when the bar was shown or hidden.
win::BOOL FEN_bAjusteBarre(FENCONTEXTE* window, int bar, int design, int client);
// TRUE when the window has the bar (its WS_HSCROLL or WS_VSCROLL style).
win::BOOL FEN_bABarre(win::HWND handle, int bar);
// Scrolls the window for WM_HSCROLL or WM_VSCROLL of its own bars.
void FEN_vDefile(FENCONTEXTE* window, win::UINT msg, win::WPARAM wparam);
// Moves every top-level field by (dx, dy), then rebuilds the overlap lists.
void FEN_vDeplaceChamps(FENCONTEXTE* window, int dx, int dy);
// Moves a field's windows within their parent (a tab strip's with the fields
// placed on it), without redrawing them when they lie outside the client
// area.
void CHAMP_vDeplaceDansParent(CHAMPOBJET* field, int dx, int dy, win::BOOL outside);
// TRUE when the control's window rectangle misses the rectangle (screen
// coordinates).
win::BOOL FEN_bHorsZone(const win::RECT& area, win::HWND control);
// At creation: both bars hidden, the window resized to fit the screen.
void FEN_vRetailleAvecBarres(FENCONTEXTE* window);
// Hides (or shows again) the control of the window's current status-bar
// field.
void FEN_vMasqueBarreEtat(FENCONTEXTE* window, win::BOOL hide);

} // namespace qx
