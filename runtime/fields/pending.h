// Members of the field engine that the instance start and end call before the
// engine is built (entries in pending.cpp).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

win::BOOL BULLE_bInit(win::HINSTANCE instance);
void BULLE_Termine();
void FEN_vInitClasses(win::HINSTANCE instance);
void FEN_vLibereClasses(win::HINSTANCE instance);
win::BOOL SAISIE_bInitEtatEdition();
void SAISIE_LibereEtatEdition();
void EURO_vInitTable();
win::BOOL OMBRE_bEnregistreClasse(win::HINSTANCE instance);
void OMBRE_bDesenregistreClasse(win::HINSTANCE instance);

struct CSpin {
    static win::BOOL bEnregistre(win::HINSTANCE instance);
    static void Desenregistre(win::HINSTANCE instance);
};
struct CPotar {
    static win::BOOL bEnregistre(win::HINSTANCE instance);
    static void Desenregistre(win::HINSTANCE instance);
};
struct CPotarRotatif {
    static win::BOOL bEnregistreClasse(win::HINSTANCE instance);
    static void bDesenregistreClasse(win::HINSTANCE instance);
};

} // namespace qx

// Field objects as the host's look-ups see them.
namespace qx {
struct CHAMPOBJET;
struct FENCONTEXTE;
// The field's control window; null for a null field.
win::HWND CHAMP_hGetHwnd(CHAMPOBJET* field);
// The field's object name ("name", or "name,index" in an array) into `out`
// (at least 64 bytes); answers `out`.
char* CHAMP_pszGetNomObjet(CHAMPOBJET* field, char* out);
} // namespace qx

// What the window engine asks of the field engine.
namespace qx {
// The owner-draw handler of fields; TRUE when it drew the item.
win::BOOL CHAMP_bDessineElement(void* draw_item);
// A property request applied to a field by its type: 3 done, 4 not handled.
std::int16_t PROP_nTraiteChamp(CHAMPOBJET* field, std::uint16_t code, std::uint16_t mode);
} // namespace qx

namespace qx {
struct GABARITCHAMP;
struct CHOIXGABARIT;
// 1 unless an image field's animation cannot start on its new control.
win::BOOL CHAMP_bDemarreImage(win::HWND control, CHAMPOBJET* field);
// The kind's caption layout template; FALSE for a kind without layout.
win::BOOL CHAMP_bLitGabarit(CHAMPOBJET* field, GABARITCHAMP* layout, CHOIXGABARIT* choice);
} // namespace qx

// Creators of the field kinds built with their own controls (spins,
// sliders, soft shadows), the euro field made on an edit control, and the
// registration of the runtime's own field classes.
namespace qx {
struct POSCHAMP;
CHAMPOBJET* CHAMP_pCreeChamp29(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                               const GABARITCHAMP* geometry);
CHAMPOBJET* POTAR_pCreeChamp(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                             const GABARITCHAMP* geometry);
CHAMPOBJET* CHAMP_pCreeOmbreFloue(FENCONTEXTE* window, POSCHAMP* position, std::uint8_t* description,
                                  const GABARITCHAMP* geometry);
void* EURO_pCreeChampEuro(win::HWND edit, const char* mask);
// Registers the class of a field class row (message bar, icon bar, icon
// group) once; TRUE when it is registered.
win::BOOL FEN_bEnregistreClasse(win::HINSTANCE instance, std::int16_t class_index);
} // namespace qx

namespace qx {
// Gives a cleared 176-byte tab descriptor its defaults.
void ONGLET_InitDescripteur(std::uint8_t* description);
} // namespace qx
