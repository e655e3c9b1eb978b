// The current windows: the window in input, the previous window and the last
// window deactivated; the activation messages of run-time windows turned into
// the events that take and lose the input, the steps that run those
// processes, and the focus given back to a window's field.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct FENCONTEXTE;

FENCONTEXTE* FEN_pGetFenetreEnSaisie();
void FEN_vSetFenetreEnSaisie(FENCONTEXTE* window);
FENCONTEXTE* FEN_pGetFenetrePrecedente();
void FEN_vSetFenetrePrecedente(FENCONTEXTE* window);
// The last window deactivated; null (and forgotten) once it is no longer a
// live window of the table.
FENCONTEXTE* FEN_pGetFenetreQuittee();
FENCONTEXTE* FEN_vSetFenetreQuittee(FENCONTEXTE* window);
void FEN_vInitCourants();
// Forgets a window object that goes away.
void FEN_vOublieCourants(const FENCONTEXTE* window);

// Makes the window's table index current; FALSE with message 268 (1000 +
// the caller's location code) when it is not a live window of the table.
win::BOOL FEN_bSetFenetreCourante(FENCONTEXTE* window, int location);

// WM_ACTIVATE and WM_MDIACTIVATE of a run-time window: state 0 inactive, 1
// active, 2 activated by a click; `other` the window on the other side.
// Answers the window the change was taken for.
FENCONTEXTE* FEN_pChangeActivation(FENCONTEXTE* window, int state, win::HWND other);
// Keeps the always-on-top windows above their siblings.
void FEN_vPremierPlanSoeurs(FENCONTEXTE* window, win::BOOL active);

// The steps of events 23 (takes the input: "PRF") and 29 (loses the input:
// "PEF"), filled into the new record; 3 without a window.
std::int16_t FEN_nLanceActivation(FENCONTEXTE* window, std::uint32_t argument, APPELDIFFERE* new_record);
std::int16_t FEN_nLanceDesactivation(FENCONTEXTE* window, std::uint32_t argument, APPELDIFFERE* new_record);

// Places the Windows focus on a control (or the window itself) of the window.
void FOCUS_vRestaure(FENCONTEXTE* window, win::HWND handle, win::BOOL activate);
// Gives the focus back to the window's target field, else to its menu
// object; FALSE when it has neither.
win::BOOL FOCUS_bRestaureChamp(FENCONTEXTE* window);
// An MDI child through its client's WM_MDIACTIVATE, any other window by
// SetFocus.
win::LRESULT FEN_nActiveFenetre(FENCONTEXTE* window);
// The next focus move of the current window does not call SetFocus.
void FEN_vMarquePremierChamp();

// The active MDI child of an MDI frame; null when it has none.
FENCONTEXTE* MDI_pEnfantActif(FENCONTEXTE* frame);
// Makes the owner of the current window the current window (a window that
// is not live reports message 268 with location 666).
void FEN_ActiveProprietaireCourante();

} // namespace qx
