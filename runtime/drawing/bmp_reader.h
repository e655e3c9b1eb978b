// Readers of device-independent bitmaps: Windows bitmap files (1, 4, 8 and
// 24 bits, run-length RLE8 and RLE4, 12-byte core and 36- or 40-byte info
// headers), OS/2 bitmap arrays (the first bitmap) and ICW images (the byte
// "I" followed by a mask bitmap and a picture bitmap). Each answers a loaded
// image (loaded_image.h) or nullptr; every size and offset of the file is
// checked before it is used, and the stream is closed in every case.
#pragma once

#include "drawing/image_stream.h"

#include <cstdint>

namespace qx {

// Load flag: the header and colour table only.
constexpr std::uint16_t kChargeEnteteSeule = 1;
// Widths and heights above this, or bits blocks above kTailleMaxBits bytes,
// are refused.
constexpr std::int32_t kCoteMaxImage = 32767;
constexpr std::uint64_t kTailleMaxBits = 256u << 20;

// The bytes of the bottom-up rows of an image, or 0 when its width or height
// is not within 1 to kCoteMaxImage, or the rows or their 32-bit device copy
// exceed kTailleMaxBits.
std::uint64_t BMP_nTailleBits(std::int32_t width, std::int32_t height, unsigned bits);

// From a name (size -1) or a memory block of `size` bytes.
std::uint8_t* BMP_nChargeFichier(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size);
std::uint8_t* BMP_nChargeTableauOS2(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size);
std::uint8_t* BMP_nChargeIcw(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size);

// Reads a bitmap file from the stream's position 0 (the mask variant: from
// position 1, two bitmaps, the first the mask).
std::uint8_t* BMP_nLitDib(FLUXIMAGE* stream, bool mask_variant, std::uint16_t flags);

// Decodes RLE8 (compression 1) or RLE4 (2) into bottom-up rows of `row`
// bytes; writes outside the width x height image are dropped. FALSE when the
// data ended before the end-of-bitmap code (the rows decoded stay).
win::BOOL BMP_bDecompresseRle(FLUXIMAGE* stream, std::uint8_t* bits, int compression, std::uint32_t row,
                              std::uint32_t width, std::uint32_t height);

} // namespace qx
