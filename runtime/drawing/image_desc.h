// The image descriptor that fields, buttons and windows hand to the drawing
// code: 322 packed bytes whose offsets are fixed because the image exports
// and the image library exchange them. Only the fields the frame painters
// read are named here.
#pragma once

#include <cstdint>

namespace qx {

struct IMAGEDESC {
    std::uint8_t b[322];
};
static_assert(sizeof(IMAGEDESC) == 322 && alignof(IMAGEDESC) == 1);

namespace imagedesc {
constexpr std::size_t Animation = 0;     // u16 flags, 0x4000 animated
constexpr std::size_t Genre = 29;        // u16 image kind
constexpr std::size_t Transparente = 45; // u32 transparent colour, 0xFFFFFFFF none
constexpr std::size_t Chargee = 314;     // u32 slot of the loaded image, 0 none
constexpr std::uint16_t GenreMetafichier = 6;
} // namespace imagedesc

} // namespace qx
