// Exact conversions between binary reals and decimal digits, without the C
// library's formatting: the whole decimal expansion of a double (every finite
// double has a finite one), its rounding to a count of significant digits,
// and the double nearest to a quotient of integers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// A finite double written as (-1)^negative x 0.d1 d2 d3 ... x 10^exponent,
// d1 not 0 (for zero: no digits and exponent 0). `digits` are ASCII '0'-'9'.
struct RealDigits {
    static constexpr std::size_t kCapacity = 800; // longest expansion: 767 digits
    bool negative = false;
    int exponent = 0;
    std::size_t count = 0;
    char digits[kCapacity];
};

// A finite double as (-1)^negative x mantissa x 2^exponent, exactly, the
// mantissa below 2^53 (0 for zeros).
struct BinaryReal {
    bool negative;
    std::uint64_t mantissa;
    int exponent;
};
BinaryReal real_decompose(double value);

// Every significant digit of a finite double, exactly.
void real_exact_digits(double value, RealDigits& out);

// Keeps the first `significant` digits (at least 1), rounding the magnitude up
// when the first digit dropped is 5 or more (halves away from zero), then drops
// trailing zeros. A carry out of the first digit raises the exponent.
void real_round_digits(RealDigits& digits, int significant);

// The double nearest to numerator / denominator (ties to even), negated when
// `negative`. The denominator is not zero and below 2^72.
double real_from_quotient(unsigned __int128 numerator, unsigned __int128 denominator,
                          bool negative);

} // namespace qx
