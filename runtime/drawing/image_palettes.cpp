// Palettes of a window's images (image_palettes.h).
#include "drawing/image_palettes.h"

#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "fields/field.h"
#include "fields/pending.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/window.h"

namespace qx {

namespace {

// Chooses one palette for a window's images and repaints when realizing it changes colours.
// IMAGE_hGetPaletteFenetre takes the first palette found, fields before the window's own picture.
// RUN_lQueryNewPalette realizes it in the foreground and RUN_vPaletteChanged in the background,
// and both end in repaint_if_changed. The own flag runs from the search to the repaint and says
// whether the window or its image fields are redrawn.
constexpr std::int16_t kImageBouton = 13, kImage = 15;

// An image that is not loaded and a stored 0xFFFFFFFF both count as having no palette.
win::HPALETTE palette_of(const IMAGEDESC* image) {
    const std::uint8_t* r = IMAGE_pChargee(image);
    const std::uint32_t p = r ? bytes::get_u32(r, imagechargee::Palette) : 0;
    return p != 0xFFFFFFFFu ? p : 0;
}

// Zero means no entry was remapped and -1 that realizing failed; neither calls for a repaint.
void repaint_if_changed(FENCONTEXTE* w, win::UINT changed, win::BOOL own) {
    if (changed != 0 && changed != win::UINT(-1))
        IMAGE_vRepeintPalette(w, own);
}

} // namespace

win::HPALETTE IMAGE_hGetPaletteFenetre(win::HWND window, FENCONTEXTE* w, win::HWND* repaint, win::BOOL* own) {
    if (repaint)
        *repaint = 0;
    if (own)
        *own = win::FALSE;
    if (!w)
        return 0;
    // The ring's head is only an anchor and is not examined; the walk stops on returning to it.
    if (CHAMPOBJET* ring = w->fields)
        for (CHAMPOBJET* f = ring->next; f && f != ring; f = f->next)
            if (const win::HPALETTE p = palette_of(CHAMP_pGetZoneImage(f))) {
                if (repaint)
                    *repaint = f->handle;
                return p;
            }
    if (const win::HPALETTE p = palette_of(&w->aspect.picture)) {
        if (repaint)
            *repaint = window;
        if (own)
            *own = win::TRUE;
        return p;
    }
    return 0;
}

std::int32_t IMAGE_nRealisePalette(win::HWND window, FENCONTEXTE* w, win::BOOL background, win::HWND* owner,
                                   win::BOOL* own) {
    // The owner and own outputs are set here, so they are filled even when a later step returns 0.
    const win::HPALETTE palette = IMAGE_hGetPaletteFenetre(window, w, owner, own);
    if (!palette)
        return 0;
    const win::HDC dc = win::GetDC(window);
    if (!dc)
        return 0;
    const win::HPALETTE previous = win::SelectPalette(dc, palette, background);
    const win::UINT changed = win::RealizePalette(dc);
    // The former palette goes back before the device context is released, so ours is no longer
    // selected in it.
    if (previous) {
        win::SelectPalette(dc, previous, win::TRUE);
        win::RealizePalette(dc);
    }
    win::ReleaseDC(window, dc);
    return changed == win::UINT(-1) ? 0 : std::int32_t(changed);
}

std::int32_t RUN_lQueryNewPalette(win::HWND window, FENCONTEXTE* w) {
    win::BOOL own = win::FALSE;
    const std::int32_t changed = IMAGE_nRealisePalette(window, w, win::FALSE, nullptr, &own);
    repaint_if_changed(w, static_cast<win::UINT>(changed), own);
    return changed;
}

void RUN_vPaletteChanged(win::HWND window, FENCONTEXTE* w, win::HWND changer) {
    // Windows also sends this message to the window that caused the change; answering it there
    // could set off an endless round of realizing.
    if (changer == window)
        return;
    win::BOOL own = win::FALSE;
    const win::HPALETTE palette = IMAGE_hGetPaletteFenetre(window, w, nullptr, &own);
    if (!palette)
        return;
    const win::HDC dc = win::GetDC(window);
    if (!dc)
        return;
    // Selected as a background palette, so it maps to the colours in place instead of claiming
    // entries from the active window.
    const win::HPALETTE previous = win::SelectPalette(dc, palette, win::TRUE);
    const win::UINT changed = win::RealizePalette(dc);
    if (previous)
        win::SelectPalette(dc, previous, win::TRUE);
    win::ReleaseDC(window, dc);
    repaint_if_changed(w, changed, own);
}

void IMAGE_vRepeintPalette(FENCONTEXTE* w, win::BOOL own) {
    if (!w)
        return;
    if (own) {
        win::InvalidateRect(w->handle, nullptr, win::TRUE);
        return;
    }
    // Visible image fields of both types are redrawn whether or not they hold a palette, since the
    // device's colours are shared.
    if (CHAMPOBJET* ring = w->fields)
        for (CHAMPOBJET* f = ring->next; f && f != ring; f = f->next)
            if ((f->type == kImageBouton || f->type == kImage) && f->handle && win::IsWindowVisible(f->handle))
                win::InvalidateRect(f->handle, nullptr, win::TRUE);
}

} // namespace qx
