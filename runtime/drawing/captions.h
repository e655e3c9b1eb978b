// Caption text of labels, buttons, list lines and tab strips: one painter
// with an opaque background, a relief and a shadow offset by a size that
// follows the font, and an embossed look when the field is disabled; and two
// measurements of text on the screen.
#pragma once

#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

// A text style record (colours of 5 bytes {u32 RGB, u8 system index + 1}):
// text colour at 0, relief at 5, shadow at 10, background at 15, fill byte at
// 20 (1: fill the rectangle first), effects at 26 (bit 0 relief; bits 0 and 1
// shadow and relief; high nibble the direction).
struct STYLETEXTE {
    std::uint8_t b[27];
};
static_assert(sizeof(STYLETEXTE) == 27);

namespace styletexte {
constexpr std::size_t Texte = 0, Relief = 5, Ombre = 10, Fond = 15, Remplit = 20, Effets = 26;
}

// Drawing flags of GDI_nDessineTexte.
namespace dessin {
constexpr unsigned Centre = 0x08, Haut = 0x10, Droite = 0x20, Bas = 0x80, Lignes = 0x100,
                   Grise = 0x200;
}

// The DrawText format of the flags.
win::UINT GDI_nFormatTexte(unsigned flags);
// The offset of relief and shadow for the DC's font:
// (tmHeight + tmExternalLeading) / 40 + 1.
int GDI_nDecalageEffets(win::HDC dc);
// Draws a caption; with a style whose effects are set the caller's rectangle
// shrinks by the effect offset on every side. Answers 1.
int GDI_nDessineTexte(win::HDC dc, const char* text, const STYLETEXTE* style, win::RECT* rect,
                      unsigned flags);
// Embossed: in button highlight one pixel right and down, then in button
// shadow in place, the text colour restored. Otherwise one DrawTextA.
int GDI_nDessineTexteGrise(win::HDC dc, const char* text, const win::RECT* rect,
                           win::UINT format, win::BOOL embossed);

// tmHeight + tmExternalLeading + 2 of the description's font (or the system
// font) on the screen; 0 without a screen DC.
std::uint16_t GDI_nHauteurTexteEcran(const void* font_description);
// The width of the text on the screen with the description's font (or the
// DC's own); 0 when the font cannot be selected.
std::uint16_t GDI_nLargeurTexteEcran(const void* font_description, const char* text);

} // namespace qx
