/*
 * Turns a double into text in three steps: its exact decimal digits, their rounding to the
 * requested count, then a layout chosen from the resulting exponent. NaN and infinities leave
 * first, because the digit routines would decompose them like ordinary numbers.
 */
#include "language/values/general_format.h"

#include "language/values/real_digits.h"

#include <cmath>

namespace qx {

std::string general_number_text(double value, int digits) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (digits < 1)
        digits = 1;
    if (digits > kGeneralFormatMaxDigits)
        digits = kGeneralFormatMaxDigits;

    RealDigits d;
    real_exact_digits(value, d);
    real_round_digits(d, digits);

    std::string text;
    if (d.negative)
        text += '-';
    if (d.count == 0) {
        text += "0.";
        return text;
    }
    // Decimal exponent of the first digit: value = d1.d2d3... x 10^x.
    const int x = d.exponent - 1;
    const int count = int(d.count);
    // Tested after rounding, since a carry can move the exponent: 999.5 at 3 digits becomes digit
    // 1 with x = 3, giving "1e+03".
    if (x < -4 || x >= digits) {
        text += d.digits[0];
        if (count > 1) {
            text += '.';
            text.append(d.digits + 1, d.digits + count);
        }
        text += 'e';
        text += x < 0 ? '-' : '+';
        const int e = x < 0 ? -x : x; // at most 324
        if (e >= 100)
            text += char('0' + e / 100);
        text += char('0' + e / 10 % 10);
        text += char('0' + e % 10);
    } else if (x >= 0) {
        const int whole = x + 1;
        // Rounding dropped trailing zeros, so they are put back up to the units: 1200 holds "12"
        // and gives "1200.".
        for (int i = 0; i < whole; ++i)
            text += i < count ? d.digits[i] : '0';
        text += '.';
        if (count > whole)
            text.append(d.digits + whole, d.digits + count);
    } else {
        text += "0.";
        text.append(std::size_t(-x - 1), '0');
        text.append(d.digits, d.digits + count);
    }
    return text;
}

} // namespace qx
