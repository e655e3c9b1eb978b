// What other subsystems need of the window engine before it is built. Each
// entry answers as the engine's empty case would: no hook, no
// process running, no MDI frame, no analysis open.

#include "windows/pending.h"

#include "foundation/instance.h"
#include "fields/field.h"
#include "win/window.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"

#include <cstring>
#include <string>

namespace qx {

void FEN_vPurgeAppels() {}
void FEN_vSetCourante(FENCONTEXTE*) {}


void ALIAS_vFermeAnalyse(CMDCONTEXTE*) {}
win::BOOL ALIAS_bAnalyseOuverte() {
    return win::FALSE;
}

} // namespace qx


// ---- Parts of the engine behind window objects and the modal loop ------------------
// No process code or loaded description exists yet; no
// handler paints or sizes; the event runner has no process to
// run for an event, and a window has nothing to initialise.

namespace qx {
win::BOOL RUN_bPeint(FENCONTEXTE*) {
    return win::FALSE;
}
void RUN_vTaille(FENCONTEXTE*, win::WPARAM, win::LPARAM) {}
std::uint16_t CHAMP_nElementCourant(CHAMPOBJET* field) {
    return field ? field->current_element : kIndiceAbsent;
}
} // namespace qx

// ---- The slider fields' procedure --------------------------------------------
// Until it is built, messages go to the slider's standard procedure.

#include "win/window.h"
#include "fields/field_classes.h"

namespace qx {
win::LRESULT RUN_lTraiteChampPotar(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    return CHAMP_lAppelleStandard(classe_champ::Potar, hwnd, msg, wparam, lparam);
}
} // namespace qx

// ---- Opening a window ---------------------------------------------------------
// No code reports its window yet; no data file, analysis or table field
// exists.

namespace qx {
FENCONTEXTE* pstGetProcheContexte() {
    return nullptr;
}
win::BOOL ALIAS_bLieChampsFichier(FENCONTEXTE*) {
    return win::TRUE;
}
win::BOOL ALIAS_bOuvreAnalyseFenetre(FENCONTEXTE*) {
    return win::TRUE;
}
win::BOOL CHAMP_bLignesOccupees(CHAMPOBJET*) {
    return win::FALSE;
}
} // namespace qx


// ---- The window procedure's neighbours -----------------------------------------------
// Field objects carry no
// colour block, type descriptor or item store yet and no table or tab field
// can be hit: the handlers that read them leave the message to Windows.

#include "win/owner_draw.h"

namespace qx {
void RUN_vRafraichitCouleurs(FENCONTEXTE*) {}
// No slider field exists yet: no notification names one.
void RUN_vNotifPotar(FENCONTEXTE*, win::UINT, win::HWND, std::int32_t) {}
win::BOOL RUN_vSupprimeElement(win::DELETEITEMSTRUCT*, FENCONTEXTE*) {
    return win::TRUE;
}
int RUN_nCompareElements(win::COMPAREITEMSTRUCT*, FENCONTEXTE*) {
    return -2;
}
int RUN_nCaractereVersElement(CHAMPOBJET*, FENCONTEXTE*, std::uint16_t, std::uint16_t) {
    return -2;
}
win::LRESULT RUN_bRouletteSouris(FENCONTEXTE*, std::uint16_t, win::LPARAM) {
    return 0;
}
win::BOOL TABLE_bClic(FENCONTEXTE*, CHAMPOBJET*, int, int, win::BOOL) {
    return win::FALSE;
}
win::BOOL TABLE_bClicDroit(FENCONTEXTE*, win::POINT, CHAMPOBJET** target) {
    *target = nullptr;
    return win::TRUE;
}
} // namespace qx

