// Character classes shared by the input-mask kinds: single-byte letters and
// digits, the accented letters and their plain upper-case letters, and the
// unshifted digit row of the French keyboard.
#pragma once

#include <cstring>

namespace qx::masque {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The ten unshifted keys of the French keyboard's digit row give 1 to 0;
// any other character is answered unchanged.
inline char french_digit(char c) {
    static const char row[] = "&\xe9\"'(-\xe8_\xe7\xe0";
    if (is_digit(c) || c == 0) return c;
    const char* at = std::strchr(row, c);
    if (!at) return c;
    const int i = static_cast<int>(at - row);
    return i == 9 ? '0' : static_cast<char>('1' + i);
}

// The plain upper-case letter of an accented letter of the list
// (é â à ç ê ë è ï î û ù); 0 for any other character.
inline char plain_upper(char c) {
    static const char accented[] = "\xe9\xe2\xe0\xe7\xea\xeb\xe8\xef\xee\xfb\xf9";
    static const char plain[] = "EAACEEEIIUU";
    const char* at = c ? std::strchr(accented, c) : nullptr;
    return at ? plain[at - accented] : 0;
}

} // namespace qx::masque
