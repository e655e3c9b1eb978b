// The same four programs as bench/vm_vs_lua.lua, on our interpreter: an
// integer loop, a real arithmetic loop, string concatenation and a recursive
// call. Prints "NAME SECONDS" per program (the best of several runs);
// bench/vm_vs_lua.sh runs both and prints the ratios.
#include "language/asm/assembler.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

const char* kPrograms = R"(
.proc ILOOP
 .param N i32
 .local I i32
 .local S i32
 PUSHI32 0
 ST.I32 S
 PUSHI32 1
 ST.I32 I
TOP:
 LD.I32 N
 FOR.TEST.I32 I, 1, DONE
 LD.I32 S
 LD.I32 I
 ADD.I32
 ST.I32 S
 FOR.STEP.I32 I, 1, TOP
DONE:
 LD.I32 S
 RETVAL
 END
.end
.proc RLOOP
 .param N i32
 .local I i32
 .local X r8
 PUSHR8 0
 ST.8 X
 PUSHI32 1
 ST.I32 I
TOP:
 LD.I32 N
 FOR.TEST.I32 I, 1, DONE
 LD.R8 X
 PUSHR8 0.9999999
 MUL.R8
 PUSHR8 0.5
 ADD.R8
 ST.8 X
 FOR.STEP.I32 I, 1, TOP
DONE:
 LD.R8 X
 RETVAL
 END
.end
.proc SCAT
 .param N i32
 .local I i32
 .local S str
 PUSHI32 1
 ST.I32 I
TOP:
 LD.I32 N
 FOR.TEST.I32 I, 1, DONE
 LD.STR S
 PUSHSTR "x"
 CONCAT
 ST.STR S
 FOR.STEP.I32 I, 1, TOP
DONE:
 LD.STR S
 LEN
 RETVAL
 END
.end
.proc FIB
 .byname FIB nostore
 .param N i32
 LD.I32 N
 PUSHI32 2
 LT.I32
 JZ.I16 REC
 LD.I32 N
 RETVAL
 END
REC:
 RES.RESERVE
 LD.I32 N
 PUSHI32 1
 SUB.I32
 CALLN FIB, 1
 RES.RESERVE
 LD.I32 N
 PUSHI32 2
 SUB.I32
 CALLN FIB, 1
 ADD.I32
 RETVAL
 END
.end
)";

std::map<std::string, std::unique_ptr<qx::CodeBlock>> blocks;

qx::CodeBlock* find(qx::VMCONTEXTE*, const char* name) {
    auto it = blocks.find(name);
    return it == blocks.end() ? nullptr : it->second.get();
}

double run(const char* name, std::int32_t n, double* result) {
    qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, find(nullptr, name));
    ctx->push()->set_i32(n);
    ctx->argument_count = 1;
    ctx->frame_mode = -1;
    ctx->result_target = &ctx->result;
    ctx->AjouteRef();
    const auto start = std::chrono::steady_clock::now();
    qx::VM_pExecuteContexte(ctx, 0);
    const auto end = std::chrono::steady_clock::now();
    const qx::CELLULEVM& r = ctx->result;
    *result = r.type_word() == qx::type::R8 ? r.f64() : r.type_word() == qx::type::I16 ? r.i16() : r.i32();
    if (ctx->error)
        std::fprintf(stderr, "%s: error %u\n", name, ctx->error->message_id);
    qx::VM_pTermineContexte(ctx);
    qx::VM_bRelacheContexte(ctx);
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main() {
    qx::VM_bInit(0);
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError e;
    if (!qx::assemble(kPrograms, procs, e)) {
        std::fprintf(stderr, "line %d: %s\n", e.line, e.message.c_str());
        return 1;
    }
    for (auto& p : procs)
        blocks[p.name] = qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size());
    qx::VM_vSetChercheurProcedure(find);
    struct Program {
        const char* label;
        const char* proc;
        std::int32_t n;
    };
    const Program programs[] = {
        {"integer_loop", "ILOOP", 10000000},
        {"real_loop", "RLOOP", 10000000},
        {"string_concat", "SCAT", 20000},
        {"recursive_call", "FIB", 27},
    };
    for (const Program& p : programs) {
        double best = 1e9, value = 0;
        for (int i = 0; i < 5; ++i)
            best = std::min(best, run(p.proc, p.n, &value));
        std::printf("%s %.6f %.17g\n", p.label, best, value);
    }
    blocks.clear();
    qx::VM_vTermine();
    return 0;
}
