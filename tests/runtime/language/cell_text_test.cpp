// The text of a value cell, "TYPE VALUE": reals exact in plain digits,
// texts quoted as a listing quotes them.
#include "kit.h"

#include "language/asm/cell_text.h"
#include "language/values/currency.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qx::test {
namespace {

CELLULEVM r8(double v) {
    CELLULEVM c;
    c.set_f64(v);
    return c;
}
CELLULEVM i16(std::int16_t v) {
    CELLULEVM c;
    c.set_i16(v);
    return c;
}
CELLULEVM i32(std::int32_t v) {
    CELLULEVM c;
    c.set_i32(v);
    return c;
}
CELLULEVM r4(float v) {
    CELLULEVM c;
    c.set_f32(v);
    return c;
}

TEST(CellText, NumbersAndEmptyCells) {
    CELLULEVM u;
    // The bits of -1 are all ones, so once the cell is retagged as U32 the same four bytes must
    // read as 4294967295.
    u.set_i32(-1);
    u.set_type_word(type::U32);
    CELLULEVM cur;
    MONETAIRE10 m;
    VAL_pMonetaireDepuisTexte(&m, "-12.5");
    std::memcpy(cur.b, m.bytes, 10);
    cur.set_type_word(type::Currency);
    // A type with no text form of its own is shown by its number, here 13, and without a value.
    CELLULEVM other;
    other.set_type_word(type::Fixed);
    // The lowest i32 is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const struct {
        CELLULEVM cell;
        const char* text;
    } cases[] = {
        {i16(-7), "i16 -7"},
        {i32(-2147483647 - 1), "i32 -2147483648"},
        {u, "u32 4294967295"},
        {cur, "cur -12.5"},
        {CELLULEVM{}, "void"},
        {other, "type 13"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cell_text(k.cell), k.text);
}

// Shortest depends on the cell's width: 0.1f is "0.1" as r4, but widened to r8 it needs
// 0.10000000149011612 to be told from the double 0.1. 16777217 has no float of its own and rounds
// to 16777216 before the cell sees it. Large and small values stay free of exponents, and negative
// zero keeps its sign.
TEST(CellText, RealsInTheShortestPlainDigitsThatReadBack) {
    const struct {
        CELLULEVM cell;
        const char* text;
    } cases[] = {
        {r8(2.5), "r8 2.5"},
        {r8(0.1), "r8 0.1"},
        {r8(-3.7), "r8 -3.7"},
        {r8(1.0 / 3), "r8 0.3333333333333333"},
        {r8(double(0.1f)), "r8 0.10000000149011612"},
        {r8(1e20), "r8 100000000000000000000"},
        {r8(1.5e-7), "r8 0.00000015"},
        {r8(-0.0), "r8 -0"},
        {r4(0.1f), "r4 0.1"},
        {r4(16777217.0f), "r4 16777216"},
        {r8(std::numeric_limits<double>::infinity()), "r8 inf"},
        {r8(-std::numeric_limits<double>::infinity()), "r8 -inf"},
        {r4(std::numeric_limits<float>::infinity()), "r4 inf"},
        {r8(std::nan("")), "r8 nan"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cell_text(k.cell), k.text);
}

TEST(CellText, TwoDifferentRealsNeverShowAlike) {
    for (double v : {0.1, 1.0 / 3, 1e300, std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::max()}) {
        const std::string a = cell_text(r8(v));
        // The neighbour is one step nearer zero; for denorm_min that is zero itself.
        EXPECT_NE(a, cell_text(r8(std::nextafter(v, 0.0)))) << a;
        // The digits read back as the same value.
        EXPECT_EQ(std::strtod(a.c_str() + 3, nullptr), v) << a;
    }
}

class CellTextOfStrings : public VmTest {};

TEST_F(CellTextOfStrings, TextsAreQuotedOnOneLine) {
    // Byte 0x7F is expected as an escape, while 0xE9 passes through unchanged.
    const char raw[] = "a\"b\\c\r\n\t\x01\x7f\xe9";
    CELLULEVM c;
    c.set_string(VAL_pChaineAlloue(nullptr, raw, sizeof raw - 1, true));
    const std::string shown = "str \"a\\\"b\\\\c\\r\\n\\t\\x01\\x7F\xe9\"";
    EXPECT_EQ(cell_text(c), shown);
    // The cell gives up its text here, so the next expected text can come only from the view.
    VAL_vLibereCelluleTemporaire(c);
    // A copy of the text given apart, NUL bytes included.
    EXPECT_EQ(cell_text(c, std::string_view("ab\0", 3)), "str \"ab\\x00\"");
    // A null string still counts as a text, an empty one.
    CELLULEVM empty;
    empty.set_string(nullptr);
    EXPECT_EQ(cell_text(empty), "str \"\"");
}

} // namespace
} // namespace qx::test
