/*
 * Pins down the string calls to exact results: what the copying calls leave in the buffer and
 * return, and how the two comparisons order text. The comparison works on letters first and uses
 * accents and case to break ties, which is not byte order. A table checks single pairs, and a sort
 * then shows that these pairwise answers fit together into one order.
 */
#include "win/lstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Lstr, CopiesAndLengths) {
    // Fifteen x's and the terminator fill the buffer, so a copy that forgot its terminator would
    // show x's after the text.
    char buf[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(win::lstrlenA("abc"), 3);
    EXPECT_EQ(win::lstrlenA(nullptr), 0);
    EXPECT_EQ(win::lstrcpyA(buf, "abc"), buf);
    EXPECT_EQ(win::lstrcatA(buf, "def"), buf);
    EXPECT_STREQ(buf, "abcdef");
    // The count includes the terminator: 5 leaves room for four characters, "0123".
    EXPECT_EQ(win::lstrcpynA(buf, "0123456789", 5), buf);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(win::lstrcpynA(buf, "ab", 5), buf);
    EXPECT_STREQ(buf, "ab");
    // A count of 0 writes nothing, not even a terminator, so "ab" stays; a count of 1 has room for
    // the terminator alone and empties the buffer.
    win::lstrcpynA(buf, "zz", 0);
    EXPECT_STREQ(buf, "ab");
    win::lstrcpynA(buf, "zz", 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(win::lstrcpyA(nullptr, "a"), nullptr);
    EXPECT_EQ(win::lstrcatA(buf, nullptr), nullptr);
}

TEST(Lstr, ComparisonTable) {
    struct Case {
        const char* a;
        const char* b;
        int cmp, cmpi;
    } cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", -1, 0}, // lower case first
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},          // a start sorts first
        {"\xE9l\xE8ve", "ELEVE", 1, 1}, // accents after the plain letter
        {"\xE9l\xE8ve", "\xC9L\xC8VE", -1, 0},
        {"\xE9t\xE9", "fin", -1, -1}, // e-acute sorts with e, before f
        {"\xE9t\xE9", "ete", 1, 1},
        {"z", "\xE9", 1, 1},
        {"\x9C"
         "uvre",
         "oz", -1, -1}, // oe sorts as o
        {"Stra\xDF"
         "e",
         "strasse", -1, -1},   // sharp s counts as one s
        {"1", "a", -1, -1},    // digits before letters
        {"_", "1", -1, -1},    // other characters before digits
        {"z", "\xFE", -1, -1}, // thorn after z
        {"", "", 0, 0},
        {nullptr, "", -1, -1},
        {nullptr, nullptr, 0, 0},
    };
    // Each pair is also compared the other way round, where the sign must flip: "abc" against
    // "ABC" gives -1, and "ABC" against "abc" gives 1.
    for (const Case& c : cases) {
        EXPECT_EQ(win::lstrcmpA(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " / " << c.b;
        EXPECT_EQ(win::lstrcmpA(c.b, c.a), -c.cmp) << c.b;
        EXPECT_EQ(win::lstrcmpiA(c.a, c.b), c.cmpi) << (c.a ? c.a : "null") << " / " << c.b;
        EXPECT_EQ(win::lstrcmpiA(c.b, c.a), -c.cmpi) << c.b;
    }
}

TEST(Lstr, SortingIsATotalOrder) {
    // Literals such as "\xC9" "cole" are split because c is a hex digit and would otherwise be
    // read as part of the escape.
    std::vector<std::string> words = {"\xC9"
                                      "cole",
                                      "ecole",
                                      "Ecole",
                                      "\xE9"
                                      "cole",
                                      "eclair",
                                      "fa",
                                      "Zoo",
                                      "zoo",
                                      "10",
                                      "9",
                                      "_x",
                                      "Eu",
                                      "\xC6"
                                      "r"};
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return win::lstrcmpA(a.c_str(), b.c_str()) < 0;
    });
    // "10" precedes "9" because digits compare one by one, not as a number. The AE ligature sorts
    // as two letters, a then e, and so comes before "eclair".
    std::vector<std::string> expected = {"_x",
                                         "10",
                                         "9",
                                         "\xC6"
                                         "r",
                                         "eclair",
                                         "ecole",
                                         "Ecole",
                                         "\xE9"
                                         "cole",
                                         "\xC9"
                                         "cole",
                                         "Eu",
                                         "fa",
                                         "zoo",
                                         "Zoo"};
    EXPECT_EQ(words, expected);
}

} // namespace
