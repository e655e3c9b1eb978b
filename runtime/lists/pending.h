// Members of the list, table and tree controls that the instance start and
// end call before they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

namespace qx {

void LISTE_SetLimitesElement(int first, int second);
void LISTE_InitCompteur();
void CHAMP_InitSansEspace(win::BOOL on);
win::BOOL ARBRE_bEnregistreClasse(win::HINSTANCE instance);
void ARBRE_vLibereClasse(win::HINSTANCE instance);
void TABLE_vInitCurseurs(win::HMODULE runtime_module);

} // namespace qx

// What the window engine asks of the tables before they are built.
namespace qx {
// The window of a table's in-place cell editor; 0 when none.
win::HWND TABLE_hGetSaisie(void* table_descriptor);

} // namespace qx
