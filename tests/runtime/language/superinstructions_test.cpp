// The run copy of a block's code: which sequences a load fuses and where,
// the stored code left as assembled, and a fused byte met outside a run copy.
#include "kit.h"

#include "language/asm/assembler.h"
#include "language/vm/element_statements.h"
#include "language/vm/procedure.h"
#include "language/vm/superinstructions.h"

#include <memory>
#include <utility>
#include <vector>

namespace qx::test {
namespace {

struct FuseCase {
    const char* body;                                    // declarations and code of P
    std::vector<std::pair<std::size_t, int>> fused;      // code offset and fused opcode, in order
};

// Assembles P with `locals` and `body`, and loads it; nullptr on failure.
std::unique_ptr<CodeBlock> loaded(const std::string& locals, const std::string& body) {
    std::vector<AssembledProcedure> procs;
    AsmError e;
    const std::string listing = ".proc P\n" + locals + body + "\n PUSHI16 0\n RETVAL\n END\n.end\n";
    EXPECT_TRUE(assemble(listing, procs, e)) << "line " << e.line << ": " << e.message;
    if (procs.size() != 1)
        return nullptr;
    BlockError be;
    auto block = VM_pChargeProcedure(procs[0].bytes.data(), procs[0].bytes.size(), &be);
    EXPECT_TRUE(block) << be.text();
    // The stored block is byte for byte what was assembled.
    if (block) {
        EXPECT_EQ(block->bytes, procs[0].bytes);
    }
    return block;
}

// Loads P and answers the offsets where its run copy differs.
std::vector<std::pair<std::size_t, int>> fused_in(const std::string& body) {
    std::vector<std::pair<std::size_t, int>> out;
    const auto block = loaded(".local A i32\n.local B i32\n.local C i32\n.local X r8\n.local H i16\n"
                              ".local M cur\n.local S str\n",
                              body);
    if (!block)
        return out;
    EXPECT_EQ(block->run.size(), block->code_size);
    for (std::size_t at = 0; at < block->run.size(); ++at)
        if (block->run[at] != block->code[at])
            out.emplace_back(at, block->run[at]);
    return out;
}

TEST(Superinstructions, SequencesFusedAtLoad) {
    using namespace fused;
    const FuseCase cases[] = {
        {" LD.I32 A\n LD.I32 B\n ADD.I32\n ST.I32 C", {{0, LL_ST_ADD_I32}}},
        {" LD.I16 H\n LD.I16 H\n SUB.I16\n ST.I16 H", {{0, LL_ST_SUB_I16}}},
        {" LD.R8 X\n LD.R8 X\n MUL.R8\n ST.8 X", {{0, LL_ST_MUL_R8}}},
        // Operands of another width, an operator with no fused form.
        {" LD.I32 A\n LD.I16 H\n ADD.I32\n ST.I32 C", {}},
        {" LD.I32 A\n LD.I32 B\n MUL.I32\n ST.I32 C", {}},
        // Sequences may overlap: the one inside runs when a jump reaches it.
        {" LD.I32 A\n PUSHI32 1\n ADD.I32\n ST.I32 C", {{0, LK_ST_ADD_I32}, {3, K_ST_ADD_I32}}},
        {" LD.I32 A\n PUSHI32 1\n SUB.I32\n DROP", {{0, LK_SUB_I32}}},
        {" LD.R8 X\n PUSHR8 0.5\n MUL.R8\n PUSHR8 0.5\n ADD.R8\n ST.8 X", {{0, LK_MUL_R8}, {13, K_ST_ADD_R8}}},
        // A statement where no other form starts is compiled whole.
        {" PUSHI16 1\n PUSHI16 2\n ADD.I16\n ST.I16 H", {{0, STATEMENT}, {3, K_ST_ADD_I16}}},
        // A constant of another width.
        {" LD.I32 A\n PUSHI16 1\n ADD.I32\n DROP", {}},
        {" LD.I32 A\n PUSHI32 2\n LT.I32\n JZ.I16 L\nL:", {{0, LK_LT_JZ}}},
        {" LD.I32 A\n PUSHI32 2\n NE.I32\n JZ.I16 L\nL:", {{0, LK_NE_JZ}}},
        {" LD.I32 A\n PUSHI32 2\n LT.I32\n JZ L\nL:", {}},
        // Subscripts of an array local by a local or a constant.
        {" REF A\n LD.I32 B\n IDX.VAL\n DROP", {{0, REF_IDX_VAL}}},
        {" REF A\n LD.I16 H\n IDX.REF2\n DROP", {{0, REF_IDX_REF}}},
        {" REF A\n PUSHI32 7\n IDX.VAL2\n DROP", {{0, REF_IDX_VAL}}},
        {" REF A\n LD.R8 X\n IDX.VAL\n DROP", {}},
        // Element statements: a[i] = x, += x, -= x, and a[i] = b[j] op x,
        // whose second subscript is fused too (a jump may reach it).
        {" REF A\n PUSHI16 2\n IDX.REF\n LD.I32 C\n ASSIGN", {{0, ELEM_SET}}},
        {" REF A\n LD.I32 B\n IDX.REF2\n PUSHR8 0.5\n ADDEQ", {{0, ELEM_SET}}},
        {" REF A\n LD.I32 B\n IDX.REF\n PUSHI16 1\n SUBEQ", {{0, ELEM_SET}}},
        {" REF A\n LD.I32 B\n IDX.REF\n REF A\n LD.I32 B\n IDX.VAL\n LD.I32 C\n ADD\n ASSIGN",
         {{0, ELEM_UPDATE}, {7, REF_IDX_VAL}}},
        {" REF A\n PUSHI32 1\n IDX.REF\n REF B\n LD.I16 H\n IDX.VAL2\n PUSHR8 2\n MUL\n ASSIGN",
         {{0, ELEM_UPDATE}, {9, REF_IDX_VAL}}},
        // Two and three subscripts on either side (the second array's first
        // subscript fused).
        {" REF A\n LD.I32 B\n IDX.REF\n PUSHI16 3\n IDX.REF\n LD.I32 C\n ASSIGN", {{0, ELEM_SET}}},
        {" REF A\n LD.I32 B\n IDX.REF\n PUSHI16 3\n IDX.REF2\n LD.I16 H\n IDX.REF\n REF A\n PUSHI16 1\n IDX.REF\n"
         " LD.I32 C\n IDX.VAL\n LD.I32 C\n SUB\n ASSIGN",
         {{0, ELEM_UPDATE}, {15, REF_IDX_REF}}},
        // A value that is not a number of a local or a constant, an operator
        // with no element form, four subscripts, a subscript after IDX.VAL.
        {" REF A\n LD.I32 B\n IDX.REF\n PUSHSTR \"x\"\n ASSIGN", {{0, REF_IDX_REF}}},
        {" REF A\n LD.I32 B\n IDX.REF\n REF A\n LD.I32 B\n IDX.VAL\n LD.I32 C\n DIV\n ASSIGN",
         {{0, REF_IDX_REF}, {7, REF_IDX_VAL}}},
        {" REF A\n PUSHI16 1\n IDX.REF\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n PUSHI16 4\n IDX.REF\n"
         " LD.I32 C\n ASSIGN",
         {{0, REF_IDX_REF}}},
        {" REF A\n LD.I32 B\n IDX.VAL\n PUSHI16 3\n IDX.REF\n LD.I32 C\n ASSIGN", {{0, REF_IDX_VAL}}},
        // The back-edge of a loop with its limit and test.
        {"T:\n LD.I32 B\n FOR.TEST.I32 A, 1, D\n FOR.STEP.I32 A, 1, T\nD:", {{9, FOR_LOOP_I32_L}}},
        {"T:\n PUSHI32 9\n FOR.TEST.I32 A, 0, D\n FOR.STEP.I32 A, -1, T\nD:", {{11, FOR_LOOP_I32_K}}},
        {"T:\n LD.I16 H\n FOR.TEST.I16 H, 1, D\n FOR.STEP.I16 H, 1, T\nD:", {{9, FOR_LOOP_I16_L}}},
        {"T:\n PUSHI16 4\n FOR.TEST.I16 H, 1, D\n FOR.STEP.I16 H, 1, T\nD:", {{9, FOR_LOOP_I16_K}}},
        // A statement before a back-edge is taken with it even where a
        // shorter form starts when it is the loop's whole body or of two
        // steps; one of three steps after which the body starts elsewhere
        // is not.
        {"T:\n LD.I32 B\n FOR.TEST.I32 A, 1, D\n LD.I32 C\n LD.I32 A\n ADD.I32\n ST.I32 C\n FOR.STEP.I32 A, 1, T\nD:",
         {{9, STATEMENT}, {19, FOR_LOOP_I32_L}}},
        {"T:\n LD.I32 B\n FOR.TEST.I32 A, 1, D\n LD.I32 A\n PUSHI32 1\n ADD.I32\n ST.I32 C\n FOR.STEP.I32 A, 1, T\nD:",
         {{9, STATEMENT}, {12, K_ST_ADD_I32}, {21, FOR_LOOP_I32_L}}},
        {"T:\n LD.I32 B\n FOR.TEST.I32 A, 1, D\n LD.I32 A\n PUSHI32 1\n ADD.I32\n PUSHI32 2\n ADD.I32\n ST.I32 C\n"
         " FOR.STEP.I32 A, 1, T\nD:",
         {{9, STATEMENT}, {18, K_ST_ADD_I32}, {27, FOR_LOOP_I32_L}}},
        {"T:\n LD.I32 B\n FOR.TEST.I32 A, 1, D\n PUSHI16 0\n DROP\n LD.I32 A\n PUSHI32 1\n ADD.I32\n PUSHI32 2\n"
         " ADD.I32\n ST.I32 C\n FOR.STEP.I32 A, 1, T\nD:",
         {{13, LK_ADD_I32}, {22, K_ST_ADD_I32}, {31, FOR_LOOP_I32_L}}},
        // A test of another variable, a limit of another width, a step to
        // something else than a test.
        {"T:\n LD.I32 B\n FOR.TEST.I32 C, 1, D\n FOR.STEP.I32 A, 1, T\nD:", {}},
        {"T:\n LD.I16 H\n FOR.TEST.I32 A, 1, D\n FOR.STEP.I32 A, 1, T\nD:", {}},
        {"T:\n LD.I32 B\n DROP\n FOR.STEP.I32 A, 1, T", {}},
        // A text appended to the local it is stored back into.
        {".local S str\n.local T str\n LD.STR S\n PUSHSTR \"x\"\n CONCAT\n ST.STR S", {{0, STR_APPEND_K}}},
        {".local S str\n.local T str\n LD.STR S\n LD.STR T\n CONCAT\n ST.STR S", {{0, STR_APPEND_L}}},
        {".local S str\n LD.STR S\n LD.STR S\n CONCAT\n ST.STR S", {{0, STR_APPEND_L}}},
        // The reserve, the push of one 32-bit integer and a call of one
        // argument; the push of a local and a constant keeps its own form
        // for a jump that reaches it.
        {".byname F nostore\n RES.RESERVE\n PUSHI32 5\n CALLN F, 1", {{0, RESERVE_CALL}}},
        {".byname F nostore\n RES.RESERVE\n LD.I32 A\n CALLN F, 1", {{0, RESERVE_CALL}}},
        {".byname F nostore\n RES.RESERVE\n LD.I32 A\n PUSHI32 1\n SUB.I32\n CALLN F, 1",
         {{0, RESERVE_CALL_LK_SUB}, {1, LK_SUB_I32}}},
        {".byname F nostore\n RES.RESERVE\n LD.I32 A\n PUSHI32 1\n ADD.I32\n CALLN F, 1",
         {{0, RESERVE_CALL_LK_ADD}, {1, LK_ADD_I32}}},
        // Another push, another operator, another count.
        {".byname F nostore\n RES.RESERVE\n PUSHI16 5\n CALLN F, 1", {}},
        {".byname F nostore\n RES.RESERVE\n LD.I16 H\n CALLN F, 1", {}},
        {".byname F nostore\n RES.RESERVE\n LD.I32 A\n PUSHI32 1\n MUL\n CALLN F, 1", {}},
        {".byname F nostore\n RES.RESERVE\n PUSHI32 5\n CALLN F, 2", {}},
        {".byname F nostore\n RES.RESERVE\n PUSHI32 5\n PUSHI32 6\n CALLN F, 2", {}},
        {".byname F nostore\n RES.RESERVE\n LD.I32 A\n PUSHI32 1\n SUB.I32\n CALLN F, 0", {{1, LK_SUB_I32}}},
        // Stored elsewhere, or put in front.
        {".local S str\n.local T str\n LD.STR S\n PUSHSTR \"x\"\n CONCAT\n ST.STR T", {}},
        {".local S str\n.local T str\n LD.STR T\n LD.STR S\n CONCAT\n ST.STR S", {}},
    };
    for (const FuseCase& k : cases) {
        SCOPED_TRACE(k.body);
        EXPECT_EQ(fused_in(k.body), k.fused);
    }
}

TEST(Superinstructions, ExpressionStatementsFusedAtLoad) {
    using namespace fused;
    const FuseCase cases[] = {
        // Through a reference: any operators over locals and constants, the
        // result of the target's type.
        {" REF M\n VAL M\n VAL M\n PUSHI16 3\n MUL\n ADD\n ASSIGN", {{0, STATEMENT}}},
        {" REF A\n LD.I32 B\n PUSHI32 2\n MUL\n LD.I16 H\n SUB\n ASSIGN", {{0, STATEMENT}}},
        {" REF X\n VAL X\n LD.R8 X\n SUB.R8\n ASSIGN", {{0, STATEMENT}}},
        {" REF M\n PUSHI32 3\n VAL M\n SUB\n VAL A\n ADD\n ASSIGN", {{0, STATEMENT}}},
        // Through a typed store.
        {" VAL A\n LD.I16 H\n ADD\n PUSHI16 1\n ADD\n ST.I32 C", {{0, STATEMENT}}},
        // Operands the general promotion converts, a result of another type
        // than the target's or than the store takes, a text, no operator, a
        // division, a store through a reference without one.
        {" REF M\n VAL M\n PUSHR8 0.5\n MUL\n ASSIGN", {}},
        {" REF X\n VAL X\n VAL A\n ADD\n ASSIGN", {}},
        {" REF A\n VAL M\n VAL M\n ADD\n ASSIGN", {}},
        {" VAL A\n VAL A\n ADD\n ST.I16 H", {}},
        {" REF S\n VAL S\n VAL S\n ADD\n ASSIGN", {}},
        {" REF A\n VAL B\n ASSIGN", {}},
        {" REF A\n VAL B\n VAL B\n DIV\n ASSIGN", {}},
        {" VAL A\n VAL A\n ADD\n ASSIGN\n PUSHI16 0\n DROP", {}},
        // An expression left on the stack is no statement.
        {" VAL A\n VAL B\n ADD\n VAL C\n ADD\n DROP", {}},
    };
    for (const FuseCase& k : cases) {
        SCOPED_TRACE(k.body);
        EXPECT_EQ(fused_in(k.body), k.fused);
    }
}

// Whether a step is the back-edge's that ends a looping statement.
bool is_loop(int code) { return code >= statement::LoopI32L && code <= statement::LoopI16KDeclared; }

// The steps of the first statement that a load compiles in P, the store (and
// the back-edge's step) last.
std::vector<int> statement_steps(const std::string& body) {
    std::vector<int> out;
    const auto block = loaded("", body);
    if (!block)
        return out;
    for (std::size_t at = 0; at < block->code_size; ++at)
        if (const StatementStep* s = block->statements.find(at)) {
            for (;; ++s) {
                out.push_back(s->code);
                if (statement::ends_looping(s->code))
                    continue; // the back-edge's step follows
                if (statement::ends_statement(s->code) || is_loop(s->code))
                    break;
            }
            break;
        }
    return out;
}

// A local the block declares keeps its compiled type in every activation:
// its reads and stores check its binding only, and its read as an
// operator's right operand (or left one of a sum or product) is the
// operator's own; when that local is the one stored into, the operator
// stores it (Into). A parameter (bound with its argument's type) and a name
// resolved on use (with its variable's) keep the check of the type word.
// The steps that write slot 0 take the accumulator (Acc); a declared read
// of it and an operator with a constant after it are one step (LocalK).
TEST(Superinstructions, StatementStepsByKindOfLocal) {
    using namespace statement;
    struct Case {
        const char* body;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {".local T cur\n.local P cur\n REF T\n VAL T\n VAL P\n PUSHI16 3\n MUL\n ADD\n ASSIGN",
         {MulCurrencyIntegerLocalK, AddCurrencyInto}},
        // A difference keeps its operands' order; an integer is brought to
        // currency in its slot, the amount read by the sum.
        {".local T cur\n.local P cur\n REF T\n VAL T\n VAL P\n PUSHI16 3\n MUL\n SUB\n ASSIGN",
         {ReadCurrencyDeclaredAcc, ReadCurrencyDeclared, MulCurrencyIntegerK, SubCurrencyAcc, StoreCurrencyKnown}},
        {".local T cur\n.local A i32\n REF T\n VAL T\n VAL A\n ADD\n ASSIGN",
         {ReadI32DeclaredAcc, ToCurrencyAcc, AddCurrencyInto}},
        // The left integer brought to currency after the right read: that
        // read stays a step of its own.
        {".local T cur\n.local A i32\n REF T\n VAL A\n VAL T\n SUB\n ASSIGN",
         {ReadI32DeclaredAcc, ReadCurrencyDeclared, ToCurrencyAcc, SubCurrencyAcc, StoreCurrencyKnown}},
        // X = X op Y of a sum or product: Y is read first, the operator
        // stores into X; a difference keeps its order.
        {".local S i32\n.local I i32\n LD.I32 S\n LD.I32 I\n ADD.I32\n PUSHI32 0\n ADD.I32\n ST.I32 S",
         {ReadI32DeclaredAcc, AddI32LAcc, AddI32KAcc, StoreI32Known}},
        {".local S i32\n.local I i32\n REF S\n VAL S\n VAL I\n ADD\n ASSIGN", {ReadI32DeclaredAcc, AddI32Into}},
        {".local S i32\n.local I i32\n REF S\n VAL S\n VAL I\n SUB\n ASSIGN",
         {ReadI32DeclaredAcc, SubI32LAcc, StoreI32Known}},
        {".local X r8\n.local Y r8\n REF X\n VAL X\n VAL Y\n VAL Y\n MUL\n SUB\n ASSIGN",
         {ReadR8DeclaredAcc, ReadR8Declared, MulR8L, SubR8Acc, StoreR8Known}},
        {".param N i32\n.local A i32\n REF A\n VAL N\n LD.I32 N\n ADD\n ASSIGN",
         {ReadI32ExactAcc, ReadI32, AddI32Acc, StoreI32Declared}},
        {".byname G i16\n.local H i16\n LD.I16 G\n PUSHI16 2\n ADD\n LD.I16 H\n SUB\n ST.I16 H",
         {ReadI16Acc, AddI16KAcc, SubI16Into}},
        {".byname G i16\n.local H i16\n LD.I16 H\n PUSHI16 2\n ADD\n ST.I16 G", {AddI16LocalK, StoreI16}},
        // A declared local read through a narrower type takes its bytes as
        // they are; one of another type than a VAL takes is not fused.
        {".local X r8\n.local A i32\n REF A\n LD.I32 X\n PUSHI32 1\n ADD\n ASSIGN",
         {AddI32LocalK, StoreI32Declared}},
        // A parameter read by LD.I32 (which takes any plain type of 4 bytes or
        // more) and stored by ST.I32 (numbers only): the store checks again.
        {".param N i32\n.local A i32\n LD.I32 N\n PUSHI32 1\n ADD\n ST.I32 N", {ReadI32Acc, AddI32KAcc, StoreI32}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        EXPECT_EQ(statement_steps(k.body), k.steps);
    }
}

// An element read REF a; LD.I32 i (or LD.I16); IDX.VAL is one step of a
// statement when the array is declared of one dimension of 16 or 32-bit
// integers (bytes, unsigned 16-bit ones), 8-byte reals or currency and the
// subscript a local the block declares; a statement may start with one,
// and a sum's other operand, read first, becomes the operator's own
// (T = T + A[I]: the element read, then the sum stored into T). Any other
// (4-byte reals, two dimensions, a subscript of another type, a constant or
// a parameter) is not compiled.
TEST(Superinstructions, ElementReadsInStatements) {
    using namespace statement;
    const std::string locals = ".local T i32\n.local C cur\n.local I i32\n.local H i16\n.local K i32\n.local A i32[3]\n"
                               ".local Q cur[3]\n.local U u8[3]\n.local M i32[3,2]\n.local F r4[3]\n";
    const std::string sum = " REF T\n VAL T\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN";
    struct Case {
        std::string body;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {locals + sum, {ReadElementI32Acc, AddI32Into}},
        {locals + " REF T\n VAL T\n REF A\n LD.I32 I\n IDX.VAL\n SUB\n ASSIGN",
         {ReadI32DeclaredAcc, ReadElementI32, SubI32Acc, StoreI32Known}},
        {locals + " REF A\n LD.I32 I\n IDX.VAL\n LD.I32 K\n MUL\n ST.I32 T", {ReadElementI32Acc, MulI32LAcc, StoreI32Declared}},
        {locals + " REF C\n VAL C\n REF Q\n LD.I16 H\n IDX.VAL2\n ADD\n ASSIGN",
         {ReadElementCurrencyAcc, AddCurrencyInto}},
        {locals + " REF T\n VAL T\n REF U\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN", {ReadElementU8Acc, AddI32Into}},
        {locals + " REF T\n VAL T\n REF F\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN", {}},
        {locals + " REF T\n VAL T\n REF M\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN", {}},
        {locals + " REF T\n VAL T\n REF A\n LD.I32 H\n IDX.VAL\n ADD\n ASSIGN", {}},
        {locals + " REF T\n VAL T\n REF A\n PUSHI16 2\n IDX.VAL\n ADD\n ASSIGN", {}},
        {".param J i32\n" + locals + " REF T\n VAL T\n REF A\n LD.I32 J\n IDX.VAL\n ADD\n ASSIGN", {}},
        {".param P i32[3]&\n" + locals + " REF T\n VAL T\n REF P\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN",
         {ReadElementI32Acc, AddI32Into}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        EXPECT_EQ(statement_steps(k.body), k.steps);
    }
    // An array the block declares is checked by its binding alone; a
    // parameter's against the descriptor it is declared with.
    for (const char* array : {"A", "P"}) {
        const auto block = loaded(".param P i32[3]&\n" + locals, std::string(" REF T\n VAL T\n REF ") + array +
                                                                    "\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN");
        ASSERT_TRUE(block);
        const StatementStep* s = block->statements.find(0);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->code, ReadElementI32Acc);
        EXPECT_EQ(s->types != 0, std::string(array) == "P") << array;
        EXPECT_EQ(ElementRead::bound_of(static_cast<std::uint64_t>(s->k.i)), 3u);
        EXPECT_EQ(ElementRead::whole_of(static_cast<std::uint64_t>(s->k.i)), 12u);
    }
}

// A statement that a FOR back-edge follows ends with the back-edge's step,
// decoded at load: the variable, its step, the limit, the direction, where
// the loop goes, and whether the body starts with the statement. A statement
// that is its loop's whole body starts with RunTurns, and its back-edge goes
// back to the step after it.
TEST(Superinstructions, StatementsTakeTheBackEdgeAfterThem) {
    using namespace statement;
    const std::string locals = ".local I i32\n.local N i32\n.local S i32\n.local H i16\n.local T cur\n";
    const std::string sum = " REF S\n VAL S\n VAL I\n PUSHI32 3\n MUL\n ADD\n ASSIGN\n";
    struct Row {
        std::string body;
        std::vector<int> steps;
        int variable, at, increment, limit; // the Loop step's
        std::size_t statement, body_at, exit, back_edge;
        bool to_first;
    };
    const Row rows[] = {
        {"L:\n LD.I32 N\n FOR.TEST.I32 I, 1, D\n" + sum + " FOR.STEP.I32 I, 1, L\nD:",
         {RunTurns, MulI32LocalK, AddI32IntoLooping, LoopI32LDeclared}, 0, 1, 1, 1, 9, 9, 33, 26, true},
        {"L:\n PUSHI32 7\n FOR.TEST.I32 I, 0, D\n" + sum + " FOR.STEP.I32 I, -2, L\nD:",
         {RunTurns, MulI32LocalK, AddI32IntoLooping, LoopI32KDeclared}, 0, 0, -2, 7, 11, 11, 35, 28, true},
        // The body starts elsewhere.
        {"L:\n LD.I32 N\n FOR.TEST.I32 I, 1, D\n PUSHI16 0\n DROP\n" + sum + " FOR.STEP.I32 I, 1, L\nD:",
         {MulI32LocalK, AddI32IntoLooping, LoopI32LDeclared}, 0, 1, 1, 1, 13, 9, 37, 30, false},
        {"L:\n PUSHI16 9\n FOR.TEST.I16 H, 1, D\n LD.I16 H\n PUSHI16 2\n ADD\n LD.I16 H\n SUB\n ST.I16 H\n"
         " FOR.STEP.I16 H, 65535, L\nD:",
         {RunTurns, AddI16LocalK, SubI16IntoLooping, LoopI16KDeclared}, 3, 1, 65535, 9, 9, 9, 30, 23, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        EXPECT_EQ(statement_steps(locals + r.body), r.steps);
        const auto block = loaded(locals, r.body);
        ASSERT_TRUE(block);
        const StatementStep* s = block->statements.find(r.statement);
        ASSERT_TRUE(s);
        while (!is_loop(s->code))
            ++s;
        EXPECT_EQ(s->local, r.variable);
        EXPECT_EQ(s->at, r.at);
        EXPECT_EQ(s->room, static_cast<std::uint32_t>(r.increment));
        EXPECT_EQ(s->k.i, r.limit);
        const LoopData d = LoopData::of(s[1]);
        EXPECT_EQ(d.body, r.body_at);
        EXPECT_EQ(d.exit, r.exit);
        EXPECT_EQ(d.back_edge, r.back_edge);
        EXPECT_EQ(d.to_first != 0, r.to_first);
        if (r.to_first) {
            EXPECT_EQ(block->statements.find(r.statement)->code, RunTurns);
            EXPECT_EQ(s - d.to_first / sizeof(StatementStep), block->statements.find(r.statement) + 1);
        }
    }
    // A statement followed by anything else stores and goes on; a back-edge
    // of another variable than its test's is none.
    EXPECT_EQ(statement_steps(locals + sum + " PUSHI16 0\n DROP"),
              (std::vector<int>{MulI32LocalK, AddI32Into}));
    EXPECT_EQ(statement_steps(locals + "L:\n LD.I32 N\n FOR.TEST.I32 N, 1, D\n" + sum + " FOR.STEP.I32 I, 1, L\nD:"),
              (std::vector<int>{MulI32LocalK, AddI32Into}));
    // A parameter as the loop's variable (bound with its argument's type)
    // keeps the check of its type word.
    EXPECT_EQ(statement_steps(".param Q i32\n" + locals + "L:\n LD.I32 N\n FOR.TEST.I32 Q, 1, D\n" + sum +
                              " FOR.STEP.I32 Q, 1, L\nD:"),
              (std::vector<int>{RunTurns, MulI32LocalK, AddI32IntoLooping, LoopI32L}));
}

// What a load puts in the side table of an element statement: its form,
// its length, whether b[j] is a[i], and whether it is typed by the arrays'
// declared element type or takes the general form.
TEST(Superinstructions, ElementStatementsDecidedAtLoad) {
    using Form = ElementStatement::Form;
    const std::string locals = ".param Q i32[3]&\n.param P i32\n.local A i32[3]\n.local B i32[3]\n.local W i16[3]\n"
                               ".local R r8[3]\n.local U u8[3]\n.local I i32\n.local H i16\n.local K i32\n.local X r8\n"
                               ".local F r4\n.local M i32[3,4]\n.local T str[3]\n.local S str\n";
    // The typed form checks every local's descriptor, or (Own) only the
    // binding of locals the block declares itself; on arrays of several
    // dimensions (Dimensions), every descriptor whole.
    enum Typed { General, Checked, Own, Dimensions };
    const std::string ai = " REF A\n LD.I32 I\n IDX.REF\n";
    struct Row {
        std::string body;
        Form form;
        bool same;
        std::size_t length;
        Typed typed;
    };
    const Row rows[] = {
        {ai + " REF A\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", Form::Add, true, 19, Own},
        {" REF A\n PUSHI32 2\n IDX.REF\n REF A\n PUSHI32 2\n IDX.VAL2\n PUSHI16 3\n SUB\n ASSIGN", Form::Subtract, true,
         23, Own},
        {ai + " REF B\n LD.I32 I\n IDX.VAL\n LD.I16 H\n MUL\n ASSIGN", Form::Multiply, false, 19, Own},
        {" REF R\n LD.I16 H\n IDX.REF2\n REF R\n LD.I16 H\n IDX.VAL\n PUSHR8 0.5\n MUL\n ASSIGN", Form::Multiply, true,
         25, Own},
        {" REF W\n LD.I32 I\n IDX.REF\n LD.I32 K\n ADDEQ", Form::AddTo, false, 11, Own},
        {" REF R\n LD.I32 I\n IDX.REF\n LD.R8 X\n SUBEQ", Form::SubtractFrom, false, 11, Own},
        {ai + " PUSHI32 7\n ASSIGN", Form::Assign, false, 13, Own},
        // The same array by another subscript instruction.
        {" REF A\n PUSHI32 2\n IDX.REF\n REF A\n PUSHI16 2\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", Form::Add, false, 21,
         Own},
        // A subscript local declared of a type its read takes as it is.
        {" REF A\n LD.I32 F\n IDX.REF\n LD.I32 K\n ASSIGN", Form::Assign, false, 11, Own},
        // An array, a subscript, a number or the other array a parameter.
        {" REF Q\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", Form::Assign, false, 11, Checked},
        {" REF A\n LD.I32 P\n IDX.REF\n REF A\n LD.I32 P\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", Form::Add, true, 19,
         Checked},
        {ai + " REF A\n LD.I32 I\n IDX.VAL\n LD.I32 P\n SUB\n ASSIGN", Form::Subtract, true, 19, Checked},
        {ai + " REF Q\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", Form::Add, false, 19, Checked},
        // The general form: arrays of two types, a real number on integer
        // elements, a 32-bit result for 16-bit elements, bytes, a subscript
        // local its read does not take.
        {ai + " REF W\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", Form::Add, false, 19, General},
        {ai + " REF A\n LD.I32 I\n IDX.VAL\n LD.R8 X\n ADD\n ASSIGN", Form::Add, true, 19, General},
        {" REF W\n LD.I32 I\n IDX.REF\n REF W\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", Form::Add, true, 19,
         General},
        {" REF W\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", Form::Assign, false, 11, General},
        {" REF U\n LD.I32 I\n IDX.REF\n PUSHI16 1\n ADDEQ", Form::AddTo, false, 11, General},
        {" REF A\n LD.I32 H\n IDX.REF\n LD.I32 K\n ASSIGN", Form::Assign, false, 11, General},
        // Two subscripts: of an array of two dimensions, the same element on
        // both sides, another; of an array of one; one subscript of an array
        // of two; an array of one dimension and one of two.
        {" REF M\n LD.I32 I\n IDX.REF\n LD.I32 K\n IDX.REF\n REF M\n LD.I32 I\n IDX.REF\n LD.I32 K\n IDX.VAL\n"
         " PUSHI32 1\n ADD\n ASSIGN",
         Form::Add, true, 29, Dimensions},
        {" REF M\n LD.I32 I\n IDX.REF\n LD.I32 K\n IDX.REF\n REF M\n LD.I32 K\n IDX.REF\n LD.I32 I\n IDX.VAL\n"
         " PUSHI32 1\n ADD\n ASSIGN",
         Form::Add, false, 29, Dimensions},
        {" REF M\n LD.I32 P\n IDX.REF\n PUSHI16 2\n IDX.REF\n LD.I32 K\n ASSIGN", Form::Assign, false, 15, Dimensions},
        {" REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n IDX.REF\n PUSHI32 1\n ASSIGN", Form::Assign, false, 17, General},
        {" REF M\n LD.I32 I\n IDX.REF\n PUSHI32 1\n ASSIGN", Form::Assign, false, 13, General},
        {ai + " REF M\n LD.I32 I\n IDX.REF\n LD.I32 K\n IDX.VAL\n PUSHI32 1\n ADD\n ASSIGN", Form::Add, false, 25,
         General},
        // A text appended to an element of texts.
        {" REF T\n LD.I32 I\n IDX.REF\n PUSHSTR \"ab\"\n ADDEQ", Form::AddTo, false, 11, General},
        {" REF T\n LD.I32 I\n IDX.REF\n LD.STR S\n ADDEQ", Form::AddTo, false, 11, General},
        {" REF T\n LD.I32 I\n IDX.REF\n REF T\n LD.I32 I\n IDX.VAL\n PUSHSTR \"ab\"\n ADD\n ASSIGN", Form::Add, true,
         19, General},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        const auto block = loaded(locals, r.body);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->run[0], r.form <= Form::SubtractFrom ? fused::ELEM_SET : fused::ELEM_UPDATE);
        const ElementStatement* s = block->elements.find(0);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->form, r.form);
        EXPECT_EQ(s->same, r.same);
        EXPECT_EQ(s->length, r.length);
        EXPECT_EQ(s->typed == element::None                ? General
                  : s->typed >= element::SetI16Dimensions ? Dimensions
                  : s->typed >= element::SetI16Declared   ? Own
                                                          : Checked,
                  r.typed);
        EXPECT_EQ(ElementStatements::length_of(block->elements.at[0]), r.length);
        EXPECT_FALSE(block->elements.find(1));
    }
    // A text is only appended to an element of texts by += or a[i] = a[i] +
    // t: set, joined from another element, or given to an element of
    // numbers, the subscript's fused form and the instructions.
    const std::string declined[] = {
        " REF T\n LD.I32 I\n IDX.REF\n PUSHSTR \"ab\"\n ASSIGN",
        " REF T\n LD.I32 I\n IDX.REF\n REF T\n LD.I32 K\n IDX.VAL\n PUSHSTR \"ab\"\n ADD\n ASSIGN",
        " REF A\n LD.I32 I\n IDX.REF\n PUSHSTR \"7\"\n ADDEQ",
    };
    for (const std::string& body : declined) {
        SCOPED_TRACE(body);
        const auto block = loaded(locals, body);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->run[0], fused::REF_IDX_REF);
        EXPECT_FALSE(block->elements.find(0));
    }
}

class FusedByte : public VmTest {};

// A fused byte in code that is not its procedure's run copy is an unknown
// instruction, as the validator would have called it.
TEST_F(FusedByte, OutsideARunCopyIsAnUnknownInstruction) {
    store.add(".proc P\n PUSHI16 1\n RETVAL\n END\n.end\n");
    CodeBlock* block = store.find("P");
    ASSERT_TRUE(block);
    const std::uint8_t code[] = {fused::LL_ST_ADD_I32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, block);
    ASSERT_TRUE(ctx);
    ctx->procedure = block;
    ctx->code_base = code;
    ctx->ip = code;
    VM_vExecutePas(ctx, nullptr);
    ASSERT_TRUE(ctx->error);
    EXPECT_EQ(ctx->error->message_id, msg::CodeInvalide);
    ctx->procedure = nullptr;
    VM_bRelacheContexte(ctx);
}

} // namespace
} // namespace qx::test
