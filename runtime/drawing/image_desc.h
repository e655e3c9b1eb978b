// The image descriptor that fields, buttons and windows hand to the drawing
// code: 322 packed bytes whose offsets are fixed because the image exports
// and the image library exchange them. Pointers in it are 32-bit slots of the
// low arena; bitmaps and windows are 32-bit handles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

struct IMAGEDESC {
    std::uint8_t b[322];
};
static_assert(sizeof(IMAGEDESC) == 322 && alignof(IMAGEDESC) == 1);

namespace imagedesc {
constexpr std::size_t Animation = 0;       // u16 flags, 0x4000 animated
constexpr std::size_t Delai = 2;           // i16 frame delay, milliseconds
constexpr std::size_t Encart = 4;          // u8 bit 0: each cell loses a pixel on every side
constexpr std::size_t Un5 = 5;             // u16 set to 1 on initialisation
constexpr std::size_t Lignes = 7;          // u16 rows of cells
constexpr std::size_t Colonnes = 9;        // u16 columns of cells
constexpr std::size_t Un11 = 11;           // u16 set to 1 on initialisation
constexpr std::size_t Mode = 13;           // u16 display mode 0 to 6
constexpr std::size_t Fenetre = 15;        // u32 window of the field that shows it
constexpr std::size_t Indice = 19;         // i16 current cell
constexpr std::size_t Timer = 21;          // u32 timer result of the animation
constexpr std::size_t TimerId = 25;        // u32 timer id
constexpr std::size_t Genre = 29;          // u16 image kind
constexpr std::size_t OrigineX = 31;       // i16 metafile window origin
constexpr std::size_t OrigineY = 33;       // i16
constexpr std::size_t Options = 35;        // u16 0x100 disabled, 0x200 transparent set, low bits load flags
constexpr std::size_t Largeur = 37;        // i32 image width
constexpr std::size_t Hauteur = 41;        // i32 image height
constexpr std::size_t Transparente = 45;   // u32 transparent colour, 0xFFFFFFFF none
constexpr std::size_t Masque = 49;         // u32 mask bitmap built from the colour
constexpr std::size_t Nom = 53;            // 260 bytes name, or u32 slot of a memory block
constexpr std::size_t Chargee = 314;       // u32 slot of the loaded image, 0 none
constexpr std::size_t LargeurCellule = 318; // i16
constexpr std::size_t HauteurCellule = 320; // i16
constexpr std::size_t TailleNom = 260;

constexpr std::uint16_t Anime = 0x4000;
constexpr std::uint16_t OptionGrisee = 0x100, OptionTransparente = 0x200;

// Image kinds.
constexpr std::int16_t GenreBmp = 0, GenrePcx = 1, GenreIcone = 2, GenreOs2 = 3, GenreAucune = 4,
                       GenreIcw = 5, GenreMetafichier = 6, GenreIllisible = -1;
} // namespace imagedesc

} // namespace qx
