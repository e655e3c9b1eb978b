// What other subsystems and the frame painters need of images before they
// are built. Each entry answers as the absent case would: the metafile
// reader reads nothing; no reduction to 16 colours.

#include "drawing/pending.h"

namespace qx {

std::uint8_t* WMF_pLitImage(const void*, int, std::uint16_t, std::int32_t, std::int32_t origin[2]) {
    if (origin)
        origin[0] = origin[1] = 0;
    return nullptr;
}
std::uint8_t* IMAGE_pReduit16Couleurs(std::uint8_t* record) {
    return record;
}

} // namespace qx
