// A call of a built-in function from compiled code: a loop that takes the
// length of a text with the standard library's Taille (opcode 148, through
// the call frame and the library registry) against the same loop with the
// length opcode LEN.
#include "language/asm/assembler.h"
#include "language/registry/library_registry.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "layer/drive_map.h"
#include "runtime_instance.h"
#include "win/user.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// The loop of both procedures; LENGTH takes the text on the stack and leaves
// its length.
std::string loop(const char* name, const char* length) {
    return std::string(".proc ") + name + R"(
    .param N i32
    .local I i32
    .local T i32
    .local S str
    PUSHSTR "quelques mots"
    ST.STR S
    PUSHI32 0
    ST.I32 T
    PUSHI32 1
    ST.I32 I
TOP:
    LD.I32 N
    FOR.TEST.I32 I, 1, DONE
    LD.I32 T
    LD.STR S
)" + length +
           R"(
    ADD
    ST.I32 T
    FOR.STEP.I32 I, 1, TOP
DONE:
    LD.I32 T
    RETVAL
    END
.end
)";
}

// A started instance (the runtime loaded by name, as an application does)
// with the two procedures loaded.
class Instance {
public:
    Instance() {
        char dir[] = "/tmp/qx-bench-XXXXXX";
        dir_ = ::mkdtemp(dir) ? dir : "";
        win::set_data_directory(dir_);
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        instance_.emplace();
        if (!instance_->started()) {
            error_ = "the instance did not start";
            return;
        }
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmError e;
        qx::AsmOptions o;
        o.function_code = [](std::string_view name) -> std::optional<std::uint16_t> {
            const std::string n(name);
            std::uint16_t code = 0;
            win::BOOL english = win::FALSE;
            if (qx::QRINTERF_nChercheNom(qx::QRINTERF_pGetTable(), n.c_str(), nullptr, &code,
                                         &english) != 1)
                return std::nullopt;
            return code;
        };
        if (!qx::assemble(loop("CALLED", "    CALLF Taille, 1\n    RESULT") +
                              loop("OPCODE", "    LEN"),
                          procs, e, o)) {
            error_ = e.message;
            return;
        }
        called_ = qx::VM_pChargeProcedure(procs[0].bytes.data(), procs[0].bytes.size());
        opcode_ = qx::VM_pChargeProcedure(procs[1].bytes.data(), procs[1].bytes.size());
    }
    ~Instance() {
        called_.reset();
        opcode_.reset();
        instance_.reset();
        win::msgbox::set_responder(nullptr);
        win::set_data_directory("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    const std::string& error() const { return error_; }
    qx::CodeBlock* called() const { return called_.get(); }
    qx::CodeBlock* opcode() const { return opcode_.get(); }

private:
    std::string dir_, error_;
    std::optional<qxhost::RuntimeInstance> instance_;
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
