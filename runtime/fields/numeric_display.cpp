// Numbers shown through numeric display masks and read back from them.
#include "fields/numeric_masks.h"

#include "fields/intl_settings.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "functions/display_format.h"
#include "functions/pending.h"
#include "language/values/decimal_text.h"
#include "links/debugger.h"
#include "windows/window_options.h"
#include "windows/window_tree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {

namespace {

constexpr std::uint32_t kMsgTropGrand = 230;
constexpr std::uint16_t kOptionTropGrand = 1;
constexpr int kChiffresSignificatifs = 26;
constexpr std::string_view kDebordement = "+++";

// The cut to the limit comes before the spaces go, so leading spaces use up part of the limit. A
// null text gives an empty string.
std::string trimmed(const char* text, std::size_t limit) {
    std::string_view s(text ? text : "");
    if (s.size() > limit) s = s.substr(0, limit);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool exponent_letter(char c) {
    return c == 'E' || c == 'e';
}
bool sign(char c) {
    return c == '+' || c == '-';
}

// Copies `text` into `out` of `size` bytes; 1 when all of it fitted.
int put(std::string_view text, char* out, std::size_t size) {
    if (!out || !size) return 0;
    // One byte is held back for the terminator: "1234" into 4 bytes leaves "123" and answers 0.
    const std::size_t kept = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), kept);
    out[kept] = 0;
    return kept == text.size() ? 1 : 0;
}

// In test mode the first value too large for a window's field is reported
// once for that window.
void report_overflow(const std::string& number) {
    if (!EXE_bModeTest()) return;
    FENCONTEXTE* w = ARBOR_pGetFenetreEnCours();
    // The window option is the memory of the report: once it is set below, later overflows on this
    // window stop here.
    if (!w || !FEN_bOptionAbsente(w, kOptionTropGrand)) return;
    QRBIB3_nBoiteInfo(MSG_pszFormate(EXE_pGetBibContexte(), kMsgTropGrand, number.c_str()));
    FEN_vSetOption(w, kOptionTropGrand, win::TRUE);
}

// Drops whatever is not part of a number, lets plain_decimal_text do the rounding and reads a
// leading "*" in its result as an overflow, which becomes "+++". The report quotes the text as it
// came in, before the filter.
std::string rounded(const std::string& number, int width, int decimals, bool expand) {
    std::string kept;
    for (char c : number)
        if (sign(c) || c == '.' || is_digit(c) || exponent_letter(c)) kept.push_back(c);
    std::string r = plain_decimal_text(kept, width, decimals, kChiffresSignificatifs, kAlignLeft, expand);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    if (!r.empty() && r.front() == '*') {
        report_overflow(number);
        return std::string(kDebordement);
    }
    return r;
}

// Puts the thousands separator after every third character from the right.
std::string grouped(const std::string& digits, char separator) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // n - i is the count of characters still to come, so "1234567" breaks before its 2nd and
        // 5th characters: 1.234.567. A sign counts as a character too, and the caller removes a
        // separator that lands right behind it.
        if (i && (n - i) % 3 == 0) out.push_back(separator);
        out.push_back(digits[i]);
    }
    return out;
}

} // namespace

void MASQUE_vArrondiNombre(const char* number, char* out, std::size_t size, int width, int decimals,
                           win::BOOL expand) {
    const std::string n = trimmed(number, kNombreMax);
    // An empty number becomes "0" here, whereas MASQUE_nFormateNumerique shows nothing for it.
    put(n.empty() ? std::string("0") : rounded(n, width, decimals, expand != 0), out, size);
}

int MASQUE_nFormateNumerique(const char* mask_text, const char* number, char* out, std::uint32_t size,
                             win::BOOL no_grouping, win::BOOL blank_if_zero) {
    const std::string n = trimmed(number, kNombreMax);
    const std::string mask = trimmed(mask_text, kMasqueNumMax);
    // A field without a display mask shows its value as it is stored.
    if (MASQUE_bGetFormatAffichage() || mask.empty()) return put(n, out, size);
    if (n.empty()) return put("", out, size);
    // A digit 1 to 9 in the exponent counts too: "-0.00" goes blank, "0E5" does not.
    if (blank_if_zero && n.find_first_of("123456789") == std::string::npos) return put("", out, size);

    const INTLSETTINGS& intl = MASQUE_rIntl();
    const std::size_t point = mask.find(intl.decimal_separator);
    const bool has_point = point != std::string::npos;
    const int all_decimals = has_point ? static_cast<int>(mask.size() - point - 1) : 0;
    // The width leaves out the thousands separators but counts a sign place and the decimal
    // separator: with "," for decimals, "999.999,99" gives 9 and 2 decimals.
    const int width = static_cast<int>(std::count_if(mask.begin(), mask.end(),
                                                     [&](char c) { return c != intl.thousands_separator; }));
    const bool has_exponent = mask.find_first_of("Ee") != std::string::npos;
    // Stands when the mask has an exponent but the rounded text comes back without one.
    std::string exponent = has_exponent ? "e00" : "";

    std::string r = rounded(n, width, all_decimals, !has_exponent);
    // Caught before the sign is split off below, which would take the first "+" for a sign.
    if (r == kDebordement) return put(r, out, size);
    if (const std::size_t e = r.find_first_of("Ee"); e != std::string::npos) {
        exponent = r.substr(e);
        r.resize(e);
    }

    // The decimals the mask shows, filled with zeros.
    std::string decimals;
    const std::size_t dot = r.find('.');
    if (has_point) {
        const std::size_t end = mask.find_first_of("Ee", point + 1);
        // all_decimals ran to the end of the mask, but the places shown stop at the exponent
        // letter. For "9,99E99" that is 5 against 2.
        const std::size_t shown = (end == std::string::npos ? mask.size() : end) - point - 1;
        if (dot != std::string::npos) decimals = r.substr(dot + 1, shown);
        decimals.resize(shown, '0');
    }

    // The integer digits, their sign apart.
    std::string digits = r.substr(0, dot);
    std::string lead;
    if (!digits.empty() && sign(digits.front())) {
        lead = digits.substr(0, 1);
        digits.erase(0, 1);
    }
    const std::string integer_mask = mask.substr(0, has_point ? point : mask.size());
    const std::size_t integer_width = integer_mask.size();
    // The no-grouping flag gives the grouped text without its separators.
    const bool grouped_mask = integer_mask.find(intl.thousands_separator) != std::string::npos;
    const bool grouping = grouped_mask && !no_grouping;
    if (integer_mask.find('0') == std::string::npos) {
        // Without a "0" place the leading zeros go: "007" becomes "7", and "000" keeps a single
        // "0".
        const std::size_t first = digits.find_first_not_of('0');
        if (!digits.empty()) digits = first == std::string::npos ? "0" : digits.substr(first);
    } else {
        // Every digit place of the mask is filled; the zeros go after the sign.
        auto length = [&] {
            // The length the text has once grouped: c characters take (c - 1) / 3 separators. For
            // the mask "000.000", 7 wide, "12" grows to "000012", since 6 + 1 = 7, and shows as
            // "000.012". A sign takes one of the places. The separators are counted even under
            // no_grouping, so both forms have the same digits.
            const std::size_t c = lead.size() + digits.size();
            return grouped_mask && c ? c + (c - 1) / 3 : c;
        };
        while (length() < integer_width) digits.insert(0, 1, '0');
    }
    std::string integer(1, '0');
    if (!digits.empty() || !lead.empty()) integer = grouping ? grouped(lead + digits, intl.thousands_separator) : lead + digits;
    // "-123456" is grouped as seven characters and comes out as "-.123.456"; the separator behind
    // the sign is removed.
    if (integer.size() > 1 && sign(integer[0]) && integer[1] == intl.thousands_separator) integer.erase(1, 1);

    std::string shown = integer;
    if (!decimals.empty()) {
        shown.push_back(intl.decimal_separator);
        shown += decimals;
    }
    shown += exponent;
    return put(shown, out, size);
}

void MASQUE_vVersNombre(const char* shown, char* out, std::uint32_t size) {
    const std::string s = trimmed(shown, kNombreMax);
    if (MASQUE_bGetFormatAffichage()) {
        put(s, out, size);
        return;
    }
    if (s.empty()) {
        put("0", out, size);
        return;
    }
    const char point = MASQUE_rIntl().decimal_separator;
    std::string n;
    // With "," as the decimal separator "1.234,50" becomes "1234.50": the thousands separator
    // matches neither test and falls away.
    for (char c : s) {
        if (sign(c) || is_digit(c) || exponent_letter(c))
            n.push_back(c);
        else if (c == point)
            n.push_back('.');
    }
    if (n.size() == 1 && sign(n[0])) n.clear();
    put(n, out, size);
}

} // namespace qx
