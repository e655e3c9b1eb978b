// Members of the list, table and tree controls that the instance start and
// end call before they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

namespace qx {

void LISTE_SetLimitesElement(int first, int second);
void LISTE_InitCompteur();
win::BOOL ARBRE_bEnregistreClasse(win::HINSTANCE instance);
void ARBRE_vLibereClasse(win::HINSTANCE instance);
void TABLE_vInitCurseurs(win::HMODULE runtime_module);

} // namespace qx

// What the property engine asks of the list, table, tab-strip and tree
// fields: their property handlers (answers of fields/field_properties.h),
// whether a list's value is read as its item text, whether a table is bound
// to a data file, and the state of a tab strip's items and of the fields on
// them.
#include <cstdint>

namespace qx {
struct CHAMPOBJET;
struct REQPROPRIETE;
std::int16_t LISTE_nProprieteListe(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t LISTE_nProprieteCombo(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t TABLE_nPropriete(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t TABLE_nProprieteColonneSaisie(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t TABLE_nProprieteColonneCombo(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t ONGLET_nTraitePropriete(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t ARBRE_nProprieteChamp(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
win::BOOL LISTE_bValeurTexte(CHAMPOBJET* field);
win::BOOL TABLE_bLieeFichier(CHAMPOBJET* table);
// State bits (mask 0x47) of a field placed on a tab strip, and of item n.
std::uint8_t ONGLET_nEtatPlace(CHAMPOBJET* tab, CHAMPOBJET* field);
std::uint8_t ONGLET_nEtatItem(CHAMPOBJET* tab, int item);
} // namespace qx
