// Storage of locals in the context's reserve across calls: an activation
// marks the reserve only when it takes storage there, and its return frees
// what it took and nothing of its caller's, whatever the mix of callees.
#include "kit.h"

#include "foundation/memory.h"

#include <string>

namespace qx::test {
namespace {

// HOLDER keeps 7 in its own storage, calls the two callees in the order
// given, then answers what it kept; STORE takes storage of its own and
// overwrites it, NOSTORE takes none.
std::string holder(const char* first, const char* second) {
    return std::string(".proc HOLDER\n .byname NOSTORE nostore\n .byname STORE nostore\n .local X i32\n"
                       " PUSHI32 7\n ST.I32 X\n"
                       " RES.RESERVE\n CALLN ") +
           first + ", 0\n DROP\n RES.RESERVE\n CALLN " + second +
           ", 0\n DROP\n"
           " LD.I32 X\n RETVAL\n END\n.end\n";
}
const char* kCallees = ".proc NOSTORE\n PUSHI32 1\n RETVAL\n END\n.end\n"
                       ".proc STORE\n .local Y i32[250]\n .local Z i32\n"
                       " PUSHI32 99\n ST.I32 Z\n LD.I32 Z\n RETVAL\n END\n.end\n";

// LOOPER calls STORE N times.
const char* kLooper = ".proc LOOPER\n .byname STORE nostore\n .param N i32\n .local I i32\n"
                      " PUSHI32 1\n ST.I32 I\n"
                      "TOP:\n LD.I32 N\n FOR.TEST.I32 I, 1, DONE\n"
                      " RES.RESERVE\n CALLN STORE, 0\n DROP\n FOR.STEP.I32 I, 1, TOP\n"
                      "DONE:\n PUSHI32 0\n RETVAL\n END\n.end\n";

class CallStorage : public VmTest {};

TEST_F(CallStorage, CalleesLeaveTheCallersStorageAlone) {
    const char* orders[][2] = {{"NOSTORE", "STORE"}, {"STORE", "NOSTORE"}, {"NOSTORE", "NOSTORE"},
                               {"STORE", "STORE"}};
    for (const auto& order : orders) {
        store.clear();
        store.add(holder(order[0], order[1]));
        store.add(kCallees);
        const RunResult r = run("HOLDER");
        EXPECT_EQ(r.error_text, "") << order[0] << " then " << order[1];
        EXPECT_EQ(r.result.i32(), 7) << order[0] << " then " << order[1];
    }
}

// The reserve of a context after LOOPER ran with N calls.
ETATRESERVE reserve_after_calls(CodeBlock* looper, std::int32_t n) {
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, looper);
    EXPECT_TRUE(ctx);
    if (!ctx)
        return {};
    ctx->push()->set_i32(n);
    ctx->argument_count = 1;
    ctx->frame_mode = -1;
    ctx->result_target = &ctx->result;
    ctx->AjouteRef();
    VM_pExecuteContexte(ctx, 0);
    EXPECT_FALSE(ctx->error);
    EXPECT_FALSE(ctx->locals.reserve_marked);
    const ETATRESERVE state = MEM_EtatReserve(ctx->reserve);
    VM_pTermineContexte(ctx);
    VM_bRelacheContexte(ctx);
    return state;
}

TEST_F(CallStorage, EachReturnFreesWhatItsActivationTook) {
    store.add(kLooper);
    store.add(kCallees);
    const ETATRESERVE once = reserve_after_calls(store.find("LOOPER"), 1);
    // 200 KB of storage if the returns freed nothing.
    const ETATRESERVE many = reserve_after_calls(store.find("LOOPER"), 200);
    EXPECT_EQ(many.blocks, once.blocks);
    EXPECT_EQ(many.used, once.used);
    EXPECT_EQ(many.last_mark, once.last_mark);
    EXPECT_EQ(many.big_chain, 0);
}

} // namespace
} // namespace qx::test
