// The value type a numeric mask implies, under the default separators
// ("." thousands, "," decimals) and with the two swapped; numbers shown
// through numeric display masks and read back.
#include "support/temp_data_dir.h"

#include "fields/intl_settings.h"
#include "fields/numeric_masks.h"
#include "functions/display_format.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qx;

// A mask and the type code its analysis must give; 0 stands for a mask that yields no numeric
// type.
struct Case {
    const char* mask;
    std::uint16_t type;
};

// The masks are read with separators shared by the whole module, so a test that swaps them would
// change the results of the next one if the defaults were not put back.
class NumericMasks : public TempDataDir {
protected:
    void TearDown() override {
        separators(nullptr, nullptr);
        TempDataDir::TearDown();
    }
    // The profile is written first and MASQUE_vInitIntl called after it, so that the mask
    // functions work with the new pair. Null for both deletes the entries and brings back the
    // defaults.
    static void separators(const char* thousands, const char* decimal) {
        win::WriteProfileStringA("intl", "sThousand", thousands);
        win::WriteProfileStringA("intl", "sDecimal", decimal);
        MASQUE_vInitIntl();
    }
    // The mask is printed between quotes on failure, because some of the masks are blank or empty.
    static void check(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(MASQUE_nAnalyseMasqueNum(cases[i].mask, 0), cases[i].type) << '"' << cases[i].mask << '"';
    }
};

// The number of places moves a mask from one code to the next: 9999 gives 3 and 99999 gives 4,
// while ten places give 6. With decimals, 999.999,99 gives 5 but 99999999,9 gives 6. Too many
// places give 0, and an exponent lowers that limit: thirteen places before the comma are too many
// once E99 follows.
TEST_F(NumericMasks, TypeByDigitPlacesDecimalsAndExponent) {
    separators(nullptr, nullptr);
    const Case cases[] = {
        {"9", 3}, {"9999", 3}, {"+999", 3}, {"0099", 3}, {"  999  ", 3},
        {"99999", 4}, {"999.999.999", 4}, {"9999999999", 6}, {"999.999.999.999", 6},
        {"999,99", 5}, {"999.999,99", 5}, {"99999999,9", 6}, {"9999999999999999999999999,9", 0},
        {"9,99E+99", 6}, {"999E99", 6}, {"9999999999999,9E99", 0}, {"99,9e9", 6},
    };
    check(cases, std::size(cases));
}

// Thousands groups must have three places, so "9.99" fails. A sign is accepted only as a leading
// plus, an exponent needs digits on both sides and takes no more than two, and a "0" may not
// follow a "9".
TEST_F(NumericMasks, InvalidMasksGiveNoType) {
    separators(nullptr, nullptr);
    const Case cases[] = {
        {"", 0},       {"   ", 0},     {"+", 0},       {"-999", 0},   {"9+99", 0},    {"1999", 0},
        {"99,90", 0},  {"9,9E999", 0}, {".999", 0},    {"999.", 0},   {"9.99", 0},    {"99.9.999", 0},
        {"9.0", 0},    {"99,,9", 0},   {"9,9,9", 0},   {"999,", 0},   {"E99", 0},     {"9,E9", 0},
        {"9E9,9", 0},  {"9E9E9", 0},   {"99a", 0},     {"99 99", 0},  {nullptr, 0},
    };
    check(cases, std::size(cases));
}

// After the swap "99,99" is a badly grouped integer and no longer a number with two decimals.
TEST_F(NumericMasks, TheMachinesSeparatorsAreTheOnesRead) {
    separators(",", ".");
    const Case cases[] = {{"999,999.99", 5}, {"999,999", 4}, {"9,99.9", 0}, {"99,99", 0}, {"99.9.9", 0}};
    check(cases, std::size(cases));
}

// The result 1 is expected even where the text is "+++": a number too large for its mask is shown
// that way and does not count as a failure. Only a buffer that is too small gives 0, as the last
// test shows.
std::string shown(const char* mask, const char* number, bool no_grouping = false, bool blank_if_zero = false) {
    char out[128];
    EXPECT_EQ(MASQUE_nFormateNumerique(mask, number, out, sizeof out, no_grouping, blank_if_zero), 1);
    return out;
}

std::string plain(const char* text) {
    char out[128];
    MASQUE_vVersNombre(text, out, sizeof out);
    return out;
}

// Decimals beyond the mask are rounded, the half upwards: 1234.5 through "999999" gives 1235. A
// "0" place is filled while a "9" place stays away, together with its separator, so 12 gives
// 000.012 through "000.000" and -123 has no dot through "+9.999". Text that is no number shows as
// zero, but an empty number stays empty.
TEST_F(NumericMasks, NumbersShownThroughTheirMask) {
    separators(nullptr, nullptr);
    struct Show {
        const char *mask, *number, *text;
    } cases[] = {
        {"9.999,99", "1234.5", "1.234,50"},
        {"999999", "1234.5", "1235"},
        {"9.999,99", "12345.678", "+++"},
        {"9.999,99", "0", "0,00"},
        {"9.999,99", "  7  ", "7,00"},
        {"+9.999", "-123", "-123"},
        {"+9.999", "-1234", "-1.234"},
        {"+999.999", "-123456", "-123.456"},
        {"000.000", "12", "000.012"},
        {"0000", "12", "0012"},
        {"+0000", "-12", "-0012"},
        {"999", "007", "7"},
        {"999", "0.2", "0"},
        {"99,9", "0.25", "0,3"},
        {"99,99", "1e1", "10,00"},
        {"999.999.999", "1234567", "1.234.567"},
        {"9,99E99", "5", "5,00e00"},
        {"9.999,99", "", ""},
        {"9.999,99", "abc", "0,00"},
        {"", "12.5", "12.5"},
        {nullptr, "1.500000", "1.500000"},
    };
    // A null mask is printed as "(none)" rather than passed on as a null string.
    for (const Show& k : cases) EXPECT_EQ(shown(k.mask, k.number), k.text) << (k.mask ? k.mask : "(none)") << " " << k.number;
}

TEST_F(NumericMasks, GroupingAndBlankZerosAreOptions) {
    separators(nullptr, nullptr);
    EXPECT_EQ(shown("9.999,99", "1234.5", true), "1234,50");
    EXPECT_EQ(shown("000.000", "12", true), "000012") << "each place still filled";
    EXPECT_EQ(shown("9.999,99", "0", false, true), "");
    // A signed zero with decimals still counts as zero, whereas 0.01 does not.
    EXPECT_EQ(shown("9.999,99", "-0.00", false, true), "");
    EXPECT_EQ(shown("9.999,99", "0.01", false, true), "0,01");
}

TEST_F(NumericMasks, TheMachinesSeparatorsShapeTheText) {
    separators(",", ".");
    EXPECT_EQ(shown("9,999.99", "1234.5"), "1,234.50");
    EXPECT_EQ(plain("1,234.50"), "1234.50");
    EXPECT_EQ(shown("9.999,99", "1234.5"), "+++") << "a comma mask is no number mask here";
}

// A blank text reads as "0" but a lone sign as nothing. In "12 EUR" the E is kept as an exponent
// letter and the rest dropped, which gives "12E". The overflow mark comes back unchanged.
TEST_F(NumericMasks, ShownTextsReadBackAsPlainNumbers) {
    separators(nullptr, nullptr);
    struct Read {
        const char *text, *number;
    } cases[] = {
        {"1.234,50", "1234.50"}, {" -12,5 ", "-12.5"}, {"-", ""}, {"+", ""}, {"", "0"}, {"   ", "0"},
        {"1,5e3", "1.5e3"},      {"12 EUR", "12E"},    {"+++", "+++"},
    };
    for (const Read& k : cases) EXPECT_EQ(plain(k.text), k.number) << '"' << k.text << '"';
}

// The switch returns its previous setting, first 0 and then 1. While it is on, texts only lose
// their outer blanks, in both directions. It must be turned off again here because it outlasts the
// call and would reach later tests.
TEST_F(NumericMasks, TheDisplayFormatSwitchHandsTextsThrough) {
    separators(nullptr, nullptr);
    EXPECT_EQ(bSetFormatAffichage(1), 0);
    EXPECT_EQ(shown("9.999,99", " 1.234,5 "), "1.234,5");
    EXPECT_EQ(plain(" 1.234,50 "), "1.234,50");
    EXPECT_EQ(bSetFormatAffichage(0), 1);
    EXPECT_EQ(shown("9.999,99", "1234.5"), "1.234,50");
}

TEST_F(NumericMasks, LongTextsAreReadUpToTheirLimit) {
    separators(nullptr, nullptr);
    const std::string digits(500, '9');
    // Eight bytes leave room for seven characters: 1.234.567 is cut to 1.234.5, and the result 0
    // tells the caller so.
    char out[8];
    EXPECT_EQ(MASQUE_nFormateNumerique("999", digits.c_str(), out, sizeof out, 0, 0), 1);
    EXPECT_STREQ(out, "+++");
    EXPECT_EQ(MASQUE_nFormateNumerique("9.999.999", "1234567", out, sizeof out, 0, 0), 0) << "cut to the buffer";
    EXPECT_STREQ(out, "1.234.5");
    // Sixty-one places, far more than the number needs; the unused ones leave no trace in the
    // text.
    const std::string mask = "9" + std::string(60, '9');
    char wide[128];
    MASQUE_nFormateNumerique(mask.c_str(), "12", wide, sizeof wide, 0, 0);
    EXPECT_STREQ(wide, "12");
    char rounded[16];
    // Blank input is rounded as zero, and 2.345 goes up to 2.35.
    MASQUE_vArrondiNombre("  ", rounded, sizeof rounded, 5, 2, 1);
    EXPECT_STREQ(rounded, "0");
    MASQUE_vArrondiNombre("2.345", rounded, sizeof rounded, 6, 2, 1);
    EXPECT_STREQ(rounded, "2.35");
}

} // namespace
