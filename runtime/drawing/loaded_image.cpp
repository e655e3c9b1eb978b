// Loaded-image records of the runtime's own readers (loaded_image.h).
#include "drawing/loaded_image.h"

#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"

namespace qx {

// Sizes, allocates, reads and frees a loaded image held as a record plus a separate block of pixel
// bits. The record is allocated by depth first and its bits slot filled later, so a record can be
// read or freed while that slot is still zero. The size and colour count of a depth come from the
// same power of two, which keeps the table within the record.
std::uint32_t BMP_nTailleEnteteEtPalette(unsigned bits) {
    if (bits > 24)
        return 0;
    return imagechargee::TailleTete + 4u * std::uint16_t(1u << bits);
}

unsigned BMP_nCouleurs(unsigned bits) {
    return bits <= 8 ? 1u << bits : 0u;
}

// A 24-bit row 5 pixels wide takes 120 bits, so 15 bytes, padded to 16.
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

void IMAGE_vLitInfo(const std::uint8_t* record, INFOIMAGE* out) {
    *out = INFOIMAGE{};
    const std::uint8_t* h = record + imagechargee::Entete;
    win::BITMAPINFOHEADER& b = out->header;
    b.biSize = 40;
    b.biWidth = bytes::get_i32(h, bih::Largeur);
    b.biHeight = bytes::get_i32(h, bih::Hauteur);
    b.biPlanes = bytes::get_u16(h, bih::Plans);
    b.biBitCount = bytes::get_u16(h, bih::Bits);
    b.biCompression = 0;
    b.biSizeImage = bytes::get_u32(h, bih::TailleImage);
    b.biXPelsPerMeter = bytes::get_i32(h, 24);
    b.biYPelsPerMeter = bytes::get_i32(h, 28);
    b.biClrUsed = b.biBitCount > 8 ? 0 : bytes::get_u32(h, bih::CouleursUtilisees);
    b.biClrImportant = 0;
    const unsigned n = BMP_nCouleurs(b.biBitCount);
    for (unsigned i = 0; i < n; ++i) {
        const std::uint8_t* e = record + imagechargee::Table + 4 * i;
        out->table[i] = win::RGBQUAD{e[0], e[1], e[2], 0};
    }
}

void IMAGE_vLibereChargee(std::uint8_t* record) {
    if (!record)
        return;
    // The bits address is read from the record, so the bits block goes first; the other order
    // would read freed memory.
    MEM_Libere(IMAGE_pBits(record));
    MEM_Libere(record);
}

} // namespace qx
