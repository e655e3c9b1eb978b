// The side of a tab strip its band lies on, and the strip's client area.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

enum class CoteOnglet { Haut, Bas, Droite, Gauche };

// From the style's placement bits: 0 top, 1 bottom, 2 right, 4 left (any
// other value: top).
CoteOnglet ONGLET_nCote(const std::uint8_t* descriptor);
CoteOnglet ONGLET_nCoteOppose(CoteOnglet side);
// The side's index in the geometry record's offsets (left, top, right,
// bottom).
int ONGLET_nIndiceCote(CoteOnglet side);
// The main window's client rectangle, or (0, 0, width, height) before it
// exists.
void ONGLET_vClient(const CHAMPOBJET* tab, win::RECT* rect);

} // namespace qx
