/*
 * Checks the Windows-1252 helpers: case folding, character classes and conversion to and from
 * UTF-8 and UTF-16. The inputs favour bytes from 0x80 up, where 1252 departs from ASCII and partly
 * from Latin-1. Characters that cannot be converted are expected to become '?'.
 */
#include "layer/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Codepage1252, FoldsAccentedLettersBothWays) {
    // é É, à À, ç Ç, ö Ö, š Š, œ Œ, ž Ž, ÿ Ÿ; ß, µ, ÷ and × do not change.
    struct Case {
        // The distance within a pair varies: 0x20 for 0xE9, 0x10 for 0x9A and 0x60 for 0xFF, so
        // flipping one bit would not do.
        unsigned char low, up;
    } cases[] = {{0xE9, 0xC9}, {0xE0, 0xC0}, {0xE7, 0xC7}, {0xF6, 0xD6}, {0x9A, 0x8A},
                 {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}, {'q', 'Q'}};
    for (auto c : cases) {
        EXPECT_EQ(win::cp1252_upper(c.low), c.up) << int(c.low);
        EXPECT_EQ(win::cp1252_lower(c.up), c.low) << int(c.up);
        EXPECT_TRUE(win::IsCharLowerA(static_cast<char>(c.low)));
        EXPECT_TRUE(win::IsCharUpperA(static_cast<char>(c.up)));
    }
    // 0xF7 and 0xD7 differ by 0x20 like a letter pair, yet are the division and multiplication
    // signs and must stay.
    for (int c : {0xDF, 0xB5, 0xF7, 0xD7, int('1'), int('%')}) {
        EXPECT_EQ(win::cp1252_upper(c), c) << int(c);
        EXPECT_EQ(win::cp1252_lower(c), c) << int(c);
    }
    char text[] = "\xe9t\xe9 \xe0 l'\x9cuvre 42";
    win::CharUpperA(text);
    EXPECT_STREQ(text, "\xc9T\xc9 \xc0 L'\x8cUVRE 42");
    // A pointer value this small is taken as a character, and the result comes back the same way.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(win::CharLowerA(reinterpret_cast<char*>(0xC9))),
              0xE9u);
}

TEST(Codepage1252, CharacterClasses) {
    EXPECT_TRUE(win::IsCharAlphaA('\xdf'));
    EXPECT_TRUE(win::IsCharAlphaA('\xaa'));
    EXPECT_FALSE(win::IsCharAlphaA('\xd7'));
    EXPECT_FALSE(win::IsCharAlphaA('\xb0')); // degree sign
    EXPECT_FALSE(win::IsCharAlphaA('5'));
    EXPECT_TRUE(win::IsCharAlphaNumericA('5'));
}

TEST(Codepage1252, Utf8RoundTripAndReplacement) {
    std::string all;
    // Includes the bytes 1252 leaves undefined, such as 0x81, which must survive the round trip
    // too.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    std::string utf8 = win::cp1252_to_utf8(all);
    EXPECT_EQ(win::utf8_to_cp1252(utf8), all);
    EXPECT_EQ(win::cp1252_to_utf8("\x80 n\xb0"), "\xe2\x82\xac n\xc2\xb0");
    // A code point 1252 lacks, an invalid byte and a truncated sequence.
    EXPECT_EQ(win::utf8_to_cp1252("a\xe4\xb8\x80" "b\xff" "c\xc3"), "a?b?c?");
    // An overlong encoding of '/' is refused.
    EXPECT_EQ(win::utf8_to_cp1252("\xc0\xaf"), "??");
}

TEST(Codepage1252, WideConversions) {
    char16_t wide[8] = {};
    // Length -1 converts the terminator as well, hence 3. With an explicit length no terminator is
    // added, and a zero-sized buffer asks for the count needed.
    int n = win::MultiByteToWideChar(win::CP_ACP, 0, "\x80\xe9", -1, wide, 8);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(wide[0], u'\u20ac');
    EXPECT_EQ(wide[1], u'\u00e9');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(win::MultiByteToWideChar(win::CP_ACP, 0, "abc", 3, nullptr, 0), 3);
    EXPECT_EQ(win::MultiByteToWideChar(win::CP_ACP, 0, "abc", 3, wide, 2), 0);

    char out[8] = {};
    win::BOOL defaulted = 0;
    const char16_t src[] = u"\u20ac\u4e00x";
    n = win::WideCharToMultiByte(win::CP_1252, 0, src, 3, out, 8, nullptr, &defaulted);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::string(out, 3), "\x80?x");
    // Set because U+4E00 has no 1252 byte and was replaced.
    EXPECT_TRUE(defaulted);
}

} // namespace
