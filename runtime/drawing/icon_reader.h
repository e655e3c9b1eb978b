// The icon and cursor reader: the first image of an .ICO or .CUR file into a
// loaded image whose bits hold the colour (XOR) image followed by the AND
// mask, the mask pointer pointing at the mask. The directory test is also
// the icon test of kind detection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// The number of images, or -1 when the first bytes are no icon or cursor
// directory whose first entry the reader accepts.
int ICO_nTesteEntete(const std::uint8_t* head, std::size_t size);

// From a name (size -1) or a memory block of `size` bytes; nullptr on failure.
std::uint8_t* ICO_hLitImages(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size);

} // namespace qx
