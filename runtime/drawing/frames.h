// Frames of fields: the frame description of up to two borders, each a bevel
// with optional outlines, corner dots and a background; the 3-D bevels in
// five styles over the six colours of the system; the band between two
// rectangles; the geometry that turns a field's size and frame into its inner
// rectangle.
#pragma once

#include "drawing/colours.h"
#include "drawing/image_desc.h"
#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

// A border record, 30 packed bytes (colours of 5 bytes {u32 RGB, u8 system
// index + 1}): light colour at 0 (top and left), dark colour at 5 (bottom and
// right), i16 bevel width at 10 (negative: an etched frame of two one-pixel
// lines), style at 12 (bit 0 an outline outside the bevel, bit 1 inside),
// outline colour at 13, corner dots at 18, their colour at 19, background
// COULEURCHAMP at 24.
struct BORDURE {
    std::uint8_t b[30];
};
// A frame description, 93 packed bytes: 4 x i16 insets between border 1 and
// border 2 at 0, border 1 present at 8 and its record at 9, border 2 present
// at 54 and its record at 55.
struct CADRE {
    std::uint8_t b[93];
};
// An inset record: 4 x i16 left, top, right, bottom taken from a rectangle.
struct MARGES {
    std::uint8_t b[8];
};
static_assert(sizeof(BORDURE) == 30 && sizeof(CADRE) == 93 && sizeof(MARGES) == 8);

namespace bordure {
constexpr std::size_t Claire = 0, Foncee = 5, Largeur = 10, Style = 12, Contour = 13, Points = 18,
                      CouleurPoints = 19, Fond = 24;
}
namespace cadre {
constexpr std::size_t Marges = 0, Presente1 = 8, Bordure1 = 9, Presente2 = 54, Bordure2 = 55;
constexpr std::size_t Fond = Bordure2 + bordure::Fond; // 79
} // namespace cadre

// Readers and writers of the records.
std::int16_t BORDURE_nLargeur(const BORDURE* border);
std::uint8_t BORDURE_nStyle(const BORDURE* border);
const COULEURCHAMP* BORDURE_pFond(const BORDURE* border);
const BORDURE* CADRE_pBordure(const CADRE* frame, int which); // 1 or 2
win::BOOL CADRE_bPresente(const CADRE* frame, int which);
std::int16_t MARGES_n(const MARGES* insets, int side); // 0 left .. 3 bottom
void MARGES_vEcrit(MARGES* insets, int left, int top, int right, int bottom);

// A field's position and size.
struct POSTAILLE {
    std::int16_t x, y, width, height;
};

// The six colours of the system's 3-D look.
struct COULEURS3D {
    win::COLORREF frame, shadow, highlight, light, face, text;
};
void GDI_vCouleurs3D(COULEURS3D* scheme, win::BOOL look_3d);

// Bevel styles of GDI_vBiseau.
namespace biseau {
constexpr int Releve = 0, Plat = 1, Creuse = 2, ReleveFin = 3, CreuseFin = 4;
}

// The number of the two lowest bits set in a style byte: 0, 1 or 2.
int GDI_nStylePolice(std::uint8_t style);
// 0 when absent; else the style bits plus the bevel width (2 when negative).
int GDI_nEpaisseurBordure(const BORDURE* border, win::BOOL present);

// One border and, with flag 2, the image inside it; flag 1 adds an outline
// first, flag 4 draws the standard 3-D bevel instead of the record's colours.
// FALSE without a record.
namespace biseau_plein {
constexpr unsigned Contour = 1, Image = 2, Standard = 4;
}
win::BOOL GDI_vBiseauPlein(win::HDC dc, win::HWND window, const BORDURE* border,
                           IMAGEDESC* image, win::RECT* rect, unsigned flags,
                           win::BOOL transparent);
// A field's frame: both borders, the band between them, the image or the
// background, leaving out `exclusion` when it is not empty. Answers TRUE.
win::BOOL GDI_vCadreChamp(win::HDC dc, win::HWND window, const CADRE* frame, IMAGEDESC* image,
                          const POSTAILLE* position, const MARGES* insets1,
                          const MARGES* insets2, win::BOOL transparent,
                          const win::RECT* exclusion);
// The bevel of a style (table in frames.cpp); the rectangle shrinks by its
// width. Answers 2.
int GDI_vBiseau(win::HDC dc, win::RECT* rect, int style, const COULEURS3D* scheme);
// Up to `count` nested top-left lines in pen 1 and as many bottom-right lines
// in pen 2, while the rectangle is at least 2 pixels wide and high; the
// rectangle shrinks by the lines drawn, which are answered.
int GDI_vCadreDeflate(win::HDC dc, int count, win::RECT* rect, win::HPEN pen1, win::HPEN pen2);
// Fills what lies in `outer` and not in `inner` (at most four FillRect).
void GDI_vRemplitZone(win::HDC dc, win::HBRUSH brush, const win::RECT* outer,
                      const win::RECT* inner);
// A one-pixel outline of a non-empty rectangle, which then shrinks by 1.
void GDI_vContourCouleur(win::HDC dc, win::RECT* rect, win::COLORREF colour);
// The four pixels just outside the corners.
void GDI_vPointsCoins(win::HDC dc, const win::RECT* rect, win::COLORREF colour);
// A glyph: a count byte, then points one per byte (x high nibble, y low);
// at most 25 drawn with Polyline, offset by (x, y), or (x + 1, y + 1) for the
// second form.
win::BOOL GDI_bPolyligne(win::HDC dc, const std::uint8_t* glyph, int x, int y);
win::BOOL GDI_bPolyline(win::HDC dc, const std::uint8_t* glyph, int x, int y);

// Geometry.
void GDI_vRectInterieur(const win::RECT* rect, const MARGES* insets, win::RECT* out);
void GDI_vDeflateEpaisseur(const BORDURE* border, win::RECT* rect, win::BOOL present);
void GDI_vRectDepuisPosTaille(const POSTAILLE* position, win::RECT* out);
void GDI_vPosTailleDepuisRect(const win::RECT* rect, POSTAILLE* out);
// The field's inner rectangle (its client area for images and drawing) from
// (0, 0, width, height), and the rectangle between the borders.
win::RECT* GDI_pRectInterieurChamp(const POSTAILLE* position, const MARGES* insets1,
                                   const CADRE* frame, win::RECT* inner, win::RECT* between);
// The same as four margins: left, top, width - right, height - bottom.
void GDI_vMargesChamp(const POSTAILLE* position, const CADRE* frame, const MARGES* insets,
                      std::int16_t out[4]);
// TRUE when what lies under the field shows through it.
win::BOOL GDI_bCadreTransparent(const CADRE* frame, const IMAGEDESC* image);

} // namespace qx
