// The handlers that the window procedure of run-time windows calls for single
// messages: creation, size and position, focus, painting, drop-down lists,
// settings, control notifications, clicks, the end of the session and the
// cursor. What happened becomes pending events of the window.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;
struct GRILLE;

// Event codes the handlers post.
namespace evt {
constexpr std::uint16_t ClicDroit = 1, DoubleClic = 3, Modifie = 20, ColonneActive = 22, MenuLigne = 36;
}

// Start-up member: the size handler's re-entrance flag cleared.
void RUN_vInitTaille();
void RUN_vFinTaille();

void RUN_vCreeFenetre(win::HWND hwnd, FENCONTEXTE* window);
// TRUE: the window procedure answers 0 (no default processing).
win::BOOL RUN_bTailleFenetre(FENCONTEXTE* window, win::WPARAM size_type);
void RUN_vDeplacementFenetre(win::HWND hwnd, FENCONTEXTE* window);
void RUN_vActivationFenetre(win::HWND hwnd, FENCONTEXTE* window, win::HWND losing, win::LPARAM lparam);
// TRUE when the window is not the active window (for an MDI child: not the
// active child of its frame).
win::BOOL RUN_bAutreFenetreActive(FENCONTEXTE* window);
// Paints into the device context given, else between BeginPaint and
// EndPaint; answers 0.
win::LRESULT RUN_bPeintFenetre(win::HWND hwnd, win::HDC dc, FENCONTEXTE* window);
// WM_CTLCOLOR* of a field's control: sets the DC's colours by the field's
// kind and answers its brush; 0 for a control that is no field. An edit
// without a background colour of its own takes the system window colour.
win::HBRUSH RUN_hCouleurControle(FENCONTEXTE* window, win::HWND control, win::HDC dc, win::UINT msg);
// Fills the one-pixel strips left of and above the control, in the field's
// window, with the colour.
void RUN_bDessineCadreCouleur(CHAMPOBJET* field, win::HWND control, win::COLORREF colour);
// The window editor's grid: a pixel at every step inside the rectangle.
void RUN_vDessineGrille(const GRILLE& grid, win::HDC dc, const win::RECT& r, win::COLORREF colour);
void RUN_vFermeListesDeroulantes(FENCONTEXTE* window, win::BOOL hide_editor);
// A settings change: the section name (lower-cased in place) "colors"
// refreshes the fields' colours.
void RUN_vChangementIni(FENCONTEXTE* window, char* section);

// WM_COMMAND: TRUE when handled.
win::BOOL RUN_bCommande(FENCONTEXTE* window, win::WPARAM wparam, win::LPARAM lparam);
win::BOOL RUN_bNotifListe(win::HWND control, CHAMPOBJET* field, std::uint16_t code);
win::BOOL RUN_bNotifCombo(win::HWND control, CHAMPOBJET* field, std::uint16_t code);
// A modifiable field marked modified with its event 20 posted anew.
void RUN_vSignaleModifie(CHAMPOBJET* field);

// Clicks; points are client coordinates of the window.
void RUN_vClicGauche(FENCONTEXTE* window, win::LPARAM point);
void RUN_vDoubleClic(FENCONTEXTE* window, win::LPARAM point);
void RUN_vClicDroit(FENCONTEXTE* window, win::POINT point);
void RUN_vRelacheBouton();
// The button code records the button held down (its field, or a bare
// control when field is null); the release of the left button lets it up.
void RUN_vSetBoutonEnfonce(CHAMPOBJET* field, win::HWND control);
// The table or tab field under the point when it takes the click; TRUE
// when a field was hit.
// The table or tab field under a client point (null: none), with the row
// and column of a table; a tab under the point that may be chosen is chosen.
CHAMPOBJET* RUN_pChampSousPoint(FENCONTEXTE* window, win::POINT point, int* row, int* column, win::BOOL flag);
win::BOOL RUN_bClicTable(FENCONTEXTE* window, win::POINT point, win::BOOL right);

// WM_QUERYENDSESSION: the answer to Windows; WM_ENDSESSION.
win::BOOL RUN_bFinSession(win::WPARAM wparam, win::LPARAM lparam);
void RUN_vSessionTerminee(win::WPARAM wparam, win::LPARAM lparam);

// WM_SETCURSOR at a screen point: TRUE when a cursor was set.
win::BOOL RUN_bCurseurFenetre(FENCONTEXTE* window, int x, int y);
win::BOOL RUN_bCurseurParDefaut(FENCONTEXTE* window);

// A scroll-bar field's WM_HSCROLL or WM_VSCROLL: the new value (clamped to
// the field's range) stored and shown; a change of a modifiable field runs
// its change process at once (its option 0x0002, outside the start) or
// posts event 20.
struct EXECONTEXTE;
void RUN_vDefilement(EXECONTEXTE* instance, CHAMPOBJET* field, win::WPARAM wparam, win::HWND control);

} // namespace qx
