// The clipboard helpers, until the platform layer has a clipboard: writing
// answers FALSE and reading finds nothing, as when the clipboard cannot be
// opened. This file leaves when the clipboard exists.
#include "foundation/system_utils.h"

namespace qx {

win::BOOL UTIL_bEcritPressePapiers(win::UINT, const void*, std::uint32_t) { return win::FALSE; }

void* UTIL_bLitPressePapiers(win::UINT, std::uint32_t* size) {
    if (size)
        *size = 0;
    return nullptr;
}

} // namespace qx
