// Errors that unwind out of procedures with values on the value stack: every
// temporary the interrupted expressions left (concatenations, results and
// arguments of built-in functions) is freed once, strings owned by locals
// and parameters are freed once, and nothing else is touched, whether a
// handler takes the error or the run ends with it.
#include "fake_library.h"
#include "kit.h"

#include "language/registry/call_frame.h"
#include "language/registry/library_registry.h"

#include <string>

namespace qx::test {
namespace {

// Library 15: QxTexte (15:1) gives a text, whatever its arguments; QxEchec
// (15:2) fails with the library's error 12.
win::BOOL give_text(CADREAPPEL* f) { return QRINTERF_bRenvoieChaine(f, "r\xE9sultat", -1); }
win::BOOL fail_call(CADREAPPEL* f) { return QRINTERF_bSetErreur(f, 12); }

constexpr std::uint32_t kLibraryError = 15u * 65536 + 12;

class Unwind : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        fake_reset();
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        FakeLibrary& lib = fake(0);
        lib.number = 15;
        lib.add("QxTexte", "QxText", {syntax({}, kind::AnyResult, true)}, give_text);
        lib.add("QxEchec", "QxFail", {syntax({}, kind::None, true)}, fail_call);
        int error = 0;
        ASSERT_TRUE(QRINTERF_bChargeLibrairie(fake_module(0).c_str(), &error)) << error;
    }
    void TearDown() override {
        QRINTERF_vTermineTable();
        fake_reset();
        VmTest::TearDown();
    }
};

// RAISER takes a text, gives a string local a value, leaves on its stack the
// parameter's and the local's own strings, a concatenation, a built-in's
// text result and the temporary argument of another call, then fails.
// SELF does the same with its own handler; MIDDLE leaves temporaries of its
// own and calls RAISER; CALLER calls RAISER and NESTED calls MIDDLE, each
// with a handler that answers the error's number, or without one.
std::string listing(const std::string& failure, bool handlers) {
    const std::string body = "    PUSHSTR \"local\"\n"
                             "    ST.STR S\n"
                             "    LD.STR P\n"
                             "    LD.STR S\n"
                             "    PUSHSTR \"a\"\n"
                             "    PUSHSTR \"b\"\n"
                             "    CONCAT\n"
                             "    CALLF 15:1, 0\n"
                             "    RESULT\n"
                             "    PUSHSTR \"argument\"\n"
                             "    CALLF 15:1, 1\n"
                             "    RESULT\n"
                             "    CONCAT\n" +
                             failure + "\n    PUSHI32 0\n    RETVAL\n    END\n";
    const std::string handler = handlers ? "    ONERROR SKIP\n    ERRINFO 0\n    RETVAL\n    END\nSKIP:\n" : "";
    return ".proc RAISER\n    .param P str\n    .local S str\n" + body + ".end\n"
           ".proc SELF\n    .param P str\n    .local S str\n    ONERROR SKIP\n    ERRINFO 0\n    RETVAL\n"
           "    END\nSKIP:\n" + body + ".end\n"
           ".proc MIDDLE\n    .byname RAISER nostore\n    .local T str\n"
           "    PUSHSTR \"middle\"\n    ST.STR T\n    LD.STR T\n    PUSHSTR \"m\"\n    CONCAT\n"
           "    RES.RESERVE\n    PUSHSTR \"p\"\n    CALLN RAISER, 1\n    CONCAT\n    RETVAL\n    END\n.end\n"
           ".proc CALLER\n    .byname RAISER nostore\n" + handler +
           "    PUSHSTR \"pending\"\n    RES.RESERVE\n    PUSHSTR \"p\"\n    CALLN RAISER, 1\n    CONCAT\n"
           "    RETVAL\n    END\n.end\n"
           ".proc NESTED\n    .byname MIDDLE nostore\n" + handler +
           "    PUSHSTR \"pending\"\n    RES.RESERVE\n    CALLN MIDDLE, 0\n    CONCAT\n    RETVAL\n    END\n.end\n"
           ".proc ALONE\n    .byname SELF nostore\n"
           "    RES.RESERVE\n    PUSHSTR \"p\"\n    CALLN SELF, 1\n    RETVAL\n    END\n.end\n";
}

TEST_F(Unwind, EveryTemporaryLeftOnTheStackIsFreedOnce) {
    const struct Failure {
        const char* code;
        std::uint32_t error;
    } failures[] = {
        {"    PUSHI32 1\n    PUSHI32 0\n    DIV", msg::DivisionParZero},
        {"    PUSHSTR \"t\"\n    PUSHI32 1\n    SUB", msg::TypeIncorrect}, // both operands are texts by then
        {"    PUSHSTR \"t\"\n    PUSHSTR \"u\"\n    CALLF 15:2, 2", kLibraryError},
    };
    const struct Entry {
        const char* procedure;
        bool handlers;
    } entries[] = {
        {"ALONE", true},   // the handler of the failing procedure
        {"CALLER", true},  // one frame up
        {"NESTED", true},  // two frames up, through a procedure with temporaries of its own
        {"CALLER", false}, // no handler: the run ends with the error
        {"NESTED", false},
    };
    for (const Failure& failure : failures) {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(entry.procedure) + (entry.handlers ? " with handlers: " : ": ") + failure.code);
            store.clear();
            store.add(listing(failure.code, entry.handlers));
            for (int round = 0; round < 20; ++round) {
                RunResult r = run(entry.procedure);
                if (entry.handlers) {
                    ASSERT_EQ(r.state, 0) << r.error_text;
                    ASSERT_EQ(r.result.type_word(), type::I32);
                    EXPECT_EQ(static_cast<std::uint32_t>(r.result.i32()), failure.error);
                } else {
                    ASSERT_EQ(r.state, state::Failed);
                    EXPECT_EQ(r.error_id, failure.error) << r.error_text;
                    VM_bSetTerminaison(win::FALSE);
                }
                ASSERT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "round " << round;
            }
            EXPECT_EQ(VM_nNbContextes(), 0u);
            for (const char* name : {"RAISER", "SELF", "MIDDLE"})
                EXPECT_EQ(store.find(name)->activations(), 0) << name;
            EXPECT_EQ(boxes.size(), entry.handlers ? 0u : 20u);
            boxes.clear();
        }
    }
}

// The strings that the failing frames only designate (a caller's variable
// passed by reference, a text read from it) stay with their owner.
TEST_F(Unwind, StringsOfTheCallersVariablesStay) {
    store.add(".proc TAKER\n"
              "    .param R str&\n"
              "    VAL R\n"
              "    VAL R\n"
              "    PUSHSTR \"x\"\n"
              "    CONCAT\n"
              "    PUSHI32 1\n    PUSHI32 0\n    DIV\n"
              "    END\n.end\n"
              ".proc OWNER\n"
              "    .byname TAKER nostore\n"
              "    .local V str\n"
              "    PUSHSTR \"kept\"\n"
              "    ST.STR V\n"
              "    ONERROR SKIP\n"
              "    LD.STR V\n"
              "    RETVAL\n"
              "    END\n"
              "SKIP:\n"
              "    LD.STR V\n"
              "    RES.NONE\n"
              "    REF V\n"
              "    CALLN TAKER, 1\n"
              "    END\n.end\n");
    for (int round = 0; round < 20; ++round) {
        RunResult r = run("OWNER");
        ASSERT_EQ(r.state, 0) << r.error_text;
        EXPECT_EQ(r.text, "kept");
        ASSERT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "round " << round;
    }
}

} // namespace
} // namespace qx::test
