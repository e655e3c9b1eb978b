// Creating a window's fields from the description records of the current
// description: tab fields first, table columns by their table, fields of
// deferred planes and hidden panes left for later; the creation parameters
// gathered from each field's common object.
#pragma once

#include "fields/field_parameters.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Offsets of a field description record.
namespace descchamp {
constexpr std::size_t Nom = 0, Genre = 31, Commun = 33, ObjetGenre = 35, MarqueColonne = 51, CreeColonne = 53,
                      Champ = 54, Hwnd = 62, X = 66, Y = 68, Largeur = 70, Hauteur = 72;
}
// Offsets of a field's common object.
namespace desccommun {
constexpr std::size_t Libelle = 0, Mot4 = 4, Etat = 6, Colonne = 8, Actif = 10, Raccourci = 11, Long13 = 13,
                      Plan = 17, Mots48 = 48, Mot50 = 50, Mot52 = 52, LibelleCourt = 54, Liaison = 56,
                      MotsLiaison = 58, Geometrie = 84, TexteUtilisateur = 108, LienOrdre1 = 139,
                      LienOrdre2 = 170, Volet = 201, OptionsSaisie = 74, Style = 301, Euro = 309,
                      SourceGlisser = 303, CibleGlisser = 304, Curseur = 313,
                      MenuContextuel = 315, Processus = 576;
}

// The field dispatcher the passes call: CHAMP_pCree unless replaced (null
// puts it back).
using CreateurChamp = CHAMPOBJET* (*)(FENCONTEXTE* window, std::int16_t x, std::int16_t y, std::int16_t width,
                                      std::int16_t height, std::int16_t type, void* description,
                                      const void* style, const void* parameters);
void FEN_vSetCreateurChamp(CreateurChamp create);

// Creates the fields of list positions first to last (1-based) of the
// current description.
win::BOOL FEN_bCreeChamps(int first, int last, win::BOOL no_refinement);
// Every field of the current description still to create.
int FEN_nCreeChampsDescription();

// TRUE when a field may be created under the deferred-plane switch.
win::BOOL FEN_bChampPlanCourant(const std::uint8_t* common);
// "TAB,PANE" for a tab-pane reference: the tab's name and its current pane
// (the tab name alone when no such tab field exists).
const char* FEN_pszVoletCourant(const char* reference);
} // namespace qx
