// Bitmap objects: a small image that needs no image descriptor, a
// device-independent bitmap (header, colour table, bits) or a metafile, with
// its palette and an optional 1-bit mask; loaded from a name or block, or
// made from a bitmap handle, drawn in the seven display modes with a source
// rectangle and a background brush, and released. The object is 38 packed
// bytes that the callers of the exports allocate.
#pragma once

#include "win/gdi_types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct OBJETBITMAP {
    std::uint8_t b[38];
};
static_assert(sizeof(OBJETBITMAP) == 38 && alignof(OBJETBITMAP) == 1);

namespace objetbitmap {
constexpr std::size_t Genre = 4;             // u16 image kind, 0 from a bitmap handle, 6 metafile
constexpr std::size_t Bits = 6;              // u32 slot of the bits (global block)
constexpr std::size_t Palette = 10;          // u32 palette, 0 none
constexpr std::size_t ProfondeurMasque = 14; // u8 bits per pixel of the mask
constexpr std::size_t SourceMasque = 15;     // u8 0 none, 1 the image's own, 2 built from a colour
constexpr std::size_t Grise = 17;            // u8 non-zero: drawn embossed
constexpr std::size_t Handle = 18;           // u32 metafile, or an attached device-dependent bitmap
constexpr std::size_t BitsMasque = 22;       // u32 slot of the mask bits
constexpr std::size_t Entete = 26;           // u32 slot of the header block
constexpr std::size_t OrigineX = 30, OrigineY = 32; // i16 metafile origin
constexpr std::uint8_t MasquePropre = 1, MasqueCouleur = 2;
} // namespace objetbitmap

// Loads a name (size -1) or a memory block into the object, without
// messages; with a transparent colour other than -1 the pixels of that
// colour are masked. FALSE when it cannot be read.
win::BOOL BMX_bChargeObjet(const void* name_or_block, std::int32_t size, OBJETBITMAP* object,
                           win::COLORREF transparent);
// The object of a bitmap handle's pixels (1, 4, 8 or 24 bits), read through
// the palette (the default palette when 0).
win::BOOL BMX_bSetHandleObjet(OBJETBITMAP* object, win::HBITMAP bitmap, win::HPALETTE palette,
                              win::COLORREF transparent);
// Draws the object's source rectangle (null: all of it) into `destination`
// in a display mode, repainting `paint` (null: the destination) over the
// brush (0: none).
win::BOOL BMX_bDessineObjet(win::HDC dc, OBJETBITMAP* object, const win::RECT* destination, const win::RECT* paint,
                            const win::RECT* source, win::HBRUSH brush, int mode);
// Releases what the object holds; TRUE when every deletion succeeded. The
// object is left empty, so a second release does nothing.
win::BOOL BMX_bLibereObjet(OBJETBITMAP* object);

// The object's size; FALSE for an empty object.
win::BOOL BMX_bGetTaille(const OBJETBITMAP* object, int* width, int* height);
// A device-dependent bitmap of the object's pixels, owned by the caller; 0
// for metafiles.
win::HBITMAP BMX_hCreeBitmap(const OBJETBITMAP* object);
// 1-bit mask rows, set where the pixel has the colour (0x00RRGGBB); null for
// depths other than 1, 4, 8 and 24.
std::uint8_t* BMX_pMasqueCouleur(const OBJETBITMAP* object, std::uint32_t rgb);
// The header block of the object's mask: the image's header at the mask's
// depth, with a black and white table for 1 bit.
std::uint8_t* BMX_pEnteteMasque(const OBJETBITMAP* object);

} // namespace qx
