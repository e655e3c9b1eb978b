/*
 * Builds the date and time templates of input masks and the display formats of numbers, dates and
 * times, both adapted to local separators. The templates live in static buffers, copied from
 * constant texts written with ":" and filled on first use unless MASQUE_vInitFormatsDate has
 * already run with other separators. Display formats take another path: a value type and index
 * become a message id, the message text is copied into the caller's buffer, and its separators are
 * then replaced there from the international settings. Template pointers stay valid, but a later
 * localisation rewrites the text behind them.
 */
#include "fields/predefined_formats.h"

#include "fields/intl_settings.h"
#include "foundation/instance.h"
#include "foundation/messages.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr const char* kDatePristine[6] = {"JJ:MM:AA", "JJ:MM:AAAA", "MM:JJ:AA",
                                          "MM:JJ:AAAA", "AA:MM:JJ", "AAAA:MM:JJ"};
constexpr const char* kTimePristine[3] = {"HH:MM", "HH:MM:SS", "HH:MM:SS:CC"};

// The localised templates; date 7 shares the text of 6, time 4 that of 2.
char date_texts[6][12];
// "HH:MM:SS:CC" has 11 characters, so with its terminator it fills an entry exactly; a longer
// template would overrun it in the strcpy.
char time_texts[3][12];
bool localised = false;

void localise(char date_separator, char time_separator) {
    for (int i = 0; i < 6; ++i) {
        std::strcpy(date_texts[i], kDatePristine[i]);
        MASQUE_vRemplaceCar(date_texts[i], ':', date_separator);
    }
    for (int i = 0; i < 3; ++i) {
        std::strcpy(time_texts[i], kTimePristine[i]);
        MASQUE_vRemplaceCar(time_texts[i], ':', time_separator);
    }
    // Keeps ensure_localised from replacing the chosen separators with ":" at the next lookup.
    localised = true;
}

void ensure_localised() {
    if (!localised) localise(':', ':');
}

// Message ids of the numeric formats 1 to 39.
constexpr std::uint16_t kNumericIds[39] = {
    510, 521, 540, 543, 544, 545, 546, 547, 548, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520, 522,
    523, 524, 525, 526, 527, 528, 529, 530, 531, 532, 533, 534, 535, 536, 537, 538, 539, 541, 542};
constexpr std::uint16_t kTimeIds[4] = {507, 508, 509, 508};

std::uint16_t format_id(std::uint16_t index, std::uint16_t value_type) {
    switch (value_type) {
    case 9:
    case 20:
        return index >= 1 && index <= 39 ? kNumericIds[index - 1] : 0;
    case 10:
        // The system order is resolved before the range check: 7 becomes 4 or 2 and so loads
        // message 504 or 502.
        index = MASQUE_nFormatDateSysteme(index);
        return index >= 1 && index <= 6 ? static_cast<std::uint16_t>(500 + index) : 0;
    case 11:
        return index >= 1 && index <= 4 ? kTimeIds[index - 1] : 0;
    default:
        return 0;
    }
}

} // namespace

void MASQUE_vRemplaceCar(char* text, char old_char, char new_char) {
    for (char* p = text; p && *p; ++p)
        if (*p == old_char) *p = new_char;
}

void MASQUE_vInitFormatsDate(char date_separator, char time_separator) {
    localise(date_separator, time_separator);
}

const char* MASQUE_pszModeleDate(std::uint16_t code) {
    ensure_localised();
    if (code == 7) code = 6;
    return code >= 1 && code <= 6 ? date_texts[code - 1] : nullptr;
}

const char* MASQUE_pszModeleHeure(std::uint16_t code) {
    ensure_localised();
    if (code == 4) code = 2;
    return code >= 1 && code <= 3 ? time_texts[code - 1] : nullptr;
}

std::uint16_t MASQUE_nFormatDateSysteme(std::uint16_t code) {
    if (code != 7) return code;
    return MASQUE_rIntl().month_first ? 4 : 2;
}

char* MASQUE_pszMasqueStandard(char* buffer, int size, std::uint16_t index, std::uint16_t value_type) {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    const std::uint16_t id = format_id(index, value_type);
    if (id == 0) return buffer;
    // The text of the edition's language, its type digit left out; it is
    // copied as it is (never used as a format).
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    if (!MSG_bChargeTexte(context, id)) return buffer;
    const char* text = MSG_pszGetTexte(context, id);
    if (!text || !text[0]) return buffer;
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text + 1);

    const INTLSETTINGS& intl = MASQUE_rIntl();
    if (value_type == 9 || value_type == 20) {
        if (intl.decimal_separator == ',' && intl.thousands_separator == '.') return buffer;
        // The message texts use "," for decimals and "." for thousands. The dots are parked as "A"
        // so that the two replacements cannot mix: for a "." decimal and a "," thousands
        // separator, "9.999,99" goes through "9A999,99" and "9A999.99" to "9,999.99".
        MASQUE_vRemplaceCar(buffer, '.', 'A');
        if (intl.decimal_separator != ',') MASQUE_vRemplaceCar(buffer, ',', intl.decimal_separator);
        MASQUE_vRemplaceCar(buffer, 'A', intl.thousands_separator);
    } else if (value_type == 10) {
        if (intl.date_separator != ':') MASQUE_vRemplaceCar(buffer, ':', intl.date_separator);
    } else if (value_type == 11) {
        // Formats 2 and 4 load the same message 508; this test is what makes them differ.
        if (intl.time_separator != ':' && index != 4) MASQUE_vRemplaceCar(buffer, ':', intl.time_separator);
    }
    return buffer;
}

void MASQUE_vMasqueMonetaireDefaut(char* buffer) {
    const INTLSETTINGS& intl = MASQUE_rIntl();
    const char t = intl.thousands_separator;
    char tail[2] = {intl.currency_digits != 0 ? intl.decimal_separator : '\0', '\0'};
    // The fixed part takes 23 characters, or 24 with the decimal separator. The loop stops at 39
    // so that the terminator still fits in the 40 bytes.
    int n = std::snprintf(buffer, 40, "+99%c999%c999%c999%c999%c999%s", t, t, t, t, t, tail);
    for (int i = 0; i < intl.currency_digits && n < 39; ++i) buffer[n++] = '9';
    buffer[n] = 0;
}

} // namespace qx
