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

// ---- What the property engine asks of these fields ------------------------------
// Until their handlers are built, every request of tables, their columns,
// tab strips and trees goes to the generic handler; no table is bound to a
// data file.

#include "fields/field.h"
#include "fields/field_properties.h"
#include "fields/pending.h"

namespace qx {
QX_GENERIC_PROPERTIES(TABLE_nPropriete)
QX_GENERIC_PROPERTIES(TABLE_nProprieteColonneSaisie)
QX_GENERIC_PROPERTIES(TABLE_nProprieteColonneCombo)
QX_GENERIC_PROPERTIES(ONGLET_nTraitePropriete)
QX_GENERIC_PROPERTIES(ARBRE_nProprieteChamp)
win::BOOL TABLE_bLieeFichier(CHAMPOBJET*) {
    return win::FALSE;
}
} // namespace qx

// ---- Tab strips ---------------------------------------------------------------
// Until tab strips are built a tab field has no items: every item index is
// invalid and no field is placed on one.

#include "fields/field.h"
#include "win/input.h"

namespace qx {
std::uint8_t ONGLET_nGetEtat(const CHAMPOBJET* field) {
    return field ? field->state & 0x47 : 0;
}
std::uint8_t ONGLET_nGetEtatItem(const CHAMPOBJET*, int) {
    return 1;
}
int ONGLET_nChercheItemParNom(const CHAMPOBJET*, const CHAMPOBJET*) {
    return -1;
}
int ONGLET_nGetItemCourant(const CHAMPOBJET*) {
    return -1;
}
int ONGLET_nActiveItem(CHAMPOBJET*, int, std::uint32_t) {
    return 0;
}
CHAMPOBJET* ONGLET_pGetChampFocus(CHAMPOBJET* tab) {
    return tab;
}
void ONGLET_pDonneFocus(CHAMPOBJET* tab) {
    if (tab && tab->handle) win::SetFocus(tab->handle);
}
win::BOOL ONGLET_bItemSurvole(const CHAMPOBJET*) {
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
