// The options of radio-button and check-box groups painted by the runtime:
// each option's background, its check glyph drawn from small outlines
// (round, square or diamond, flat or 3-D), its text and focus mark.
#pragma once

#include "fields/field.h"
#include "win/owner_draw.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// The style of a check glyph, 37 packed bytes: shape (i16: 0 round, 2
// diamond, any other square), mark kind (i16: 0 to 3, 4 and more no mark),
// the two edge colours, two bytes not used, the pressed mark, mark and fill
// colours, the mark-shadow flag and its colour (colours of 5 bytes).
struct STYLECOCHE {
    std::uint8_t b[37];
};
static_assert(sizeof(STYLECOCHE) == 37);
namespace stylecoche {
constexpr std::size_t Forme = 0, Marque = 2, Bord1 = 4, Bord2 = 9, MarqueEnfoncee = 16, CouleurMarque = 21,
                      Remplissage = 26, Ombre = 31, CouleurOmbre = 32;
constexpr std::int16_t Rond = 0, Carre = 1, Losange = 2;
} // namespace stylecoche

// What the painter reads in a group's descriptor, beside its frame (the
// slot of the aspect block), text format, font and text style: the text
// margins (4 x i16), the focus frame's flag (u16) and two colours, the
// glyph's style, the glyph margins (4 x i16), the focus background colour
// and its flag, the glyph flags (u16: bit 0 the 3-D glyph, bit 1 the 3-D
// glyph under the 3-D look), the right margin (u8). The glyph's width is
// the indicator's first size.
namespace descoptions_dessin {
constexpr std::size_t MargesTexte = 59, CadreFocus = 67, CouleursFocus = 69, Coche = 79, MargesCoche = 116,
                      FondFocus = 124, DrapeauFondFocus = 129, DrapeauxCoche = 130, MargeDroite = 132;
}

// Option states.
namespace etat_option {
constexpr int Vide = 0, Cochee = 1, EnfonceeVide = 2, EnfonceeCochee = 3;
}

// A check glyph in `rect` less `margins` (left, top, right, bottom): its
// fill, edges and mark by the state (0 to 3), embossed when disabled.
win::BOOL CHAMP_bDessineCoche(win::HDC dc, unsigned glyph_flags, const win::RECT* rect, const std::int16_t margins[4],
                              const STYLECOCHE* style, int state, win::BOOL disabled);
// One option at (0, 0) of the DC: background, glyph, text, focus mark.
win::BOOL CHAMP_bDessineOption(win::HDC dc, CHAMPOBJET* field, const std::uint8_t* descriptor,
                               const std::uint8_t* option, int state, win::BOOL focus);
// The same at the DC's viewport origin with the check state given (window
// renderings).
win::BOOL LISTE_bDessineLigne(win::HDC dc, CHAMPOBJET* field, const std::uint8_t* descriptor,
                              const std::uint8_t* option, int check, int flag);
// WM_DRAWITEM of an option's button: the whole option, a press or a focus
// change drawn in the look the option's check and the action ask for.
// FALSE when the button is none of the group's options.
win::BOOL CHAMP_bDessineElementOption(FENCONTEXTE* window, const win::DRAWITEMSTRUCT* item, CHAMPOBJET* field);

} // namespace qx
