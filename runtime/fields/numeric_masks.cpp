#include "fields/numeric_masks.h"

#include "fields/intl_settings.h"

#include <cstring>
#include <string_view>

namespace qx {

namespace {

bool exponent_letter(char c) {
    return c == 'E' || c == 'e';
}
bool digit_place(char c) {
    return c == '9' || c == '0';
}

std::string_view trimmed(const char* mask) {
    std::string_view m(mask ? mask : "");
    while (!m.empty() && m.front() == ' ') m.remove_prefix(1);
    while (!m.empty() && m.back() == ' ') m.remove_suffix(1);
    return m;
}

} // namespace

std::uint16_t MASQUE_nAnalyseMasqueNum(const char* text, int /*lenient*/) {
    const std::string_view m = trimmed(text);
    const INTLSETTINGS& intl = MASQUE_rIntl();
    const std::size_t n = m.size();
    int places = 0, exponent_places = 0, exponents = 0, decimals = 0;
    std::size_t decimal_at = n;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = m[i];
        if (c == '+') {
            if (i != 0 && !exponent_letter(m[i - 1])) return 0;
        } else if (digit_place(c)) {
            if (c == '0' && decimals) return 0;
            if (exponents && ++exponent_places > 2) return 0;
            ++places;
        } else if (c == intl.thousands_separator) {
            if (i == 0 || i + 1 == n || m[i - 1] != '9' || m[i + 1] != '9') return 0;
        } else if (c == intl.decimal_separator) {
            if (exponents || i + 1 == n || exponent_letter(m[i + 1])) return 0;
            if (!decimals++) decimal_at = i;
        } else if (exponent_letter(c)) {
            if (!places) return 0;
            ++exponents;
        } else {
            return 0; // "-", the digits 1 to 8 and every other character
        }
    }
    if (exponents > 1 || decimals > 1) return 0;
    // The integer part read backwards must group its digit places by three
    // wherever a separator or a sign stands; the first character is left out.
    int count = 0;
    for (std::size_t i = decimal_at; i-- > 1;) {
        const char c = m[i];
        if (digit_place(c))
            count = count % 3 + 1;
        else if (exponent_letter(c))
            count = 0;
        else if (count != 3)
            return 0;
    }
    // A mask without a digit place holds no number.
    if (!places) return 0;
    if (exponents) return places < 16 ? 6 : 0;
    if (decimals) return places < 9 ? 5 : places <= 25 ? 6 : 0;
    return places <= 4 ? 3 : places <= 9 ? 4 : 6;
}

} // namespace qx
