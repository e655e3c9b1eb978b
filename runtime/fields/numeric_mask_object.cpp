/*
 * Lays a number text into a mask by walking the mask once and taking the number's digits from left
 * to right, with the unused integer places counted beforehand. The way back is a filter over the
 * shown text and needs no mask. Both append through one bounded writer, whose FALSE stops the work
 * and leaves a cut but terminated text. The separators must be set before digit places are
 * counted, since the decimal one divides the integer part from the decimals.
 */
#include "fields/numeric_mask_object.h"

#include "win/profile.h"

#include <cstring>

namespace qx {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool digit_place(char c) {
    return c == '9' || c == '0';
}

// The first character of an [intl] value; none for an empty one.
char intl_character(const char* key, const char* fallback) {
    // Room for one character and the terminator, so a longer setting is cut to its first
    // character.
    char value[2] = {};
    win::GetProfileStringA("intl", key, fallback, value, sizeof value);
    return value[0];
}

} // namespace

win::BOOL MASQUE_bCopieBornee(const char* text, char* buffer, std::size_t size) {
    if (!buffer || !size) return win::FALSE;
    const std::size_t n = text ? std::strlen(text) : 0;
    const std::size_t kept = n < size ? n : size - 1;
    if (kept) std::memcpy(buffer, text, kept);
    buffer[kept] = 0;
    return kept == n ? win::TRUE : win::FALSE;
}

win::BOOL MASQUE_bAjouteCaractere(char* buffer, char c, std::size_t* position, std::size_t size) {
    if (*position >= size) {
        if (size) buffer[size - 1] = 0;
        return win::FALSE;
    }
    buffer[(*position)++] = c;
    // The last byte belongs to the terminator: with size 4 a fourth character is written, then
    // overwritten, and FALSE is answered.
    if (*position < size) return win::TRUE;
    buffer[size - 1] = 0;
    return win::FALSE;
}

int MASQUE_nNbChiffresAvant(const char* text, char c) {
    int n = 0;
    for (const char* p = text; p && *p && *p != c; ++p)
        if (is_digit(*p)) ++n;
    return n;
}

void CMasqueNumerique::InitSeparateurs() {
    mask_ = nullptr;
    text_[0] = 0;
    currency_ = "$";
    decimal_ = intl_character("sDecimal", ",");
    thousands_ = intl_character("sThousand", ".");
}

void CMasqueNumerique::SetMasque(const char* text) {
    if (!text) {
        mask_ = nullptr;
        return;
    }
    MASQUE_bCopieBornee(text, text_, sizeof text_);
    mask_ = text_;
}

void CMasqueNumerique::SetTableCaracteres(const char* text) {
    currency_ = text ? text : "";
}

int CMasqueNumerique::nNbEntiers() const {
    int n = 0;
    for (const char* m = mask_; m && *m && !(decimal_ && *m == decimal_); ++m)
        if (digit_place(*m)) ++n;
    return n;
}

int CMasqueNumerique::nNbDecimales() const {
    if (!mask_) return 0;
    const char* point = std::strchr(mask_, decimal_);
    // strchr with a zero character finds the terminator, so without a separator point + 1 would
    // lie past the text.
    if (!decimal_ || !point) return 0;
    int n = 0;
    for (const char* p = point + 1; *p; ++p)
        if (digit_place(*p)) ++n;
    return n;
}

win::BOOL CMasqueNumerique::bFormate(const char* number, char* out, std::size_t size, win::BOOL bare) const {
    if (!mask_) return MASQUE_bCopieBornee(number, out, size);
    if (!out || !size) return win::FALSE;
    if (!number) number = "";
    const bool negative = number[0] == '-';
    const char* next = number + (negative ? 1 : 0);

    // Integer places the number leaves unused: 1234.5 in "999.999,99" has 6 - 4 = 2, so the first
    // two "9" show nothing and the result is "1.234,50".
    int spare = nNbEntiers() - MASQUE_nNbChiffresAvant(next, '.');
    if (spare < 0) return win::FALSE;

    std::size_t at = 0;
    bool digit_shown = false;
    auto add = [&](char c) { return MASQUE_bAjouteCaractere(out, c, &at, size) != 0; };
    for (const char* m = mask_; *m; ++m) {
        const char c = *m;
        bool ok = true;
        if (digit_place(c)) {
            // Tested before spare, so an empty number puts "0" in each digit place, even while
            // places are spare.
            if (!*next) {
                ok = add('0');
                digit_shown = true;
            } else if (spare > 0) {
                --spare;
                if (c == '0' && !bare) {
                    ok = add('0');
                    digit_shown = true;
                }
            } else {
                ok = add(*next++);
                digit_shown = true;
            }
        } else if (c == '+') {
            if (negative) ok = add('-');
        } else if (decimal_ && c == decimal_) {
            // The integer digits are used up by now, because the spare places were skipped on the
            // left. Decimals the mask has no place for are dropped: "1.999" in "9,99" gives
            // "1,99".
            if (*next == '.') ++next;
            ok = add(decimal_);
        } else if (c == thousands_ || (c == '.' && decimal_ != '.')) {
            if (digit_shown && !bare) ok = add(std::strchr(m + 1, '9') ? c : ' ');
        } else if (!bare) {
            if (c == '$') {
                for (char k : currency_)
                    if (!(ok = add(k))) break;
            } else {
                ok = add(c);
            }
        }
        if (!ok) return win::FALSE;
    }
    out[at < size ? at : size - 1] = 0;
    return win::TRUE;
}

win::BOOL CMasqueNumerique::bVersNombre(const char* shown, char* out, std::size_t size) const {
    if (!out || !size) return win::FALSE;
    std::size_t at = 0;
    for (const char* p = shown; p && *p; ++p) {
        char c = *p;
        // The decimal test comes first; a "." that groups thousands then fails the digit test and
        // is skipped: "1.234,50 $" gives "1234.50".
        if (decimal_ && c == decimal_)
            c = '.';
        else if (!is_digit(c) && c != '-')
            continue;
        if (!MASQUE_bAjouteCaractere(out, c, &at, size)) return win::FALSE;
    }
    out[at] = 0;
    return win::TRUE;
}

win::BOOL CMasqueNumerique::bRespecteMasque(const char* number) const {
    if (!mask_) return win::TRUE;
    const char* p = number ? number : "";
    if (*p == '-') ++p;
    int integer = 0, decimals = 0;
    bool point = false;
    for (; *p; ++p) {
        if (is_digit(*p)) {
            // Leading zeros count as digits: "0012" needs four integer places.
            ++(point ? decimals : integer);
        } else if (*p == '.' || (decimal_ && *p == decimal_)) {
            if (point) return win::FALSE;
            point = true;
        } else {
            return win::FALSE;
        }
    }
    return integer <= nNbEntiers() && decimals <= nNbDecimales() ? win::TRUE : win::FALSE;
}

} // namespace qx
