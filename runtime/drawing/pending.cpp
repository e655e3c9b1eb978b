// What other subsystems and the frame painters need of images before they
// are built. Each entry answers as the absent case would: no reduction to
// 16 colours.

#include "drawing/pending.h"

namespace qx {

std::uint8_t* IMAGE_pReduit16Couleurs(std::uint8_t* record) {
    return record;
}

} // namespace qx
