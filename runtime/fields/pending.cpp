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
win::BOOL SAISIE_bInitEtatEdition() {
    return win::TRUE;
}
void SAISIE_LibereEtatEdition() {}
void EURO_vInitTable() {}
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
// Until the owner-drawn items and the property engine exist: nothing is
// drawn and no property request is handled.

namespace qx {
win::BOOL CHAMP_bDessineElement(void*) {
    return win::FALSE;
}
std::int16_t PROP_nTraiteChamp(CHAMPOBJET*, std::uint16_t, std::uint16_t) {
    return 4;
}
} // namespace qx

// ---- Field-kind window procedures ---------------------------------------------
// Until the field kinds' procedures are built, every message goes to the
// class's standard procedure: the controls behave as plain controls.

#include "fields/field_classes.h"
#include "fields/field_procedures.h"

namespace qx {
#define QX_STANDARD_PROCEDURE(name, row)                                                                    \
    win::LRESULT name(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {               \
        return CHAMP_lAppelleStandard(row, hwnd, msg, wparam, lparam);                                      \
    }
QX_STANDARD_PROCEDURE(lRUN_TraiteEdit, classe_champ::Edit)
QX_STANDARD_PROCEDURE(lRUN_TraiteStatic, classe_champ::Static)
QX_STANDARD_PROCEDURE(lRUN_TraiteBouton, classe_champ::Bouton)
QX_STANDARD_PROCEDURE(lRUN_TraiteAscenseur, classe_champ::Ascenseur)
QX_STANDARD_PROCEDURE(lRUN_TraiteSelecteur, classe_champ::Selecteur)
QX_STANDARD_PROCEDURE(lRUN_TraiteListe, classe_champ::Liste)
QX_STANDARD_PROCEDURE(lRUN_TraiteCombo, classe_champ::Combo)
QX_STANDARD_PROCEDURE(lRUN_TraiteEditTableau, classe_champ::EditTableau)
QX_STANDARD_PROCEDURE(LISTE_lTraiteListeDeroulante, classe_champ::ListeDeroulante)
QX_STANDARD_PROCEDURE(LISTE_lTraiteBoutonDeroulant, classe_champ::BoutonDeroulant)
QX_STANDARD_PROCEDURE(SPIN_lTraiteChamp, classe_champ::Spin)
QX_STANDARD_PROCEDURE(OMBRE_lTraiteChamp, classe_champ::Ombre)
#undef QX_STANDARD_PROCEDURE
win::LRESULT lRUN_TraiteEditCombo(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return CHAMP_lAppelleStandardEditCombo(hwnd, msg, wparam, lparam);
}
} // namespace qx

// ---- Image animation, kind layout templates -----------------------------------
// Until image fields and the kinds' descriptors are built: no image has an
// animation to start and no kind reads a layout template.

namespace qx {
win::BOOL CHAMP_bDemarreImage(win::HWND, CHAMPOBJET*) {
    return win::TRUE;
}
win::BOOL CHAMP_bLitGabarit(CHAMPOBJET*, GABARITCHAMP*, CHOIXGABARIT*) {
    return win::FALSE;
}
} // namespace qx

// ---- Field kinds with their own controls, euro fields, field classes ---------
// Until spins, sliders and soft shadows are built their creators make no
// field; until euro fields are built an edit stays a plain edit. Until the
// painted fields are built, the classes of message bars, icon bars and icon
// groups are registered with the default window procedure, so that these
// fields exist without drawing anything of their own.

#include "win/user.h"
#include "win/window.h"

namespace qx {
CHAMPOBJET* CHAMP_pCreeChamp29(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    return nullptr;
}
CHAMPOBJET* POTAR_pCreeChamp(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    return nullptr;
}
CHAMPOBJET* CHAMP_pCreeOmbreFloue(FENCONTEXTE*, POSCHAMP*, std::uint8_t*, const GABARITCHAMP*) {
    return nullptr;
}
void* EURO_pCreeChampEuro(win::HWND, const char*) {
    return nullptr;
}
win::BOOL FEN_bEnregistreClasse(win::HINSTANCE instance, std::int16_t class_index) {
    const char* name = CHAMP_pszNomClasse(class_index);
    if (!name[0]) return win::FALSE;
    win::WNDCLASSA existing{};
    if (win::GetClassInfoA(instance, name, &existing)) return win::TRUE;
    win::WNDCLASSA c{};
    c.lpfnWndProc = win::DefWindowProcA;
    c.hInstance = instance;
    c.lpszClassName = name;
    return win::RegisterClassA(&c) ? win::TRUE : win::FALSE;
}
void FEN_vLibereClasses(win::HINSTANCE instance) {
    for (std::int16_t row : {classe_champ::BarreMessage, classe_champ::BarreIcones, classe_champ::GroupeIcones})
        win::UnregisterClassA(CHAMP_pszNomClasse(row), instance);
}
} // namespace qx

// ---- Tab descriptors -------------------------------------------------------
// Until tab fields are built, a tab descriptor has no defaults beyond the
// cleared block.

namespace qx {
void ONGLET_InitDescripteur(std::uint8_t*) {}
} // namespace qx
