// Constants, conversions of the top, subscripts, indirection and assignment
// into every storage type, fields through a fake property engine.
#include "fake_properties.h"
#include "ops_test_kit.h"

#include "language/values/conversions.h"

namespace qx::test {
namespace {

// Runs short instruction listings on the interpreter and compares what each leaves, printed with
// its type such as "i16 -25536", or the number of the error it raises. The table covers plain
// values: conversions, assignment into typed locals, subscripts, indirection by name and
// addresses. The field tests put a fake property engine in place of the installed one, so that a
// write through a field reference goes to the engine and its record of the last access can be
// checked. That engine must be installed before a listing touches a field and replaced before it
// is destroyed.
class ValuesTest : public OpsTest {};

// The second column is the result in test mode, the third the result outside it where the two
// differ. Without the check an integer keeps its low 16 bits: 40000 becomes 40000 - 65536 =
// -25536, and 70000 becomes 4464. A real is compared with the range before its fraction is
// dropped, so -32768.5 is refused as an i16 in test mode although it would be cut to -32768.
TEST_F(ValuesTest, TableOfCases) {
    // The assignment rows show how each storage type fits a value. A fix local pads with spaces or
    // cuts: "abc" gives "abc  " in fix(5) and "ab" in fix(2). A cstr or pstr local holds one
    // character less than its declared size, so cstr(3) keeps "ab" and pstr(4) keeps "abc" of
    // "abcdef". Unsigned targets wrap without an error: 300 in a u8 reads back as 300 - 256 = 44,
    // and -1 in a u16 as 65535.
    const OpCase cases[] = {
        // Conversions of the top: narrowing checked in test mode only.
        {"PUSHI32 40000\n CV.I32>I16", "error 4221", "i16 -25536", "une transformation de type"},
        {"PUSHI32 40000\n CV.ANY>I16", "error 4221", "i16 -25536"},
        {"PUSHR4 40000\n CV.R4>I16", "error 4221", "i16 -25536"},
        {"PUSHR8 -32768.5\n CV.R8>I16", "error 4221", "i16 -32768"},
        {"PUSHR8 2147483647.5\n CV.R8>I32", "error 4221", "i32 2147483647"},
        {"PUSHR4 2147483648\n CV.R4>I32", "i32 -2147483648", nullptr},
        {"PUSHR8 1e39\n CV.R8>R4", "error 4221", "r4 inf"},
        {"PUSHI16 -5\n CV.I16>I32", "i32 -5", nullptr},
        {"PUSHR8 2.5\n CV.I16>I32", "r8 2.5", nullptr},
        {"PUSHI16 3\n CV.INT>R4", "r4 3", nullptr},
        {"PUSHI32 7\n CV.I32>R8", "r8 7", nullptr},
        {"PUSHR4 0.5\n CV.R4>R8", "r8 0.5", nullptr},
        {"PUSHSTR \" 12.5\"\n CV.ANY>R8", "r8 12.5", nullptr},
        {"PUSHSTR \"70000\"\n CV.ANY>I16", "error 2582", "i16 4464"},
        {"PUSHR8 0.1\n CV.ANY>STR", "str \"0.1\"", nullptr},
        {"PUSHR8 1e20\n CV.ANY>STR", "str \"1e+20\"", nullptr},
        {"PUSHI32 -3\n CV.ANY>STR", "str \"-3\"", nullptr},
        {"EMPTY\n CV.ANY>I32", "error 2713", nullptr},
        // Constants and the stack.
        {"PUSHSTR \"\"\n LEN", "i16 0", nullptr},
        {"PUSHSTR \"ab\"\n DUP\n CONCAT", "str \"abab\"", nullptr},
        {"PUSHI16 4\n PUSHSTR \"x\"\n CONCAT", "str \"4x\"", nullptr},
        // Assignment into every storage type.
        {".local X fix(5)\n REF X\n PUSHSTR \"abc\"\n ASSIGN\n VAL X", "str \"abc  \"", nullptr},
        {".local X fix(2)\n REF X\n PUSHSTR \"abc\"\n ASSIGN\n VAL X", "str \"ab\"", nullptr},
        {".local X cstr(3)\n REF X\n PUSHSTR \"abc\"\n ASSIGN\n VAL X", "str \"ab\"", nullptr},
        {".local X pstr(4)\n REF X\n PUSHSTR \"abcdef\"\n ASSIGN\n VAL X", "str \"abc\"", nullptr},
        {".local X pstr(4)\n REF X\n PUSHI32 42\n ASSIGN\n VAL X", "str \"42\"", nullptr},
        {".local X char\n REF X\n PUSHSTR \"xyz\"\n ASSIGN\n VAL X", "str \"x\"", nullptr},
        {".local X char\n REF X\n PUSHSTR \"\"\n ASSIGN\n VAL X", "str \" \"", nullptr},
        {".local X struct(4)\n REF X\n PUSHSTR \"ab\"\n ASSIGN\n VAL X", "error 4238", "str \"ab\\x00\\x00\""},
        {".local X struct(2)\n REF X\n PUSHSTR \"ab\"\n ASSIGN\n VAL X", "str \"ab\"", nullptr},
        {".local X fix(3)\n REF X\n EMPTY\n ASSIGN\n VAL X", "error 2719", nullptr, "une affectation"},
        {".local X u8\n REF X\n PUSHI32 300\n ASSIGN\n VAL X", "i16 44", nullptr},
        {".local X u16\n REF X\n PUSHI16 -1\n ASSIGN\n VAL X", "i32 65535", nullptr},
        {".local X i16\n REF X\n PUSHSTR \"70000\"\n ASSIGN\n VAL X", "error 2582", "i16 4464"},
        {".local X i16\n REF X\n PUSHI32 70000\n ASSIGN\n VAL X", "error 4221", "i16 4464"},
        {".local X u32\n REF X\n PUSHI16 -1\n ASSIGN\n VAL X", "u32 4294967295", nullptr},
        {".local X r6\n REF X\n PUSHR8 2.5\n ASSIGN\n VAL X", "r8 2.5", nullptr},
        {".local X r6\n REF X\n PUSHSTR \"-0.75\"\n ASSIGN\n VAL X", "r8 -0.75", nullptr},
        {".local X num(0x0502)\n REF X\n PUSHR8 12.5\n ASSIGN\n VAL X", "r8 12.5", nullptr},
        {".local X num(0x0502)\n REF X\n PUSHI32 123456\n ASSIGN\n VAL X", "error 2722", nullptr},
        {".local X cur\n REF X\n PUSHSTR \"12.345\"\n ASSIGN\n VAL X", "cur 12.345", nullptr},
        {".local X cur\n REF X\n PUSHR8 1.5\n ASSIGN\n VAL X\n PUSHI16 1\n ADD", "cur 2.5", nullptr},
        {".local X cur\n REF X\n PUSHR8 1.5\n ASSIGN\n VAL X\n PUSHR8 3\n MUL\n PUSHI16 2\n DIV", "cur 2.25", nullptr},
        {".local X cur\n REF X\n PUSHR8 1.5\n ASSIGN\n VAL X\n PUSHI16 0\n DIV", "error 2706", nullptr},
        {".local X cur\n REF X\n PUSHR8 1.5\n ASSIGN\n VAL X\n NEG", "cur -1.5", nullptr},
        {".local X cur\n REF X\n PUSHR8 1.5\n ASSIGN\n VAL X\n PUSHR8 1.5\n GE", "i16 1", nullptr},
        {".local X cur\n REF X\n PUSHR8 1.5\n ASSIGN\n VAL X\n JZ NO\n PUSHI16 1\n JMP OUT\nNO:\n PUSHI16 0\nOUT:", "i16 1", nullptr},
        {".local X str\n REF X\n PUSHR8 0.5\n ASSIGN\n VAL X", "str \"0.5\"", nullptr},
        {".local X obj(8)\n REF X\n PUSHI16 0\n ASSIGN\n PUSHI16 0", "error 4218", nullptr},
        {".local X auto\n REF X\n PUSHI16 0\n ASSIGN\n PUSHI16 0", "error 4559", nullptr},
        {".local X memo\n REF X\n PUSHI16 0\n ASSIGN\n PUSHI16 1", "i16 1", nullptr},
        {".local X memo\n REF X\n PUSHI16 1\n ASSIGN\n PUSHI16 1", "error 2713", nullptr},
        {".local X dynobj\n REF X\n PUSHI32 0\n ASSIGN\n PUSHI16 1", "i16 1", nullptr},
        {".local X dynobj\n REF X\n PUSHI32 5\n ASSIGN\n PUSHI16 1", "error 4527", nullptr},
        {".local X dynobj\n REF X\n PUSHSTR \"a\"\n ASSIGN\n PUSHI16 1", "error 2713", nullptr},
        {".local X i16\n REF X\n PUSHR8 -3.7\n ASSIGN.I16\n LD.I16 X", "i16 -3", nullptr},
        {".local X r8\n REF X\n PUSHR8 -3.7\n ASSIGN.8\n LD.R8 X", "r8 -3.7", nullptr},
        {".local X i16\n REF X\n PUSHR8 -3.7\n ASSIGN.8\n PUSHI16 0", "error 2713", nullptr},
        {".local X str\n REF X\n PUSHI16 1\n ASSIGN.I16\n PUSHI16 0", "error 2713", nullptr},
        {".local X u8\n PUSHI32 513\n ST.U8 X\n LD.U8 X", "i16 1", nullptr},
        {".local X i16\n PUSHR8 9.9\n ST.I16 X\n LD.I16 X", "i16 9", nullptr},
        {".local X str\n PUSHI32 12\n ST.STR X\n LD.STR X", "str \"12\"", nullptr},
        // Subscripts: a sub-array after one, an element after two.
        {".local A i32[3,4]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n PUSHI32 77\n ASSIGN\n"
         " REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.VAL",
         "i32 77", nullptr},
        {".local A i32[3,4]\n REF A\n PUSHI16 3\n IDX.REF\n PUSHI16 4\n IDX.REF\n PUSHI32 9\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.REF\n PUSHI16 4\n IDX.VAL",
         "i32 0", nullptr},
        {".local A i32[3,4]\n REF A\n PUSHI16 1\n IDX.REF\n PUSHI16 5\n IDX.VAL", "error 2709", nullptr},
        {".local A i32[3,4]\n REF A\n PUSHI16 0\n IDX.REF", "error 2709", nullptr},
        {".local A i32[3,4]\n REF A\n PUSHI16 4\n IDX.REF", "error 2709", nullptr},
        {".local A i16[2,2,2]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 2\n IDX.REF\n PUSHI16 2\n IDX.REF\n"
         " PUSHI16 5\n ASSIGN\n REF A\n PUSHI16 2\n IDX.VAL2\n PUSHI16 2\n IDX.VAL2\n PUSHI16 2\n IDX.VAL",
         "i16 5", nullptr},
        {".local X i32\n REF X\n PUSHI16 1\n IDX.VAL", "error 2708", nullptr},
        // A 32-bit index beyond 16 bits: refused in test mode, cut to 16 bits
        // (65538 to 2) otherwise.
        {".local A i32[3]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHI32 8\n ASSIGN\n REF A\n PUSHI32 65538\n IDX.VAL",
         "error 4221", "i32 8"},
        {".local A str[2]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHSTR \"b\"\n ASSIGN\n REF A\n PUSHSTR \"2\"\n IDX.VAL", "str \"b\"", nullptr},
        {".local A i32[3]\n REF A\n PUSHI16 1\n ADD", "error 2707", nullptr},
        {".local A i32[3]\n REF A\n SIZEOF", "i32 3", nullptr},
        {".local X cstr(10)\n REF X\n SIZEOF", "i32 9", nullptr},
        {".local X str\n REF X\n SIZEOF", "i32 4", nullptr},
        {".local X cur\n REF X\n SIZEOF", "i32 10", nullptr},
        {".local X fix(6)\n REF X\n LEN", "i16 6", nullptr},
        {".local X pstr(6)\n REF X\n PUSHSTR \"ab\"\n ASSIGN\n REF X\n LEN", "i16 2", nullptr},
        // Indirection by name.
        {".local X i32\n PUSHI32 5\n ST.I32 X\n PUSHSTR \"X\"\n INDIR.VAL", "i32 5", nullptr},
        {".local X i32\n PUSHSTR \"X\"\n INDIR.REF\n PUSHI32 6\n ASSIGN\n LD.I32 X", "i32 6", nullptr},
        {"PUSHSTR \"NOPE\"\n INDIR.VAL", "error 2710", nullptr, "NOPE"},
        {"PUSHI16 1\n INDIR.VAL", "error 4510", nullptr},
        // Address of.
        {".local X str\n REF X\n ADDROF\n PUSHI32 0\n EQ", "i16 1", nullptr},
        {".local X str\n PUSHSTR \"a\"\n ST.STR X\n REF X\n ADDROF\n PUSHI32 0\n EQ", "i16 0", nullptr},
        {"PUSHI16 1\n ADDROF", "error 2713", nullptr},
        // The property flag only on fields.
        {".local X i32\n PROP 3\n REF.BIND X", "error 4193", nullptr},
        {".local X i32\n PROP 3\n VAL.BIND X", "error 4193", nullptr},
    };
    // The subscript rows fix the bounds: they start at 1 and are checked one dimension at a time.
    // With i32[3,4], a first subscript of 0 or 4 is refused before a second is given, and 5 is
    // refused as the second. An uncut 65538 would be out of range of i32[3]; cut to 16 bits it is
    // 2 and finds the 8 stored there.
    run_cases(cases);
}

// Gives each test a fresh property engine, as the engine is a member of the fixture and the
// framework builds a new fixture for each test. Listings evaluated within one test share it, so a
// check on its last access must directly follow the listing it is about.
class FieldTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        // The interpreter is handed a pointer to a member of this object, and the call answers the
        // engine it replaces, which is kept for the teardown.
        previous = VM_pSetMoteurProprietes(&engine);
    }
    void TearDown() override {
        // The earlier engine goes back before this fixture is destroyed; otherwise the interpreter
        // would keep a pointer to a dead member and the next test using fields would follow it.
        VM_pSetMoteurProprietes(previous);
        OpsTest::TearDown();
    }
    // Keeps what was written, so a later read gives it back, and records the object, property and
    // two subscripts of the latest access in its member last.
    FakeProperties engine;
    PropertyEngine* previous = nullptr;
};

TEST_F(FieldTest, AssignmentAndCompoundOperatorsGoThroughTheProperties) {
    // ASSIGN takes the field reference and the text from the stack, and VAL.BIND then reads the
    // field back, so an equal text shows that both directions work.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n PUSHSTR \"hello\"\n ASSIGN\n VAL.BIND F")), "str \"hello\"");
    // With no PROP in the listing, the access carries property code 0.
    EXPECT_EQ(engine.last.property, 0);
    // A property code set by PROP lands in the field cell.
    EXPECT_EQ(show(eval(".local F field\n PROP 7\n REF.BIND F\n PUSHI16 12\n ASSIGN\n PROP 7\n VAL.BIND F")), "i16 12");
    // The listing gives PROP 7 ahead of the write and again ahead of the read, so the last access
    // recorded must carry 7 and not the 0 of the previous listing.
    EXPECT_EQ(engine.last.property, 7);
    // += on a field: the field's text first.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n PUSHSTR \"ab\"\n ASSIGN\n REF.BIND F\n PUSHI16 3\n ADDEQ\n VAL.BIND F")),
              "str \"ab3\"");
    // INC reads 5 through the field, adds 1 and writes 6 back; the i16 type of the stored number
    // is kept.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n PUSHI16 5\n ASSIGN\n REF.BIND F\n INC\n VAL.BIND F")), "i16 6");
    // Same path for a subtraction, 5 - 2 = 3, read back this time by VAL instead of VAL.BIND.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n PUSHI16 5\n ASSIGN\n REF.BIND F\n PUSHI16 2\n SUBEQ\n VAL F")), "i16 3");
    // A field read as an operand.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n PUSHI16 5\n ASSIGN\n VAL F\n PUSHI16 2\n MUL")), "i16 10");
    // A field's stored subscripts are not free: a further subscript is refused.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n PUSHI16 1\n IDX.VAL")), "error 2708");
    // A field reference has no address to give: it is refused with the same error as ADDROF on a
    // plain integer.
    EXPECT_EQ(show(eval(".local F field\n REF.BIND F\n ADDROF")), "error 2713");
}

TEST_F(FieldTest, AWriteThatAsksToStopLeavesTheRunWithState2) {
    // The text "stop" makes the fake engine ask for the run to end during the assignment, before
    // the listing can finish with its final push.
    RunResult r = eval(".local F field\n REF.BIND F\n PUSHSTR \"stop\"\n ASSIGN\n PUSHI16 1");
    EXPECT_EQ(r.state, state::Request);
    // A requested stop is told apart from a failure by the state alone: no error number is set.
    EXPECT_EQ(r.error_id, 0u);
}

TEST_F(FieldTest, FieldCellsTakeTwoSubscripts) {
    // A field cell whose subscripts are free: built by the engine's reader.
    CELLULEVM cell;
    // Only the object is set here, so both subscripts keep their defaults, and the reads below
    // show that the defaults survive being written to a cell and read back.
    FieldCell f;
    f.object = 9;
    f.write(cell);
    FieldCell back = FieldCell::read(cell);
    EXPECT_EQ(back.object, 9u);
    EXPECT_EQ(back.first, kNoSubscript);
    EXPECT_EQ(back.second, kNoSubscript);
    // The type word lets the cell be passed as an argument to a parameter declared as a field.
    EXPECT_EQ(cell.type_word(), type::Field);
    // Passed as a by-reference field local, it takes two subscripts and refuses a third.
    store.clear();
    // In Q the first IDX.REF fills the first free subscript with 2 and the next fills the second
    // with 3, after which 8 is written to that element. R goes one subscript further, to 4, when
    // both places are already taken.
    store.add(".proc P\n .param F field\n VAL.BIND F\n RETVAL\n END\n.end\n"
              ".proc Q\n .param F field\n REF.BIND F\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n PUSHI16 8\n ASSIGN\n"
              " PUSHI16 1\n RETVAL\n END\n.end\n"
              ".proc R\n .param F field\n REF.BIND F\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n PUSHI16 4\n IDX.REF\n"
              " RETVAL\n END\n.end\n");
    // The 1 is pushed after the assignment, so getting it back shows that the write went through
    // and the procedure ran to its end.
    EXPECT_EQ(show(run("Q", {cell})), "i16 1");
    // Two different subscripts are used so that a swap of first and second would show; the object
    // number 9 must also arrive unchanged from the caller's cell.
    EXPECT_EQ(engine.last.first, 2);
    EXPECT_EQ(engine.last.second, 3);
    EXPECT_EQ(engine.last.object, 9u);
    // The third subscript finds no free place and raises the error given for subscripting a plain
    // i32 local.
    EXPECT_EQ(show(run("R", {cell})), "error 2708");
}

} // namespace
} // namespace qx::test
