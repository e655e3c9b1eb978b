// Image descriptors and the images they load: kind detection from the first
// bytes, dispatch to the format readers or the image library, the palette
// and device-dependent bitmap of each loaded image, reference counts, the
// global list of loaded images, release, and the screen capabilities
// measured at the images' start-up.
#pragma once

#include "drawing/image_desc.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// Load flags.
namespace charge {
constexpr std::uint16_t EnteteSeule = 1; // header and colour table only
constexpr std::uint16_t SansMessage = 2; // no message boxes while reading a file or member
constexpr std::uint16_t Reduction = 4;   // the reduction to 16 colours is allowed
constexpr std::uint16_t Descripteur = 40; // set by the descriptor loaders (8 | 32)
} // namespace charge

// ---- Start and end -----------------------------------------------------------

// Keeps the instance value for the image library, measures the screen, makes
// the identity palette on a 256-colour palette device and the list head.
win::BOOL IMAGE_bInitPalette(win::HINSTANCE instance);
void IMAGE_vFinPalette();

// Screen capabilities measured at start-up.
struct ECRANIMAGES {
    bool palette_device = false;
    int free_entries = 0;
    bool large_fonts = false;
    std::uint32_t colours = 0;
};
const ECRANIMAGES& IMAGE_Ecran();
win::BOOL GDI_bGrandesPolices();
// The identity palette (0 when the screen has none).
win::HPALETTE IMAGE_hPaletteIdentite();

// ---- Kinds -------------------------------------------------------------------

// The kind of a name (size -1; upper-cased in place) or of a memory block of
// `size` bytes: 0 to 6 (imagedesc::Genre*), an image library kind, or -1.
int IMAGE_nTypeImage(void* name_or_block, int mode, std::int32_t size);
// PCX test on the first bytes: byte 0 is 10 and byte 2 is 1.
win::BOOL PCX_bEstPcx(const std::uint8_t* head);
// Offset of a metafile header in the first `count` bytes of a file of
// `total` bytes, or -1.
int WMF_nTrouveEntete(const std::uint8_t* bytes, int count, std::int32_t total);

// ---- Descriptors -------------------------------------------------------------

// Zeroes the descriptor (keeping the field window while it is one), detects
// the kind, sets the defaults and keeps the name (size -1) or the block.
void IMAGE_vInit(IMAGEDESC* image, const void* name_or_block, int mode, std::int32_t size);
// A new loaded image, or nullptr; origin receives the metafile origin.
std::uint8_t* IMAGE_pLitImage(const void* name_or_block, int kind, int mode, std::uint16_t flags,
                              std::int32_t size, std::int32_t origin[2], IMAGEDESC* image);
win::BOOL IMAGE_bCreeImage(IMAGEDESC* image, int mode, std::uint16_t flags, std::int32_t size);
win::BOOL IMAGE_bCharge(IMAGEDESC* image, int mode, win::BOOL without_reduction, std::int32_t size);
win::BOOL IMAGE_bRecharge(win::HWND window, IMAGEDESC* image, const void* name_or_block, int mode,
                          std::int32_t size);
void IMAGE_vLibere(IMAGEDESC* image);
void IMAGE_vLibereDonnees(int kind, std::uint8_t* record, std::uint8_t* bits);
// Cell size from the image size, rows, columns and inset.
void IMAGE_vTailleCellule(IMAGEDESC* image);

void IMAGE_vNoteFenetreImage(IMAGEDESC* image, win::HWND window);
void IMAGE_vSetCouleurTransparente(IMAGEDESC* image, win::COLORREF colour);
win::BOOL IMAGE_bSetOption100(IMAGEDESC* image, win::BOOL on);
win::BOOL IMAGE_bAMasque(const IMAGEDESC* image);
win::BOOL IMAGE_bFondVisible(const IMAGEDESC* image);
void IMAGE_vSetTrame(win::BOOL on);
win::BOOL IMAGE_bGetTrame();

// The palette of an 8-bit loaded image from its colour table; 0xFFFFFFFF
// for other depths or when it cannot be made.
std::uint32_t IMAGE_hCreePalette(const std::uint8_t* record);

// ---- Reading the records -------------------------------------------------------

// The descriptor's loaded image, or nullptr.
std::uint8_t* IMAGE_pChargee(const IMAGEDESC* image);
int IMAGE_nGenre(const IMAGEDESC* image);
// The number of records in the list of loaded images.
int IMAGE_nImagesListe();

} // namespace qx
