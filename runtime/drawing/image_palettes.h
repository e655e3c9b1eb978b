// The palettes of a window's images: the one the window realises when it
// gains the palette or another window changed it, and the repaint that
// follows when entries changed.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// The palette of the first field image that has one, else of the window's
// background image (own set to TRUE); 0 when none. `repaint` receives the
// window to repaint.
win::HPALETTE IMAGE_hGetPaletteFenetre(win::HWND window, FENCONTEXTE* w, win::HWND* repaint, win::BOOL* own);
// The window's image palette selected into its DC (in the background when
// asked) and realised, the DC's own palette selected back and realised; the
// number of entries changed, 0 without a palette. `owner` receives the
// field's or window's handle whose image holds the palette, `own` TRUE for
// the window's background image.
std::int32_t IMAGE_nRealisePalette(win::HWND window, FENCONTEXTE* w, win::BOOL background, win::HWND* owner,
                                   win::BOOL* own);
// WM_QUERYNEWPALETTE: the number of entries changed.
std::int32_t RUN_lQueryNewPalette(win::HWND window, FENCONTEXTE* w);
// WM_PALETTECHANGED, `changer` being the window that realised its palette.
void RUN_vPaletteChanged(win::HWND window, FENCONTEXTE* w, win::HWND changer);
// Repaints the whole window (own), or its visible image fields.
void IMAGE_vRepeintPalette(FENCONTEXTE* w, win::BOOL own);

} // namespace qx
