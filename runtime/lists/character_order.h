// The character sort order of the system: the rank of each of the 256
// characters when one-character texts are sorted by a sorted list box, which
// the comparison of sorted owner-drawn lists and combos reads.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Builds the order once, with a hidden list box child of `parent`; TRUE when
// built (now or before), FALSE when the list box cannot be made.
win::BOOL TABLE_bConstruitOrdreCaracteres(win::HWND parent);
// The rank of each character; null until the order is built.
const std::uint8_t* TABLE_pGetOrdreCaracteres();

} // namespace qx
