// Members of the list, table and tree controls that the instance start and
// end call before they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

void LISTE_SetLimitesElement(int first, int second);
void LISTE_InitCompteur();
win::BOOL ARBRE_bEnregistreClasse(win::HINSTANCE instance);
void ARBRE_vLibereClasse(win::HINSTANCE instance);
void TABLE_vInitCurseurs(win::HMODULE runtime_module);
// Ends a column-header drag of a table (capture released, drag state cleared).
void TABLE_vFinGlisse();

} // namespace qx

// What the window engine asks of the tables before they are built.
namespace qx {
struct CHAMPOBJET;
// TRUE when the row exists in the table and its row source is idle.
win::BOOL TABLE_bLigneExiste(const CHAMPOBJET* table, int row);
// The table's current row from 0, -1 when it has none; the field of its
// current column, null when none.
int TABLE_nGetLigneCourante(const CHAMPOBJET* table);
CHAMPOBJET* TABLE_pGetColonneCourante(const CHAMPOBJET* table);
// Gives a table its caption.
win::BOOL CHAMP_bSetLibelleTable(CHAMPOBJET* table, const char* text);
// Sets the width in pixels of one column of a table.
win::BOOL TABLE_bSetLargeurColonnes(CHAMPOBJET* table, int column, int width);
} // namespace qx

// The tables and trees of the field factory.
namespace qx {
struct CHAMPOBJET;
struct FENCONTEXTE;
struct GABARITCHAMP;
struct POSCHAMP;
CHAMPOBJET* TABLE_pCreeChampTable(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                                  const GABARITCHAMP* geometry);
CHAMPOBJET* TABLE_bCreeTable(FENCONTEXTE* window, int option);
CHAMPOBJET* ARBRE_pCreeChamp(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                             const GABARITCHAMP* geometry);
// Prepares a list's or combo's own item store (mode 2); FALSE when its
// pools cannot be made.
win::BOOL LISTE_bInitStockage(CHAMPOBJET* field, std::uint8_t* store, int mode);
} // namespace qx

// What the property engine asks of the table and tree fields:
// their property handlers (answers of fields/field_properties.h), whether a
// table is bound to a data file.

namespace qx {
struct CHAMPOBJET;
struct REQPROPRIETE;
std::int16_t TABLE_nPropriete(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t TABLE_nProprieteColonneSaisie(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t TABLE_nProprieteColonneCombo(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
std::int16_t ARBRE_nProprieteChamp(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
win::BOOL TABLE_bLieeFichier(CHAMPOBJET* table);
} // namespace qx

// Whether a point of the window's client area lies in a table's rows: its
// row and column then.
namespace qx {
struct CHAMPOBJET;
win::BOOL TABLE_bPointDansLignes(CHAMPOBJET* table, win::POINT point, int* row, int* column);
} // namespace qx

// The vertical scroll bar of a table field; none until tables are built.
namespace qx {
struct CHAMPOBJET;
win::HWND TABLE_hGetAscenseurVertical(const CHAMPOBJET* table);
} // namespace qx
