/*
 * Checks the conversion of doubles to decimal text and back at three levels: the exact digit
 * expansion, its rounding to a count of digits, and the text built for a requested precision.
 * Hand-picked tables cover the edge cases, and loops over random values compare the results with
 * std::to_chars and std::from_chars. The generators have fixed seeds, so a failing value comes up
 * again on the next run. An expansion reads as 0.DIGITS times ten to its exponent, one more than
 * the exponent of scientific notation, and the comparisons allow for that.
 */
#include "language/values/general_format.h"
#include "language/values/real_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The expected texts fix the layout rules. A whole number keeps its point ("123."), and the
// exponent form starts when the integer part needs more digits than asked (1e15 with 15) or the
// value is below 0.0001. Halves round away from zero: 1.0078125 to 7 digits gives 1.007813. A
// carry can change the layout: 9.5 to one digit becomes 10, which needs two digits and so prints
// as 1e+01.
TEST(GeneralFormat, Table) {
    struct Case {
        double value;
        int digits;
        const char* out;
    } cases[] = {
        {123.0, 15, "123."},
        {0.1, 15, "0.1"},
        {1e20, 15, "1e+20"},
        {1e15, 15, "1e+15"},
        {1e14, 15, "100000000000000."},
        {123456789012345.0, 15, "123456789012345."},
        {0.0001, 15, "0.0001"},
        {0.00001, 15, "1e-05"},
        {-1.5e-7, 7, "-1.5e-07"},
        {0.0, 15, "0."},
        {-0.0, 15, "-0."},
        {1.0 / 3, 7, "0.3333333"},
        {1.0 / 3, 11, "0.33333333333"},
        {2.5, 1, "3."},
        {-2.5, 1, "-3."},
        {0.125, 2, "0.13"},
        {1.0078125, 7, "1.007813"},
        {9.5, 1, "1e+01"},
        {99999.95, 6, "99999.9"}, // 99999.949999999997
        {std::numeric_limits<double>::max(), 15, "1.79769313486232e+308"},
        {std::numeric_limits<double>::denorm_min(), 15, "4.94065645841247e-324"},
        {std::numeric_limits<double>::min(), 17, "2.2250738585072014e-308"},
        {1e100, 15, "1e+100"},
        {std::numeric_limits<double>::infinity(), 15, "INF"},
        {-std::numeric_limits<double>::infinity(), 15, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), 15, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::general_number_text(c.value, c.digits), c.out)
            << c.value << " with " << c.digits;
    // The exact expansion of the largest double: 309 digits.
    const std::string huge = qx::general_number_text(std::numeric_limits<double>::max(), 99);
    // Twenty characters are one digit, the point and 18 decimals. The last two digits, 08, lie
    // past the 17 that identify a double, so they show that the expansion goes on exactly instead
    // of being filled with zeros.
    EXPECT_EQ(huge.substr(0, 20), "1.797693134862315708");
    EXPECT_EQ(huge.substr(huge.size() - 5), "e+308");
}

TEST(RealDigits, ExactExpansion) {
    qx::RealDigits d;
    qx::real_exact_digits(0.1, d);
    EXPECT_EQ(std::string(d.digits, d.count),
              "1000000000000000055511151231257827021181583404541015625");
    // 0.1 is 0.1000... times ten to the 0, hence exponent 0. In the same way 4.94e-324 is
    // 0.494e-323 and gives -323.
    EXPECT_EQ(d.exponent, 0);
    qx::real_exact_digits(std::numeric_limits<double>::denorm_min(), d);
    // The smallest double is 2^-1074, which equals 5^1074 / 10^1074, and 5^1074 has 751 digits.
    EXPECT_EQ(d.count, 751u);
    EXPECT_EQ(d.exponent, -323);
    EXPECT_EQ(std::string(d.digits, 10), "4940656458");
    qx::real_exact_digits(-1e23, d);
    EXPECT_TRUE(d.negative);
    // 1e23 has no exact double. The nearest one lies just below it, so the digits start with nines
    // and the exponent is 23, not 24.
    EXPECT_EQ(std::string(d.digits, d.count), "99999999999999991611392");
    EXPECT_EQ(d.exponent, 23);
}

// Against the standard library's exact conversion (a separate, correctly
// rounded implementation): every digit of the expansion, and the rounding to
// a count of digits wherever the digit dropped is not an exact half.
TEST(RealDigits, MatchesAnExactReferenceOnRandomDoubles) {
    std::mt19937_64 rng(1234);
    static char reference[1200];
    for (int i = 0; i < 20000; ++i) {
        double v;
        // Random bits reach subnormals, both signs and the whole exponent range. Infinities and
        // NaNs have no digits to compare and are drawn again.
        do {
            v = std::bit_cast<double>(rng());
        } while (!std::isfinite(v));
        qx::RealDigits d;
        qx::real_exact_digits(v, d);
        // No double has more than 767 significant digits, so 800 decimals give the exact value
        // padded with zeros. The buffer has room for them with the sign, the point and the
        // exponent.
        char* end =
            std::to_chars(reference, reference + sizeof reference, v, std::chars_format::scientific,
                          800)
                .ptr;
        std::string ref(reference, end);
        const bool negative = ref[0] == '-';
        if (negative)
            ref.erase(0, 1);
        const std::size_t e = ref.find('e');
        const int exponent = std::atoi(ref.c_str() + e + 1);
        // Joins the digit before the point to those after it. The padding zeros then go, because
        // the expansion ends at its last non-zero digit.
        std::string digits = ref.substr(0, 1) + ref.substr(2, e - 2);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        // Zero is an expansion without digits, so there is no exponent or rounding to compare.
        if (v == 0) {
            EXPECT_EQ(d.count, 0u);
            continue;
        }
        ASSERT_EQ(std::string(d.digits, d.count), digits) << v;
        ASSERT_EQ(d.exponent, exponent + 1) << v;
        ASSERT_EQ(d.negative, negative);

        const int significant = 1 + int(rng() % 17);
        if (std::size_t(significant) < d.count && d.digits[significant] == '5' &&
            std::size_t(significant) + 1 == d.count)
            continue; // an exact half: we round away from zero, the reference to even
        // Rounding works in place, so it gets a copy and d stays exact.
        qx::RealDigits r = d;
        qx::real_round_digits(r, significant);
        end = std::to_chars(reference, reference + sizeof reference, v,
                            std::chars_format::scientific, significant - 1)
                  .ptr;
        std::string rounded(reference, end);
        if (negative)
            rounded.erase(0, 1);
        const std::size_t re = rounded.find('e');
        // With one significant digit the reference has no point ("4e+05"): the e is then at index
        // 1 and there are no decimals to take.
        std::string rdigits = rounded.substr(0, 1) +
                              (re > 1 ? rounded.substr(2, re - 2) : std::string());
        while (!rdigits.empty() && rdigits.back() == '0')
            rdigits.pop_back();
        ASSERT_EQ(std::string(r.digits, r.count), rdigits) << v << " to " << significant;
        // The exponent is checked again because rounding can carry: 9.96 to two digits becomes 10,
        // one power of ten higher.
        ASSERT_EQ(r.exponent, std::atoi(rounded.c_str() + re + 1) + 1) << v;
    }
}

TEST(RealDigits, SeventeenDigitsReadBackExactly) {
    std::mt19937_64 rng(4321);
    for (int i = 0; i < 50000; ++i) {
        double v;
        do {
            v = std::bit_cast<double>(rng());
        } while (!std::isfinite(v));
        // Seventeen significant digits are enough to tell any double from its neighbours, so
        // reading the text back must give the same value.
        const std::string text = qx::general_number_text(v, 17);
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(result.ec, std::errc()) << text;
        // Comparing the bits also catches a lost sign of zero, which a comparison of the values
        // would accept.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << text;
    }
}

TEST(RealDigits, QuotientToNearestDouble) {
    EXPECT_EQ(qx::real_from_quotient(1, 10, false), 0.1);
    EXPECT_EQ(qx::real_from_quotient(1, 3, true), -1.0 / 3);
    EXPECT_EQ(qx::real_from_quotient(0, 7, true), 0.0);
    // -0.0 compares equal to 0.0, so the line before cannot see the sign; signbit does.
    EXPECT_TRUE(std::signbit(qx::real_from_quotient(0, 7, true)));
    // 2^53 + 1 lies halfway between two doubles: ties go to even.
    const unsigned __int128 two53 = (unsigned __int128)(1) << 53;
    EXPECT_EQ(qx::real_from_quotient(two53 + 1, 1, false), 9007199254740992.0);
    // Above 2^53 the doubles are 2 apart. 2^53 + 3 is halfway between + 2 and + 4 and goes to + 4,
    // whose mantissa is even.
    EXPECT_EQ(qx::real_from_quotient(two53 + 3, 1, false), 9007199254740996.0);
    // The quotient is 2^53 + 1.5, just above the halfway point. The remainder of the division must
    // break the tie upwards, to 2^53 + 2; dropping it would give 2^53.
    EXPECT_EQ(qx::real_from_quotient((two53 + 1) * 2 + 1, 2, false), 9007199254740994.0);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        // The numerator can take up to 80 bits, so the quotient may need more digits than a 64-bit
        // integer or a double holds.
        const unsigned __int128 n = ((unsigned __int128)(rng()) << 16) ^ rng();
        const unsigned __int128 d = 1 + rng() % 1000000000;
        // The nearest double through the decimal text of the quotient.
        unsigned __int128 q = n / d, r = n % d;
        std::string text;
        do {
            // Digits come out lowest first and are put in front. The do loop runs once even for a
            // zero quotient, so the text starts with "0".
            text.insert(text.begin(), char('0' + int(q % 10)));
            q /= 10;
        } while (q != 0);
        text += '.';
        for (int k = 0; k < 60; ++k) {
            // Long division by hand: the remainder stays below d, at most 1000000000, so ten times
            // it cannot overflow.
            r *= 10;
            text += char('0' + int(r / d));
            r %= d;
        }
        // Beyond 60 decimals only the sticky bit matters.
        if (r != 0)
            text += '1';
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(qx::real_from_quotient(n, d, false), expected) << text;
    }
}

} // namespace
