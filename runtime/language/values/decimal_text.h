// Plain decimal text of numbers: the rewriting that turns a number text (as
// the general number format writes it, possibly with an exponent part) into
// the text the language shows: no exponent, a chosen width, number of
// decimals and of significant digits, no minus sign on a zero.
//
// Texts are Windows-1252 bytes; the separators recognised in the input are
// '.' and ','; the decimal point added is '.'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

// The whole result for a text that does not fit its width.
inline constexpr std::string_view kOverflowText = "*E*";
inline constexpr char kDecimalPoint = '.';
// The longest input text and exponent part (letter included) accepted;
// longer ones give the overflow text.
inline constexpr std::size_t kPlainTextMaxInput = 83;
inline constexpr std::size_t kExponentPartMax = 15;
// Moving the decimal point by the exponent stops at this length.
inline constexpr std::size_t kPointMoveLimit = 50;

// Alignment values: blanks after the text, before it; any other value adds
// none.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignRight = 0;

// Rewrites a number text.
//  width        -1 (any negative value) for none, else the exact width of the
//               result: a longer text becomes kOverflowText, a shorter one is
//               padded with blanks as `alignment` says;
//  decimals     -1 (any negative value) for as many as the value needs
//               (trailing zeros of the fraction go), else exactly that many,
//               rounded half up;
//  significant  0 (or negative) for no limit, else the count of significant
//               digits kept, rounded half up (the dropped digits become '0');
//  expand       true moves the decimal point by the exponent part; false
//               keeps the exponent part after the rewritten mantissa.
// When the decimal point cannot be moved fully within kPointMoveLimit
// characters, the value shows as a zero when it is one at the fixed decimals
// (a tiny value); otherwise the exponent part is kept, the mantissa limited to
// its significant digits but not cut to the decimals, so that the text keeps
// the value.
std::string plain_decimal_text(std::string_view text, int width, int decimals, int significant,
                               int alignment, bool expand);

// The same on a terminated text in a buffer of `capacity` bytes, rewritten in
// place; a result that the buffer cannot hold gives kOverflowText (or an
// empty text when not even that fits). Returns buffer.
char* VAL_pszSansExposant(char* buffer, std::size_t capacity, int width, int decimals,
                          int significant, int alignment, int expand);

// The plain decimal text of a real: written in the general number format with
// `digits` significant digits, then rewritten as above with that many
// significant digits. Infinities and NaNs give kOverflowText.
std::string real_plain_text(double value, int digits, int width, int decimals, int alignment,
                            bool expand);

// Helpers on a text.
// Removes leading and trailing blanks.
void VAL_vOteBlancs(std::string& text);
// Inserts the character at the index, or appends it at or beyond the end.
void VAL_vInsereCar(std::string& text, std::size_t index, char c);
// Removes the character at the index; nothing at or beyond the end.
void VAL_vSupprimeCar(std::string& text, std::size_t index);
// Adds one unit at the last digit at or before the position (characters that
// are not digits are passed over, a 9 carries); a carry out of the leftmost
// digit inserts '1' in front of it. A position beyond the end counts as the
// last character.
void VAL_vArrondiSup(std::string& text, std::size_t position);

} // namespace qx
