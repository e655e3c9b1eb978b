// The window library's functions on whole windows: the window a call is
// about, the display state (normal, minimised, maximised) and the activity
// state (active, greyed, hidden, off the screen), the window's size and
// position, its title, the count of open windows, and the key answered to
// the external caller.
#pragma once

#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstddef>

namespace qx {

struct FENCONTEXTE;

// The window of the code that makes the call when it has a Windows
// window, else the window in input (null when none).
FENCONTEXTE* QRBIB3_pFenetreAppel(const CADREAPPEL* frame);
// The window argument n names (made text, upper-cased, kept in `buffer` of
// `size` bytes for the caller's message); an empty name is the calling
// window, else the current window; a window without a Windows window gives
// the window in input. Null when none.
FENCONTEXTE* QRBIB3_pGetContexteArgument(CADREAPPEL* frame, char* buffer, std::size_t size, int n);

// The display state: 0 normal, 1 minimised, 2 maximised. Setting it shows
// the window so (any other state changes nothing) and lets the pending
// messages through; TRUE when a state was applied.
int FEN_nGetEtatAffichage(const FENCONTEXTE* window);
win::BOOL FEN_bSetEtatAffichage(FENCONTEXTE* window, int state);

// The activity state: 0 active, 1 shown and greyed, 2 hidden, 16 moved off
// the screen (8 closes it). Answers 1 when applied, 0 for another state.
int FEN_nGetEtatActivite(const FENCONTEXTE* window);
int FEN_nChangeEtat(CADREAPPEL* frame, FENCONTEXTE* window, int state);

// Handlers of name table 3.
win::BOOL QRBIB3_bMaximise(CADREAPPEL* frame);
win::BOOL QRBIB3_bRestaure(CADREAPPEL* frame);
win::BOOL QRBIB3_bIconise(CADREAPPEL* frame);
win::BOOL QRBIB3_bFenTaille(CADREAPPEL* frame);
win::BOOL QRBIB3_bFenEtat(CADREAPPEL* frame);
// FenExtPosV ... FenIntLarg, told apart by their function number.
win::BOOL QRBIB3_bPositionFenetre(CADREAPPEL* frame);
win::BOOL QRBIB3_bTitreEnCours(CADREAPPEL* frame);
win::BOOL QRBIB3_bFenImageFond(CADREAPPEL* frame);
win::BOOL QRBIB3_bNombreFenetre(CADREAPPEL* frame);
win::BOOL QRBIB3_bFenEnCours(CADREAPPEL* frame);
win::BOOL QRBIB3_bFenPrecedente(CADREAPPEL* frame);
win::BOOL QRBIB3_bChampEnCours(CADREAPPEL* frame);
win::BOOL QRBIB3_bIndiceEnCours(CADREAPPEL* frame);
win::BOOL QRBIB3_bColonneEnCours(CADREAPPEL* frame);
win::BOOL QRBIB3_bChampSuivant(CADREAPPEL* frame);
win::BOOL QRBIB3_bIndiceSuivant(CADREAPPEL* frame);
win::BOOL QRBIB3_bRenvoieQXTouche(CADREAPPEL* frame);

} // namespace qx
