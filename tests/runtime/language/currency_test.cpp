/*
 * Checks the 80-bit currency type on chosen values: its byte layout, texts, conversions,
 * arithmetic, rounding, comparison and raw digits. Most cases build amounts from decimal text, run
 * one operation in place and compare the text written back, so a fault in reading or writing texts
 * would show in many other tests too. Values that no text can give, such as the invalid mark, are
 * built from their raw count of millionths. Operations that can fail return their target on
 * success and null on failure, and several tests also check what a failure leaves behind.
 */
#include "language/values/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using qx::Int128;
using qx::MONETAIRE10;

constexpr Int128 kMax = (Int128(1) << 79) - 1;
constexpr Int128 kOne = 1000000;

// Takes millionths and applies no range test, so it can also build -2^79, which cur() cannot
// produce.
MONETAIRE10 raw(Int128 v) { return qx::monetaire_from_raw(v); }

// A value from a text that must read.
MONETAIRE10 cur(const char* text) {
    // A text that does not read is reported without stopping the test: the ASSERT macros need a
    // function returning void, and this one returns the amount.
    MONETAIRE10 m;
    EXPECT_NE(qx::VAL_pMonetaireDepuisTexte(&m, text), nullptr) << text;
    return m;
}

std::string text(const MONETAIRE10& m) { return qx::monetaire_to_text(m); }

// Bytes appear in memory order, lowest first, each with its high digit first, so the sign ends up
// in the last pair.
std::string bytes_hex(const MONETAIRE10& m) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : m.bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

TEST(CurrencyBytes, LittleEndianWordsAndSignExtension) {
    // 1000000 is 0x0F4240, stored from its low byte as 40 42 0f.
    MONETAIRE10 m = cur("1");
    // one is raw 1000000: words 0x4240, 0x000F, 0, 0, 0
    EXPECT_EQ(bytes_hex(m), "40420f00000000000000");
    EXPECT_EQ(qx::monetaire_word(m, 0), 0x4240);
    EXPECT_EQ(qx::monetaire_word(m, 1), 0x000F);
    // One millionth below zero is raw -1, whose sign bits fill all ten bytes.
    m = cur("-0.000001");
    EXPECT_EQ(bytes_hex(m), "ffffffffffffffffffff");
    EXPECT_EQ(qx::monetaire_raw(m), -1);
    MONETAIRE10 bad = qx::monetaire_invalid();
    // The mark has bit 79 set and nothing else. Its neighbour -kMax, one above it, must not be
    // taken for it.
    EXPECT_EQ(bytes_hex(bad), "00000000000000000080");
    EXPECT_TRUE(qx::monetaire_is_invalid(bad));
    EXPECT_FALSE(qx::monetaire_is_invalid(raw(-kMax)));
    // Word 4 covers bytes 8 and 9, the top of the value, with the low byte first.
    qx::monetaire_set_word(m, 4, 0x1234);
    EXPECT_EQ(m.bytes[8], 0x34);
    EXPECT_EQ(m.bytes[9], 0x12);
}

// Reading is lenient: it takes the longest usable start of the text and ignores the rest. A text
// with no usable digits gives 0 and still succeeds.
TEST(CurrencyText, ReadsTexts) {
    struct Case {
        const char* in;
        Int128 raw;
    } cases[] = {
        {"  -3.1415926", -3141592}, // the seventh decimal is dropped, not rounded
        {"12abc", 12 * kOne},
        {"", 0},
        {"-", 0},
        {".5", 500000},
        {"5.", 5 * kOne},
        {"+7.25", 7250000},
        {"1.2.3", 1200000},
        {"0.0000019", 1},
        {"\t5", 0}, // only the space character is skipped
        {"- 5", 0},
        {"+-5", 0},
        {"007", 7 * kOne},
        {"604462909807314587.353087", kMax},
        {"-604462909807314587.353087", -kMax},
        {"604462909807314587.3530879", kMax},
    };
    for (const auto& c : cases) {
        MONETAIRE10 m;
        // Comparing with &m instead of testing for null also checks that the function hands back
        // its own target.
        ASSERT_EQ(qx::VAL_pMonetaireDepuisTexte(&m, c.in), &m) << c.in;
        EXPECT_TRUE(qx::monetaire_raw(m) == c.raw) << c.in << " -> " << text(m);
    }
    // Reading stops at a NUL inside the view.
    MONETAIRE10 m;
    // The literal is in two pieces because \034 in one piece would be read as a single octal
    // escape. The length 5 puts "34" inside the view, past the NUL.
    qx::VAL_pMonetaireDepuisTexte(&m, std::string_view("12\0" "34", 5));
    EXPECT_EQ(text(m), "12");
}

TEST(CurrencyText, OverflowLeavesTheWrappedMagnitude) {
    struct Case {
        const char* in;
        Int128 leftover;
    } cases[] = {
        // One more millionth than the range: the magnitude 2^79, which is the
        // invalid mark's bit pattern.
        {"604462909807314587.353088", Int128(1) << 79},
        {"-604462909807314587.353088", Int128(1) << 79},
        // 19 integer digits: the overflow comes with the sixth zero that pads
        // the decimals, 2 x 10^24, kept as its low 80 bits.
        {"2000000000000000000", Int128(2000000000000000000) * 1000000},
    };
    for (const auto& c : cases) {
        // A known starting value shows that the failed read really writes its leftover to the
        // target.
        MONETAIRE10 m = raw(12345);
        EXPECT_EQ(qx::VAL_pMonetaireDepuisTexte(&m, c.in), nullptr) << c.in;
        // Both sides are cut to 80 bits because the raw value comes back sign-extended: 2^79
        // expected as a positive number is read as -2^79.
        const qx::UInt128 expected = qx::UInt128(c.leftover) & ((qx::UInt128(1) << 80) - 1);
        EXPECT_TRUE((qx::UInt128(qx::monetaire_raw(m)) & ((qx::UInt128(1) << 80) - 1)) ==
                    expected)
            << c.in << " left " << text(m);
    }
    // A long run of digits wraps: the leftover is the magnitude of the digit
    // that overflowed, wrapped to 80 bits.
    MONETAIRE10 m;
    EXPECT_EQ(qx::VAL_pMonetaireDepuisTexte(&m, "99999999999999999999999999"), nullptr);
    qx::UInt128 acc = 0;
    // Replays the digits up to the first magnitude out of range. That is 24 nines, 10^24 - 1,
    // which lies above 2^79 but below 2^80, so wrapping loses no bits.
    for (const char* p = "99999999999999999999999999"; *p; ++p) {
        acc = acc * 10 + unsigned(*p - '0');
        if (acc >= (qx::UInt128(1) << 79))
            break;
    }
    EXPECT_TRUE(qx::UInt128(qx::monetaire_raw(m) & ((Int128(1) << 80) - 1)) ==
                (acc & ((qx::UInt128(1) << 80) - 1)));
}

TEST(CurrencyText, WritesTexts) {
    struct Case {
        Int128 raw;
        const char* out;
    } cases[] = {
        {1, "0.000001"},
        {10 * kOne, "10"},
        {-12500000, "-12.5"},
        {0, "0"},
        {-250000, "-0.25"},
        {100 * kOne + 10, "100.00001"},
        {kMax, "604462909807314587.353087"},
        {-kMax, "-604462909807314587.353087"},
        {-(Int128(1) << 79), "-604462909807314587.353088"}, // 26 characters
    };
    for (const auto& c : cases) {
        // The longest text has a sign, 18 digits, a point and six decimals, 26 characters in all,
        // plus the terminator.
        char buffer[27];
        // With the buffer full of 'x', the end of the string can come from nowhere but the
        // function itself.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(qx::VAL_pszMonetaireVersTexte(buffer, raw(c.raw)), c.out);
        // The invalid mark is left out of the round trip: its text is past the range, and cur()
        // would report a failure.
        if (c.raw >= -kMax) {
            EXPECT_EQ(text(cur(c.out)), c.out) << "round trip";
        }
    }
}

TEST(CurrencyConversions, Integers) {
    // Both ends of the 32-bit range are included; an amount holds them exactly, so they must come
    // back unchanged and compare equal.
    for (std::int32_t v : {0, 1, -1, 42, std::numeric_limits<std::int32_t>::max(),
                           std::numeric_limits<std::int32_t>::min()}) {
        MONETAIRE10 m;
        EXPECT_EQ(qx::VAL_pMonetaireDepuisEntier(&m, v), &m);
        EXPECT_EQ(text(m), std::to_string(v));
        EXPECT_EQ(qx::VAL_lMonetaireVersEntier(m), v);
        EXPECT_EQ(qx::VAL_nMonetaireCompareEntier(m, v), 0);
    }
    // Halves move away from zero, and the rounding is done before the cut to 32 bits.
    struct Case {
        const char* in;
        std::int32_t out;
    } rounding[] = {
        {"2.5", 3},           {"-2.5", -3},        {"2.4999", 2},
        {"-2.4999", -2},      {"0.5", 1},          {"-0.499999", 0},
        {"5000000000", 705032704}, // cut to the low 32 bits
        {"-2147483648.5", std::numeric_limits<std::int32_t>::max()}, // -2147483649 cut
    };
    for (const auto& c : rounding)
        EXPECT_EQ(qx::VAL_lMonetaireVersEntier(cur(c.in)), c.out) << c.in;
    // 16-bit targets keep the low 16 bits of the rounded whole number.
    EXPECT_EQ(qx::monetaire_to_int16(cur("-2.5")), -3);
    EXPECT_EQ(qx::monetaire_to_int16(cur("32767.4")), 32767);
    // Rounding gives 32768 first, and its low 16 bits then read as -32768.
    EXPECT_EQ(qx::monetaire_to_int16(cur("32767.5")), -32768);
    // 40000 - 65536 = -25536.
    EXPECT_EQ(qx::monetaire_to_int16(cur("40000")), -25536);
    MONETAIRE10 m;
    // The lowest 16-bit value checks that a narrower argument keeps its sign.
    qx::VAL_pMonetaireDepuisEntier(&m, std::int16_t(-32768));
    EXPECT_EQ(text(m), "-32768");
}

TEST(CurrencyConversions, FromReals) {
    // The two largest entries are the last doubles inside the range: doubles are 128 apart at this
    // size, and the next one, 604462909807314688, is among the refused values below.
    struct Case {
        double in;
        Int128 raw;
    } cases[] = {
        {0.1, 100000},
        {-0.1, -100000},
        {0.0, 0},
        {-0.0, 0},
        {1.0 / 128, 7813},   // 0.0078125 exactly: the half rounds away from zero
        {-1.0 / 128, -7813},
        {5e-7, 0},           // the double lies just below the half
        {1e-7, 0},
        {4.9406564584124654e-324, 0},
        {123456.789, 123456789000},
        {604462909807314560.0, Int128(604462909807314560) * kOne},
        {-604462909807314560.0, -Int128(604462909807314560) * kOne},
    };
    for (const auto& c : cases) {
        MONETAIRE10 m;
        ASSERT_EQ(qx::VAL_pMonetaireDepuisReel(&m, c.in), &m) << c.in;
        EXPECT_TRUE(qx::monetaire_raw(m) == c.raw) << c.in << " -> " << text(m);
    }
    // Besides amounts just out of range, infinities and NaN must be refused. NaN needs its own
    // case because comparisons with it are false, so a plain range test can let it through.
    for (double bad : {604462909807314688.0, -604462909807314688.0, 1e18, 1e300,
                       std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        // The preset raw value 77 would reveal a write made before the failure was known.
        MONETAIRE10 m = raw(77);
        EXPECT_EQ(qx::VAL_pMonetaireDepuisReel(&m, bad), nullptr) << bad;
        EXPECT_TRUE(qx::monetaire_raw(m) == 77) << "target untouched";
    }
}

TEST(CurrencyConversions, ToReals) {
    // Equality is exact: the result must be the very double that the same decimal literal gives,
    // not merely a close one.
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(cur("0.1")), 0.1);
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(cur("-12.5")), -12.5);
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(cur("0.000001")), 1e-6);
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(cur("0.333333")), 0.333333);
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(raw(kMax)), 604462909807314587.353087);
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(raw(-kMax)), -604462909807314587.353087);
    // 2^53 + 1 lies halfway between two doubles and goes to the even one below; 2^53 + 3, on the
    // next line, goes to the even one above.
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(cur("9007199254740993")), 9007199254740992.0);
    EXPECT_EQ(qx::VAL_dMonetaireVersReel(cur("9007199254740995")), 9007199254740996.0);
    // Negative zero equals zero in a comparison, so the sign has to be tested on its own.
    EXPECT_FALSE(std::signbit(qx::VAL_dMonetaireVersReel(cur("0"))));
}

TEST(CurrencyArithmetic, EdgeCases) {
    // Several pairs stand on both sides of a limit. Twice 302231454903657293.676543 is one
    // millionth below the largest amount, while one more millionth in the operand brings the
    // product one above it.
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* result; // null: the operation fails
    } cases[] = {
        {"1", '/', "3", "0.333333"},
        {"2", '/', "3", "0.666667"},
        {"0.000001", '/', "0.000003", "0.333334"}, // odd divisor 2m+1: remainder m rounds up
        {"-1", '/', "3", "-0.333333"},
        {"1", '/', "-8", "-0.125"},
        {"5", '/', "0.000001", "5000000"}, // an exact quotient stays exact
        {"-7", '/', "-0.000001", "7000000"},
        {"100000000000000000", '/', "100000000000000000", "1"}, // divisor above 2^76 raw
        {"604462909807314587.353087", '/', "604462909807314587.353087", "1"},
        {"604462909807314587.353087", '/', "300000000000000000", "2.014876"},
        {"604462909807314587", '/', "0.5", nullptr}, // quotient out of range
        {"1", '/', "0", nullptr},
        {"0.000001", '*', "0.5", "0.000001"}, // the half rounds up
        {"0.000001", '*', "0.4", "0"},
        {"-0.000001", '*', "0.5", "-0.000001"},
        {"-3", '*', "-4.5", "13.5"},
        {"604462909807314587.353087", '*', "1", "604462909807314587.353087"},
        {"604462909807314587.353087", '*', "1.000001", nullptr},
        {"604462909807314587.353087", '*', "604462909807314587.353087", nullptr},
        {"302231454903657293.676543", '*', "2", "604462909807314587.353086"},
        {"302231454903657293.676544", '*', "2", nullptr},
        {"1.5", '+', "2.25", "3.75"},
        {"604462909807314587.353087", '+', "0.000001", nullptr},
        {"-604462909807314587.353087", '+', "-0.000001", nullptr}, // the invalid mark
        {"-604462909807314587.353087", '+', "604462909807314587.353087", "0"},
        {"-604462909807314587.353087", '-', "0.000001", nullptr},
        {"604462909807314587.353087", '-', "-0.000001", nullptr},
        {"10", '-', "12.5", "-2.5"},
    };
    for (const auto& c : cases) {
        MONETAIRE10 a = cur(c.a);
        // Keeps the bytes of the first operand, because the operation overwrites a.
        const MONETAIRE10 before = a;
        const MONETAIRE10 b = cur(c.b);
        MONETAIRE10* r = nullptr;
        switch (c.op) {
        case '+': r = qx::VAL_pMonetaireAjoute(&a, b); break;
        case '-': r = qx::VAL_pMonetaireSoustrait(&a, b); break;
        case '*': r = qx::VAL_pMonetaireMultiplie(&a, b); break;
        case '/': r = qx::VAL_pMonetaireDivise(&a, b); break;
        }
        const std::string label = std::string(c.a) + " " + c.op + " " + c.b;
        // A row without a result expects a null return; the other rows expect the target itself
        // and its text.
        if (c.result) {
            EXPECT_EQ(r, &a) << label;
            EXPECT_EQ(text(a), c.result) << label;
        } else {
            EXPECT_EQ(r, nullptr) << label << " gave " << text(a);
            // Sums and differences are excluded here because on failure they leave their wrapped
            // result in the target.
            if (c.op == '*' || c.op == '/') {
                EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0) << label << ": target changed";
            }
        }
    }
}

TEST(CurrencyArithmetic, FailedSumsKeepTheWrappedSum) {
    // The sum is 2^79, whose 80-bit pattern is the invalid mark, so this failed addition leaves
    // the mark itself.
    MONETAIRE10 a = raw(kMax);
    EXPECT_EQ(qx::VAL_pMonetaireAjoute(&a, raw(1)), nullptr);
    EXPECT_TRUE(qx::monetaire_is_invalid(a));
    a = raw(-kMax);
    EXPECT_EQ(qx::VAL_pMonetaireAjoute(&a, raw(-kMax)), nullptr);
    EXPECT_TRUE(qx::monetaire_raw(a) == 2); // -(2^80 - 2) wrapped to 80 bits
}

TEST(CurrencyArithmetic, InvalidMarkIsNeverAValidResult) {
    // The operations take the mark as the plain number -2^79 and judge just the result. It can
    // therefore be an operand, and a result back inside the range succeeds.
    const MONETAIRE10 bad = qx::monetaire_invalid();
    MONETAIRE10 a = bad;
    // Adding zero leaves -2^79, still outside the range, so even this fails.
    EXPECT_EQ(qx::VAL_pMonetaireAjoute(&a, raw(0)), nullptr);
    a = raw(0);
    EXPECT_EQ(qx::VAL_pMonetaireSoustrait(&a, bad), nullptr); // 0 - (-2^79) = 2^79
    a = raw(5);
    EXPECT_EQ(qx::VAL_pMonetaireSoustrait(&a, bad), nullptr);
    a = raw(-5);
    // -5 + 2^79 is five below 2^79 and so valid, unlike the two differences above.
    ASSERT_NE(qx::VAL_pMonetaireSoustrait(&a, bad), nullptr);
    EXPECT_TRUE(qx::monetaire_raw(a) == (Int128(1) << 79) - 5);
    a = bad;
    EXPECT_EQ(qx::VAL_pMonetaireMultiplie(&a, cur("1")), nullptr);
    a = bad;
    // Half of 2^79 is 2^78, well inside the range, whereas multiplying by 1 keeps the magnitude
    // out of it.
    ASSERT_NE(qx::VAL_pMonetaireMultiplie(&a, cur("0.5")), nullptr);
    EXPECT_TRUE(qx::monetaire_raw(a) == -(Int128(1) << 78));
    a = bad;
    EXPECT_EQ(qx::VAL_pMonetaireArrondi(&a, 2), nullptr);
    a = bad;
    EXPECT_EQ(qx::VAL_pMonetairePartieEntiere(&a), nullptr);
    // In comparisons the mark is an ordinary value that sorts just below the smallest amount.
    EXPECT_EQ(qx::VAL_nMonetaireCompare(bad, raw(-kMax)), -1);
    a = bad;
    // 2^79 has the same 80 bits as -2^79, so negation leaves the pattern as it was.
    qx::VAL_vMonetaireNegation(&a);
    EXPECT_TRUE(qx::monetaire_is_invalid(a)); // negates to itself
}

TEST(CurrencyArithmetic, OperandMayBeTheTarget) {
    // The same object is passed as target and as operand, so each operation must be done with the
    // operand before it stores the result. Doubling, cancelling, squaring and dividing by itself
    // would each show an early write.
    MONETAIRE10 a = cur("21.5");
    EXPECT_EQ(qx::VAL_pMonetaireAjoute(&a, a), &a);
    EXPECT_EQ(text(a), "43");
    EXPECT_EQ(qx::VAL_pMonetaireSoustrait(&a, a), &a);
    EXPECT_EQ(text(a), "0");
    a = cur("-1.5");
    EXPECT_EQ(qx::VAL_pMonetaireMultiplie(&a, a), &a);
    EXPECT_EQ(text(a), "2.25");
    EXPECT_EQ(qx::VAL_pMonetaireDivise(&a, a), &a);
    EXPECT_EQ(text(a), "1");
}

TEST(CurrencyArithmetic, DivisionByZeroLeavesTheDividend) {
    MONETAIRE10 a = cur("-42.125");
    // The null return reports the zero divisor, and the text below confirms that the sign and the
    // decimals of the dividend are intact.
    EXPECT_EQ(qx::VAL_pMonetaireDivise(&a, raw(0)), nullptr);
    EXPECT_EQ(text(a), "-42.125");
}

TEST(CurrencyRounding, ToDecimals) {
    // Halves round away from zero on both sides, and a carry may run into the whole part, as from
    // 9.9999 to 10. The text -0.0000005 is already 0 once read, since its seventh decimal is
    // dropped.
    struct Case {
        const char* in;
        int decimals;
        const char* out;
    } cases[] = {
        {"2.345", 2, "2.35"},    {"-2.345", 2, "-2.35"},      {"2.344999", 2, "2.34"},
        {"2.5", 0, "3"},         {"-2.5", 0, "-3"},           {"0.4", 0, "0"},
        {"9.9999", 3, "10"},     {"1.234567", 6, "1.234567"}, {"1.234567", 7, "1.234567"},
        {"1.234567", 5, "1.23457"}, {"-0.0000005", 5, "0"},   {"123.456", 1, "123.5"},
        {"604462909807314587.353082", 5, "604462909807314587.35308"},
        {"-604462909807314587.303087", 1, "-604462909807314587.3"},
    };
    for (const auto& c : cases) {
        MONETAIRE10 m = cur(c.in);
        ASSERT_EQ(qx::VAL_pMonetaireArrondi(&m, std::int16_t(c.decimals)), &m) << c.in;
        EXPECT_EQ(text(m), c.out) << c.in << " to " << c.decimals;
    }
    // At the ends of the range an amount that rounds down stays valid.
    MONETAIRE10 m = raw(kMax);
    // The range applies to the rounded amount, not to the sum on the way: .353087 plus .5 is past
    // the limit, but the result ends in 587 and fits.
    ASSERT_EQ(qx::VAL_pMonetaireArrondi(&m, 0), &m);
    EXPECT_EQ(text(m), "604462909807314587");
    m = raw(-kMax);
    ASSERT_EQ(qx::VAL_pMonetaireArrondi(&m, 3), &m);
    EXPECT_EQ(text(m), "-604462909807314587.353");
    m = raw(-kMax); // .353087 to .35309 goes past the range
    EXPECT_EQ(qx::VAL_pMonetaireArrondi(&m, 5), nullptr);
    m = cur("604462909807314587.35"); // rounds up past the largest amount
    EXPECT_EQ(qx::VAL_pMonetaireArrondi(&m, 1), nullptr);
    m = cur("1.5");
    // A negative count of decimals is refused and the amount stays as it was.
    EXPECT_EQ(qx::VAL_pMonetaireArrondi(&m, -1), nullptr);
    EXPECT_EQ(text(m), "1.5");
}

TEST(CurrencyRounding, WholePartAndFraction) {
    // The whole part is the floor, and the fraction is what remains above it, so it is not
    // negative even below zero: -12.5 splits into -13 and 0.5.
    struct Case {
        const char* in;
        const char* whole;
        const char* fraction;
    } cases[] = {
        {"-12.5", "-13", "0.5"}, {"-12", "-12", "0"},   {"12.9", "12", "0.9"},
        {"0", "0", "0"},         {"-0.000001", "-1", "0.000001"},
        {"604462909807314587.353087", "604462909807314587", "0.353087"},
        {"-604462909807314586.9", "-604462909807314587", "0.9"},
    };
    for (const auto& c : cases) {
        MONETAIRE10 m = cur(c.in);
        ASSERT_EQ(qx::VAL_pMonetairePartieEntiere(&m), &m) << c.in;
        EXPECT_EQ(text(m), c.whole) << c.in;
        // The amount is read again because the previous call replaced it with its whole part.
        m = cur(c.in);
        EXPECT_EQ(qx::VAL_pMonetaireFraction(&m), &m);
        EXPECT_EQ(text(m), c.fraction) << c.in;
    }
    // The floor would be -604462909807314588, below the smallest amount, so the call fails and
    // must leave its target alone.
    MONETAIRE10 m = raw(-kMax); // -604462909807314587.353087: its floor is out of range
    EXPECT_EQ(qx::VAL_pMonetairePartieEntiere(&m), nullptr);
    EXPECT_TRUE(qx::monetaire_raw(m) == -kMax);
}

TEST(CurrencyCompare, OrdersSignedValues) {
    const char* ordered[] = {"-604462909807314587.353087", "-1", "-0.000001", "0",
                             "0.000001",  "0.5", "1", "65536", "604462909807314587.353087"};
    const int n = int(std::size(ordered));
    // The list is in ascending order, so the positions give the expected answer. Each pair is
    // tried both ways round, and each value also meets itself.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(qx::VAL_nMonetaireCompare(cur(ordered[i]), cur(ordered[j])),
                      i < j ? -1 : i > j ? 1 : 0)
                << ordered[i] << " vs " << ordered[j];
    // The comparison must not round: as an integer 2.000001 would be 2, yet it has to rank above
    // 2.
    EXPECT_EQ(qx::VAL_nMonetaireCompareEntier(cur("2.000001"), 2), 1);
    EXPECT_EQ(qx::VAL_nMonetaireCompareEntier(cur("-2.000001"), -2), -1);
}

TEST(CurrencyNegation, NegateAndMagnitude) {
    MONETAIRE10 m = cur("3.25");
    qx::VAL_vMonetaireNegation(&m);
    EXPECT_EQ(text(m), "-3.25");
    EXPECT_EQ(qx::VAL_pMonetaireAbs(&m), &m);
    EXPECT_EQ(text(m), "3.25");
    // The second call starts from a positive amount and must not flip its sign.
    EXPECT_EQ(qx::VAL_pMonetaireAbs(&m), &m);
    EXPECT_EQ(text(m), "3.25");
    // Zero has a single form, so negating it must give ten zero bytes with no sign bit.
    m = raw(0);
    qx::VAL_vMonetaireNegation(&m);
    EXPECT_EQ(bytes_hex(m), "00000000000000000000");
}

TEST(CurrencyRawTexts, HexadecimalAndOctal) {
    // These texts show the bit pattern of the raw value without a sign. In octal, 27 digits cover
    // 81 bits, so the sign bit appears twice in the top digit: -2^79 starts with 6, binary 110.
    struct Case {
        Int128 raw;
        const char* hex;
        const char* octal;
    } cases[] = {
        {kOne, "F4240", "3641100"},
        {-1, "FFFFFFFFFFFFFFFFFFFF", "777777777777777777777777777"},
        {0, "0", "0"},
        {1, "1", "1"},
        {kMax, "7FFFFFFFFFFFFFFFFFFF", "177777777777777777777777777"},
        {-(Int128(1) << 79), "80000000000000000000", "600000000000000000000000000"},
        {Int128(0x1234) << 64, "12340000000000000000", "22150000000000000000000000"},
    };
    for (const auto& c : cases) {
        // Twenty hexadecimal digits cover the 80 bits, and one more place holds the terminator.
        char hex[21], octal[29];
        EXPECT_STREQ(qx::VAL_pszMonetaireVersHexa(hex, raw(c.raw)), c.hex);
        EXPECT_STREQ(qx::VAL_pszMonetaireVersOctal(octal, raw(c.raw)), c.octal);
        MONETAIRE10 back;
        // The hexadecimal text must lead back to the same raw value, negative values and the
        // invalid mark included.
        EXPECT_EQ(qx::VAL_pMonetaireBrutDepuisHexa(&back, c.hex), &back);
        EXPECT_TRUE(qx::monetaire_raw(back) == c.raw) << c.hex;
    }
}

TEST(CurrencyRawTexts, RawFromHexadecimal) {
    // The digits give the raw count directly, without scaling: 7A120 is 500000 millionths, or 0.5.
    // Letters of either case count, leading spaces are skipped, and reading ends at the first
    // other character, a minus sign included.
    struct Case {
        const char* in;
        Int128 raw;
    } cases[] = {
        {"7A120", 500000}, {"C350", 50000}, {"1388", 5000}, {"1F4", 500}, {"32", 50},
        {"5", 5},          {"  c350", 50000}, {"", 0},      {"xyz", 0},   {"12g4", 0x12},
        {" -5", 0},
        // only the first 20 digits count
        {"0000000000000000000123", 1},
        {"FFFFFFFFFFFFFFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that texts without a digit really store 0.
        MONETAIRE10 m = raw(99);
        EXPECT_EQ(qx::VAL_pMonetaireBrutDepuisHexa(&m, c.in), &m);
        EXPECT_TRUE(qx::monetaire_raw(m) == c.raw) << c.in;
    }
}

TEST(CurrencyDigits, AppendDigit) {
    MONETAIRE10 m = raw(12);
    // The digit is appended to the raw count, ten times the value plus the digit: 12 becomes 127.
    EXPECT_TRUE(qx::VAL_bMonetaireAjouteChiffre(&m, '7'));
    EXPECT_TRUE(qx::monetaire_raw(m) == 127);
    // A character that is not a digit is refused before the value changes.
    EXPECT_FALSE(qx::VAL_bMonetaireAjouteChiffre(&m, 'x'));
    EXPECT_TRUE(qx::monetaire_raw(m) == 127);
    // Dropping the last digit of the limit leaves room for one digit up to 7: with 7 the value is
    // the limit again, with 8 it is 2^79.
    m = raw(kMax / 10);
    EXPECT_TRUE(qx::VAL_bMonetaireAjouteChiffre(&m, '7')); // 2^79 - 1 ends in 7
    EXPECT_TRUE(qx::monetaire_raw(m) == kMax);
    m = raw(kMax / 10);
    // Unlike the refused character above, an overflow does change the target, which keeps the
    // wrapped value.
    EXPECT_FALSE(qx::VAL_bMonetaireAjouteChiffre(&m, '8'));
    EXPECT_TRUE(qx::monetaire_is_invalid(m)); // 2^79 kept in 80 bits
}

} // namespace
