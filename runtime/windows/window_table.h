// The table of open windows: creating window objects in its entries, finding
// them by handle and index, the current index, the window editor's grid,
// binding an existing window handle behind the pre-filter procedure, and the
// closing and destruction of a window object.
#pragma once

#include "windows/window.h"

namespace qx {

// The instance's table (the first word of its context); null before start-up.
TABLEFENETRES* FEN_pTable();

// Start-up and shut-down: the table of the context, capacity 20.
win::BOOL FEN_bCreeTable(EXECONTEXTE* context, int capacity);
void FEN_vDetruitTable(EXECONTEXTE* context);

// A new window object in the next free entry; current unless keep_current.
// Null when memory fails (nothing is left in the table then).
FENCONTEXTE* FEN_pCree(TABLEFENETRES* table, win::BOOL keep_current);
FENCONTEXTE* FEN_pTrouveCle(TABLEFENETRES* table, std::uint32_t key);
// TRUE when an entry holds exactly this object: the test of every stored
// window pointer that may be stale.
win::BOOL FEN_bEstValide(const TABLEFENETRES* table, const FENCONTEXTE* window);
// TRUE when the field is on the field ring of a live window, or one of its
// group or pane pseudo-fields.
win::BOOL FEN_bChampVivant(const CHAMPOBJET* field);
FENCONTEXTE* FEN_pGetFenetreCourante(TABLEFENETRES* table);
FENCONTEXTE* FEN_pGetCouranteValide(TABLEFENETRES* table);
int FEN_nGetIndexCourant(const TABLEFENETRES* table);
// Makes n current; answers the previous index, or -1 (message 268) when n is
// not below count.
int FEN_nSetIndexCourant(TABLEFENETRES* table, int n);
FENCONTEXTE* FEN_pGetParIndex(TABLEFENETRES* table, int n);
win::BOOL FEN_bIndexValide(const TABLEFENETRES* table, int n);
win::BOOL FEN_bRectangleParIndex(TABLEFENETRES* table, int n, win::RECT* out);
void FEN_vSetEntree(TABLEFENETRES* table, int n, std::uint32_t key);

// The editor's grid: {u16 shown, u16 option, i16 x, i16 y}; steps within 1..20.
struct GRILLE {
    std::uint16_t shown, option;
    std::int16_t x, y;
};
void FEN_vSetGrille(TABLEFENETRES* table, const GRILLE& grid);
void FEN_vGetGrille(const TABLEFENETRES* table, GRILLE* out);

// A window object for an existing handle, bound behind the pre-filter
// procedure; answers the index current before (the new one when none was),
// or -1 when it fails (nothing of it is left then).
int FEN_bInitFenetreWindows(TABLEFENETRES* table, win::HWND handle, std::uint16_t flags);
// The pre-filter procedure installed on bound windows.
win::LRESULT FEN_lPreFiltre(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);

// The closing sequence (normally from WM_NCDESTROY of the window).
int FEN_nFerme(FENCONTEXTE* window);
// Destroys the window's handle when it still is a window (the closing then
// runs from its WM_NCDESTROY), else closes at once; always TRUE.
win::BOOL FEN_nFermeUne(FENCONTEXTE* window);
// Closes every window of the table and empties it.
win::BOOL FEN_vFermeToutes(TABLEFENETRES* table);
// Frees the object and everything it owns.
win::BOOL FEN_vDetruit(TABLEFENETRES* table, FENCONTEXTE* window);

// Flags of a window object.
win::BOOL FEN_bModeEditeur(const FENCONTEXTE* window);
win::BOOL FEN_bEstEdition(const FENCONTEXTE* window);
win::BOOL FEN_bEstAffichable(const FENCONTEXTE* window);
void FEN_vSetFinProgramme(FENCONTEXTE* window);
win::BOOL FEN_bFinProgramme(const FENCONTEXTE* window);
win::BOOL FEN_bSetFermetureDemandee(FENCONTEXTE* window, win::BOOL on);
win::BOOL FEN_bFermetureDemandee(const FENCONTEXTE* window);
win::HWND FEN_hSetFils(FENCONTEXTE* window, win::HWND child);
win::HWND FEN_hGetFils(const FENCONTEXTE* window);
win::LRESULT FEN_lEnvoieMessageFils(FENCONTEXTE* window, win::UINT n, win::WPARAM wparam,
                                    win::LPARAM lparam);
void FEN_vSetParam(FENCONTEXTE* window, std::uint32_t value);
void FEN_hSetCurseur(FENCONTEXTE* window, win::HCURSOR cursor, win::BOOL shared);

// The field registered under a control window in the tables of controls of
// the open windows, with its window; null (and a null window) when none.
CHAMPOBJET* FEN_pTrouveChampControle(win::HWND control, FENCONTEXTE** window);
// The window's handle and registered name (for the host's look-ups).
win::HWND FEN_hGetHwnd(FENCONTEXTE* window);
const char* FEN_pszGetNomFenetre(FENCONTEXTE* window);

} // namespace qx
