// The texts that input masks and display formats share: the date and time
// templates of input masks, the predefined display formats (numeric, date,
// time) localised with the international settings, and the default currency
// input mask.
#pragma once

#include <cstdint>

namespace qx {

// Date layout codes 1 to 7 ("JJ:MM:AA" ... "AAAA:MM:JJ"); 7 is the system
// order, 8 and 100 are returned formats only.
// Time layout codes 1 to 4 ("HH:MM" ... "HH:MM:SS:CC"); 4 keeps ":".

// Localises the templates with the two separators. The templates are rebuilt
// from their pristine texts, so a second call applies changed separators.
void MASQUE_vInitFormatsDate(char date_separator, char time_separator);

// The input-mask template of a date code (1 to 7) or a time code (1 to 4);
// null for any other code. Date 7 is the same text as 6, time 4 as 2, so a
// comparison with the templates finds 6 and 2.
const char* MASQUE_pszModeleDate(std::uint16_t code);
const char* MASQUE_pszModeleHeure(std::uint16_t code);

// 7 becomes 4 when the date order is month first, else 2; any other code is
// answered unchanged.
std::uint16_t MASQUE_nFormatDateSysteme(std::uint16_t code);

// Writes the predefined display format of a value type (9 numeric, 20
// currency, 10 date, 11 time) and index into `buffer` of `size` bytes (cut to
// fit); an empty text when there is none. Answers `buffer`.
char* MASQUE_pszMasqueStandard(char* buffer, int size, std::uint16_t index, std::uint16_t value_type);

// The default currency input mask: "+99" and five groups of "999" with the
// thousands separator, then the decimal separator and one "9" per currency
// digit (none of either when the digits are 0). `buffer` holds 40 bytes.
void MASQUE_vMasqueMonetaireDefaut(char* buffer);

// Replaces every `old_char` of `text` by `new_char`, in place.
void MASQUE_vRemplaceCar(char* text, char old_char, char new_char);

} // namespace qx
