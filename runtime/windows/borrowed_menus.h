// An open window taking its menu bar from another window description file:
// the file is loaded for its menu only, the menus of the two descriptions
// are swapped, and the borrowed description is released with the window's
// former menu.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Answers of MENU_bChargeMenu.
namespace menu_charge {
constexpr std::uint16_t Fait = 0, PasMeta = 1, PasFenetre = 2, DestinationAbsente = 3, EchecChargement = 4,
                        CadreDialogue = 5;
}

// Loads the menu of `file` into the open window `destination` (see
// menu_charge). Without `silent` the refusals 1, 2, 3, 5 and a compiler
// version mismatch show their message (237 to 240) as well.
std::uint16_t MENU_bChargeMenu(const char* file, const char* destination, win::BOOL silent);

} // namespace qx
