// Assembled procedures run on the interpreter: calls, loops, recursion, exit
// blocks, handlers, stack overflow and errors that end the run.
#include "kit.h"

#include "layer/arena.h"

namespace qx::test {
namespace {

class RunTest : public VmTest {};

std::string show_result(const RunResult& r) {
    if (r.result.type_word() != type::I32)
        return "type " + std::to_string(r.result.type_word()) + " state " + std::to_string(r.state);
    return "i32 " + std::to_string(r.result.i32());
}

TEST_F(RunTest, CallWithParametersReturnsTheResult) {
    store.add(read_fixture("calls.qxa"));
    RunResult r = run("MAIN", {i32(32)});
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.result.type_word(), type::I32);
    EXPECT_EQ(r.result.i32(), 42);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(VM_nNbContextes(), 0u);
}

TEST_F(RunTest, LoopSumsUpToItsLimit) {
    store.add(read_fixture("loop.qxa"));
    EXPECT_EQ(run("SUM", {i32(100)}).result.i32(), 5050);
    EXPECT_EQ(run("SUM", {i32(0)}).result.i32(), 0); // the body never runs
}

// The count of live activations of the procedure that first calls PROBE,
// taken when the finder is asked for it.
FakeStore* probed_store = nullptr;
int probed_count = -1;
CodeBlock* probing_finder(VMCONTEXTE* ctx, const char* name) {
    if (std::string(name) == "PROBE" && ctx->procedure)
        probed_count = ctx->procedure->activations();
    return probed_store->find(name);
}

TEST_F(RunTest, TheActivationCountIsThatOfTheLiveActivations) {
    // DOWN(N) calls itself down to 0, which calls PROBE; UP is the same
    // procedure not counted.
    const std::string down = " .byname PROBE nostore\n .param N i32\n LD.I32 N\n PUSHI32 0\n GT.I32\n JZ.I16 Z\n"
                             " RES.RESERVE\n LD.I32 N\n PUSHI32 1\n SUB.I32\n CALLN SELF, 1\n RETVAL\n END\nZ:\n"
                             " RES.RESERVE\n CALLN PROBE, 0\n RETVAL\n END\n.end\n";
    auto named = [&](const std::string& name, const char* extra) {
        std::string body = down;
        body.replace(body.find("SELF"), 4, name);
        return ".proc " + name + "\n" + extra + " .byname " + name + " nostore\n" + body;
    };
    store.add(named("DOWN", "") + named("UP", " .uncounted\n") + ".proc PROBE\n PUSHI32 7\n RETVAL\n END\n.end\n");
    probed_store = &store;
    const ProcedureFinder previous = VM_vSetChercheurProcedure(probing_finder);
    EXPECT_EQ(run("DOWN", {i32(5)}).result.i32(), 7);
    EXPECT_EQ(probed_count, 6) << "DOWN(5) to DOWN(0) live";
    EXPECT_EQ(store.find("DOWN")->activations(), 0);
    // A second run reuses the copies the first left: the count still
    // follows (the finder is asked again once told the procedures changed).
    probed_count = -1;
    VM_vProceduresChangees();
    EXPECT_EQ(run("DOWN", {i32(2)}).result.i32(), 7);
    EXPECT_EQ(probed_count, 3);
    EXPECT_EQ(run("UP", {i32(3)}).result.i32(), 7);
    EXPECT_EQ(probed_count, header::Uncounted);
    EXPECT_EQ(store.find("UP")->activations(), header::Uncounted);
    VM_vSetChercheurProcedure(previous);
}

TEST_F(RunTest, RecursionKeepsTheOuterLocals) {
    store.add(read_fixture("recursion.qxa"));
    EXPECT_EQ(run("SUMREC", {i32(10)}).result.i32(), 55);
    EXPECT_EQ(run("SUMREC", {i32(60)}).result.i32(), 1830);
    // Every activation ended: the block's count is back to 0.
    EXPECT_EQ(store.find("SUMREC")->activations(), 0);
}

TEST_F(RunTest, HandlerTwoFramesUpTakesTheError) {
    store.add(read_fixture("handler.qxa"));
    RunResult r = run("OUTER");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.result.type_word(), type::I16);
    EXPECT_EQ(r.result.i16(), 2701);
    EXPECT_TRUE(boxes.empty()) << "a handled error is not shown";
}

TEST_F(RunTest, UnhandledErrorEndsTheRunWithoutExitBlocks) {
    store.add(read_fixture("handler.qxa"));
    RunResult r = run("UNHANDLED");
    EXPECT_EQ(r.state, state::Failed);
    EXPECT_EQ(r.error_id, 2701u);
    EXPECT_EQ(r.result.type_word(), 0) << "the exit block must not run";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Erreur \340 la ligne n\260 8 de la proc\351dure 'INNER':\r\n"
                             "Appel d'une proc\351dure inconnue (NOWHERE)");
    EXPECT_EQ(boxes[0].caption, "Le Q-Langage a d\351tect\351 une erreur de l'application");
    EXPECT_EQ(boxes[0].flags, 0x10u);
    EXPECT_TRUE(VM_bAbandon());
    EXPECT_EQ(VM_nNbContextes(), 0u) << "every context is released";
    EXPECT_EQ(store.find("MIDDLE")->activations(), 0) << "the activations left behind are ended";
}

TEST_F(RunTest, ExitBlockRunsOnceAndEndsOnlyItsOwnLoop) {
    store.add(read_fixture("exit_block.qxa"));
    RunResult r = run("WITHEXIT");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.result.i32(), 7);
    r = run("EXITCALLS");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.result.i32(), 42);
}

TEST_F(RunTest, ErrorInAnExitBlockReachesTheCallersHandler) {
    store.add(read_fixture("exit_block.qxa"));
    RunResult r = run("TAKER");
    EXPECT_EQ(r.state, 0) << r.error_text;
    EXPECT_EQ(r.result.i16(), 2701);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(store.find("FAILINGEXIT")->activations(), 0) << "its frame was returned from";
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "its string was freed";
}

TEST_F(RunTest, OverflowRaisesOnceAndTheOuterHandlerTakesIt) {
    store.add(read_fixture("overflow.qxa"));
    RunResult r = run("CATCHER");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.result.i16(), 2703);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(store.find("DEEP")->activations(), 0);
}

TEST_F(RunTest, OverflowSkipsTheHandlerOfTheFrameWhoseCallOverflowed) {
    store.add(read_fixture("overflow.qxa"));
    RunResult r = run("DEEPH", {i32(0)});
    EXPECT_EQ(r.state, 0);
    ASSERT_EQ(r.result.type_word(), type::I32);
    // Each level costs the call stack a result target and a frame (4 + 48
    // units); the call of level d overflows once 52 (d + 1) passes 2 N2. The
    // level that made that call (d - 1) loses its own handler, so the handler
    // of level d - 2 takes the error and answers d - 2, which every level
    // above hands back.
    const int failing = 2 * VM_nUnitesPileAppels() / 52;
    EXPECT_EQ(r.result.i32(), failing - 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunTest, ArgumentCountsAndOptionalDefault) {
    store.add(read_fixture("params.qxa"));
    EXPECT_EQ(run("TWO", {i32(1), i32(2)}).result.i32(), 3);
    EXPECT_EQ(run("TWO", {i32(1)}).result.i32(), 101); // the default is used
    RunResult more = run("TWO", {i32(1), i32(2), i32(3)});
    EXPECT_EQ(more.error_id, 2714u);
    EXPECT_EQ(more.state, state::Failed);
    VM_bSetTerminaison(win::FALSE);
    RunResult none = run("TWO", {});
    EXPECT_EQ(none.error_id, 2715u);
}

TEST_F(RunTest, StringsAreJoinedAndFreed) {
    store.add(read_fixture("strings.qxa"));
    RunResult r = run("JOIN", {text("monde")});
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.text, "Bonjour monde!");
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "no string is left behind";
}

TEST_F(RunTest, HandlerReadsTheFullTextOfTheError) {
    store.add(read_fixture("errinfo.qxa"));
    RunResult r = run("ASK", {i16(1)});
    EXPECT_EQ(r.state, 0) << r.error_text;
    EXPECT_EQ(r.result.type_word(), type::DynString);
    EXPECT_EQ(r.text, "Erreur \340 la ligne n\260 12 de la proc\351dure 'ASK':\r\n"
                      "Appel d'une proc\351dure inconnue (NOWHERE)");
}

TEST_F(RunTest, FrameModesEndTheirRuns) {
    store.add(".proc P\n .notfunc\n END\n.end\n");
    RunResult process = run_process("P");
    EXPECT_EQ(process.state, state::Finished);
    EXPECT_TRUE(process.released);
    RunResult native = run("P", {}, false);
    EXPECT_EQ(native.state, 0);
}

TEST_F(RunTest, MissingResultRaises2717) {
    store.add(".proc F\n PUSHI32 1\n DROP\n END\n.end\n");
    EXPECT_EQ(run("F").error_id, 2717u);
}

TEST_F(RunTest, OpcodeWithoutHandlerIsRefusedAtRunTime) {
    store.add(".proc P\n PUSHI32 6\n SQLBIND 1\n PUSHI32 0\n RETVAL\n END\n.end\n");
    RunResult r = run("P");
    EXPECT_EQ(r.error_id, 2791u);
    EXPECT_EQ(r.state, state::Failed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("SQLBIND (151)"), std::string::npos) << boxes[0].text;
}

TEST_F(RunTest, PopOfAnEmptyStackIsAnError) {
    store.add(".proc P\n .notfunc\n DROP\n END\n.end\n");
    RunResult r = run("P", {}, false);
    EXPECT_EQ(r.error_id, 2790u);
    EXPECT_EQ(r.state, state::Failed);
}

TEST_F(RunTest, RawStoresCannotForgePointers) {
    for (const char* target : {"S", "T", "U"}) {
        SCOPED_TRACE(target);
        store.clear();
        store.add(std::string(".proc P\n .notfunc\n .local S str\n .local T struct(8)\n .local T.X str\n"
                              " .local T.Y i32\n .local U i16\n PUSHI32 305419896\n ST.4 ") +
                  target + "\n END\n.end\n");
        RunResult r = run("P", {}, false);
        EXPECT_EQ(r.error_id, 2713u);
        EXPECT_EQ(r.state, state::Failed);
        VM_bSetTerminaison(win::FALSE);
    }
}

TEST_F(RunTest, CaughtErrorsInALoopLeaveNoBlockBehind) {
    store.add(read_fixture("caught_errors.qxa"));
    // A first run of a few turns takes what stays for good (the error texts
    // once read, the spare copies of locals).
    ASSERT_EQ(show_result(run("LOOP", {i32(8)})), "i32 16");
    const std::size_t strings = VAL_nNbChainesVivantes();
    const std::size_t blocks = win::arena::stats().live_blocks;
    // 100,000 errors: each turn raises in an operator and in a call. The
    // sanitizer build, many times slower at raising, runs a tenth of them:
    // one block left by any turn already shows in the counts.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kTurns = 5000;
#else
    constexpr int kTurns = 50000;
#endif
    RunResult r = run("LOOP", {i32(kTurns)});
    EXPECT_EQ(show_result(r), "i32 " + std::to_string(2 * kTurns)) << "every turn raised twice and caught both";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings);
    EXPECT_EQ(win::arena::stats().live_blocks, blocks);
}

TEST_F(RunTest, VersionBelow49IsRefusedAtTheCall) {
    store.add(".proc OLD\n .version 48\n .notfunc\n END\n.end\n");
    RunResult r = run("OLD", {}, false);
    EXPECT_EQ(r.error_id, 4524u);
}

} // namespace
} // namespace qx::test
