// What the field description readers share: shortcut codes from captions,
// the standard cursors of descriptions, the minimum and maximum of edit
// fields by value type, and the masks the edit reader gives a field.
#pragma once

#include "fields/field_parameters.h"
#include "win/types.h"

#include <cstdint>
#include <string>

namespace qx {

// 1 to 26 for the ASCII letter after the first "&" of the text (either
// case), 27 to 36 for a digit 0 to 9, else 0.
int FEN_nLettreRaccourci(const char* text);
// The shortcut code of a field: the letter of the first text, else of the
// second, else the default; a code 1 to 36 becomes 0x2000 plus its
// upper-case letter or digit; a default outside 1 to 36 is answered as is.
std::uint16_t FEN_nRaccourci(std::uint16_t default_code, const char* text1, const char* text2);

// The standard cursor named by a cursor text "#" + byte: 0 for none.
std::uint32_t FEN_nCurseurStandard(const char* text);

// The integer of a text, saturated to [low, high] rather than wrapping:
// 70000 for a 16-bit field is 32767, not 4464.
std::int64_t FEN_nEntierSature(const char* text, std::int64_t low, std::int64_t high);
// The value of a bound text for the edit value type: 3 a 16-bit integer,
// 4 a 32-bit integer, 5 and 6 an 8-byte real, 7 a currency number; an empty
// text and any other type give no value.
BORNECHAMP FEN_BorneDepuisTexte(const char* text, std::uint16_t value_type);
// Both bounds; none when the two texts are equal (without case).
void FEN_vLitBornes(const char* minimum, const char* maximum, std::uint16_t value_type, BORNECHAMP* low,
                    BORNECHAMP* high);

// Mask kinds of edit fields.
namespace masque {
constexpr std::uint8_t Date = 1, Heure = 2, TexteLibre = 3, TexteStandard = 4, Numerique = 5;
}
// The own numeric mask written with "." between thousands and "," before the
// decimals, with the machine's two separators in their places.
std::string FEN_MasqueNumeriqueLocal(const char* mask);
// A date or time mask's English letters in French: "D" becomes "J", "Y"
// becomes "A" (upper case only).
void MASQUE_vLettresDateFrancaises(char* mask);

} // namespace qx
