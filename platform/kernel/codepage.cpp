/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 and gives the Win32-shaped calls for case
 * and character class over the same code page. Single bytes go through one lookup table for case
 * and letters and one array for the code points of 0x80 to 0x9F. The conversions pass through
 * Unicode code points: next_utf8 and the high_block lookup produce them, append_utf8, to_utf16 and
 * unicode_to_cp1252 consume them. The small string helpers put a replacement in place of what does
 * not fit, while the two Win32 converters also check arguments, measure the output and set the
 * last error.
 */
#include "layer/codepage.h"

#include "win/last_error.h"

#include <array>

namespace win {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 marks the five unassigned bytes.
constexpr char16_t high_block[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Case and letter tables indexed by byte. A byte without a partner maps to itself in both, which
// is what is_upper and is_lower test: a byte is upper case exactly when its lower form differs
// from it.
struct Tables {
    std::array<unsigned char, 256> upper{}, lower{};
    std::array<bool, 256> alpha{};
    Tables() {
        for (int c = 0; c < 256; ++c)
            upper[c] = lower[c] = static_cast<unsigned char>(c);
        auto pair = [this](int up, int low) {
            upper[low] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(low);
            alpha[up] = alpha[low] = true;
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        // Upper and lower case lie 32 apart here as in ASCII, so 0xC0 pairs with 0xE0. 0xD7 is the
        // multiplication sign and 0xF7 the division sign; pairing them would make both count as
        // letters.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                pair(c, c + 32);
        pair(0x8A, 0x9A);
        pair(0x8C, 0x9C);
        pair(0x8E, 0x9E);
        pair(0x9F, 0xFF);
        // Letters with no partner in the code page: they are alphabetic, yet neither upper nor
        // lower.
        for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF})
            alpha[c] = true;
    }
};

// Built on first use, so that a call made while other static objects are being constructed still
// finds the tables filled.
const Tables& tables() {
    static const Tables t;
    return t;
}

bool is_upper(unsigned char c) { return tables().lower[c] != c; }
bool is_lower(unsigned char c) { return tables().upper[c] != c; }

// Writes the shortest form, e.g. U+20AC as E2 82 AC. It does not look for surrogates or values
// above U+10FFFF; callers must pass a valid code point.
void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; answers false (and consumes one
// byte) on an invalid, overlong or truncated sequence.
bool next_utf8(std::string_view text, std::size_t& i, char32_t& u) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra;
    // The smallest code point that needs this length. Comparing with it at the end rejects
    // overlong forms such as C0 80, which would decode to 0.
    char32_t min;
    if (c < 0x80) {
        u = c;
        ++i;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1, u = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, u = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, u = c & 0x07, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // The last continuation byte is at i + extra, so it must lie inside the text before the loop
    // reads it.
    if (i + extra >= text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so decoding resumes at the next byte and a good
            // character after a broken sequence is kept: E2 82 41 gives two failures, then 'A'.
            ++i;
            return false;
        }
        u = (u << 6) | (d & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

bool is_1252(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_1252; }

// Code points from 0x10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D and lower ten bits 0x200 give D83D DE00.
std::u16string to_utf16(std::u32string_view s) {
    std::u16string out;
    for (char32_t u : s) {
        if (u >= 0x10000) {
            u -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (u >> 10));
            out += static_cast<char16_t>(0xDC00 + (u & 0x3FF));
        } else {
            out += static_cast<char16_t>(u);
        }
    }
    return out;
}

} // namespace

unsigned char cp1252_upper(unsigned char c) { return tables().upper[c]; }
unsigned char cp1252_lower(unsigned char c) { return tables().lower[c]; }

char32_t cp1252_to_unicode(unsigned char c) {
    // An unassigned byte falls through and becomes the control code point of the same value, so
    // 0x81 gives U+0081 and no byte fails to convert.
    if (c >= 0x80 && c < 0xA0 && high_block[c - 0x80])
        return high_block[c - 0x80];
    return c;
}

// Answers the byte, or -1 when the code page has none. The unassigned bytes accept their own
// value, so every byte survives a round trip; U+0080 gives -1, because byte 0x80 stands for
// U+20AC.
int unicode_to_cp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<int>(u);
    for (int k = 0; k < 32; ++k)
        if (high_block[k] ? high_block[k] == u : u == char32_t(0x80 + k))
            return 0x80 + k;
    return -1;
}

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        append_utf8(out, cp1252_to_unicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8_to_cp1252(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t u;
        // u is set only when the decoding succeeds, so it is read on that branch alone. A broken
        // sequence costs one replacement for each byte skipped.
        int b = next_utf8(text, i, u) ? unicode_to_cp1252(u) : -1;
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

std::u16string cp1252_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out += static_cast<char16_t>(cp1252_to_unicode(c));
    return out;
}

std::string utf16_to_cp1252(std::u16string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    // Works unit by unit, so a surrogate pair yields two replacements, where WideCharToMultiByte
    // yields one default character.
    for (char16_t u : text) {
        const int b = unicode_to_cp1252(u);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

// CharUpperA and CharLowerA take either a string or a single character in the pointer's low bits.
// Values below 0x10000 count as characters and are never dereferenced, so null comes back as null
// and 0x61 upper-cased comes back as 0x41.
static bool is_char_value(LPCSTR p) { return reinterpret_cast<std::uintptr_t>(p) < 0x10000; }

LPSTR CharUpperA(LPSTR text) {
    if (is_char_value(text)) {
        auto v = reinterpret_cast<std::uintptr_t>(text);
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(cp1252_upper(v & 0xFF)));
    }
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(cp1252_upper(static_cast<unsigned char>(*p)));
    return text;
}

LPSTR CharLowerA(LPSTR text) {
    if (is_char_value(text)) {
        auto v = reinterpret_cast<std::uintptr_t>(text);
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(cp1252_lower(v & 0xFF)));
    }
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(cp1252_lower(static_cast<unsigned char>(*p)));
    return text;
}

// The length alone ends the loop: zero bytes inside the buffer are passed over, and no terminator
// is needed.
DWORD CharUpperBuffA(LPSTR text, DWORD length) {
    for (DWORD k = 0; k < length; ++k)
        text[k] = static_cast<char>(cp1252_upper(static_cast<unsigned char>(text[k])));
    return length;
}

DWORD CharLowerBuffA(LPSTR text, DWORD length) {
    for (DWORD k = 0; k < length; ++k)
        text[k] = static_cast<char>(cp1252_lower(static_cast<unsigned char>(text[k])));
    return length;
}

// One byte is one character here. Stepping forward stays on the terminator and stepping back stays
// at the start.
LPSTR CharNextA(LPCSTR p) { return const_cast<LPSTR>(*p ? p + 1 : p); }
LPSTR CharPrevA(LPCSTR start, LPCSTR p) { return const_cast<LPSTR>(p > start ? p - 1 : start); }

BOOL IsCharAlphaA(CHAR c) { return tables().alpha[static_cast<unsigned char>(c)]; }
BOOL IsCharAlphaNumericA(CHAR c) { return IsCharAlphaA(c) || (c >= '0' && c <= '9'); }
BOOL IsCharUpperA(CHAR c) { return is_upper(static_cast<unsigned char>(c)); }
BOOL IsCharLowerA(CHAR c) { return is_lower(static_cast<unsigned char>(c)); }

int MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR src, int src_len, LPWSTR dst, int dst_len) {
    if (!src || dst_len < 0 || (!is_1252(cp) && cp != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative length means a terminated string, and the terminator is converted and counted
    // too. With an explicit length the output gets no terminator unless the input holds one.
    std::size_t n = src_len < 0 ? std::char_traits<char>::length(src) + 1 : std::size_t(src_len);
    std::string_view in(src, n);
    std::u32string points;
    if (is_1252(cp)) {
        for (char c : in)
            points += cp1252_to_unicode(static_cast<unsigned char>(c));
    } else {
        for (std::size_t i = 0; i < in.size();) {
            char32_t u;
            if (!next_utf8(in, i, u)) {
                if (flags & MB_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                u = 0xFFFD;
            }
            points += u;
        }
    }
    std::u16string out = to_utf16(points);
    // A zero size asks for the length needed, in UTF-16 units, and dst is not touched. A buffer
    // that is too small is also left unwritten.
    if (dst_len == 0)
        return static_cast<int>(out.size());
    if (out.size() > std::size_t(dst_len)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    out.copy(dst, out.size());
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT cp, DWORD, LPCWSTR src, int src_len, LPSTR dst, int dst_len,
                        LPCSTR default_char, BOOL* used_default) {
    if (!src || dst_len < 0 || (!is_1252(cp) && cp != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n =
        src_len < 0 ? std::char_traits<char16_t>::length(src) + 1 : std::size_t(src_len);
    std::string out;
    bool defaulted = false;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t u = src[i];
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. An unpaired one stays as it is, and becomes U+FFFD in UTF-8 or the default
        // character in Windows-1252.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 &&
            src[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        }
        if (cp == CP_UTF8) {
            append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
        } else {
            int b = unicode_to_cp1252(u);
            if (b < 0) {
                defaulted = true;
                out += default_char ? *default_char : '?';
            } else {
                out += static_cast<char>(b);
            }
        }
    }
    // Set before the size checks, so a caller that only measures also learns whether characters
    // would be lost. Only the Windows-1252 branch can make it true.
    if (used_default)
        *used_default = defaulted;
    if (dst_len == 0)
        return static_cast<int>(out.size());
    if (out.size() > std::size_t(dst_len)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    out.copy(dst, out.size());
    return static_cast<int>(out.size());
}

} // namespace win
