// What other subsystems need of the language function library before it is
// built. The information box shows its text with the default title, as the
// library does when no next title is pending; web mode is never on.

#include "functions/pending.h"

#include "functions/standard_library.h"
#include "functions/window_library.h"

#include "win/input.h"
#include "win/user.h"

#include <cstring>
#include <string>

namespace qx {

int QRBIB3_nBoiteInfo(const char* text) {
    win::MessageBoxA(win::GetActiveWindow(), text ? text : "", "Information", 64);
    return 3;
}

namespace {
std::string next_title;
bool next_title_pending = false;
} // namespace

void QRBIB3_nSetTitreSuivant(const char* text) {
    next_title.assign(text ? text : "", text ? strnlen(text, 600) : 0);
    next_title_pending = true;
}
win::BOOL QRBIB3_bPrendTitreSuivant(char* buffer, std::size_t size) {
    if (!next_title_pending) return win::FALSE;
    if (buffer && size) {
        const std::size_t n = next_title.size() < size ? next_title.size() : size - 1;
        std::memcpy(buffer, next_title.data(), n);
        buffer[n] = 0;
    }
    QRBIB3_RazTitreSuivant();
    return win::TRUE;
}
void QRBIB3_RazTitreSuivant() {
    next_title.clear();
    next_title_pending = false;
}
win::BOOL WEB_bEnModeWeb() {
    return win::FALSE;
}

// ---- Rows not built yet ----------------------------------------------------------
// Standard library: the DDE functions, the file functions (numbered files,
// names, directories, disks, listing, file dialog), the drawing functions,
// OLE, VBX, the INI functions, ChargeQXL/DéchargeQXL, drag and drop, the
// binary blocks, the trace functions and the other functions (AppelExt,
// RecupChzDansChQL, Nation, Compile, ChargeErreur,
// MessTraduit, WHelp, the DLL calls, SendMessage, PostMessage,
// VersionWindows, iDonneIdentifiant), ObjetActif.
win::BOOL QRSTD_bNonDisponible(CADREAPPEL* frame) {
    return QRLIB_bNonDisponible(frame, kQrstdTables);
}

// Window library: its constant rows are not described yet, so that its table
// of constants is empty.
const CONSTANTE* const kQrbib3Constantes = nullptr;
const std::uint16_t kQrbib3NbConstantes = 0;

// Window library: the rows whose functions are not built.
win::BOOL QRBIB3_bNonDisponible(CADREAPPEL* frame) {
    return QRLIB_bNonDisponible(frame, kQrbib3Tables);
}

} // namespace qx

// ---- Drop call-back --------------------------------------------------------------
// Until the drag-and-drop procedures are built a drop runs nothing.

namespace qx {
win::BOOL CHAMP_vSetProcDnD(CHAMPOBJET*, std::uint16_t) {
    return win::FALSE;
}
} // namespace qx

