// What other subsystems need of the list, table and tree controls before they
// are built. Each entry answers as the absent case would: no tree class, no
// drag cursors, no item store.

#include "lists/pending.h"

namespace qx {

void LISTE_SetLimitesElement(int, int) {}
void LISTE_InitCompteur() {}
win::BOOL ARBRE_bEnregistreClasse(win::HINSTANCE) {
    return win::FALSE;
}
void ARBRE_vLibereClasse(win::HINSTANCE) {}
void TABLE_vInitCurseurs(win::HMODULE) {}
// No table field exists, so no header drag is ever under way.
void TABLE_vFinGlisse() {}

// No table field exists yet, so a table has no row.
win::BOOL TABLE_bLigneExiste(const CHAMPOBJET*, int) {
    return win::FALSE;
}
int TABLE_nGetLigneCourante(const CHAMPOBJET*) {
    return -1;
}
CHAMPOBJET* TABLE_pGetColonneCourante(const CHAMPOBJET*) {
    return nullptr;
}
win::BOOL TABLE_bSetLargeurColonnes(CHAMPOBJET*, int, int) {
    return win::FALSE;
}
win::BOOL CHAMP_bSetLibelleTable(CHAMPOBJET*, const char*) {
    return win::FALSE;
}

} // namespace qx

// ---- Tables, trees and item stores of the field factory ----------------------
// Until tables and trees are built their creators make no field; until item
// stores are built a list's own store is left empty.

namespace qx {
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

// ---- What the property engine asks of these fields ------------------------------
// Until their handlers are built, every request of tables, their columns
// and trees goes to the generic handler; no table is bound to a data file.

#include "fields/field.h"
#include "fields/field_properties.h"
#include "fields/pending.h"

namespace qx {
QX_GENERIC_PROPERTIES(TABLE_nPropriete)
QX_GENERIC_PROPERTIES(TABLE_nProprieteColonneSaisie)
QX_GENERIC_PROPERTIES(TABLE_nProprieteColonneCombo)
QX_GENERIC_PROPERTIES(ARBRE_nProprieteChamp)
win::BOOL TABLE_bLieeFichier(CHAMPOBJET*) {
    return win::FALSE;
}
} // namespace qx

// ---- A table under a point ------------------------------------------------------
// No table field exists yet, so no point lies in a table's rows.

namespace qx {
win::BOOL TABLE_bPointDansLignes(CHAMPOBJET*, win::POINT, int*, int*) {
    return win::FALSE;
}
} // namespace qx

// ---- A table's vertical scroll bar ---------------------------------------------
// No table field has a scroll bar until tables are built.

namespace qx {
win::HWND TABLE_hGetAscenseurVertical(const CHAMPOBJET*) {
    return 0;
}
} // namespace qx
