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

// ---- Library entries -----------------------------------------------------------
// Until their tables are built, the standard and the window libraries open
// with no context and describe themselves with no names.

#include "functions/standard_library.h"
#include "functions/window_library.h"
#include "language/library_protocol.h"

#include <cstring>

namespace {
std::uintptr_t describe_empty(std::int16_t command, void* block, std::uint16_t number, const char* trace) {
    using namespace qx;
    if (command == libcmd::Open)
        return 1;
    if (command == libcmd::Describe && block) {
        auto* slot = static_cast<LIBRAIRIE*>(block);
        slot->number = number;
        std::strncpy(slot->trace_file, trace, sizeof slot->trace_file - 1);
        slot->first_extension = 100;
        slot->last_extension = 102;
        return 1;
    }
    return command >= 1 && command <= 14 && command != libcmd::Describe ? 1 : 0;
}
} // namespace

extern "C" std::uintptr_t QRSTD_bCommande(std::int16_t command, std::uintptr_t, void* block) {
    return describe_empty(command, block, qx::libnum::Standard, "c:\\qrstd.txt");
}
extern "C" std::uintptr_t QRBIB3_bCommande(std::int16_t command, std::uintptr_t, void* block) {
    return describe_empty(command, block, qx::libnum::Window, "c:\\qlibib3.txt");
}
