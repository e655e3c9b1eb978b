// What other subsystems and the frame painters need of images before they
// are built. Each entry answers as the absent case would: no reduction to
// 16 colours.

#include "drawing/pending.h"

namespace qx {

std::uint8_t* IMAGE_pReduit16Couleurs(std::uint8_t* record) {
    return record;
}

} // namespace qx

// ---- Images of fields ----------------------------------------------------------
// Until image fields show images, no picture is assigned to a field.

namespace qx {
win::BOOL IMAGE_bAffecteChamp(CHAMPOBJET*, const char*, std::uint32_t) {
    return win::FALSE;
}
} // namespace qx
