// Numeric display masks: digit places "9" and "0", the machine's thousands
// and decimal separators, a leading "+" and an exponent letter "E" or "e"
// with up to two digit places.
#pragma once

#include <cstdint>

namespace qx {

// The value type a numeric mask implies: 3 a 16-bit integer, 4 a 32-bit
// integer, 5 and 6 a real held on 8 bytes; 0 for a mask that is not a valid
// numeric mask. Only the strict reading exists: `lenient` must be FALSE.
std::uint16_t MASQUE_nAnalyseMasqueNum(const char* mask, int lenient);

} // namespace qx
