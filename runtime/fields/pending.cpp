// What other subsystems need of the field engine before it is built. Each
// entry answers as the engine's absent case would: no class registered, no
// tooltip, no shared buffers; nothing fails.

#include "fields/pending.h"

#include "fields/field.h"

namespace qx {

win::BOOL BULLE_bInit(win::HINSTANCE) {
    return win::FALSE;
}
void BULLE_Termine() {}
void FEN_vInitClasses(win::HINSTANCE) {}
void FEN_vLibereClasses(win::HINSTANCE) {}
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
// Until field names are built: no field has a name.

namespace qx {
char* CHAMP_pszGetNomObjet(CHAMPOBJET*, char* out) {
    if (out) out[0] = 0;
    return out;
}
} // namespace qx

// ---- Requests of the window engine -------------------------------------------
// Until field kinds exist: nothing is drawn and no field can be created.

namespace qx {
CHAMPOBJET* CHAMP_pCree(FENCONTEXTE*, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                        void*, const void*, const void*) {
    return nullptr;
}
win::BOOL CHAMP_bDessineElement(void*) {
    return win::FALSE;
}
} // namespace qx

// ---- Property handlers of the field kinds ---------------------------------------
// Until a kind's own handler is built, every request goes to the generic
// handler.

#include "fields/field_properties.h"

namespace qx {
QX_GENERIC_PROPERTIES(PROP_nTraiteLibelle)
QX_GENERIC_PROPERTIES(PROP_nTraiteSaisie)
QX_GENERIC_PROPERTIES(PROP_nTraiteBouton)
QX_GENERIC_PROPERTIES(PROP_nTraiteAscenseur)
QX_GENERIC_PROPERTIES(PROP_nTraiteImage)
QX_GENERIC_PROPERTIES(PROP_nTraiteSelecteur)
QX_GENERIC_PROPERTIES(PROP_nTraiteInterrupteur)
QX_GENERIC_PROPERTIES(SPIN_nTraitePropriete)
QX_GENERIC_PROPERTIES(POTAR_nTraitePropriete)
QX_GENERIC_PROPERTIES(OMBRE_nPropriete)
// ActiveX fields: without the OLE layer no control answers codes 2 and 3.
QX_GENERIC_PROPERTIES(OLEX_nProprieteOCX)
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

// ---- Euro fields ----------------------------------------------------------------
// Until euro fields exist no window is a euro edit control.

namespace qx {
win::BOOL EURO_bEstChampEuro(win::HWND) {
    return win::FALSE;
}
} // namespace qx

// ---- Text requests and numeric display masks -----------------------------------
// Until the property engine is built, the value of a field is the text of its
// control, as an edit field without mask gives it; nothing is re-displayed.
// Until the numeric display masks are built, a number shows as it is, as it
// does through no mask.

#include "win/window.h"

#include <cstring>

namespace qx {
std::int16_t PROP_nTraiteTexte(CHAMPOBJET* field, std::uint16_t code, std::int16_t, char* buffer,
                               std::uint32_t capacity, std::uint32_t, APPELDIFFERE*) {
    if (!field) return 4;
    switch (code) {
    case 1:
        if (field->handle) win::SetWindowTextA(field->handle, buffer ? buffer : "");
        return 3;
    case 3:
    case 4:
        if (!buffer || !capacity) return 4;
        buffer[0] = 0;
        if (field->handle) win::GetWindowTextA(field->handle, buffer, static_cast<int>(capacity));
        return 3;
    case 37:
    case 38:
        return 3;
    default:
        return 4;
    }
}

int MASQUE_nFormateNumerique(const char*, const char* number, char* out, std::uint32_t size, win::BOOL,
                             win::BOOL) {
    if (!out || !size) return 0;
    const std::size_t n = number ? std::strlen(number) : 0;
    const std::size_t kept = n < size ? n : size - 1;
    if (kept) std::memcpy(out, number, kept);
    out[kept] = 0;
    return kept == n ? 1 : 0;
}
} // namespace qx

// ---- Tab descriptors -------------------------------------------------------
// Until tab fields are built, a tab descriptor has no defaults beyond the
// cleared block.

namespace qx {
void ONGLET_InitDescripteur(std::uint8_t*) {}
} // namespace qx
