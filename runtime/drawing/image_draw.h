// Drawing an image descriptor into a rectangle of a DC: one cell of a strip
// in one of seven display modes (imagedesc::Mode), with a transparent
// colour or a mask, the disabled look, the image's palette and the
// background around it. Only the paint rectangle is touched, and a partial
// repaint gives the same pixels as the crop of a full paint.
#pragma once

#include "drawing/colours.h"
#include "drawing/image_desc.h"
#include "win/gdi.h"
#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

// A memory DC compatible with another, with the bitmap it holds and, when it
// owns it, deletes; all released with the scope.
class MemDc {
public:
    explicit MemDc(win::HDC like) : dc_(win::CreateCompatibleDC(like)) {}
    ~MemDc() {
        if (dc_ && old_)
            win::SelectObject(dc_, old_);
        if (owned_)
            win::DeleteObject(owned_);
        if (dc_)
            win::DeleteDC(dc_);
    }
    MemDc(const MemDc&) = delete;
    MemDc& operator=(const MemDc&) = delete;
    win::HDC get() const { return dc_; }
    bool select(win::HBITMAP bm, bool own) {
        if (!dc_ || !bm)
            return false;
        win::HGDIOBJ previous = win::SelectObject(dc_, bm);
        if (!previous) {
            if (own)
                win::DeleteObject(bm);
            return false;
        }
        if (!old_)
            old_ = previous;
        if (own)
            owned_ = bm;
        return true;
    }

private:
    win::HDC dc_;
    win::HGDIOBJ old_ = 0;
    win::HBITMAP owned_ = 0;
};

// Display modes.
namespace affichage {
constexpr int Normal = 0, Mosaique = 1, Centre = 2, Etire = 3, Normal4 = 4, Proportionnel = 5,
              ProportionnelCentre = 6;
}

// Draws the descriptor into `destination` (null: the window's client
// rectangle), repainting `paint` (null: the destination), with the
// background record around it; dx and dy shift the source (scrolling).
win::BOOL IMAGE_bAffiche(win::HDC dc, win::HWND window, IMAGEDESC* image, const win::RECT* destination,
                         const win::RECT* paint, const COULEURCHAMP* background, int dx, int dy);

// Fills paint ∩ destination with the record's colour (defined byte 1); the
// values 0, 2 and 3 paint nothing.
void IMAGE_vPeintFond(win::HDC dc, const COULEURCHAMP* background, const win::RECT* paint,
                      const win::RECT* destination);
// Intersects the first rectangle with the second in place.
void GDI_vIntersecte(win::RECT* rect, const win::RECT* clip);

// Builds the descriptor's mask from its transparent colour (white where the
// image has that colour); TRUE also when nothing was needed.
win::BOOL IMAGE_bConstruitMasque(win::HDC dc, IMAGEDESC* image, win::COLORREF colour);
// The mask bitmap to draw with: the icon or ICW mask bits, or the cached
// colour mask; 0 when there is none.
win::HBITMAP IMAGE_hCreeMasque(win::HDC dc, int kind, IMAGEDESC* image);

// Selects the palette as background into the DC (and the second DC when
// given) and realises it; the previous palette, 0 for palettes 0 and -1.
win::HPALETTE IMAGE_hSelectPalette(win::HDC dc, win::HDC second, std::uint32_t palette);
void IMAGE_vRestaurePalette(win::HDC dc, win::HDC second, win::HPALETTE previous);

// A blit request: a DC (null for the record's bits) and a rectangle.
struct REQUETEBLIT {
    win::HDC dc;
    int x, y, w, h;
};

// What a display mode draws from: a loaded image (its bits, or `dc` holding
// its bitmap), the source rectangle counted from its top row, the mask DC
// (0 none) and the disabled look.
struct SOURCEIMAGE {
    const std::uint8_t* record;
    win::HDC dc;
    int x, y, w, h;
    win::HDC mask;
    win::BOOL disabled;
};
// Draws the source into `destination` in a display mode, repainting only
// `paint`; `fill` (0 none) paints what the image leaves uncovered there; dx
// and dy shift the source. FALSE for an empty source.
win::BOOL IMAGE_bAfficheSource(win::HDC dc, const SOURCEIMAGE& source, int mode, const win::RECT& destination,
                               const win::RECT& paint, win::HBRUSH fill, int dx, int dy);

win::BOOL IMAGE_bCopieTransparente(const std::uint8_t* record, const REQUETEBLIT& destination,
                                   const REQUETEBLIT& source, win::HDC mask, win::BOOL stretch,
                                   win::BOOL disabled);
// Copies the source request (its DC, or the record's bits when it has none)
// onto the DC's rectangle, stretched or at the destination's size.
win::BOOL IMAGE_bCopie(const std::uint8_t* record, win::HDC dc, int x, int y, int w, int h,
                       const REQUETEBLIT& source, win::DWORD rop, win::BOOL stretch);
// StretchDIBits in COLORONCOLOR of the record's bits; the source rectangle
// is counted from the image's top row.
win::BOOL IMAGE_bStretchDIB(win::HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            const std::uint8_t* record, win::DWORD rop);
// The disabled look: the pixels that are neither black nor white embossed in
// the highlight and shadow colours; black and white pixels left as they were.
win::BOOL IMAGE_bCopieGrisee(const std::uint8_t* record, const REQUETEBLIT& destination,
                             const REQUETEBLIT& source, win::BOOL stretch);
// Plays a metafile image into the destination.
win::BOOL WMF_bAffiche(win::HDC dc, IMAGEDESC* image, const win::RECT* destination);
// Plays a metafile of w x h logical units whose top-left is (origin_x,
// origin_y) into `rect`: modes 5 and 6 keep its proportions (centred when
// `centre`, else at the top left), other modes fill the rectangle. FALSE
// without a metafile or for an empty picture.
win::BOOL WMF_bPlace(win::HDC dc, win::HMETAFILE handle, int w, int h, int origin_x, int origin_y,
                     const win::RECT& rect, int mode, bool centre);
// The metafile handle of metafile bits in a global-memory block, or 0.
win::HMETAFILE WMF_hDepuisBloc(const void* bits);

} // namespace qx
