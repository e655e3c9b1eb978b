// What other subsystems need of the language function library before it is
// built. The information box shows its text with the default title, as the
// library does when no next title is pending; web mode is never on.

#include "functions/pending.h"

#include "win/input.h"
#include "win/user.h"

namespace qx {

void QRSTD_vInitConvert() {}
void QRSTD_vFinConvert() {}

int QRBIB3_nBoiteInfo(const char* text) {
    win::MessageBoxA(win::GetActiveWindow(), text ? text : "", "Information", 64);
    return 3;
}

void QRBIB3_RazTitreSuivant() {}
win::BOOL WEB_bEnModeWeb() {
    return win::FALSE;
}

} // namespace qx
