/*
 * Checks accent folding, the comparison that ignores case and accents, and the trimming of blanks.
 * The expected folding comes from a table written by hand and is compared with the helper for all
 * 256 codes, so a code folded by mistake fails just like one forgotten. Null texts are passed too,
 * since some of the helpers have to accept them.
 */
#include "foundation/text_utils.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qx;

// The folded letter of every accented letter, written out as the characters
// themselves (Windows-1252).
struct Accented {
    // Capital and small forms stand together, as both fold to the same plain capital.
    const char* letters;
    char folded;
} const kAccented[] = {
    {"\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xE0\xE1\xE2\xE3\xE4\xE5\xE6", 'A'},
    {"\xC7\xE7", 'C'},
    {"\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", 'E'},
    {"\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", 'I'},
    {"\xD0\xF0", 'D'},
    {"\xD1\xF1", 'N'},
    {"\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8", 'O'},
    {"\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", 'U'},
    {"\xDD\xFD\xFF", 'Y'},
};

TEST(TextFolding, EveryCodeOfTheCodePage) {
    // Starts from plain ASCII uppercasing; the table then overrides the accented codes, and every
    // other code must come back unchanged.
    int expected[256];
    for (int c = 0; c < 256; ++c)
        expected[c] = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    int accented = 0;
    for (const auto& a : kAccented)
        for (const char* p = a.letters; *p; ++p, ++accented)
            expected[static_cast<unsigned char>(*p)] = a.folded;
    // Guards the table against a lost letter: 14 + 2 + 8 + 8 + 2 + 2 + 12 + 8 + 3 = 59.
    ASSERT_EQ(accented, 59);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(UTIL_cSansAccent(static_cast<unsigned char>(c)), expected[c]) << "code " << c;
    // Codes of the accented range that stay themselves.
    for (int c : {0xD7, 0xDE, 0xDF, 0xF7, 0xFE, 0x8A, 0x9A, 0x8C, 0x9C, 0x9F})
        EXPECT_EQ(UTIL_cSansAccent(static_cast<unsigned char>(c)), c);
}

TEST(TextFolding, WordsAndComparison) {
    char word[] = "\xE9L\xC8ve";
    UTIL_vMajusculeSansAccent(word);
    EXPECT_STREQ(word, "ELEVE");
    // The literal is split because the e would otherwise be read as one more hex digit of the
    // escape.
    char street[] = "Stra\xDF" "e";
    UTIL_vMajusculeSansAccent(street);
    EXPECT_STREQ(street, "STRA\xDF" "E");
    UTIL_vMajusculeSansAccent(nullptr);

    EXPECT_TRUE(UTIL_bEgalSansCasse("\xE9l\xE8ve", "ELEVE"));
    EXPECT_TRUE(UTIL_bEgalSansCasse("", ""));
    // A prefix is not equal, whichever side is the longer.
    EXPECT_FALSE(UTIL_bEgalSansCasse("ELEVE", "ELEVES"));
    EXPECT_FALSE(UTIL_bEgalSansCasse("ELEVES", "ELEVE"));
    // The sharp s folds to itself and is not expanded to SS.
    EXPECT_FALSE(UTIL_bEgalSansCasse("stra\xDF" "e", "STRASSE"));
    EXPECT_FALSE(UTIL_bEgalSansCasse("A", nullptr));
}

TEST(TextTrimming, BlanksOnly) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"  ab c  ", "ab c  ", "  ab c", "ab c"},
        {"\tab\t", "\tab\t", "\tab\t", "\tab\t"}, // only the blank counts
        {"x", "x", "x", "x"},
    };
    for (const auto& c : cases) {
        // Each helper gets its own copy, so a change made in place cannot spoil the next check.
        std::string l = c.text, r = c.text, b = c.text;
        EXPECT_STREQ(UTIL_pszSupprimeEspacesGauche(l.data()), c.left) << '"' << c.text << '"';
        EXPECT_STREQ(UTIL_pszSupprimeEspacesDroite(r.data()), c.right) << '"' << c.text << '"';
        EXPECT_STREQ(UTIL_pszSupprimeEspaces(b.data()), c.both) << '"' << c.text << '"';
    }
    EXPECT_EQ(UTIL_pszSupprimeEspaces(nullptr), nullptr);

    // The fixed-width form cuts at n - 1 first.
    char field[] = "NAME  XYZ";
    // A width of 6 keeps five characters, NAME and one blank, and the blank is then trimmed.
    EXPECT_STREQ(UTIL_pszTronqueEspaces(field, 6), "NAME");
    char whole[] = "AB  ";
    // A width of 0 cuts nothing; only the trailing blanks go.
    EXPECT_STREQ(UTIL_pszTronqueEspaces(whole, 0), "AB");
}

} // namespace
