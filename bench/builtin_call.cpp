// A call of a built-in function from compiled code: a loop that takes the
// length of a text with the standard library's Taille (opcode 148: its
// direct form, the call site's kept choice reading the text where it lies)
// against the same loop with the length opcode LEN, and the Taille loop
// with a fixed text passed by reference, which no direct form takes: the
// call frame handed to the library registry. Then functions in their direct
// form against the same call through its frame (a fixed text or an integer
// by reference, which the forms do not take): Remplace (the length of the text with its "o"
// replaced by "0"), Complete (the text filled to 13 bytes, then its length),
// VersChaîne and NumériqueVersChaîne of an integer by a format (13 bytes,
// then their length), Max and Min of two integers (13, as a real). Last,
// Taille and Remplace of a text variable by reference, direct.
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "started_instance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The loops, in the order of their procedures; each "Frame" loop is the one
// before it with an argument by reference.
enum class Loop {
    Called,
    Opcode,
    Frame,
    Replace,
    ReplaceFrame,
    Complete,
    CompleteFrame,
    Format,
    FormatFrame,
    NumericFormat,
    NumericFormatFrame,
    Max,
    MaxFrame,
    Min,
    MinFrame,
    Reference,
    ReplaceReference,
    Count
};

// A procedure NAME(N) that sums, as a real, N times the number NUMBER
// leaves (13 each turn), with the integer locals J (0) and K (100).
std::string number_loop(const char* name, const char* number) {
    return std::string(".proc ") + name + R"(
    .param N i32
    .local I i32
    .local J i32
    .local K i32
    .local T r8
    PUSHR8 0
    ST.8 T
    PUSHI32 0
    ST.I32 J
    PUSHI32 100
    ST.I32 K
    PUSHI32 1
    ST.I32 I
TOP:
    LD.I32 N
    FOR.TEST.I32 I, 1, DONE
    LD.R8 T
)" + number + R"(
    ADD
    ST.8 T
    FOR.STEP.I32 I, 1, TOP
DONE:
    LD.R8 T
    RETVAL
    END
.end
)";
}

// The loop with its first `LD.I32 J` or `LD.I32 K` after TOP passed by
// reference.
std::string by_reference(std::string loop, const char* local) {
    const std::string read = std::string("    LD.I32 ") + local + "\n";
    return loop.replace(loop.find(read, loop.find("TOP:")), read.size(), std::string("    REF ") + local + "\n");
}
// The text loop with S a fixed text of 13 bytes passed by reference, which
// no direct form reads where it lies (a text variable by reference is read
// so).
std::string fixed_by_reference(std::string loop) {
    const auto replace = [&loop](const std::string& from, const std::string& to) {
        loop.replace(loop.find(from), from.size(), to);
    };
    replace(".local S str\n", ".local S fix(13)\n");
    replace("    PUSHSTR \"quelques mots\"\n    ST.STR S\n", "    REF S\n    PUSHSTR \"quelques mots\"\n    ASSIGN\n");
    replace("    LD.STR S\n", "    REF S\n");
    return loop;
}

// The text loop with S passed by reference, which the direct forms read
// where it lies.
std::string by_reference_text(std::string loop) {
    const std::string read = "    LD.STR S\n";
    return loop.replace(loop.find(read), read.size(), "    REF S\n");
}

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
        const char* length = "    CALLF Taille, 1\n    RESULT";
        const char* replace = "    PUSHSTR \"o\"\n    PUSHSTR \"0\"\n    CALLF Remplace, 3\n    RESULT\n"
                              "    CALLF Taille, 1\n    RESULT";
        const char* complete = "    PUSHI32 13\n    CALLF Complete, 2\n    RESULT\n    CALLF Taille, 1\n    RESULT";
        const char* format = "    LD.I32 J\n    PUSHSTR \"%13d\"\n    CALLF ToString, 2\n    RESULT\n"
                             "    CALLF Taille, 1\n    RESULT";
        const char* numeric = "    LD.I32 J\n    PUSHSTR \"13d\"\n    CALLF NumToString, 2\n    RESULT\n"
                              "    CALLF Taille, 1\n    RESULT";
        const char* max = "    PUSHI32 13\n    LD.I32 J\n    CALLF Max, 2\n    RESULT";
        const char* min = "    PUSHI32 13\n    LD.I32 K\n    CALLF Min, 2\n    RESULT";
        const std::string listing =
            text_loop("CALLED", length) + text_loop("OPCODE", "    LEN") + fixed_by_reference(text_loop("FRAME", length)) +
            text_loop("REPLACE", replace) + fixed_by_reference(text_loop("REPLACEFRAME", replace)) +
            text_loop("COMPLETE", complete) + fixed_by_reference(text_loop("COMPLETEFRAME", complete)) +
            number_loop("FORMAT", format) + by_reference(number_loop("FORMATFRAME", format), "J") +
            number_loop("NUMERIC", numeric) + by_reference(number_loop("NUMERICFRAME", numeric), "J") +
            number_loop("MAX", max) + by_reference(number_loop("MAXFRAME", max), "J") + number_loop("MIN", min) +
            by_reference(number_loop("MINFRAME", min), "K") + by_reference_text(text_loop("REFERENCE", length)) +
            by_reference_text(text_loop("REPLACEREFERENCE", replace));
        if (!qx::assemble(listing, procs, e, StartedInstance::assembler_options())) {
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
    std::unique_ptr<qx::CodeBlock> blocks_[static_cast<int>(Loop::Count)];
};

// Each loop's block; a turn adds 13 (the length of "quelques mots", of a
// text filled or formatted to 13 bytes, or Max and Min of 13 and another).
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
        const double total =
            ctx->result.type_word() == qx::type::R8 ? ctx->result.f64() : double(ctx->result.i32());
        const bool right = !ctx->error && total == 13.0 * n;
        qx::VM_pTermineContexte(ctx);
        qx::VM_bRelacheContexte(ctx);
        if (!right) {
            state.SkipWithError("wrong result");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n); // calls made
}

void BM_BuiltinCallTaille(benchmark::State& state) { run_loop(state, Loop::Called); }
BENCHMARK(BM_BuiltinCallTaille)->Arg(10000);

void BM_LengthOpcode(benchmark::State& state) { run_loop(state, Loop::Opcode); }
BENCHMARK(BM_LengthOpcode)->Arg(10000);

void BM_BuiltinCallThroughFrame(benchmark::State& state) { run_loop(state, Loop::Frame); }
BENCHMARK(BM_BuiltinCallThroughFrame)->Arg(10000);

void BM_ReplaceDirect(benchmark::State& state) { run_loop(state, Loop::Replace); }
BENCHMARK(BM_ReplaceDirect)->Arg(10000);

void BM_ReplaceThroughFrame(benchmark::State& state) { run_loop(state, Loop::ReplaceFrame); }
BENCHMARK(BM_ReplaceThroughFrame)->Arg(10000);

void BM_CompleteDirect(benchmark::State& state) { run_loop(state, Loop::Complete); }
BENCHMARK(BM_CompleteDirect)->Arg(10000);

void BM_CompleteThroughFrame(benchmark::State& state) { run_loop(state, Loop::CompleteFrame); }
BENCHMARK(BM_CompleteThroughFrame)->Arg(10000);

void BM_FormatDirect(benchmark::State& state) { run_loop(state, Loop::Format); }
BENCHMARK(BM_FormatDirect)->Arg(10000);

void BM_FormatThroughFrame(benchmark::State& state) { run_loop(state, Loop::FormatFrame); }
BENCHMARK(BM_FormatThroughFrame)->Arg(10000);

void BM_NumericFormatDirect(benchmark::State& state) { run_loop(state, Loop::NumericFormat); }
BENCHMARK(BM_NumericFormatDirect)->Arg(10000);

void BM_NumericFormatThroughFrame(benchmark::State& state) { run_loop(state, Loop::NumericFormatFrame); }
BENCHMARK(BM_NumericFormatThroughFrame)->Arg(10000);

void BM_MaxDirect(benchmark::State& state) { run_loop(state, Loop::Max); }
BENCHMARK(BM_MaxDirect)->Arg(10000);

void BM_MaxThroughFrame(benchmark::State& state) { run_loop(state, Loop::MaxFrame); }
BENCHMARK(BM_MaxThroughFrame)->Arg(10000);

void BM_MinDirect(benchmark::State& state) { run_loop(state, Loop::Min); }
BENCHMARK(BM_MinDirect)->Arg(10000);

void BM_MinThroughFrame(benchmark::State& state) { run_loop(state, Loop::MinFrame); }
BENCHMARK(BM_MinThroughFrame)->Arg(10000);

void BM_TailleByReference(benchmark::State& state) { run_loop(state, Loop::Reference); }
BENCHMARK(BM_TailleByReference)->Arg(10000);

void BM_ReplaceByReference(benchmark::State& state) { run_loop(state, Loop::ReplaceReference); }
BENCHMARK(BM_ReplaceByReference)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
