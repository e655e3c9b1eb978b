/*
 * Edits the text of date, time and application masks one keystroke at a time, and hands kinds 4
 * and 5 to their own checkers. MASQUE_bVerifieSaisie copies the caller's text into an Edit, cuts
 * any selection, writes the literals under the caret, then lets the checker of the kind judge the
 * character. The checkers write at the current position and leave the final step forward to the
 * caller. Text and caret go back to the caller only through the finish lambda, so a refused key
 * leaves both as they were, while *full is written directly.
 */
#include "fields/input_masks.h"

#include "fields/intl_settings.h"
#include "fields/mask_characters.h"
#include "foundation/system_utils.h"
#include "win/clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr std::size_t kTexteMax = 63;

// The test for 0 is needed because strchr also finds the terminator of the set. Kinds 1 and 2
// share one set, so an H in a date mask is an input position even though date_character has no
// digits for it.
bool is_input_letter(char m, std::uint16_t kind) {
    if (kind == 3) return std::strchr("9?ALalC", m) != nullptr && m != 0;
    return m != 0 && std::strchr("ACHJMSachjms", m) != nullptr;
}

using masque::french_digit;
using masque::is_digit;
using masque::is_letter;
using masque::plain_upper;

// Working state of one keystroke. The text is a private copy, p is the caret as an index into both
// mask and text, and length is the mask length cut to kTexteMax. The full pointer is the caller's
// own flag.
struct Edit {
    const char* mask;
    std::size_t length;
    std::string text;
    std::size_t p;
    std::uint16_t* full;
    std::uint16_t kind;
};

// Own text masks: the character as written, 0 when refused.
char text_letter(char m, char c) {
    const bool letter = is_letter(c), digit = is_digit(c), space = c == ' ';
    const char plain = plain_upper(c);
    switch (m) {
    case '9': return digit ? c : 0;
    case '?': return c;
    case 'A':
        if (letter) return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return digit || space ? c : plain;
    case 'L':
        if (letter) return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return space ? c : plain;
    case 'a':
        // For a and l the result of plain_upper only decides acceptance and the character stays as
        // typed; for A and L that result replaces it.
        if (letter) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return digit || space || plain ? c : 0;
    case 'l':
        if (letter) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return space || plain ? c : 0;
    case 'C': return digit || space || c == '\t' ? c : 0;
    default: return c == m ? c : 0;
    }
}

void put(Edit& e, std::size_t at, char c) {
    // A write beyond the end fills the gap with spaces, so positions of text and mask stay
    // aligned.
    if (e.text.size() <= at) e.text.resize(at + 1, ' ');
    e.text[at] = c;
}

// The first digit of a pair when the mask letter before p is not the same
// upper-case letter.
bool first_of_pair(const Edit& e, char upper) {
    return e.p == 0 || e.mask[e.p - 1] != upper;
}

// A single day or month digit completed with a leading zero: the separator is
// written after the pair when inside the mask, else the field is full.
void complete_pair(Edit& e, std::size_t pair_end) {
    // The caller still adds one to p. With JJ/MM/AA, typing 7 at 0 gives "07/" and p = 2, which
    // the caller moves to 3. At the end of the mask p is set to length - 1, so the same step lands
    // on length.
    if (pair_end < e.length) {
        put(e, pair_end, MASQUE_rIntl().date_separator);
        e.p = pair_end;
    } else {
        *e.full = 1;
        e.p = e.length - 1;
    }
}

// Date kind: answers accepted; a completed pair leaves the caret on the
// separator written after it.
bool date_character(Edit& e, char c) {
    c = french_digit(c);
    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(e.mask[e.p])));
    const char sep = MASQUE_rIntl().date_separator;
    if (m == 'J' || m == 'M') {
        if (is_digit(c)) {
            if (first_of_pair(e, m)) {
                // No day starts with 4 to 9 and no month with 2 to 9, so such a digit can only be
                // the units and gets its zero at once.
                const char high = m == 'J' ? '4' : '2';
                if (c >= high) {
                    put(e, e.p, '0');
                    put(e, e.p + 1, c);
                    complete_pair(e, e.p + 2);
                    return true;
                }
                put(e, e.p, c);
                return true;
            }
            // p is at least 1 here, since first_of_pair answers true at 0. A missing first digit
            // counts as 0.
            const char first = e.text.size() > e.p - 1 ? e.text[e.p - 1] : '0';
            const int v = (first - '0') * 10 + (c - '0');
            // Each pair is checked alone: day 31 passes and 32 fails, month 12 passes and 13
            // fails. The day is not compared with the month.
            const bool ok = m == 'J' ? v >= 1 && v <= 31 : (first == '0' ? c != '0' : first == '1' && c <= '2');
            if (!ok) return false;
            put(e, e.p, c);
            return true;
        }
        // A separator after one digit completes the pair: "7" then the separator becomes "07" plus
        // the separator. The digit must be copied to the right before the zero overwrites it.
        if (c == sep && e.p > 0 && e.mask[e.p - 1] == m && e.text.size() >= e.p && e.text[e.p - 1] != '0') {
            put(e, e.p, e.text[e.p - 1]);
            put(e, e.p - 1, '0');
            complete_pair(e, e.p + 1);
            return true;
        }
        return false;
    }
    if (m == 'A') {
        if (!is_digit(c)) return false;
        put(e, e.p, c);
        return true;
    }
    return false;
}

bool time_character(Edit& e, char c) {
    c = french_digit(c);
    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(e.mask[e.p])));
    int first_max = 9, pair_max = 99;
    if (m == 'H') first_max = 2, pair_max = 23;
    else if (m == 'M' || m == 'S') first_max = 5, pair_max = 59;
    else if (m != 'C') return false;
    if (!is_digit(c)) return false;
    if (first_of_pair(e, m)) {
        if (c - '0' > first_max) return false;
    } else {
        // The limit on the pair catches what the first digit let through: for H, 2 is a valid
        // start, but 2 then 4 makes 24, above 23, and is refused.
        const char first = e.text.size() > e.p - 1 ? e.text[e.p - 1] : '0';
        if ((first - '0') * 10 + (c - '0') > pair_max) return false;
    }
    put(e, e.p, c);
    return true;
}

} // namespace

bool MASQUE_bCopiePressePapiers(const char* text, int count) {
    if (!text || count < 0) return false;
    // The copy supplies a terminator right after the count characters, which the source need not
    // have there; the size passed on, count + 1, includes it.
    std::string copy(text, static_cast<std::size_t>(count));
    return UTIL_bEcritPressePapiers(win::CF_TEXT, copy.c_str(), static_cast<std::uint32_t>(count + 1)) != 0;
}

std::uint16_t MASQUE_bVerifieSaisie(const char* mask, char* text, unsigned char uc, std::uint16_t* caret,
                                    std::uint16_t selection_end, std::uint16_t* full, std::uint16_t max_length,
                                    std::uint16_t code, std::uint16_t kind) {
    // Without a mask or a code there is nothing to check: the key is accepted with text, caret and
    // *full untouched.
    if (!mask && code == 0 && kind != 4) return 1;
    if (mask && !mask[0] && code == 0) return 1;
    if (full) *full = 0;
    if (!text || !caret || !full) return 0;
    if (kind == 4) return MASQUE_bSaisiePredefini(text, uc, caret, selection_end, code, max_length, full);
    if (kind == 5) return MASQUE_bSaisieNumerique(mask, text, uc, caret, selection_end, max_length, full);
    if (kind < 1 || kind > 3 || !mask) return 0;
    const char c = static_cast<char>(uc);

    Edit e{mask, std::min<std::size_t>(std::strlen(mask), kTexteMax), text, *caret, full, kind};
    // Kept to put back the end of a date that the cuts below remove.
    const std::string before = e.text;
    const auto finish = [&](bool accepted) -> std::uint16_t {
        if (!accepted) return 0;
        std::memcpy(text, e.text.data(), std::min(e.text.size(), kTexteMax));
        // At most 63 characters and the terminator are written, hence the 64 bytes asked of the
        // caller.
        text[std::min(e.text.size(), kTexteMax)] = 0;
        *caret = static_cast<std::uint16_t>(e.p);
        return 1;
    };

    if (uc == masque_car::Vide) {
        e.text.clear();
        // JJ/MM/AA gives "__/__/__"; the caret stays where it was.
        for (std::size_t i = 0; i < e.length; ++i) e.text.push_back(is_input_letter(mask[i], kind) ? '_' : mask[i]);
        e.p = *caret;
        return finish(true);
    }
    const bool selection = selection_end != e.p;
    bool wide_selection = false;
    if (selection) {
        const std::size_t from = std::min<std::size_t>(e.p, e.text.size());
        const std::size_t to = std::min<std::size_t>(std::max<std::size_t>(selection_end, from), e.text.size());
        if (uc == masque_car::Coupe) MASQUE_bCopiePressePapiers(e.text.c_str() + from, static_cast<int>(to - from));
        // Remembers that more than one character of a date was selected, so that the old end is
        // not restored after typing.
        wide_selection = kind == 1 && to - from > 1;
        // Everything from the caret on is dropped, not just the selected part.
        if (e.text.size() > e.p) e.text.resize(e.p);
    }
    if (uc == masque_car::Coupe || uc == masque_car::Supprime) {
        if (e.text.size() > e.p) e.text.resize(e.p);
        return finish(true);
    }
    if (uc == masque_car::Retour) {
        if (!selection) {
            // Backspace blanks the position before the caret and drops what follows: "12/3" with
            // the caret at 4 becomes "12/ " with the caret at 3. With a selection, the cut above
            // was the whole job.
            if (e.text.size() > e.p) e.text.resize(e.p);
            if (e.p > 0) {
                --e.p;
                put(e, e.p, ' ');
            }
        }
        return finish(true);
    }
    if (e.p >= e.length) {
        *full = 1;
        return 0;
    }
    if (uc < 32) return 0;
    // A caret resting on a literal moves to the next input position: "12" with the caret at 2 and
    // a typed 3 gives "12/3".
    while (e.p < e.length && !is_input_letter(mask[e.p], kind)) {
        put(e, e.p, mask[e.p]);
        ++e.p;
    }
    if (e.p >= e.length) return 0;

    bool accepted;
    if (kind == 3) {
        const char w = text_letter(mask[e.p], c);
        accepted = w != 0;
        if (accepted) put(e, e.p, w);
    } else {
        accepted = kind == 1 ? date_character(e, c) : time_character(e, c);
        const char sep = kind == 1 ? MASQUE_rIntl().date_separator : MASQUE_rIntl().time_separator;
        // The skipped position is not written. In HH:MM, "1" then ":" leaves the text "1" with the
        // caret at 2, and the next digit fills the gap with a space, giving "1 :3".
        if (!accepted && c == sep && e.p > 0) {
            // The separator typed on an input position moves the caret over it.
            ++e.p;
            if (e.p >= e.length) *full = 1;
            return finish(true);
        }
    }
    if (!accepted) return 0;
    ++e.p;
    // Literals after the character are written at once, so the caret waits on the next input
    // position.
    while (e.p < e.length && !is_input_letter(mask[e.p], kind)) {
        put(e, e.p, mask[e.p]);
        ++e.p;
    }
    if (e.p >= e.length) *full = 1;
    if (e.text.size() > e.p) e.text.resize(e.p);
    // Restores the old end of a date when one digit is overtyped: "12/05/24" with 2 typed at 0 is
    // cut to "2", then gets "2/05/24" back. Placeholders in either text prevent this.
    if (kind == 1 && !wide_selection && e.text.size() != e.length && e.text.find('_') == std::string::npos &&
        before.find('_') == std::string::npos && before.size() > e.text.size())
        e.text += before.substr(e.text.size());
    return finish(true);
}

} // namespace qx
