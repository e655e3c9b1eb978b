// What other subsystems need of the list, table and tree controls before they
// are built. Each entry answers as the absent case would: no tree class, no
// drag cursors, no item store.

#include "lists/pending.h"

namespace qx {

void LISTE_SetLimitesElement(int, int) {}
void LISTE_InitCompteur() {}
void CHAMP_InitSansEspace(win::BOOL) {}
win::BOOL ARBRE_bEnregistreClasse(win::HINSTANCE) {
    return win::FALSE;
}
void ARBRE_vLibereClasse(win::HINSTANCE) {}
void TABLE_vInitCurseurs(win::HMODULE) {}

} // namespace qx

// ---- Tab strips, tables, trees and item stores of the field factory ----------
// Until tab strips exist no field is on one (a named strip is not found);
// until tables and trees are built their creators make no field; until item
// stores are built a list's own store is left empty.

namespace qx {
int ONGLET_nVerifieNomItem(FENCONTEXTE*, const char* tab, const char*) {
    return tab && tab[0] ? 1 : 0;
}
CHAMPOBJET* ONGLET_pCreeChamp(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    return nullptr;
}
CHAMPOBJET* TABLE_pCreeChampTable(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    return nullptr;
}
CHAMPOBJET* TABLE_bCreeTable(FENCONTEXTE*, int) {
    return nullptr;
}
CHAMPOBJET* ARBRE_pCreeChamp(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    return nullptr;
}
win::BOOL LISTE_bInitStockage(CHAMPOBJET*, std::uint8_t*, int) {
    return win::TRUE;
}
} // namespace qx
