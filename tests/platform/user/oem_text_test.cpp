// Windows-1252 against the OEM code page 850.
#include "win/codepage.h"
#include "win/oem_text.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;

TEST(OemText, ConvertsBothWaysInPlaceAndByLength) {
    char text[] = "\xC9t\xE9 \x80 ok"; // "Été € ok"
    ASSERT_TRUE(CharToOemA(text, text));
    EXPECT_STREQ(text, "\x90t\x82 ? ok") << "É 0x90, é 0x82, no euro in 850";
    ASSERT_TRUE(OemToCharA(text, text));
    EXPECT_STREQ(text, "\xC9t\xE9 ? ok");

    const char with_nul[] = {'\x82', '\0', '\x9C'}; // é, NUL, £
    char out[3] = {1, 1, 1};
    ASSERT_TRUE(OemToCharBuffA(with_nul, out, 3));
    EXPECT_EQ(std::memcmp(out, "\xE9\0\xA3", 3), 0) << "a length goes past zeros";
    EXPECT_FALSE(CharToOemA(nullptr, out));
    EXPECT_FALSE(OemToCharBuffA(with_nul, nullptr, 3));
}

TEST(OemText, EveryCharacterBothPagesHaveComesBack) {
    int round_trips = 0;
    for (int c = 0x20; c < 256; ++c) {
        unsigned char oem = cp1252_to_oem(static_cast<unsigned char>(c));
        if (oem == '?' && c != '?')
            continue;
        EXPECT_EQ(oem_to_cp1252(oem), c) << "byte " << c;
        ++round_trips;
    }
    // The 96 printable ASCII bytes and 97 of the 128 high bytes of 850: all
    // but its 29 box and block pieces, the dotless i and the double low line.
    EXPECT_EQ(round_trips, 96 + 97);
}
