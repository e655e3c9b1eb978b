/*
 * Holds the process-wide separators, digits and century text, filled by MASQUE_vInitIntl and read
 * through MASQUE_rIntl. The century can be refreshed alone later.
 */
#include "fields/intl_settings.h"

#include "foundation/system_utils.h"
#include "win/profile.h"

#include <cstdio>

namespace qx {

namespace {

INTLSETTINGS settings;
char century[3] = "20";
int long_names = -1; // -1 not computed yet

constexpr unsigned char kNoBreakSpace = 160;

// The first character of an [intl] value, read into a 10-byte buffer.
char first_character(const char* key, const char* default_value) {
    char buffer[10] = {};
    win::GetProfileStringA("intl", key, default_value, buffer, sizeof buffer);
    const char c = buffer[0];
    // The cast matters: where char is signed, byte 160 is negative and would never equal the
    // constant.
    if (c == 0 || static_cast<unsigned char>(c) == kNoBreakSpace)
        return ' ';
    return c;
}

} // namespace

void MASQUE_vMajSiecle() {
    UTILDATE today{};
    UTIL_vGetDate(&today);
    // The year 2024 gives "20"; the remainder keeps the text within two digits and its terminator.
    std::snprintf(century, sizeof century, "%02d", (today.annee / 100) % 100);
}

// Returns the shared buffer itself, so a pointer kept by a caller shows later refreshes.
const char* MASQUE_pszSiecle() { return century; }

bool MASQUE_bNomsLongs() {
    if (long_names < 0) {
        long_names = UTIL_bWindows95() ? 1 : 0;
    }
    return long_names != 0;
}

void MASQUE_vInitIntl() {
    MASQUE_vMajSiecle();
    MASQUE_bNomsLongs();
    settings.date_separator = first_character("sDate", "/");
    settings.time_separator = first_character("sTime", ":");
    settings.thousands_separator = first_character("sThousand", ".");
    settings.decimal_separator = first_character("sDecimal", ",");
    const char digits = first_character("iCurrDigits", "0");
    // A first character that is not a digit counts as 0.
    settings.currency_digits = digits >= '0' && digits <= '9' ? digits - '0' : 0;
    settings.month_first = first_character("iDate", "1") == '0';
}

const INTLSETTINGS& MASQUE_rIntl() { return settings; }

} // namespace qx
