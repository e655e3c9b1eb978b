/*
 * Checks a date by collecting the characters under the mask's letters and testing day and month
 * against a table of month lengths. The year counts in two cases: a blank one makes the date
 * invalid, and on 29 February the leap-year rule decides.
 */
#include "fields/date_validation.h"

#include "fields/intl_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Two digits per month from January; February counts 29 and the leap-year
// test decides the 29th.
constexpr const char kDaysPerMonth[] = "312931303130313130313031";

// The value of the leading digits (none: 0).
int leading_value(const std::string& part) {
    int v = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > 100000) break;
    }
    return v;
}

} // namespace

win::BOOL MASQUE_bBissextile(int year) {
    if (year % 4 != 0) return win::FALSE;
    if (year <= 1582) return win::TRUE;
    if (year % 100 != 0) return win::TRUE;
    return year % 400 == 0 ? win::TRUE : win::FALSE;
}

win::BOOL MASQUE_bVerifieDate(const char* text, const char* mask) {
    if (!mask) return win::FALSE;
    std::string value = text ? text : "";
    const std::size_t mask_length = std::strlen(mask);
    // Padding gives each mask position a character, so the loop can read `value[i]` when the text
    // is shorter than the mask.
    if (value.size() < std::max<std::size_t>(8, mask_length)) value.resize(std::max<std::size_t>(8, mask_length), ' ');

    std::string day, month, year;
    bool typed = false;
    for (std::size_t i = 0; i < mask_length; ++i) {
        std::string* part = mask[i] == 'J' ? &day : mask[i] == 'M' ? &month : mask[i] == 'A' ? &year : nullptr;
        if (!part) continue;
        const char c = value[i];
        part->push_back(c);
        if (c != ' ' && c != '_') typed = true;
    }
    if (!typed) return win::FALSE;

    const int d = leading_value(day), m = leading_value(month);
    if (d == 0 || m == 0 || m > 12) return win::TRUE;
    // April, `m` 4, reads positions 6 and 7 of the table, "30".
    const int days = (kDaysPerMonth[2 * (m - 1)] - '0') * 10 + (kDaysPerMonth[2 * (m - 1) + 1] - '0');
    if (d > days) return win::TRUE;

    if (year.find_first_not_of(' ') == std::string::npos) return win::TRUE;

    if (day == "29" && month == "02") {
        int y = leading_value(year);
        // Unfilled placeholders such as "____" read as 0, and 29 February is then accepted.
        if (y == 0) return win::FALSE;
        if (y < 100) {
            // The leap-year rule needs the full year: "28" with century "20" becomes 2028.
            MASQUE_vMajSiecle();
            y += 100 * std::atoi(MASQUE_pszSiecle());
        }
        if (!MASQUE_bBissextile(y)) return win::TRUE;
    }
    return win::FALSE;
}

} // namespace qx
