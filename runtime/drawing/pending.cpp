// What other subsystems need of drawing and images before they are built.
// Each entry answers as the absent case would: no SetScrollInfo taken, empty
// caches, no palette.

#include "drawing/pending.h"

namespace qx {

void* GDI_pChargeSetScrollInfo() {
    return nullptr;
}
void GDI_vLibereUser32() {}
void GDI_vInitCaches() {}
void GDI_vLibereCaches() {}
win::BOOL IMAGE_bInitPalette(win::HINSTANCE) {
    return win::FALSE;
}
void IMAGE_vFinPalette() {}

} // namespace qx
