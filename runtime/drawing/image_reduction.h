// The reduction of 8 and 24-bit images for 16-colour screens: when the
// dithering option is on, each pixel takes its place in the 8 x 8 pattern
// that the display paints for its colour with a solid brush, and the image
// becomes 4 bits of the 16 standard colours. Patterns are measured once a
// colour: per table entry of an 8-bit image, per 12-bit colour (in a cache of
// 800) for 24-bit images.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// The pattern of one colour: the 4-bit standard index of each pixel of the
// 8 x 8 cell, row-major, in both nibbles of its byte.
constexpr int kTailleMotif = 64;
constexpr int kMotifsCache = 800;

// The record to keep (it may move): the image reduced to 4 bits when the
// dithering option is on and it has 8 or 24 bits; otherwise as it was.
std::uint8_t* IMAGE_pReduit16Couleurs(std::uint8_t* record);

// The measuring surface (an 8 x 8 bitmap compatible with `dc`), made before
// patterns are measured and deleted after; with the 24-bit cache emptied.
win::BOOL IMAGE_vInitMotifs(win::HDC dc);
void IMAGE_vFinMotifs();
// Measures the pattern of a colour into `out` (64 bytes).
void IMAGE_vMotifCouleur(std::uint8_t* out, int red, int green, int blue);
// The cache slot of a colour's pattern (measured when new), and the pattern
// of a slot.
int IMAGE_nMotifCouleur(int red, int green, int blue);
const std::uint8_t* IMAGE_pMotif(int slot);
// The 256 patterns of an 8-bit image's colour table (RGBQUAD entries).
win::BOOL IMAGE_bMotifsPalette(win::HDC dc, const std::uint8_t* table, std::uint8_t* out);
// Bytes of a row: depths above 8 count as 24, rounded up to 4 bytes.
std::uint16_t IMAGE_nTailleLigneCourte(int width, int bits);

} // namespace qx
