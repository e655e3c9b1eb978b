// The run loop's inline opcodes against their handlers: every listing runs
// once through the run loop (the inline cases and their fall-backs) and once
// opcode by opcode through the handler table (VM_vExecutePas), and both must
// give the expected result or error.
#include "ops_test_kit.h"

#include "foundation/built_in_libraries.h"
#include "language/registry/library_registry.h"
#include "links/debugger.h"

namespace qx::test {
namespace {

class DispatchTest : public VmTest {
protected:
    // The listing's procedure P run through the run loop.
    RunResult looped(const std::string& listing) {
        store.clear();
        store.add(listing);
        return run("P");
    }
    // The same, one opcode at a time through the handler table.
    RunResult stepped(const std::string& listing) {
        RunResult r;
        store.clear();
        store.add(listing);
        CodeBlock* block = store.find("P");
        VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, block);
        EXPECT_TRUE(ctx);
        if (!ctx) return r;
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        ctx->push_result_target(ctx->result_target);
        ctx->procedure = nullptr;
        VM_vAppel(ctx, block, nullptr, -1, 0, 0);
        // Until the procedure has returned, or an error found no handler.
        int steps = 0;
        while (ctx->procedure && !VM_bAbandon() && !(ctx->state & state::NoHandler) &&
               ++steps < 100000)
            VM_vExecutePas(ctx, nullptr);
        EXPECT_LT(steps, 100000) << "the listing did not end";
        r.result = ctx->result;
        if (ctx->result.type_word() == type::DynString) {
            char* s = ctx->result.string();
            r.text.assign(s ? s : "", VAL_nChaineLongueur(s));
        }
        if (ctx->error) r.error_id = ctx->error->message_id;
        VM_bRelacheContexte(ctx);
        return r;
    }

    struct Case {
        const char* body;     // declarations and code of P, which gives the top of its stack
        const char* expected; // "error N" or "TYPE VALUE"
    };
    // Runs every case both ways; `others` are procedures the cases call.
    template <class Cases> void check(const Cases& cases, const std::string& others = {}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.body);
            const std::string listing = others + ".proc P\n" + k.body + "\n RETVAL\n END\n.end\n";
            VM_bSetTerminaison(win::FALSE);
            EXPECT_EQ(show(looped(listing)), k.expected) << "run loop";
            VM_bSetTerminaison(win::FALSE);
            EXPECT_EQ(show(stepped(listing)), k.expected) << "handler table";
        }
        VM_bSetTerminaison(win::FALSE);
    }
    // A case on arrays of an element type: the body made from the type, the
    // value the arrays are set to and the code.
    struct ArrayRow {
        const char *type, *set;
        std::string code;
        const char* expected;
        const char* in_test_mode = nullptr; // when not the same
    };
    // Runs each row's body, made by `make`, outside test mode and then in
    // test mode (where a 32-bit subscript beyond 16 bits is refused).
    template <class Rows, class Make> void check_both_modes(const Rows& rows, const Make& make) {
        std::vector<std::string> bodies;
        for (const ArrayRow& r : rows)
            bodies.push_back(make(r.type, r.set, r.code));
        for (bool test_mode : {false, true}) {
            SCOPED_TRACE(test_mode ? "test mode" : "not in test mode");
            std::vector<Case> cases;
            for (std::size_t i = 0; i < bodies.size(); ++i)
                cases.push_back(
                    {bodies[i].c_str(), test_mode && rows[i].in_test_mode ? rows[i].in_test_mode : rows[i].expected});
            VAL_vSetModeTest(test_mode);
            check(cases);
        }
        VAL_vSetModeTest(false);
    }
};

TEST_F(DispatchTest, StackAndConstants) {
    const Case cases[] = {
        {"PUSHI16 -5", "i16 -5"},
        {"PUSHI32 -70000", "i32 -70000"},
        {"PUSHR8 2.5", "r8 2.5"},
        {"PUSHI16 1\n PUSHI16 2\n DROP", "i16 1"},
        // A temporary text is freed by the handler.
        {"PUSHI16 1\n PUSHSTR \"abc\"\n DROP", "i16 1"},
        // An empty stack: the handler's error.
        {"DROP\n PUSHI16 1", "error 2790"},
    };
    check(cases);
}

TEST_F(DispatchTest, Locals) {
    const Case cases[] = {
        {".local A i16\n PUSHI16 -3\n ST.I16 A\n LD.I16 A", "i16 -3"},
        {".local A i32\n PUSHI32 123456\n ST.I32 A\n LD.I32 A", "i32 123456"},
        // ST.I32 widens a 16-bit integer.
        {".local A i32\n PUSHI16 -2\n ST.I32 A\n LD.I32 A", "i32 -2"},
        {".local A r8\n PUSHR8 -0.25\n ST.8 A\n LD.R8 A", "r8 -0.25"},
        {".local A i32\n PUSHI32 77\n ST.4 A\n LD.I32 A", "i32 77"},
        {".local A u32\n PUSHI32 77\n ST.4B A\n LD.I32 A", "i32 77"},
        // ST.I16 converts what is not a 16-bit integer.
        {".local A i16\n PUSHI32 40\n ST.I16 A\n LD.I16 A", "i16 40"},
        {".local A i16\n PUSHSTR \"12\"\n ST.I16 A\n LD.I16 A", "i16 12"},
        // A 16-bit read of a larger number local.
        {".local A i32\n PUSHI32 65537\n ST.I32 A\n LD.I16 A", "i16 1"},
        // A local too small, not a number, or an array.
        {".local A i16\n LD.I32 A", "error 2713"},
        {".local A i16\n PUSHI32 1\n ST.I32 A\n PUSHI16 0", "error 2713"},
        {".local A str\n PUSHI32 1\n ST.I32 A\n PUSHI16 0", "error 2713"},
        {".local A i32[3]\n LD.I32 A", "error 2713"},
        // A local resolved by name that names nothing.
        {".byname Q i32\n LD.I32 Q", "error 2710"},
        {".local A i32\n ST.I32 A\n PUSHI16 0", "error 2790"},
        {".local A i32\n INCL.I32 A\n INCL.I32 A\n DECL.I32 A\n LD.I32 A", "i32 1"},
        {".local A i16\n PUSHI16 32767\n ST.I16 A\n INCL.I16 A\n LD.I16 A", "i16 -32768"},
        {".local A i16\n DECL.I16 A\n LD.I16 A", "i16 -1"},
        {".local A i32\n PUSHI32 -2147483648\n ST.I32 A\n DECL.I32 A\n LD.I32 A", "i32 2147483647"},
        {".local A str\n INCL.I32 A\n PUSHI16 0", "error 2713"},
    };
    check(cases);
}

TEST_F(DispatchTest, Operators) {
    const Case cases[] = {
        {"PUSHI16 32767\n PUSHI16 1\n ADD.I16", "i16 -32768"},
        {"PUSHI16 -32768\n PUSHI16 1\n SUB.I16", "i16 32767"},
        // A 16-bit form with another operand takes the general operator.
        {"PUSHI16 1\n PUSHI32 70000\n ADD.I16", "i32 70001"},
        {"PUSHR8 0.5\n PUSHI16 1\n SUB.I16", "r8 -0.5"},
        {"PUSHI16 1\n ADD.I16", "error 2790"},
        {"PUSHI32 2147483647\n PUSHI32 1\n ADD.I32", "i32 -2147483648"},
        {"PUSHI32 -2147483648\n PUSHI32 1\n SUB.I32", "i32 2147483647"},
        {"PUSHI32 1\n SUB.I32", "error 2790"},
        {"PUSHR8 1.5\n PUSHR8 2.25\n ADD.R8", "r8 3.75"},
        {"PUSHR8 1.5\n PUSHR8 2.25\n SUB.R8", "r8 -0.75"},
        {"PUSHR8 1.5\n PUSHR8 -2\n MUL.R8", "r8 -3"},
        {"PUSHR8 1.5\n MUL.R8", "error 2790"},
        {"PUSHI16 -1\n PUSHI16 2\n LT.I16", "i16 1"},
        {"PUSHI16 2\n PUSHI16 2\n LE.I16", "i16 1"},
        {"PUSHI16 2\n PUSHI16 2\n GT.I16", "i16 0"},
        {"PUSHI16 3\n PUSHI16 2\n GE.I16", "i16 1"},
        {"PUSHI16 3\n PUSHI16 2\n EQ.I16", "i16 0"},
        {"PUSHI16 3\n PUSHI16 2\n NE.I16", "i16 1"},
        {"PUSHI16 3\n PUSHSTR \"3\"\n EQ.I16", "i16 1"},
        {"PUSHI32 -1\n PUSHI32 1\n LT.I32", "i16 1"},
        {"PUSHI32 1\n PUSHI32 1\n LE.I32", "i16 1"},
        {"PUSHI32 1\n PUSHI32 1\n GT.I32", "i16 0"},
        {"PUSHI32 0\n PUSHI32 1\n GE.I32", "i16 0"},
        {"PUSHI32 5\n PUSHI32 5\n EQ.I32", "i16 1"},
        {"PUSHI32 5\n PUSHI32 5\n NE.I32", "i16 0"},
        {"PUSHI32 5\n EQ.I32", "error 2790"},
    };
    check(cases);
}

TEST_F(DispatchTest, Jumps) {
    const Case cases[] = {
        {" JMP L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 2"},
        {" PUSHI16 0\n JZ.I16 L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 2"},
        {" PUSHI16 5\n JZ.I16 L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 1"},
        {" PUSHI32 65536\n JZ L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 1"},
        {" PUSHI32 0\n JZ L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 2"},
        {" PUSHI16 0\n JZ L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 2"},
        // Reals and other types go through the handler.
        {" PUSHR8 -0\n JZ L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "i16 2"},
        {" PUSHSTR \"a\"\n JZ L\n PUSHI16 1\n RETVAL\n END\nL:\n PUSHI16 2", "error 2713"},
        {" JZ.I16 L\nL:\n PUSHI16 2", "error 2790"},
    };
    check(cases);
}

TEST_F(DispatchTest, TypedLoops) {
    const Case cases[] = {
        // Sum of 1..10 upward, 10..1 downward by -3.
        {".local I i32\n.local S i32\n PUSHI32 0\n ST.I32 S\n PUSHI32 1\n ST.I32 I\nT:\n PUSHI32 "
         "10\n"
         " FOR.TEST.I32 I, 1, D\n LD.I32 S\n LD.I32 I\n ADD.I32\n ST.I32 S\n FOR.STEP.I32 I, 1, "
         "T\nD:\n LD.I32 S",
         "i32 55"},
        {".local I i32\n.local S i32\n PUSHI32 0\n ST.I32 S\n PUSHI32 10\n ST.I32 I\nT:\n PUSHI32 "
         "1\n"
         " FOR.TEST.I32 I, 0, D\n LD.I32 S\n LD.I32 I\n ADD.I32\n ST.I32 S\n FOR.STEP.I32 I, -3, "
         "T\nD:\n LD.I32 S",
         "i32 22"},
        {".local I i16\n.local S i16\n PUSHI16 0\n ST.I16 S\n PUSHI16 1\n ST.I16 I\nT:\n PUSHI16 "
         "4\n"
         " FOR.TEST.I16 I, 1, D\n LD.I16 S\n LD.I16 I\n ADD.I16\n ST.I16 S\n FOR.STEP.I16 I, 1, "
         "T\nD:\n LD.I16 S",
         "i16 10"},
        {".local I i16\n PUSHI16 3\n ST.I16 I\nT:\n PUSHI16 1\n FOR.TEST.I16 I, 0, D\n"
         " FOR.STEP.I16 I, 65535, T\nD:\n LD.I16 I",
         "i16 0"},
        // A loop variable of another type.
        {".local I i16\nT:\n PUSHI32 4\n FOR.TEST.I32 I, 1, D\nD:\n PUSHI16 0", "error 4526"},
        {".local I i32\n FOR.STEP.I16 I, 1, D\nD:\n PUSHI16 0", "error 4526"},
        {".local I i32\n FOR.TEST.I32 I, 1, D\nD:\n PUSHI16 0", "error 2790"},
    };
    check(cases);
}

// Sequences that the run copy fuses into one opcode, with the cases where
// one of their instructions must take its handler's path.
TEST_F(DispatchTest, FusedSequences) {
    // Locals A, B and C of a type, A and B set, then the sequence.
    auto set = [](const char* t, const char* a, const char* b, const std::string& code) {
        const std::string type(t);
        const std::string push = type == "r8" ? "PUSHR8" : type == "i16" ? "PUSHI16" : "PUSHI32";
        const std::string st = type == "r8" ? "ST.8" : type == "i16" ? "ST.I16" : "ST.I32";
        return ".local A " + type + "\n.local B " + type + "\n.local C " + type + "\n " + push + " " + a + "\n " +
               st + " A\n " + push + " " + b + "\n " + st + " B\n" + code;
    };
    // Whether A rel K, by the branch taken.
    auto branch = [](const char* a, const char* rel, const char* k) {
        return std::string(".local A i32\n PUSHI32 ") + a + "\n ST.I32 A\n LD.I32 A\n PUSHI32 " + k + "\n " + rel +
               ".I32\n JZ.I16 F\n PUSHI16 1\n RETVAL\n END\nF:\n PUSHI16 0";
    };
    const std::string ll[] = {
        set("i32", "2147483647", "1", " LD.I32 A\n LD.I32 B\n ADD.I32\n ST.I32 C\n LD.I32 C"),
        // The result stored into an operand.
        set("i32", "-2147483648", "1", " LD.I32 A\n LD.I32 B\n SUB.I32\n ST.I32 A\n LD.I32 A"),
        set("i16", "32767", "1", " LD.I16 A\n LD.I16 B\n ADD.I16\n ST.I16 B\n LD.I16 B"),
        set("i16", "5", "9", " LD.I16 A\n LD.I16 A\n SUB.I16\n ST.I16 A\n LD.I16 A"),
        set("r8", "1.5", "2.25", " LD.R8 A\n LD.R8 B\n ADD.R8\n ST.8 C\n LD.R8 C"),
        set("r8", "1.5", "2.25", " LD.R8 A\n LD.R8 B\n SUB.R8\n ST.8 C\n LD.R8 C"),
        set("r8", "1.5", "2.25", " LD.R8 A\n LD.R8 B\n MUL.R8\n ST.8 C\n LD.R8 C"),
    };
    const std::string lt[] = {branch("1", "LT", "2"), branch("2", "LT", "2"), branch("2", "LE", "2"),
                              branch("-1", "GT", "-2"), branch("-3", "GE", "2"), branch("5", "EQ", "5"),
                              branch("5", "NE", "5"), branch("-2147483648", "LE", "2147483647")};
    const Case cases[] = {
        {ll[0].c_str(), "i32 -2147483648"},
        {ll[1].c_str(), "i32 2147483647"},
        {ll[2].c_str(), "i16 -32768"},
        {ll[3].c_str(), "i16 0"},
        {ll[4].c_str(), "r8 3.75"},
        {ll[5].c_str(), "r8 -0.75"},
        {ll[6].c_str(), "r8 3.375"},
        // A 16-bit read of a larger local; a local too small, a store into a text.
        {".local A i32\n.local C i16\n PUSHI32 65539\n ST.I32 A\n LD.I16 A\n LD.I16 A\n ADD.I16\n ST.I16 C\n"
         " LD.I16 C",
         "i16 6"},
        {".local A i16\n.local C i32\n LD.I32 A\n LD.I32 A\n ADD.I32\n ST.I32 C\n PUSHI16 0", "error 2713"},
        {".local A i32\n.local S str\n LD.I32 A\n LD.I32 A\n ADD.I32\n ST.I32 S\n PUSHI16 0", "error 2713"},
        // A local and a constant, into a local or onto the stack.
        {".local A i32\n PUSHI32 41\n ST.I32 A\n LD.I32 A\n PUSHI32 1\n ADD.I32\n ST.I32 A\n LD.I32 A", "i32 42"},
        {".local A i16\n PUSHI16 -32768\n ST.I16 A\n LD.I16 A\n PUSHI16 1\n SUB.I16\n ST.I16 A\n LD.I16 A",
         "i16 32767"},
        {".local X r8\n PUSHR8 2\n ST.8 X\n LD.R8 X\n PUSHR8 0.5\n SUB.R8\n ST.8 X\n LD.R8 X", "r8 1.5"},
        {".local A i32\n PUSHI32 1\n ST.I32 A\n LD.I32 A\n PUSHI32 2\n SUB.I32", "i32 -1"},
        {".local A i16\n PUSHI16 7\n ST.I16 A\n LD.I16 A\n PUSHI16 3\n ADD.I16", "i16 10"},
        {".local X r8\n PUSHR8 1.5\n ST.8 X\n LD.R8 X\n PUSHR8 -2\n MUL.R8", "r8 -3"},
        {".local A i16\n LD.R8 A\n PUSHR8 1\n ADD.R8", "error 2713"},
        // The top and a constant into a local; a top of another type, an empty stack.
        {".local X r8\n PUSHR8 4\n PUSHR8 0.5\n MUL.R8\n ST.8 X\n LD.R8 X", "r8 2"},
        {".local A i32\n PUSHI32 10\n PUSHI32 3\n SUB.I32\n ST.I32 A\n LD.I32 A", "i32 7"},
        {".local A i16\n PUSHI32 5\n PUSHI16 1\n ADD.I16\n ST.I16 A\n LD.I16 A", "i16 6"},
        {".local A i32\n PUSHI32 3\n SUB.I32\n ST.I32 A\n PUSHI16 0", "error 2790"},
        // A comparison with a constant and its branch.
        {lt[0].c_str(), "i16 1"},
        {lt[1].c_str(), "i16 0"},
        {lt[2].c_str(), "i16 1"},
        {lt[3].c_str(), "i16 1"},
        {lt[4].c_str(), "i16 0"},
        {lt[5].c_str(), "i16 1"},
        {lt[6].c_str(), "i16 0"},
        {lt[7].c_str(), "i16 1"},
        {".local A i16\n LD.I32 A\n PUSHI32 1\n LT.I32\n JZ.I16 F\nF:\n PUSHI16 0", "error 2713"},
        // A loop whose limit is a local, read again after every step.
        {".local I i32\n.local N i32\n.local S i32\n PUSHI32 5\n ST.I32 N\n PUSHI32 0\n ST.I32 S\n PUSHI32 1\n"
         " ST.I32 I\nT:\n LD.I32 N\n FOR.TEST.I32 I, 1, D\n LD.I32 S\n LD.I32 I\n ADD.I32\n ST.I32 S\n"
         " FOR.STEP.I32 I, 1, T\nD:\n LD.I32 S",
         "i32 15"},
        {".local I i16\n.local N i16\n.local S i16\n PUSHI16 10\n ST.I16 N\n PUSHI16 1\n ST.I16 I\nT:\n LD.I16 N\n"
         " FOR.TEST.I16 I, 1, D\n LD.I16 N\n PUSHI16 1\n SUB.I16\n ST.I16 N\n INCL.I16 S\n FOR.STEP.I16 I, 1, T\n"
         "D:\n LD.I16 S",
         "i16 5"},
        // The step reached first, on a variable of another type.
        {".local I i16\n JMP S\nT:\n PUSHI32 3\n FOR.TEST.I32 I, 1, D\n PUSHI16 9\n RETVAL\n END\nS:\n"
         " FOR.STEP.I32 I, 1, T\nD:\n PUSHI16 0",
         "error 4526"},
        // Subscripts of an array local by a local index, by value or by
        // reference; out of bounds, not an array, an element the handler reads.
        {".local A i32[3]\n.local I i32\n PUSHI32 2\n ST.I32 I\n REF A\n LD.I32 I\n IDX.REF\n PUSHI32 7\n ASSIGN\n"
         " REF A\n LD.I32 I\n IDX.VAL",
         "i32 7"},
        {".local A r8[2]\n.local I i16\n PUSHI16 1\n ST.I16 I\n REF A\n LD.I16 I\n IDX.REF2\n PUSHR8 2.5\n ASSIGN\n"
         " REF A\n LD.I16 I\n IDX.VAL2",
         "r8 2.5"},
        {".local A i32[3]\n.local I i32\n PUSHI32 4\n ST.I32 I\n REF A\n LD.I32 I\n IDX.VAL", "error 2709"},
        {".local A i32[3]\n.local I i16\n REF A\n LD.I16 I\n IDX.REF", "error 2709"},
        {".local X i32\n.local I i32\n PUSHI32 1\n ST.I32 I\n REF X\n LD.I32 I\n IDX.VAL", "error 2708"},
        {".local A cur[2]\n.local I i16\n PUSHI16 2\n ST.I16 I\n REF A\n LD.I16 I\n IDX.REF\n PUSHI16 3\n ASSIGN\n"
         " REF A\n LD.I16 I\n IDX.VAL",
         "cur 3"},
        // A jump into the middle of a fused sequence runs the rest of it.
        {".local A i32\n.local B i32\n PUSHI32 5\n ST.I32 B\n PUSHI32 1\n JMP M\n LD.I32 A\nM:\n LD.I32 B\n ADD.I32\n"
         " ST.I32 A\n LD.I32 A",
         "i32 6"},
    };
    check(cases);
}

// Expression statements fused whole: computed at once when every local has
// its declared type and every operation stays within 64 bits, otherwise
// their instructions one at a time, with their conversions and errors.
TEST_F(DispatchTest, FusedStatements) {
    // Currency locals T, P and Q set from texts, an integer local N, then the code.
    auto amounts = [](const char* t, const char* p, const char* q, const std::string& code) {
        return std::string(".local T cur\n.local P cur\n.local Q cur\n.local N i32\n PUSHI32 2\n ST.I32 N\n") +
               " REF T\n PUSHSTR \"" + t + "\"\n ASSIGN\n REF P\n PUSHSTR \"" + p + "\"\n ASSIGN\n REF Q\n PUSHSTR \"" +
               q + "\"\n ASSIGN\n" + code + "\n VAL T";
    };
    const std::string step = " REF T\n VAL T\n VAL P\n PUSHI16 3\n MUL\n ADD\n ASSIGN";
    const std::string c[] = {
        amounts("0", "1.25", "0", step),
        // Twice through a loop.
        amounts("1", "1.25", "0", " PUSHI16 1\n ST.I32 N\nL:\n PUSHI32 2\n FOR.TEST.I32 N, 1, D\n" + step +
                                      "\n FOR.STEP.I32 N, 1, L\nD:"),
        // An integer on the left, a local integer brought to currency.
        amounts("0", "1.25", "0", " REF T\n PUSHI32 3\n VAL P\n SUB\n LD.I32 N\n ADD\n ASSIGN"),
        // Products rounded in magnitude either way.
        amounts("0", "-0.000001", "0.5", " REF T\n VAL P\n VAL Q\n MUL\n VAL T\n ADD\n ASSIGN"),
        amounts("0", "0.000001", "0.499999", " REF T\n VAL P\n VAL Q\n MUL\n VAL T\n SUB\n ASSIGN"),
        amounts("7", "-1.25", "-2", " REF T\n VAL P\n VAL Q\n MUL\n VAL T\n SUB\n ASSIGN"),
        // Past 64 bits: an operand, a sum, a product (within range), and
        // beyond range.
        amounts("600000000000000000", "1", "0", " REF T\n VAL T\n VAL P\n SUB\n ASSIGN"),
        amounts("9000000000000", "9000000000000", "0", " REF T\n VAL T\n VAL P\n ADD\n ASSIGN"),
        amounts("0", "3037000", "3037000", " REF T\n VAL P\n VAL Q\n MUL\n VAL T\n ADD\n ASSIGN"),
        amounts("0", "600000000000000000", "0", " REF T\n VAL P\n VAL P\n ADD\n VAL T\n ADD\n ASSIGN"),
        amounts("0", "9000000000", "0", " REF T\n VAL P\n PUSHI32 2000000\n MUL\n ASSIGN"),
        // An amount past 64 bits read as an operator's operand, right and
        // left (the operands of a sum change places).
        amounts("10000000000000", "1", "0", " REF T\n VAL P\n VAL T\n ADD\n ASSIGN"),
        amounts("10000000000000", "1", "0", " REF T\n VAL T\n VAL P\n PUSHI16 2\n MUL\n ADD\n ASSIGN"),
        amounts("10000000000000", "1", "0", " REF P\n VAL P\n VAL T\n SUB\n ASSIGN\n REF T\n VAL P\n ASSIGN"),
        // A local past 64 bits read with a constant in one step.
        amounts("10000000000000", "1", "0", " REF T\n VAL T\n PUSHI16 2\n MUL\n ASSIGN"),
    };
    const Case cases[] = {
        {c[0].c_str(), "cur 3.75"},
        {c[1].c_str(), "cur 8.5"},
        {c[2].c_str(), "cur 3.75"},
        {c[3].c_str(), "cur -0.000001"},
        {c[4].c_str(), "cur 0"},
        {c[5].c_str(), "cur -4.5"},
        {c[6].c_str(), "cur 599999999999999999"},
        {c[7].c_str(), "cur 18000000000000"},
        {c[8].c_str(), "cur 9223369000000"},
        {c[9].c_str(), "error 2722"},
        {c[10].c_str(), "cur 18000000000000000"},
        {c[11].c_str(), "cur 10000000000001"},
        {c[12].c_str(), "cur 10000000000002"},
        {c[13].c_str(), "cur -9999999999999"},
        {c[14].c_str(), "cur 20000000000000"},
        // Integers: 16-bit sums wrap, mixed widths give 32 bits, a 16-bit
        // product that widens is the general operator's.
        {".local H i16\n PUSHI16 30000\n ST.I16 H\n REF H\n LD.I16 H\n PUSHI16 10000\n ADD\n PUSHI16 1\n SUB\n"
         " ASSIGN\n LD.I16 H",
         "i16 -25537"},
        {".local H i16\n.local A i32\n PUSHI16 -2\n ST.I16 H\n REF A\n LD.I16 H\n PUSHI32 70000\n ADD\n PUSHI16 3\n"
         " MUL\n ASSIGN\n LD.I32 A",
         "i32 209994"},
        {".local H i16\n PUSHI16 100\n ST.I16 H\n REF H\n LD.I16 H\n PUSHI16 300\n MUL\n PUSHI16 1\n ADD\n ASSIGN\n"
         " LD.I16 H",
         "i16 30001"},
        {".local H i16\n.local A i32\n PUSHI16 -300\n ST.I16 H\n LD.I16 H\n PUSHI16 300\n MUL\n PUSHI16 1\n ADD\n"
         " ST.I32 A\n LD.I32 A",
         "i32 -89999"},
        {".local A i32\n PUSHI32 0x7FFFFFFF\n ST.I32 A\n REF A\n VAL A\n PUSHI32 1\n ADD\n PUSHI32 2\n MUL\n ASSIGN\n"
         " LD.I32 A",
         "i32 0"},
        // A local as an operator's own operand: a 32-bit sum that wraps, a
        // real difference of a product.
        {".local A i32\n.local B i32\n PUSHI32 7\n ST.I32 A\n PUSHI32 0x7FFFFFFF\n ST.I32 B\n REF A\n VAL A\n VAL B\n"
         " ADD\n ASSIGN\n LD.I32 A",
         "i32 -2147483642"},
        {".local X r8\n.local Y r8\n PUSHR8 1.5\n ST.8 X\n PUSHR8 2\n ST.8 Y\n REF X\n VAL X\n VAL Y\n VAL Y\n MUL\n"
         " SUB\n ASSIGN\n LD.R8 X",
         "r8 -2.5"},
        // The operator stores into its own operand (X = ... op X), of each
        // type: a difference, a real product, a rounded currency product, a
        // 16-bit product that widens (the general operator's).
        {".local H i16\n PUSHI16 7\n ST.I16 H\n REF H\n PUSHI16 5\n VAL H\n SUB\n ASSIGN\n LD.I16 H", "i16 -2"},
        {".local X r8\n.local Y r8\n PUSHR8 1.5\n ST.8 X\n PUSHR8 -2\n ST.8 Y\n REF X\n VAL X\n VAL Y\n MUL\n ASSIGN\n"
         " LD.R8 X",
         "r8 -3"},
        {".local T cur\n.local P cur\n REF T\n PUSHSTR \"0.000001\"\n ASSIGN\n REF P\n PUSHSTR \"0.5\"\n ASSIGN\n REF T\n"
         " VAL T\n VAL P\n MUL\n ASSIGN\n VAL T",
         "cur 0.000001"},
        {".local H i16\n.local G i16\n PUSHI16 300\n ST.I16 H\n PUSHI16 300\n ST.I16 G\n REF H\n VAL G\n VAL H\n MUL\n"
         " ASSIGN\n LD.I16 H",
         "i16 24464"}, // 90000 cut to 16 bits by the assignment
        {".local H i16\n.local G i16\n PUSHI16 300\n ST.I16 G\n REF H\n VAL G\n PUSHI16 300\n MUL\n ASSIGN\n LD.I16 H",
         "i16 24464"},
        // Reals, through a typed store.
        {".local X r8\n PUSHR8 3\n ST.8 X\n LD.R8 X\n PUSHR8 0.5\n MUL.R8\n PUSHR8 0.25\n ADD.R8\n ST.8 X\n LD.R8 X",
         "r8 1.75"},
        // A 4-byte read of a real's bytes; a read of a local too small, a
        // store into a text: the instructions' own errors.
        {".local X r8\n.local A i32\n PUSHR8 1.5\n ST.8 X\n REF A\n LD.I32 X\n PUSHI32 1\n ADD\n PUSHI32 1\n ADD\n"
         " ASSIGN\n LD.I32 A",
         "i32 2"},
        {".local H i16\n.local A i32\n REF A\n LD.I32 H\n PUSHI32 1\n ADD\n PUSHI32 1\n ADD\n ASSIGN\n PUSHI16 0",
         "error 2713"},
        {".local A i32\n.local S str\n LD.I32 A\n PUSHI32 1\n ADD.I32\n PUSHI32 1\n ADD.I32\n ST.I32 S\n PUSHI16 0",
         "error 2713"},
        // A jump into the middle of a statement runs the rest of it.
        {".local A i32\n PUSHI32 5\n JMP M\n REF A\n PUSHI32 1\nM:\n PUSHI32 2\n ADD\n PUSHI32 3\n ADD\n ST.I32 A\n"
         " LD.I32 A",
         "i32 10"},
    };
    check(cases);
    // Statements of a caller and of its callee in turn, three times: each
    // block's own statements run after every call and return (the callee's
    // statement sits at an offset where the caller has none, and the other
    // way round).
    const std::string callee = ".proc F\n .param N i32\n .local B i32\n PUSHI32 0\n ST.I32 B\n PUSHI32 0\n ST.I32 B\n"
                               " REF B\n VAL B\n LD.I32 N\n PUSHI32 10\n MUL\n ADD\n ASSIGN\n LD.I32 B\n RETVAL\n END\n.end\n";
    const Case calls[] = {
        {".byname F nostore\n.local A i32\n.local K i32\n PUSHI32 1\n ST.I32 K\nL:\n PUSHI32 3\n"
         " FOR.TEST.I32 K, 1, D\n REF A\n VAL A\n LD.I32 K\n PUSHI32 2\n MUL\n ADD\n ASSIGN\n RES.RESERVE\n"
         " LD.I32 K\n CALLN F, 1\n LD.I32 A\n ADD.I32\n ST.I32 A\n FOR.STEP.I32 K, 1, L\nD:\n LD.I32 A",
         // A gains 2K, then F's 10K, each turn.
         "i32 72"},
    };
    check(calls, callee);
    // A parameter takes its argument's type: read by VAL as declared, it is
    // the general path's when the argument has another.
    const std::string add_one = ".proc F\n .param N i32\n .local A i32\n REF A\n VAL N\n PUSHI32 1\n ADD\n ASSIGN\n"
                                " LD.I32 A\n RETVAL\n END\n.end\n";
    const Case parameters[] = {
        {".byname F nostore\n RES.RESERVE\n PUSHI32 5\n CALLN F, 1", "i32 6"},
        {".byname F nostore\n RES.RESERVE\n PUSHI16 -5\n CALLN F, 1", "i32 -4"},
        {".byname F nostore\n RES.RESERVE\n PUSHR8 2.25\n CALLN F, 1", "i32 3"},
    };
    check(parameters, add_one);
}

// A statement that a FOR back-edge follows takes the back-edge as its last
// step: when the loop's body starts with the statement, its steps run again
// without a dispatch; otherwise the body (or the exit) is dispatched.
TEST_F(DispatchTest, StatementsWithTheirBackEdge) {
    const Case cases[] = {
        // The body is the statement: upward to a local limit, currency.
        {".local I i32\n.local N i32\n.local T cur\n.local P cur\n REF P\n PUSHSTR \"1.25\"\n ASSIGN\n PUSHI32 5\n"
         " ST.I32 N\n PUSHI32 1\n ST.I32 I\nL:\n LD.I32 N\n FOR.TEST.I32 I, 1, D\n REF T\n VAL T\n VAL P\n PUSHI16 3\n"
         " MUL\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n VAL T",
         "cur 18.75"},
        // Downward by -2 to a constant: I = 10, 8, 6, 4, 2.
        {".local I i32\n.local S i32\n PUSHI32 10\n ST.I32 I\nL:\n PUSHI32 1\n FOR.TEST.I32 I, 0, D\n REF S\n VAL S\n"
         " VAL I\n PUSHI32 2\n MUL\n ADD\n ASSIGN\n FOR.STEP.I32 I, -2, L\nD:\n LD.I32 S",
         "i32 60"},
        // 16-bit loops: to a local limit, and down by 65535 (-1) to a constant.
        {".local H i16\n.local K i16\n.local S i16\n PUSHI16 4\n ST.I16 K\n PUSHI16 1\n ST.I16 H\nL:\n LD.I16 K\n"
         " FOR.TEST.I16 H, 1, D\n REF S\n VAL S\n VAL H\n ADD\n PUSHI16 1\n ADD\n ASSIGN\n FOR.STEP.I16 H, 1, L\nD:\n"
         " LD.I16 S",
         "i16 14"},
        {".local H i16\n.local S i16\n PUSHI16 3\n ST.I16 H\nL:\n PUSHI16 1\n FOR.TEST.I16 H, 0, D\n REF S\n VAL S\n"
         " PUSHI16 2\n MUL\n VAL H\n ADD\n ASSIGN\n FOR.STEP.I16 H, 65535, L\nD:\n LD.I16 S",
         "i16 17"},
        // A loop that does not run.
        {".local I i32\n.local S i32\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 0\n FOR.TEST.I32 I, 1, D\n REF S\n VAL S\n"
         " VAL I\n ADD\n PUSHI32 1\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 S",
         "i32 0"},
        // The body does not start with the statement.
        {".local I i32\n.local S i32\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 4\n FOR.TEST.I32 I, 1, D\n PUSHI16 0\n DROP\n"
         " REF S\n VAL S\n VAL I\n PUSHI32 3\n MUL\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 S",
         "i32 30"},
        // A turn that jumps to the back-edge past the statement (I = 3).
        {".local I i32\n.local S i32\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 5\n FOR.TEST.I32 I, 1, D\n LD.I32 I\n"
         " PUSHI32 3\n EQ.I32\n JZ.I16 B\n JMP C\nB:\n REF S\n VAL S\n VAL I\n PUSHI32 2\n MUL\n ADD\n ASSIGN\nC:\n"
         " FOR.STEP.I32 I, 1, L\nD:\n LD.I32 S",
         "i32 24"},
        // The statement before an outer loop's back-edge, after an inner loop
        // whose body is a statement.
        {".local I i32\n.local J i32\n.local S i32\n PUSHI32 1\n ST.I32 I\nO:\n PUSHI32 3\n FOR.TEST.I32 I, 1, D\n"
         " PUSHI32 1\n ST.I32 J\nN:\n PUSHI32 2\n FOR.TEST.I32 J, 1, E\n REF S\n VAL S\n VAL J\n PUSHI32 10\n MUL\n"
         " ADD\n ASSIGN\n FOR.STEP.I32 J, 1, N\nE:\n REF S\n VAL S\n VAL I\n PUSHI32 100\n MUL\n ADD\n ASSIGN\n"
         " FOR.STEP.I32 I, 1, O\nD:\n LD.I32 S",
         "i32 690"},
        // The statement changes the limit, or the variable: both are read
        // again after the step.
        {".local I i32\n.local N i32\n PUSHI32 10\n ST.I32 N\n PUSHI32 1\n ST.I32 I\nL:\n LD.I32 N\n"
         " FOR.TEST.I32 I, 1, D\n REF N\n VAL N\n PUSHI32 1\n SUB\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 N\n"
         " LD.I32 I\n PUSHI32 100\n MUL\n ADD",
         "i32 605"},
        {".local I i32\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 10\n FOR.TEST.I32 I, 1, D\n REF I\n VAL I\n PUSHI32 1\n"
         " ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 I",
         "i32 11"},
        // A sum past 64 bits on the third turn: the instructions take that
        // turn and the next (whose amount no longer fits), and the loop goes
        // on.
        {".local I i32\n.local T cur\n.local P cur\n REF P\n PUSHSTR \"4000000000000\"\n ASSIGN\n PUSHI32 1\n ST.I32 I\n"
         "L:\n PUSHI32 4\n FOR.TEST.I32 I, 1, D\n REF T\n VAL T\n VAL P\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n VAL T",
         "cur 16000000000000"},
        // Out of range on the second turn: the instructions' error.
        {".local I i32\n.local T cur\n.local P cur\n REF P\n PUSHSTR \"400000000000000000\"\n ASSIGN\n PUSHI32 1\n"
         " ST.I32 I\nL:\n PUSHI32 4\n FOR.TEST.I32 I, 1, D\n REF T\n VAL T\n VAL P\n ADD\n ASSIGN\n"
         " FOR.STEP.I32 I, 1, L\nD:\n VAL T",
         "error 2722"},
        // Reals where shorter forms start, the statement the loop's whole
        // body.
        {".local I i32\n.local X r8\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 3\n FOR.TEST.I32 I, 1, D\n LD.R8 X\n"
         " PUSHR8 0.5\n MUL.R8\n PUSHR8 0.5\n ADD.R8\n ST.8 X\n FOR.STEP.I32 I, 1, L\nD:\n LD.R8 X",
         "r8 0.875"},
        // Reals through a typed store (no shorter form starts there).
        {".local I i32\n.local X r8\n.local Y r8\n PUSHR8 0.5\n ST.8 Y\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 3\n"
         " FOR.TEST.I32 I, 1, D\n VAL X\n VAL Y\n ADD\n PUSHR8 2\n MUL\n ST.8 X\n FOR.STEP.I32 I, 1, L\nD:\n LD.R8 X",
         "r8 7"},
    };
    check(cases);
    // A parameter as the loop's limit, of the declared type and of another
    // one (a 16-bit integer is too small for LD.I32: error 2713).
    const std::string sum_to = ".proc F\n .param N i32\n .local I i32\n .local S i32\n PUSHI32 1\n ST.I32 I\nL:\n"
                               " LD.I32 N\n FOR.TEST.I32 I, 1, D\n REF S\n VAL S\n VAL I\n ADD\n PUSHI32 1\n ADD\n"
                               " ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 S\n RETVAL\n END\n.end\n";
    // A parameter as the loop's variable: S = 2 + 3 + 4 + 5.
    const std::string sum_from = ".proc G\n .param I i32\n .local S i32\nL:\n PUSHI32 5\n FOR.TEST.I32 I, 1, D\n REF S\n"
                                 " VAL S\n VAL I\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 S\n RETVAL\n END\n.end\n";
    const Case parameters[] = {
        {".byname F nostore\n RES.RESERVE\n PUSHI32 4\n CALLN F, 1", "i32 14"},
        {".byname F nostore\n RES.RESERVE\n PUSHI16 4\n CALLN F, 1", "error 2713"},
        {".byname G nostore\n RES.RESERVE\n PUSHI32 2\n CALLN G, 1", "i32 14"},
    };
    check(parameters, sum_to + sum_from);
}

// Element statements fused into one opcode (a[i] = x, a[i] += x, a[i] -= x,
// a[i] = b[j] op x) and the cases where one of their instructions must take
// its handler's path: the fused case and the stored instructions agree.
TEST_F(DispatchTest, ElementStatements) {
    // Arrays A and B of `t` with A[2] and B[3] set by `set`, locals I = 2,
    // H = 2, K = 5, X = 0.5, then `code`, then A[2] read.
    auto elem = [](const char* t, const char* set, const std::string& code) {
        return std::string(".local A ") + t + "[3]\n.local B " + t +
               "[3]\n.local I i32\n.local H i16\n.local K i32\n.local X r8\n.local S str\n"
               " PUSHI32 2\n ST.I32 I\n PUSHI16 2\n ST.I16 H\n PUSHI32 5\n ST.I32 K\n PUSHR8 0.5\n ST.8 X\n"
               " PUSHSTR \"de\"\n ST.STR S\n"
               " REF A\n PUSHI16 2\n IDX.REF\n " +
               set + "\n ASSIGN\n REF B\n PUSHI32 3\n IDX.REF2\n " + set + "\n ASSIGN\n" + code +
               "\n REF A\n PUSHI16 2\n IDX.VAL";
    };
    const std::string update = " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN";
    // A[I] = A[I] + the text local `t`.
    auto update_text = [](const char* t) {
        return std::string(" REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n LD.STR ") + t + "\n ADD\n ASSIGN";
    };
    const ArrayRow rows[] = {
        // a[i] = a[i] + k, and the same twice.
        {"i32", "PUSHI32 40", update, "i32 45"},
        {"i32", "PUSHI32 40", update + "\n" + update, "i32 50"},
        // Another array, a 16-bit index, a constant subscript, a 16-bit operand.
        {"i32", "PUSHI32 40", " REF A\n LD.I16 H\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n LD.I16 H\n SUB\n ASSIGN", "i32 38"},
        {"i32", "PUSHI32 2147483647",
             " REF A\n PUSHI32 2\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL2\n PUSHI32 1\n ADD\n ASSIGN", "i32 -2147483648"},
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n LD.I32 K\n MUL\n ASSIGN", "i32 200"},
        // The same subscript of another array; the same array by subscripts
        // that differ only in their high 16 bits.
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n REF B\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", "i32 5"},
        {"i32", "PUSHI32 40",
         " REF A\n PUSHI32 2\n IDX.REF\n REF A\n PUSHI32 65538\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", "i32 45",
         "error 4221"},
        {"i32", "PUSHI32 40", " REF A\n PUSHI32 2\n IDX.REF\n REF A\n PUSHI32 2\n IDX.VAL\n PUSHI32 -1\n ADD\n ASSIGN",
         "i32 39"},
        {"i16", "PUSHI16 32767", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN", "i16 -32768"},
        {"r8", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n LD.R8 X\n MUL\n ASSIGN", "r8 0.75"},
        {"r8", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHR8 0.25\n SUB\n ASSIGN", "r8 1.25"},
        // The handler's: a 16-bit product beyond 16 bits stored into a 16-bit
        // element, a real and an integer, a byte element, currency, 2-byte
        // elements and a 32-bit operand.
        {"i16", "PUSHI16 300", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 300\n MUL\n ASSIGN", "i16 24464",
         "error 4221"},
        {"r8", "PUSHR8 1.5", update, "r8 6.5"},
        {"u8", "PUSHI16 200", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 100\n ADD\n ASSIGN", "i16 44"},
        {"cur", "PUSHI16 3", update, "cur 8"},
        // Currency by an integer on cells as the instructions have them, by a
        // real the handler's.
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n LD.I32 K\n MUL\n ASSIGN", "cur 15"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 7\n SUB\n ASSIGN", "cur -4"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n LD.R8 X\n SUB\n ASSIGN", "cur 2.5"},
        {"i16", "PUSHI16 3", update, "i16 8"},
        // 4-byte reals: by an integer (brought to 4 bytes first: 16777217
        // is 16777216 there), a 4-byte result narrowed (beyond the range an
        // infinity, as the operator gives it), by an 8-byte real (an 8-byte
        // result, whose store beyond the 4-byte range is test mode's error).
        {"r4", "PUSHR8 1.5", update, "r4 6.5"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 3\n MUL\n ASSIGN", "r4 4.5"},
        {"r4", "PUSHI32 16777216",
         " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI32 16777217\n SUB\n ASSIGN", "r4 0"},
        {"r4", "PUSHR8 3e38", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 2\n MUL\n ASSIGN", "r4 inf"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n LD.R8 X\n MUL\n ASSIGN", "r4 0.75"},
        {"r4", "PUSHR8 3e38", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHR8 2\n MUL\n ASSIGN", "r4 inf",
         "error 4221"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n LD.R8 X\n ASSIGN", "r4 0.5"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", "r4 5"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 1e39\n ASSIGN", "r4 inf", "error 4221"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n SUBEQ", "r4 -3.5"},
        {"r4", "PUSHR8 3e38", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 1e39\n ADDEQ", "r4 inf"},
        // Currency set or changed by an integer (exactly) or a real (rounded
        // at the sixth decimal), within 64 bits and beyond, and past the
        // largest amount (the conversion's or the operation's error).
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", "cur 5"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n LD.R8 X\n ASSIGN", "cur 0.5"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 -2.0000004\n ASSIGN", "cur -2"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 1e30\n ASSIGN", "error 2722"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ADDEQ", "cur 8"},
        {"cur", "PUSHI16 3", " REF A\n LD.I16 H\n IDX.REF\n PUSHI16 -7\n SUBEQ", "cur 10"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n LD.R8 X\n SUBEQ", "cur 2.5"},
        {"cur", "PUSHI16 3", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 1e30\n ADDEQ", "error 2722"},
        {"cur", "PUSHSTR \"500000000000000000\"", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 1e17\n ADDEQ",
         "cur 600000000000000000"},
        {"cur", "PUSHSTR \"500000000000000000\"",
         " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 1e17\n ADDEQ\n REF A\n LD.I32 I\n IDX.REF\n PUSHR8 5e16\n ADDEQ",
         "error 2722"},
        // a[i] = x, += x, -= x.
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ADDEQ", "i32 45"},
        {"i32", "PUSHI32 40", " REF A\n LD.I16 H\n IDX.REF2\n PUSHI16 50\n SUBEQ", "i32 -10"},
        {"u8", "PUSHI16 250", " REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 10\n ADDEQ", "i16 4"},
        {"r8", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n LD.R8 X\n SUBEQ", "r8 1"},
        {"i16", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n PUSHI16 -7\n ASSIGN", "i16 -7"},
        // Bytes take the low byte of a 16-bit integer, unsigned 16-bit
        // integers the low 16 bits of an integer, as the assignment converts
        // them; a byte given a 32-bit integer is the handler's.
        {"u8", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n PUSHI16 300\n ASSIGN", "i16 44"},
        {"u8", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n PUSHI16 -1\n ASSIGN", "i16 255"},
        {"u8", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", "i16 5"},
        {"u8", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n PUSHI32 300\n ASSIGN", "i16 44"},
        {"u8", "PUSHI16 200", update, "i16 205"},
        {"u8", "PUSHI16 200", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n PUSHI16 2\n MUL\n ASSIGN", "i16 144"},
        {"u16", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n PUSHI16 -1\n ASSIGN", "i32 65535"},
        {"u16", "PUSHI16 1", " REF A\n LD.I32 I\n IDX.REF\n PUSHI32 70000\n ASSIGN", "i32 4464"},
        {"u16", "PUSHI32 65535", update, "i32 4"},
        {"u16", "PUSHI32 65535", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 -1\n MUL\n ASSIGN",
         "i32 1"},
        {"u16", "PUSHI32 65535", " REF A\n LD.I32 I\n IDX.REF\n LD.R8 X\n ASSIGN", "i32 0"},
        // The handler's: a real added to an integer, a value of another
        // type, an array of texts (a 4-byte real by a real is the fused
        // form's).
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 2\n ADDEQ", "i32 42"},
        {"r4", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n PUSHR8 0.25\n ADDEQ", "r4 1.75"},
        {"r8", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", "r8 5"},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", "str \"5\""},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n LD.I32 K\n ADDEQ", "str \"a5\""},
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n PUSHSTR \"7\"\n ADDEQ", "i32 47"},
        // A text appended to an element of texts in place: a constant, a
        // text local, to an empty element; a local of another type (the
        // handler's error); joined from another element, set (the
        // instructions'); past the limit (the join's error).
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n PUSHSTR \"bc\"\n ADDEQ", "str \"abc\""},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n PUSHSTR \"bc\"\n ADD\n ASSIGN",
         "str \"abc\""},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I16 H\n IDX.REF\n LD.STR S\n ADDEQ\n" + update_text("S"), "str \"adede\""},
        {"str", "PUSHSTR \"a\"",
         " REF A\n PUSHI16 1\n IDX.REF\n PUSHSTR \"q\"\n ADDEQ\n REF A\n PUSHI16 1\n IDX.REF\n PUSHSTR \"\"\n ADDEQ\n"
         " REF A\n LD.I32 I\n IDX.REF\n REF A\n PUSHI16 1\n IDX.VAL\n ASSIGN",
         "str \"q\""},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n LD.STR X\n ADDEQ", "error 2713"},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 3\n IDX.VAL\n PUSHSTR \"x\"\n ADD\n ASSIGN",
         "str \"ax\""},
        {"str", "PUSHSTR \"a\"", " REF A\n LD.I32 I\n IDX.REF\n PUSHSTR \"x\"\n ASSIGN", "str \"x\""},
        {"str", "PUSHSTR \"a\"",
         " PUSHI32 1\n ST.I32 K\nL:\n PUSHI32 300\n FOR.TEST.I32 K, 1, D\n REF A\n LD.I32 I\n IDX.REF\n PUSHSTR \"" +
             std::string(250, 'k') + "\"\n ADDEQ\n FOR.STEP.I32 K, 1, L\nD:",
         "error 4486"},
        // Out of bounds: the target, the source, a constant; a 32-bit index
        // beyond 16 bits (cut to 2 outside test mode).
        {"i32", "PUSHI32 40", " REF A\n PUSHI32 4\n IDX.REF\n REF A\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", "error 2709"},
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI16 0\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", "error 2709"},
        {"i32", "PUSHI32 40", " REF A\n PUSHI32 -1\n IDX.REF\n LD.I32 K\n ASSIGN", "error 2709"},
        {"i32", "PUSHI32 40", " REF A\n PUSHI32 65538\n IDX.REF\n LD.I32 K\n ASSIGN", "i32 5", "error 4221"},
        {"i32", "PUSHI32 40",
             " REF A\n LD.I32 I\n IDX.REF\n REF B\n PUSHI32 65539\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", "i32 45",
         "error 4221"},
        // A subscript or operand local of another type; a scalar subscripted.
        {"i32", "PUSHI32 40", " REF A\n LD.I32 H\n IDX.REF\n LD.I32 K\n ASSIGN", "error 2713"},
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n LD.R8 K\n ADDEQ", "error 2713"},
        {"i32", "PUSHI32 40", " REF K\n LD.I32 I\n IDX.REF\n LD.I32 K\n ASSIGN", "error 2708"},
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.REF\n REF K\n LD.I32 I\n IDX.VAL\n LD.I32 K\n ADD\n ASSIGN", "error 2708"},
        // A jump to the second subscript of a statement runs the rest of it.
        {"i32", "PUSHI32 40",
             " REF A\n PUSHI16 2\n IDX.REF\n JMP M\n REF A\n LD.I32 I\n IDX.REF\nM:\n REF A\n LD.I32 I\n IDX.VAL\n"
             " LD.I32 K\n ADD\n ASSIGN", "i32 45"},
    };
    check_both_modes(rows, elem);
    // Arrays of two element types: a 4-byte result stored into an element
    // of another type is the assignment's conversion.
    const Case mixed[] = {
        {".local A i16[3]\n.local B r4[3]\n REF B\n PUSHI16 2\n IDX.REF\n PUSHR8 2.75\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.REF\n REF B\n PUSHI16 2\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.VAL", "i16 3"},
        {".local A r8[3]\n.local B r4[3]\n REF B\n PUSHI16 2\n IDX.REF\n PUSHR8 2.75\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.REF\n REF B\n PUSHI16 2\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.VAL", "r8 3.75"},
        {".local A cur[3]\n.local B r4[3]\n REF B\n PUSHI16 2\n IDX.REF\n PUSHR8 2.75\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.REF\n REF B\n PUSHI16 2\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN\n"
         " REF A\n PUSHI16 1\n IDX.VAL", "cur 3.75"},
    };
    check(mixed);
}

// Subscripts of arrays of two and three dimensions: the first subscript
// gives the array of one dimension less (by reference, by value too), the
// last the element; every bound, a 32-bit subscript beyond 16 bits, other
// element types and arrays by reference as the handlers give them.
TEST_F(DispatchTest, SubscriptsOfSeveralDimensions) {
    // A of `t`[3,4] and C of `t`[2,3,4] with A[2,3] and C[2,3,4] set by
    // `set`, locals I = 2, J = 3, H = 4, then `code`.
    auto dims = [](const char* t, const char* set, const std::string& code) {
        return std::string(".local A ") + t + "[3,4]\n.local C " + t +
               "[2,3,4]\n.local I i32\n.local J i32\n.local H i16\n"
               " PUSHI32 2\n ST.I32 I\n PUSHI32 3\n ST.I32 J\n PUSHI16 4\n ST.I16 H\n"
               " REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n " + set + "\n ASSIGN\n"
               " REF C\n LD.I32 I\n IDX.REF\n LD.I32 J\n IDX.REF2\n LD.I16 H\n IDX.REF\n " + set + "\n ASSIGN\n" + code;
    };
    const std::string a23 = " REF A\n LD.I32 I\n IDX.REF\n LD.I32 J\n IDX.VAL";
    const std::string c234 = " REF C\n PUSHI32 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n LD.I16 H\n IDX.VAL2";
    const std::string upd = " REF A\n LD.I32 I\n IDX.REF\n LD.I32 J\n IDX.REF\n REF A\n LD.I32 I\n IDX.REF\n LD.I32 J\n"
                            " IDX.VAL\n PUSHI16 5\n ADD\n ASSIGN\n";
    const ArrayRow rows[] = {
        {"i32", "PUSHI32 77", a23, "i32 77"},
        {"i32", "PUSHI32 77", c234, "i32 77"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI16 1\n IDX.REF\n PUSHI16 1\n IDX.REF\n PUSHI16 1\n IDX.VAL", "i32 0"},
        // By value, the first subscripts give the row all the same; a
        // subscript computed (no fused form).
        {"i32", "PUSHI32 77", " REF A\n LD.I32 I\n IDX.VAL\n LD.I32 J\n IDX.VAL", "i32 77"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI16 1\n PUSHI16 1\n ADD.I16\n IDX.REF\n PUSHI16 3\n IDX.VAL2", "i32 77"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI16 2\n IDX.VAL\n LD.I32 J\n IDX.VAL\n PUSHI16 4\n IDX.VAL", "i32 77"},
        // Stored through the subscripts, read back.
        {"i32", "PUSHI32 77", " REF A\n LD.I32 J\n IDX.REF\n LD.I16 H\n IDX.REF\n PUSHI32 -9\n ASSIGN\n"
                              " REF A\n PUSHI16 3\n IDX.REF\n PUSHI32 4\n IDX.VAL", "i32 -9"},
        {"i16", "PUSHI16 -5", c234, "i16 -5"},
        {"r8", "PUSHR8 2.5", a23, "r8 2.5"},
        {"u8", "PUSHI16 200", a23, "i16 200"},
        {"r4", "PUSHR8 0.5", c234, "r4 0.5"},
        {"cur", "PUSHI16 3", a23, "cur 3"},
        {"str", "PUSHSTR \"ab\"", a23, "str \"ab\""},
        {"str", "PUSHSTR \"ab\"", c234, "str \"ab\""},
        // Element statements: A[I, J] = A[I, J] + 5 and each element type,
        // C[2, J, H] += 1, A[1, 1] = C[2, J, H] * 2, and to a row of A.
        {"i32", "PUSHI32 77", upd + a23, "i32 82"},
        {"i16", "PUSHI16 -5", upd + a23, "i16 0"},
        {"r8", "PUSHR8 2.5", upd + a23, "r8 7.5"},
        {"u8", "PUSHI16 200", upd + a23, "i16 205"},
        {"r4", "PUSHR8 0.5", upd + a23, "r4 5.5"},
        {"cur", "PUSHI16 3", upd + a23, "cur 8"},
        {"str", "PUSHSTR \"ab\"", upd + a23, "str \"ab5\""},
        {"i32", "PUSHI32 77", " REF C\n PUSHI16 2\n IDX.REF\n LD.I32 J\n IDX.REF\n LD.I16 H\n IDX.REF\n PUSHI16 1\n ADDEQ\n" + c234,
         "i32 78"},
        {"i16", "PUSHI16 7", " REF A\n PUSHI16 1\n IDX.REF\n PUSHI16 1\n IDX.REF\n REF C\n PUSHI16 2\n IDX.REF\n LD.I32 J\n"
                             " IDX.REF\n LD.I16 H\n IDX.VAL\n PUSHI16 2\n MUL\n ASSIGN\n REF A\n PUSHI16 1\n IDX.REF\n"
                             " PUSHI16 1\n IDX.VAL",
         "i16 14"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI16 2\n IDX.REF\n PUSHI32 9\n ASSIGN\n" + a23, "error 2707"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI16 2\n IDX.REF\n PUSHI32 9\n IDX.REF\n PUSHI16 1\n ASSIGN\n" + a23,
         "error 2709"},
        {"i32", "PUSHI32 77", " REF A\n LD.I32 J\n IDX.REF\n LD.I32 J\n IDX.REF\n REF C\n PUSHI16 2\n IDX.REF\n"
                              " PUSHI16 1\n IDX.REF\n PUSHI16 5\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN\n" + a23,
         "error 2709"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI32 65538\n IDX.REF\n LD.I32 J\n IDX.REF\n PUSHI32 1\n SUBEQ\n" + a23, "i32 76",
         "error 4221"},
        // Out of bounds in each dimension, on either side.
        {"i32", "PUSHI32 77", " REF A\n PUSHI16 4\n IDX.REF\n PUSHI16 1\n IDX.VAL", "error 2709"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI16 0\n IDX.REF\n PUSHI16 1\n IDX.VAL", "error 2709"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI16 3\n IDX.REF\n PUSHI16 5\n IDX.VAL", "error 2709"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI16 3\n IDX.REF\n PUSHI16 1\n IDX.REF\n PUSHI16 1\n IDX.VAL", "error 2709"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI16 2\n IDX.REF\n PUSHI16 4\n IDX.REF\n PUSHI16 1\n IDX.VAL", "error 2709"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n PUSHI16 5\n IDX.VAL", "error 2709"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI32 -1\n IDX.REF\n PUSHI16 1\n IDX.REF\n PUSHI16 1\n IDX.VAL", "error 2709"},
        // Too many subscripts; a 32-bit first subscript beyond 16 bits (cut
        // to 2 outside test mode).
        {"i32", "PUSHI32 77", a23 + "\n PUSHI16 1\n IDX.VAL", "error 2708"},
        {"i32", "PUSHI32 77", " REF A\n PUSHI32 65538\n IDX.REF\n LD.I32 J\n IDX.VAL", "i32 77", "error 4221"},
        {"i32", "PUSHI32 77", " REF C\n PUSHI32 2\n IDX.REF\n PUSHI32 65539\n IDX.REF\n LD.I16 H\n IDX.VAL", "i32 77",
         "error 4221"},
    };
    check_both_modes(rows, dims);
    // An array of two dimensions by reference: F(A, I, J) gives A[I, J];
    // another shape, another element type; three dimensions given for two
    // (a row where one value is expected).
    const std::string f = ".proc F\n .param A i32[3,4]&\n .param I i32\n .param J i32\n REF A\n LD.I32 I\n IDX.REF\n"
                          " LD.I32 J\n IDX.VAL\n RETVAL\n END\n.end\n";
    auto call = [](const char* t, const char* i, const char* j) {
        return std::string(".byname F nostore\n.local B ") + t + "\n REF B\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n"
               " PUSHI16 41\n ASSIGN\n RES.RESERVE\n REF B\n PUSHI32 " + i + "\n PUSHI32 " + j + "\n CALLN F, 3";
    };
    const std::string calls[] = {call("i32[3,4]", "2", "3"), call("i16[5,3]", "2", "3"), call("i32[2,3]", "2", "4"),
                                 call("r8[2,3,2]", "2", "3")};
    const Case by_reference[] = {
        {calls[0].c_str(), "i32 41"},
        {calls[1].c_str(), "i16 41"},
        {calls[2].c_str(), "error 2709"},
        {calls[3].c_str(), "error 2707"},
    };
    check(by_reference, f);
    // Statements on arrays by reference: G(A, I, J) adds 5 to A[I, J] and
    // H(C, K) sets C[1, 2, K] = 9, typed by the declared shapes; arguments of
    // another shape (the third dimension alone too), another element type
    // and more dimensions than the statement's subscripts.
    const std::string g =
        ".proc G\n .notfunc\n .param A i32[3,4]&\n .param I i32\n .param J i32\n REF A\n LD.I32 I\n IDX.REF\n"
        " LD.I32 J\n IDX.REF\n REF A\n LD.I32 I\n IDX.REF\n LD.I32 J\n IDX.VAL\n PUSHI32 5\n ADD\n ASSIGN\n END\n.end\n"
        ".proc H\n .notfunc\n .param C i32[2,3,4]&\n .param K i16\n REF C\n PUSHI16 1\n IDX.REF\n PUSHI16 2\n"
        " IDX.REF\n LD.I16 K\n IDX.REF\n PUSHI32 9\n ASSIGN\n END\n.end\n";
    // B of `t` with B[2, 3] = 41 (or B[1, 2, k]), then G or H, then `read`.
    auto statement = [](const char* t, const std::string& set, const char* call, const std::string& read) {
        return std::string(".byname G nostore\n.byname H nostore\n.local B ") + t + "\n" + set + " RES.NONE\n REF B\n " +
               call + "\n" + read;
    };
    const std::string b23 = " REF B\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.VAL";
    const std::string set23 = " REF B\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.REF\n PUSHI16 41\n ASSIGN\n";
    const std::string b12k = " REF B\n PUSHI16 1\n IDX.REF\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n IDX.VAL";
    const std::string b122 = " REF B\n PUSHI16 1\n IDX.REF\n PUSHI16 2\n IDX.REF\n PUSHI16 2\n IDX.VAL";
    const std::string statements[] = {
        statement("i32[3,4]", set23, "PUSHI32 2\n PUSHI32 3\n CALLN G, 3", b23),
        statement("i32[3,5]", set23, "PUSHI32 2\n PUSHI32 3\n CALLN G, 3", b23),
        statement("i16[3,4]", set23, "PUSHI32 2\n PUSHI32 3\n CALLN G, 3", b23),
        statement("i32[2,3]", set23, "PUSHI32 2\n PUSHI32 4\n CALLN G, 3", b23),
        statement("i32[3,4,2]", "", "PUSHI32 2\n PUSHI32 3\n CALLN G, 3", b23 + "\n PUSHI16 1\n IDX.VAL"),
        statement("i32[2,3,4]", "", "PUSHI16 3\n CALLN H, 2", b12k),
        // The third dimension alone differs: C[1, 2, 3] is the 8th element
        // of a [2,3,5] array; the 7th, B[1, 2, 2], is where strides of
        // [2,3,4] would put it.
        statement("i32[2,3,5]", "", "PUSHI16 3\n CALLN H, 2", b12k),
        statement("i32[2,3,5]", "", "PUSHI16 3\n CALLN H, 2", b122),
        statement("i32[2,3,5]", "", "PUSHI16 5\n CALLN H, 2", " REF B\n PUSHI16 1\n IDX.REF\n PUSHI16 2\n IDX.REF\n PUSHI16 5\n IDX.VAL"),
        statement("i32[2,3,4]", "", "PUSHI16 5\n CALLN H, 2", b12k),
    };
    const Case on_statements[] = {
        {statements[0].c_str(), "i32 46"}, {statements[1].c_str(), "i32 46"}, {statements[2].c_str(), "i16 46"},
        {statements[3].c_str(), "error 2709"}, {statements[4].c_str(), "error 2707"}, {statements[5].c_str(), "i32 9"},
        {statements[6].c_str(), "i32 9"}, {statements[7].c_str(), "i32 0"}, {statements[8].c_str(), "i32 9"},
        {statements[9].c_str(), "error 2709"},
    };
    check(on_statements, g);
}

// The element statements of a procedure whose array and subscript are
// parameters: typed at load by the declared types, they take the general
// form, or the instructions, when the arguments are of another size or type.
TEST_F(DispatchTest, ElementStatementsOnParameters) {
    // F(A, I): A[I] = A[I] + 5 and G(A, I): A[I] -= 2, A declared i32[3].
    const std::string callees =
        ".proc F\n .notfunc\n .param A i32[3]&\n .param I i32\n REF A\n LD.I32 I\n IDX.REF\n REF A\n LD.I32 I\n"
        " IDX.VAL\n PUSHI32 5\n ADD\n ASSIGN\n END\n.end\n"
        ".proc G\n .notfunc\n .param A i32[3]&\n .param I i32\n REF A\n LD.I32 I\n IDX.REF\n PUSHI32 2\n SUBEQ\n"
        " END\n.end\n";
    // B of `t` with B[2] = 40, then F or G called with B and `index`, then
    // B[`read`].
    auto call = [](const char* t, const char* proc, const char* index, const char* read) {
        return std::string(".byname ") + proc + " nostore\n.local B " + t +
               "\n REF B\n PUSHI16 2\n IDX.REF\n PUSHI32 40\n ASSIGN\n RES.NONE\n REF B\n " + index + "\n CALLN " +
               proc + ", 2\n REF B\n PUSHI16 " + read + "\n IDX.VAL";
    };
    // As declared; a larger array (an element past the declared bound); a
    // smaller one (past its own bound: the error); another element type; a
    // 16-bit subscript for the 32-bit parameter.
    const std::string bodies[] = {
        call("i32[3]", "F", "PUSHI32 2", "2"), call("i32[3]", "G", "PUSHI32 2", "2"),
        call("i32[5]", "F", "PUSHI32 5", "5"), call("i32[5]", "G", "PUSHI32 2", "2"),
        call("i32[2]", "F", "PUSHI32 3", "2"), call("i32[2]", "G", "PUSHI32 3", "2"),
        call("i16[3]", "F", "PUSHI32 2", "2"), call("r8[3]", "G", "PUSHI32 2", "2"),
        call("i32[3]", "F", "PUSHI16 2", "2"),
    };
    const Case cases[] = {
        {bodies[0].c_str(), "i32 45"},     {bodies[1].c_str(), "i32 38"},     {bodies[2].c_str(), "i32 5"},
        {bodies[3].c_str(), "i32 38"},     {bodies[4].c_str(), "error 2709"}, {bodies[5].c_str(), "error 2709"},
        {bodies[6].c_str(), "i16 45"},     {bodies[7].c_str(), "r8 38"},      {bodies[8].c_str(), "error 2713"},
    };
    check(cases, callees);
}

// Element reads inside the fused expression statements (T = T + A[I],
// S = A[I] * K, alone and in a loop) against the instructions one at a
// time, and each case a read leaves to them.
TEST_F(DispatchTest, ElementReadsInStatements) {
    // A of `t`[3] with A[2] and A[3] set by `set`, M an i32[3,2], locals
    // I = 2, H = 3, K = 5 and the sums TI, TH, TR, TC, then `code`.
    auto reads = [](const char* t, const char* set, const std::string& code) {
        return std::string(".local A ") + t +
               "[3]\n.local M i32[3,2]\n.local I i32\n.local H i16\n.local K i32\n.local TI i32\n.local TH i16\n"
               ".local TR r8\n.local TC cur\n PUSHI32 2\n ST.I32 I\n PUSHI16 3\n ST.I16 H\n PUSHI32 5\n ST.I32 K\n"
               " REF A\n PUSHI16 2\n IDX.REF\n " + set + "\n ASSIGN\n REF A\n PUSHI16 3\n IDX.REF\n " + set +
               "\n ASSIGN\n" + code;
    };
    const std::string sum_ti = " REF TI\n VAL TI\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n LD.I32 TI";
    const std::string loop = " PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 3\n FOR.TEST.I32 I, 1, D\n REF TI\n VAL TI\n REF A\n"
                             " LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n LD.I32 TI";
    const ArrayRow rows[] = {
        {"i32", "PUSHI32 40", sum_ti, "i32 40"},
        {"i32", "PUSHI32 40", loop, "i32 80"},
        // The typed store's form, a 16-bit subscript; a statement that
        // starts with the read; the read on the right of a difference; two
        // reads.
        {"i32", "PUSHI32 40", " LD.I32 TI\n REF A\n LD.I16 H\n IDX.VAL2\n ADD.I32\n ST.I32 TI\n LD.I32 TI", "i32 40"},
        {"i32", "PUSHI32 40", " REF A\n LD.I32 I\n IDX.VAL\n LD.I32 K\n MUL\n ST.I32 TI\n LD.I32 TI", "i32 200"},
        {"i32", "PUSHI32 40", " REF TI\n LD.I32 K\n REF A\n LD.I32 I\n IDX.VAL\n SUB\n ASSIGN\n LD.I32 TI", "i32 -35"},
        {"i32", "PUSHI32 40", " REF TI\n REF A\n LD.I32 I\n IDX.VAL\n REF A\n LD.I16 H\n IDX.VAL\n ADD\n ASSIGN\n LD.I32 TI",
         "i32 80"},
        {"i32", "PUSHI32 2147483647", " REF TI\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI32 1\n ADD\n ASSIGN\n LD.I32 TI",
         "i32 -2147483648"},
        // 16-bit elements wrap; a product beyond 16 bits widens (the
        // instructions').
        {"i16", "PUSHI16 32767", " REF TH\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN\n LD.I16 TH", "i16 -32768"},
        {"i16", "PUSHI16 7", " REF TH\n VAL TH\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n LD.I16 TH", "i16 7"},
        {"i16", "PUSHI16 300", " REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 300\n MUL\n ST.I32 TI\n LD.I32 TI", "i32 90000"},
        {"r8", "PUSHR8 1.5", " REF TR\n VAL TR\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n LD.R8 TR", "r8 1.5"},
        {"r8", "PUSHR8 1.5", " REF A\n LD.I32 I\n IDX.VAL\n PUSHR8 0.5\n MUL.R8\n ST.8 TR\n LD.R8 TR", "r8 0.75"},
        // Currency within 64 bits; beyond them the instructions' sum.
        {"cur", "PUSHI16 3", " REF TC\n VAL TC\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n VAL TC", "cur 3"},
        {"cur", "PUSHI16 3", " REF TC\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 2\n MUL\n ASSIGN\n VAL TC", "cur 6"},
        {"cur", "PUSHSTR \"500000000000000000\"", " REF TC\n VAL TC\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n VAL TC",
         "cur 500000000000000000"},
        // Out of bounds on either side; a 32-bit subscript beyond 16 bits
        // (cut to 2 outside test mode).
        {"i32", "PUSHI32 40", " PUSHI32 4\n ST.I32 I\n" + sum_ti, "error 2709"},
        {"i32", "PUSHI32 40", " PUSHI32 0\n ST.I32 I\n" + sum_ti, "error 2709"},
        {"i32", "PUSHI32 40", " PUSHI32 65538\n ST.I32 I\n" + sum_ti, "i32 40", "error 4221"},
        // Bytes as 16-bit integers, unsigned 16-bit integers as 32-bit ones.
        {"u8", "PUSHI16 200", sum_ti, "i32 200"},
        {"u8", "PUSHI16 200", " REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 1\n ADD\n ST.I16 TH\n LD.I16 TH", "i16 201"},
        {"u16", "PUSHI32 65535", sum_ti, "i32 65535"},
        {"u16", "PUSHI32 65535", " REF TI\n REF A\n LD.I32 I\n IDX.VAL\n PUSHI16 1\n ADD\n ASSIGN\n LD.I32 TI", "i32 65536"},
        // A subscript local of another type, elements of other types, a
        // scalar subscripted, a row where one value is expected.
        {"i32", "PUSHI32 40", " REF TI\n VAL TI\n REF A\n LD.I32 H\n IDX.VAL\n ADD\n ASSIGN\n LD.I32 TI", "error 2713"},
        {"r4", "PUSHR8 2.5", sum_ti, "i32 2"},
        {"i32", "PUSHI32 40", " REF TI\n VAL TI\n REF K\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n LD.I32 TI", "error 2708"},
        {"i32", "PUSHI32 40", " REF TI\n VAL TI\n REF M\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n LD.I32 TI", "error 2707"},
    };
    check_both_modes(rows, reads);
    // S(A) sums A[1..3] with A declared i32[3]&, G(A, J) gives A[J] * 2 with
    // J a parameter: arrays as declared, larger, smaller (past its bound),
    // of another element type.
    const std::string callees =
        ".proc S\n .param A i32[3]&\n .local I i32\n .local T i32\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 3\n"
        " FOR.TEST.I32 I, 1, D\n REF T\n VAL T\n REF A\n LD.I32 I\n IDX.VAL\n ADD\n ASSIGN\n FOR.STEP.I32 I, 1, L\nD:\n"
        " LD.I32 T\n RETVAL\n END\n.end\n"
        ".proc G\n .param A i32[3]&\n .param J i32\n .local T i32\n REF A\n LD.I32 J\n IDX.VAL\n PUSHI32 2\n MUL\n"
        " ST.I32 T\n LD.I32 T\n RETVAL\n END\n.end\n";
    auto call = [](const char* t, const char* proc, const char* args) {
        return std::string(".byname ") + proc + " nostore\n.local B " + t +
               "\n REF B\n PUSHI16 1\n IDX.REF\n PUSHI32 4\n ASSIGN\n REF B\n PUSHI16 2\n IDX.REF\n PUSHI32 40\n ASSIGN\n"
               " RES.RESERVE\n REF B\n " + args + "\n CALLN " + proc + (std::string(args).empty() ? ", 1" : ", 2");
    };
    const std::string bodies[] = {
        call("i32[3]", "S", ""),        call("i32[5]", "S", ""),           call("i32[2]", "S", ""),
        call("i16[3]", "S", ""),        call("i32[3]", "G", "PUSHI32 2"), call("i32[3]", "G", "PUSHI32 4"),
    };
    const Case cases[] = {
        {bodies[0].c_str(), "i32 44"},     {bodies[1].c_str(), "i32 44"}, {bodies[2].c_str(), "error 2709"},
        {bodies[3].c_str(), "i32 44"},     {bodies[4].c_str(), "i32 80"}, {bodies[5].c_str(), "error 2709"},
    };
    check(cases, callees);
}

// S = S + K and S = S + T: appended in place by the run loop, joined and
// assigned one instruction at a time; the limit, locals of another type and
// locals named by nothing fall back to the instructions.
TEST_F(DispatchTest, TextAppends) {
    const std::string loop_head = ".local S str\n.local I i32\n PUSHSTR \"x\"\n ST.STR S\n PUSHI32 1\n ST.I32 I\nT:\n";
    const std::string loop_tail = " FOR.STEP.I32 I, 1, T\nD:\n LD.STR S\n LEN";
    const std::string k250(250, 'k');
    const std::string doubling = loop_head + " PUSHI32 17\n FOR.TEST.I32 I, 1, D\n LD.STR S\n LD.STR S\n CONCAT\n ST.STR S\n" + loop_tail;
    const std::string hundred = loop_head + " PUSHI32 100\n FOR.TEST.I32 I, 1, D\n LD.STR S\n PUSHSTR \"abc\"\n CONCAT\n"
                                " ST.STR S\n" + loop_tail;
    const std::string too_long = loop_head + " PUSHI32 300\n FOR.TEST.I32 I, 1, D\n LD.STR S\n PUSHSTR \"" + k250 +
                                 "\"\n CONCAT\n ST.STR S\n" + loop_tail;
    const Case cases[] = {
        {".local S str\n PUSHSTR \"ab\"\n ST.STR S\n LD.STR S\n PUSHSTR \"cd\"\n CONCAT\n ST.STR S\n LD.STR S", "str \"abcd\""},
        {".local S str\n LD.STR S\n PUSHSTR \"x\"\n CONCAT\n ST.STR S\n LD.STR S", "str \"x\""},
        {".local S str\n PUSHSTR \"ab\"\n ST.STR S\n LD.STR S\n PUSHSTR \"\"\n CONCAT\n ST.STR S\n LD.STR S", "str \"ab\""},
        {".local S str\n.local T str\n PUSHSTR \"ab\"\n ST.STR S\n PUSHSTR \"cd\"\n ST.STR T\n LD.STR S\n LD.STR T\n"
         " CONCAT\n ST.STR S\n LD.STR S\n LD.STR T\n CONCAT",
         "str \"abcdcd\""},
        {".local S str\n PUSHSTR \"ab\"\n ST.STR S\n LD.STR S\n LD.STR S\n CONCAT\n ST.STR S\n LD.STR S\n LD.STR S\n"
         " CONCAT\n ST.STR S\n LD.STR S",
         "str \"abababab\""},
        {hundred.c_str(), "i16 301"},
        // 65536 bytes, then past the limit: the join's error.
        {doubling.c_str(), "error 4486"},
        {too_long.c_str(), "error 4486"},
        {".local A i32\n LD.STR A\n PUSHSTR \"x\"\n CONCAT\n ST.STR A\n PUSHI16 0", "error 2713"},
        {".local S str\n.local A i32\n LD.STR S\n LD.STR A\n CONCAT\n ST.STR S\n PUSHI16 0", "error 2713"},
        {".byname Q str\n LD.STR Q\n PUSHSTR \"x\"\n CONCAT\n ST.STR Q\n PUSHI16 0", "error 2710"},
    };
    check(cases);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "every text freed, errors included";
}

// The strings of a procedure's own arrays of texts, of one or more
// dimensions and as members of a structure, are freed when it returns, as
// its text locals' are; a text array passed by reference keeps its strings.
TEST_F(DispatchTest, TextArraysFreedAtTheEnd) {
    const std::string set_b = " PUSHI16 2\n IDX.REF\n PUSHSTR \"b\"\n ASSIGN\n";
    const std::string own = ".local A str[3]\n REF A\n" + set_b + " REF A\n PUSHI16 2\n IDX.VAL";
    const std::string two = ".local M str[2,2]\n REF M\n PUSHI16 2\n IDX.REF\n" + set_b +
                            " REF M\n PUSHI16 2\n IDX.REF\n PUSHI16 2\n IDX.VAL";
    const std::string member = ".local R struct(8)\n.local R.T str[2]\n REF R.T\n" + set_b + " REF R.T\n PUSHI16 2\n IDX.VAL";
    const std::string by_ref = ".byname SET3 nostore\n.local A str[3]\n REF A\n" + set_b +
                               " RES.RESERVE\n REF A\n CALLN SET3, 1\n DROP\n REF A\n PUSHI16 2\n IDX.VAL\n"
                               " REF A\n PUSHI16 3\n IDX.VAL\n CONCAT";
    const Case cases[] = {
        {own.c_str(), "str \"b\""},
        {two.c_str(), "str \"b\""},
        {member.c_str(), "str \"b\""},
        {by_ref.c_str(), "str \"bc\""},
    };
    const char* callees = ".proc SET3\n .param P str[3]&\n REF P\n PUSHI16 3\n IDX.REF\n PUSHSTR \"c\"\n ASSIGN\n"
                          " PUSHI16 0\n RETVAL\n END\n.end\n";
    check(cases, callees);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "every element's string freed with its array";
}

// LD.STR of a text local and RESULT of a built-in function's result, and
// what they leave to their handlers.
TEST_F(DispatchTest, TextLocalsAndResults) {
    ASSERT_TRUE(QRINTERF_bInitTable(0));
    ASSERT_TRUE(QRINTERF_bRemplitTable(built_in_libraries()));
    // Majuscule("ab") three times at one instruction: the first through a
    // frame, the others in its direct form.
    const std::string joined = ".local I i32\n.local T str\n PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 3\n"
                               " FOR.TEST.I32 I, 1, D\n LD.STR T\n PUSHSTR \"ab\"\n CALLF 1:1, 1\n RESULT\n"
                               " CONCAT\n ST.STR T\n FOR.STEP.I32 I, 1, L\nD:\n LD.STR T";
    const Case cases[] = {
        {".local S str\n PUSHSTR \"ab\"\n ST.STR S\n LD.STR S", "str \"ab\""},
        {".local S str\n LD.STR S\n LEN", "i16 0"},
        // Not a text local, an array of texts, a name that names nothing.
        {".local A i32\n LD.STR A", "error 2713"},
        {".local A str[3]\n LD.STR A", "error 2713"},
        {".byname Q str\n LD.STR Q", "error 2710"},
        {" PUSHSTR \"abc\"\n CALLF 1:1, 1\n RESULT", "str \"ABC\""},
        {" PUSHSTR \"abc\"\n CALLF 1:5, 1\n RESULT", "i16 3"},
        {" PUSHSTR \"\"\n CALLF 1:1, 1\n RESULT\n LEN", "i16 0"},
        {joined.c_str(), "str \"ABABAB\""},
        // No result left: the handler's error.
        {" PUSHSTR \"abc\"\n CALLF 1:5, 1\n RESULT\n RESULT", "error 2717"},
        {" RESULT", "error 2717"},
    };
    check(cases);
    QRINTERF_vTermineTable();
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "every text freed, errors included";
}

// The loop reads everything again after a handler that calls, returns or
// runs an exit block, and after an error handler took over.
TEST_F(DispatchTest, AfterCallsAndHandlers) {
    const Case cases[] = {
        {".byname TWICE nostore\n.local S i32\n PUSHI32 4\n ST.I32 S\n RES.RESERVE\n LD.I32 S\n "
         "CALLN TWICE, 1\n"
         " LD.I32 S\n ADD.I32",
         "i32 12"},
        {".local S i32\n SETEXIT X\n PUSHI32 3\n ST.I32 S\n LD.I32 S\n RETVAL\n END\nX:\n LD.I32 "
         "S\n INCL.I32 S\n"
         " DROP\n END\n PUSHI16 0",
         "i32 3"},
    };
    check(cases,
          ".proc TWICE\n .param N i32\n LD.I32 N\n LD.I32 N\n ADD.I32\n RETVAL\n END\n.end\n");
}

// Calls by name: the direct call and return of the run loop, and each case
// it leaves to the handlers (which must give the same result or error).
TEST_F(DispatchTest, Calls) {
    const std::string call = ".byname F nostore\n RES.RESERVE\n";
    const std::string fib = ".byname FIB nostore\n RES.RESERVE\n PUSHI32 ";
    const std::string k1 = call + " PUSHI32 5\n CALLN F, 1\n";
    const std::string by_ref = ".byname INC nostore\n.local S i32\n PUSHI32 4\n ST.I32 S\n RES.NONE\n REF S\n"
                               " CALLN INC, 1\n LD.I32 S";
    const std::string text_arg = call + " PUSHSTR \"ab\"\n CALLN F, 1\n";
    const std::string k0 = call + " CALLN F, 0\n";
    const std::string k2 = call + " PUSHI32 5\n PUSHI32 6\n CALLN F, 2\n";
    const std::string two_calls = call + " PUSHI32 5\n PUSHSTR \"ab\"\n CALLN F, 2\n RES.RESERVE\n PUSHI32 6\n"
                                         " PUSHI32 7\n CALLN F, 2\n ADD.I32\n";
    const std::string unknown = ".byname NONE nostore\n RES.RESERVE\n CALLN NONE, 0\n";
    const std::string deep = ".byname DEEP nostore\n RES.RESERVE\n PUSHI32 1\n CALLN DEEP, 1\n";
    // The reserve, a local or a local and a constant, and the call as one
    // once the first call found F: F(A) + F(A + 4); then a local the loop
    // cannot read.
    const std::string local_args = ".byname F nostore\n.local A i32\n PUSHI32 3\n ST.I32 A\n RES.RESERVE\n LD.I32 A\n"
                                   " CALLN F, 1\n RES.RESERVE\n LD.I32 A\n PUSHI32 4\n ADD.I32\n CALLN F, 1\n ADD.I32\n";
    const std::string unknown_arg = ".byname F nostore\n.byname Z i32\n RES.RESERVE\n LD.I32 Z\n CALLN F, 1\n";
    // A jump into the combined call past its RES.RESERVE, made by the
    // jumping path itself: F(A + 4) for A = 1 (jumped in), then A = 2 (the
    // whole sequence).
    const std::string jump_in = ".byname F nostore\n.local A i32\n PUSHI32 1\n ST.I32 A\n RES.RESERVE\n JMP M\n"
                                "T:\n RES.RESERVE\nM:\n LD.I32 A\n PUSHI32 4\n ADD.I32\n CALLN F, 1\n INCL.I32 A\n"
                                " LD.I32 A\n PUSHI32 3\n LT.I32\n JZ.I16 D\n JMP T\nD:\n ADD.I32\n";
    // Pushes of other forms, and one push before a call of two arguments
    // (the other argument pushed before the reserve), each after a first
    // call found F.
    const std::string warm = " RES.RESERVE\n PUSHI32 0\n CALLN F, 1\n DROP\n";
    const std::string i16_arg = ".byname F nostore\n" + warm + " RES.RESERVE\n PUSHI16 5\n CALLN F, 1\n";
    const std::string i16_local = ".byname F nostore\n.local A i16\n" + warm +
                                  " PUSHI16 3\n ST.I16 A\n RES.RESERVE\n LD.I16 A\n CALLN F, 1\n";
    const std::string mul_arg = ".byname F nostore\n.local A i32\n" + warm +
                                " PUSHI32 3\n ST.I32 A\n RES.RESERVE\n LD.I32 A\n PUSHI32 4\n MUL\n CALLN F, 1\n";
    const std::string count2 = ".byname F nostore\n" + warm + " PUSHI32 4\n RES.RESERVE\n PUSHI32 5\n CALLN F, 2\n";
    const std::string sub_args = ".byname F nostore\n.local A i32\n PUSHI32 3\n ST.I32 A\n RES.RESERVE\n LD.I32 A\n"
                                 " PUSHI32 4\n SUB.I32\n CALLN F, 1\n RES.RESERVE\n LD.I32 A\n PUSHI32 4\n ADD.I32\n"
                                 " CALLN F, 1\n SUB.I32\n";
    const std::string add2_any = ".proc F\n .param N i16\n VAL N\n PUSHI16 2\n ADD\n RETVAL\n END\n.end\n";
    const std::string add2 = ".proc F\n .param N i32\n LD.I32 N\n PUSHI32 2\n ADD.I32\n RETVAL\n END\n.end\n";
    const std::string fib_proc = ".proc FIB\n .byname FIB nostore\n .param N i32\n LD.I32 N\n PUSHI32 2\n LT.I32\n"
                                 " JZ.I16 R\n LD.I32 N\n RETVAL\n END\nR:\n RES.RESERVE\n LD.I32 N\n PUSHI32 1\n"
                                 " SUB.I32\n CALLN FIB, 1\n RES.RESERVE\n LD.I32 N\n PUSHI32 2\n SUB.I32\n CALLN FIB, 1\n"
                                 " ADD.I32\n RETVAL\n END\n.end\n";
    const std::string inc_proc = ".proc INC\n .notfunc\n .param X i32\n INCL.I32 X\n END\n.end\n";
    const std::string deep_proc = ".proc DEEP\n .byname DEEP nostore\n .param N i32\n RES.RESERVE\n LD.I32 N\n"
                                  " CALLN DEEP, 1\n RETVAL\n END\n.end\n";
    struct Row {
        std::string callees, body;
        const char* expected;
    };
    const Row rows[] = {
        // Direct: a recursion, a number result of each numeric kind, a
        // reference argument, a callee that names nothing.
        {fib_proc + inc_proc, fib + "12\n CALLN FIB, 1\n", "i32 144"},
        {add2, k1, "i32 7"},
        {add2, local_args, "i32 14"},
        {add2, unknown_arg, "error 2710"},
        {".proc F\n .param N i32\n PUSHR8 1.5\n RETVAL\n END\n.end\n", k1, "r8 1.5"},
        {".proc F\n .param N i32\n PUSHI16 -3\n RETVAL\n END\n.end\n", k1, "i16 -3"},
        {".proc F\n PUSHI16 9\n RETVAL\n END\n.end\n", k0, "i16 9"},
        {inc_proc, by_ref, "i32 5"},
        // The combined call's forms and what it leaves to the instructions
        // one by one: a jump past its reserve, an argument of 16 bits, an
        // operator of no combined form, a call of two arguments, a callee
        // that needs more than its arguments.
        {add2, jump_in, "i32 15"},
        {add2, sub_args, "i32 -8"},
        {add2_any, i16_arg, "i16 7"},
        {add2_any, i16_local, "i16 5"},
        {add2, mul_arg, "i32 14"},
        {".proc F\n .param N i32\n LD.I32 N\n PUSHI32 2\n ADD.I32\n RETVAL\n END\n.end\n", count2, "error 2790"},
        {".proc F\n .param N i32\n .local B i32\n LD.I32 N\n ST.I32 B\n LD.I32 B\n RETVAL\n END\n.end\n",
         local_args + " " + sub_args, "i32 -8"},
        // A result not followed at once by END; two parameters, the second a
        // text: the call goes to the handler after the first was bound in
        // the block's spare records, and the next call with numbers binds
        // every record again.
        {".proc F\n .param N i32\n LD.I32 N\n RETVAL\n PUSHI16 1\n DROP\n END\n.end\n", k1, "i32 5"},
        // A text left on the callee's stack at its END: the return frees
        // it, whether the call reserved its result's cell itself or not.
        {".proc F\n .param N i32\n PUSHSTR \"t\"\n PUSHSTR \"u\"\n CONCAT\n LD.I32 N\n RETVAL\n END\n.end\n",
         k1 + " RES.RESERVE\n PUSHI32 6\n CALLN F, 1\n ADD.I32\n", "i32 11"},
        {".proc F\n .param N i32\n .param M i32\n PUSHSTR \"t\"\n PUSHSTR \"u\"\n CONCAT\n LD.I32 M\n RETVAL\n"
         " END\n.end\n",
         k2 + " RES.RESERVE\n PUSHI32 7\n PUSHI32 8\n CALLN F, 2\n ADD.I32\n", "i32 14"},
        {".proc F\n .param N i32\n .param T str\n LD.I32 N\n RETVAL\n END\n.end\n", two_calls, "i32 11"},
        // The handlers: a text argument (the parameter's own copy), a text
        // result, a result by reference, a local with storage, an optional
        // parameter, an exit block, an error handler left on return, a
        // result never given, a block made for an older version.
        {".proc F\n .param T str\n LD.STR T\n RETVAL\n END\n.end\n", text_arg, "str \"ab\""},
        {".proc F\n .param N i32\n PUSHSTR \"r\"\n RETVAL\n END\n.end\n", k1, "str \"r\""},
        {".proc F\n .param N i32\n REF N\n RETVAL\n END\n.end\n", k1, "i32 5"},
        {".proc F\n .param N i32\n .local A i32\n LD.I32 N\n ST.I32 A\n INCL.I32 A\n LD.I32 A\n RETVAL\n"
              " END\n.end\n",
              k1, "i32 6"},
        {".proc F\n .optparam N i32\n OPT.BEGIN N, D\n PUSHI32 8\n OPT.END\nD:\n LD.I32 N\n RETVAL\n"
              " END\n.end\n",
              k0, "i32 8"},
        {".proc F\n .param N i32\n SETEXIT X\n LD.I32 N\n RETVAL\n END\nX:\n PUSHI32 4\n RETVAL\n END\n.end\n",
              k1, "i32 4"},
        // An exit block that calls: its END still takes the handler once a
        // call (the second one direct) returned to it.
        {".proc G\n .param N i32\n LD.I32 N\n RETVAL\n END\n.end\n.proc F\n .byname G nostore\n .param N i32\n"
         " SETEXIT X\n LD.I32 N\n RETVAL\n END\nX:\n RES.RESERVE\n PUSHI32 1\n CALLN G, 1\n DROP\n RES.RESERVE\n"
         " PUSHI32 2\n CALLN G, 1\n DROP\n END\n.end\n",
         k1, "i32 5"},
        {".proc F\n .param N i32\n ONERROR H\n END\nH:\n LD.I32 N\n RETVAL\n END\n.end\n", k1, "i32 5"},
        {".proc F\n .param N i32\n END\n.end\n", k1, "error 2717"},
        {".proc F\n .version 48\n .param N i32\n LD.I32 N\n RETVAL\n END\n.end\n", k1, "error 4524"},
        // A callee that published a variable: its return takes the public
        // away, so that the next callee's look-up finds none.
        {".proc F\n .var G i32 2\n PUSHI32 5\n ST.I32 G\n PUSHI16 1\n RETVAL\n END\n.end\n"
         ".proc Q\n .byname G i32\n VAL G\n RETVAL\n END\n.end\n",
         k0 + " DROP\n.byname Q nostore\n RES.RESERVE\n CALLN Q, 0\n", "error 2710"},
        // An entry left on the call stack above the frame: END's handler
        // refuses the return.
        {".proc F\n .param N i32\n LD.I32 N\n RETVAL\n RES.NONE\n END\n.end\n", k1, "error 2790"},
        // Errors: too few and too many arguments, no such procedure, a
        // recursion past the stacks' guards.
        {".proc F\n .param N i32\n LD.I32 N\n RETVAL\n END\n.end\n", k0, "error 2715"},
        {".proc F\n .param N i32\n .param M i32\n LD.I32 N\n RETVAL\n END\n.end\n", k1, "error 2715"},
        {".proc F\n .param N i32\n LD.I32 N\n RETVAL\n END\n.end\n", k2, "error 2714"},
        {".proc F\n PUSHI16 1\n RETVAL\n END\n.end\n", unknown, "error 2701"},
        {deep_proc, deep, "error 2703"},
    };
    for (const Row& row : rows) {
        const Case k[] = {{row.body.c_str(), row.expected}};
        check(k, row.callees);
        EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "a string the calls made is left: " << row.body;
    }
    // While the debugger link watches, calls and returns take the handlers.
    DBG_vSurveille(true);
    for (const Row& row : {rows[0], rows[5], rows[13]}) {
        const Case k[] = {{row.body.c_str(), row.expected}};
        check(k, row.callees);
    }
    DBG_vSurveille(false);
}

// A recursion as deep as the guards allow: the combined call (RES.RESERVE,
// the argument and CALLN as one, its frame keeping the result target's
// entry) stops at the depth where the handlers stop, and returns from the
// deepest level they allow. The recursion starts below `offset` result
// targets of calls that wait for it (ID's): the call stack's guard is then
// met at each place of a level's frame. With `cells` kept on the stack by
// each level, the value stack's guard is met first.
TEST_F(DispatchTest, TheGuardStopsTheCombinedCallAtTheHandlersDepth) {
    // DEEP(N) returns N once N reaches the limit, else DEEP(N + 1).
    auto listing = [](int limit, int offset, int cells) {
        std::string p = ".proc P\n .byname DEEP nostore\n .byname ID nostore\n";
        for (int i = 0; i < offset; ++i)
            p += " RES.RESERVE\n";
        p += " RES.RESERVE\n PUSHI32 1\n CALLN DEEP, 1\n";
        for (int i = 0; i < offset; ++i)
            p += " CALLN ID, 1\n";
        std::string kept, dropped;
        for (int i = 0; i < cells; ++i) {
            kept += " PUSHI32 0\n";
            dropped += " DROP\n";
        }
        return ".proc DEEP\n .byname DEEP nostore\n .param N i32\n LD.I32 N\n PUSHI32 " + std::to_string(limit) +
               "\n LT.I32\n JZ.I16 R\n" + kept + " RES.RESERVE\n LD.I32 N\n PUSHI32 1\n ADD.I32\n CALLN DEEP, 1\n" +
               " ST.I32 N\n" + dropped + " LD.I32 N\n RETVAL\n END\nR:\n LD.I32 N\n RETVAL\n END\n.end\n"
               ".proc ID\n .param N i32\n LD.I32 N\n RETVAL\n END\n.end\n" +
               p + " RETVAL\n END\n.end\n";
    };
    struct Shape {
        int offset, cells;
    };
    std::vector<Shape> shapes;
    // A result target's entry costs a thirteenth of a frame and its entry.
    for (int offset = 0; offset < 13; ++offset)
        shapes.push_back({offset, 0});
    shapes.push_back({0, 24});
    for (const Shape& shape : shapes) {
        auto result = [&](int limit) {
            VM_bSetTerminaison(win::FALSE);
            const std::string r = show(looped(listing(limit, shape.offset, shape.cells)));
            VM_bSetTerminaison(win::FALSE);
            return r;
        };
        auto reached = [&](int limit) { return result(limit) == "i32 " + std::to_string(limit); };
        SCOPED_TRACE("offset " + std::to_string(shape.offset) + ", cells " + std::to_string(shape.cells));
        // The deepest limit the handlers reach (the debugger link watching,
        // every call and return takes them).
        DBG_vSurveille(true);
        int low = 1, high = 1;
        while (reached(high)) {
            low = high;
            high *= 2;
            ASSERT_LT(high, 1 << 20) << "no guard stopped the recursion";
        }
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (reached(mid) ? low : high) = mid;
        }
        EXPECT_EQ(result(high), "error 2703");
        DBG_vSurveille(false);
        SCOPED_TRACE("deepest limit " + std::to_string(low));
        EXPECT_TRUE(reached(low));
        EXPECT_EQ(result(high), "error 2703");
    }
}

TEST_F(DispatchTest, SubscriptsAssignmentAndOperators) {
    const std::string cur_p = ".local P cur\n REF P\n PUSHSTR \"1.25\"\n ASSIGN\n";
    const std::string big = ".local P cur\n REF P\n PUSHSTR \"600000000000000000\"\n ASSIGN\n";
    const std::string l1 = cur_p + " VAL P\n PUSHI16 3\n MUL", l2 = cur_p + " PUSHI16 3\n VAL P\n SUB",
                      l3 = cur_p + " VAL P\n VAL P\n ADD", l4 = big + " VAL P\n VAL P\n ADD",
                      l5 = cur_p + " VAL P\n PUSHR8 0.5\n MUL";
    // P op Q for two currency amounts given as texts.
    auto two = [](const char* p, const char* q, const char* op) {
        return std::string(".local P cur\n.local Q cur\n REF P\n PUSHSTR \"") + p + "\"\n ASSIGN\n REF Q\n PUSHSTR \"" +
               q + "\"\n ASSIGN\n VAL P\n VAL Q\n " + op;
    };
    const std::string c1 = two("-0.000001", "0.5", "MUL"), c2 = two("0.000001", "0.499999", "MUL"),
                      c3 = two("9000000000000", "9000000000000", "ADD"),
                      c4 = two("-9000000000000", "9000000000000", "SUB"),
                      c5 = two("3037000", "3037000", "MUL"), c6 = two("-1.25", "-2", "MUL"),
                      c7 = cur_p + " PUSHI32 -70000\n VAL P\n MUL";
    const Case cases[] = {
        // Subscripts: the element by reference and by value, 16 or 32-bit index.
        {".local A i32[3]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHI32 7\n ASSIGN\n REF A\n PUSHI32 2\n IDX.VAL",
         "i32 7"},
        {".local A r8[2]\n REF A\n PUSHI16 1\n IDX.REF2\n PUSHR8 2.5\n ASSIGN\n REF A\n PUSHI16 1\n IDX.VAL2",
         "r8 2.5"},
        // A byte element: the value converted on the way in, widened on the way out.
        {".local A u8[3]\n REF A\n PUSHI16 3\n IDX.REF\n PUSHI16 300\n ASSIGN\n REF A\n PUSHI16 3\n IDX.VAL",
         "i16 44"},
        // A currency element read by value, a text index: the handler's.
        {".local A cur[2]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 3\n ASSIGN\n REF A\n PUSHI16 2\n IDX.VAL",
         "cur 3"},
        {".local A i16[2]\n REF A\n PUSHI16 2\n IDX.REF\n PUSHI16 9\n ASSIGN\n REF A\n PUSHSTR \"2\"\n IDX.VAL",
         "i16 9"},
        // Out of bounds, either side, with either index type.
        {".local A i32[3]\n REF A\n PUSHI32 4\n IDX.VAL", "error 2709"},
        {".local A i32[3]\n REF A\n PUSHI16 0\n IDX.REF", "error 2709"},
        {".local A i32[3]\n REF A\n PUSHI32 -1\n IDX.VAL", "error 2709"},
        {".local X i32\n REF X\n PUSHI16 1\n IDX.VAL", "error 2708"},
        {"PUSHI32 0x10001000\n PUSHI16 1\n IDX.REF", "error 2708"},
        {"PUSHI16 1\n IDX.VAL", "error 2790"},
        // Locals by value: bytes and unsigned words widened, texts by the handler.
        {".local X u8\n REF X\n PUSHI16 200\n ASSIGN\n VAL X", "i16 200"},
        {".local X u16\n REF X\n PUSHI32 65535\n ASSIGN\n VAL X", "i32 65535"},
        {".local X r4\n REF X\n PUSHR8 0.5\n ASSIGN\n VAL X", "r4 0.5"},
        {".local X str\n REF X\n PUSHSTR \"ab\"\n ASSIGN\n VAL X", "str \"ab\""},
        // Assignment: the same type at once, another converted, no reference refused.
        {".local X i32\n REF X\n PUSHI16 5\n ASSIGN\n LD.I32 X", "i32 5"},
        {".local X cur\n REF X\n PUSHI32 5\n ASSIGN\n VAL X", "cur 5"},
        {".local X r8\n REF X\n PUSHR8 -0.5\n ASSIGN\n LD.R8 X", "r8 -0.5"},
        {"PUSHI32 5\n PUSHI32 6\n ASSIGN\n PUSHI16 0", "error 2713"},
        // Operators: 16-bit results wrap or widen, mixed widths give 32 bits.
        {"PUSHI16 30000\n PUSHI16 10000\n ADD", "i16 -25536"},
        {"PUSHI16 -300\n PUSHI16 300\n MUL", "i32 -90000"},
        {"PUSHI16 -300\n PUSHI16 100\n MUL", "i16 -30000"},
        {"PUSHI16 -2\n PUSHI32 70000\n ADD", "i32 69998"},
        {"PUSHI32 70000\n PUSHI16 3\n SUB", "i32 69997"},
        {"PUSHI32 0x7FFFFFFF\n PUSHI32 1\n ADD", "i32 -2147483648"},
        {"PUSHI32 65536\n PUSHI32 65536\n MUL", "i32 0"},
        {"PUSHR8 1.5\n PUSHR8 2\n MUL", "r8 3"},
        {"PUSHR8 1.5\n PUSHI16 2\n SUB", "r8 -0.5"},
        {"PUSHI16 1\n PUSHI16 0\n DIV", "error 2706"},
        // Currency, with an integer on either side, a real, and beyond range.
        {l1.c_str(), "cur 3.75"},
        {l2.c_str(), "cur 1.75"},
        {l3.c_str(), "cur 2.5"},
        {l5.c_str(), "cur 0.625"},
        {l4.c_str(), "error 2722"},
        // Products rounded in magnitude; sums, differences and products past
        // 64 bits but within range.
        {c1.c_str(), "cur -0.000001"},
        {c2.c_str(), "cur 0"},
        {c3.c_str(), "cur 18000000000000"},
        {c4.c_str(), "cur -18000000000000"},
        {c5.c_str(), "cur 9223369000000"},
        {c6.c_str(), "cur 2.5"},
        {c7.c_str(), "cur -87500"},
    };
    check(cases);
}

TEST_F(DispatchTest, ErrorHandler) {
    const std::string listing =
        ".proc P\n.byname Z i32\n.local A i32\n ONERROR S\n PUSHI32 9\n ST.I32 A\n"
        " LD.I32 A\n PUSHI32 1\n ADD.I32\n RETVAL\n END\nS:\n LD.I32 Z\n RETVAL\n END\n.end\n";
    // The caller's handler, set before three calls (the later ones direct),
    // is its own again once they returned; the callee's is gone with it.
    const std::string after_calls =
        ".proc F\n .param N i32\n ONERROR G\n PUSHI32 -1\n RETVAL\n END\nG:\n LD.I32 N\n RETVAL\n END\n.end\n"
        ".proc P\n.byname F nostore\n.byname Z i32\n.local I i32\n ONERROR S\n PUSHI32 10\n RETVAL\n END\nS:\n"
        " PUSHI32 1\n ST.I32 I\nL:\n PUSHI32 3\n FOR.TEST.I32 I, 1, D\n RES.RESERVE\n LD.I32 I\n CALLN F, 1\n DROP\n"
        " FOR.STEP.I32 I, 1, L\nD:\n LD.I32 Z\n RETVAL\n END\n.end\n";
    // A call that reserved its result itself (its procedure found by an
    // earlier call) raises in a callee without a handler (a division by 0):
    // the caller's handler runs with its own result target, and calls again.
    const std::string through_call =
        ".proc F\n .param N i32\n PUSHI32 10\n LD.I32 N\n DIV\n RETVAL\n END\n.end\n"
        ".proc G\n .param N i32\n LD.I32 N\n PUSHI32 1\n ADD.I32\n RETVAL\n END\n.end\n"
        ".proc P\n.byname F nostore\n.byname G nostore\n RES.RESERVE\n PUSHI32 1\n CALLN F, 1\n DROP\n ONERROR S\n"
        " RES.RESERVE\n PUSHI32 4\n CALLN G, 1\n RES.RESERVE\n PUSHI32 4\n CALLN G, 1\n ADD.I32\n RETVAL\n END\nS:\n"
        " RES.RESERVE\n PUSHI32 0\n CALLN F, 1\n RETVAL\n END\n.end\n";
    // A callee called directly raises in its exit block (a division by 0
    // once its first call returned): the unwinding goes on from the caller
    // once the exit block's frame returned, to the caller's handler.
    const std::string in_exit_block =
        ".proc F\n .param N i32\n SETEXIT X\n LD.I32 N\n RETVAL\n END\nX:\n PUSHI32 10\n LD.I32 N\n DIV\n DROP\n"
        " END\n.end\n"
        ".proc P\n.byname F nostore\n RES.RESERVE\n PUSHI32 1\n CALLN F, 1\n DROP\n ONERROR S\n RES.RESERVE\n"
        " PUSHI32 0\n CALLN F, 1\n RETVAL\n END\nS:\n PUSHI32 10\n RETVAL\n END\n.end\n";
    for (const std::string* l : {&listing, &after_calls, &through_call, &in_exit_block}) {
        for (bool table : {false, true}) {
            SCOPED_TRACE(table ? "handler table" : "run loop");
            VM_bSetTerminaison(win::FALSE);
            const RunResult r = table ? stepped(*l) : looped(*l);
            EXPECT_EQ(r.error_id, l == &in_exit_block  ? 0
                                  : l == &through_call ? msg::DivisionParZero
                                                       : msg::IdentificateurInconnu);
            EXPECT_EQ(cell_text(r.result), "i32 10");
        }
    }
    VM_bSetTerminaison(win::FALSE);
}

} // namespace
} // namespace qx::test
