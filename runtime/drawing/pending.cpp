// What other subsystems and the frame painters need of images before they
// are built. Each entry answers as the absent case would: no palette, and
// every descriptor drawn as one without a loaded image, which paints only its
// background.

#include "drawing/pending.h"

#include "drawing/gdi_cache.h"
#include "win/gdi_draw.h"
#include "win/rect.h"

namespace qx {

win::BOOL IMAGE_bInitPalette(win::HINSTANCE) {
    return win::FALSE;
}
void IMAGE_vFinPalette() {}

win::BOOL IMAGE_bAffiche(win::HDC dc, win::HWND, IMAGEDESC*, const win::RECT* destination,
                         const win::RECT* paint, const COULEURCHAMP* background, int, int) {
    if (!background || COULEUR_nDefinie(background) != 1 || !destination || !paint)
        return win::TRUE;
    win::RECT r{};
    if (win::IntersectRect(&r, paint, destination))
        win::FillRect(dc, &r, GDI_hGetBrosseUnie(GDI_dwGetCouleur(background)));
    return win::TRUE;
}

} // namespace qx

// ---- Images of graphic strings -----------------------------------------------
// No image file loads until images are built: window slots stay empty and the
// graphic strings that name files report their loading problem.

namespace qx {

IMAGEDESC* IMAGE_pGetImageFenetre(FENCONTEXTE*, int) {
    return nullptr;
}
win::BOOL IMAGE_nChargeImageFenetre(FENCONTEXTE*, int, const char*, int, int, win::BOOL) {
    return win::FALSE;
}
win::BOOL IMAGE_bChargeFichier(IMAGEDESC*, const char*) {
    return win::FALSE;
}
void IMAGE_vLibere(IMAGEDESC*) {}
win::BOOL IMAGE_bComposantes(const IMAGEDESC*, int*, int*, int*) {
    return win::FALSE;
}
void IMAGE_vSetIndice(IMAGEDESC*, win::COLORREF, int) {}

} // namespace qx

// ---- Windows showing a loaded image ---------------------------------------------
// Until loaded images keep their windows there is nothing to record.

namespace qx {
void IMAGE_vNoteFenetreImage(IMAGEDESC*, FENCONTEXTE*) {}
} // namespace qx
