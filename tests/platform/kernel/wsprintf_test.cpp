/*
 * Pins down the text produced by the Windows-style formatter, where it agrees with C's printf and
 * where it does not. Most cases go through one variadic helper that also checks the returned count
 * against the text's length. The last two tests call the formatters directly, since they look at
 * the bytes around the cut.
 */
#include "win/wsprintf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string fmt(const char* f, ...) {
    char buf[2048];
    // Filled with a non-zero byte so that the terminator must come from the formatter.
    std::memset(buf, 'Z', sizeof buf);
    va_list ap;
    va_start(ap, f);
    int n = win::wvsprintfA(buf, f, ap);
    va_end(ap);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    return buf;
}

TEST(Wsprintf, IntegerConversions) {
    EXPECT_EQ(fmt("%d|%i|%u", -42, 17, 3000000000u), "-42|17|3000000000");
    EXPECT_EQ(fmt("%ld %lu %lx", -1L, 4294967295UL, 255L), "-1 4294967295 ff");
    // Width is a minimum: 0x12345 keeps its five digits under %04x.
    EXPECT_EQ(fmt("%x %X %04X %04x", 0xBEEFu, 0xBEEFu, 0x1Au, 0x12345u), "beef BEEF 001A 12345");
    EXPECT_EQ(fmt("[%5d][%-5d][%05d][%05d]", 42, 42, 42, -42), "[   42][42   ][00042][-0042]");
    EXPECT_EQ(fmt("[%.3d][%6.3d][%-06d]", 7, -7, 7), "[007][  -007][7     ]");
    // Unlike C's printf, a zero keeps its 0x prefix.
    EXPECT_EQ(fmt("%#x %#X %#x", 255u, 255u, 0u), "0xff 0XFF 0x0");
    EXPECT_EQ(fmt("%d %u", INT32_MIN, 0u), "-2147483648 0");
    // Only the low 16 bits count: 40000 - 65536 = -25536, and 70000 - 65536 = 4464.
    EXPECT_EQ(fmt("%hd %hu %hx", 40000, 70000, 0x12345), "-25536 4464 2345");
    EXPECT_EQ(fmt("%I64d %I64u", -5000000000LL, 18446744073709551615ULL),
              "-5000000000 18446744073709551615");
}

TEST(Wsprintf, LongArgumentsGiveTheirLowHalf) {
    // A 64-bit long passed for %ld is read as the 32-bit value it carries.
    EXPECT_EQ(fmt("%ld", static_cast<long>(0x100000005L)), "5");
}

TEST(Wsprintf, TextsAndCharacters) {
    EXPECT_EQ(fmt("[%s][%10s][%-10s]", "abc", "abc", "abc"), "[abc][       abc][abc       ]");
    EXPECT_EQ(fmt("[%.2s][%-.60s]", "abcdef", "court"), "[ab][court]");
    EXPECT_EQ(fmt("%s|%.3s", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)),
              "(null)|(nu");
    EXPECT_EQ(fmt("%c%c%3c", 'a', '\xE9', 'z'), "a\xE9  z");
    // Wide text comes out in Windows-1252, where the euro sign U+20AC is byte 0x80.
    EXPECT_EQ(fmt("%hs %ls %S", "narrow", u"wide\u00e9", u"caf\u20ac"), "narrow wide\xE9 caf\x80");
    EXPECT_EQ(fmt("%S", static_cast<const char16_t*>(nullptr)), "(null)");
    EXPECT_EQ(fmt("%C%lc", u'\u0153', u'x'), "\x9Cx");
}

TEST(Wsprintf, PercentUnknownAndNoFloatingPoint) {
    EXPECT_EQ(fmt("100%% sur %d", 5), "100% sur 5");
    // No floating point: the letter is printed and no argument is taken.
    EXPECT_EQ(fmt("%f %d", 7), "f 7");
    // A lone percent sign at the end prints nothing.
    EXPECT_EQ(fmt("fin %"), "fin ");
    EXPECT_EQ(fmt("Err n\xB0%d", 549), "Err n\xB0"
                                       "549");
}

TEST(Wsprintf, OutputIsCappedAt1023Characters) {
    std::string big(2000, 'x');
    char buf[2048];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(win::wsprintfA(buf, "%s", big.c_str()), 1023);
    EXPECT_EQ(buf[1023], '\0');
    // 1023 characters and the terminator fill 1024 bytes; the next one must be untouched.
    EXPECT_EQ(buf[1024], 'Z');
    EXPECT_EQ(std::string(buf), big.substr(0, 1023));
    std::string fmt_text(1500, 'y');
    EXPECT_EQ(win::wsprintfA(buf, fmt_text.c_str()), 1023);
}

TEST(Wsprintf, BoundedFormsCutAndTerminate) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    // The full text "abcdef-12" needs ten bytes with its terminator; seven characters fit, and -1
    // reports the cut.
    EXPECT_EQ(win::wnsprintfA(buf, 8, "%s-%d", "abcdef", 12), -1);
    EXPECT_STREQ(buf, "abcdef-");
    EXPECT_EQ(buf[8], 'Z');
    EXPECT_EQ(win::wnsprintfA(buf, 8, "%d", 1234), 4);
    EXPECT_STREQ(buf, "1234");
    // With size 0 not even a terminator is written, so the '1' of the previous "1234" stays.
    EXPECT_EQ(win::wnsprintfA(buf, 0, "%d", 1), 0);
    EXPECT_EQ(buf[0], '1');
}

} // namespace
