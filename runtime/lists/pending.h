// Members of the list, table and tree controls that the instance start and
// end call before they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

void LISTE_SetLimitesElement(int first, int second);
void LISTE_InitCompteur();
void CHAMP_InitSansEspace(win::BOOL on);
win::BOOL ARBRE_bEnregistreClasse(win::HINSTANCE instance);
void ARBRE_vLibereClasse(win::HINSTANCE instance);
void TABLE_vInitCurseurs(win::HMODULE runtime_module);

} // namespace qx

// The tab strips, tables and trees of the field factory.
namespace qx {
struct CHAMPOBJET;
struct FENCONTEXTE;
struct GABARITCHAMP;
struct POSCHAMP;
// Where a field is placed: 0 for an empty tab strip name; 1 when no tab
// strip of that name exists; 2 and 3 on another or the first item.
int ONGLET_nVerifieNomItem(FENCONTEXTE* window, const char* tab, const char* item);
CHAMPOBJET* ONGLET_pCreeChamp(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                              const GABARITCHAMP* geometry);
CHAMPOBJET* TABLE_pCreeChampTable(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                                  const GABARITCHAMP* geometry);
CHAMPOBJET* TABLE_bCreeTable(FENCONTEXTE* window, int option);
CHAMPOBJET* ARBRE_pCreeChamp(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                             const GABARITCHAMP* geometry);
// Prepares a list's or combo's own item store (mode 2); FALSE when its
// pools cannot be made.
win::BOOL LISTE_bInitStockage(CHAMPOBJET* field, std::uint8_t* store, int mode);
} // namespace qx
