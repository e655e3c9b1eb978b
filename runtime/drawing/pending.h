// Members of drawing and images that other subsystems and the drawing code
// itself call before they are built (entries in pending.cpp).
#pragma once

#include "drawing/colours.h"
#include "drawing/image_desc.h"
#include "win/types.h"

namespace qx {

win::BOOL IMAGE_bInitPalette(win::HINSTANCE instance);
void IMAGE_vFinPalette();
// Draws an image descriptor into `destination`, repainting `paint`, with the
// background record around it.
win::BOOL IMAGE_bAffiche(win::HDC dc, win::HWND window, IMAGEDESC* image,
                         const win::RECT* destination, const win::RECT* paint,
                         const COULEURCHAMP* background, int dx, int dy);


struct FENCONTEXTE;
// The image of a window's global slot (1 to 9), null when the slot is empty.
IMAGEDESC* IMAGE_pGetImageFenetre(FENCONTEXTE* window, int slot);
// Loads an image file into a window's global slot as a strip of rows x
// columns components; TRUE when loaded.
win::BOOL IMAGE_nChargeImageFenetre(FENCONTEXTE* window, int slot, const char* name, int rows,
                                    int columns, win::BOOL option);
// Initialises a zeroed descriptor and loads an image file into it.
win::BOOL IMAGE_bChargeFichier(IMAGEDESC* image, const char* name);
void IMAGE_vLibere(IMAGEDESC* image);
// The number of components of a loaded image and the size of one.
win::BOOL IMAGE_bComposantes(const IMAGEDESC* image, int* count, int* width, int* height);
// Sets the transparent colour (the cached bitmap is dropped) and the
// component drawn next.
void IMAGE_vSetIndice(IMAGEDESC* image, win::COLORREF transparent, int component);

} // namespace qx

namespace qx {
// Records in the loaded image of a descriptor the window that shows it.
void IMAGE_vNoteFenetreImage(IMAGEDESC* image, FENCONTEXTE* window);
} // namespace qx
