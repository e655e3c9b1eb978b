// Loaded-image records of the runtime's own readers (loaded_image.h).
#include "drawing/loaded_image.h"

#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"

namespace qx {

std::uint32_t BMP_nTailleEnteteEtPalette(unsigned bits) {
    if (bits > 24)
        return 0;
    return imagechargee::TailleTete + 4u * std::uint16_t(1u << bits);
}

unsigned BMP_nCouleurs(unsigned bits) {
    return bits <= 8 ? 1u << bits : 0u;
}

std::uint64_t BMP_nTailleLigne(std::uint32_t width, unsigned bits, unsigned planes) {
    if (bits > 8)
        bits = 24;
    std::uint64_t row = (std::uint64_t(planes) * bits * width + 7) / 8;
    return (row + 3) & ~std::uint64_t(3);
}

std::uint8_t* IMAGE_pAlloueChargee(unsigned bits) {
    std::uint32_t size = BMP_nTailleEnteteEtPalette(bits);
    if (!size)
        return nullptr;
    return static_cast<std::uint8_t*>(MEM_pAlloue(size, gmem::MoveableZero));
}

std::uint8_t* IMAGE_pBits(const std::uint8_t* record) {
    return record ? win::arena::ptr_as<std::uint8_t>(bytes::get_u32(record, imagechargee::Bits)) : nullptr;
}
std::uint8_t* IMAGE_pMasque(const std::uint8_t* record) {
    return record ? win::arena::ptr_as<std::uint8_t>(bytes::get_u32(record, imagechargee::Masque)) : nullptr;
}

void IMAGE_vLibereChargee(std::uint8_t* record) {
    if (!record)
        return;
    MEM_Libere(IMAGE_pBits(record));
    MEM_Libere(record);
}

} // namespace qx
