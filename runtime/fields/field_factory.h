// The field factory: the creator of a description type run with the steps
// common to every field (the message bar kept at the bottom of the z-order,
// the euro support of numeric edits, the field's creation parameters and
// name, its drop-target registration, its place in the tab order).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// A field of description type `type` in the window (null: the current valid
// window), from its description block, its caption layout (GABARITCHAMP, may
// be null) and its creation parameters (PARAMCHAMP, may be null); null when
// none could be made. Types 1 and 26 (windows) are made by the window
// loading, not here: they answer null, as do the types without a creator.
CHAMPOBJET* CHAMP_pCree(FENCONTEXTE* window, std::int16_t x, std::int16_t y, std::int16_t width,
                        std::int16_t height, std::int16_t type, void* description, const void* geometry,
                        const void* parameters);

// The default mask of euro edit fields: "99999999999999999,999999" with the
// comma replaced by the decimal separator of the international settings.
const char* EURO_pszMasqueDefaut();

// Puts the window's last message bar at the bottom of the z-order (without
// moving, sizing or activating it); nothing when it has none.
void FEN_vSelectionEnDessous(FENCONTEXTE* window);

} // namespace qx
