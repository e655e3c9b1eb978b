// Reader of Windows metafiles, with or without the placeable header, into a
// loaded image (loaded_image.h) whose bits are the metafile from its 18-byte
// header on and whose header carries only the picture's logical size; the
// picture is played from those bits (WMF_bAffiche).
#pragma once

#include <cstdint>

namespace qx {

// Picture size of a metafile without the placeable header.
constexpr std::int32_t kLargeurMetafichier = 640, kHauteurMetafichier = 480;

// From a name (size -1) or a memory block of `size` bytes; load flag 1 reads
// the header only. `origin` receives the bounding box's top left corner
// ((0, 0) without the placeable header). The record, or nullptr.
std::uint8_t* WMF_pLitImage(const void* name_or_block, int mode, std::uint16_t flags, std::int32_t size,
                            std::int32_t origin[2]);

} // namespace qx
