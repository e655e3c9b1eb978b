// The interpreter's dispatch: an assembled counting loop against the same
// loop in native code.
#include "language/asm/assembler.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"

#include <benchmark/benchmark.h>

namespace {

// Times the interpreter on a procedure that adds the numbers 1 to N, next to a native loop doing
// the same additions. The listing is assembled and loaded once; each timed iteration then builds a
// context, runs it and releases it. Items are opcodes for the interpreter but loop turns for
// native code, so the two item rates are in different units.
const char* kLoop = R"(
.proc SUM
    .param N i32
    .local I i32
    .local S i32
    PUSHI32 0
    ST.I32 S
    PUSHI32 1
    ST.I32 I
TOP:
    LD.I32 I
    LD.I32 N
    LE.I32
    JZ.I16 DONE
    LD.I32 S
    LD.I32 I
    ADD.I32
    ST.I32 S
    INCL.I32 I
    JMP TOP
DONE:
    LD.I32 S
    RETVAL
    END
.end
)";

void BM_InterpretedLoop(benchmark::State& state) {
    qx::VM_bInit(0);
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError e;
    if (!qx::assemble(kLoop, procs, e)) {
        state.SkipWithError(e.message.c_str());
        return;
    }
    // The contexts borrow this block through get(), so it has to outlive the timed loop.
    auto block = qx::VM_pChargeProcedure(procs[0].bytes.data(), procs[0].bytes.size());
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, block.get());
        ctx->push()->set_i32(n);
        ctx->argument_count = 1;
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        // This reference pairs with VM_bRelacheContexte below; the result is read in between.
        ctx->AjouteRef();
        qx::VM_pExecuteContexte(ctx, 0);
        benchmark::DoNotOptimize(ctx->result.i32());
        qx::VM_pTermineContexte(ctx);
        qx::VM_bRelacheContexte(ctx);
    }
    state.SetItemsProcessed(state.iterations() * n * 10); // opcodes per turn of the loop
    qx::VM_vTermine();
}
BENCHMARK(BM_InterpretedLoop)->Arg(100000);

void BM_NativeLoop(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        std::int32_t s = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            // Without this the compiler could replace the loop by a formula.
            benchmark::DoNotOptimize(i);
            s += i;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NativeLoop)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
