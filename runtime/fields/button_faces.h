// The faces of push buttons (description type 8) painted from their
// descriptors: the bevelled border with its background and image, the
// caption in its font, text style and format inside the caption insets.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;

// The button description's caption insets (left, top, right, bottom, i16)
// and its caption format word (the flags of GDI_nDessineTexte).
namespace descbouton_libelle {
constexpr std::size_t Gauche = 69, Haut = 71, Droite = 73, Bas = 75, Format = 81;
}

// Paints the released face of a text button (button kinds 0 and 1; the
// other kinds get the same face) over (0, 0, width, height) of the field:
// with `default_frame` outlined first as the default button, with `focus` a
// focus rectangle round its caption. Nothing for a field of another type.
void CHAMP_DessineBouton(win::HDC dc, CHAMPOBJET* field, win::BOOL default_frame, win::BOOL focus);

} // namespace qx
