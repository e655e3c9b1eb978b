// Members of drawing and images that the instance start and end call before
// they are built (entries in pending.cpp).
#pragma once

#include "win/types.h"

namespace qx {

// SetScrollInfo taken from USER32 when the system has it.
void* GDI_pChargeSetScrollInfo();
void GDI_vLibereUser32();
void GDI_vInitCaches();
void GDI_vLibereCaches();
win::BOOL IMAGE_bInitPalette(win::HINSTANCE instance);
void IMAGE_vFinPalette();

} // namespace qx
