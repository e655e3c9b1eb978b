// Runs that stop and are resumed or ended, the abandon flag, and the room of
// the value stack checked on every push.
#include "kit.h"

namespace qx::test {
namespace {

// Each test here owns one reference to its context beside the run's own, so it can read state and
// result after the run has ended.
class Suspend : public VmTest {
protected:
    // A context of the window engine's global-declaration mode, run once.
    VMCONTEXTE* start(const char* name) {
        // Creation already gives the context one reference, the one the run drops when it ends.
        // AjouteRef below raises the count to 2 and has to come before execution, since a run that
        // finishes at once would otherwise drop the last reference before the test reads anything.
        VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, store.find(name));
        EXPECT_TRUE(ctx);
        ctx->frame_mode = 2;
        ctx->result_target = &ctx->result;
        ctx->AjouteRef(); // kept readable by the test
        VM_pExecuteContexte(ctx, 0);
        return ctx;
    }
};

TEST_F(Suspend, GlobalDeclarationsStopAndResume) {
    store.add(read_fixture("suspend.qxa"));
    VMCONTEXTE* ctx = start("GLOBALS");
    EXPECT_EQ(ctx->state, state::Globals);
    // The result tells how far the code got: 1 at the stop, 3 once the exit block has run.
    EXPECT_EQ(ctx->result.i32(), 1);
    EXPECT_EQ(ctx->references, 2u) << "a stopped run keeps its context";
    VM_pRepriseExecution(ctx);
    EXPECT_EQ(ctx->references, 1u) << "the run ends and drops its reference";
    EXPECT_EQ(ctx->state, state::Finished);
    EXPECT_EQ(ctx->result.i32(), 3) << "the rest ran, then the exit block";
    VM_bRelacheContexte(ctx);
    EXPECT_EQ(VM_nNbContextes(), 0u);
}

TEST_F(Suspend, EndingAStoppedRunReturnsThroughItsExitBlock) {
    store.add(read_fixture("suspend.qxa"));
    VMCONTEXTE* ctx = start("GLOBALS");
    ASSERT_EQ(ctx->state, state::Globals);
    // Ending takes the place of resuming: it drops the run's reference, and the result still moves
    // from 1 to 3.
    VM_pTermineContexte(ctx);
    EXPECT_EQ(ctx->references, 1u);
    EXPECT_EQ(ctx->result.i32(), 3);
    VM_bRelacheContexte(ctx);
}

TEST_F(Suspend, AbandonFlagEndsWithoutRunningAnything) {
    store.add(read_fixture("suspend.qxa"));
    VMCONTEXTE* ctx = start("GLOBALS");
    ASSERT_EQ(ctx->state, state::Globals);
    // The setter returns the former value, hence false here and true at the second call. It takes
    // no context, so the flag is not tied to this run and is put back before the test leaves.
    EXPECT_FALSE(VM_bSetTerminaison(win::TRUE));
    VM_pTermineContexte(ctx);
    EXPECT_EQ(ctx->references, 1u);
    EXPECT_EQ(ctx->result.i32(), 1) << "the exit block did not run";
    EXPECT_TRUE(VM_bSetTerminaison(win::FALSE));
    VM_bRelacheContexte(ctx);
}

TEST_F(Suspend, StopInsideANestedRunIsRefused) {
    store.add(read_fixture("suspend.qxa"));
    VMCONTEXTE* ctx = start("NESTED");
    EXPECT_EQ(ctx->state, state::Failed);
    ASSERT_TRUE(ctx->error);
    EXPECT_EQ(ctx->error->message_id, 4554u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("(PDI601)"), std::string::npos);
    VM_pTermineContexte(ctx);
    VM_bRelacheContexte(ctx);
}

TEST_F(Suspend, EveryPushIsChecked) {
    // 400 pushes in a row with no call in between: far past the 30 spare
    // cells that a check after calls would leave.
    std::string listing = ".proc PUSHES\n .notfunc\n";
    // With the default 320 cells, even 30 spare ones make only 350, so the pushes run out of room
    // before the 400th.
    for (int i = 0; i < 400; ++i)
        listing += " PUSHI32 " + std::to_string(i) + "\n";
    listing += " END\n.end\n";
    store.add(listing);
    // The handler is the code right after ONERROR; normal flow jumps over it to SKIP and makes the
    // call. An overflow in PUSHES therefore comes back to the caller's handler, which returns
    // ERRNO, while a call without error would return 0.
    store.add(".proc GUARD\n .byname PUSHES nostore\n ONERROR SKIP\n ERRNO\n RETVAL\n END\n"
              "SKIP:\n RES.NONE\n CALLN PUSHES, 0\n PUSHI32 0\n RETVAL\n END\n.end\n");
    RunResult r = run("GUARD");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.result.i16(), 2703);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Suspend, SingleStep) {
    store.add(".proc P\n PUSHI32 5\n PUSHI32 6\n ADD.I32\n RETVAL\n END\n.end\n");
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    CodeBlock* block = store.find("P");
    // No run is started here, so the test sets the result target itself before entering the block;
    // RETVAL delivers its value there.
    ctx->push_result_target(&ctx->result);
    ctx->result_target = &ctx->result;
    VM_vAppel(ctx, block, nullptr, -1, 0, 0);
    int done = 0;
    for (int i = 0; i < 3; ++i) {
        // Cleared before each step, so a 1 afterwards was set by that step. The three steps push
        // 5, push 6 and add them, leaving 11 on top.
        done = 0;
        VM_vExecutePas(ctx, &done);
        EXPECT_EQ(done, 1);
    }
    EXPECT_EQ(ctx->top()->i32(), 11);
    VM_vExecutePas(ctx, &done); // RETVAL
    EXPECT_EQ(ctx->result.i32(), 11);
    VM_bRelacheContexte(ctx);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

class StackSetting : public VmTest {
protected:
    void prepare() override { write_windows_file("Quilex.ini", "[Quilex55]\r\nStackSize=20000\r\n"); }
};

TEST_F(StackSetting, SizesComeFromTheProfile) {
    EXPECT_EQ(VM_nCellulesPile(), 970);
    EXPECT_EQ(VM_nUnitesPileAppels(), 9946);
}

class NoStackSetting : public VmTest {};

TEST_F(NoStackSetting, DefaultSizes) {
    EXPECT_EQ(VM_nCellulesPile(), 320);
    EXPECT_EQ(VM_nUnitesPileAppels(), 3446);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

class ChildError : public VmTest {};

TEST_F(ChildError, ErrorWithoutHandlerInTheChildGoesToTheParent) {
    store.add(read_fixture("handler.qxa"));
    VMCONTEXTE* parent = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    // Set before the child is created, because the child takes its depth from the parent at
    // creation.
    parent->handler_depth = 1; // the parent's running code has a handler
    VMCONTEXTE* child = VM_pNouveauContexte(parent, parent, store.find("MIDDLE"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->handler_depth, 1) << "inherited from the parent";
    child->frame_mode = -1;
    child->AjouteRef();
    VM_pExecuteContexte(child, 0);
    EXPECT_EQ(child->state, state::NoHandler);
    EXPECT_TRUE(boxes.empty()) << "a handler further down will see it";
    // The parent's error is checked only after the child has been ended and released.
    VM_pTermineContexte(child);
    VM_bRelacheContexte(child);
    ASSERT_TRUE(parent->error) << "the unreported error passed to the parent";
    EXPECT_EQ(parent->error->message_id, 2701u);
    EXPECT_FALSE(VM_bAbandon());
    VM_bRelacheContexte(parent);
    EXPECT_EQ(VM_nNbContextes(), 0u);
}

} // namespace
} // namespace qx::test
