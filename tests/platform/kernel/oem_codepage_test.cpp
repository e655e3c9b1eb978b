#include "layer/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string to_oem(std::string s) {
    EXPECT_TRUE(win::CharToOemBuffA(s.data(), s.data(), static_cast<win::DWORD>(s.size())));
    return s;
}
std::string to_ansi(std::string s) {
    EXPECT_TRUE(win::OemToCharBuffA(s.data(), s.data(), static_cast<win::DWORD>(s.size())));
    return s;
}

TEST(OemCodePage, IsPage850) { EXPECT_EQ(win::GetOEMCP(), 850u); }

TEST(OemCodePage, FrenchLettersMapBothWays) {
    struct Case {
        const char* ansi;
        const char* oem;
    } cases[] = {
        {"\xe9", "\x82"},       // é
        {"\xe8", "\x8a"},       // è
        {"\xe0", "\x85"},       // à
        {"\xe7", "\x87"},       // ç
        {"\xc9", "\x90"},       // É
        {"\xc0", "\xb7"},       // À
        {"\xf4\xfb\xee", "\x93\x96\x8c"}, // ô û î
        {"\xa3", "\x9c"},       // £
        {"\xff", "\x98"},       // ÿ
        {"\xa0", "\xff"},       // no-break space
        {"\xd7", "\x9e"},       // ×
        {"\x83", "\x9f"},       // ƒ
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_oem(c.ansi), c.oem) << c.ansi;
        EXPECT_EQ(to_ansi(c.oem), c.ansi) << c.oem;
    }
}

TEST(OemCodePage, EveryCharacterBothPagesHaveRoundTrips) {
    int kept = 0;
    for (int c = 0; c < 256; ++c) {
        const std::string a(1, static_cast<char>(c));
        const std::string o = to_oem(a);
        if (to_ansi(o) == a)
            ++kept;
    }
    // Of the 128 high bytes of 1252, 850 lacks 26 characters and the 5
    // unassigned bytes.
    EXPECT_EQ(kept, 128 + 97);
}

TEST(OemCodePage, MissingCharactersTakeANearForm) {
    EXPECT_EQ(to_oem("\x8a\x9a\x8c\x9c\x9f"), "SsOoY");     // Š š Œ œ Ÿ
    EXPECT_EQ(to_oem("\x93x\x94 \x91y\x92"), "\"x\" 'y'"); // curly quotes
    EXPECT_EQ(to_oem("a\x96" "b\x97" "c"), "a-b-c");        // dashes
    EXPECT_EQ(to_oem("\x80"), "?");                         // euro sign
    EXPECT_EQ(to_ansi("\xc4\xcd\xb3\xba\xc5\xda\xb0\xdb"), "--||++##"); // lines, corners, shades
    EXPECT_EQ(to_ansi("\xd5"), "i");                        // dotless i
}

TEST(OemCodePage, StopsAtTheEndByteAndKeepsAscii) {
    char text[] = "Caf\xe9 \x01\x7f";
    char out[sizeof text] = {};
    ASSERT_TRUE(win::CharToOemA(text, out));
    EXPECT_STREQ(out, "Caf\x82 \x01\x7f");
    ASSERT_TRUE(win::OemToCharA(out, out)); // in place
    EXPECT_STREQ(out, text);
    // The buffer forms convert exactly n bytes, end bytes included.
    char buffer[4] = {'\x82', '\0', '\x85', 'x'};
    ASSERT_TRUE(win::OemToCharBuffA(buffer, buffer, 3));
    EXPECT_EQ(std::string(buffer, 4), std::string("\xe9\0\xe0x", 4));
    EXPECT_FALSE(win::OemToCharA(nullptr, out));
    EXPECT_FALSE(win::CharToOemBuffA(text, nullptr, 2));
}

} // namespace
