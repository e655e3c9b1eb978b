// The window tree: every open window is a node under the window that opened
// it, with the name it is known by; the tree answers relations, finds
// windows by name, walks them, and carries modality (which windows a modal
// window disables, which window blocks the activation of another, which
// window to activate when one goes away).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct EXECONTEXTE;
struct FENCONTEXTE;

constexpr int kLongueurNomFenetre = 260;
// Bytes an element counts for in the tree's limit: the tree holds at most
// 220 nodes besides the root.
constexpr int kTailleElementArbre = 278;
constexpr int kTailleMaxArbre = 65540;

win::BOOL ARBOR_bInit(EXECONTEXTE* context);
void ARBOR_Termine(EXECONTEXTE* context);

// Registers the window under its registered name, below the parent (the
// root when the parent has no node); FALSE with message 149 (no node left)
// or 98 (the name is taken).
win::BOOL ARBOR_bAjouteFenetre(FENCONTEXTE* window, FENCONTEXTE* parent);
// Removes the window's node; nothing when it has none.
void ARBOR_RetireFenetre(FENCONTEXTE* window);
// Chooses the name a window of the description path will be registered
// under: the alias when one is given; the path's base name, or "A%05u" from
// the alias counter (written into the alias buffer, 261 bytes) when that name
// is taken. Answers 0.
int ARBOR_ChoisitNomFenetre(const char* path, char* alias);
// The base name of a description path: after its last '\' (else its first
// ':'), cut at its first '.', trailing blanks removed; at most 260 characters.
void ARBOR_vNomDeBase(const char* path, char* out);

void ARBOR_SetFenetreRacine(FENCONTEXTE* window);
FENCONTEXTE* ARBOR_pGetFenetreRacine();
void ARBOR_SetFenetreEnCours(FENCONTEXTE* window);
FENCONTEXTE* ARBOR_pGetFenetreEnCours();
int ARBOR_nGetNbFenetre();
int ARBOR_nGetNoeud(const FENCONTEXTE* window);
// The window of a node, its parent node, and its n-th child node (ring
// order, from 0); null or 0 when there is none.
FENCONTEXTE* ARBOR_pGetFenetreNoeud(int node);
int ARBOR_nGetNoeudParent(int node);
int ARBOR_nGetNoeudFils(int node, int n);
int ARBOR_nGetPremierNoeud();
FENCONTEXTE* ARBOR_pGetPremiereFenetre();
FENCONTEXTE* ARBOR_pGetFenetreFille(const FENCONTEXTE* window, int n);
int ARBOR_nCompteFilles(const FENCONTEXTE* window);
// Places the window and every window below it topmost or not by their
// always-on-top option bit; with show FALSE none stays topmost.
void ARBOR_AfficheFilles(FENCONTEXTE* window, win::BOOL show);
// A walk over every node that holds a window; 0 at the end.
FENCONTEXTE* ARBOR_pDebutParcours(int* index);
FENCONTEXTE* ARBOR_pSuiteParcours(int* index);
// The relation of node b to node a: 0 the same, 1 a is the root or b lies
// below a, 2 siblings, 3 b is an ancestor of a, 4 otherwise.
int ARBOR_nRelationFenetre(int a, int b);
// The live window of a name; with no name, the given window when it has a
// handle, else the current window of the table.
FENCONTEXTE* ARBOR_pstGetContexteFromName(FENCONTEXTE* window, const char* name);

// Modality.
void FEN_DesactiveAutres(FENCONTEXTE* window);
void FEN_vReactiveAutres(FENCONTEXTE* window);
int ARBOR_nChercheModale(int node, win::HWND excluded);
win::BOOL ARBOR_bFenetreActivable(win::HWND handle, FENCONTEXTE** blocking);
FENCONTEXTE* ARBOR_pGetFenetreAActiver(FENCONTEXTE* window);

} // namespace qx
