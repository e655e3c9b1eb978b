/*
 * Fixed tables pair an input with the exact text expected from the rewriting of numbers into plain
 * decimal notation. Rows go through the string form, which trims, moves the point by the exponent,
 * rounds, strips or pads zeros and finally fits the width. The form that rewrites a caller's
 * buffer, the one that starts from a double, and the small editing helpers are tested directly. A
 * result that cannot be given is the text "*E*", not an exception. The tests share no state and
 * can run in any order.
 */
#include "language/values/decimal_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr int kNone = -1;
constexpr int kNoBlanks = 2;

// One row of a table, filled by position, so the order of the fields must match the rows. It is
// also the order of the arguments of plain_decimal_text.
struct RewriteCase {
    const char* in;
    // A significant count of 0 switches off the rounding to significant digits.
    int width, decimals, significant, alignment;
    // True moves the point to remove the exponent; false leaves an exponent in the result.
    bool expand;
    const char* out;
};

// Uses EXPECT, not ASSERT, so that a failing row does not hide the rows after it. The message
// repeats the arguments because all rows of a table fail at the same source line.
void check(const RewriteCase& c) {
    EXPECT_EQ(qx::plain_decimal_text(c.in, c.width, c.decimals, c.significant, c.alignment,
                                     c.expand),
              c.out)
        << "'" << c.in << "' width " << c.width << " decimals " << c.decimals << " significant "
        << c.significant << " alignment " << c.alignment << " expand " << c.expand;
}

TEST(PlainDecimalText, MovesThePointByTheExponent) {
    // The point can leave the digits on either side: 123e-3 moves it three places left and gains a
    // leading zero, 0.123, while 1.5e3 needs two zeros appended. A comma in the input comes out as
    // a period once an exponent is removed, even a zero one: ",0918E+0" gives 0.0918.
    const RewriteCase cases[] = {
        {"1.5e-2", kNone, kNone, 0, kNoBlanks, true, "0.015"},
        {"-5e-1", kNone, kNone, 0, kNoBlanks, true, "-0.5"},
        {"1.5e3", kNone, kNone, 0, kNoBlanks, true, "1500"},
        {"1.5E+3", kNone, kNone, 0, kNoBlanks, true, "1500"},
        {"123e-1", kNone, kNone, 0, kNoBlanks, true, "12.3"},
        {"123e-3", kNone, kNone, 0, kNoBlanks, true, "0.123"},
        {"-1.5e-2", kNone, kNone, 0, kNoBlanks, true, "-0.015"},
        {"1.25e1", kNone, kNone, 0, kNoBlanks, true, "12.5"},
        {"1.5e0", kNone, kNone, 0, kNoBlanks, true, "1.5"},
        {"1,5e2", kNone, kNone, 0, kNoBlanks, true, "150"},
        {".5e-1", kNone, kNone, 0, kNoBlanks, true, "0.05"},
        {".5e1", kNone, kNone, 0, kNoBlanks, true, "5"},
        {",0918E+0", kNone, kNone, 0, kNoBlanks, true, "0.0918"},
        {"-.5e0", kNone, kNone, 0, kNoBlanks, true, "-0.5"},
        {"-.5e-1", kNone, kNone, 0, kNoBlanks, true, "-0.05"},
        {"-,25e-2", kNone, kNone, 0, kNoBlanks, true, "-0.0025"},
    };
    for (const auto& c : cases)
        check(c);
    // 49 zeros after the 1 is the longest move: 50 characters.
    EXPECT_EQ(qx::plain_decimal_text("1e49", kNone, kNone, 0, kNoBlanks, true),
              "1" + std::string(49, '0'));
    // The same fifty characters in the other direction: "0.", 47 zeros and the 1.
    EXPECT_EQ(qx::plain_decimal_text("1e-48", kNone, kNone, 0, kNoBlanks, true),
              "0." + std::string(47, '0') + "1");
}

TEST(PlainDecimalText, KeepsTheExponentWhenThePointCannotMoveAllTheWay) {
    // When the exponent stays under expand, decimals do not touch the digits but significant
    // digits do: 1.2345e60 with 2 decimals is unchanged, with 3 significant digits it is 1.23e60.
    // Decimals still decide whether a tiny value is simply zero: 1.5e-49 has its first digit at
    // the 49th decimal, so 40 decimals give plain zeros and 60 keep the exponent. In the last row
    // 1e60 would fit ten characters as it stands, yet it is refused because its plain form does
    // not.
    const RewriteCase cases[] = {
        // Fifty characters are not enough: the exponent stays rather than the
        // value lose its magnitude.
        {"1e60", kNone, kNone, 0, kNoBlanks, true, "1e60"},
        {"1e+50", kNone, kNone, 0, kNoBlanks, true, "1e+50"},
        {"1.23456789012345e-40", kNone, kNone, 15, kNoBlanks, true, "1.23456789012345e-40"},
        {"-2.5e-300", kNone, 3, 15, kNoBlanks, true, "0.000"}, // a zero at 3 decimals
        {"-2.5e-300", kNone, 0, 15, kNoBlanks, true, "0"},
        {"2.5e-300", 6, 2, 15, qx::kAlignRight, true, "  0.00"},
        {"1.2345e60", kNone, 2, 0, kNoBlanks, true, "1.2345e60"},
        {"1.2345e60", kNone, 2, 3, kNoBlanks, true, "1.23e60"},
        {"1.5e-49", kNone, 60, 0, kNoBlanks, true, "1.5e-49"},
        {"1.5e-49", kNone, 40, 0, kNoBlanks, true, "0.0000000000000000000000000000000000000000"},
        {"1e60", 3, kNone, 0, kNoBlanks, true, "*E*"},
        {"1e60", 10, kNone, 0, kNoBlanks, true, "*E*"}, // the width is passed first
    };
    for (const auto& c : cases)
        check(c);
}

TEST(PlainDecimalText, WidthAndAlignment) {
    // The width is compared with the finished text, sign and added zeros included: 1e3 has three
    // characters but becomes 1000, too long for 3, and 12.5 with 2 decimals needs five. A text
    // that is too long is refused, never cut. A width of 0 is a real limit that nothing here fits,
    // unlike -1.
    const RewriteCase cases[] = {
        {"1e5", 3, kNone, 0, kNoBlanks, true, "*E*"},
        {"12.5", 8, kNone, 0, qx::kAlignRight, false, "    12.5"},
        {"12.5", 8, kNone, 0, qx::kAlignLeft, false, "12.5    "},
        {"12.5", 8, kNone, 0, kNoBlanks, false, "12.5"},
        {"12.5", 4, kNone, 0, qx::kAlignRight, false, "12.5"},
        {"12.5", 3, kNone, 0, qx::kAlignRight, false, "*E*"},
        {"12.5", 0, kNone, 0, qx::kAlignRight, false, "*E*"},
        {"12.5", 2, 2, 0, qx::kAlignRight, false, "*E*"},
        {"-1234.5", 10, 2, 0, qx::kAlignRight, false, "  -1234.50"},
        {"1e2", 3, kNone, 0, qx::kAlignRight, true, "100"},
        {"1e3", 3, kNone, 0, qx::kAlignRight, true, "*E*"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(PlainDecimalText, Decimals) {
    // Rounding looks at the decimal digits of the text and takes halves away from zero: 2.675
    // gives 2.68 and -0.005 gives -0.01. A carry may cross the point and lengthen the number, as
    // 9.996 to 10.00. The sign is dropped if the rounded result is zero, so -0.0004 gives 0.00.
    // With free decimals, zeros are stripped after the point but not before it: 1500 stays whole.
    // Without an exponent to remove, a comma is kept.
    const RewriteCase cases[] = {
        {"12.", kNone, 2, 0, kNoBlanks, false, "12.00"},
        {"12.", kNone, 0, 0, kNoBlanks, false, "12"},
        {"12.", kNone, kNone, 0, kNoBlanks, false, "12"},
        {"12", kNone, 2, 0, kNoBlanks, false, "12.00"},
        {"12", kNone, 0, 0, kNoBlanks, false, "12"},
        {"2.675", kNone, 2, 0, kNoBlanks, false, "2.68"},
        {"9.996", kNone, 2, 0, kNoBlanks, false, "10.00"},
        {"-9.5", kNone, 0, 0, kNoBlanks, false, "-10"},
        {"0.995", kNone, 2, 0, kNoBlanks, false, "1.00"},
        {"2.5", kNone, 0, 0, kNoBlanks, false, "3"},
        {"2.4999", kNone, 0, 0, kNoBlanks, false, "2"},
        {"0.0004", kNone, 2, 0, kNoBlanks, false, "0.00"},
        {"-0.0004", kNone, 2, 0, kNoBlanks, false, "0.00"},
        {"-0.005", kNone, 2, 0, kNoBlanks, false, "-0.01"},
        {"1.2", kNone, 4, 0, kNoBlanks, false, "1.2000"},
        {"1.2500", kNone, kNone, 0, kNoBlanks, false, "1.25"},
        {"1500", kNone, kNone, 0, kNoBlanks, false, "1500"},
        {"1,25", kNone, 1, 0, kNoBlanks, false, "1,3"},
        {"1,50", kNone, kNone, 0, kNoBlanks, false, "1,5"},
        {"-0.", kNone, kNone, 0, kNoBlanks, false, "0"},
        {"-0", kNone, 2, 0, kNoBlanks, false, "0.00"},
        {".5", kNone, 0, 0, kNoBlanks, false, "1"},
        {".4", kNone, 0, 0, kNoBlanks, false, "0"},
        {"-.4", kNone, 0, 0, kNoBlanks, false, "0"},
        {".0", kNone, kNone, 0, kNoBlanks, false, "0"},
        {"-.96", kNone, 1, 0, kNoBlanks, false, "-1.0"},
        {".999", kNone, 2, 2, kNoBlanks, false, "1.00"},
        {"  +3.50  ", kNone, kNone, 0, kNoBlanks, false, "3.5"},
    };
    for (const auto& c : cases)
        check(c);
    // A zero keeps no exponent, however far the point would go.
    EXPECT_EQ(qx::plain_decimal_text("-.0e64", kNone, kNone, 0, kNoBlanks, true),
              std::string(49, '0'));
}

TEST(PlainDecimalText, SignificantDigits) {
    // Counting starts at the first nonzero digit, so 0.00123556 at 3 looks at the second 5 and
    // gives 0.00124. Digits dropped before the point become zeros to keep the magnitude: 123456789
    // at 4 gives 123500000. Asking for more digits than there are adds none.
    const RewriteCase cases[] = {
        {"123456789", kNone, kNone, 4, kNoBlanks, false, "123500000"},
        {"99961", kNone, kNone, 3, kNoBlanks, false, "100000"},
        {"99.96", kNone, 2, 3, kNoBlanks, false, "100.00"},
        {"99.96", kNone, kNone, 3, kNoBlanks, false, "100"},
        {"0.00123456", kNone, kNone, 3, kNoBlanks, false, "0.00123"},
        {"0.00123556", kNone, kNone, 3, kNoBlanks, false, "0.00124"},
        {"-0.0099999", kNone, kNone, 2, kNoBlanks, false, "-0.01"},
        {"1.2345", kNone, kNone, 10, kNoBlanks, false, "1.2345"},
        {"0.000", kNone, kNone, 3, kNoBlanks, false, "0"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(PlainDecimalText, ExponentKeptWithoutExpand) {
    // Here decimals do apply to the digits before the exponent: 1.5e-07 with 2 decimals becomes
    // 1.50e-07, eight characters, hence the refusal at width 6. A capital E comes out small, and
    // the exponent's sign and leading zero are kept.
    const RewriteCase cases[] = {
        {"1e+20", kNone, kNone, 0, kNoBlanks, false, "1e+20"},
        {"1.50E+20", kNone, kNone, 0, kNoBlanks, false, "1.5e+20"},
        {"1.5e-07", kNone, 2, 0, kNoBlanks, false, "1.50e-07"},
        {"1.5e-07", 6, 2, 0, qx::kAlignRight, false, "*E*"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(PlainDecimalText, OverlongInputIsRefused) {
    // Exactly at the limit the text passes through unchanged; one more character is refused.
    const std::string longest(qx::kPlainTextMaxInput, '1');
    EXPECT_EQ(qx::plain_decimal_text(longest, kNone, kNone, 0, kNoBlanks, true), longest);
    EXPECT_EQ(qx::plain_decimal_text(longest + "1", kNone, kNone, 0, kNoBlanks, true), "*E*");
    // The exponent's own length is limited too, apart from its value: both texts mean 1e12, but
    // the one with more leading zeros is refused.
    EXPECT_EQ(qx::plain_decimal_text("1e+0000000000012", kNone, kNone, 0, kNoBlanks, true),
              "1000000000000");
    EXPECT_EQ(qx::plain_decimal_text("1e+000000000000012", kNone, kNone, 0, kNoBlanks, true),
              "*E*");
}

TEST(PlainDecimalText, BufferForm) {
    char buffer[32] = "  1.5e-2 ";
    // The text is rewritten in place and the same pointer returned. Here 0.015 gains a zero for 4
    // decimals, then two blanks to fill the width of 8.
    EXPECT_EQ(qx::VAL_pszSansExposant(buffer, sizeof buffer, 8, 4, 0, qx::kAlignRight, 1),
              buffer);
    EXPECT_STREQ(buffer, "  0.0150");
    // A result the buffer cannot hold.
    char small[6] = "1e3";
    // 1000.00 needs eight bytes with its terminator and the buffer has six, which is enough for
    // the error text.
    qx::VAL_pszSansExposant(small, sizeof small, kNone, 2, 0, kNoBlanks, 1);
    EXPECT_STREQ(small, "*E*");
    char tiny[3] = "12";
    // Neither 12.00 nor "*E*" with its terminator fits three bytes, so the last resort is an empty
    // string.
    qx::VAL_pszSansExposant(tiny, sizeof tiny, kNone, 2, 0, kNoBlanks, 1);
    EXPECT_STREQ(tiny, "");
    // A buffer without a terminator is read to its end only.
    char full[4] = {'1', '2', '3', '4'};
    // The four digits fill the array, leaving no room for a terminator after them, so the result
    // is the error text.
    qx::VAL_pszSansExposant(full, sizeof full, kNone, kNone, 0, kNoBlanks, 1);
    EXPECT_STREQ(full, "*E*");
}

TEST(PlainDecimalText, Helpers) {
    std::string s = "  a b  ";
    // Blanks go from both ends; the inner one stays.
    qx::VAL_vOteBlancs(s);
    EXPECT_EQ(s, "a b");
    s = "   ";
    qx::VAL_vOteBlancs(s);
    EXPECT_EQ(s, "");
    s = "13";
    qx::VAL_vInsereCar(s, 1, '.');
    EXPECT_EQ(s, "1.3");
    // A position past the end appends.
    qx::VAL_vInsereCar(s, 99, '0');
    EXPECT_EQ(s, "1.30");
    qx::VAL_vSupprimeCar(s, 1);
    EXPECT_EQ(s, "130");
    // Position 3 is just past the last character of "130", so nothing is removed.
    qx::VAL_vSupprimeCar(s, 3);
    EXPECT_EQ(s, "130");

    // The helper adds one at the position whatever digit follows; deciding to round is up to its
    // caller. On a separator it takes the digit before it (1.9 at 1 gives 2.9), and past the end
    // the last digit (1.5 at 50 gives 1.6). Later digits stay: 129 at 1 gives 139. A carry with no
    // digit left puts a 1 after the sign, as -.99 to -1.00.
    struct Case {
        const char* in;
        std::size_t position;
        const char* out;
    } rounding[] = {
        {"-99", 2, "-100"}, {"1.9", 2, "2.0"}, {"1.9", 1, "2.9"},  {"12.", 2, "13."},
        {"9.99", 3, "10.00"}, {"129", 1, "139"}, {"-.", 1, "-1."}, {"1.5", 50, "1.6"},
        {"-.99", 3, "-1.00"}, {",9", 1, "1,0"},
    };
    for (const auto& c : rounding) {
        // A fresh copy, since the helper edits its argument and the message still needs the input.
        std::string t = c.in;
        qx::VAL_vArrondiSup(t, c.position);
        EXPECT_EQ(t, c.out) << c.in << " at " << c.position;
    }
}

// Like RewriteCase but starting from a double; digits, the significant digits it is written with,
// comes before the width here.
struct RealCase {
    double value;
    int digits, width, decimals, alignment;
    bool expand;
    const char* out;
};

TEST(RealPlainText, TableOfReals) {
    const double dmax = std::numeric_limits<double>::max();
    const double dmin = std::numeric_limits<double>::denorm_min();
    // A real is first rounded to its significant digits, then to decimals, which is why 2.675
    // gives 2.68. Exact halves go up: rounding them to even would give 2 for 2.5 at one digit and
    // 0.12 for 0.125 at two. Decimals past the fifteenth digit are zeros, not further digits of
    // the binary value.
    const RealCase cases[] = {
        // ordinary values, 15 digits, no width, free decimals
        {0.1, 15, kNone, kNone, kNoBlanks, true, "0.1"},
        {123.0, 15, kNone, kNone, kNoBlanks, true, "123"},
        {-1234.5, 15, kNone, kNone, kNoBlanks, true, "-1234.5"},
        {1.0 / 3, 15, kNone, kNone, kNoBlanks, true, "0.333333333333333"},
        {2.0 / 3, 15, kNone, kNone, kNoBlanks, true, "0.666666666666667"},
        // huge
        {1e20, 15, kNone, kNone, kNoBlanks, true, "100000000000000000000"},
        {1e20, 15, kNone, kNone, kNoBlanks, false, "1e+20"},
        {123456789012345678.0, 15, kNone, kNone, kNoBlanks, true, "123456789012346000"},
        {999999999999999.9, 15, kNone, kNone, kNoBlanks, true, "1000000000000000"},
        {dmax, 15, kNone, kNone, kNoBlanks, true, "1.79769313486232e+308"},
        {-dmax, 15, 30, kNone, qx::kAlignRight, true, "*E*"},
        // tiny
        {1e-5, 15, kNone, kNone, kNoBlanks, true, "0.00001"},
        {1e-5, 15, kNone, kNone, kNoBlanks, false, "1e-05"},
        {1.5e-7, 7, kNone, kNone, kNoBlanks, false, "1.5e-07"},
        {1.23456789012345e-40, 15, kNone, kNone, kNoBlanks, true, "1.23456789012345e-40"},
        {1e-300, 15, kNone, 4, kNoBlanks, true, "0.0000"},
        {dmin, 15, kNone, kNone, kNoBlanks, true, "4.94065645841247e-324"},
        {dmin, 15, 8, 2, qx::kAlignRight, true, "    0.00"},
        // negative zero never shows its sign
        {-0.0, 15, kNone, kNone, kNoBlanks, true, "0"},
        {-0.0, 15, kNone, 2, kNoBlanks, true, "0.00"},
        {-0.0, 7, kNone, kNone, kNoBlanks, false, "0"},
        {-1e-9, 15, kNone, 3, kNoBlanks, true, "0.000"},
        // rounding at the last digit
        {0.123456789012345678, 15, kNone, kNone, kNoBlanks, true, "0.123456789012346"},
        {2.5, 1, kNone, kNone, kNoBlanks, true, "3"},
        {0.125, 2, kNone, kNone, kNoBlanks, true, "0.13"},        // an exact half
        {1.0078125, 7, kNone, kNone, kNoBlanks, true, "1.007813"}, // an exact half
        {-1.0078125, 7, kNone, kNone, kNoBlanks, true, "-1.007813"},
        {2.675, 15, kNone, 2, kNoBlanks, true, "2.68"}, // 2.67499999999999982236431605997495353221893310546875
        {9.995, 15, 6, 2, qx::kAlignRight, true, " 10.00"},
        {0.5, 15, kNone, 0, kNoBlanks, true, "1"},
        // widths
        {12345.678, 15, 9, 3, qx::kAlignRight, true, "12345.678"},
        {12345.678, 15, 8, 3, qx::kAlignRight, true, "*E*"},
        {1.0 / 3, 15, 40, 20, qx::kAlignRight, true, "                  0.33333333333333300000"},
        {1.0 / 3, 15, 40, 20, qx::kAlignLeft, true, "0.33333333333333300000                  "},
        {12.5, 15, 5, 2, qx::kAlignRight, true, "12.50"},
        {123456.0, 15, 5, 2, qx::kAlignRight, true, "*E*"},
        // not finite
        {std::numeric_limits<double>::infinity(), 15, kNone, kNone, kNoBlanks, true, "*E*"},
        {std::numeric_limits<double>::quiet_NaN(), 15, 10, 2, qx::kAlignRight, true, "*E*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qx::real_plain_text(c.value, c.digits, c.width, c.decimals, c.alignment,
                                      c.expand),
                  c.out)
            << c.value << " digits " << c.digits << " width " << c.width << " decimals "
            << c.decimals;
    }
    // The widest plain text: 1e49 fills its fifty characters exactly.
    EXPECT_EQ(qx::real_plain_text(1e49, 15, 50, kNone, qx::kAlignRight, true),
              "1" + std::string(49, '0'));
    // One column fewer and the same text is refused.
    EXPECT_EQ(qx::real_plain_text(1e49, 15, 49, kNone, qx::kAlignRight, true), "*E*");
    EXPECT_EQ(qx::real_plain_text(1e50, 15, kNone, kNone, kNoBlanks, true), "1e+50");
    // The widest number-text field: 255 characters.
    const std::string third = "0.333333333333333" + std::string(252 - 15, '0');
    // The text has 254 characters: "0.", fifteen threes and 237 zeros. The one column left holds a
    // blank here and the minus sign in the next check.
    EXPECT_EQ(qx::real_plain_text(1.0 / 3, 15, 255, 252, qx::kAlignRight, true), " " + third);
    EXPECT_EQ(qx::real_plain_text(-1.0 / 3, 15, 255, 252, qx::kAlignRight, true), "-" + third);
    // One more decimal makes 256 characters with the sign.
    EXPECT_EQ(qx::real_plain_text(-1.0 / 3, 15, 255, 253, qx::kAlignRight, true), "*E*");
    // The fifty-character limit concerns moving the point, not the zeros that decimals add: the
    // sign, "0." and 200 decimals make 203 characters, then 52 blanks follow.
    EXPECT_EQ(qx::real_plain_text(-1e-30, 15, 255, 200, qx::kAlignLeft, true),
              "-0." + std::string(29, '0') + "1" + std::string(170, '0') +
                  std::string(255 - 203, ' '));
}

} // namespace
