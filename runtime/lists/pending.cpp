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

// No table field exists yet: no cell editor.
win::HWND TABLE_hGetSaisie(void*) {
    return 0;
}

} // namespace qx
