// Typing into the free-length masks (predefined codes and numeric masks):
// each row starts from a text, a caret and a selection end, types its keys
// one by one (the caret after the previous accepted key, no selection after
// the first key) and gives the text, the caret, whether the last key was
// accepted and the full flag it left.
#include "support/temp_data_dir.h"

#include "fields/input_masks.h"
#include "fields/intl_settings.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace qx;

struct Row {
    std::uint16_t kind;
    const char* mask;
    std::uint16_t code;
    std::uint16_t max_length;
    const char* start;
    std::uint16_t caret, selection_end;
    std::string keys;
    const char* text;
    std::uint16_t caret_after;
    bool last_accepted;
    bool full;
};

// Each test reads the [intl] settings of its own, empty profile: the
// French defaults unless it writes keys.
class FreeLengthMasks : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        MASQUE_vInitIntl();
    }
    void TearDown() override {
        TempDataDir::TearDown();
        MASQUE_vInitIntl();
    }
};

void run(const Row& r) {
    char text[128];
    std::strcpy(text, r.start);
    std::uint16_t caret = r.caret, selection_end = r.selection_end, full = 0;
    bool accepted = false;
    for (char k : r.keys) {
        accepted = MASQUE_bVerifieSaisie(r.mask, text, static_cast<unsigned char>(k), &caret, selection_end, &full,
                                         r.max_length, r.code, r.kind) != 0;
        selection_end = caret;
    }
    const std::string where = std::string(r.mask ? r.mask : "(code)") + " " + std::to_string(r.code) + " keys " + r.keys;
    EXPECT_EQ(std::string(text), r.text) << where;
    EXPECT_EQ(caret, r.caret_after) << where;
    EXPECT_EQ(accepted, r.last_accepted) << where;
    EXPECT_EQ(full != 0, r.full) << where;
}

TEST_F(FreeLengthMasks, PredefinedCodes) {
    const Row rows[] = {
        // Code 0 inserts anything at the caret and keeps what follows.
        {4, nullptr, 0, 20, "ac", 1, 1, "b", "abc", 2, true, false},
        // Code 1: only the first position is made upper case.
        {4, nullptr, 1, 20, "", 0, 0, "p", "P", 1, true, false},
        {4, nullptr, 1, 20, "abc", 3, 3, "p", "abcp", 4, true, false},
        {4, nullptr, 2, 20, "", 0, 0, "a\xe9" "1 *\xc9", "AE1 *\xc9", 6, true, false},
        {4, nullptr, 3, 20, "", 0, 0, "AbC", "abc", 3, true, false},
        {4, nullptr, 4, 20, "", 0, 0, "a\xe9 ", "a\xe9 ", 3, true, false},
        {4, nullptr, 4, 20, "", 0, 0, "1", "", 0, false, false},
        {4, nullptr, 5, 20, "", 0, 0, "a\xe9" "1", "a\xe9" "1", 3, true, false},
        {4, nullptr, 5, 20, "", 0, 0, "*", "", 0, false, false},
        // Code 6: the French digit row gives digits, letters are refused.
        {4, nullptr, 6, 20, "", 0, 0, "&\xe9" "7 ", "127 ", 4, true, false},
        {4, nullptr, 6, 20, "", 0, 0, "a", "", 0, false, false},
        {4, nullptr, 7, 20, "", 0, 0, "\xe9" "b ", "EB ", 3, true, false},
        {4, nullptr, 7, 20, "", 0, 0, "7", "", 0, false, false},
        {4, nullptr, 8, 20, "", 0, 0, "\xe7" "7", "C7", 2, true, false},
        {4, nullptr, 9, 20, "", 0, 0, "(1) 2.3-4/&", "(1) 2.3-4/1", 11, true, false},
        {4, nullptr, 9, 20, "", 0, 0, "a", "", 0, false, false},
        {4, nullptr, 10, 20, "", 0, 0, "a$~\\:_.", "a$~\\:_.", 7, true, false},
        {4, nullptr, 10, 20, "", 0, 0, "*", "", 0, false, false},
        {4, nullptr, 10, 20, "", 0, 0, "?", "", 0, false, false},
        {4, nullptr, 11, 20, "", 0, 0, "1&", "11", 2, true, false},
        {4, nullptr, 12, 20, "", 0, 0, "x", "", 0, false, false},
        // Codes 13 and 14: a letter first, then letters, digits and "_".
        {4, nullptr, 13, 20, "", 0, 0, "1", "", 0, false, false},
        {4, nullptr, 13, 20, "", 0, 0, "a1_", "a1_", 3, true, false},
        {4, nullptr, 14, 20, "", 0, 0, "ab", "AB", 2, true, false},
        {4, nullptr, 15, 20, "", 0, 0, "-1,5+", "-1,5+", 5, true, false},
        {4, nullptr, 15, 20, "", 0, 0, "x", "", 0, false, false},
        {4, nullptr, 16, 20, "", 0, 0, "a", "", 0, false, false},
        // The maximum length: reached by the last insertion, then refused.
        {4, nullptr, 0, 3, "", 0, 0, "abc", "abc", 3, true, true},
        {4, nullptr, 0, 3, "", 0, 0, "abcd", "abc", 3, false, true},
        {4, nullptr, 0, 3, "abc", 0, 0, "x", "abc", 0, false, true},
        // Control characters other than the commands are refused.
        {4, nullptr, 0, 20, "", 0, 0, "\t", "", 0, false, false},
        // Commands: empty text, delete at the caret, backspace before it.
        {4, nullptr, 0, 20, "abc", 2, 2, std::string(1, '\0'), "", 0, true, false},
        {4, nullptr, 0, 20, "abc", 1, 1, "\x07", "ac", 1, true, false},
        {4, nullptr, 0, 20, "abc", 1, 1, "\x08", "bc", 0, true, false},
        {4, nullptr, 0, 20, "abc", 0, 0, "\x08", "abc", 0, true, false},
        {4, nullptr, 0, 20, "abc", 3, 3, "\x07", "abc", 3, true, false},
        // A carriage-return and line-feed pair goes as one character.
        {4, nullptr, 0, 20, "a\r\nb", 3, 3, "\x08", "ab", 1, true, false},
        {4, nullptr, 0, 20, "a\r\nb", 1, 1, "\x07", "ab", 1, true, false},
        // A selection is removed and the rest closes up; then the key goes in.
        {4, nullptr, 0, 20, "abcde", 1, 3, "x", "axde", 2, true, false},
        {4, nullptr, 0, 20, "abcde", 1, 3, "\x08", "ade", 1, true, false},
        {4, nullptr, 0, 20, "abcde", 0, 5, "\x07", "", 0, true, false},
    };
    for (const Row& r : rows) run(r);
}

TEST_F(FreeLengthMasks, LongFileNamesAcceptSpaces) {
    // The long-file-name flag is computed once; a space follows it.
    char text[32] = "";
    std::uint16_t caret = 0, full = 0;
    const bool accepted = MASQUE_bVerifieSaisie(nullptr, text, ' ', &caret, 0, &full, 20, 10, 4) != 0;
    EXPECT_EQ(accepted, MASQUE_bNomsLongs());
    EXPECT_EQ(std::string(text), accepted ? " " : "");
}

TEST_F(FreeLengthMasks, NumericMasks) {
    // French separators: decimal comma, thousands point.
    ASSERT_EQ(MASQUE_rIntl().decimal_separator, ',');
    const Row rows[] = {
        {5, "+9.999,99", 0, 20, "", 0, 0, "1234,5", "1234,5", 6, true, false},
        {5, "+9.999,99", 0, 20, "", 0, 0, "1234,56", "1234,56", 7, true, true},
        // A refused digit leaves the full flag cleared.
        {5, "+9.999,99", 0, 20, "", 0, 0, "12345", "1234", 4, false, false},
        {5, "+9.999,99", 0, 20, "", 0, 0, "1,567", "1,56", 4, false, false},
        // The point key gives the decimal comma; a second one is refused.
        {5, "+9.999,99", 0, 20, "", 0, 0, "1.", "1,", 2, true, false},
        {5, "+9.999,99", 0, 20, "", 0, 0, "1,,", "1,", 2, false, false},
        // A sign at the start only, and only one.
        {5, "+9.999,99", 0, 20, "", 0, 0, "-1", "-1", 2, true, false},
        {5, "+9.999,99", 0, 20, "", 0, 0, "1-", "1", 1, false, false},
        {5, "+9.999,99", 0, 20, "12", 0, 0, "-", "-12", 1, true, false},
        {5, "+9.999,99", 0, 20, "-12", 0, 0, "-", "-12", 0, false, false},
        // A digit before the sign is refused.
        {5, "+9.999,99", 0, 20, "-12", 0, 0, "3", "-12", 0, false, false},
        // No sign in the mask: a minus is refused, the digit row gives digits.
        {5, "999,99", 0, 20, "", 0, 0, "-", "", 0, false, false},
        {5, "999,99", 0, 20, "", 0, 0, "&\xe9", "12", 2, true, false},
        // A digit on the comma with room in the integer part drops the decimals.
        {5, "999,99", 0, 20, "12,34", 2, 2, "3", "123", 3, true, false},
        {5, "999,99", 0, 20, "123,4", 3, 3, "9", "123,4", 3, false, false},
        {5, "999,99", 0, 20, "12,3", 1, 1, "5", "152,3", 2, true, false},
        {5, "999", 0, 20, "", 0, 0, "999", "999", 3, true, true},
        {5, "999", 0, 20, "", 0, 0, ",", "", 0, false, false},
        // Exponents: one letter, its own sign after it.
        {5, "9,99E+99", 0, 20, "", 0, 0, "1,5E-3", "1,5E-3", 6, true, false},
        {5, "9,99E+99", 0, 20, "", 0, 0, "1E-", "1E-", 3, true, false},
        {5, "9,99E+99", 0, 20, "", 0, 0, "1E--", "1E-", 3, false, false},
        {5, "9,99E+99", 0, 20, "", 0, 0, "1EE", "1E", 2, false, false},
        {5, "99", 0, 20, "", 0, 0, "1E", "1", 1, false, false},
        // The maximum length stops a numeric text too.
        {5, "99999", 0, 2, "", 0, 0, "123", "12", 2, false, true},
    };
    for (const Row& r : rows) run(r);
}

TEST_F(FreeLengthMasks, NumericMaskUnderEnglishSeparators) {
    win::WriteProfileStringA("intl", "sDecimal", ".");
    win::WriteProfileStringA("intl", "sThousand", ",");
    MASQUE_vInitIntl();
    const Row rows[] = {
        {5, "9,999.99", 0, 20, "", 0, 0, "1234.56", "1234.56", 7, true, true},
        // The comma is now the thousands separator: not typed.
        {5, "9,999.99", 0, 20, "", 0, 0, "1,", "1", 1, false, false},
    };
    for (const Row& r : rows) run(r);
}

} // namespace
