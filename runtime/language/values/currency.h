// Currency numbers of the language: MONETAIRE10, a signed 80-bit count of
// millionths kept as ten bytes (five little-endian 16-bit words, word 4 most
// significant, its bit 15 the sign). The same ten bytes lie in value cells,
// records and files, so the type is a byte array read and written through the
// little-endian helpers below; the arithmetic works on 128-bit integers.
//
// Range: raw -(2^79 - 1) to 2^79 - 1, that is +-604462909807314587.353087.
// The pattern with only bit 79 set lies outside it and marks an invalid
// amount.
//
// Operations with a pointer result return the pointer they were given, or
// null when they fail; every operation works on memory that the caller owns.
// Unless said otherwise a failed operation leaves its target untouched.
#pragma once

#include "layer/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

struct MONETAIRE10 {
    std::uint8_t bytes[10];
};
static_assert(sizeof(MONETAIRE10) == 10 && alignof(MONETAIRE10) == 1);

using Int128 = __int128;
using UInt128 = unsigned __int128;

// 2^79 - 1: the largest raw magnitude.
inline constexpr Int128 kMonetaireRawMax = (Int128(1) << 79) - 1;
// Raw value of 1.
inline constexpr std::int64_t kMonetaireOne = 1000000;

// Little-endian access to the ten bytes.
std::uint16_t monetaire_word(const MONETAIRE10& m, int index);
void monetaire_set_word(MONETAIRE10& m, int index, std::uint16_t word);
// The raw value, sign-extended from 80 bits.
Int128 monetaire_raw(const MONETAIRE10& m);
// Stores the low 80 bits of the value.
void monetaire_set_raw(MONETAIRE10& m, Int128 raw);
MONETAIRE10 monetaire_from_raw(Int128 raw);
// The invalid mark: word 4 = 0x8000, words 0 to 3 zero.
MONETAIRE10 monetaire_invalid();
bool monetaire_is_invalid(const MONETAIRE10& m);

// Conversions.
MONETAIRE10* VAL_pMonetaireDepuisEntier(MONETAIRE10* target, std::int32_t value);
// Reads an optional run of spaces, one optional sign, digits, a '.' and up to
// six decimals (a seventh is dropped, not rounded); reading stops at the first
// character that cannot continue the number, or at a NUL. Null on overflow;
// the target then holds the magnitude accumulated up to the digit that
// overflowed, that digit included and wrapped to 80 bits, without the sign.
MONETAIRE10* VAL_pMonetaireDepuisTexte(MONETAIRE10* target, std::string_view text);
// The double rounded at the sixth decimal, halves away from zero. Null for a
// value out of range, an infinity or a NaN (target untouched).
MONETAIRE10* VAL_pMonetaireDepuisReel(MONETAIRE10* target, double value);
// Writes the decimal text (an optional '-', the integer digits, and '.' with
// one to six decimals when the fraction is not zero) with its terminator into
// destination, which holds at least 27 bytes; returns destination.
char* VAL_pszMonetaireVersTexte(char* destination, const MONETAIRE10& value);
std::string monetaire_to_text(const MONETAIRE10& value);
// The nearest double to the value (ties to even).
double VAL_dMonetaireVersReel(const MONETAIRE10& value);
// The value rounded to a whole number (halves away from zero), cut to its low
// 32 bits.
std::int32_t VAL_lMonetaireVersEntier(const MONETAIRE10& value);
// The same whole number cut to its low 16 bits, for 16-bit targets. (16-bit
// values come in through VAL_pMonetaireDepuisEntier.)
std::int16_t monetaire_to_int16(const MONETAIRE10& value);

// Arithmetic. The operand may be the target itself. The sum and the
// difference are exact; out of range (the invalid mark included) they give
// null and leave the exact result wrapped to 80 bits in the target.
MONETAIRE10* VAL_pMonetaireAjoute(MONETAIRE10* target, const MONETAIRE10& operand);
MONETAIRE10* VAL_pMonetaireSoustrait(MONETAIRE10* target, const MONETAIRE10& operand);
// |a| x |b| / 1000000, a remainder of at least 500000 rounding the magnitude
// up, with the sign of the product.
MONETAIRE10* VAL_pMonetaireMultiplie(MONETAIRE10* target, const MONETAIRE10& operand);
// |a| x 1000000 / |b|, with the sign of the quotient, rounded up when the
// remainder is not zero and at least half the divisor's magnitude, the odd bit
// dropped (so a remainder of m rounds up for a divisor 2m + 1). Null for a
// zero divisor and for a quotient out of range.
MONETAIRE10* VAL_pMonetaireDivise(MONETAIRE10* target, const MONETAIRE10& operand);
void VAL_vMonetaireNegation(MONETAIRE10* target);
MONETAIRE10* VAL_pMonetaireAbs(MONETAIRE10* target);
// Rounds to `decimals` decimals, halves away from zero; 6 or more changes
// nothing. Null on overflow and for a negative count.
MONETAIRE10* VAL_pMonetaireArrondi(MONETAIRE10* target, std::int16_t decimals);
// The largest whole number not above the value; null on overflow.
MONETAIRE10* VAL_pMonetairePartieEntiere(MONETAIRE10* target);
// The magnitude of the fraction of the value.
MONETAIRE10* VAL_pMonetaireFraction(MONETAIRE10* target);
// target = target x 10 + digit, the target read as an unsigned 80-bit
// magnitude; false, with the low 80 bits kept, when the result does not fit
// below bit 79. False, target untouched, for a character that is not a digit.
bool VAL_bMonetaireAjouteChiffre(MONETAIRE10* target, char digit);

// The same operations on raw counts within 64 bits (every everyday amount),
// giving what the 80-bit ones give; false, x unspecified, when the result
// (or the product before its scaling) does not fit 64 bits, and the 80-bit
// operation must be made.
inline bool monetaire64_add(std::int64_t& x, std::int64_t y) { return !__builtin_add_overflow(x, y, &x); }
inline bool monetaire64_subtract(std::int64_t& x, std::int64_t y) { return !__builtin_sub_overflow(x, y, &x); }
// x times y divided by 10^6 as VAL_pMonetaireMultiplie rounds it.
inline bool monetaire64_multiply(std::int64_t& x, std::int64_t y) {
    const std::uint64_t ux = x < 0 ? 0 - std::uint64_t(x) : std::uint64_t(x);
    const std::uint64_t uy = y < 0 ? 0 - std::uint64_t(y) : std::uint64_t(y);
    std::uint64_t p;
    if (__builtin_mul_overflow(ux, uy, &p))
        return false;
    constexpr std::uint64_t one = kMonetaireOne;
    const std::uint64_t q = p / one + (p % one >= one / 2 ? 1 : 0);
    if (q > std::uint64_t(INT64_MAX))
        return false;
    x = (x < 0) != (y < 0) ? -std::int64_t(q) : std::int64_t(q);
    return true;
}
// x times a whole number n (an amount times n x 10^6, divided by 10^6: exact).
inline bool monetaire64_scale(std::int64_t& x, std::int64_t n) { return !__builtin_mul_overflow(x, n, &x); }
// The ten bytes of an amount at p whose low 64 bits are `raw`: a raw count
// within 64 bits when its top two bytes are the sign of the rest.
inline bool monetaire64_fits(const void* p, std::int64_t raw) { return bytes::get_i16(p, 8) == (raw < 0 ? -1 : 0); }
inline bool monetaire64_read(const void* p, std::int64_t& raw) {
    raw = bytes::get_i64(p);
    return monetaire64_fits(p, raw);
}
// A raw count within 64 bits as an amount's ten bytes at p.
inline void monetaire64_write(void* p, std::int64_t raw) {
    bytes::put_u64(p, 0, static_cast<std::uint64_t>(raw));
    bytes::put_i16(p, 8, raw < 0 ? -1 : 0);
}

std::int16_t VAL_nMonetaireCompare(const MONETAIRE10& a, const MONETAIRE10& b);
std::int16_t VAL_nMonetaireCompareEntier(const MONETAIRE10& a, std::int32_t value);

// Texts of the raw bits, leading zeros removed (one '0' for zero), with their
// terminator: hexadecimal into at least 21 bytes, octal into at least 29 (27
// digits, the 27th holding bits 78 and 79 and the sign extended above them).
char* VAL_pszMonetaireVersHexa(char* destination, const MONETAIRE10& value);
char* VAL_pszMonetaireVersOctal(char* destination, const MONETAIRE10& value);
// The raw value of the first (at most 20) hexadecimal digits after leading
// spaces; zero when there is none.
MONETAIRE10* VAL_pMonetaireBrutDepuisHexa(MONETAIRE10* target, std::string_view text);

} // namespace qx
