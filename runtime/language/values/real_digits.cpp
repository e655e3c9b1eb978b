/*
 * Works out the exact decimal expansion of a double, rounds such digits, and builds the double
 * nearest to a quotient of integers. For the expansion, the double is split into mantissa and
 * power of two, made into one big integer with a decimal scale, then cut into digits from the
 * right. A RealDigits means 0.d1d2... x 10^exponent, with no trailing zeros and a count of 0 for
 * zero. real_round_digits expects digits in that form and keeps it.
 */
#include "language/values/real_digits.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qx {

namespace {

// An unsigned integer of up to 84 32-bit limbs, least significant first:
// enough for 2^1024 (the largest double) and for 2^53 x 5^1074 (the digits of
// the smallest one).
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t v) {
        limbs_[0] = std::uint32_t(v);
        limbs_[1] = std::uint32_t(v >> 32);
        // size_ excludes zero limbs at the top, so zero has size 0; fits_u64 and is_zero rely on
        // this.
        size_ = limbs_[1] ? 2 : limbs_[0] ? 1 : 0;
    }

    bool fits_u64() const { return size_ <= 2; }
    std::uint64_t low_u64() const {
        return (size_ > 1 ? std::uint64_t(limbs_[1]) << 32 : 0) | (size_ > 0 ? limbs_[0] : 0);
    }

    // Product plus carry stays below 2^64. A nonzero factor leaves the top limb nonzero, so no
    // trim is needed. Nothing checks the 84-limb bound: callers must stay within it.
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t t = std::uint64_t(limbs_[i]) * factor + carry;
            limbs_[i] = std::uint32_t(t);
            carry = t >> 32;
        }
        if (carry != 0)
            limbs_[size_++] = std::uint32_t(carry);
    }

    void shift_left(int bits) {
        const int whole = bits / 32;
        const int part = bits % 32;
        if (size_ == 0)
            return;
        limbs_[size_ + whole] = 0;
        // Runs from the top limb down so that no source limb is overwritten before it is read. The
        // limb above the top is cleared first because the loop ORs into it.
        for (int i = size_ - 1; i >= 0; --i) {
            const std::uint64_t t = std::uint64_t(limbs_[i]) << part;
            limbs_[i + whole + 1] |= std::uint32_t(t >> 32);
            limbs_[i + whole] = std::uint32_t(t);
        }
        for (int i = 0; i < whole; ++i)
            limbs_[i] = 0;
        size_ += whole + 1;
        trim();
    }

    // Divides in place and answers the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t rem = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            // rem is below divisor, so the quotient of each step fits one limb.
            const std::uint64_t t = (rem << 32) | limbs_[i];
            limbs_[i] = std::uint32_t(t / divisor);
            rem = t % divisor;
        }
        trim();
        return std::uint32_t(rem);
    }

    bool is_zero() const { return size_ == 0; }

private:
    void trim() {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    std::uint32_t limbs_[84] = {};
    int size_ = 0;
};

// Writes the decimal digits of v at the end of [begin, end); answers the
// first digit written.
char* digits_u64_backwards(char* end, std::uint64_t v) {
    do {
        *--end = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

// Answers 0 for 0, as countl_zero of a zero word is 64.
int bit_length(unsigned __int128 v) {
    const std::uint64_t hi = std::uint64_t(v >> 64);
    if (hi != 0)
        return 128 - std::countl_zero(hi);
    return 64 - std::countl_zero(std::uint64_t(v));
}

} // namespace

BinaryReal real_decompose(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = int((bits >> 52) & 0x7FF);
    // Starts as a subnormal: no implicit bit, exponent -1074. Normal values then gain bit 52, so
    // 1.0 gives mantissa 2^52 and exponent -52. Infinities and NaNs are not told apart here.
    BinaryReal r{(bits >> 63) != 0, bits & ((std::uint64_t(1) << 52) - 1), -1074};
    if (biased != 0) {
        r.mantissa |= std::uint64_t(1) << 52;
        r.exponent = biased - 1075;
    }
    return r;
}

void real_exact_digits(double value, RealDigits& out) {
    const BinaryReal binary = real_decompose(value);
    out.negative = binary.negative;
    out.exponent = 0;
    out.count = 0;
    std::uint64_t mantissa = binary.mantissa;
    int exponent = binary.exponent;
    if (mantissa == 0)
        return;
    // An odd mantissa gives the smallest power of 5 to multiply by: 0.375 becomes 3 x 2^-3, then 3
    // x 125 = 375 with scale -3.
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;

    // value = n x 10^scale with n an integer.
    BigUnsigned n(mantissa);
    int scale = 0;
    if (exponent >= 0) {
        n.shift_left(exponent);
    } else {
        // m / 2^k = m x 5^k / 10^k
        int k = -exponent;
        // 5^13 is the largest power of 5 that fits a 32-bit factor; the remaining power, at most
        // 5^12, is multiplied in once.
        for (; k >= 13; k -= 13)
            n.multiply(1220703125u); // 5^13
        std::uint32_t rest = 1;
        for (; k > 0; --k)
            rest *= 5;
        n.multiply(rest);
        scale = exponent;
    }

    char buffer[RealDigits::kCapacity];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    while (!n.fits_u64()) {
        const std::uint32_t chunk = n.divide(1000000000u);
        char* p = digits_u64_backwards(first, chunk);
        // Inner chunks need their leading zeros: a remainder of 42 must be written as "000000042".
        // The leading part, written after the loop, gets none.
        while (p > first - 9)
            *--p = '0';
        first = p;
    }
    first = digits_u64_backwards(first, n.low_u64());

    std::size_t count = std::size_t(end - first);
    // Set before the trailing zeros go, since they count for the magnitude: 1000 keeps one digit
    // and exponent 4.
    out.exponent = int(count) + scale;
    while (count > 0 && first[count - 1] == '0')
        --count;
    std::memcpy(out.digits, first, count);
    out.count = count;
}

void real_round_digits(RealDigits& d, int significant) {
    if (significant < 1)
        significant = 1;
    const std::size_t keep = std::size_t(significant);
    if (d.count <= keep)
        return;
    // The digits are exact, so the first dropped digit alone tells whether the rest reaches one
    // half.
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        std::size_t i = keep;
        // Nines that carry would become trailing zeros, so they are dropped: "1996" cut to 3 gives
        // "2". If all kept digits are nines, "996" cut to 2 gives "1" and the exponent rises by
        // one.
        while (i > 0 && d.digits[i - 1] == '9')
            --i;
        if (i == 0) {
            d.digits[0] = '1';
            d.count = 1;
            ++d.exponent;
            return;
        }
        ++d.digits[i - 1];
        d.count = i;
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
}

double real_from_quotient(unsigned __int128 numerator, unsigned __int128 denominator,
                          bool negative) {
    if (numerator == 0)
        return negative ? -0.0 : 0.0;
    // q = floor(numerator x 2^shift / denominator) has 54 or 55 bits.
    const int shift = 54 + bit_length(denominator) - bit_length(numerator);
    unsigned __int128 num = numerator;
    unsigned __int128 den = denominator;
    if (shift >= 0)
        num <<= shift;
    else
        den <<= -shift;
    const unsigned __int128 q = num / den;
    const bool rest = num % den != 0;

    // extra is 1 or 2: the bits of q below the 53 kept, the highest of them being the half bit.
    const int extra = bit_length(q) - 53;
    std::uint64_t mantissa = std::uint64_t(q >> extra);
    const bool half = ((q >> (extra - 1)) & 1) != 0;
    const unsigned __int128 below_half = (static_cast<unsigned __int128>(1) << (extra - 1)) - 1;
    const bool sticky = rest || (q & below_half) != 0;
    // Rounds to nearest, ties to even; the division remainder counts as sticky, so an exact tie is
    // recognized only when nothing was lost.
    if (half && (sticky || (mantissa & 1)))
        ++mantissa;
    // A carry to 2^53 still converts exactly, and quotients of 128-bit integers stay in the normal
    // range, so ldexp adds no second rounding.
    const double magnitude = std::ldexp(double(mantissa), extra - shift);
    return negative ? -magnitude : magnitude;
}

} // namespace qx
