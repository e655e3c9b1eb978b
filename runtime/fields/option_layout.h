// The layout of the options of a radio-button or check-box group: which
// column each option is in, and each option's place and width.
#pragma once

#include <cstdint>

namespace qx {

// Gives the options their columns (the first "options per column" options
// column 0, the next ones column 1...), and sets the indicator width, the
// margins (the first option's x offset) and the minimum width.
void CHAMP_RangeOptions(std::uint8_t* descriptor);
// Places the options for a group at (x, y): a width below the minimum
// becomes the minimum, a width of 0 is computed; the buttons that exist are
// moved without repaint.
void CHAMP_DisposeOptions(std::uint8_t* descriptor, int x, int y, int* width, int height);

} // namespace qx
