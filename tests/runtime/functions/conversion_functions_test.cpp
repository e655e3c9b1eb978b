// TypeVariable, Convert, ConvertT/L/N, the OEM conversions, Max and Min.
#include "functions/conversion_functions.h"

#include "support/frame_kit.h"
#include "language/values/currency.h"
#include "language/values/real6.h"
#include "language/values/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace qx {
namespace {

using test::Frame;

TEST(TypeVariable, NumbersOfEveryTypeCode) {
    // Pairs of a type code and the number answered for it. Codes that have no number, here 0, 18,
    // 20 and 22, answer 0.
    const std::pair<int, int> table[] = {{1, 5},   {2, 17},  {3, 1},   {4, 2},   {5, 3},  {6, 4},   {7, 6},
                                         {8, 7},   {9, 8},   {10, 18}, {11, 16}, {12, 9}, {13, 10}, {14, 11},
                                         {15, 12}, {16, 13}, {17, 15}, {18, 0},  {19, 20}, {0, 0},  {20, 0},
                                         {22, 0}};
    for (auto [code, number] : table)
        EXPECT_EQ(QRSTD_nNumeroType(static_cast<std::uint8_t>(code)), number) << code;

    Frame a(1, 0, kind::Short);
    a.value<std::int16_t>(1, 7, type::I16);
    ASSERT_TRUE(QRSTD_TypeVariable(a.f));
    EXPECT_EQ(a.result_kind(), kind::Short);
    EXPECT_EQ(a.result_u16(), 1);
    Frame t(1, 0, kind::Short);
    t.text(1, "abc"); // texts reach handlers as C texts
    ASSERT_TRUE(QRSTD_TypeVariable(t.f));
    EXPECT_EQ(t.result_u16(), 12);
}

// Runs Convert on one value given as raw bytes and returns its key. A key may contain zero bytes,
// so expected keys that do are built with an explicit length.
std::string key_of(const void* value, std::uint8_t t, std::uint16_t length) {
    Frame fr(1, 0, kind::Text);
    fr.arg(1, value, length, t, length);
    EXPECT_TRUE(QRSTD_Convert(fr.f));
    return fr.result_text();
}

TEST(Convert, TwoByteIntegersAsTheTableSays) {
    // A signed key has the high byte first and the sign bit flipped: -1 is FF FF and becomes 7F
    // FF, 1 is 00 01 and becomes 80 01, so negatives sort first. Unsigned values only get the high
    // byte first.
    const std::int16_t minus_one = -1, one = 1;
    EXPECT_EQ(key_of(&minus_one, type::I16, 2), std::string("\x7f\xff", 2));
    EXPECT_EQ(key_of(&one, type::I16, 2), std::string("\x80\x01", 2));
    const std::uint16_t u = 0x1234;
    EXPECT_EQ(key_of(&u, type::U16, 2), "\x12\x34");
    const std::uint8_t b = 200;
    EXPECT_EQ(key_of(&b, type::U8, 1), "\xc8");
}

TEST(Convert, RealsOfFourBytesSplitBySign) {
    const float plus = 1.0f, minus = -1.0f;
    const std::string p = key_of(&plus, type::R4, 4), m = key_of(&minus, type::R4, 4);
    ASSERT_EQ(p.size(), 4u);
    ASSERT_EQ(m.size(), 4u);
    // The top bit of the first byte is set for the positive value and clear for the negative one,
    // which alone puts every such negative key below the positive ones.
    EXPECT_GE(static_cast<unsigned char>(p[0]), 128);
    EXPECT_LT(static_cast<unsigned char>(m[0]), 128);
}

TEST(Convert, ATextIsItsOwnKey) {
    Frame fr(1, 0, kind::Text);
    fr.text(1, "Dupont");
    ASSERT_TRUE(QRSTD_Convert(fr.f));
    EXPECT_EQ(fr.result_text(), "Dupont");
}

TEST(Convert, ZeroSixByteRealHasItsFixedKey) {
    // Only the first byte decides here: the other five are not zero, yet the key must be the same
    // fixed one.
    const std::uint8_t zero[6] = {0, 1, 2, 3, 4, 5}; // exponent 0: the value 0
    EXPECT_EQ(key_of(zero, type::R6, 6), std::string("\x80\0\0\0\0\0", 6));
}

// Keys of random values sort, byte by byte, as the values do.
template <class Make> void expect_order_kept(Make make, std::uint8_t t, std::uint16_t size) {
    // The fixed seed gives the same 400 values on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::vector<std::pair<double, std::string>> keys;
    for (int i = 0; i < 400; ++i) {
        // The double used for ordering must be the value as stored. Taken before the loss of
        // precision, it could set apart two values whose bytes, and so whose keys, are the same.
        auto [value, bytes] = make(rng);
        keys.emplace_back(value, key_of(bytes.data(), t, size));
    }
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // Equal values may share a key, which the strict comparison below would reject.
        if (keys[i - 1].first == keys[i].first)
            continue;
        // Strings compare their characters as unsigned bytes, so a first byte of 80 hex or more
        // sorts above 7F.
        EXPECT_LT(keys[i - 1].second, keys[i].second) << "type " << int(t) << ": " << keys[i - 1].first
                                                      << " before " << keys[i].first;
    }
}

// The bytes of a value as they lie in memory, the form in which key_of takes it.
template <class T> std::string raw(T v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

TEST(Convert, KeysSortAsValuesForEveryNumericType) {
    auto real = [](std::mt19937& r) {
        std::uniform_real_distribution<double> d(-1e6, 1e6);
        double v = d(r);
        // About one value in five is scaled by a power of two from -20 to 19, so that small
        // magnitudes and many exponents occur too.
        if (r() % 5 == 0)
            v = std::ldexp(v, static_cast<int>(r() % 40) - 20);
        return v;
    };
    expect_order_kept([](std::mt19937& r) {
        auto v = static_cast<std::int16_t>(r());
        return std::pair{double(v), raw(v)};
    }, type::I16, 2);
    expect_order_kept([](std::mt19937& r) {
        auto v = static_cast<std::int32_t>(r());
        return std::pair{double(v), raw(v)};
    }, type::I32, 4);
    expect_order_kept([&](std::mt19937& r) {
        auto v = static_cast<float>(real(r));
        return std::pair{double(v), raw(v)};
    }, type::R4, 4);
    expect_order_kept([&](std::mt19937& r) {
        double v = real(r);
        return std::pair{v, raw(v)};
    }, type::R8, 8);
    expect_order_kept([&](std::mt19937& r) {
        std::uint8_t six[6];
        double_to_real6(real(r), six);
        // Read back from the six bytes, so that the ordering uses what was really stored.
        return std::pair{real6_to_double(six), std::string(reinterpret_cast<char*>(six), 6)};
    }, type::R6, 6);
    expect_order_kept([&](std::mt19937& r) {
        MONETAIRE10 m{};
        // Rounded to hundredths first; the value to sort by is again read back from the stored
        // form.
        VAL_pMonetaireDepuisReel(&m, std::round(real(r) * 100) / 100);
        return std::pair{VAL_dMonetaireVersReel(m), std::string(reinterpret_cast<char*>(m.bytes), 10)};
    }, type::Currency, 10);
}

TEST(ConvertT, BytesOfEachTypeAndRoundTrips) {
    // The raw bytes go out through ConvertT and return through ConvertL. Values such as 0 and 1
    // contain zero bytes, so the length must travel with the text. The last value is spelled as a
    // subtraction because its digits alone do not fit an int.
    for (std::int32_t v : {0, 1, -1, 123456789, -2147483647 - 1}) {
        Frame t(1, 0, kind::Text);
        t.value(1, v, type::I32);
        ASSERT_TRUE(QRSTD_ConvertT(t.f));
        const std::string bytes = t.result_text();
        ASSERT_EQ(bytes.size(), 4u);
        Frame l(1, 0, kind::Long);
        // The size includes the terminating zero: 5 for the four bytes of a long.
        l.arg(1, bytes.c_str(), bytes.size() + 1, type::ZText, static_cast<std::uint16_t>(bytes.size() + 1));
        ASSERT_TRUE(QRSTD_ConvertL(l.f));
        EXPECT_EQ(l.result_kind(), kind::Long);
        EXPECT_EQ(l.result_long(), v);
    }
    for (double r : {0.0, -0.5, 3.141592653589793, 1e300, -7.25e-12}) {
        Frame t(1, 0, kind::Text);
        t.value(1, r, type::R8);
        ASSERT_TRUE(QRSTD_ConvertT(t.f));
        const std::string bytes = t.result_text();
        ASSERT_EQ(bytes.size(), 8u);
        Frame n(1, 0, kind::Real);
        n.arg(1, bytes.c_str(), bytes.size() + 1, type::ZText, static_cast<std::uint16_t>(bytes.size() + 1));
        ASSERT_TRUE(QRSTD_ConvertN(n.f));
        // Exact equality holds because the eight bytes are moved as they are, with no decimal text
        // in between.
        EXPECT_EQ(n.result_real(), r);
    }
    // How many leading bytes each type yields. A 0 stands for a call that still succeeds, but with
    // an empty text.
    struct Case {
        std::uint8_t type;
        std::size_t bytes;
    } sizes[] = {{type::U8, 1}, {type::I16, 2}, {type::U16, 2}, {type::U32, 4}, {type::R4, 4},
                 {type::R6, 6}, {type::R8, 8},  {type::Currency, 0}, {type::Object, 0}};
    for (auto c : sizes) {
        // Ten bytes are given whatever the type, so it is the type and not the argument's length
        // that sets the size of the result.
        const std::uint8_t value[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        Frame t(1, 0, kind::Text);
        t.arg(1, value, 10, c.type, 10);
        ASSERT_TRUE(QRSTD_ConvertT(t.f));
        EXPECT_EQ(t.result_text(), std::string(reinterpret_cast<const char*>(value), c.bytes)) << int(c.type);
    }
    Frame s(1, 0, kind::Text);
    s.text(1, "abc");
    ASSERT_TRUE(QRSTD_ConvertT(s.f));
    EXPECT_EQ(s.result_text(), "abc");
}

TEST(ConvertL, ShortTextsReadAsZerosPastTheirEnd) {
    Frame l(1, 0, kind::Long);
    l.text(1, "A");
    ASSERT_TRUE(QRSTD_ConvertL(l.f));
    // The three missing bytes count as 0 and the first byte is the lowest, so the letter's code 65
    // is the whole value.
    EXPECT_EQ(l.result_long(), 65);
    Frame n(1, 0, kind::Real);
    // With no bytes at all, the eight that are read are zeros, which is the real 0.0.
    n.text(1, "");
    ASSERT_TRUE(QRSTD_ConvertN(n.f));
    EXPECT_EQ(n.result_real(), 0.0);
}

TEST(OemConversions, BothWaysAndCutToTheCapacity) {
    Frame to_oem(1, 0, kind::Text);
    to_oem.text(1, "\xc9t\xe9 \xe0 No\xebl");
    ASSERT_TRUE(QRSTD_AnsiVersOem(to_oem.f));
    EXPECT_EQ(to_oem.result_text(), "\x90t\x82 \x85 No\x89l");
    Frame back(1, 0, kind::Text);
    back.text(1, to_oem.result_text());
    ASSERT_TRUE(QRSTD_OemVersAnsi(back.f));
    EXPECT_EQ(back.result_text(), "\xc9t\xe9 \xe0 No\xebl");

    Frame longer(1, 0, kind::Text);
    // Eighty characters are more than a result can hold: the text is cut at the capacity and the
    // call still succeeds.
    longer.text(1, std::string(80, '\x82'));
    ASSERT_TRUE(QRSTD_OemVersAnsi(longer.f));
    EXPECT_EQ(longer.result_text(), std::string(cadre::kResultCapacity, '\xe9'));
}

TEST(MaxMin, NumbersKeepTheFirstGreatestAsAReal) {
    // The four types are compared as numbers, the text included. Max and Min run on the same
    // frame, so a handler must leave its arguments as they were.
    Frame fr(4, 0, kind::Real);
    fr.value(1, 1.0, type::R8); // the declared parameter arrives converted
    fr.value<std::int16_t>(2, 3, type::I16);
    fr.text(3, "3");
    fr.value<std::int32_t>(4, 2, type::I32);
    ASSERT_TRUE(QRSTD_Max(fr.f));
    EXPECT_EQ(fr.result_kind(), kind::Real);
    EXPECT_EQ(fr.result_real(), 3.0);
    ASSERT_TRUE(QRSTD_Min(fr.f));
    EXPECT_EQ(fr.result_real(), 1.0);

    Frame reals(3, 0, kind::Real);
    reals.value(1, 2.5, type::R8);
    // This value is exact in four bytes, so widening it to eight does not disturb the equality
    // below.
    reals.value(2, -7.75f, type::R4);
    MONETAIRE10 m{};
    VAL_pMonetaireDepuisReel(&m, 9.5);
    reals.arg(3, m.bytes, 10, type::Currency, 10);
    ASSERT_TRUE(QRSTD_Max(reals.f));
    EXPECT_EQ(reals.result_real(), 9.5);
    ASSERT_TRUE(QRSTD_Min(reals.f));
    EXPECT_EQ(reals.result_real(), -7.75);
}

TEST(MaxMin, TextsCompareAsUnsignedBytes) {
    // The second frame argument is the syntax: 1 compares texts, where 0 above compares numbers.
    Frame fr(3, 1, kind::Text);
    fr.text(1, "b");
    fr.text(2, "a");
    fr.text(3, "c");
    ASSERT_TRUE(QRSTD_Min(fr.f));
    EXPECT_EQ(fr.result_text(), "a");
    ASSERT_TRUE(QRSTD_Max(fr.f));
    EXPECT_EQ(fr.result_text(), "c");

    Frame accents(3, 1, kind::Text);
    accents.text(1, "z");
    accents.text(2, "\xe9t\xe9"); // é sorts above every ASCII letter
    // A number among texts is compared by its written form, and the digit 1 sorts before both z
    // and the accented letter.
    accents.value<std::int16_t>(3, 12, type::I16);
    // As an unsigned byte E9 is 233 and beats z, which is 122; as a signed one it would be
    // negative and lose.
    ASSERT_TRUE(QRSTD_Max(accents.f));
    EXPECT_EQ(accents.result_text(), "\xe9t\xe9");
    ASSERT_TRUE(QRSTD_Min(accents.f));
    EXPECT_EQ(accents.result_text(), "12");
}

TEST(ConversionHandlers, RefuseUnknownSyntaxesAndUnacceptedResults) {
    for (auto handler : {QRSTD_TypeVariable, QRSTD_Convert, QRSTD_ConvertT, QRSTD_ConvertL, QRSTD_ConvertN,
                         QRSTD_OemVersAnsi, QRSTD_AnsiVersOem, QRSTD_Max, QRSTD_Min}) {
        // Syntax 5 is known to none of these handlers, so each must answer false even though the
        // argument is usable.
        Frame fr(1, 5);
        fr.text(1, "1");
        EXPECT_FALSE(handler(fr.f));
    }
    Frame l(1, 0, kind::Text); // a long result where a text is expected
    l.text(1, "abcd");
    EXPECT_FALSE(QRSTD_ConvertL(l.f));
    Frame bad(2, 0, kind::Real); // a further argument that is no number
    bad.value(1, 1.0, type::R8);
    // The first argument is a valid real, so the refusal has to come from this one.
    bad.value<std::uint32_t>(2, 0, type::Object);
    EXPECT_FALSE(QRSTD_Max(bad.f));
}

} // namespace
} // namespace qx
