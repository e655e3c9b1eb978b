/*
 * Carries out currency arithmetic, rounding and text conversion on ten-byte amounts counted in
 * millionths. Operations load the ten bytes into a 128-bit integer, compute there and store the
 * low 80 bits back, so intermediate results have spare bits and range checks run on the full
 * value. Addition, subtraction and comparison use the signed raw value, while multiplication,
 * division and rounding work on a sign and a magnitude, which makes halves go away from zero on
 * both sides. No state is shared between calls; operands are read before the target is written, so
 * one amount can serve as both.
 */
#include "language/values/currency.h"

#include "layer/bytes.h"
#include "language/values/real_digits.h"

#include <cmath>

namespace qx {

namespace {

constexpr UInt128 kMask80 = (UInt128(1) << 80) - 1;
constexpr UInt128 kBit79 = UInt128(1) << 79;
constexpr UInt128 kMaxMagnitude = UInt128(kMonetaireRawMax);
constexpr std::uint64_t kOne = kMonetaireOne;

// The raw value: the low 64 bits and the signed top word.
inline Int128 load(const MONETAIRE10& m) {
    // Only the top word is sign-extended; the low word must stay unsigned, or its bit 63 would
    // spill into the upper half. The shift is done unsigned because the top word may be negative.
    const UInt128 low = bytes::get_u64(m.bytes, 0);
    return Int128((UInt128(Int128(bytes::get_i16(m.bytes, 8))) << 64) | low);
}

// Bits above 80 are dropped without a check, so callers that care about overflow must test the
// range themselves.
inline void store(MONETAIRE10& m, Int128 raw) {
    bytes::put_u64(m.bytes, 0, std::uint64_t(raw));
    bytes::put_u16(m.bytes, 8, std::uint16_t(std::uint64_t(raw >> 64)));
}

// A value as sign and magnitude; the invalid mark has the magnitude 2^79.
struct Magnitude {
    UInt128 abs;
    bool negative;
};

// Negation cannot overflow, because a loaded value is at least -2^79 and the integer has 128 bits.
Magnitude magnitude_of(const MONETAIRE10& m) {
    Int128 raw = load(m);
    if (raw < 0)
        return {UInt128(-raw), true};
    return {UInt128(raw), false};
}

void store_signed(MONETAIRE10* target, UInt128 abs, bool negative) {
    Int128 v = Int128(abs);
    store(*target, negative ? -v : v);
}

// The lower bound is -(2^79 - 1), not -2^79, so a result that lands on the invalid mark counts as
// out of range.
bool in_range(Int128 raw) { return raw >= -kMonetaireRawMax && raw <= kMonetaireRawMax; }

// Digits come out lowest first, so they are gathered in tmp and copied backwards; 20 places hold
// the largest 64-bit value. Returns the position after the last digit and writes no terminator.
// The do loop gives zero its one digit.
char* write_digits_u64(char* p, std::uint64_t v) {
    char tmp[20];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        *p++ = tmp[--n];
    return p;
}

// Writes the digits of `bits`, `count` digits of `width` bits from the most
// significant, leading zeros removed (one '0' for zero).
char* write_radix_bits(char* destination, UInt128 bits, int count, int width) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* p = destination;
    const UInt128 mask = (UInt128(1) << width) - 1;
    for (int i = count - 1; i >= 0; --i) {
        unsigned digit = unsigned((bits >> (i * width)) & mask);
        // Once p has moved, a digit has been written and later zeros count; the last position is
        // written even when it is zero.
        if (digit != 0 || p != destination || i == 0)
            *p++ = kHex[digit];
    }
    *p = '\0';
    return destination;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// --- bytes ------------------------------------------------------------------

std::uint16_t monetaire_word(const MONETAIRE10& m, int index) {
    return bytes::get_u16(m.bytes, std::size_t(2 * index));
}

// The index must be 0 to 4, since it is turned into a byte offset without a check.
void monetaire_set_word(MONETAIRE10& m, int index, std::uint16_t word) {
    bytes::put_u16(m.bytes, std::size_t(2 * index), word);
}

Int128 monetaire_raw(const MONETAIRE10& m) { return load(m); }

void monetaire_set_raw(MONETAIRE10& m, Int128 raw) { store(m, raw); }

MONETAIRE10 monetaire_from_raw(Int128 raw) {
    MONETAIRE10 m;
    store(m, raw);
    return m;
}

MONETAIRE10 monetaire_invalid() { return monetaire_from_raw(-Int128(kBit79)); }

bool monetaire_is_invalid(const MONETAIRE10& m) { return load(m) == -Int128(kBit79); }

// --- conversions ------------------------------------------------------------

MONETAIRE10* VAL_pMonetaireDepuisEntier(MONETAIRE10* target, std::int32_t value) {
    // Cannot leave the range: 2^31 times 10^6 is below 2^51.
    store(*target, Int128(value) * Int128(kOne));
    return target;
}

bool VAL_bMonetaireAjouteChiffre(MONETAIRE10* target, char digit) {
    if (digit < '0' || digit > '9')
        return false;
    // The digit is appended to the raw count, not to the whole units: raw 12 with '5' becomes raw
    // 125. Masking first turns a negative amount into its unsigned 80-bit pattern, and ten times
    // that still fits 128 bits.
    UInt128 v = (UInt128(load(*target)) & kMask80) * 10 + unsigned(digit - '0');
    store(*target, Int128(v & kMask80));
    return v < kBit79;
}

MONETAIRE10* VAL_pMonetaireDepuisTexte(MONETAIRE10* target, std::string_view text) {
    std::size_t i = 0;
    // Reading past the end gives a NUL, which matches no sign, digit or point, so the loops below
    // need no length test.
    auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (at(i) == ' ')
        ++i;
    bool negative = false;
    if (at(i) == '-' || at(i) == '+')
        negative = at(i++) == '-';

    // The magnitude grows one digit at a time; the first digit that takes it
    // to bit 79 ends the reading with the wrapped magnitude left behind.
    UInt128 acc = 0;
    auto append = [&](unsigned digit) {
        // acc is below 2^79 on entry, so this step cannot overflow 128 bits.
        acc = acc * 10 + digit;
        if (acc < kBit79)
            return true;
        store(*target, Int128(acc & kMask80));
        return false;
    };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

    for (; is_digit(at(i)); ++i)
        if (!append(unsigned(at(i) - '0')))
            return nullptr;
    int decimals = 0;
    if (at(i) == '.') {
        for (++i; decimals < 6 && is_digit(at(i)); ++i, ++decimals)
            if (!append(unsigned(at(i) - '0')))
                return nullptr;
    }
    // Missing decimals are filled with zeros to bring the count to millionths: "-.5" reads 5, then
    // five zeros, giving raw -500000. This scaling can itself overflow, as for a whole number of
    // 10^18. A text without digits gives zero.
    for (; decimals < 6; ++decimals)
        if (!append(0))
            return nullptr;
    store_signed(target, acc, negative);
    return target;
}

MONETAIRE10* VAL_pMonetaireDepuisReel(MONETAIRE10* target, double value) {
    if (!std::isfinite(value))
        return nullptr;
    // value = +-mantissa x 2^exponent exactly; the scaled value
    // mantissa x 10^6 x 2^exponent is rounded to an integer, halves away
    // from zero.
    const auto [negative, mantissa, exponent] = real_decompose(value);
    UInt128 scaled = UInt128(mantissa) * kOne; // below 2^73
    UInt128 rounded;
    if (mantissa == 0) {
        rounded = 0;
    } else if (exponent >= 0) {
        // The scaled mantissa takes at most 73 bits, so a shift of up to 54 stays within 127 bits
        // and the range test below sees the true value.
        if (exponent > 127 - 73)
            return nullptr;
        rounded = scaled << exponent;
    } else {
        const int shift = -exponent;
        // With a shift above 74 the value is under a quarter of a millionth and rounds to zero;
        // this also keeps the shift count below 128. Otherwise the last bit shifted out is the
        // half, and adding it rounds the magnitude up.
        if (shift > 74)
            rounded = 0;
        else
            rounded = (scaled >> shift) + ((scaled >> (shift - 1)) & 1);
    }
    if (rounded > kMaxMagnitude)
        return nullptr;
    store_signed(target, rounded, negative);
    return target;
}

char* VAL_pszMonetaireVersTexte(char* destination, const MONETAIRE10& value) {
    const Magnitude m = magnitude_of(value);
    const std::uint64_t whole = std::uint64_t(m.abs / kOne); // below 2^60
    std::uint32_t fraction = std::uint32_t(m.abs % kOne);
    char* p = destination;
    if (m.negative)
        *p++ = '-';
    p = write_digits_u64(p, whole);
    // Zero must not enter this block, because the loop that strips trailing zeros would never end
    // on it.
    if (fraction != 0) {
        *p++ = '.';
        int count = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --count;
        }
        // Filled from the right so that zeros after the point are kept: for 1.05 the fraction
        // 50000 is stripped to 5 with count 2, and "05" is written.
        for (int i = count - 1; i >= 0; --i) {
            p[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        p += count;
    }
    *p = '\0';
    return destination;
}

std::string monetaire_to_text(const MONETAIRE10& value) {
    // Sign, 18 integer digits, point, six decimals and terminator make exactly 27.
    char text[27];
    return VAL_pszMonetaireVersTexte(text, value);
}

double VAL_dMonetaireVersReel(const MONETAIRE10& value) {
    const Magnitude m = magnitude_of(value);
    // The division is handed over as integers because a raw magnitude can need more than the 53
    // bits of a double, and converting it first could round twice.
    return real_from_quotient(m.abs, kOne, m.negative);
}

std::int32_t VAL_lMonetaireVersEntier(const MONETAIRE10& value) {
    const Magnitude m = magnitude_of(value);
    UInt128 q = m.abs / kOne;
    // Rounding the magnitude sends -2.5 to -3. The sign is applied before the cut, so a whole part
    // too large for 32 bits wraps silently: 4294967296 gives 0.
    if (m.abs % kOne >= kOne / 2)
        ++q;
    const UInt128 bits = m.negative ? UInt128(0) - q : q;
    return std::int32_t(std::uint32_t(bits));
}

std::int16_t monetaire_to_int16(const MONETAIRE10& value) {
    return std::int16_t(std::uint16_t(std::uint32_t(VAL_lMonetaireVersEntier(value))));
}

// --- arithmetic -------------------------------------------------------------

MONETAIRE10* VAL_pMonetaireAjoute(MONETAIRE10* target, const MONETAIRE10& operand) {
    // Two 80-bit values cannot overflow 128 bits, so the sum is exact. It is stored before the
    // range test, so a null result still means that the target has changed.
    const Int128 sum = load(*target) + load(operand);
    store(*target, sum);
    return in_range(sum) ? target : nullptr;
}

MONETAIRE10* VAL_pMonetaireSoustrait(MONETAIRE10* target, const MONETAIRE10& operand) {
    const Int128 difference = load(*target) - load(operand);
    store(*target, difference);
    return in_range(difference) ? target : nullptr;
}

MONETAIRE10* VAL_pMonetaireMultiplie(MONETAIRE10* target, const MONETAIRE10& operand) {
    const Magnitude a = magnitude_of(*target);
    const Magnitude b = magnitude_of(operand);
    UInt128 product;
    // A product beyond 128 bits is far beyond the range once scaled.
    if (__builtin_mul_overflow(a.abs, b.abs, &product))
        return nullptr;
    // Within 64 bits (every everyday amount) the division by the constant
    // is a multiplication; a 128-bit one is a call.
    UInt128 q;
    // Both branches round alike: 1.5 times 0.000001 gives product 1500000, quotient 1 and
    // remainder 500000, hence raw 2.
    if (product >> 64 == 0) {
        const std::uint64_t p = std::uint64_t(product);
        q = p / kOne + (p % kOne >= kOne / 2 ? 1 : 0);
    } else {
        q = product / kOne;
        if (product % kOne >= kOne / 2)
            ++q;
    }
    if (q > kMaxMagnitude)
        return nullptr;
    store_signed(target, q, a.negative != b.negative);
    return target;
}

MONETAIRE10* VAL_pMonetaireDivise(MONETAIRE10* target, const MONETAIRE10& operand) {
    const Magnitude b = magnitude_of(operand);
    if (b.abs == 0)
        return nullptr;
    const Magnitude a = magnitude_of(*target);
    const UInt128 dividend = a.abs * kOne; // below 2^100
    UInt128 q = dividend / b.abs;
    const UInt128 r = dividend % b.abs;
    // The test for a zero remainder matters when the divisor's raw magnitude is 1: half of it is
    // 0, and an exact quotient would otherwise be rounded up. With raw 1 divided by raw 3, the
    // quotient is 333333 and the remainder 1, which gives 333334.
    if (r != 0 && r >= (b.abs >> 1))
        ++q;
    if (q > kMaxMagnitude)
        return nullptr;
    store_signed(target, q, a.negative != b.negative);
    return target;
}

void VAL_vMonetaireNegation(MONETAIRE10* target) {
    // The invalid mark maps to itself, since +2^79 cut to 80 bits is the same pattern.
    store(*target, -load(*target));
}

MONETAIRE10* VAL_pMonetaireAbs(MONETAIRE10* target) {
    // The top bit of byte 9 is the sign. The invalid mark therefore comes back still marked
    // invalid.
    if (target->bytes[9] & 0x80)
        VAL_vMonetaireNegation(target);
    return target;
}

MONETAIRE10* VAL_pMonetaireArrondi(MONETAIRE10* target, std::int16_t decimals) {
    if (decimals >= 6)
        return target;
    if (decimals < 0)
        return nullptr;
    // unit is the raw size of the last decimal kept. For 1.235 at two decimals it is 10000:
    // 1235000 + 5000 = 1240000, and removing the remainder leaves 1.24.
    std::uint64_t unit = 1;
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    const Magnitude m = magnitude_of(*target);
    // Rejects the invalid mark, whose magnitude is 2^79; with six or more decimals it has already
    // been returned unchanged.
    if (m.abs > kMaxMagnitude)
        return nullptr;
    // Round half away from zero; only a rounded amount beyond the range fails.
    UInt128 v = m.abs + unit / 2;
    v -= v % unit;
    if (v > kMaxMagnitude)
        return nullptr;
    store_signed(target, v, m.negative);
    return target;
}

MONETAIRE10* VAL_pMonetairePartieEntiere(MONETAIRE10* target) {
    const Int128 raw = load(*target);
    const Int128 fraction = raw % Int128(kOne); // sign of raw
    Int128 whole = raw - fraction;
    // The remainder takes the sign of raw, so removing it cuts toward zero, and a negative
    // fraction needs one more unit down: -1.25 goes to -1, then -2.
    if (fraction < 0) {
        whole -= Int128(kOne);
        if (!in_range(whole))
            return nullptr;
    }
    store(*target, whole);
    return target;
}

MONETAIRE10* VAL_pMonetaireFraction(MONETAIRE10* target) {
    const Magnitude m = magnitude_of(*target);
    store(*target, Int128(m.abs % kOne));
    return target;
}

// The invalid mark gets no special treatment; its raw value of -2^79 makes it sort below every
// valid amount.
std::int16_t VAL_nMonetaireCompare(const MONETAIRE10& a, const MONETAIRE10& b) {
    const Int128 x = load(a);
    const Int128 y = load(b);
    return std::int16_t(x < y ? -1 : x > y ? 1 : 0);
}

std::int16_t VAL_nMonetaireCompareEntier(const MONETAIRE10& a, std::int32_t value) {
    MONETAIRE10 b;
    VAL_pMonetaireDepuisEntier(&b, value);
    return VAL_nMonetaireCompare(a, b);
}

// --- raw texts --------------------------------------------------------------

char* VAL_pszMonetaireVersHexa(char* destination, const MONETAIRE10& value) {
    // Negative amounts appear as their 80-bit two's complement: raw -1 gives twenty F digits.
    return write_radix_bits(destination, UInt128(load(value)) & kMask80, 20, 4);
}

char* VAL_pszMonetaireVersOctal(char* destination, const MONETAIRE10& value) {
    // 81 bits: the sign is extended one bit above the 80 of the value.
    constexpr UInt128 kMask81 = (UInt128(1) << 81) - 1;
    return write_radix_bits(destination, UInt128(load(value)) & kMask81, 27, 3);
}

MONETAIRE10* VAL_pMonetaireBrutDepuisHexa(MONETAIRE10* target, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    UInt128 v = 0;
    // Twenty digits fill exactly 80 bits, so the top digit can set the sign: twenty F digits give
    // raw -1. Neither a sign nor a prefix is accepted; "0x1F" stops at the x and gives zero.
    for (int count = 0; i < text.size() && count < 20; ++i, ++count) {
        const int digit = hex_value(text[i]);
        if (digit < 0)
            break;
        v = (v << 4) | unsigned(digit);
    }
    store(*target, Int128(v));
    return target;
}

} // namespace qx
