// What other subsystems need of the field engine before it is built. Each
// entry answers as the engine's absent case would: no class registered, no
// tooltip, no shared buffers; nothing fails.

#include "fields/pending.h"

namespace qx {

win::BOOL BULLE_bInit(win::HINSTANCE) {
    return win::FALSE;
}
void BULLE_Termine() {}
void FEN_vInitClasses(win::HINSTANCE) {}
void FEN_vLibereClasses(win::HINSTANCE) {}
win::BOOL CHAMP_bInitClasses(win::HINSTANCE, win::BOOL) {
    return win::TRUE;
}
void CHAMP_vTermineClasses() {}
win::BOOL GST_bInitTampon() {
    return win::FALSE;
}
void GST_LibereTampon() {}
win::BOOL SAISIE_bInitEtatEdition() {
    return win::TRUE;
}
void SAISIE_LibereEtatEdition() {}
void EURO_vInitTable() {}
void MASQUE_vInitFormatsDate() {}
win::BOOL OMBRE_bEnregistreClasse(win::HINSTANCE) {
    return win::FALSE;
}
void OMBRE_bDesenregistreClasse(win::HINSTANCE) {}
win::BOOL CSpin::bEnregistre(win::HINSTANCE) {
    return win::FALSE;
}
void CSpin::Desenregistre(win::HINSTANCE) {}
win::BOOL CPotar::bEnregistre(win::HINSTANCE) {
    return win::FALSE;
}
void CPotar::Desenregistre(win::HINSTANCE) {}
win::BOOL CPotarRotatif::bEnregistreClasse(win::HINSTANCE) {
    return win::FALSE;
}
void CPotarRotatif::bDesenregistreClasse(win::HINSTANCE) {}

} // namespace qx

// ---- Field objects of the look-ups -------------------------------------------
// Until field objects exist: no field has a window or a name.

namespace qx {
win::HWND CHAMP_hGetHwnd(CHAMPOBJET*) {
    return 0;
}
char* CHAMP_pszGetNomObjet(CHAMPOBJET*, char* out) {
    if (out) out[0] = 0;
    return out;
}
} // namespace qx

// ---- Requests of the window engine -------------------------------------------
// Until field kinds exist: nothing is drawn, no field can be created and no
// property request is handled.

namespace qx {
CHAMPOBJET* CHAMP_pCree(FENCONTEXTE*, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                        void*, const void*, const void*) {
    return nullptr;
}
win::BOOL CHAMP_bDessineElement(void*) {
    return win::FALSE;
}
std::int16_t PROP_nTraiteChamp(CHAMPOBJET*, std::uint16_t, std::uint16_t) {
    return 4;
}
} // namespace qx
