// A call of a built-in function from compiled code: a loop that takes the
// length of a text with the standard library's Taille (opcode 148, through
// the call frame and the library registry) against the same loop with the
// length opcode LEN.
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "started_instance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A started instance with the two procedures loaded.
class Instance {
public:
    Instance() {
        if (!instance_.started()) {
            error_ = "the instance did not start";
            return;
        }
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmError e;
        if (!qx::assemble(text_loop("CALLED", "    CALLF Taille, 1\n    RESULT") + text_loop("OPCODE", "    LEN"),
                          procs, e, StartedInstance::assembler_options())) {
            error_ = e.message;
            return;
        }
        called_ = qx::VM_pChargeProcedure(procs[0].bytes.data(), procs[0].bytes.size());
        opcode_ = qx::VM_pChargeProcedure(procs[1].bytes.data(), procs[1].bytes.size());
    }
    ~Instance() {
        called_.reset();
        opcode_.reset();
    }
    const std::string& error() const { return error_; }
    qx::CodeBlock* called() const { return called_.get(); }
    qx::CodeBlock* opcode() const { return opcode_.get(); }

private:
    StartedInstance instance_;
    std::string error_;
    std::unique_ptr<qx::CodeBlock> called_, opcode_;
};

void run_loop(benchmark::State& state, bool called) {
    Instance instance;
    if (!instance.error().empty()) {
        state.SkipWithError(instance.error().c_str());
        return;
    }
    qx::CodeBlock* block = called ? instance.called() : instance.opcode();
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, block);
        ctx->push()->set_i32(n);
        ctx->argument_count = 1;
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        ctx->AjouteRef();
        qx::VM_pExecuteContexte(ctx, 0);
        const bool right = !ctx->error && ctx->result.i32() == 13 * n;
        qx::VM_pTermineContexte(ctx);
        qx::VM_bRelacheContexte(ctx);
        if (!right) {
            state.SkipWithError("wrong result");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n); // lengths taken
}

void BM_BuiltinCallTaille(benchmark::State& state) {
    run_loop(state, true);
}
BENCHMARK(BM_BuiltinCallTaille)->Arg(10000);

void BM_LengthOpcode(benchmark::State& state) {
    run_loop(state, false);
}
BENCHMARK(BM_LengthOpcode)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
