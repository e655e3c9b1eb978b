// A call of a built-in function from compiled code: a loop that takes the
// length of a text with the standard library's Taille (opcode 148: its
// direct form, the call site's kept choice reading the text where it lies)
// against the same loop with the length opcode LEN, and the Taille loop
// with the text passed by reference, which no direct form takes: the call
// frame handed to the library registry. Then a function that may raise an
// error, Remplace (the length of the text with its "o" replaced by "0"),
// in its direct form and, with the text by reference, through its frame.
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "started_instance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The loops, in the order of their procedures.
enum class Loop { Called, Opcode, Frame, Replace, ReplaceFrame };

// A started instance with the procedures loaded.
class Instance {
public:
    Instance() {
        if (!instance_.started()) {
            error_ = "the instance did not start";
            return;
        }
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmError e;
        const char* replace = "    PUSHSTR \"o\"\n    PUSHSTR \"0\"\n    CALLF Remplace, 3\n    RESULT\n"
                              "    CALLF Taille, 1\n    RESULT";
        if (!qx::assemble(text_loop("CALLED", "    CALLF Taille, 1\n    RESULT") + text_loop("OPCODE", "    LEN") +
                              by_reference(text_loop("FRAME", "    CALLF Taille, 1\n    RESULT")) +
                              text_loop("REPLACE", replace) + by_reference(text_loop("REPLACEFRAME", replace)),
                          procs, e, StartedInstance::assembler_options())) {
            error_ = e.message;
            return;
        }
        for (std::size_t i = 0; i < std::size(blocks_); ++i)
            blocks_[i] = qx::VM_pChargeProcedure(procs[i].bytes.data(), procs[i].bytes.size());
    }
    ~Instance() {
        for (auto& b : blocks_)
            b.reset();
    }
    const std::string& error() const { return error_; }
    qx::CodeBlock* block(Loop loop) const { return blocks_[static_cast<int>(loop)].get(); }

private:
    StartedInstance instance_;
    std::string error_;
    // The loop with its text passed by reference.
    static std::string by_reference(std::string loop) {
        const std::string read = "    LD.STR S\n";
        return loop.replace(loop.find(read), read.size(), "    REF S\n");
    }
    std::unique_ptr<qx::CodeBlock> blocks_[5];
};

// Each loop's block; a turn adds the length of "quelques mots" (13).
void run_loop(benchmark::State& state, Loop loop) {
    Instance instance;
    if (!instance.error().empty()) {
        state.SkipWithError(instance.error().c_str());
        return;
    }
    qx::CodeBlock* block = instance.block(loop);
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
    run_loop(state, Loop::Called);
}
BENCHMARK(BM_BuiltinCallTaille)->Arg(10000);

void BM_LengthOpcode(benchmark::State& state) {
    run_loop(state, Loop::Opcode);
}
BENCHMARK(BM_LengthOpcode)->Arg(10000);

void BM_BuiltinCallThroughFrame(benchmark::State& state) {
    run_loop(state, Loop::Frame);
}
BENCHMARK(BM_BuiltinCallThroughFrame)->Arg(10000);

void BM_ReplaceDirect(benchmark::State& state) {
    run_loop(state, Loop::Replace);
}
BENCHMARK(BM_ReplaceDirect)->Arg(10000);

void BM_ReplaceThroughFrame(benchmark::State& state) {
    run_loop(state, Loop::ReplaceFrame);
}
BENCHMARK(BM_ReplaceThroughFrame)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
