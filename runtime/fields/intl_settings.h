// The international settings of the process: the number, date and time
// separators and the two digits that masks, display formats and the number
// functions read, taken once from the [intl] section of the Windows profile.
//
// Until MASQUE_vInitIntl runs, every setting holds its default (the value
// assumed for a missing key).
#pragma once

namespace qx {

struct INTLSETTINGS {
    char date_separator = '/';      // "sDate"
    char time_separator = ':';      // "sTime"
    char thousands_separator = '.'; // "sThousand"
    char decimal_separator = ',';   // "sDecimal"
    int currency_digits = 0;        // "iCurrDigits", 0 to 9
    bool month_first = false;       // "iDate" is the digit zero
};

// Reads the six [intl] values: the first character of each (a missing key
// gives the default, an empty value and a no-break space give a space).
// Also rebuilds the century text and computes the long-file-name flag.
void MASQUE_vInitIntl();
const INTLSETTINGS& MASQUE_rIntl();

// The century that completes a two-digit year: two digits, the current local
// year divided by 100. MASQUE_vMajSiecle rebuilds it from the clock, so an
// application running across a century change completes with the new one.
void MASQUE_vMajSiecle();
const char* MASQUE_pszSiecle();

// Set when the system handles long file names (major version 4 or more, or
// minor version 95); computed once.
bool MASQUE_bNomsLongs();

} // namespace qx
