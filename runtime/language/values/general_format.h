// The general number format of reals: a count of significant digits (the
// magnitude rounded half away from zero on its exact decimal expansion),
// plain digits for decimal exponents from -4 to digits - 1, an exponent part
// otherwise. Trailing zeros of the fraction go; in plain form the decimal
// point always stands, last when there is no fraction:
//   123.0 -> "123."   0.1 -> "0.1"   1e20 -> "1e+20"   -1.5e-7 -> "-1.5e-07"
//   0.0 -> "0."       -0.0 -> "-0."
// The exponent part is "e", its sign, and at least two digits. Infinities and
// NaNs give "INF", "-INF" and "NAN".
#pragma once

#include <string>

namespace qx {

inline constexpr int kGeneralFormatMaxDigits = 99;

// `digits` is taken within 1 to kGeneralFormatMaxDigits.
std::string general_number_text(double value, int digits);

} // namespace qx
