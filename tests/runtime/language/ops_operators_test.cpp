// The operators: the table of cases from the promotion rules and the edges,
// and the agreement of the fast opcodes with the general ones on random
// operands.
#include "ops_test_kit.h"

#include "language/values/conversions.h"

#include <random>

namespace qx::test {
namespace {

// Checks what the operators give by running short listings and comparing the text that show makes
// of each result with an expected text. That text carries the type as well as the value, or the
// error number, so a right value in the wrong type still fails. Fixed tables cover promotion,
// wraparound, compound assignment and the forms that work on a local. The last test has no
// expected values: it assembles two procedures that differ in one opcode and requires the same
// text from both. The store is cleared before each new listing, so no case sees the code of
// another.
class OperatorsTest : public OpsTest {};

// No row gives a separate run-mode result, so both passes of run_cases must produce the same text.
// The fourth field is looked for inside the error text only when the row ends in an error; its
// octal escapes are single Latin-1 bytes, \351 being e acute.
TEST_F(OperatorsTest, TableOfCases) {
    // Some rows separate two plausible rules. MOD of 7.9 by 3 gives 1 because 7.9 is cut to 7;
    // rounding to 8 would give 2. MOD.I16 of -7 by 2 gives -1, the sign of the dividend. For
    // -2147483648 and -1 the C++ remainder is undefined, yet the opcode must give 0, and DIV.I32
    // must give 2147483648, which fits only because the quotient is real. MID.FC from 2 with count
    // 2147483647 has an end, 2 + 2147483647 - 1, that exceeds 32 bits, and must still stop at the
    // end of the text.
    const OpCase cases[] = {
        // Wrapping integer forms and the 16-bit product that widens.
        {"PUSHI16 32767\n PUSHI16 1\n ADD.I16", "i16 -32768", nullptr},
        {"PUSHI16 32767\n PUSHI16 1\n ADD", "i16 -32768", nullptr},
        {"PUSHI16 200\n PUSHI16 200\n MUL", "i32 40000", nullptr},
        {"PUSHI16 200\n PUSHI16 200\n MUL.I16", "i32 40000", nullptr},
        {"PUSHI16 -2\n PUSHI16 3\n MUL.I16", "i16 -6", nullptr},
        {"PUSHI32 65536\n PUSHI32 65536\n MUL.I32", "i32 0", nullptr},
        {"PUSHI32 2147483647\n PUSHI32 1\n ADD.I32", "i32 -2147483648", nullptr},
        {"PUSHI32 -2147483648\n NEG.I32", "i32 -2147483648", nullptr},
        {"PUSHI16 -32768\n NEG.I16", "i16 -32768", nullptr},
        // Promotion: the smaller type code goes to the larger.
        {"PUSHI16 1\n PUSHSTR \"a\"\n ADD", "str \"1a\"", nullptr},
        {"PUSHSTR \"a\"\n PUSHI32 12\n ADD", "str \"a12\"", nullptr},
        {"PUSHSTR \"a\"\n PUSHI16 1\n SUB", "error 2713", nullptr, "une op\351ration '-'"},
        {"PUSHI16 1\n PUSHR8 0.5\n ADD", "r8 1.5", nullptr},
        {"PUSHI16 1\n PUSHR8 1.5\n LT", "i16 1", nullptr},
        {"PUSHI16 3\n PUSHR4 0.5\n MUL", "r4 1.5", nullptr},
        {"PUSHR4 0.5\n PUSHR8 0.25\n ADD", "r8 0.75", nullptr},
        {"EMPTY\n PUSHI16 1\n ADD", "error 2713", nullptr, "une addition"},
        {"PUSHSTR \"a\"\n PUSHSTR \"b\"\n MUL", "error 2713", nullptr, "une multiplication"},
        // Reals: tolerant equality, exact order.
        {"PUSHR8 0.1\n PUSHR8 0.2\n ADD.R8\n PUSHR8 0.3\n EQ.R8", "i16 1", nullptr},
        {"PUSHR8 0.1\n PUSHR8 0.2\n ADD.R8\n PUSHR8 0.3\n EQ", "i16 1", nullptr},
        {"PUSHR8 0.1\n PUSHR8 0.2\n ADD.R8\n PUSHR8 0.3\n NE.R8", "i16 0", nullptr},
        {"PUSHR8 0.1\n PUSHR8 0.1\n PUSHR8 1e-7\n ADD.R8\n LT.R8", "i16 1", nullptr},
        {"PUSHR8 1\n PUSHR8 1.00001\n EQ.R8", "i16 0", nullptr},
        {"PUSHR4 1\n PUSHR4 1.000005\n EQ", "i16 1", nullptr},
        {"PUSHR4 1\n PUSHR4 1.00002\n EQ", "i16 0", nullptr},
        {"PUSHR4 0.1\n PUSHR8 0.1\n EQ", "i16 1", nullptr},
        {"PUSHR4 1\n PUSHR8 1e39\n NE", "i16 1", nullptr},
        // Texts: byte order, then length.
        {"PUSHSTR \"abc\"\n PUSHSTR \"abc \"\n EQ", "i16 0", nullptr},
        {"PUSHSTR \"abc\"\n PUSHSTR \"abc \"\n LT", "i16 1", nullptr},
        {"PUSHSTR \"b\"\n PUSHSTR \"abc\"\n GT", "i16 1", nullptr},
        {"PUSHSTR \"\"\n PUSHSTR \"\"\n EQ", "i16 1", nullptr},
        {"PUSHSTR \"  Abc \"\n PUSHSTR \"abc\"\n LOOSEEQ", "i16 1", nullptr},
        {"PUSHSTR \"\xe9t\xe9\"\n PUSHSTR \"ETE\"\n LOOSEEQ", "i16 1", nullptr},
        {"PUSHSTR \"\xf7\"\n PUSHSTR \"\xd7\"\n LOOSEEQ", "i16 0", nullptr},
        {"PUSHSTR \"a\"\n PUSHI16 1\n LOOSEEQ", "error 4240", nullptr},
        {"PUSHI16 1\n PUSHSTR \"x\"\n LT", "i16 1", nullptr},
        {"EMPTY\n EMPTY\n LT", "error 2713", nullptr, "une comparaison"},
        // Division and modulo.
        {"PUSHI16 7\n PUSHI16 2\n DIV.I16", "r8 3.5", nullptr},
        {"PUSHI16 7\n PUSHI16 2\n DIV", "r8 3.5", nullptr},
        {"PUSHI16 7\n PUSHI16 0\n DIV.I16", "error 2706", nullptr},
        {"PUSHR8 7\n PUSHR8 -0.0\n DIV.R8", "error 2706", nullptr},
        {"PUSHR8 7\n PUSHR8 -0.0\n DIV", "error 2706", nullptr},
        {"PUSHI32 -2147483648\n PUSHI32 -1\n DIV.I32", "r8 2147483648", nullptr},
        {"PUSHI16 7\n PUSHI16 -2\n MOD.I16", "i16 1", nullptr},
        {"PUSHI16 -7\n PUSHI16 2\n MOD.I16", "i16 -1", nullptr},
        {"PUSHI16 -32768\n PUSHI16 -1\n MOD.I16", "i16 0", nullptr},
        {"PUSHI32 -2147483648\n PUSHI32 -1\n MOD.I32", "i32 0", nullptr},
        {"PUSHI32 -2147483648\n PUSHI32 -1\n MOD", "i32 0", nullptr},
        {"PUSHI32 5\n PUSHI32 0\n MOD", "error 2706", nullptr},
        {"PUSHR8 7.9\n PUSHI16 3\n MOD", "i32 1", nullptr},
        // Logic: no short circuit, reals by their value bits.
        {"PUSHI16 2\n PUSHR8 0.5\n AND", "i16 1", nullptr},
        {"PUSHI16 0\n PUSHR8 -0.0\n OR", "i16 0", nullptr},
        {"PUSHR8 -0.0\n NOT", "i16 1", nullptr},
        {"PUSHI16 5\n NOT.I16", "i16 0", nullptr},
        {"PUSHSTR \"x\"\n PUSHI16 1\n AND", "error 2713", nullptr, "un ET logique"},
        {"PUSHSTR \"x\"\n NOT", "error 2713", nullptr, "une n\351gation logique (PAS)"},
        {"PUSHSTR \"x\"\n NEG", "error 2713", nullptr, "une op\351ration '-'"},
        // Text extraction, positions clamped.
        {"PUSHSTR \"abcdef\"\n PUSHI16 2\n CHARAT", "str \"b\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHI16 0\n CHARAT", "str \"\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHI16 2\n PUSHI16 4\n MID.FL", "str \"bcd\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHI16 2\n PUSHI16 3\n MID.FC", "str \"bcd\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHI16 2\n PUSHI32 2147483647\n MID.FC", "str \"bcdef\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHI16 3\n LEFTTO", "str \"abc\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHI16 5\n FROM", "str \"ef\"", nullptr},
        {"PUSHSTR \"abcdef\"\n PUSHSTR \"2\"\n FROM", "str \"bcdef\"", nullptr},
        {"PUSHI16 5\n PUSHI16 1\n FROM", "error 2713", nullptr, "une extraction de cha\356ne"},
        {"PUSHI16 5\n PUSHI16 1\n CHARAT", "error 2713", nullptr, "l'extraction d'un caract\350re"},
        {"PUSHSTR \"abc\"\n LEN", "i16 3", nullptr},
        {"PUSHI16 1\n LEN", "error 4510", nullptr},
    };
    run_cases(cases);
}

// 40000 is above 32767, the largest 16-bit value, so LEN has to leave the i16 it gives for a short
// text such as "abc". The text comes in as an argument, which keeps the listing short.
TEST_F(OperatorsTest, LengthOfALongTextIsA32BitInteger) {
    RunResult r = eval(".param S str\n VAL S\n LEN", {text(std::string(40000, 'x'))});
    EXPECT_EQ(show(r), "i32 40000");
}

// The result of an operation has to be converted back into the storage of its target, and each row
// shows what that conversion does to a starting value of 7.
TEST_F(OperatorsTest, CompoundAssignmentsIntoEveryStorage) {
    struct Row {
        const char* decl;
        const char* code; // after REF X
        const char* result;
    };
    // Worked through: u8 holds 7 + 250 = 257, which wraps to 1; u16 holds 7 - 10 = -3, which wraps
    // to 65533. Read back, they show as i16 and i32, types wide enough for their unsigned ranges.
    // Appending "abcd" to "7" is cut to three characters in cstr(4) and to two in pstr(3). A text
    // added to an i16 is taken as a number, 7 + 3 = 10, while a number added to a str is appended,
    // giving "71".
    const Row rows[] = {
        {"i16", "INC", "i16 8"},
        {"i16", "INC.I16", "i16 8"},
        {"i16", "DEC.I16", "i16 6"},
        {"i16", "PUSHI16 5\n ADDEQ.I16", "i16 12"},
        {"i16", "PUSHI16 5\n SUBEQ.I16", "i16 2"},
        {"i16", "PUSHSTR \"3\"\n ADDEQ", "i16 10"},
        {"u8", "PUSHI16 250\n ADDEQ", "i16 1"},
        {"u16", "PUSHI16 10\n SUBEQ", "i32 65533"},
        {"i32", "PUSHI32 -8\n ADDEQ", "i32 -1"},
        {"r8", "INC.R8", "r8 8"},
        {"r8", "PUSHR8 0.5\n ADDEQ.R8", "r8 7.5"},
        {"r8", "PUSHR8 0.5\n SUBEQ.R8", "r8 6.5"},
        {"r4", "PUSHR8 0.5\n ADDEQ", "r4 7.5"},
        {"r8", "DEC", "r8 6"},
        {"cur", "PUSHR8 0.25\n SUBEQ", "cur 6.75"},
        {"cur", "INC", "cur 8"},
        {"str", "PUSHI16 1\n ADDEQ", "str \"71\""},
        {"cstr(4)", "PUSHSTR \"abcd\"\n ADDEQ", "str \"7ab\""},
        {"pstr(3)", "PUSHSTR \"abcd\"\n ADDEQ", "str \"7a\""},
        {"str", "PUSHI16 1\n SUBEQ", "error 2713"},
        // ++ and -- have no text form, whatever the text's storage; += has.
        {"str", "INC", "error 2713"},
        {"str", "INC.I16", "error 2713"},
        {"str", "INC.R8", "error 2713"},
        {"cstr(4)", "INC", "error 2713"},
        {"pstr(3)", "INC", "error 2713"},
        {"str", "DEC", "error 2713"},
        {"cstr(4)", "DEC.I16", "error 2713"},
        {"field", "INC", "error 2791"}, // no property engine installed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.decl) + ": " + row.code);
        // Assigning the text "7" lets one setup serve numbers and texts alike, since ASSIGN
        // converts it to the type of X.
        std::string body = std::string(".local X ") + row.decl + "\n REF X\n PUSHSTR \"7\"\n ASSIGN\n";
        // A field row drops the setup, so nothing has been stored in X before the operator under
        // test runs.
        if (std::string(row.decl) == "field")
            body = ".local X field\n";
        // The bound reference must be pushed before the row's code, which adds its operand, if it
        // has one, and the operator. VAL X then reads the variable itself, so the test sees what
        // was stored.
        body += std::string(" REF.BIND X\n ") + row.code + "\n VAL X";
        EXPECT_EQ(show(eval(body)), row.result);
    }
}

// These opcodes name their local directly, so only the operand, if there is one, goes on the stack
// and no reference is bound first.
TEST_F(OperatorsTest, LocalForms) {
    EXPECT_EQ(show(eval(".local X i16\n PUSHI16 32767\n ST.I16 X\n INCL.I16 X\n LD.I16 X")), "i16 -32768");
    EXPECT_EQ(show(eval(".local X i16\n PUSHI16 5\n ST.I16 X\n PUSHI16 7\n ADDL.I16 X\n LD.I16 X")), "i16 12");
    // The 16-bit operand must be sign-extended: 5 + (-7) is -2, whereas -7 read as unsigned 65529
    // would give 65534.
    EXPECT_EQ(show(eval(".local X i32\n PUSHI32 5\n ST.I32 X\n PUSHI16 -7\n ADDL.I32I16 X\n LD.I32 X")), "i32 -2");
    EXPECT_EQ(show(eval(".local X i32\n PUSHI32 -2147483648\n ST.I32 X\n PUSHI32 1\n SUBL.I32 X\n LD.I32 X")),
              "i32 2147483647");
    EXPECT_EQ(show(eval(".local X i32\n PUSHI32 5\n ST.I32 X\n PUSHI16 7\n SUBL.I32I16 X\n LD.I32 X")), "i32 -2");
    EXPECT_EQ(show(eval(".local X i16\n PUSHI16 5\n ST.I16 X\n PUSHI16 7\n SUBL.I16 X\n LD.I16 X")), "i16 -2");
    // ADDL.I16 refuses a text local, although ADDEQ appends an i16 to a str.
    EXPECT_EQ(show(eval(".local X str\n PUSHI16 1\n ADDL.I16 X\n PUSHI16 0")), "error 2713");
}

// The fast opcodes and the general ones give the same results on random
// operands of the fast form's type.
TEST_F(OperatorsTest, FastFormsAgreeWithTheGeneralOnes) {
    // The type is declared for every parameter of both procedures, so the general opcode meets the
    // same operand types as the fast one.
    struct Pair {
        const char* type;
        const char* fast;
        const char* general;
    };
    const Pair pairs[] = {
        {"i16", "ADD.I16", "ADD"}, {"i16", "SUB.I16", "SUB"}, {"i16", "MUL.I16", "MUL"},
        {"i16", "DIV.I16", "DIV"}, {"i16", "MOD.I16", "MOD"}, {"i16", "NE.I16", "NE"},
        {"i16", "LT.I16", "LT"},   {"i16", "LE.I16", "LE"},   {"i16", "EQ.I16", "EQ"},
        {"i16", "GE.I16", "GE"},   {"i16", "GT.I16", "GT"},   {"i16", "AND.I16", "AND"},
        {"i16", "OR.I16", "OR"},   {"i32", "ADD.I32", "ADD"}, {"i32", "SUB.I32", "SUB"},
        {"i32", "MUL.I32", "MUL"}, {"i32", "DIV.I32", "DIV"}, {"i32", "MOD.I32", "MOD"},
        {"i32", "NE.I32", "NE"},   {"i32", "LT.I32", "LT"},   {"i32", "LE.I32", "LE"},
        {"i32", "EQ.I32", "EQ"},   {"i32", "GE.I32", "GE"},   {"i32", "GT.I32", "GT"},
        {"r8", "ADD.R8", "ADD"},   {"r8", "SUB.R8", "SUB"},   {"r8", "MUL.R8", "MUL"},
        {"r8", "DIV.R8", "DIV"},   {"r8", "NE.R8", "NE"},     {"r8", "LT.R8", "LT"},
        {"r8", "LE.R8", "LE"},     {"r8", "EQ.R8", "EQ"},     {"r8", "GE.R8", "GE"},
        {"r8", "GT.R8", "GT"},
    };
    const char* unary[][3] = {{"i16", "NEG.I16", "NEG"}, {"i32", "NEG.I32", "NEG"}, {"r8", "NEG.R8", "NEG"},
                              {"i16", "NOT.I16", "NOT"}};
    // The fixed seed lets a failure be reproduced with the same build. All rows draw from this one
    // generator, so adding or moving a row changes the operands of the rows after it.
    std::mt19937 rng(12345);
    auto operand = [&](const std::string& t) {
        CELLULEVM c;
        // Three draws in eight take an edge value, because uniform random numbers would hardly
        // ever hit zero divisors, equal operands or the ends of the range.
        const int pick = rng() % 8;
        if (t == "i16") {
            const std::int16_t edges[] = {0, 1, -1, 32767, -32768, 2, -2};
            c.set_i16(pick < 3 ? edges[rng() % 7] : static_cast<std::int16_t>(rng()));
        } else if (t == "i32") {
            // 65536 is here for products: 65536 * 65536 is 2 to the 32nd, which wraps to 0.
            const std::int32_t edges[] = {0, 1, -1, INT32_MAX, INT32_MIN, 65536, -65536};
            c.set_i32(pick < 3 ? edges[rng() % 7] : static_cast<std::int32_t>(rng()));
        } else {
            const double edges[] = {0.0, -0.0, 1.0, 0.1, 1e300, -1e-300, 0.3};
            // The exponent runs from -20 to 19, so nonzero values lie between 2 to the -20th and 2
            // to the 50th in magnitude, with fractions among them.
            c.set_f64(pick < 3 ? edges[rng() % 7]
                               : std::ldexp(double(static_cast<std::int32_t>(rng())), int(rng() % 40) - 20));
        }
        return c;
    };
    for (const Pair& p : pairs) {
        store.clear();
        const std::string params = std::string(" .param A ") + p.type + "\n .param B " + p.type + "\n VAL A\n VAL B\n ";
        // F holds the fast opcode and G the general one; the rest of the two procedures is
        // identical, so a difference in result can come only from the opcode.
        store.add(".proc F\n" + params + p.fast + "\n RETVAL\n END\n.end\n.proc G\n" + params + p.general +
                  "\n RETVAL\n END\n.end\n");
        for (int i = 0; i < 150; ++i) {
            const CELLULEVM a = operand(p.type), b = operand(p.type);
            // Both procedures get the same two cells. Failures are compared too: a zero divisor
            // must give the same error number from each.
            const RunResult f = run("F", {a, b}), g = run("G", {a, b});
            std::string fs = show(f), gs = show(g);
            // MOD gives its remainder as a 32-bit integer; MOD.I16 as 16 bits.
            if (std::string(p.fast) == "MOD.I16" && gs.rfind("i32 ", 0) == 0)
                gs = "i16 " + gs.substr(4);
            // The first disagreement ends the whole test, and the message names the operands
            // needed to repeat it.
            ASSERT_EQ(fs, gs) << p.fast << " on " << cell_text(a) << ", " << cell_text(b);
        }
    }
    // The same comparison with one parameter; the i16 and i32 edges include the lowest value,
    // whose negation wraps to itself.
    for (const auto& u : unary) {
        store.clear();
        const std::string params = std::string(" .param A ") + u[0] + "\n VAL A\n ";
        store.add(".proc F\n" + params + u[1] + "\n RETVAL\n END\n.end\n.proc G\n" + params + u[2] + "\n RETVAL\n END\n.end\n");
        for (int i = 0; i < 150; ++i) {
            const CELLULEVM a = operand(u[0]);
            ASSERT_EQ(show(run("F", {a})), show(run("G", {a}))) << u[1];
        }
    }
}

} // namespace
} // namespace qx::test
