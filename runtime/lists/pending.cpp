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

} // namespace qx

// ---- What the property engine asks of these fields ------------------------------
// Until their handlers are built, every request goes to the generic handler;
// no list is bound to a text data item, no table to a data file, and the
// fields on a tab strip and its items have their own states.

#include "fields/field.h"
#include "fields/field_properties.h"
#include "fields/pending.h"

namespace qx {
QX_GENERIC_PROPERTIES(LISTE_nProprieteListe)
QX_GENERIC_PROPERTIES(LISTE_nProprieteCombo)
QX_GENERIC_PROPERTIES(TABLE_nPropriete)
QX_GENERIC_PROPERTIES(TABLE_nProprieteColonneSaisie)
QX_GENERIC_PROPERTIES(TABLE_nProprieteColonneCombo)
QX_GENERIC_PROPERTIES(ONGLET_nTraitePropriete)
QX_GENERIC_PROPERTIES(ARBRE_nProprieteChamp)
win::BOOL LISTE_bValeurTexte(CHAMPOBJET*) {
    return win::FALSE;
}
win::BOOL TABLE_bLieeFichier(CHAMPOBJET*) {
    return win::FALSE;
}
std::uint8_t ONGLET_nEtatPlace(CHAMPOBJET*, CHAMPOBJET* field) {
    return field ? field->state & kMasqueEtat : 0;
}
std::uint8_t ONGLET_nEtatItem(CHAMPOBJET* tab, int) {
    return tab ? tab->state & kMasqueEtat : 0;
}
} // namespace qx
