// Numbers read from and written to texts: the decimal readers of the
// conversions, the texts of reals (7, 11 and 15 significant digits), and the
// number texts of type 11 (exactly `width` characters, no terminator; the
// type word holds the width in bits 8-15 and the decimals in bits 0-7, 255
// for as many as the value needs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// Leading blanks, an optional sign, then digits up to the first other
// character; 0 without digits. Wraps to 32 bits.
std::int32_t read_decimal_integer(std::string_view text);
// Leading blanks, an optional sign, digits with an optional '.', an optional
// exponent introduced by e or E; reading stops at the first character that
// cannot continue the number; 0 without digits.
double read_decimal_real(std::string_view text);

// The text of a real with `digits` significant digits, trailing zeros and a
// bare decimal point removed; `expand` writes an exponent as plain digits,
// otherwise an exponent of the general format stays ("1e+20").
std::string real_text(double value, int digits, bool expand);

// Writes the value as a number text of the word's width into target; false
// (target untouched) when it does not fit.
bool VAL_bDoubleVersTexte(double value, std::uint16_t word, char* target);
// Reads the first (width, at most 99) characters of a number text.
double VAL_dChaineVersDouble(const char* text, std::uint16_t word);

} // namespace qx
