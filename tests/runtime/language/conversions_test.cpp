// The conversion matrix between value types, in test mode and run mode, the
// 6-byte real, and the text forms 11 to 15.
#include "kit.h"

#include "language/values/conversions.h"
#include "language/values/currency.h"
#include "language/values/number_text.h"
#include "language/values/real6.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx::test {
namespace {

// Ten bytes hold the largest value, a currency. Shorter values leave the tail at zero, and string
// sources use the last byte as a mark until their text is allocated.
struct Value {
    std::uint8_t b[10] = {};
    std::uint8_t type = 0;
};

Value v_u8(std::uint8_t x) { Value v; v.b[0] = x; v.type = type::U8; return v; }
// Values are stored through the byte helpers, in the form the converter reads from a variable,
// with the type kept beside them. A builder must set both, or the bytes would be read as another
// type.
Value v_i16(std::int16_t x) { Value v; bytes::put_i16(v.b, 0, x); v.type = type::I16; return v; }
Value v_u16(std::uint16_t x) { Value v; bytes::put_u16(v.b, 0, x); v.type = type::U16; return v; }
Value v_i32(std::int32_t x) { Value v; bytes::put_i32(v.b, 0, x); v.type = type::I32; return v; }
Value v_u32(std::uint32_t x) { Value v; bytes::put_u32(v.b, 0, x); v.type = type::U32; return v; }
Value v_r4(float x) { Value v; bytes::put_f32(v.b, 0, x); v.type = type::R4; return v; }
Value v_r8(double x) { Value v; bytes::put_f64(v.b, 0, x); v.type = type::R8; return v; }
Value v_char(char x) { Value v; v.b[0] = static_cast<std::uint8_t>(x); v.type = type::Char; return v; }
// The text is parsed first and the ten bytes copied afterwards, so the decimal amount never passes
// through a binary real.
Value v_cur(const char* t) { Value v; MONETAIRE10 m; VAL_pMonetaireDepuisTexte(&m, t); std::memcpy(v.b, m.bytes, 10); v.type = type::Currency; return v; }
Value v_r6(double x) { Value v; double_to_real6(x, v.b); v.type = type::R6; return v; }
// A temporary string is made when the case runs (the heap lives in the test).
Value v_str(const char* t) { Value v; v.type = type::DynString; bytes::put_u32(v.b, 0, 0); v.b[9] = t ? 1 : 0; return v; }

// The type name stands in front of the value, so comparing two descriptions checks both at once:
// "i16 7" and "i32 7" differ.
std::string describe(const Value& v) {
    char buf[128];
    switch (v.type) {
    case type::Char: std::snprintf(buf, sizeof buf, "char '%c'", v.b[0]); break;
    case type::U8: std::snprintf(buf, sizeof buf, "u8 %u", v.b[0]); break;
    case type::I16: std::snprintf(buf, sizeof buf, "i16 %d", bytes::get_i16(v.b)); break;
    case type::U16: std::snprintf(buf, sizeof buf, "u16 %u", bytes::get_u16(v.b)); break;
    case type::I32: std::snprintf(buf, sizeof buf, "i32 %d", bytes::get_i32(v.b)); break;
    case type::U32: std::snprintf(buf, sizeof buf, "u32 %u", bytes::get_u32(v.b)); break;
    // Nine significant digits tell any two R4 values apart and seventeen any two R8 values, so a
    // slip in the last bit shows in the text.
    case type::R4: std::snprintf(buf, sizeof buf, "r4 %.9g", double(bytes::get_f32(v.b))); break;
    case type::R8: std::snprintf(buf, sizeof buf, "r8 %.17g", bytes::get_f64(v.b)); break;
    case type::R6: std::snprintf(buf, sizeof buf, "r6 %.17g", real6_to_double(v.b)); break;
    case type::Currency: {
        MONETAIRE10 m;
        std::memcpy(m.bytes, v.b, 10);
        return "cur " + monetaire_to_text(m);
    }
    case type::DynString: {
        const char* s = VAL_pChaineDeSlot(v.b);
        // A null string and an empty one get different texts. The length comes from the string
        // itself, not from a search for a closing zero.
        return s ? "str \"" + std::string(s, VAL_nChaineLongueur(s)) + "\"" : "str null";
    }
    default: std::snprintf(buf, sizeof buf, "type %u", v.type);
    }
    return buf;
}

// The two answers are 0 for success or an error number. They are separate because test mode
// refuses some values that run mode cuts down without complaint.
struct Case {
    const char* text; // source text of a string source
    Value source;
    std::uint8_t target;
    int id_test;         // answer in test mode
    int id_run;          // answer in run mode
    const char* result;  // the value after a successful conversion in run mode ("" = unchanged)
};

// The VmTest base is needed for the string heap, since many cases make or return dynamic strings.
class ConversionTest : public VmTest {};

TEST_F(ConversionTest, MatrixInTestModeAndRunMode) {
    // Narrowing keeps the low bits: 40000 - 65536 gives -25536, 70000 - 65536 gives 4464, and
    // 0x12345 becomes 0x45, or 69. Lost range is 4221 for numbers and 2582 for texts, in test mode
    // only; 2713 and 2707 refuse the pair of types in both modes. 2147483648.0f passes as I32 even
    // in test mode: R4 has no 2147483647, and this is its nearest value.
    const Case cases[] = {
        // Narrowing of integers: checked only in test mode.
        {nullptr, v_i32(40000), type::I16, 4221, 0, "i16 -25536"},
        {nullptr, v_i32(-32768), type::I16, 0, 0, "i16 -32768"},
        {nullptr, v_u32(32768), type::I16, 4221, 0, "i16 -32768"},
        {nullptr, v_u32(0xFFFFFFFFu), type::I32, 0, 0, "i32 -1"},
        {nullptr, v_i32(-1), type::U32, 0, 0, "u32 4294967295"},
        {nullptr, v_i32(0x12345), type::U8, 0, 0, "u8 69"},
        {nullptr, v_i16(-1), type::U16, 0, 0, "u16 65535"},
        {nullptr, v_i16(-2), type::U32, 0, 0, "u32 4294967294"},
        {nullptr, v_u16(65535), type::I16, 0, 0, "i16 -1"},
        {nullptr, v_u16(65535), type::I32, 0, 0, "i32 65535"},
        {nullptr, v_u8(200), type::R8, 0, 0, "r8 200"},
        {nullptr, v_i32(-7), type::Currency, 0, 0, "cur -7"},
        {nullptr, v_u32(4000000000u), type::Currency, 0, 0, "cur 4000000000"},
        // Integers to texts.
        {nullptr, v_i16(-12), type::DynString, 0, 0, "str \"-12\""},
        {nullptr, v_u16(65535), type::DynString, 0, 0, "str \"65535\""},
        {nullptr, v_u32(4294967295u), type::DynString, 0, 0, "str \"4294967295\""},
        {nullptr, v_u8(7), type::DynString, 0, 0, "str \"7\""},
        // Reals to integers, truncated; bounds inclusive.
        {nullptr, v_r8(2147483647.5), type::I32, 4221, 0, "i32 2147483647"},
        {nullptr, v_r8(2147483647.0), type::I32, 0, 0, "i32 2147483647"},
        {nullptr, v_r8(-2147483648.0), type::I32, 0, 0, "i32 -2147483648"},
        {nullptr, v_r4(2147483648.0f), type::I32, 0, 0, "i32 -2147483648"},
        {nullptr, v_r8(-2.9), type::I16, 0, 0, "i16 -2"},
        {nullptr, v_r8(32767.5), type::I16, 4221, 0, "i16 32767"},
        {nullptr, v_r4(-32768.5f), type::I16, 4221, 0, "i16 -32768"},
        {nullptr, v_r8(4294967295.0), type::U32, 0, 0, "u32 4294967295"},
        {nullptr, v_r8(-1.0), type::U32, 4221, 0, "u32 4294967295"},
        {nullptr, v_r4(4294967296.0f), type::U32, 0, 0, "u32 0"},
        {nullptr, v_r8(1e300), type::I32, 4221, 0, "i32 0"}, // the 64-bit minimum's low bits
        {nullptr, v_r8(__builtin_nan("")), type::I32, 4221, 0, "i32 0"},
        {nullptr, v_r8(1e39), type::R4, 4221, 0, "r4 inf"},
        {nullptr, v_r8(0.5), type::R4, 0, 0, "r4 0.5"},
        {nullptr, v_r4(0.1f), type::R8, 0, 0, "r8 0.10000000149011612"},
        {nullptr, v_r8(2.25), type::Currency, 0, 0, "cur 2.25"},
        // Reals to texts.
        {nullptr, v_r8(0.1), type::DynString, 0, 0, "str \"0.1\""},
        {nullptr, v_r8(123.0), type::DynString, 0, 0, "str \"123\""},
        {nullptr, v_r8(1e20), type::DynString, 0, 0, "str \"1e+20\""},
        {nullptr, v_r4(0.1f), type::DynString, 0, 0, "str \"0.1\""},
        {nullptr, v_r6(1e20), type::DynString, 0, 0, "str \"100000000000000000000\""},
        {nullptr, v_r6(2.75), type::I32, 0, 0, "i32 2"},
        {nullptr, v_r6(2.75), type::R8, 0, 0, "r8 2.75"},
        {nullptr, v_r6(2.75), type::Currency, 0, 0, "cur 2.75"},
        // Currency.
        {nullptr, v_cur("2.5"), type::I32, 0, 0, "i32 3"},
        {nullptr, v_cur("-1.25"), type::R8, 0, 0, "r8 -1.25"},
        {nullptr, v_cur("12.5"), type::DynString, 0, 0, "str \"12.5\""},
        // Characters.
        {nullptr, v_char('7'), type::I16, 0, 0, "i16 7"},
        {nullptr, v_char('x'), type::I32, 0, 0, "i32 0"},
        {nullptr, v_char('x'), type::DynString, 0, 0, "str \"x\""},
        // Texts to numbers.
        {" -12abc", v_str(""), type::I16, 0, 0, "i16 -12"},
        {"70000", v_str(""), type::I16, 2582, 0, "i16 4464"},
        {"70000", v_str(""), type::U16, 0, 0, "u16 4464"},
        {"3000000000", v_str(""), type::I32, 2582, 0, "i32 -1294967296"},
        {"  +2.5e3x", v_str(""), type::R8, 0, 0, "r8 2500"},
        {".5", v_str(""), type::R8, 0, 0, "r8 0.5"},
        {"e5", v_str(""), type::R8, 0, 0, "r8 0"},
        {"1e", v_str(""), type::R8, 0, 0, "r8 1"},
        {"12.3456789", v_str(""), type::Currency, 0, 0, "cur 12.345678"},
        {"1.5", v_str(""), type::R6, 0, 0, "r6 1.5"},
        {"abc", v_str(""), type::Char, 0, 0, "char 'a'"},
        {nullptr, v_str(nullptr), type::Char, 0, 0, "char ' '"},
        {nullptr, v_str(nullptr), type::I32, 0, 0, "i32 0"},
        {nullptr, v_str(nullptr), type::R8, 0, 0, "r8 0"},
        // Refused pairs.
        {"1", v_str(""), type::U32, 2713, 2713, ""},
        {nullptr, v_i32(1), type::Char, 2713, 2713, ""},
        {nullptr, v_r8(1), type::R6, 2713, 2713, ""},
        {nullptr, v_i32(1), type::NumText, 2713, 2713, ""},
        {nullptr, v_i32(1), static_cast<std::uint8_t>(type::I16 | (1 << type::DimShift)), 2707, 2707, ""},
        // The same type: nothing changes.
        {nullptr, v_r8(1.5), type::R8, 0, 0, "r8 1.5"},
    };
    // Every case runs in both modes against the same expected result, so a conversion that test
    // mode lets through must give just what run mode gives.
    for (bool test_mode : {true, false}) {
        VAL_vSetModeTest(test_mode);
        for (const Case& k : cases) {
            // The conversion overwrites bytes and type in place, and the table is used twice, so
            // each run works on a copy.
            Value v = k.source;
            // The mark in the last byte separates a string to be created, even an empty one, from
            // a null string. It is cleared here so that only the slot is left when the value is
            // converted.
            if (v.type == type::DynString && v.b[9]) {
                v.b[9] = 0;
                const char* t = k.text ? k.text : "";
                VAL_vChaineVersSlot(v.b, VAL_pChaineAlloue(nullptr, t, static_cast<std::uint32_t>(std::strlen(t)), true));
            }
            // Taken before the call, because afterwards the source no longer exists; it names the
            // case and is also the reference for refused conversions.
            const std::string before = describe(v);
            SCOPED_TRACE(before + " to " + std::to_string(k.target) + (test_mode ? " (test mode)" : " (run mode)"));
            const std::uint8_t original_type = v.type;
            // The type goes in by address, since a success changes it along with the bytes.
            const int r = VAL_nConvertit(nullptr, v.b, &v.type, k.target);
            EXPECT_EQ(r, test_mode ? k.id_test : k.id_run);
            if (r == 0) {
                EXPECT_EQ(v.type, k.target);
                EXPECT_EQ(describe(v), k.result);
            } else {
                // A refusal must touch neither type nor bytes. A new type over old bytes would
                // make later code read the value wrongly, for a string slot even as a number.
                EXPECT_EQ(v.type, original_type);
                EXPECT_EQ(describe(v), before); // left as it was
            }
            // This frees a string that was produced, or a source string that a refused conversion
            // left in place. A source turned into another type no longer has the string type and
            // does not come here. Only temporary strings are released.
            if (v.type == type::DynString) {
                char* t = VAL_pChaineDeSlot(v.b);
                if (t && VAL_bChaineTemporaire(t))
                    VAL_vChaineLibere(t);
            }
        }
    }
    VAL_vSetModeTest(false);
}

// Byte 0 is the exponent, with 0x81 for the power 0, and the top bit of byte 5 is the sign. The
// leading 1 of the mantissa is not stored, so 1.0 is 0x81 and five zeros.
TEST(Real6, FormatAndEdges) {
    std::uint8_t six[6];
    EXPECT_EQ(double_to_real6(1.0, six), 0);
    const std::uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(six, one, 6));
    EXPECT_EQ(double_to_real6(-0.75, six), 0);
    EXPECT_EQ(six[0], 0x80);
    // -0.75 is -1.5 times 2 to the power -1. The exponent is therefore one below 0x81, and byte 5
    // joins the sign 0x80 with 0x40 for the half.
    EXPECT_EQ(six[5], 0xC0); // sign and the mantissa's top bit
    EXPECT_EQ(real6_to_double(six), -0.75);
    // An exponent of zero means the value zero whatever the mantissa holds, so these set bits must
    // be ignored.
    const std::uint8_t zero_exponent[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(real6_to_double(zero_exponent), 0.0);
    // Too large a value returns 1 and leaves the exponent at its top, 255; infinity is reported in
    // the same way.
    EXPECT_EQ(double_to_real6(1e300, six), 1);
    EXPECT_EQ(six[0], 255);
    EXPECT_EQ(double_to_real6(__builtin_huge_val(), six), 1);
    // A value too small for the exponent becomes zero and counts as a success, unlike one that is
    // too large.
    EXPECT_EQ(double_to_real6(1e-40, six), 0);
    EXPECT_EQ(real6_to_double(six), 0.0);
    // In-place forms over an 8-byte area.
    std::uint8_t area[8];
    bytes::put_f64(area, 0, 3.0);
    EXPECT_EQ(VAL_nDoubleVersReel6(area), 0);
    VAL_vReel6VersDouble(area);
    EXPECT_EQ(bytes::get_f64(area), 3.0);
}

TEST(Real6, RoundTripIsExactWhenTheLowBitsAreZero) {
    // The seed is fixed, so every run tests the same 20000 values and a failure can be repeated.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The double has 1023 for the power 0 and the six-byte form 129, a distance of 894. The
        // range 895 to 1149 thus becomes 1 to 255, all the exponents that do not mean zero.
        const std::uint64_t exponent = 895 + (state >> 33) % 255;
        // Sign, exponent and mantissa are put together as raw bits. The mask clears the 13 low
        // bits of the mantissa, as the short form keeps 39 of the 52; with them set, the exact
        // comparison below could not hold.
        const std::uint64_t bits = (state & (std::uint64_t(1) << 63)) | (exponent << 52) |
                                   ((state >> 7) & 0xFFFFFFFFFE000ull);
        double d;
        std::memcpy(&d, &bits, 8);
        std::uint8_t six[6];
        ASSERT_EQ(double_to_real6(d, six), 0);
        ASSERT_EQ(real6_to_double(six), d) << std::hex << bits;
    }
    // The 13 low bits are cut, not rounded.
    std::uint8_t six[6];
    // The neighbour of 1.0 differs only in its lowest bit, which is among those dropped, so the
    // value falls back to exactly 1.0.
    double_to_real6(std::nextafter(1.0, 2.0), six);
    EXPECT_EQ(real6_to_double(six), 1.0);
}

// Needed for the dynamic string at the end of the test; the copies between fixed buffers use no
// heap.
class TextFormTest : public VmTest {};

TEST_F(TextFormTest, CopiesBetweenForms) {
    char fixed[5];
    // Fixed text is filled up with blanks and has no closing zero, which is why the comparison
    // gives the length 5.
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, fixed, type::Fixed, 5, "abc", type::ZText, 10), 0);
    EXPECT_EQ(std::string(fixed, 5), "abc  ");
    char z[3];
    // The length of a ZText includes its closing zero, so three bytes hold two characters and the
    // rest is cut without an error.
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, z, type::ZText, 3, "abcdef", type::Fixed, 6), 0);
    EXPECT_STREQ(z, "ab");
    char led[8];
    // Here the count byte is part of the length, which leaves 7 of the 8 bytes for the text.
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, led, type::LenLed, 8, "abcdefghij", type::Fixed, 10), 0);
    EXPECT_EQ(led[0], 7);
    EXPECT_EQ(std::string(led + 1, 7), "abcdefg");
    // A length-led text never claims more than 255 bytes.
    std::vector<char> big(400, 0), source(400, 'x');
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, big.data(), type::LenLed, 400, source.data(), type::Fixed, 400), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(big[0]), 255);
    // Number texts: width 5 with 2 decimals.
    char num[5];
    // The width goes in the high byte and the decimals in the low one, giving 0x0502. 12.5 is
    // written with both decimals and fills the five bytes exactly.
    const std::uint16_t word = (5 << 8) | 2;
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, num, type::NumText, word, "12.5", type::ZText, 10), 0);
    EXPECT_EQ(std::string(num, 5), "12.50");
    // The field is filled with a known pattern first, so a partly written result would show.
    // 123456 is wider than five characters even before its decimals, and the error must come
    // before any byte is stored.
    std::memcpy(num, "?????", 5);
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, num, type::NumText, word, "123456", type::ZText, 10), 2722);
    EXPECT_EQ(std::string(num, 5), "?????"); // untouched
    EXPECT_EQ(VAL_dChaineVersDouble(" 1.25", (5 << 8) | 255), 1.25);
    // Into a dynamic string variable.
    std::uint8_t slot[4] = {};
    // The count of 3 in front decides how much is read; the 10 is only the room of the source and
    // is larger than the literal.
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, slot, type::DynString, 0, "\003xyz", type::LenLed, 10), 0);
    const char* s = VAL_pChaineDeSlot(slot);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s, VAL_nChaineLongueur(s)), "xyz");
    // The variable is a local array that frees nothing by itself, so the test has to release the
    // string.
    VAL_vChaineLibere(VAL_pChaineDeSlot(slot));
    // Forms outside 11 to 15 are refused.
    EXPECT_EQ(VAL_nConvertitTexte(nullptr, slot, type::I32, 0, "1", type::ZText, 2), 2713);
}

TEST(NumberText, Readers) {
    // Leading blanks are skipped and reading stops at the first character that does not fit,
    // without an error. A sign with no digits after it gives 0.
    EXPECT_EQ(read_decimal_integer("  -42x"), -42);
    EXPECT_EQ(read_decimal_integer("+"), 0);
    // Too many digits wrap to 32 bits instead of stopping at the limit: 99999999999 less 23 times
    // 2 to the power 32 leaves 1215752191.
    EXPECT_EQ(read_decimal_integer("99999999999"), static_cast<std::int32_t>(99999999999ll & 0xFFFFFFFF));
    EXPECT_EQ(read_decimal_real("-1.5E-2"), -0.015);
    // An exponent out of range is no error either: upward it gives infinity, downward zero.
    EXPECT_EQ(read_decimal_real("1e999"), __builtin_huge_val());
    EXPECT_EQ(read_decimal_real("1e-999"), 0.0);
    // Only decimal forms count. The word has no digits and gives 0, and the hexadecimal text ends
    // at the x, after its first 0. The C library's strtod would accept both.
    EXPECT_EQ(read_decimal_real("inf"), 0.0);
    EXPECT_EQ(read_decimal_real("0x10"), 0.0);
    // With true the number is written out in full, as the six-byte real shows in the matrix, where
    // an R8 of the same value gives "1e+20".
    EXPECT_EQ(real_text(1e20, 11, true), "100000000000000000000");
    EXPECT_EQ(real_text(-0.5, 15, false), "-0.5");
}

} // namespace
} // namespace qx::test
