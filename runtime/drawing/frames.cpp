// Field frames, bevels, outlines, corner dots, band fills, glyphs and the
// frame geometry.
#include "drawing/frames.h"

#include "drawing/gdi_cache.h"
#include "drawing/image_draw.h"
#include "layer/bytes.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_objects.h"
#include "win/gdi_region.h"
#include "win/rect.h"
#include "win/syscolors.h"
#include "win/window.h"

#include <algorithm>
#include <initializer_list>

namespace qx {

// ---- Records ---------------------------------------------------------------------

std::int16_t BORDURE_nLargeur(const BORDURE* border) {
    // Read as signed, because a negative width selects the etched frame. Borders inside a CADRE
    // start at odd offsets (9 and 55), so their fields go through the byte helpers and not through
    // aligned integers.
    return bytes::get_i16(border->b, bordure::Largeur);
}
std::uint8_t BORDURE_nStyle(const BORDURE* border) {
    return border->b[bordure::Style];
}
const COULEURCHAMP* BORDURE_pFond(const BORDURE* border) {
    // Points into the border itself, so the result lives no longer than the record and must be
    // copied before it is altered.
    return reinterpret_cast<const COULEURCHAMP*>(border->b + bordure::Fond);
}
const BORDURE* CADRE_pBordure(const CADRE* frame, int which) {
    // Any value other than 1 selects border 2; CADRE_bPresente follows the same rule.
    return reinterpret_cast<const BORDURE*>(frame->b +
                                            (which == 1 ? cadre::Bordure1 : cadre::Bordure2));
}
win::BOOL CADRE_bPresente(const CADRE* frame, int which) {
    return frame->b[which == 1 ? cadre::Presente1 : cadre::Presente2] ? win::TRUE : win::FALSE;
}
std::int16_t MARGES_n(const MARGES* insets, int side) {
    // Null insets count as four zeros, so callers can pass an optional record straight through.
    // Side 3, the bottom, reads bytes 6 and 7.
    return insets ? bytes::get_i16(insets->b, static_cast<std::size_t>(side) * 2) : 0;
}
void MARGES_vEcrit(MARGES* insets, int left, int top, int right, int bottom) {
    // Each value is cut to 16 bits. A small negative inset survives, since MARGES_n reads it back
    // as signed.
    bytes::put_u16(insets->b, 0, static_cast<std::uint16_t>(left));
    bytes::put_u16(insets->b, 2, static_cast<std::uint16_t>(top));
    bytes::put_u16(insets->b, 4, static_cast<std::uint16_t>(right));
    bytes::put_u16(insets->b, 6, static_cast<std::uint16_t>(bottom));
}

// ---- Colours and thickness ------------------------------------------------------------

void GDI_vCouleurs3D(COULEURS3D* s, win::BOOL look_3d) {
    // Without the 3-D look the darkest line takes the window-frame colour and the light line the
    // face colour, so the latter blends into the button face.
    s->frame = win::GetSysColor(look_3d ? win::COLOR_3DDKSHADOW : win::COLOR_WINDOWFRAME);
    s->shadow = win::GetSysColor(win::COLOR_BTNSHADOW);
    s->highlight = win::GetSysColor(win::COLOR_BTNHIGHLIGHT);
    s->light = win::GetSysColor(look_3d ? win::COLOR_3DLIGHT : win::COLOR_BTNFACE);
    s->face = win::GetSysColor(win::COLOR_BTNFACE);
    s->text = win::GetSysColor(win::COLOR_BTNTEXT);
}

int GDI_nStylePolice(std::uint8_t style) {
    // Each bit stands for a one-pixel outline, so the count is also a thickness: style 3 gives 2,
    // style 2 gives 1. Higher bits are ignored.
    return (style & 1) + ((style >> 1) & 1);
}

int GDI_nEpaisseurBordure(const BORDURE* border, win::BOOL present) {
    if (!present || !border) return 0;
    const int width = BORDURE_nLargeur(border);
    // This must agree with how far GDI_vBiseauPlein shrinks its rectangle when it draws from the
    // record. Style 3 with width -1 gives 2 + 2 = 4; style 1 with width 2 gives 3.
    return GDI_nStylePolice(BORDURE_nStyle(border)) + (width < 0 ? 2 : width);
}

// ---- Lines ------------------------------------------------------------------------------

namespace {

void polyline(win::HDC dc, win::HPEN pen, std::initializer_list<win::POINT> pts) {
    // The previous pen is put back afterwards, so that a cached pen does not stay selected in the
    // caller's context, where it could not be deleted.
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    win::Polyline(dc, pts.begin(), static_cast<int>(pts.size()));
    win::SelectObject(dc, old);
}

// The top-left line of a rectangle: its left column but the bottom pixel and
// its top row but the right pixel.
void ligne_haut_gauche(win::HDC dc, const win::RECT& r, win::HPEN pen) {
    // Polyline leaves out its last point. For (0, 0, 10, 10) this paints column 0 from y 8 up to
    // 0, then row 0 up to x 8, and leaves the corner (9, 0) to the other line.
    polyline(dc, pen, {{r.left, r.bottom - 2}, {r.left, r.top}, {r.right - 1, r.top}});
}
// The bottom-right line: its right column and its bottom row.
void ligne_bas_droite(win::HDC dc, const win::RECT& r, win::HPEN pen) {
    // The path runs on to left - 1 because the last point is not drawn; stopping at left would
    // miss the bottom-left pixel. The two lines together cover the whole outline without sharing a
    // pixel.
    polyline(dc, pen,
             {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}});
}

// Does not check for crossing: a rectangle narrower than 2 * n comes out with its right edge
// before its left one, so callers that care test the size themselves.
void deflate(win::RECT* r, int n) {
    r->left += n;
    r->top += n;
    r->right -= n;
    r->bottom -= n;
}

win::HPEN pen_of(win::COLORREF c) {
    // The pen belongs to the cache, so the callers select it but do not delete it.
    return GDI_hGetCrayon(static_cast<int>(win::PS_SOLID), 1, c);
}

} // namespace

int GDI_vBiseau(win::HDC dc, win::RECT* rect, int style, const COULEURS3D* s) {
    struct Colours {
        win::COLORREF outer_tl, outer_br, inner_tl, inner_br;
        int width;
    };
    // Top-left and bottom-right colours for an outer and an inner line; the thin styles leave the
    // inner pair unused.
    Colours c{};
    switch (style) {
    case biseau::Plat: c = {s->shadow, s->shadow, s->light, s->light, 2}; break;
    case biseau::Creuse: c = {s->shadow, s->light, s->frame, s->highlight, 2}; break;
    case biseau::ReleveFin: c = {s->highlight, s->shadow, 0, 0, 1}; break;
    case biseau::CreuseFin: c = {s->shadow, s->highlight, 0, 0, 1}; break;
    // The raised style has no case of its own and lands here, as does any unknown style.
    default: c = {s->highlight, s->frame, s->light, s->shadow, 2}; break;
    }
    ligne_haut_gauche(dc, *rect, pen_of(c.outer_tl));
    ligne_bas_droite(dc, *rect, pen_of(c.outer_br));
    if (c.width == 2) {
        win::RECT inner = *rect;
        deflate(&inner, 1);
        ligne_haut_gauche(dc, inner, pen_of(c.inner_tl));
        ligne_bas_droite(dc, inner, pen_of(c.inner_br));
    }
    // A two-line bevel on (0, 0, 10, 10) draws its inner lines on (1, 1, 9, 9) and leaves (2, 2,
    // 8, 8) for the content.
    deflate(rect, c.width);
    return 2;
}

int GDI_vCadreDeflate(win::HDC dc, int count, win::RECT* rect, win::HPEN pen1, win::HPEN pen2) {
    int n = 0;
    win::RECT r = *rect;
    // The size test comes before each line, so a small rectangle gets fewer lines than asked. With
    // 5 x 5 and a count of 4, lines are drawn at sizes 5 and 3, then size 1 stops the loop with n
    // = 2.
    while (n < count && r.right - r.left >= 2 && r.bottom - r.top >= 2) {
        ligne_haut_gauche(dc, r, pen1);
        deflate(&r, 1);
        ++n;
    }
    // The second pass starts again from the original rectangle and repeats n, not `count`, so both
    // colours get the same number of lines and the final shrink matches the answer.
    r = *rect;
    for (int i = 0; i < n; ++i) {
        ligne_bas_droite(dc, r, pen2);
        deflate(&r, 1);
    }
    *rect = r;
    return n;
}

void GDI_vRemplitZone(win::HDC dc, win::HBRUSH brush, const win::RECT* outer,
                      const win::RECT* inner) {
    const win::RECT& o = *outer;
    if (o.right <= o.left || o.bottom <= o.top) return;
    // The inner rectangle kept within the outer one, so that an inner
    // rectangle beside it leaves the whole outer one to fill and no part
    // reaches past it.
    win::RECT in{std::clamp(inner->left, o.left, o.right), std::clamp(inner->top, o.top, o.bottom),
                 std::clamp(inner->right, o.left, o.right), std::clamp(inner->bottom, o.top, o.bottom)};
    // An inner rectangle given with its edges crossed is collapsed to an empty one, so the strips
    // below cannot overlap.
    if (in.right < in.left) in.right = in.left;
    if (in.bottom < in.top) in.bottom = in.top;
    // The left and right strips take the full height, the top and bottom ones just the width
    // between them, so no pixel is filled twice. Outer (0, 0, 10, 10) with inner (2, 2, 8, 8)
    // gives areas 20 + 12 + 20 + 12 = 64, which is 100 less the inner 36.
    const win::RECT parts[4] = {{o.left, o.top, in.left, o.bottom},
                                {in.left, o.top, in.right, in.top},
                                {in.right, o.top, o.right, o.bottom},
                                {in.left, in.bottom, in.right, o.bottom}};
    for (const win::RECT& p : parts)
        if (p.right > p.left && p.bottom > p.top) win::FillRect(dc, &p, brush);
}

void GDI_vContourCouleur(win::HDC dc, win::RECT* r, win::COLORREF colour) {
    // An empty rectangle is neither drawn nor shrunk.
    if (r->right <= r->left || r->bottom <= r->top) return;
    // The path returns to its starting point: Polyline does not draw the last point, and that
    // pixel was already painted as the first one.
    polyline(dc, pen_of(colour),
             {{r->left, r->top},
              {r->right - 1, r->top},
              {r->right - 1, r->bottom - 1},
              {r->left, r->bottom - 1},
              {r->left, r->top}});
    deflate(r, 1);
}

void GDI_vPointsCoins(win::HDC dc, const win::RECT* r, win::COLORREF colour) {
    // Right and bottom are exclusive and so already lie outside, while left and top need the - 1.
    // After an outline has shrunk the rectangle, these four pixels fall on the corners of that
    // outline.
    win::SetPixel(dc, r->left - 1, r->top - 1, colour);
    win::SetPixel(dc, r->left - 1, r->bottom, colour);
    win::SetPixel(dc, r->right, r->top - 1, colour);
    win::SetPixel(dc, r->right, r->bottom, colour);
}

namespace {
win::BOOL glyph(win::HDC dc, const std::uint8_t* g, int x, int y) {
    if (!g) return win::FALSE;
    // The count comes from the data, so it is held to the size of the array below.
    const int n = std::min<int>(g[0], 25);
    win::POINT pts[25];
    // The offsets run from 0 to 15 on each axis: a byte 0x35 is the point (x + 3, y + 5).
    for (int i = 0; i < n; ++i)
        pts[i] = {x + (g[1 + i] >> 4), y + (g[1 + i] & 0x0F)};
    return win::Polyline(dc, pts, n);
}
} // namespace

win::BOOL GDI_bPolyligne(win::HDC dc, const std::uint8_t* g, int x, int y) {
    return glyph(dc, g, x, y);
}
win::BOOL GDI_bPolyline(win::HDC dc, const std::uint8_t* g, int x, int y) {
    return glyph(dc, g, x + 1, y + 1);
}

// ---- Borders and frames -----------------------------------------------------------------

win::BOOL GDI_vBiseauPlein(win::HDC dc, win::HWND window, const BORDURE* border,
                           IMAGEDESC* image, win::RECT* rect, unsigned flags,
                           win::BOOL transparent) {
    if (!border) return win::FALSE;
    // Worked on as a copy, so that clearing the "defined" mark for a transparent field leaves the
    // stored border unchanged.
    COULEURCHAMP background = *BORDURE_pFond(border);
    if (transparent) background.b[5] = 0;
    const std::uint8_t style = BORDURE_nStyle(border);
    const win::COLORREF outline = GDI_dwGetCouleur(border->b + bordure::Contour);
    const bool standard = (flags & biseau_plein::Standard) != 0;

    if (!standard) {
        // The outline must come before the dots: it shrinks the rectangle, and the dots are placed
        // just outside what remains.
        if (style & 1) GDI_vContourCouleur(dc, rect, outline);
        if (border->b[bordure::Points])
            GDI_vPointsCoins(dc, rect, GDI_dwGetCouleur(border->b + bordure::CouleurPoints));
    }
    // This outline is drawn even with the standard bevel. If the style has already drawn its outer
    // one, this one lies a pixel further in.
    if (flags & biseau_plein::Contour) GDI_vContourCouleur(dc, rect, outline);

    const int width = BORDURE_nLargeur(border);
    const win::COLORREF light = GDI_dwGetCouleur(border->b + bordure::Claire);
    const win::COLORREF dark = GDI_dwGetCouleur(border->b + bordure::Foncee);
    if (width < 0) {
        // Two outlines, each one pixel smaller than the rectangle and offset by one from each
        // other, make the groove. The dark one is drawn second and covers the light one where they
        // cross. Both are scratch copies, so the real rectangle is shrunk separately.
        win::RECT a{rect->left, rect->top, rect->right - 1, rect->bottom - 1};
        win::RECT b{rect->left + 1, rect->top + 1, rect->right, rect->bottom};
        GDI_vContourCouleur(dc, &a, light);
        GDI_vContourCouleur(dc, &b, dark);
        deflate(rect, 2);
    } else if (!standard) {
        GDI_vCadreDeflate(dc, width, rect, pen_of(light), pen_of(dark));
    } else {
        // The standard bevel takes 2 pixels whatever width the record gives, as long as that width
        // is not negative.
        COULEURS3D scheme;
        GDI_vCouleurs3D(&scheme, GDI_bAspect3D());
        GDI_vBiseau(dc, rect, biseau::Releve, &scheme);
    }
    // Must follow the bevel: the rectangle has shrunk by then, which puts this outline inside it.
    if (!standard && (style & 2)) GDI_vContourCouleur(dc, rect, outline);

    // By now the rectangle is what the outlines and the bevel have left, so the image cannot cover
    // them.
    if (flags & biseau_plein::Image) IMAGE_bAffiche(dc, window, image, rect, rect, &background, 0, 0);
    return win::TRUE;
}

namespace {

// `base` minus the insets, its right and bottom cut to the field's size.
win::RECT moins_marges(const win::RECT& base, const MARGES* m, const POSTAILLE* p) {
    win::RECT r{base.left + MARGES_n(m, 0), base.top + MARGES_n(m, 1),
                base.right - MARGES_n(m, 2), base.bottom - MARGES_n(m, 3)};
    // The field starts at (0, 0), so its width and height are also the largest right and bottom
    // edges. The cut matters for negative insets, which would push an edge past the field.
    r.right = std::min<int>(r.right, p->width);
    r.bottom = std::min<int>(r.bottom, p->height);
    return r;
}

} // namespace

win::BOOL GDI_vCadreChamp(win::HDC dc, win::HWND window, const CADRE* frame, IMAGEDESC* image,
                          const POSTAILLE* position, const MARGES* insets1,
                          const MARGES* insets2, win::BOOL transparent,
                          const win::RECT* exclusion) {
    // All zeros, so neither border is present: a null frame ends up in the branch that draws just
    // the image and background.
    static const CADRE kSansBordure{};
    if (!frame) frame = &kSansBordure;
    // The saved state undoes the clipping changes below. Every path after this must reach
    // RestoreDC, so do not add an early return.
    const int saved = win::SaveDC(dc);
    win::HRGN clip = 0;
    if (exclusion && exclusion->right > exclusion->left && exclusion->bottom > exclusion->top) {
        const win::HRGN probe = win::CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn needs an existing region to write to, and answers 1 when the context has a
        // clipping region. The probe is only needed for that answer.
        const bool has_clip = win::GetClipRgn(dc, probe) == 1;
        win::DeleteObject(probe);
        win::RECT client{};
        if (!has_clip && window && win::GetClientRect(window, &client)) {
            win::POINT origin{};
            win::GetViewportOrgEx(dc, &origin);
            // Clip regions are in device coordinates, so the viewport origin is added to the
            // client rectangle. ExcludeClipRect takes logical coordinates and gets the exclusion
            // as it is.
            clip = win::CreateRectRgn(client.left + origin.x, client.top + origin.y,
                                      client.right + origin.x, client.bottom + origin.y);
            win::SelectClipRgn(dc, clip);
        }
        win::ExcludeClipRect(dc, exclusion->left, exclusion->top, exclusion->right,
                             exclusion->bottom);
    }

    const BORDURE* b1 = CADRE_pBordure(frame, 1);
    const BORDURE* b2 = CADRE_pBordure(frame, 2);
    const win::BOOL present1 = CADRE_bPresente(frame, 1);
    const win::BOOL present2 = CADRE_bPresente(frame, 2);
    const win::RECT field{0, 0, position->width, position->height};
    const win::RECT outer = moins_marges(field, insets1, position);

    if (present1) {
        win::RECT r = outer;
        // When border 2 is present the image is left to it, so that it is drawn once, inside the
        // innermost border.
        GDI_vBiseauPlein(dc, window, b1, image, &r,
                         !present2 && !transparent ? biseau_plein::Image : 0, transparent);
    }
    if (present2) {
        win::RECT r2 = moins_marges(outer, insets2, position);
        // Kept before the call, which shrinks r2 to the inside of border 2; the band has to stop
        // at its outer edge.
        const win::RECT edge2 = r2;
        GDI_vBiseauPlein(dc, window, b2, image, &r2, biseau_plein::Image, transparent);
        win::RECT inner1 = outer;
        // An absent border 1 has thickness 0, so the band then starts at the outer rectangle.
        deflate(&inner1, GDI_nEpaisseurBordure(b1, present1));
        const win::HBRUSH band = GDI_hCreeBrosse(BORDURE_pFond(b1));
        GDI_vRemplitZone(dc, band, &inner1, &edge2);
        // This brush was created for this one fill and is not a cached one, so it is deleted here.
        GDI_bSupprimeObjet(band);
    }
    if (!present1 && !present2) {
        // Without borders the background still comes from the record of border 2, the place
        // GDI_pDupliqueCadre fills for a default frame.
        COULEURCHAMP background = *BORDURE_pFond(b2);
        if (transparent) background.b[5] = 0;
        IMAGE_bAffiche(dc, window, image, &outer, &outer, &background, 0, 0);
    }

    // Set only when the region was made here, and so owned here. The caller's own clipping comes
    // back with RestoreDC.
    if (clip) {
        win::SelectClipRgn(dc, 0);
        win::DeleteObject(clip);
    }
    win::RestoreDC(dc, saved);
    return win::TRUE;
}

// ---- Geometry -------------------------------------------------------------------------------

void GDI_vRectInterieur(const win::RECT* r, const MARGES* m, win::RECT* out) {
    *out = {r->left + MARGES_n(m, 0), r->top + MARGES_n(m, 1), r->right - MARGES_n(m, 2),
            r->bottom - MARGES_n(m, 3)};
}

void GDI_vDeflateEpaisseur(const BORDURE* border, win::RECT* r, win::BOOL present) {
    deflate(r, GDI_nEpaisseurBordure(border, present));
}

void GDI_vRectDepuisPosTaille(const POSTAILLE* p, win::RECT* out) {
    *out = {p->x, p->y, p->x + p->width, p->y + p->height};
}

void GDI_vPosTailleDepuisRect(const win::RECT* r, POSTAILLE* out) {
    // The record holds 16-bit values, so coordinates and sizes must lie between -32768 and 32767
    // to survive the conversion.
    out->x = static_cast<std::int16_t>(r->left);
    out->y = static_cast<std::int16_t>(r->top);
    out->width = static_cast<std::int16_t>(r->right - r->left);
    out->height = static_cast<std::int16_t>(r->bottom - r->top);
}

win::RECT* GDI_pRectInterieurChamp(const POSTAILLE* p, const MARGES* insets1, const CADRE* frame,
                                   win::RECT* inner, win::RECT* between) {
    win::RECT r{0, 0, p->width, p->height};
    if (frame) {
        // The source and the result may be the same rectangle, because the new one is built in
        // full before it is assigned.
        if (CADRE_bPresente(frame, 1)) GDI_vRectInterieur(&r, insets1, &r);
        if (CADRE_bPresente(frame, 2)) {
            // These insets are measured from the outer rectangle, as in GDI_vCadreChamp, so the
            // thickness of border 1 is not taken off when border 2 is present.
            GDI_vRectInterieur(&r, reinterpret_cast<const MARGES*>(frame->b + cadre::Marges), &r);
            // Taken before the thickness comes off. With border 2 alone, one pixel thick, and
            // insets (0, 1, 0, 1), a 100 x 20 field gives (0, 1, 100, 19) here and (1, 2, 99, 18)
            // as the inner rectangle.
            if (between) *between = r;
            GDI_vDeflateEpaisseur(CADRE_pBordure(frame, 2), &r, win::TRUE);
        } else {
            if (between) *between = r;
            GDI_vDeflateEpaisseur(CADRE_pBordure(frame, 1), &r, CADRE_bPresente(frame, 1));
        }
    } else if (between) {
        *between = r;
    }
    *inner = r;
    return inner;
}

void GDI_vMargesChamp(const POSTAILLE* p, const CADRE* frame, const MARGES* insets,
                      std::int16_t out[4]) {
    win::RECT inner{};
    GDI_pRectInterieurChamp(p, insets, frame, &inner, nullptr);
    out[0] = static_cast<std::int16_t>(inner.left);
    out[1] = static_cast<std::int16_t>(inner.top);
    // Right and bottom become distances from the field's edges: the inner rectangle (1, 2, 99, 18)
    // of a 100 x 20 field gives 1, 2, 1, 2.
    out[2] = static_cast<std::int16_t>(p->width - inner.right);
    out[3] = static_cast<std::int16_t>(p->height - inner.bottom);
}

win::BOOL GDI_bCadreTransparent(const CADRE* frame, const IMAGEDESC* image) {
    // No image, one that is not loaded, or a metafile counts as see-through whatever the frame
    // holds; the frame is not read in these cases.
    if (!image || bytes::get_u32(image->b, imagedesc::Chargee) == 0 ||
        bytes::get_u16(image->b, imagedesc::Genre) == imagedesc::GenreMetafichier)
        return win::TRUE;
    if (bytes::get_u16(image->b, imagedesc::Animation) != 0 &&
        bytes::get_u32(image->b, imagedesc::Transparente) != 0xFFFFFFFFu)
        return win::TRUE;
    // From here on the frame is read and must not be null.
    const bool p1 = CADRE_bPresente(frame, 1), p2 = CADRE_bPresente(frame, 2);
    if (!p1 && !p2) return win::TRUE;
    // One present border without a defined background is enough, since nothing is then painted
    // behind that part.
    if (p1 && !COULEUR_nDefinie(BORDURE_pFond(CADRE_pBordure(frame, 1)))) return win::TRUE;
    if (p2 && !COULEUR_nDefinie(BORDURE_pFond(CADRE_pBordure(frame, 2)))) return win::TRUE;
    return win::FALSE;
}

} // namespace qx
