// The value type a numeric mask implies, under the default separators
// ("." thousands, "," decimals) and with the two swapped.
#include "support/temp_data_dir.h"

#include "fields/intl_settings.h"
#include "fields/numeric_masks.h"
#include "win/profile.h"

#include <gtest/gtest.h>

namespace {

using namespace qx;

struct Case {
    const char* mask;
    std::uint16_t type;
};

class NumericMasks : public TempDataDir {
protected:
    void TearDown() override {
        separators(nullptr, nullptr);
        TempDataDir::TearDown();
    }
    static void separators(const char* thousands, const char* decimal) {
        win::WriteProfileStringA("intl", "sThousand", thousands);
        win::WriteProfileStringA("intl", "sDecimal", decimal);
        MASQUE_vInitIntl();
    }
    static void check(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(MASQUE_nAnalyseMasqueNum(cases[i].mask, 0), cases[i].type) << '"' << cases[i].mask << '"';
    }
};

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

TEST_F(NumericMasks, TheMachinesSeparatorsAreTheOnesRead) {
    separators(",", ".");
    const Case cases[] = {{"999,999.99", 5}, {"999,999", 4}, {"9,99.9", 0}, {"99,99", 0}, {"99.9.9", 0}};
    check(cases, std::size(cases));
}

} // namespace
