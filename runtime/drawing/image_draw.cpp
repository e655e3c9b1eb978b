// Drawing image descriptors in the seven display modes (image_draw.h).
#include "drawing/image_draw.h"

#include "drawing/frames.h"
#include "drawing/gdi_cache.h"
#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/rect.h"
#include "win/syscolors.h"
#include "win/window.h"

#include <algorithm>
#include <optional>

namespace qx {

namespace {

namespace d = imagedesc;
namespace c = imagechargee;

// Draws an image descriptor into a rectangle from a bitmap, raw bits or a metafile. IMAGE_bAffiche
// paints the background, selects the palette, works out the current cell and its mask, and hands
// them as a SOURCEIMAGE to IMAGE_bAfficheSource, which places the cell for the mode and copies it
// through IMAGE_bCopieTransparente; metafiles leave early for WMF_bAffiche. A source DC of 0 means
// that the pixels come from the record's bits. Masks are white where the destination shows
// through. In a record's bitmap field 0xFFFFFFFF stands for no usable handle.
constexpr std::uint32_t kAucun = 0xFFFFFFFFu;
// Paints the brush where the source is 0 and leaves the destination where
// it is 1: ((P ^ D) & S) ^ P.
constexpr win::DWORD kPSDPxax = 0x00B8074A;
constexpr win::COLORREF kNoir = 0x000000, kBlanc = 0xFFFFFF;

// Text black and background white on a DC for the time of a scope, so that
// monochrome sources turn into black (0) and white (1).
class NoirSurBlanc {
public:
    // Each Set call returns the colour it replaces, which the destructor puts back.
    explicit NoirSurBlanc(win::HDC dc)
        : dc_(dc), text_(win::SetTextColor(dc, kNoir)), back_(win::SetBkColor(dc, kBlanc)) {}
    ~NoirSurBlanc() {
        win::SetTextColor(dc_, text_);
        win::SetBkColor(dc_, back_);
    }
    // A copy would put the old colours back a second time, at the end of its own scope.
    NoirSurBlanc(const NoirSurBlanc&) = delete;
    NoirSurBlanc& operator=(const NoirSurBlanc&) = delete;

private:
    win::HDC dc_;
    win::COLORREF text_, back_;
};

// Inverted rectangles count as empty too; that is what intersecting two separate ones gives: 0 to
// 10 with 20 to 30 leaves left 20 and right 10.
bool empty(const win::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
win::RECT intersection(win::RECT a, const win::RECT& b) {
    GDI_vIntersecte(&a, &b);
    return a;
}

// A copy from a DC, stretched or not.
win::BOOL blit(win::HDC dst, int x, int y, int w, int h, win::HDC src, const REQUETEBLIT& s, win::DWORD rop,
               bool stretch) {
    // Unstretched, the source is taken at w x h and the size in `s` is not used.
    if (stretch)
        return win::StretchBlt(dst, x, y, w, h, src, s.x, s.y, s.w, s.h, rop);
    return win::BitBlt(dst, x, y, w, h, src, s.x, s.y, rop);
}

// Fills what lies in `area` and not in `inner`.
void fill_around(win::HDC dc, win::HBRUSH brush, const win::RECT& area, const win::RECT& inner) {
    if (empty(area))
        return;
    // The hole is cut to the area first, so that an inner rectangle reaching outside cannot widen
    // the fill.
    const win::RECT in = intersection(inner, area);
    if (empty(in))
        win::FillRect(dc, &area, brush);
    else
        GDI_vRemplitZone(dc, brush, &area, &in);
}

// Makes a bitmap from the record's mask bits, or gives 0 when it has none; the result is new and
// belongs to the caller. Without `own_table` the local copy of the header is rewritten to 1 bit
// with black for 0 and white for 1, so that set mask bits become the transparent white. With it
// the record's own depth and colours are used.
win::HBITMAP mask_of_bits(win::HDC dc, const std::uint8_t* r, bool own_table) {
    const std::uint8_t* bits = IMAGE_pMasque(r);
    if (!bits)
        return 0;
    INFOIMAGE info;
    IMAGE_vLitInfo(r, &info);
    if (!own_table) {
        win::BITMAPINFOHEADER& h = info.header;
        h.biBitCount = 1;
        h.biClrUsed = 0;
        h.biSizeImage = std::uint32_t(BMP_nTailleLigne(std::uint32_t(h.biWidth), 1, 1)) * std::uint32_t(h.biHeight);
        info.table[0] = win::RGBQUAD{0, 0, 0, 0};
        info.table[1] = win::RGBQUAD{255, 255, 255, 0};
    }
    return win::CreateDIBitmap(dc, &info.header, win::CBM_INIT, bits, info.info(), win::DIB_RGB_COLORS);
}

bool defined(const COULEURCHAMP* background) {
    return background && COULEUR_nDefinie(background) == 1;
}

} // namespace

// Narrows `r` in place. Rectangles that do not meet leave it inverted, so callers test the result
// before using its size.
void GDI_vIntersecte(win::RECT* r, const win::RECT* clip) {
    r->left = std::max(r->left, clip->left);
    r->top = std::max(r->top, clip->top);
    r->right = std::min(r->right, clip->right);
    r->bottom = std::min(r->bottom, clip->bottom);
}

void IMAGE_vPeintFond(win::HDC dc, const COULEURCHAMP* background, const win::RECT* paint,
                      const win::RECT* destination) {
    if (!background || !paint || !destination)
        return;
    const std::uint8_t kind = COULEUR_nDefinie(background);
    if (kind != 1)
        return; // 0: the stock null brush paints nothing; 2 and 3 paint nothing
    // Painting stays inside both the area to repaint and the destination. The brush comes from the
    // cache and is not deleted here.
    const win::RECT r = intersection(*paint, *destination);
    if (!empty(r))
        win::FillRect(dc, &r, GDI_hGetBrosseUnie(GDI_dwGetCouleur(background)));
}

win::HPALETTE IMAGE_hSelectPalette(win::HDC dc, win::HDC second, std::uint32_t palette) {
    if (palette == 0 || palette == kAucun)
        return 0;
    // The palette is selected before it is realized, since realizing acts on the one currently in
    // the DC. The value returned goes to IMAGE_vRestaurePalette, where 0 means that nothing was
    // changed.
    const win::HPALETTE previous = win::SelectPalette(dc, palette, win::TRUE);
    win::RealizePalette(dc);
    if (second)
        win::SelectPalette(second, palette, win::TRUE);
    return previous;
}

void IMAGE_vRestaurePalette(win::HDC dc, win::HDC second, win::HPALETTE previous) {
    if (!previous)
        return;
    win::SelectPalette(dc, previous, win::TRUE);
    if (second)
        win::SelectPalette(second, previous, win::TRUE);
}

win::BOOL IMAGE_bStretchDIB(win::HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            const std::uint8_t* r, win::DWORD rop) {
    const std::uint8_t* bits = IMAGE_pBits(r);
    if (!bits)
        return win::FALSE;
    INFOIMAGE info;
    IMAGE_vLitInfo(r, &info);
    // COLORONCOLOR drops surplus rows and columns instead of combining them, which would alter the
    // colours.
    const int previous = win::SetStretchBltMode(dc, win::COLORONCOLOR);
    // Rows are bottom-up: the source's first row counts from the bottom.
    const int from_bottom = info.header.biHeight - sy - sh;
    // For an image 32 rows high, sy = 4 and sh = 8 read from row 20 of the bits, 32 - 4 - 8. A
    // failed call gives 0 or GDI_ERROR, which is -1 as an int, so the test for more than 0 covers
    // both.
    const int lines = win::StretchDIBits(dc, x, y, w, h, sx, from_bottom, sw, sh, bits, info.info(),
                                         win::DIB_RGB_COLORS, rop);
    win::SetStretchBltMode(dc, previous);
    return lines > 0 ? win::TRUE : win::FALSE;
}

win::BOOL IMAGE_bCopie(const std::uint8_t* r, win::HDC dc, int x, int y, int w, int h, const REQUETEBLIT& s,
                       win::DWORD rop, win::BOOL stretch) {
    // A DC in the request wins and the record is then not read. Without one the bits are used, and
    // an unstretched copy passes w and h as the source size as well, which keeps the scale at 1.
    if (s.dc)
        return blit(dc, x, y, w, h, s.dc, s, rop, stretch);
    if (stretch)
        return IMAGE_bStretchDIB(dc, x, y, w, h, s.x, s.y, s.w, s.h, r, rop);
    return IMAGE_bStretchDIB(dc, x, y, w, h, s.x, s.y, w, h, r, rop);
}

win::BOOL IMAGE_bCopieGrisee(const std::uint8_t* r, const REQUETEBLIT& dst, const REQUETEBLIT& src,
                             win::BOOL stretch) {
    const int w = dst.w, h = dst.h;
    // The source in colour at the destination's size.
    std::optional<MemDc> scaled;
    REQUETEBLIT from = src;
    // A stretched source, or one without a DC, is first drawn at its final size; `from` then
    // points at that copy, so the steps below work pixel for pixel.
    if (stretch || !src.dc) {
        scaled.emplace(dst.dc);
        if (!scaled->select(win::CreateCompatibleBitmap(dst.dc, w, h), true))
            return win::FALSE;
        IMAGE_bCopie(r, scaled->get(), 0, 0, w, h, src, win::SRCCOPY, stretch);
        from = REQUETEBLIT{scaled->get(), 0, 0, w, h};
    }
    MemDc mono(dst.dc);
    if (!mono.select(win::CreateBitmap(w, h, 1, 1, nullptr), true))
        return win::FALSE;
    win::PatBlt(mono.get(), 0, 0, w, h, win::WHITENESS);
    // Copying colour to monochrome gives 1 where a pixel equals the source DC's background colour
    // and 0 elsewhere. The first pass marks the black pixels and the second, with SRCPAINT, adds
    // the white ones. Both are left alone on the destination; pixels of other colours stay 0 and
    // receive the brush.
    const win::COLORREF back = win::SetBkColor(from.dc, kNoir);
    win::BitBlt(mono.get(), 0, 0, w, h, from.dc, from.x, from.y, win::SRCCOPY);
    win::SetBkColor(from.dc, kBlanc);
    win::BitBlt(mono.get(), 0, 0, w, h, from.dc, from.x, from.y, win::SRCPAINT);
    win::SetBkColor(from.dc, back);

    NoirSurBlanc colours(dst.dc);
    const win::HBRUSH light = GDI_hGetBrosseUnie(win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    const win::HBRUSH shadow = GDI_hGetBrosseUnie(win::GetSysColor(win::COLOR_BTNSHADOW));
    // `old` keeps the brush the DC came with; the next SelectObject returns the highlight brush,
    // which the cache owns.
    const win::HGDIOBJ old = win::SelectObject(dst.dc, light);
    // The highlight one pixel right and down, kept inside the request.
    if (w > 1 && h > 1)
        win::BitBlt(dst.dc, dst.x + 1, dst.y + 1, w - 1, h - 1, mono.get(), 0, 0, kPSDPxax);
    win::SelectObject(dst.dc, shadow);
    // The shadow goes on last, so it covers the highlight where the two overlap.
    win::BitBlt(dst.dc, dst.x, dst.y, w, h, mono.get(), 0, 0, kPSDPxax);
    win::SelectObject(dst.dc, old);
    return win::TRUE;
}

win::BOOL IMAGE_bCopieTransparente(const std::uint8_t* r, const REQUETEBLIT& dst, const REQUETEBLIT& src,
                                   win::HDC mask, win::BOOL stretch, win::BOOL disabled) {
    // A negative size is an error, while an empty one succeeds with nothing to draw.
    if (dst.w < 0 || dst.h < 0)
        return win::FALSE;
    if (dst.w == 0 || dst.h == 0)
        return win::TRUE;
    // The grey copy comes before the mask test because it works from the pixel colours and does
    // not use the mask.
    if (disabled)
        return IMAGE_bCopieGrisee(r, dst, src, stretch);
    if (!mask)
        return IMAGE_bCopie(r, dst.dc, dst.x, dst.y, dst.w, dst.h, src, win::SRCCOPY, stretch);
    // The picture is prepared off screen, so that the destination receives just the two final
    // blits.
    MemDc image(dst.dc);
    if (!image.select(win::CreateCompatibleBitmap(dst.dc, dst.w, dst.h), true))
        return win::FALSE;
    if (!IMAGE_bCopie(r, image.get(), 0, 0, dst.w, dst.h, src, win::SRCCOPY, stretch))
        return win::FALSE;
    {
        // Transparent pixels (white in the mask) become black.
        NoirSurBlanc colours(image.get());
        // DSna keeps the image where the mask is black and clears it where the mask is white. The
        // mask is read at the same source position as the image, so it must have the same cell
        // layout.
        blit(image.get(), 0, 0, dst.w, dst.h, mask, src, win::DSna, stretch);
    }
    NoirSurBlanc colours(dst.dc);
    // AND keeps the destination under white mask pixels and blackens it under black ones; the OR
    // that follows adds the image. A red opaque pixel gives 0 OR red, a transparent one gives the
    // destination OR 0.
    blit(dst.dc, dst.x, dst.y, dst.w, dst.h, mask, src, win::SRCAND, stretch);
    return win::BitBlt(dst.dc, dst.x, dst.y, dst.w, dst.h, image.get(), 0, 0, win::SRCPAINT);
}

win::BOOL IMAGE_bConstruitMasque(win::HDC dc, IMAGEDESC* image, win::COLORREF colour) {
    const std::uint8_t* r = IMAGE_pChargee(image);
    // There is nothing to build without a loaded image, with a mask already made, or when the
    // record brings its own. A mask for another colour therefore needs the Masque field cleared
    // first.
    if (!r || bytes::get_u32(image->b, d::Masque) || IMAGE_pMasque(r))
        return win::TRUE;
    // The mask is derived from the bitmap, so a record that has just its bits cannot get one here.
    const win::HBITMAP picture = bytes::get_u32(r, c::Bitmap);
    if (!picture || picture == kAucun)
        return win::FALSE;
    const int w = bytes::get_i32(r, c::Entete + bih::Largeur), h = bytes::get_i32(r, c::Entete + bih::Hauteur);
    const win::HBITMAP mask = win::CreateBitmap(w, h, 1, 1, nullptr);
    if (!mask)
        return win::FALSE;
    {
        // The inner scope ends both DCs before the mask is handed on, since a bitmap can be
        // selected into one DC at a time.
        MemDc m(dc), p(dc);
        if (!m.select(mask, false) || !p.select(picture, false)) {
            win::DeleteObject(mask);
            return win::FALSE;
        }
        win::PatBlt(m.get(), 0, 0, w, h, win::WHITENESS);
        // Pixels of the transparent colour copy as 1 and the others as 0. XOR with the white start
        // turns these into 0 and 1, and the final inversion back into 1 and 0, leaving the
        // transparent pixels white.
        win::SetBkColor(p.get(), colour);
        win::BitBlt(m.get(), 0, 0, w, h, p.get(), 0, 0, win::SRCINVERT);
        win::PatBlt(m.get(), 0, 0, w, h, win::DSTINVERT);
    }
    bytes::put_u32(image->b, d::Masque, mask);
    return win::TRUE;
}

// The owner of the result depends on the path: a mask found in the descriptor stays the
// descriptor's, while one made from the bits is new and the caller deletes it. IMAGE_bAffiche
// tells them apart by comparing with the Masque field.
win::HBITMAP IMAGE_hCreeMasque(win::HDC dc, int kind, IMAGEDESC* image) {
    const std::uint8_t* r = IMAGE_pChargee(image);
    if (!r)
        return 0;
    if (kind == d::GenreIcone)
        return mask_of_bits(dc, r, false);
    if (kind == d::GenreIcw)
        return mask_of_bits(dc, r, true);
    if (const std::uint32_t cached = bytes::get_u32(image->b, d::Masque))
        return cached;
    return mask_of_bits(dc, r, false);
}

win::HMETAFILE WMF_hDepuisBloc(const void* bits) {
    // `bits` must be the start of a global block, as the length is taken from the block and not
    // from the metafile's header.
    const win::HGLOBAL block = bits ? win::GlobalHandle(bits) : 0;
    if (!block)
        return 0;
    return win::SetMetaFileBitsEx(win::UINT(win::GlobalSize(block)), static_cast<const win::BYTE*>(bits));
}

win::BOOL WMF_bPlace(win::HDC dc, win::HMETAFILE handle, int w, int h, int origin_x, int origin_y,
                     const win::RECT& rect, int mode, bool centre) {
    if (!handle || handle == kAucun || w <= 0 || h <= 0)
        return win::FALSE;
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    int ox = 0, oy = 0;
    // SaveDC and RestoreDC bracket the whole drawing, which also undoes whatever the metafile's
    // own records change in the DC.
    const int saved = win::SaveDC(dc);
    if (mode == affichage::Proportionnel || mode == affichage::ProportionnelCentre) {
        win::SetMapMode(dc, win::MM_ISOTROPIC);
        // The products compare the two shapes without dividing, in 64 bits so that they cannot
        // overflow. A 200 x 100 picture in 300 x 100 gives 20000 <= 30000: the height limits, the
        // picture is 200 wide and ox is 50. Otherwise the width limits and the spare height is
        // split.
        if (centre && std::int64_t(H) * w <= std::int64_t(W) * h)
            ox = int((W - std::int64_t(H) * w / h) / 2);
        else if (centre)
            oy = int((H - std::int64_t(W) * h / w) / 2);
    } else {
        win::SetMapMode(dc, win::MM_ANISOTROPIC);
    }
    // In isotropic mode the window extent has to be set before the viewport extent, because GDI
    // adjusts the viewport to the window's proportions.
    win::SetWindowExtEx(dc, w, h, nullptr);
    win::SetWindowOrgEx(dc, origin_x, origin_y, nullptr);
    win::SetViewportExtEx(dc, W, H, nullptr);
    win::SetViewportOrgEx(dc, rect.left + ox, rect.top + oy, nullptr);
    win::SetMapperFlags(dc, 1);
    const win::BOOL played = win::PlayMetaFile(dc, handle);
    win::RestoreDC(dc, saved);
    return played;
}

win::BOOL WMF_bAffiche(win::HDC dc, IMAGEDESC* image, const win::RECT* destination) {
    std::uint8_t* r = IMAGE_pChargee(image);
    if (!r || !destination)
        return win::FALSE;
    std::uint32_t handle = bytes::get_u32(r, c::Bitmap);
    // The metafile handle is made on first drawing and kept in the record. A failure is stored as
    // 0xFFFFFFFF, so the conversion and its message are not repeated at each repaint.
    if (handle == 0) {
        handle = WMF_hDepuisBloc(IMAGE_pBits(r));
        if (!handle) {
            handle = kAucun;
            MSG_bErreur(EXE_pGetBibContexte(), 271, reinterpret_cast<const char*>(r + c::Nom));
        }
        bytes::put_u32(r, c::Bitmap, handle);
    }
    const int w = bytes::get_i32(image->b, d::Largeur), h = bytes::get_i32(image->b, d::Hauteur);
    // An empty picture has no scale.
    if (handle == kAucun || w <= 0 || h <= 0)
        return win::FALSE;
    // Both proportional modes are centred for metafiles, unlike bitmaps, where ProportionnelCentre
    // alone centres.
    const int mode = bytes::get_u16(image->b, d::Mode);
    const win::BOOL played = WMF_bPlace(dc, handle, w, h, bytes::get_i16(image->b, d::OrigineX),
                                        bytes::get_i16(image->b, d::OrigineY), *destination, mode,
                                        mode == affichage::Proportionnel || mode == affichage::ProportionnelCentre);
    if (!played)
        MSG_bErreur(EXE_pGetBibContexte(), 274, reinterpret_cast<const char*>(r + c::Nom));
    return played;
}

win::BOOL IMAGE_bAfficheSource(win::HDC dc, const SOURCEIMAGE& source, int mode, const win::RECT& dest,
                               const win::RECT& pr, win::HBRUSH fill, int dx, int dy) {
    // Cells of at least one pixel are required because the cases below divide by the width and
    // height.
    if (source.w < 1 || source.h < 1)
        return win::FALSE;
    // Both modes are saved and put back at the end, so each case leaves the switch with break.
    // MM_TEXT makes one unit one pixel, as the arithmetic below expects.
    const int stretch_mode = win::SetStretchBltMode(dc, win::COLORONCOLOR);
    const int map_mode = win::SetMapMode(dc, win::MM_TEXT);
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const std::uint8_t* r = source.record;
    const win::HDC source_dc = source.dc, mask = source.mask;
    const int sx = source.x, sy = source.y, cw = source.w, ch = source.h;
    const win::BOOL disabled = source.disabled;
    const win::RECT area = intersection(pr, dest);

    switch (mode) {
    case affichage::Normal:
    case affichage::Normal4:
    case affichage::Centre: {
        int px = dest.left, py = dest.top;
        // The offset is negative when the cell is larger than the destination: 30 wide in 10 gives
        // -10, and the copy then begins 10 pixels into the cell.
        if (mode == affichage::Centre)
            px += (dw - cw) / 2, py += (dh - ch) / 2;
        const win::RECT visible = intersection(win::RECT{px, py, px + cw, py + ch}, area);
        if (!empty(visible)) {
            const int vw = visible.right - visible.left, vh = visible.bottom - visible.top;
            // The source start follows the part that was clipped away. dx and dy shift it further,
            // in these three modes and not in the others.
            const REQUETEBLIT from{source_dc, sx + visible.left - px + dx, sy + visible.top - py + dy, vw, vh};
            IMAGE_bCopieTransparente(r, REQUETEBLIT{dc, visible.left, visible.top, vw, vh}, from, mask, win::FALSE,
                                     disabled);
        }
        if (fill)
            fill_around(dc, fill, area, visible);
        break;
    }
    case affichage::Mosaique: {
        if (empty(area))
            break;
        // Tiles are aligned on the destination, not on the repainted area. With ch = 16 and an
        // area starting 20 below the top, the phase is 4: the first row is 12 high, and the loop
        // step resets the phase to 0 for the rest. The area lies inside the destination, so the
        // remainder is not negative.
        int phase_y = (area.top - dest.top) % ch;
        for (int y = area.top; y < area.bottom; phase_y = 0) {
            const int th = std::min(ch - phase_y, area.bottom - y);
            int phase_x = (area.left - dest.left) % cw;
            for (int x = area.left; x < area.right; phase_x = 0) {
                const int tw = std::min(cw - phase_x, area.right - x);
                IMAGE_bCopieTransparente(r, REQUETEBLIT{dc, x, y, tw, th},
                                         REQUETEBLIT{source_dc, sx + phase_x, sy + phase_y, tw, th}, mask, win::FALSE,
                                         disabled);
                // Advancing by the width just drawn, not by cw, keeps a cut first tile joined to
                // the next.
                x += tw;
            }
            y += th;
        }
        break;
    }
    default: { // stretched and proportional
        int tx = 0, ty = 0, tw = dw, th = dh;
        if (mode != affichage::Etire) {
            // Compares the proportions by cross products. A 100 x 50 cell in 200 x 200 gives 10000
            // < 20000: the full width is used, th is 100 and centring sets ty to 50. Equal
            // products fill the destination exactly.
            const std::int64_t lhs = std::int64_t(ch) * dw, rhs = std::int64_t(cw) * dh;
            if (lhs < rhs) {
                th = int(std::int64_t(ch) * dw / cw);
                if (mode == affichage::ProportionnelCentre)
                    ty = (dh - th) / 2;
            } else if (lhs > rhs) {
                tw = int(std::int64_t(cw) * dh / ch);
                if (mode == affichage::ProportionnelCentre)
                    tx = (dw - tw) / 2;
            }
        }
        const win::RECT target{dest.left + tx, dest.top + ty, dest.left + tx + tw, dest.top + ty + th};
        if (fill)
            fill_around(dc, fill, area, target);
        // A very flat or narrow picture can round down to nothing: 1000 x 1 in a width of 100
        // gives a height of 0. Its surroundings are already filled by then.
        if (tw < 1 || th < 1)
            break;
        const REQUETEBLIT from{source_dc, sx, sy, cw, ch};
        // When the repaint rectangle has the destination's size, the cell is scaled straight onto
        // the DC.
        if (pr.right - pr.left == dw && pr.bottom - pr.top == dh) {
            if (!IMAGE_bCopieTransparente(r, REQUETEBLIT{dc, target.left, target.top, tw, th}, from, mask, win::TRUE,
                                          disabled)) {
                MSG_bErreur(EXE_pGetBibContexte(), 60);
                win::FillRect(dc, &target, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
            }
            break;
        }
        // A partial repaint: the whole target is scaled off screen over a copy
        // of what lies under it, then only the part to repaint is copied back.
        const win::RECT visible = intersection(target, area);
        if (empty(visible))
            break;
        // Scaling the visible strip by itself could pick other source pixels than the full scaling
        // did, and the strip would not join what is already on screen.
        MemDc off(dc);
        if (!off.select(win::CreateCompatibleBitmap(dc, tw, th), true))
            break;
        const win::HPALETTE off_previous = IMAGE_hSelectPalette(off.get(), 0, bytes::get_u32(r, c::Palette));
        win::SetStretchBltMode(off.get(), win::COLORONCOLOR);
        const int vx = visible.left - target.left, vy = visible.top - target.top;
        const int vw = visible.right - visible.left, vh = visible.bottom - visible.top;
        // Transparent pixels keep what is under them, so the scratch bitmap needs the screen's
        // content first, at least where it will be copied back.
        win::BitBlt(off.get(), vx, vy, vw, vh, dc, visible.left, visible.top, win::SRCCOPY);
        IMAGE_bCopieTransparente(r, REQUETEBLIT{off.get(), 0, 0, tw, th}, from, mask, win::TRUE, disabled);
        win::BitBlt(dc, visible.left, visible.top, vw, vh, off.get(), vx, vy, win::SRCCOPY);
        IMAGE_vRestaurePalette(off.get(), 0, off_previous);
        break;
    }
    }

    win::SetMapMode(dc, map_mode);
    win::SetStretchBltMode(dc, stretch_mode);
    return win::TRUE;
}

win::BOOL IMAGE_bAffiche(win::HDC dc, win::HWND window, IMAGEDESC* image, const win::RECT* destination,
                         const win::RECT* paint, const COULEURCHAMP* background, int dx, int dy) {
    // Without a destination the window's client area is used, and without a paint rectangle the
    // whole destination.
    win::RECT dest{};
    if (destination)
        dest = *destination;
    else if (!window || !win::GetClientRect(window, &dest))
        return win::FALSE;
    const win::RECT pr = paint ? *paint : dest;
    std::uint8_t* r = IMAGE_pChargee(image);
    if (!r) {
        IMAGE_vPeintFond(dc, background, &pr, &dest);
        return win::TRUE;
    }
    const int kind = IMAGE_nGenre(image);
    const std::uint16_t options = bytes::get_u16(image->b, d::Options);
    const bool disabled = options & d::OptionGrisee;
    // These kinds, and disabled images, can leave pixels undrawn, so the background has to be
    // there before the picture.
    if (kind == d::GenreMetafichier || kind == d::GenreIcw || kind == d::GenreIcone || IMAGE_bFondVisible(image) ||
        disabled)
        IMAGE_vPeintFond(dc, background, &pr, &dest);
    if (kind == d::GenreMetafichier)
        return WMF_bAffiche(dc, image, &dest);

    int mode = bytes::get_u16(image->b, d::Mode);
    // The field is unsigned, so an upper limit is enough; unknown modes are drawn as Normal.
    if (mode > affichage::ProportionnelCentre)
        mode = affichage::Normal;
    const int width = bytes::get_i32(r, c::Entete + bih::Largeur), height = bytes::get_i32(r, c::Entete + bih::Hauteur);
    const unsigned depth = bytes::get_u16(r, c::Entete + bih::Bits);
    const std::uint32_t bm = bytes::get_u32(r, c::Bitmap);
    if (bm == kAucun) {
        IMAGE_vPeintFond(dc, background, &pr, &dest);
        return win::TRUE;
    }
    // A bitmap that could not be made is drawn from the bits.
    const bool memory_dc = bm != 0 && (mode == affichage::Normal || mode == affichage::Mosaique ||
                                       mode == affichage::Centre || mode == affichage::Normal4 ||
                                       (depth == 1 && width < 100 && height < 100));
    // From here on each early exit has to put the previous palette back.
    const win::HPALETTE previous = IMAGE_hSelectPalette(dc, 0, bytes::get_u32(r, c::Palette));
    // The mask is built before the bitmap goes into `mem`: IMAGE_bConstruitMasque selects the same
    // bitmap into a DC of its own, which fails while another DC holds it.
    if (options & d::OptionTransparente)
        IMAGE_bConstruitMasque(dc, image, bytes::get_u32(image->b, d::Transparente));

    std::optional<MemDc> mem;
    if (memory_dc) {
        mem.emplace(dc);
        if (!mem->get()) {
            IMAGE_vRestaurePalette(dc, 0, previous);
            return MSG_bErreur(EXE_pGetBibContexte(), 51);
        }
        mem->select(bm, false);
    }
    // A source DC of 0 sends IMAGE_bCopie to the bits. That covers a record without a bitmap and
    // the scaled modes, except for 1-bit images under 100 x 100, which are stretched from the
    // bitmap.
    const win::HDC source_dc = mem ? mem->get() : 0;

    // A zero count in the descriptor is taken as one, which keeps the divisions below valid.
    const int columns = std::max<int>(1, bytes::get_u16(image->b, d::Colonnes));
    const int rows = std::max<int>(1, bytes::get_u16(image->b, d::Lignes));
    int cw = width / columns, ch = height / rows;
    const int index = std::max<int>(0, bytes::get_i16(image->b, d::Indice));
    // Cells are numbered row by row: index 5 with 4 columns is the second cell of the second row.
    int sx = (index % columns) * cw, sy = (index / columns) * ch;
    // The inset starts one pixel in and drops two from each side length, so a 32-pixel cell shows
    // its inner 30.
    if (image->b[d::Encart] & 1)
        sx += 1, sy += 1, cw -= 2, ch -= 2;
    if (cw < 1 || ch < 1) {
        IMAGE_vRestaurePalette(dc, 0, previous);
        return win::FALSE;
    }

    win::HBITMAP mask_bm = 0;
    std::optional<MemDc> mask_dc;
    // `mask_bm` keeps the handle even when it cannot be selected, so that it is still deleted at
    // the end.
    if (IMAGE_bAMasque(image) && (mask_bm = IMAGE_hCreeMasque(dc, kind, image)) != 0) {
        mask_dc.emplace(dc);
        if (!mask_dc->select(mask_bm, false))
            mask_dc.reset();
    }
    const win::HDC mask = mask_dc ? mask_dc->get() : 0;
    // The surroundings are filled here when there is no mask; with one, what already lies on the
    // DC stays visible.
    const win::HBRUSH fill = defined(background) && !mask ? GDI_hGetBrosseUnie(GDI_dwGetCouleur(background)) : 0;

    IMAGE_bAfficheSource(dc, SOURCEIMAGE{r, source_dc, sx, sy, cw, ch, mask, disabled}, mode, dest, pr, fill, dx, dy);
    // The mask DC goes first, because a bitmap still selected into a DC cannot be deleted. The
    // comparison then spares the mask kept in the descriptor for the next drawing.
    mask_dc.reset();
    if (mask_bm && mask_bm != bytes::get_u32(image->b, d::Masque))
        win::DeleteObject(mask_bm);
    IMAGE_vRestaurePalette(dc, 0, previous);
    return win::TRUE;
}

} // namespace qx
