// Code page 850 against Windows-1252, through Unicode.
#include "win/oem_text.h"

#include "win/codepage.h"

#include <array>

namespace win {

namespace {

// The code points of bytes 0x80 to 0xFF of code page 850.
constexpr char16_t cp850_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Both tables are indexed by the unsigned byte to convert.
struct Tables {
    std::array<unsigned char, 256> to_oem{};
    std::array<unsigned char, 256> from_oem{};
};

// Built once, at the first use; the language makes that initialisation safe between threads.
const Tables& tables() {
    static const Tables t = [] {
        Tables t;
        for (int c = 0; c < 256; ++c) {
            // ASCII maps to itself. The upper half starts as '?', which stays for bytes the loop
            // below finds no partner for.
            t.to_oem[c] = c < 0x80 ? static_cast<unsigned char>(c) : '?';
            t.from_oem[c] = c < 0x80 ? static_cast<unsigned char>(c) : '?';
        }
        for (int i = 0; i < 128; ++i) {
            int ansi = unicode_to_cp1252(cp850_high[i]);
            if (ansi < 0)
                continue;
            // One match fills both directions. For i = 0 the code point 0x00C7 is 0xC7 in
            // Windows-1252, so from_oem[0x80] is 0xC7 and to_oem[0xC7] is 0x80.
            t.from_oem[0x80 + i] = static_cast<unsigned char>(ansi);
            t.to_oem[ansi] = static_cast<unsigned char>(0x80 + i);
        }
        return t;
    }();
    return t;
}

// One byte becomes one byte, so the length does not change and dst may be src itself. With
// stop_at_nul the length is ignored, and dst needs room for the text and its terminator.
BOOL convert(LPCSTR src, LPSTR dst, DWORD length, bool to_oem, bool stop_at_nul) {
    if (!src || !dst)
        return FALSE;
    const auto& table = to_oem ? tables().to_oem : tables().from_oem;
    for (DWORD i = 0; stop_at_nul || i < length; ++i) {
        // Where char is signed, a byte from 0x80 up would be a negative index without this cast.
        auto c = static_cast<unsigned char>(src[i]);
        dst[i] = static_cast<char>(table[c]);
        // Tested after the store, so the terminator is copied too; 0 maps to 0.
        if (stop_at_nul && c == 0)
            break;
    }
    return TRUE;
}

} // namespace

unsigned char cp1252_to_oem(unsigned char c) { return tables().to_oem[c]; }
unsigned char oem_to_cp1252(unsigned char c) { return tables().from_oem[c]; }

BOOL CharToOemA(LPCSTR src, LPSTR dst) { return convert(src, dst, 0, true, true); }
BOOL OemToCharA(LPCSTR src, LPSTR dst) { return convert(src, dst, 0, false, true); }
// The Buff versions convert exactly length bytes. A zero byte does not stop them and no terminator
// is added.
BOOL CharToOemBuffA(LPCSTR src, LPSTR dst, DWORD length) { return convert(src, dst, length, true, false); }
BOOL OemToCharBuffA(LPCSTR src, LPSTR dst, DWORD length) { return convert(src, dst, length, false, false); }

} // namespace win
