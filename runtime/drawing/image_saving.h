// Saving what an image field shows into a file: its bitmap turned into a
// device-independent bitmap, reduced to the 16 standard colours when asked,
// written as a Windows bitmap file by the runtime or in another format by the
// image library.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Save formats: 0 a bitmap file written here, 10 and 11 the image library's
// 24-bit and 8-bit formats; 1 to 6 are refused; others go to the library.
namespace format_image {
constexpr int Bmp = 0, Bibliotheque24 = 10, Bibliotheque8 = 11;
}

// The 16 standard colours, in palette order, as 0x00RRGGBB.
extern const std::uint32_t kCouleursStandard[16];
// The index of the standard colour nearest to (r, g, b): the smallest sum of
// squared differences, ties to the lower index.
int IMAGE_nCouleurStandard(int red, int green, int blue);

// The colours of a BITMAPINFOHEADER: colours used when not 0, else 2, 16
// or 256 for 1, 4 or 8 bits, else 0; and the bytes of its colour table
// (3 a colour for a 12-byte core header, 4 otherwise).
unsigned IMAGE_nCouleursDIB(const std::uint8_t* header);
unsigned IMAGE_nTailleTable(const std::uint8_t* header);

// A bitmap as a header block (BITMAPINFOHEADER and colour table, allocated)
// and its bits (allocated, image size + 1 bytes): 1, 4 and 8-bit bitmaps keep
// their depth (the 256-colour table through the identity palette on the
// window's DC, the 16 standard colours for 4 bits), deeper ones become 24
// bits. Null when the bitmap cannot be read.
std::uint8_t* IMAGE_pBitmapVersDIB(win::HWND window, win::HBITMAP bitmap, std::uint8_t** bits,
                                   std::uint32_t* header_size);
// A bitmap as a 24-bit packed DIB (header, bits) in a moveable global block,
// read through `palette` (the default palette when 0); 0 on failure.
win::HGLOBAL IMAGE_hBitmapVersDIB24(win::HBITMAP bitmap, int wanted_bits, win::HPALETTE palette);

// Writes a bitmap file of the header block and bits (a file or a library
// member); FALSE at the first failed write.
win::BOOL IMAGE_bEcritBmp(const char* name, const std::uint8_t* header, const std::uint8_t* bits,
                          std::uint32_t header_size, int mode);
// Writes a packed DIB of 1, 4, 8 or 24 bits in a global block as a bitmap
// file through the numbered files.
win::BOOL IMAGE_bEcritDIBGlobal(win::HGLOBAL dib, const char* name);
// Writes a packed DIB in a format: FALSE for -1 and 1 to 6, a bitmap file
// for 0, the image library's conversion for the others.
win::BOOL IMAGE_bConvertit(win::HGLOBAL dib, const char* name, int format, int option);

// Saves what the image field of that name shows (its drawing surface, made
// for the save when it has none): 16 colours asked of an 8 or 24-bit bitmap
// give a 4-bit file of the standard colours.
extern "C" win::BOOL bSauveImage(const char* field_name, const char* file_name, int format, int colours,
                                 int option);

// Saves a button's face as the given 419-byte description paints it: the
// description stands in for the button's own while the face, its caption
// moved `offset` pixels right and down, is painted over `background` into a
// bitmap of the button's client size, written in the image library's 24-bit
// format (quality 100); the button's own description is then put back.
// TRUE when the field is a button and the file was written.
extern "C" win::BOOL bSauveImageBouton(const char* field_name, int offset, win::COLORREF background,
                                       const std::uint8_t* description, const char* file_name);

} // namespace qx
