/*
 * Turns stored dates and times into the text a field shows, and shown text back into the stored
 * form. Both directions copy the input, cut it to 30 characters, resolve date code 8, split the
 * text into a DATEPARTS or TIMEPARTS and join the parts in the target order. A part made of spaces
 * means a missing one, so blanks carry meaning from step to step. Codes outside the known ones
 * skip the split. The separators and the century come from settings shared with other code.
 */
#include "fields/date_time_formats.h"

#include "data/pending.h"
#include "fields/intl_settings.h"
#include "foundation/system_utils.h"
#include "functions/display_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr std::size_t kLongueurMax = 30;
constexpr std::uint16_t kDate = 10;
constexpr std::uint16_t kSql = 8, kJourMoisAnnee = 100;

// An offset past the end gives an empty string, where `substr` alone would throw; the parsers
// below rely on this for short text.
std::string part(const std::string& s, std::size_t at, std::size_t length) {
    return at < s.size() ? s.substr(at, length) : std::string();
}
bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}
bool has_placeholder(const std::string& s) {
    return s.find('_') != std::string::npos;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// Null reads as empty. Since this copy is taken before `put` writes, the input and output may be
// the same buffer.
std::string cut(const char* text) {
    std::string s(text ? text : "");
    if (s.size() > kLongueurMax) s.resize(kLongueurMax);
    return s;
}
std::string padded(std::string s, std::size_t n) {
    if (s.size() < n) s.resize(n, ' ');
    return s;
}
// Cuts to `size` - 1 characters and ends with a zero: "14/03/2026" with a size of 6 gives "14/03".
void put(const std::string& text, char* out, std::uint32_t size) {
    if (!out || !size) return;
    const std::size_t kept = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), kept);
    out[kept] = 0;
}

// Code 8 fails here, so MASQUE_nFormatDateSQL has to run first; 0 fails as well, which sends the
// value down the unconverted path.
bool date_code(std::uint16_t c) {
    return (c >= 1 && c <= 7) || c == kJourMoisAnnee;
}
// Time layout 4 is laid out as 2, with seconds.
std::uint16_t time_layout(std::uint16_t l) {
    return l == 4 ? 2 : l;
}
bool time_layout_known(std::uint16_t l) {
    return l >= 1 && l <= 4;
}
bool two_digit_year(std::uint16_t layout) {
    return layout == 1 || layout == 3 || layout == 5;
}
std::size_t date_length(std::uint16_t layout) {
    return two_digit_year(layout) ? 8 : 10;
}
std::size_t time_length(std::uint16_t layout) {
    return 3 * static_cast<std::size_t>(time_layout(layout)) + 2;
}
const char* empty_date(std::uint16_t layout) {
    switch (layout) {
    case 1:
    case 3:
    case 5: return "__/__/__";
    case 6: return "____/__/__";
    case 7: return "____-__-__";
    default: return "__/__/____";
    }
}
// The table index is the layout less one, so `layout` must already have passed time_layout_known.
const char* empty_time(std::uint16_t layout) {
    static const char* const masks[] = {"__/__", "__/__/__", "__/__/__/__"};
    return masks[time_layout(layout) - 1];
}

std::string century() {
    MASQUE_vMajSiecle();
    return MASQUE_pszSiecle();
}
std::string two_digits(int n) {
    char s[8];
    std::snprintf(s, sizeof s, "%02d", n % 100);
    return s;
}
std::string this_year(bool two) {
    UTILDATE today{};
    UTIL_vGetDate(&today);
    char s[8];
    std::snprintf(s, sizeof s, "%04d", today.annee % 10000);
    return two ? std::string(s + 2) : std::string(s);
}

struct DATEPARTS {
    std::string day, month, year;
};
struct TIMEPARTS {
    std::string hours, minutes, seconds, hundredths;
};

// ---- Stored values ----------------------------------------------------------

DATEPARTS stored_date(const std::string& s, std::uint16_t returned, bool two) {
    DATEPARTS p{"  ", "  ", two ? "  " : "    "};
    if (s.empty() || s[0] == ' ') return p;
    std::string t = s;
    // Trailing padding goes first because the length tells short forms from long ones below.
    t.erase(t.find_last_not_of(' ') + 1);
    // Eight characters in a short format are read as holding a full year: "14032026" in format 1
    // takes "26" from position 6.
    const bool long_text = t.size() == 8 && two;
    // The year after a day and a month: its last two digits when the text
    // is long; four characters for formats 2 and 4 when it has a third.
    auto year_at_4 = [&] {
        if (returned == 1 || returned == 3) return long_text ? part(t, 6, 2) : part(t, 4, 2);
        const bool four = t.size() > 6 && t[6] != ' ' && t[6] != '_';
        return part(t, 4, four ? 4 : 2);
    };
    switch (returned) {
    case 1:
    case 2:
        p = {part(t, 0, 2), part(t, 2, 2), year_at_4()};
        break;
    case 3:
    case 4:
        p = {part(t, 2, 2), part(t, 0, 2), year_at_4()};
        break;
    case 5:
        p = long_text ? DATEPARTS{part(t, 6, 2), part(t, 4, 2), part(t, 0, 4)}
                      : DATEPARTS{part(t, 4, 2), part(t, 2, 2), part(t, 0, 2)};
        break;
    case 6: p = {part(t, 6, 2), part(t, 4, 2), part(t, 0, 4)}; break;
    case 7: p = {part(t, 8, 2), part(t, 5, 2), part(t, 0, 4)}; break;
    default: p = {part(t, 0, 2), part(t, 3, 2), part(t, 6, 4)}; break;
    }
    if (two && p.year.size() > 2) p.year.erase(0, 2);
    // A blank year is widened with spaces and gets no century, so that it still shows as
    // placeholders.
    if (!two && p.year.size() < 4) p.year = (blank(p.year) ? std::string("  ") : century()) + p.year;
    return p;
}

// Parts beyond the end of the text keep their "00": "1230" in format 2 gives 12, 30, 00 and 00. A
// leading space returns empty parts, which the caller reads as no time.
TIMEPARTS stored_time(const std::string& s, std::uint16_t returned) {
    if (s.empty() || s[0] == ' ') return {};
    TIMEPARTS p{"00", "00", "00", "00"};
    auto take = [&](std::string& into, std::size_t at) {
        if (at < s.size()) into = part(s, at, 2);
    };
    take(p.hours, 0);
    if (returned == 4) {
        take(p.minutes, 3);
        take(p.seconds, 6);
        return p;
    }
    take(p.minutes, 2);
    if (returned >= 2) take(p.seconds, 4);
    if (returned == 3) take(p.hundredths, 6);
    return p;
}

// Separators written "/" and "-" become the machine's, spaces
// placeholders, over the shown length; with `blank_result` a text without
// any part is empty.
std::string shown_text(std::string text, std::size_t length, char separator, bool blank_result) {
    text = padded(text, length);
    text.resize(length);
    bool any = false;
    for (char& c : text) {
        if (c == '/' || c == '-')
            c = separator;
        else if (c == ' ')
            c = '_';
        if (c != separator && c != '_') any = true;
    }
    return blank_result && !any ? std::string() : text;
}

// ---- Shown values ---------------------------------------------------------------

// A day, month or time part of one digit, the rest placeholders, gets its
// leading zero.
void complete_digit(std::string& p, bool spaces_aside) {
    std::string digits = p;
    if (spaces_aside) digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    if (digits.size() == 1 && is_digit(digits[0])) {
        p = std::string("0") + digits[0];
        return;
    }
    if (!p.empty() && is_digit(p[0]) && (p.size() == 1 || p[1] == '_')) p = std::string("0") + p[0];
}

// Reads the parts at the positions of `layout`, blanks incomplete ones, fits the year to `two`,
// then fills gaps from today's date. With layout 2 and `two` false, "14/__/____" read on 5 June
// 2031 gives 14, 06 and 2031.
DATEPARTS shown_date(const std::string& s, std::uint16_t layout, bool two) {
    DATEPARTS p;
    // Position 8 is the third character of the year in layouts 2 and 4. When it is empty only two
    // characters are taken, so "26__" reads as "26" instead of being dropped as incomplete.
    const bool third = s.size() > 8 && s[8] != ' ' && s[8] != '_';
    switch (layout) {
    case 1:
    case 2: p = {part(s, 0, 2), part(s, 3, 2), part(s, 6, layout == 2 && third ? 4 : 2)}; break;
    case 3:
    case 4: p = {part(s, 3, 2), part(s, 0, 2), part(s, 6, layout == 4 && third ? 4 : 2)}; break;
    case 5: p = {part(s, 6, 2), part(s, 3, 2), part(s, 0, 2)}; break;
    case 6:
    case 7: p = {part(s, 8, 2), part(s, 5, 2), part(s, 0, 4)}; break;
    default: p = {part(s, 0, 2), part(s, 3, 2), part(s, 6, 4)}; break;
    }
    complete_digit(p.day, false);
    complete_digit(p.month, false);
    // This must follow complete_digit, which turns "5_" into "05"; a placeholder still left blanks
    // the whole part.
    if (has_placeholder(p.day)) p.day = "  ";
    if (has_placeholder(p.month)) p.month = "  ";
    if (has_placeholder(p.year)) p.year = two ? "  " : "    ";
    if (two && p.year.size() > 2) {
        p.year.erase(0, 2);
    } else if (!two && p.year.size() < 4) {
        if (blank(p.year)) {
            p.year = "  " + p.year;
        } else {
            std::string y = p.year;
            y.erase(std::remove(y.begin(), y.end(), ' '), y.end());
            if (y.size() == 1) y = "0" + y;
            p.year = century() + y;
        }
    }
    // Missing parts are today's.
    UTILDATE today{};
    UTIL_vGetDate(&today);
    const bool no_day = blank(p.day), no_month = blank(p.month), no_year = blank(p.year);
    // With neither day nor month, only a year-first layout with a typed year is completed;
    // otherwise the blanks stay and no date is made up.
    if (no_day && no_month) {
        if ((layout == 5 || layout == 6 || layout == 7) && !no_year) {
            p.day = two_digits(today.jour);
            p.month = two_digits(today.mois);
        }
    } else if (no_day) {
        if (no_year) p.year = this_year(two);
        p.day = two_digits(today.jour);
    } else {
        if (no_year) p.year = this_year(two);
        if (no_month) p.month = two_digits(today.mois);
    }
    // Spaces left in the year become leading zeros at the same width: "6 " turns into "06".
    if (!blank(p.day) && !blank(p.month)) {
        const auto spaces = static_cast<std::size_t>(std::count(p.year.begin(), p.year.end(), ' '));
        p.year.erase(std::remove(p.year.begin(), p.year.end(), ' '), p.year.end());
        p.year.insert(0, spaces, '0');
    }
    return p;
}

// Placeholders in the hours blank the whole time. A part that is absent or starts with a space
// reads as "00", so "12:30" in layout 1 still supplies "00" seconds to a format that stores them.
TIMEPARTS shown_time(const std::string& s, std::uint16_t layout) {
    const std::uint16_t l = time_layout(layout);
    TIMEPARTS p{part(s, 0, 2), part(s, 3, 2), l >= 2 ? part(s, 6, 2) : "", l == 3 ? part(s, 9, 2) : ""};
    for (std::string* q : {&p.hours, &p.minutes, &p.seconds, &p.hundredths}) {
        complete_digit(*q, true);
        if (has_placeholder(*q))
            *q = "  ";
        else if (q->empty() || (*q)[0] == ' ')
            *q = "00";
    }
    if (blank(p.hours)) p = {"  ", "  ", "  ", "  "};
    return p;
}

// Placeholders become spaces and the rest is kept. With `no_parts_is_empty`, text holding just
// spaces and separators, such as an untouched mask, gives an empty text.
std::string as_shown(const std::string& s, bool no_parts_is_empty, char separator) {
    std::string r = s;
    std::replace(r.begin(), r.end(), '_', ' ');
    if (no_parts_is_empty && r.find_first_not_of(std::string(" /-:") + separator) == std::string::npos) return {};
    return r;
}

} // namespace

std::uint16_t MASQUE_nFormatDateSQL(std::uint16_t code) {
    if (code != kSql) return code;
    switch (SQL_nGetEtatRequete()) {
    case 1: return 6;
    case 2:
    case 4: return 7;
    case 3: return kJourMoisAnnee;
    default: return 2;
    }
}

void MASQUE_vValeurVersDateHeure(const char* stored, char* out, std::uint32_t size, std::uint16_t returned,
                                 std::uint16_t layout, std::uint16_t type, win::BOOL blank_result) {
    const std::string text = cut(stored);
    if (MASQUE_bGetFormatAffichage()) return put(text, out, size);
    const INTLSETTINGS& intl = MASQUE_rIntl();
    if (type == kDate) {
        returned = MASQUE_nFormatDateSQL(returned);
        layout = MASQUE_nFormatDateSQL(layout);
        // Format 0 shows the stored text itself, not the blanks it is read with.
        if (!date_code(returned) || !date_code(layout)) return put(text, out, size);
        const std::string s = padded(text, 10);
        const DATEPARTS p = stored_date(s, returned, two_digit_year(layout));
        std::string r;
        // The day decides for the whole date: "202603" in format 6 has a year and a month but
        // nothing at the day's position, so the empty mask is shown.
        if (blank(p.day)) {
            r = empty_date(layout);
        } else {
            switch (layout) {
            case 1:
            case 2:
            case kJourMoisAnnee: r = p.day + "/" + p.month + "/" + p.year; break;
            case 3:
            case 4: r = p.month + "/" + p.day + "/" + p.year; break;
            case 7: r = p.year + "-" + p.month + "-" + p.day; break;
            default: r = p.year + "/" + p.month + "/" + p.day; break;
            }
        }
        return put(shown_text(r, date_length(layout), intl.date_separator, blank_result != 0), out, size);
    }
    if (returned < 1 || returned > 4 || !time_layout_known(layout)) return put(text, out, size);
    const std::string s = padded(text, 4);
    const TIMEPARTS p = stored_time(s, returned);
    std::string r;
    if (blank(p.hours)) {
        r = empty_time(layout);
    } else {
        r = p.hours + "/" + p.minutes;
        if (time_layout(layout) >= 2) r += "/" + p.seconds;
        if (time_layout(layout) == 3) r += "/" + p.hundredths;
    }
    put(shown_text(r, time_length(layout), intl.time_separator, blank_result != 0), out, size);
}

void MASQUE_vDateHeureVersValeur(const char* shown, char* out, std::uint32_t size, std::uint16_t type,
                                 std::uint16_t returned, std::uint16_t layout) {
    const std::string text = cut(shown);
    // An emptied field has to leave here: the padding below would make its hours spaces, which
    // shown_time reads as "00", and midnight would be stored.
    if (text.empty()) return put("", out, size);
    const bool as_is = MASQUE_bGetFormatAffichage() != 0;
    // Format 0 fails the range checks of both dates and times, which routes the text through
    // as_shown.
    if (as_is) returned = 0;
    const INTLSETTINGS& intl = MASQUE_rIntl();
    if (type == kDate) {
        returned = MASQUE_nFormatDateSQL(returned);
        layout = MASQUE_nFormatDateSQL(layout);
        const std::string s = padded(text, 10);
        if (!date_code(returned) || !date_code(layout)) return put(as_shown(s, as_is, intl.date_separator), out, size);
        // The width of the year follows the stored format here, whereas
        // MASQUE_vValeurVersDateHeure takes it from the layout.
        const bool two = returned == 1 || returned == 3 || returned == 5;
        const DATEPARTS p = shown_date(s, layout, two);
        std::string r;
        switch (returned) {
        case 1:
        case 2: r = p.day + p.month + p.year; break;
        case 3:
        case 4: r = p.month + p.day + p.year; break;
        case 5:
        case 6: r = p.year + p.month + p.day; break;
        case 7: r = p.year + "-" + p.month + "-" + p.day; break;
        default: r = p.day + "/" + p.month + "/" + p.year; break;
        }
        // Formats 7 and 100 would otherwise store separators between blanks. The formats without
        // separators keep their spaces, eight of them for an untouched mask in format 2.
        if ((returned == 7 || returned == kJourMoisAnnee) && !r.empty() && r[0] == ' ') r.clear();
        return put(r, out, size);
    }
    const std::string s = padded(text, 5);
    if (returned < 1 || returned > 4 || !time_layout_known(layout))
        return put(as_shown(s, as_is, intl.time_separator), out, size);
    const TIMEPARTS p = shown_time(s, layout);
    std::string r;
    switch (returned) {
    case 1: r = p.hours + p.minutes; break;
    case 2: r = p.hours + p.minutes + p.seconds; break;
    case 3: r = p.hours + p.minutes + p.seconds + p.hundredths; break;
    default: r = p.hours + ":" + p.minutes + ":" + p.seconds; break;
    }
    if (returned == 4 && r[0] == ' ') r.clear();
    put(r, out, size);
}

} // namespace qx
