// Currency operations against a reference written apart from the
// implementation: 128-bit values, a 256-bit schoolbook product, bitwise long
// division and digit-by-digit texts, with the rounding rules of the type.
#include "language/values/currency.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

namespace {

using qx::Int128;
using qx::MONETAIRE10;
using qx::UInt128;

namespace ref {

// Amounts are whole millionths, so the largest is 604462909807314587.353087. The range is
// symmetric: -2^79 also fits in 80 bits but is kept out as the invalid mark.
constexpr Int128 kMax = (Int128(1) << 79) - 1;
constexpr UInt128 kOne = 1000000;
constexpr UInt128 kMask80 = (UInt128(1) << 80) - 1;

// Negating after the cast to unsigned avoids signed overflow. The invalid mark gives 2^79, one
// above kMax, and later range tests rely on that.
UInt128 magnitude(Int128 v) { return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v); }
bool valid(Int128 v) { return v >= -kMax && v <= kMax; }
// Bit 79 is the sign of an 80-bit value, so when it is set the upper 48 bits are filled with ones.
// 2^79 comes back as -2^79, and -(2^80 - 2) comes back as 2.
Int128 wrap80(Int128 v) {
    UInt128 u = UInt128(v) & kMask80;
    if (u >> 79)
        u |= ~kMask80;
    return Int128(u);
}
Int128 signed_of(UInt128 m, bool negative) { return negative ? -Int128(m) : Int128(m); }

// Outside addition, subtraction and read_text(), the value of a failed result is not compared; for
// those operations the flag alone counts.
struct Result {
    bool ok;
    Int128 value; // on failure of + and -: the exact result wrapped to 80 bits
};

// 256-bit unsigned, four 64-bit limbs, least significant first.
struct U256 {
    // The zeros matter: multiply() adds to a limb before anything has been stored in it.
    std::uint64_t limb[4] = {0, 0, 0, 0};
};

U256 multiply(UInt128 a, UInt128 b) {
    const std::uint64_t x[2] = {std::uint64_t(a), std::uint64_t(a >> 64)};
    const std::uint64_t y[2] = {std::uint64_t(b), std::uint64_t(b >> 64)};
    U256 p;
    for (int i = 0; i < 2; ++i) {
        UInt128 carry = 0;
        for (int j = 0; j < 2; ++j) {
            // This sum cannot overflow: (2^64 - 1)^2 plus two further terms of at most 2^64 - 1 is
            // exactly 2^128 - 1 at worst.
            UInt128 t = UInt128(x[i]) * y[j] + p.limb[i + j] + carry;
            p.limb[i + j] = std::uint64_t(t);
            carry = t >> 64;
        }
        // Plain assignment is enough, because no earlier row has reached this limb: row 0 ends at
        // limb 2 and row 1 at limb 3.
        p.limb[i + 2] = std::uint64_t(carry);
    }
    return p;
}

// Divides by a 32-bit divisor, 32 bits at a time from the top.
std::uint32_t divide(U256& n, std::uint32_t d) {
    // The remainder stays below d, hence below 2^32, so shifting it left by 32 loses nothing and
    // each partial quotient fits in 32 bits. The quotient replaces n; d must not be zero.
    std::uint64_t rem = 0;
    for (int i = 3; i >= 0; --i) {
        const std::uint64_t hi = (rem << 32) | (n.limb[i] >> 32);
        const std::uint64_t qh = hi / d;
        rem = hi % d;
        const std::uint64_t lo = (rem << 32) | (n.limb[i] & 0xFFFFFFFFu);
        const std::uint64_t ql = lo / d;
        rem = lo % d;
        n.limb[i] = (qh << 32) | ql;
    }
    return std::uint32_t(rem);
}

// Shift-and-subtract division of 128-bit values.
void long_divide(UInt128 n, UInt128 d, UInt128& q, UInt128& r) {
    // The divisor must not be zero, since r >= 0 would then set all the quotient bits. It must
    // also stay well below 2^127, so that doubling r keeps its top bit; the divisors here are at
    // most 2^79.
    q = 0;
    r = 0;
    for (int bit = 127; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= UInt128(1) << bit;
        }
    }
}

Result add(Int128 a, Int128 b) {
    // Two 80-bit values cannot overflow a 128-bit sum, so the range test sees the exact result
    // before any wrapping.
    const Int128 s = a + b;
    return {valid(s), valid(s) ? s : wrap80(s)};
}

Result subtract(Int128 a, Int128 b) {
    const Int128 s = a - b;
    return {valid(s), valid(s) ? s : wrap80(s)};
}

// |a| x |b| / 10^6, a remainder of at least half of 10^6 rounding up.
Result multiply(Int128 a, Int128 b) {
    // The product can reach 2^158, too wide for UInt128. The unsigned arguments select the
    // overload that returns a U256.
    U256 p = multiply(magnitude(a), magnitude(b));
    const std::uint32_t rem = divide(p, 1000000);
    UInt128 q = (UInt128(p.limb[1]) << 64) | p.limb[0];
    // The upper limbs must be tested before the range check below, because q holds just the lower
    // 128 bits and could look small.
    if (p.limb[2] || p.limb[3])
        return {false, a};
    // Rounding works on the magnitude, so halves move away from zero. Raw 1 times raw 500000
    // leaves quotient 0 and remainder 500000, which gives raw 1.
    if (rem >= 500000)
        ++q;
    // The range is tested after rounding, since the extra unit can itself push the quotient past
    // the limit.
    if (q > UInt128(kMax))
        return {false, a};
    return {true, signed_of(q, (a < 0) != (b < 0))};
}

// |a| x 10^6 / |b|, rounded up when the remainder is not zero and reaches
// half the divisor with its odd bit dropped.
Result divide(Int128 a, Int128 b) {
    if (b == 0)
        return {false, a};
    UInt128 q, r;
    // The scaled dividend stays below 2^99, as |a| is at most 2^79 and 10^6 is below 2^20.
    long_divide(magnitude(a) * kOne, magnitude(b), q, r);
    // Raw 1 over raw 3 is 1000000 / 3 = 333333 remainder 1; half of 3 is cut to 1, so the result
    // is 333334. Without the test for zero, a divisor of raw 1, whose half is 0, would push exact
    // quotients up by one.
    if (r != 0 && r >= magnitude(b) / 2)
        ++q;
    if (q > UInt128(kMax))
        return {false, a};
    return {true, signed_of(q, (a < 0) != (b < 0))};
}

std::string text(Int128 v) {
    UInt128 m = magnitude(v);
    std::string digits;
    // At least seven digits are produced so that one stands before the six decimals: raw 1 becomes
    // 0000001, then 0.000001.
    for (int i = 0; i < 7 || m != 0; ++i) {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    }
    std::string s = digits.substr(0, digits.size() - 6) + "." + digits.substr(digits.size() - 6);
    // The point is still in place here and stops the trimming, so zeros of the whole part survive:
    // 10.000000 becomes "10." and then "10".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return (v < 0 ? "-" : "") + s;
}

// Reads "[-]digits[.decimals]" written by text(), all decimals kept.
Int128 read(const std::string& s) {
    std::size_t i = 0;
    const bool negative = s[0] == '-';
    if (negative)
        ++i;
    UInt128 m = 0;
    // -1 means that no point has been seen, which keeps digits of the whole part out of the count
    // of decimals.
    int decimals = -1;
    for (; i < s.size(); ++i) {
        if (s[i] == '.') {
            decimals = 0;
            continue;
        }
        m = m * 10 + unsigned(s[i] - '0');
        if (decimals >= 0)
            ++decimals;
    }
    // Scales to millionths: "12.5" gives 125 with one decimal, and five more factors of ten make
    // 12500000.
    for (int d = decimals < 0 ? 0 : decimals; d < 6; ++d)
        m *= 10;
    return signed_of(m, negative);
}

// Rounding through the text: add the half unit to the magnitude, write it,
// cut after d decimals, read it back; the invalid mark, or a rounded amount
// beyond the range, fails.
Result round(Int128 v, int d) {
    // With six or more decimals there is nothing to cut. This test comes first, so even the
    // invalid mark succeeds here and stays as it is.
    if (d >= 6)
        return {true, v};
    if (magnitude(v) > UInt128(kMax))
        return {false, v};
    // Half of the last decimal kept, in millionths: d = 2 multiplies three times and gives 5000, d
    // = 5 gives 5, d = 0 gives 500000.
    UInt128 half = 5;
    for (int i = d; i < 5; ++i)
        half *= 10;
    const UInt128 m = magnitude(v) + half;
    std::string s = text(Int128(m));
    const std::size_t dot = s.find('.');
    // For d = 0 the point goes too. The minimum is needed because erase() throws when its position
    // lies beyond the end, as it would for a text with fewer than d decimals.
    if (dot != std::string::npos)
        s.erase(d == 0 ? dot : std::min(s.size(), dot + 1 + std::size_t(d)));
    const Int128 rounded = read(s);
    // The range is tested after the cut: kMax plus a half unit is too large, yet at d = 0 it is
    // cut back to 604462909807314587, which is valid.
    if (rounded > kMax)
        return {false, v};
    return {true, v < 0 ? -rounded : rounded};
}

// The floor: a negative value with a fraction goes to the next whole number
// below; anything else loses its fraction through the text.
Result whole_part(Int128 v) {
    // The invalid mark needs no test of its own: its text ends in .353088, so it takes the path
    // for fractions and its floor falls out of range.
    std::string s = text(v);
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos)
        return {true, v};
    s.erase(dot);
    Int128 w = read(s);
    // The cut moved a negative value towards zero: -12.5 became -12, and one whole unit less gives
    // -13.
    if (v < 0)
        w -= Int128(kOne);
    return {valid(w), valid(w) ? w : v};
}

std::int32_t to_int(Int128 v) {
    UInt128 q, r;
    long_divide(magnitude(v), kOne, q, r);
    // Halves round away from zero because q is a magnitude.
    if (r >= kOne / 2)
        ++q;
    // The sign is applied in unsigned arithmetic before the cut to 32 bits, so values too large
    // for the target wrap: 5000000000 gives 705032704.
    return std::int32_t(std::uint32_t(v < 0 ? UInt128(0) - q : q));
}

// Reads a currency text: spaces, one sign, digits, '.', at most six decimals;
// on overflow the magnitude so far, wrapped to 80 bits.
Result read_text(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::string digits;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        digits += s[i++];
    std::string decimals;
    if (i < s.size() && s[i] == '.') {
        ++i;
        // The seventh decimal and whatever follows are left unread, so they are dropped without
        // rounding.
        while (i < s.size() && decimals.size() < 6 && s[i] >= '0' && s[i] <= '9')
            decimals += s[i++];
    }
    // Padding to six decimals turns the digits into a count of millionths. A text with no digits
    // becomes six zeros and reads as 0.
    digits += decimals + std::string(6 - decimals.size(), '0');
    UInt128 m = 0;
    for (char c : digits) {
        m = m * 10 + unsigned(c - '0');
        // The test runs after each digit, padding zeros included, so m is at most ten times the
        // limit plus nine and cannot overflow 128 bits. The sign is not applied to a failed value.
        if (m > UInt128(kMax))
            return {false, wrap80(Int128(m & kMask80))};
    }
    return {true, signed_of(m, negative)};
}

} // namespace ref

// Draws raw 80-bit operands, weighted towards the places where carries, rounding and range tests
// matter. A fixed seed repeats the same operands from run to run.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    Int128 next() {
        switch (rng_() % 9) {
        case 0: // any 80-bit pattern
            return ref::wrap80(Int128((UInt128(rng_()) << 64) | rng_()));
        case 1:
        case 2:
        case 3: { // a magnitude of random bit length
            // Picking the length first makes small and large magnitudes equally likely; a uniform
            // 80-bit draw would almost never be small. Length 0 gives the value 0.
            const int bits = int(rng_() % 80);
            UInt128 m = (UInt128(rng_()) << 64) | rng_();
            m &= (UInt128(1) << bits) - 1;
            if (m > UInt128(ref::kMax))
                m = UInt128(ref::kMax);
            return with_sign(m);
        }
        case 4: { // the edges
            static const Int128 edges[] = {0,
                                           1,
                                           -1,
                                           2,
                                           3,
                                           500000,
                                           999999,
                                           1000000,
                                           -1000000,
                                           1000001,
                                           ref::kMax,
                                           -ref::kMax,
                                           -ref::kMax - 1, // the invalid mark
                                           ref::kMax - 1,
                                           Int128(1) << 76,
                                           -(Int128(1) << 76),
                                           (Int128(1) << 76) - 1,
                                           Int128(1) << 78,
                                           Int128(3) << 77};
            return edges[rng_() % std::size(edges)];
        }
        case 5: // whole amounts
            // From -1000000 to 1000000 whole units. The conversion to a signed type comes before
            // the subtraction, which would wrap in unsigned arithmetic.
            return (Int128(rng_() % 2000001) - 1000000) * 1000000;
        case 6: // close to the limits
            // Less than five units from either limit and never beyond it, so a small second
            // operand can tip a sum over.
            return rng_() % 2 ? ref::kMax - Int128(rng_() % 5000000)
                              : -ref::kMax + Int128(rng_() % 5000000);
        case 7: { // large divisors, from 2^76 raw up
            UInt128 m = (UInt128(1) << 76) + (((UInt128(rng_()) << 64) | rng_()) %
                                              (UInt128(ref::kMax) - (UInt128(1) << 76)));
            return with_sign(m);
        }
        default: // small amounts
            return Int128(std::int64_t(rng_() % 20000001) - 10000000);
        }
    }

    // Shares the generator of next(), so each draw taken here also changes the operands that
    // follow.
    std::mt19937_64& rng() { return rng_; }

private:
    Int128 with_sign(UInt128 m) { return rng_() % 2 ? -Int128(m) : Int128(m); }
    std::mt19937_64 rng_;
};

// text() puts the point before the last six digits, so scaling by 10^6 first makes it print the
// raw integer.
std::string show(Int128 v) { return ref::text(v) + " (raw " + ref::text(v * 1000000) + ")"; }

template <typename Op>
void check_operation(const char* name, Op op, ref::Result (*reference)(Int128, Int128),
                     bool wrapped_on_failure) {
    // The first letter of the name selects the sequence; add, subtract, multiply and divide
    // therefore each get their own.
    Operands operands(0x5EED0000u + std::uint64_t(name[0]));
    for (int i = 0; i < 200000; ++i) {
        const Int128 a = operands.next();
        const Int128 b = operands.next();
        MONETAIRE10 target = qx::monetaire_from_raw(a);
        const MONETAIRE10 operand = qx::monetaire_from_raw(b);
        // The operation works in place on target and signals failure with null, so a is kept apart
        // for the reference and for the check of an unchanged target.
        const bool ok = op(&target, operand) != nullptr;
        const ref::Result expected = reference(a, b);
        ASSERT_EQ(ok, expected.ok) << name << " " << show(a) << " , " << show(b);
        const Int128 got = qx::monetaire_raw(target);
        // A failed sum or difference must still leave the wrapped result, so its value is compared
        // even when ok is false.
        if (ok || wrapped_on_failure) {
            ASSERT_TRUE(got == expected.value)
                << name << " " << show(a) << " , " << show(b) << " gave " << show(got)
                << " expected " << show(expected.value);
        } else {
            ASSERT_TRUE(got == a) << name << " changed its target on failure";
        }
    }
}

TEST(CurrencyProperty, AdditionMatchesReference) {
    check_operation("add", qx::VAL_pMonetaireAjoute, ref::add, true);
}

TEST(CurrencyProperty, SubtractionMatchesReference) {
    check_operation("subtract", qx::VAL_pMonetaireSoustrait, ref::subtract, true);
}

TEST(CurrencyProperty, MultiplicationMatchesReference) {
    // ref::multiply has two overloads; the parameter type of check_operation picks the one on
    // signed operands. The same holds for ref::divide.
    check_operation("multiply", qx::VAL_pMonetaireMultiplie, ref::multiply, false);
}

TEST(CurrencyProperty, DivisionMatchesReference) {
    check_operation("divide", qx::VAL_pMonetaireDivise, ref::divide, false);
}

TEST(CurrencyProperty, ComparisonMatchesReference) {
    Operands operands(77);
    for (int i = 0; i < 200000; ++i) {
        const Int128 a = operands.next();
        // Two independent draws are seldom equal, so one pair in seven repeats a to exercise the
        // result 0.
        const Int128 b = i % 7 == 0 ? a : operands.next();
        ASSERT_EQ(qx::VAL_nMonetaireCompare(qx::monetaire_from_raw(a), qx::monetaire_from_raw(b)),
                  a < b ? -1 : a > b ? 1 : 0)
            << show(a) << " vs " << show(b);
    }
}

TEST(CurrencyProperty, TextsRoundingAndConversionsMatchReference) {
    Operands operands(2024);
    for (int i = 0; i < 100000; ++i) {
        const Int128 v = operands.next();
        const MONETAIRE10 m = qx::monetaire_from_raw(v);
        const std::string expected_text = ref::text(v);
        ASSERT_EQ(qx::monetaire_to_text(m), expected_text);
        MONETAIRE10 back;
        const bool read_ok = qx::VAL_pMonetaireDepuisTexte(&back, expected_text) != nullptr;
        // The invalid mark can be written as a text but lies one millionth past the range, so
        // reading that text must fail.
        ASSERT_EQ(read_ok, ref::valid(v)) << expected_text;
        if (read_ok) {
            ASSERT_TRUE(qx::monetaire_raw(back) == v) << expected_text;
        }

        // Goes from 0 to 7, so it includes the counts where no decimal is cut.
        const int d = int(operands.rng()() % 8);
        MONETAIRE10 rounded = m;
        const ref::Result r = ref::round(v, d);
        ASSERT_EQ(qx::VAL_pMonetaireArrondi(&rounded, std::int16_t(d)) != nullptr, r.ok)
            << expected_text << " to " << d;
        if (r.ok) {
            ASSERT_TRUE(qx::monetaire_raw(rounded) == r.value)
                << expected_text << " to " << d << " gave " << qx::monetaire_to_text(rounded);
        }

        MONETAIRE10 whole = m;
        const ref::Result w = ref::whole_part(v);
        ASSERT_EQ(qx::VAL_pMonetairePartieEntiere(&whole) != nullptr, w.ok) << expected_text;
        if (w.ok) {
            ASSERT_TRUE(qx::monetaire_raw(whole) == w.value) << expected_text;
        }

        ASSERT_EQ(qx::VAL_lMonetaireVersEntier(m), ref::to_int(v)) << expected_text;

        // The real is the text read as a decimal real, correctly rounded.
        double expected_real = 0;
        // from_chars returns the double nearest to the decimal text, which allows an exact
        // comparison below.
        std::from_chars(expected_text.data(), expected_text.data() + expected_text.size(),
                        expected_real);
        ASSERT_EQ(qx::VAL_dMonetaireVersReel(m), expected_real) << expected_text;
    }
}

// Texts of any shape, well-formed or not, read as the reference reads them.
TEST(CurrencyProperty, TextsOfAnyShapeMatchReference) {
    std::mt19937_64 rng(555);
    // The repeated nines and spaces make long numbers and leading blanks more frequent. Lengths
    // run up to 39 characters, enough for many texts to overflow.
    static const char alphabet[] = "  +-.0123456789999x,e";
    for (int i = 0; i < 200000; ++i) {
        std::string in;
        const int n = int(rng() % 40);
        for (int k = 0; k < n; ++k)
            in += alphabet[rng() % (sizeof alphabet - 1)];
        MONETAIRE10 m;
        const bool ok = qx::VAL_pMonetaireDepuisTexte(&m, in) != nullptr;
        const ref::Result expected = ref::read_text(in);
        ASSERT_EQ(ok, expected.ok) << "'" << in << "'";
        // Compared after a failure as well, so the wrapped leftover of an overflow is checked too.
        ASSERT_TRUE(qx::monetaire_raw(m) == expected.value)
            << "'" << in << "' gave " << qx::monetaire_to_text(m);
    }
}

// The double rounded at the sixth decimal, halves away from zero, checked on
// the exact decimal expansion of the double (many digits of a fixed text).
TEST(CurrencyProperty, RealsMatchTheirExactDecimals) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        double v;
        switch (i % 4) {
        case 0: v = unit(rng) * std::ldexp(1.0, int(rng() % 80) - 20); break;
        // Odd multiples of 1/128 have exactly seven decimals, the last one 5, as in 0.0078125.
        // They are exact halves at the sixth decimal.
        case 1: v = double(std::int64_t(rng() % 2000000001) - 1000000000) / 128; break;
        // 6.1e17 is slightly above the largest amount, so some of these draws must be refused.
        case 2: v = unit(rng) * 6.1e17; break;
        default: v = unit(rng) * 1e-5; break;
        }
        char fixed[200];
        auto end = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed, 90).ptr;
        std::string s(fixed, end);
        const bool negative = s[0] == '-';
        if (negative)
            s.erase(0, 1);
        const std::size_t dot = s.find('.');
        UInt128 m = 0;
        // Takes the whole digits, the point and six decimals, which together form the magnitude in
        // millionths.
        for (std::size_t k = 0; k < dot + 7; ++k)
            if (s[k] != '.')
                m = m * 10 + unsigned(s[k] - '0');
        // The seventh decimal settles the rounding by itself: from 5 up the rest is at least a
        // half, whatever digits follow.
        if (s[dot + 7] >= '5')
            ++m;
        MONETAIRE10 got;
        const bool ok = qx::VAL_pMonetaireDepuisReel(&got, v) != nullptr;
        ASSERT_EQ(ok, m <= UInt128(ref::kMax)) << s;
        if (ok) {
            ASSERT_TRUE(qx::monetaire_raw(got) == ref::signed_of(m, negative))
                << fixed << " gave " << qx::monetaire_to_text(got);
        }
    }
}

} // namespace
