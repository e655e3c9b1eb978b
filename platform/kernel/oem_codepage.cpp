// The OEM code page (850) against Windows-1252.

#include "layer/codepage.h"

#include "win/last_error.h"

#include <array>

namespace win {

namespace {

// Code points of OEM bytes 0x80 to 0xFF.
constexpr char16_t kOem850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Near forms of code points that one page has and the other lacks.
char near_form(char32_t u) {
    // Serves both directions: 0x2500 comes from the OEM side and 0x2122 from the Windows-1252
    // side. These forms do not convert back to the original character.
    switch (u) {
    case 0x2500: case 0x2550: return '-';                  // horizontal lines
    case 0x2502: case 0x2551: return '|';                  // vertical lines
    case 0x2591: case 0x2592: case 0x2593: case 0x2588:
    case 0x2584: case 0x2580: case 0x25A0: return '#';     // shades and blocks
    case 0x0131: return 'i';
    case 0x2017: return '_';
    case 0x201A: return ',';
    case 0x201E: case 0x201C: case 0x201D: return '"';
    case 0x2018: case 0x2019: return '\'';
    case 0x2026: case 0x2022: return '.';
    case 0x2020: case 0x2021: return '+';
    case 0x02C6: return '^';
    case 0x2030: return '%';
    case 0x2039: return '<';
    case 0x203A: return '>';
    case 0x2013: case 0x2014: return '-';
    case 0x02DC: return '~';
    case 0x2122: return 'T';
    case 0x0160: return 'S';
    case 0x0161: return 's';
    case 0x017D: return 'Z';
    case 0x017E: return 'z';
    case 0x0152: return 'O';
    case 0x0153: return 'o';
    case 0x0178: return 'Y';
    default:
        // the remaining box corners, tees and crosses
        return u >= 0x2500 && u <= 0x257F ? '+' : '?';
    }
}

// Both directions are worked out once, so that converting a byte is a single look-up.
struct OemTables {
    std::array<unsigned char, 256> to_ansi{}, to_oem{};
    OemTables() {
        // The ASCII half is the same in both pages. Zero therefore maps to zero, and a string
        // keeps its terminator.
        for (int c = 0; c < 128; ++c)
            to_ansi[c] = to_oem[c] = static_cast<unsigned char>(c);
        for (int c = 128; c < 256; ++c) {
            const char32_t u = kOem850[c - 128];
            // A negative answer means Windows-1252 lacks the character. Byte 0x80 is U+00C7 and
            // becomes 0xC7, while byte 0xC4 is the line U+2500 and becomes '-'.
            const int a = unicode_to_cp1252(u);
            to_ansi[c] = static_cast<unsigned char>(a >= 0 ? a : near_form(u));
        }
        for (int c = 128; c < 256; ++c) {
            const char32_t u = cp1252_to_unicode(static_cast<unsigned char>(c));
            // The way back searches the OEM list: 0xE9 is U+00E9, found at position 2, so it
            // becomes 0x82. The euro sign at 0x80 is not in the list and has no near form, so it
            // becomes '?'.
            int o = -1;
            for (int k = 0; k < 128 && o < 0; ++k)
                if (kOem850[k] == u)
                    o = k + 128;
            to_oem[c] = static_cast<unsigned char>(o >= 0 ? o : near_form(u));
        }
    }
};

// Built on the first conversion and only read afterwards.
const OemTables& tables() {
    static const OemTables t;
    return t;
}

// One byte gives one byte, so the text keeps its length, and dst may be the same buffer as src
// because each byte is read before its place is written. With to_end the length is ignored and the
// text must end in a zero.
BOOL convert(const std::array<unsigned char, 256>& table, LPCSTR src, LPSTR dst, DWORD length, bool to_end) {
    if (!src || !dst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (DWORD i = 0; to_end || i < length; ++i) {
        // Without the unsigned type, bytes from 0x80 up would be negative indexes where char is
        // signed.
        const auto c = static_cast<unsigned char>(src[i]);
        dst[i] = static_cast<char>(table[c]);
        // Tested after the store, so the terminator is written too. In the counted form a zero is
        // an ordinary byte, and none is added at the end.
        if (to_end && c == 0)
            break;
    }
    return TRUE;
}

} // namespace

UINT GetOEMCP() { return CP_OEM850; }

BOOL OemToCharA(LPCSTR src, LPSTR dst) { return convert(tables().to_ansi, src, dst, 0, true); }
BOOL CharToOemA(LPCSTR src, LPSTR dst) { return convert(tables().to_oem, src, dst, 0, true); }
// Converts exactly `length` bytes; a length of 0 succeeds without writing, provided that both
// pointers are given.
BOOL OemToCharBuffA(LPCSTR src, LPSTR dst, DWORD length) {
    return convert(tables().to_ansi, src, dst, length, false);
}
BOOL CharToOemBuffA(LPCSTR src, LPSTR dst, DWORD length) {
    return convert(tables().to_oem, src, dst, length, false);
}

} // namespace win
