/*
 * Measures, copies, joins and orders byte strings, answering null arguments without reading them.
 * A comparison makes up to three passes over the strings: base letters, then accents, then case
 * for lstrcmpA only, so a later pass decides only when the earlier ones tie. The weights come from
 * a table for code page 1252 that is built on the first comparison of two non-null strings and
 * only read afterwards.
 */
#include "win/lstr.h"

#include "layer/codepage.h"

#include <array>
#include <cstring>

namespace win {

namespace {

// Sort keys of one byte: primary (base), secondary (accent), tertiary (case).
struct Keys {
    // Needs more than a byte, since the weights go beyond 0x200.
    std::array<WORD, 256> primary{};
    std::array<BYTE, 256> accent{};
    std::array<BYTE, 256> lower_case{};

    Keys() {
        // Other characters first, in code order; then digits; then letters.
        for (int c = 0; c < 256; ++c)
            primary[c] = static_cast<WORD>(c);
        // Digits start at 0x130, above any plain byte code (at most 0xFF) and below the letters at
        // 0x200. This loop must follow the one that fills in every code, as it overwrites those
        // values.
        for (int c = '0'; c <= '9'; ++c)
            primary[c] = static_cast<WORD>(0x100 + c);
        // Both cases of a letter, with or without an accent, share one primary weight. Letters are
        // two apart: A is 0x200, B 0x202 and Z 0x232.
        auto letter = [this](int c, char base, BYTE accent_rank) {
            primary[c] = static_cast<WORD>(0x200 + (base - 'A') * 2);
            accent[c] = accent_rank;
        };
        for (int c = 'A'; c <= 'Z'; ++c) {
            letter(c, static_cast<char>(c), 0);
            letter(c + 32, static_cast<char>(c), 0);
        }
        // Accented letters of 1252, by the letter they carry an accent on.
        const struct {
            unsigned char c;
            char base;
        } accented[] = {
            {0x8A, 'S'}, {0x8C, 'O'}, {0x8E, 'Z'}, {0x9A, 'S'}, {0x9C, 'O'}, {0x9E, 'Z'},
            {0x9F, 'Y'}, {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC4, 'A'},
            {0xC5, 'A'}, {0xC6, 'A'}, {0xC7, 'C'}, {0xC8, 'E'}, {0xC9, 'E'}, {0xCA, 'E'},
            {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'}, {0xD0, 'D'},
            {0xD1, 'N'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD6, 'O'},
            {0xD8, 'O'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'},
            {0xDF, 'S'},
        };
        for (auto [c, base] : accented) {
            // The character's own code serves as its accent rank, so it differs from the 0 of the
            // plain letter and from other accents on the same base.
            letter(c, base, c);
            if (cp1252_lower(c) != c) letter(cp1252_lower(c), base, c);
        }
        // Thorn sorts after Z.
        primary[0xDE] = primary[0xFE] = static_cast<WORD>(0x200 + 26 * 2);
        // Marks the bytes that upper-casing changes; digits and punctuation get 0 like the
        // capitals.
        for (int c = 0; c < 256; ++c)
            lower_case[c] = cp1252_upper(static_cast<unsigned char>(c)) != c ? 0 : 1;
    }
};

const Keys& keys() {
    static const Keys k;
    return k;
}

int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Bytes are read as unsigned so that codes from 0x80 up index the tables correctly. If one string
// is a prefix of the other, the shorter sorts first: "ab" against "abc" gives -1.
template <class Key> int compare_by(LPCSTR a, LPCSTR b, Key key) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (; *x && *y; ++x, ++y)
        if (int d = key(*x) - key(*y)) return sign(d);
    return *x ? 1 : *y ? -1 : 0;
}

int compare(LPCSTR a, LPCSTR b, bool with_case) {
    // Null sorts below any string, even an empty one, and two nulls are equal.
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    const Keys& k = keys();
    if (int r = compare_by(a, b, [&](unsigned char c) { return int(k.primary[c]); })) return r;
    // Looked up through the upper-case form so that a difference in case alone cannot decide this
    // pass.
    if (int r = compare_by(a, b, [&](unsigned char c) { return int(k.accent[cp1252_upper(c)]); }))
        return r;
    if (!with_case) return 0;
    return compare_by(a, b, [&](unsigned char c) { return int(k.lower_case[c]); });
}

} // namespace

int lstrlenA(LPCSTR text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// The caller must give out room for the text and its terminator, and the two must not overlap.
LPSTR lstrcpyA(LPSTR out, LPCSTR text) {
    if (!out || !text) return nullptr;
    return std::strcpy(out, text);
}

LPSTR lstrcpynA(LPSTR out, LPCSTR text, int size) {
    if (!out || !text) return nullptr;
    // With no room even for a terminator, nothing is written.
    if (size <= 0) return out;
    int i = 0;
    // Stops one short of size to leave room for the terminator: size 4 and "abcdef" give "abc".
    for (; i < size - 1 && text[i]; ++i)
        out[i] = text[i];
    out[i] = '\0';
    return out;
}

LPSTR lstrcatA(LPSTR out, LPCSTR text) {
    if (!out || !text) return nullptr;
    return std::strcat(out, text);
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
    return compare(a, b, true);
}
// Ignores case but not accents, so a plain and an accented letter still compare as different.
int lstrcmpiA(LPCSTR a, LPCSTR b) {
    return compare(a, b, false);
}

} // namespace win
