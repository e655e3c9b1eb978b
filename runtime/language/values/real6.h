// The 6-byte real (type 8), a stored format: byte 0 the exponent (bias 129,
// 0 for the value 0), bytes 1 to 5 the 39 mantissa bits below an implicit
// leading 1, least significant first, bit 7 of byte 5 the sign.
#pragma once

#include <cstdint>

namespace qx {

// Rewrites an 8-byte area holding a 6-byte real in its first 6 bytes as the
// equal 8-byte real (exact).
void VAL_vReel6VersDouble(void* area);
// Rewrites the first 6 bytes of an 8-byte area holding an 8-byte real as a
// 6-byte real, the mantissa cut (not rounded); 0 below the smallest exponent.
// Answers 1 when the exponent is too large (exponent byte 255, other bytes
// not meaningful), else 0.
int VAL_nDoubleVersReel6(void* area);

// The same on values.
double real6_to_double(const std::uint8_t* six);
int double_to_real6(double value, std::uint8_t* six);

} // namespace qx
