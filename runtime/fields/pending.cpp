// What other subsystems need of the field engine before it is built. Each
// entry answers as the engine's absent case would: no class registered, no
// shared buffers; nothing fails.

#include "fields/pending.h"

#include "fields/field.h"

namespace qx {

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

// ---- Property handlers of the field kinds ---------------------------------------
// Until their kinds' handlers are built, every request of spins, sliders and
// soft shadows goes to the generic handler. ActiveX fields: without the OLE
// layer no control answers codes 2 and 3.

#include "fields/field_properties.h"

namespace qx {
QX_GENERIC_PROPERTIES(SPIN_nTraitePropriete)
QX_GENERIC_PROPERTIES(POTAR_nTraitePropriete)
QX_GENERIC_PROPERTIES(OMBRE_nPropriete)
QX_GENERIC_PROPERTIES(OLEX_nProprieteOCX)
} // namespace qx

// ---- Field-kind window procedures ---------------------------------------------
// Until the procedures of table cell editors, combo columns,
// spins and soft shadows are built, their messages go to the class's standard
// procedure: those controls behave as plain controls.

#include "fields/field_classes.h"
#include "fields/field_procedures.h"

namespace qx {
#define QX_STANDARD_PROCEDURE(name, row)                                                                    \
    win::LRESULT name(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {               \
        return CHAMP_lAppelleStandard(row, hwnd, msg, wparam, lparam);                                      \
    }
QX_STANDARD_PROCEDURE(lRUN_TraiteEditTableau, classe_champ::EditTableau)
QX_STANDARD_PROCEDURE(LISTE_lTraiteListeDeroulante, classe_champ::ListeDeroulante)
QX_STANDARD_PROCEDURE(LISTE_lTraiteBoutonDeroulant, classe_champ::BoutonDeroulant)
QX_STANDARD_PROCEDURE(SPIN_lTraiteChamp, classe_champ::Spin)
QX_STANDARD_PROCEDURE(OMBRE_lTraiteChamp, classe_champ::Ombre)
#undef QX_STANDARD_PROCEDURE
} // namespace qx

// ---- Field kinds with their own controls -----------------------------------------
// Until spins, sliders and soft shadows are built their creators make no
// field.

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
} // namespace qx

// ---- What the window procedure asks of fields -----------------------------------------
// Until spin fields are built: nothing is handled.

namespace qx {
void SPIN_TraiteNotification(FENCONTEXTE*, win::UINT, win::WPARAM, win::LPARAM) {}
} // namespace qx
