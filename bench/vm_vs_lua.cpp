// The same programs as bench/vm_vs_lua.lua, on our interpreter: an integer
// loop, a real arithmetic loop, string concatenation, a recursive call, a loop
// over an array with subscripts, one over an array of two dimensions, a sum
// of an array's elements, currency arithmetic and a loop of built-in text
// functions (in a started instance, which they need). Prints
// "NAME SECONDS VALUE" per program, the median of several runs in CPU time of
// the process (the clock Lua's os.clock reads); bench/vm_vs_lua.sh runs both
// and prints the ratios.
//
//   bench_vm_vs_lua [PROGRAM [N]]   one program only; with N, one run of size N
//                                   (for callgrind) printing its value
#include "language/values/currency.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "started_instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

// Runs assembled procedures on the interpreter and prints the CPU time and the value of each. main
// starts an instance, assembles this listing with one more loop of built-in text functions, and
// loads the procedures into a map by name. Both run() and the interpreter's own calls by name go
// through find() to that map. A program is then run several times at the size in main's table, or
// once at a size given on the command line. The instance must start before the assembling, since
// the assembler asks the runtime's table for the codes of built-in functions.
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
.proc AIDX
 .param N i32
 .local K i32
 .local I i32
 .local A i32[1000]
 PUSHI32 1
 ST.I32 K
OUTER:
 LD.I32 N
 FOR.TEST.I32 K, 1, DONE
 PUSHI32 1
 ST.I32 I
INNER:
 PUSHI32 1000
 FOR.TEST.I32 I, 1, NEXT
 REF A
 LD.I32 I
 IDX.REF
 REF A
 LD.I32 I
 IDX.VAL
 LD.I32 K
 ADD
 ASSIGN
 FOR.STEP.I32 I, 1, INNER
NEXT:
 FOR.STEP.I32 K, 1, OUTER
DONE:
 REF A
 PUSHI32 1000
 IDX.VAL
 RETVAL
 END
.end
.proc AIDX2
 .param N i32
 .local K i32
 .local I i32
 .local J i32
 .local A i32[100,10]
 PUSHI32 1
 ST.I32 K
OUTER:
 LD.I32 N
 FOR.TEST.I32 K, 1, DONE
 PUSHI32 1
 ST.I32 I
ROWS:
 PUSHI32 100
 FOR.TEST.I32 I, 1, NEXT
 PUSHI32 1
 ST.I32 J
COLUMNS:
 PUSHI32 10
 FOR.TEST.I32 J, 1, NEXTROW
 REF A
 LD.I32 I
 IDX.REF
 LD.I32 J
 IDX.REF
 REF A
 LD.I32 I
 IDX.REF
 LD.I32 J
 IDX.VAL
 LD.I32 K
 ADD
 ASSIGN
 FOR.STEP.I32 J, 1, COLUMNS
NEXTROW:
 FOR.STEP.I32 I, 1, ROWS
NEXT:
 FOR.STEP.I32 K, 1, OUTER
DONE:
 REF A
 PUSHI32 100
 IDX.REF
 PUSHI32 10
 IDX.VAL
 RETVAL
 END
.end
.proc ASUM
 .param N i32
 .local K i32
 .local I i32
 .local T i32
 .local A i32[1000]
 PUSHI32 1
 ST.I32 I
FILL:
 PUSHI32 1000
 FOR.TEST.I32 I, 1, SUM
 REF A
 LD.I32 I
 IDX.REF
 LD.I32 I
 ASSIGN
 FOR.STEP.I32 I, 1, FILL
SUM:
 PUSHI32 0
 ST.I32 T
 PUSHI32 1
 ST.I32 K
OUTER:
 LD.I32 N
 FOR.TEST.I32 K, 1, DONE
 PUSHI32 1
 ST.I32 I
INNER:
 PUSHI32 1000
 FOR.TEST.I32 I, 1, NEXT
 REF T
 VAL T
 REF A
 LD.I32 I
 IDX.VAL
 ADD
 ASSIGN
 FOR.STEP.I32 I, 1, INNER
NEXT:
 FOR.STEP.I32 K, 1, OUTER
DONE:
 LD.I32 T
 RETVAL
 END
.end
.proc CUR
 .param N i32
 .local I i32
 .local T cur
 .local P cur
 REF P
 PUSHSTR "1.25"
 ASSIGN
 PUSHI32 1
 ST.I32 I
TOP:
 LD.I32 N
 FOR.TEST.I32 I, 1, DONE
 REF T
 VAL T
 VAL P
 PUSHI16 3
 MUL
 ADD
 ASSIGN
 FOR.STEP.I32 I, 1, TOP
DONE:
 VAL T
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

// Owns the loaded procedures; find() lends out plain pointers, so nothing may be removed while a
// procedure runs.
std::map<std::string, std::unique_ptr<qx::CodeBlock>> blocks;

// The context parameter is there for the signature VM_vSetChercheurProcedure takes, and run()
// passes null for it. An unknown name gives null.
qx::CodeBlock* find(qx::VMCONTEXTE*, const char* name) {
    auto it = blocks.find(name);
    return it == blocks.end() ? nullptr : it->second.get();
}

// Returns the seconds of one run and stores its value in *result. The clock surrounds just the
// execution, so building and releasing the context are not counted.
double run(const char* name, std::int32_t n, double* result) {
    qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, find(nullptr, name));
    ctx->push()->set_i32(n);
    ctx->argument_count = 1;
    ctx->frame_mode = -1;
    ctx->result_target = &ctx->result;
    // Our own reference, given back by VM_bRelacheContexte at the end; the result and the error
    // are read before that.
    ctx->AjouteRef();
    const std::clock_t start = std::clock();
    qx::VM_pExecuteContexte(ctx, 0);
    const std::clock_t end = std::clock();
    const qx::CELLULEVM& r = ctx->result;
    // The procedures return different types, a real for RLOOP and a currency for CUR, and all of
    // them are brought to a double for one print format.
    switch (r.type_word()) {
    case qx::type::R8:
        *result = r.f64();
        break;
    case qx::type::I16:
        *result = r.i16();
        break;
    case qx::type::Currency: {
        qx::MONETAIRE10 m;
        // The cell gives its value as raw bytes, so it is copied into a MONETAIRE10 before the
        // conversion.
        std::memcpy(&m, r.value(), sizeof m);
        *result = qx::VAL_dMonetaireVersReel(m);
        break;
    }
    default:
        *result = r.i32();
    }
    // Errors go to stderr, so the lines on stdout keep their three fields.
    if (ctx->error)
        std::fprintf(stderr, "%s: error %u\n", name, ctx->error->message_id);
    qx::VM_pTermineContexte(ctx);
    qx::VM_bRelacheContexte(ctx);
    return static_cast<double>(end - start) / CLOCKS_PER_SEC;
}

constexpr int kRuns = 5; // an odd count: the median is one of the runs

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: bench_vm_vs_lua [PROGRAM [N]]\n"
                  "Runs the programs of bench/vm_vs_lua.lua on the interpreter and prints\n"
                  "\"NAME SECONDS VALUE\" per program (median CPU time of several runs).\n"
                  "PROGRAM runs one of them; N runs it once at that size and prints its value.");
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("bench_vm_vs_lua 1");
        return 0;
    }
    // --help and --version were handled above, so any other first argument with a dash is a usage
    // error.
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: bench_vm_vs_lua [PROGRAM [N]]\n");
        return 2;
    }
    const char* only = argc > 1 ? argv[1] : nullptr;
    // 0 means that no size was given; the single run below needs one above 0.
    const std::int32_t only_n = argc > 2 ? std::atoi(argv[2]) : 0;
    StartedInstance instance;
    if (!instance.started()) {
        std::fprintf(stderr, "bench_vm_vs_lua: the instance did not start\n");
        return 1;
    }
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError e;
    // The text goes through both functions, and the last RESULT leaves the number that the loop
    // adds to T.
    const std::string listing = kPrograms + text_loop("STRF", " CALLF Majuscule, 1\n RESULT\n CALLF Taille, 1\n RESULT");
    if (!qx::assemble(listing, procs, e, StartedInstance::assembler_options())) {
        std::fprintf(stderr, "line %d: %s\n", e.line, e.message.c_str());
        return 1;
    }
    // The map key is the procedure's name in the listing, which the proc column below and CALLN
    // use.
    for (auto& p : procs)
        blocks[p.name] = qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size());
    // FIB calls itself by name, so the lookup must be set before the first run.
    qx::VM_vSetChercheurProcedure(find);
    // label is what the command line and the output use, proc the name in the listing, n the
    // argument pushed.
    struct Program {
        const char* label;
        const char* proc;
        std::int32_t n;
    };
    // The array programs make N passes over 1000 elements. ASUM adds 1 to 1000 on each pass, so
    // 4000 passes give 4000 x 500,500 = 2,002,000,000, which still fits its 32-bit T; 5000 passes
    // would not. FIB at 30 returns 832,040.
    const Program programs[] = {
        {"integer_loop", "ILOOP", 10000000},
        {"real_loop", "RLOOP", 10000000},
        {"string_concat", "SCAT", 20000},
        {"recursive_call", "FIB", 30},
        {"array_loop", "AIDX", 10000},
        {"array2_loop", "AIDX2", 10000},
        {"array_sum", "ASUM", 4000},
        {"currency", "CUR", 10000000},
        {"text_functions", "STRF", 1000000},
    };
    for (const Program& p : programs) {
        if (only && std::strcmp(only, p.label) != 0)
            continue;
        // A single run prints 0 in the seconds field, which keeps the line in the same shape as a
        // timed one.
        if (only_n > 0) {
            double value = 0;
            run(p.proc, only_n, &value);
            std::printf("%s 0 %.17g\n", p.label, value);
            continue;
        }
        // value is overwritten by each run and the last one is printed; the runs share the same
        // program and size.
        double times[kRuns], value = 0;
        for (double& t : times)
            t = run(p.proc, p.n, &value);
        // After sorting, index 5 / 2 = 2 is the third of five times, so one slow run does not move
        // the result much.
        std::sort(times, times + kRuns);
        std::printf("%s %.6f %.17g\n", p.label, times[kRuns / 2], value);
    }
    // The map has static lifetime and would outlast the instance, a local of main, so the blocks
    // are freed here while the runtime is still loaded.
    blocks.clear();
    return 0;
}
