// The free-length input masks: kind 4, the predefined masks chosen by a code,
// and kind 5, numeric masks. Unlike the positional kinds they insert the
// typed character at the caret, keep what follows it, remove a selection by
// closing up the rest, and stop at the field's maximum length.

#include "fields/input_masks.h"
#include "fields/intl_settings.h"
#include "fields/mask_characters.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

using masque::french_digit;
using masque::is_digit;
using masque::is_letter;
using masque::plain_upper;

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The editing steps both kinds share, on a copy of the caller's text.
struct FreeEdit {
    std::string text;
    std::size_t p;
    std::size_t max_length;
    std::uint16_t* full;
};

// Steps 1 to 5: the commands, the selection, the maximum length and control
// characters. Answers 1 or 0 when the character is settled, -1 when it is to
// be tested by the kind.
int shared_steps(FreeEdit& e, unsigned char c, std::size_t selection_end) {
    if (c == masque_car::Vide) {
        e.text.clear();
        e.p = 0;
        return 1;
    }
    e.p = std::min(e.p, e.text.size());
    const bool selection = selection_end != e.p;
    if (selection) {
        const std::size_t from = std::min(e.p, std::min<std::size_t>(selection_end, e.text.size()));
        const std::size_t to = std::min(std::max(e.p, selection_end), e.text.size());
        if (c == masque_car::Coupe) MASQUE_bCopiePressePapiers(e.text.c_str() + from, static_cast<int>(to - from));
        e.text.erase(from, to - from);
        e.p = from;
    }
    if (c == masque_car::Coupe || c == masque_car::Supprime) {
        if (!selection && e.p < e.text.size()) {
            const std::size_t n = e.text[e.p] == '\r' && e.p + 1 < e.text.size() && e.text[e.p + 1] == '\n' ? 2 : 1;
            e.text.erase(e.p, n);
        }
        return 1;
    }
    if (c == masque_car::Retour) {
        if (!selection && e.p > 0) {
            --e.p;
            const bool pair = e.text[e.p] == '\n' && e.p > 0 && e.text[e.p - 1] == '\r';
            e.text.erase(e.p, 1);
            if (pair) e.text.erase(--e.p, 1);
        }
        return 1;
    }
    if (e.p >= e.max_length || e.text.size() >= e.max_length) {
        *e.full = 1;
        return 0;
    }
    if (c < 32) return 0;
    return -1;
}

// Step 6: the accepted character inserted at the caret.
void insert(FreeEdit& e, char c) {
    e.text.insert(e.text.begin() + static_cast<std::ptrdiff_t>(e.p), c);
    ++e.p;
    if (e.p >= e.max_length) *e.full = 1;
}

std::uint16_t finish(const FreeEdit& e, char* text, std::uint16_t* caret) {
    std::memcpy(text, e.text.data(), e.text.size());
    text[e.text.size()] = 0;
    *caret = static_cast<std::uint16_t>(e.p);
    return 1;
}

// The character a predefined mask writes for `c` at position `p`; 0 when
// refused. A character a mask lists is taken as itself before the French
// digit row is read ("(", "-" and "_" are keys of that row).
char predefined(std::uint16_t code, char c, std::size_t p) {
    const bool upper = code == 2 || code == 7 || code == 8;
    switch (code) {
    case 0: return c;
    case 1: return p == 0 ? masque::to_upper(c) : c;
    case 3: return masque::to_lower(c);
    case 2: case 4: case 5: case 6: case 7: case 8:
        if (code != 6) {
            if (is_letter(c)) return upper ? masque::to_upper(c) : c;
            if (const char plain = plain_upper(c)) return upper ? plain : c;
        }
        if (is_digit(c) && code != 4 && code != 7) return c;
        if (code == 6 && is_digit(french_digit(c))) return french_digit(c);
        if (is_white(c)) return c;
        return code == 2 ? c : 0;
    case 9:
        if (std::strchr("(.- )/", c)) return c;
        c = french_digit(c);
        return is_digit(c) ? c : 0;
    case 10: {
        const auto u = static_cast<unsigned char>(c);
        if (is_letter(c) || is_digit(c) || std::strchr("$%'@{}~!#()-_.\\:", c)) return c;
        return MASQUE_bNomsLongs() && (c == ' ' || u > 128) ? c : 0;
    }
    case 11: case 12:
        c = french_digit(c);
        return is_digit(c) ? c : 0;
    case 13: case 14:
        if (is_letter(c)) return code == 14 ? masque::to_upper(c) : c;
        if (p == 0) return 0;
        if (c == '_') return c;
        c = french_digit(c);
        return is_digit(c) ? c : 0;
    case 15:
        if (std::strchr(".,- +", c)) return c;
        c = french_digit(c);
        return is_digit(c) ? c : 0;
    default: return 0;
    }
}

// What a numeric mask allows.
struct NumericMask {
    bool value_sign = false, exponent_sign = false, decimals = false, exponent = false;
    int integer_places = 0, decimal_places = 0;
};

NumericMask read_mask(const char* mask, char decimal) {
    NumericMask m;
    bool after_decimal = false;
    for (const char* s = mask ? mask : ""; *s; ++s) {
        const char c = *s;
        if (c == 'E' || c == 'e') {
            m.exponent = true;
        } else if (c == '+' || c == '-') {
            (m.exponent ? m.exponent_sign : m.value_sign) = true;
        } else if (c == decimal) {
            if (!m.exponent) m.decimals = after_decimal = true;
        } else if ((c == '9' || c == '0') && !m.exponent) {
            ++(after_decimal ? m.decimal_places : m.integer_places);
        }
    }
    return m;
}

// What the current text holds; positions are npos when absent.
struct NumericText {
    std::size_t first_sign = std::string::npos, decimal = std::string::npos, exponent = std::string::npos;
    bool digit = false, sign_after_exponent = false;
    int integer_digits = 0, decimal_digits = 0;
};

NumericText read_text(const std::string& text, char decimal) {
    NumericText t;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' || c == '-') {
            if (t.first_sign == std::string::npos) t.first_sign = i;
            if (t.exponent != std::string::npos) t.sign_after_exponent = true;
        } else if (c == 'E' || c == 'e') {
            if (t.exponent == std::string::npos) t.exponent = i;
        } else if (c == decimal) {
            if (t.decimal == std::string::npos) t.decimal = i;
        } else if (is_digit(c)) {
            t.digit = true;
            if (t.exponent == std::string::npos) ++(t.decimal == std::string::npos ? t.integer_digits : t.decimal_digits);
        }
    }
    return t;
}

} // namespace

std::uint16_t MASQUE_bSaisiePredefini(char* text, unsigned char uc, std::uint16_t* caret,
                                      std::uint16_t selection_end, std::uint16_t code, std::uint16_t max_length,
                                      std::uint16_t* full) {
    if (!text || !caret || !full) return 0;
    FreeEdit e{text, *caret, max_length, full};
    const int settled = shared_steps(e, uc, selection_end);
    if (settled >= 0) return settled ? finish(e, text, caret) : 0;
    const char w = predefined(code, static_cast<char>(uc), e.p);
    if (!w) return 0;
    insert(e, w);
    return finish(e, text, caret);
}

std::uint16_t MASQUE_bSaisieNumerique(const char* mask, char* text, unsigned char uc, std::uint16_t* caret,
                                      std::uint16_t selection_end, std::uint16_t max_length, std::uint16_t* full) {
    if (!text || !caret || !full) return 0;
    FreeEdit e{text, *caret, max_length, full};
    const int settled = shared_steps(e, uc, selection_end);
    if (settled >= 0) return settled ? finish(e, text, caret) : 0;

    const char decimal = MASQUE_rIntl().decimal_separator;
    const NumericMask m = read_mask(mask, decimal);
    const NumericText t = read_text(e.text, decimal);
    char c = static_cast<char>(uc);
    bool accepted = false;

    if (c == '+' || c == '-') {
        // A sign is never read as a digit of the French keyboard's row: a
        // minus meant as a minus is refused rather than typed as a 6.
        const bool empty = t.first_sign == std::string::npos && t.decimal == std::string::npos && !t.digit &&
                           t.exponent == std::string::npos;
        const bool value_sign = t.first_sign == std::string::npos || t.first_sign >= t.exponent;
        accepted = (empty && m.value_sign) ||
                   (m.exponent && m.exponent_sign && t.exponent != std::string::npos && t.exponent < e.p &&
                    !t.sign_after_exponent) ||
                   (e.p == 0 && m.value_sign && value_sign);
    } else if (m.decimals && (c == decimal || c == '.')) {
        accepted = t.decimal == std::string::npos && t.exponent == std::string::npos;
        c = decimal;
    } else if (c == 'E' || c == 'e') {
        accepted = m.exponent && t.exponent == std::string::npos;
    } else {
        if (!m.value_sign && !m.exponent_sign) c = french_digit(c);
        if (is_digit(c)) {
            if (t.decimal == std::string::npos || e.p <= t.decimal) {
                accepted = t.integer_digits < m.integer_places;
                if (accepted && e.p == t.decimal) e.text.resize(e.p);
            } else {
                accepted = t.decimal_digits < m.decimal_places;
            }
            if (t.first_sign != std::string::npos && e.p <= t.first_sign) accepted = false;
        }
    }
    if (!accepted) return 0;
    insert(e, c);
    const NumericText after = read_text(e.text, decimal);
    if (m.decimals ? after.decimal_digits == m.decimal_places : after.integer_digits == m.integer_places) *full = 1;
    return finish(e, text, caret);
}

} // namespace qx
