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

} // namespace qx
