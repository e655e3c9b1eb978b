// The loaded image: one global-memory block of 345 + 4 x 2^bits bytes (the
// header at 301, the colour table at 341) whose head points to the pixel
// bits, rows bottom-up as in a device-independent bitmap, in a second block.
// The image library returns blocks with the same head, so offsets are fixed.
#pragma once

#include "win/gdi_types.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qx {

namespace imagechargee {
constexpr std::size_t Bits = 2;        // u32 slot of the pixel bits
constexpr std::size_t Masque = 6;      // u32 slot of the mask bits, 0 none
constexpr std::size_t Compte = 10;     // i16 reference count
constexpr std::size_t Fenetre = 12;    // u32 window that shows it
constexpr std::size_t Bitmap = 16;     // u32 device-dependent bitmap
constexpr std::size_t Palette = 20;    // u32 palette, 0xFFFFFFFF none
constexpr std::size_t Nom = 24;        // 260 bytes, the source name
constexpr std::size_t Suivant = 285;   // u32 next in the list of loaded images
constexpr std::size_t Precedent = 289; // u32 previous
constexpr std::size_t Entete = 301;    // 40-byte BITMAPINFOHEADER, compression 0
constexpr std::size_t Table = 341;     // colour table (RGBQUAD)
constexpr std::size_t TailleTete = 345;
} // namespace imagechargee

// Offsets in a BITMAPINFOHEADER.
namespace bih {
constexpr std::size_t Taille = 0, Largeur = 4, Hauteur = 8, Plans = 12, Bits = 14, Compression = 16,
                      TailleImage = 20, CouleursUtilisees = 32;
}

// The record's size for a depth: 345 + 4 x 2^bits, 2^bits taken as a 16-bit
// value (so 24-bit images have no table). 0 for a depth above 24.
std::uint32_t BMP_nTailleEnteteEtPalette(unsigned bits);
// The entries of the colour table of a depth (0 above 8 bits).
unsigned BMP_nCouleurs(unsigned bits);
// Bytes per row: depths above 8 count as 24; ((planes x bits x width + 7) / 8)
// rounded up to a multiple of 4. Computed in 64 bits.
std::uint64_t BMP_nTailleLigne(std::uint32_t width, unsigned bits, unsigned planes);

// A zeroed record for a depth (the table sized by it), or nullptr.
std::uint8_t* IMAGE_pAlloueChargee(unsigned bits);
// The pixel and mask bits of a record (nullptr when not set).
std::uint8_t* IMAGE_pBits(const std::uint8_t* record);
std::uint8_t* IMAGE_pMasque(const std::uint8_t* record);
// Frees a record of the runtime's own readers and its bits block.
void IMAGE_vLibereChargee(std::uint8_t* record);

// A record under construction, freed unless released.
struct ChargeeEnConstruction {
    std::uint8_t* p = nullptr;
    ~ChargeeEnConstruction() { IMAGE_vLibereChargee(p); }
    std::uint8_t* release() { return std::exchange(p, nullptr); }
};

// The record's header and colour table, aligned for the GDI calls (the
// record keeps them at odd offsets). The table holds the entries of the
// header's depth (none above 8 bits); the header's colours-used count is
// cleared at 24 bits.
struct INFOIMAGE {
    win::BITMAPINFOHEADER header;
    win::RGBQUAD table[256];
    const win::BITMAPINFO* info() const { return reinterpret_cast<const win::BITMAPINFO*>(this); }
};
void IMAGE_vLitInfo(const std::uint8_t* record, INFOIMAGE* out);

} // namespace qx
