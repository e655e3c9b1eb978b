// The images that fields show: the image-field record of image buttons
// (kind 13) and images (kind 15), which begins with the field's frame
// description, holds its image descriptor and keeps the drawing surface the
// language's drawing functions paint on; and the image descriptor of every
// field that shows one.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct IMAGEDESC;

// The drawing surface inside the image-field record, after the part copied
// from the description: the surface bitmap, its memory DC and the bitmap that
// DC held before (32-bit handles), then x, y, width and height of the field's
// inner rectangle (i16); all 0 until a surface is made.
namespace surface_image {
constexpr std::size_t Bitmap = 423, Dc = 427, AncienBitmap = 431, X = 435, Y = 437, Largeur = 439,
                      Hauteur = 441, Fin = 443;
}

// The image-field record of a field of kind 13 or 15; null for any other.
std::uint8_t* CHAMP_pGetDescImage(CHAMPOBJET* field);
// The image descriptor of a field that shows an image: inside a button's
// descriptor (kind 8), inside the image-field record (13, 15); null for any
// other kind.
IMAGEDESC* CHAMP_pGetZoneImage(CHAMPOBJET* field);

} // namespace qx
