// Numeric display masks: digit places "9" and "0", the machine's thousands
// and decimal separators, a leading "+" and an exponent letter "E" or "e"
// with up to two digit places.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// The value type a numeric mask implies: 3 a 16-bit integer, 4 a 32-bit
// integer, 5 and 6 a real held on 8 bytes; 0 for a mask that is not a valid
// numeric mask. Only the strict reading exists: `lenient` must be FALSE.
std::uint16_t MASQUE_nAnalyseMasqueNum(const char* mask, int lenient);

// The longest mask and number texts read (the rest is ignored).
constexpr std::size_t kMasqueNumMax = 50, kNombreMax = 100;

// A number text shown through a numeric display mask, into `out` (`size`
// bytes): rounded to the mask's decimals, grouped by thousands unless
// `no_grouping`, leading places of "0" filled, "+++" when the value does not
// fit. Empty for an empty number, and with `blank_if_zero` for a value
// without a digit 1 to 9. A null or empty mask shows the number as it is;
// so does the display-format switch. Answers 0 when `out` could not hold
// the whole text (it is cut), else 1.
int MASQUE_nFormateNumerique(const char* mask, const char* number, char* out, std::uint32_t size,
                             win::BOOL no_grouping, win::BOOL blank_if_zero);
// The rounded digits of a number text, `width` characters at most with
// `decimals` decimals, the exponent expanded when `expand`; "+++" when it
// does not fit (in test mode the window is told once).
void MASQUE_vArrondiNombre(const char* number, char* out, std::size_t size, int width, int decimals,
                           win::BOOL expand);
// The plain number text of a shown value: digits, signs and exponent
// letters kept, the decimal separator made ".", anything else dropped.
// "0" for an empty text, an empty text for a lone sign; the shown text
// unchanged (trimmed) while the display-format switch is on.
void MASQUE_vVersNombre(const char* shown, char* out, std::uint32_t size);

} // namespace qx
