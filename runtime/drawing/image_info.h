// Information on an image without loading it (its kind, size and depth, or
// its header and colour table), the open-dialog filter text of the image
// formats the runtime recognises, and the nine numbered images of a window.
#pragma once

#include "drawing/image_desc.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

constexpr std::size_t kTailleInfosImage = 1064; // 40-byte header and 256 table entries
constexpr int kNbImagesFenetre = 9;

// "KIND\tWIDTH\tHEIGHT\tBITS", or "BAD\t\t\t", cut to the capacity; the buffer.
char* IMAGE_bGetInfo(const void* name_or_block, char* buffer, int capacity, std::int32_t size);
// The header and the colour table of an image of that kind into a
// 1064-byte block; FALSE when it cannot be read.
win::BOOL IMAGE_bRemplitInfos(int kind, const void* name_or_block, int mode, std::uint8_t* out,
                              std::uint16_t flags, std::int32_t size);
// The filter text ("label\npattern\n" pairs) of the runtime's formats and
// the image library's, with an all-images pair when asked for (label null:
// the default one); the number of pairs.
int IMAGE_nFormatsReconnus(char* buffer, int capacity, win::BOOL with_all, const char* all_label);

// Loads an image into the window's slot 0 to 8; 1 when loaded, else 0.
int IMAGE_nChargeImageFenetre(FENCONTEXTE* window, int slot, const char* name, int rows, int columns,
                              win::BOOL inset, int mode);
win::BOOL IMAGE_bInitSlot(IMAGEDESC* image, const char* name, int rows, int columns, win::BOOL inset, int mode);
// The descriptor of a window's slot 0 to 8, or null when the slot is free.
IMAGEDESC* IMAGE_pGetImageFenetre(FENCONTEXTE* window, int slot);
// Releases and frees the window's slot images (the window's end).
void IMAGE_vLibereImagesFenetre(FENCONTEXTE* window);

} // namespace qx
