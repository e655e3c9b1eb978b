// Reader of PCX images: the 128-byte header, run-length encoded scan lines
// of 1, 4, 8 and 24 bits per pixel in their plane layouts, and the 16-colour
// or closing 256-colour palette, into a loaded image (loaded_image.h). It
// reads through an image stream, so disk files, archive members and memory
// blocks are read alike; every size of the header is checked before use and
// the stream is closed in every case.
#pragma once

#include "drawing/image_stream.h"

#include <cstdint>

namespace qx {

// From a name (size -1) or a memory block of `size` bytes; load flag 1 reads
// the header and palette only. The record, or nullptr.
std::uint8_t* PCX_bLitImage(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size);

// The 256-colour palette closing a version 5 file: the byte 12 at 769 bytes
// before the end, then 768 bytes of red, green, blue triples.
win::BOOL PCX_bLitPalette256(FLUXIMAGE* stream, std::uint8_t out[768]);

// Converts one decoded line of `planes` planes of `bits` bits per pixel,
// each `plane_bytes` long, into `row_bytes` bytes of packed pixels of
// planes x bits bits (plane 0 the lowest bits of a pixel). FALSE for bits
// per plane other than 1, 2, 4 or 8, or a pixel wider than 8 bits.
win::BOOL PCX_bPlansVersPixels(std::uint32_t plane_bytes, std::uint32_t row_bytes, unsigned planes,
                               unsigned bits, const std::uint8_t* line, std::uint8_t* row);

} // namespace qx
