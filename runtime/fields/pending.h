// Members of the field engine that the instance start and end call before the
// engine is built (entries in pending.cpp).
#pragma once

#include "win/types.h"

namespace qx {

win::BOOL BULLE_bInit(win::HINSTANCE instance);
void BULLE_Termine();
void FEN_vInitClasses(win::HINSTANCE instance);
void FEN_vLibereClasses(win::HINSTANCE instance);
win::BOOL CHAMP_bInitClasses(win::HINSTANCE instance, win::BOOL look_3d);
void CHAMP_vTermineClasses();
win::BOOL GST_bInitTampon();
void GST_LibereTampon();
win::BOOL SAISIE_bInitEtatEdition();
void SAISIE_LibereEtatEdition();
void EURO_vInitTable();
void MASQUE_vInitFormatsDate();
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
