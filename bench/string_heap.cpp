// A short text made and freed by the string heap (a built-in function's
// text result, every call) against the same block size taken from and given
// back to the low arena, and a run of appends to one text variable against
// the same texts joined into a new string at every step.
#include "language/values/dynstring.h"
#include "layer/arena.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr char kText[] = "Bonjour monsieur";
constexpr std::uint32_t kLength = sizeof kText - 1;

struct Heap {
    Heap() { qx::VAL_bCreeTasChaines(); }
    ~Heap() { qx::VAL_vDetruitTasChaines(); }
};

void BM_StringMakeFree(benchmark::State& state) {
    Heap heap;
    for (auto _ : state) {
        char* s = qx::VAL_pChaineAlloue(nullptr, kText, kLength, true);
        benchmark::DoNotOptimize(s);
        qx::VAL_vChaineLibere(s);
    }
}
BENCHMARK(BM_StringMakeFree);

// The anchor: the string's block straight from the arena (links, header,
// text and end: 31 bytes), with the copy of the text.
void BM_ArenaBlockAllocFree(benchmark::State& state) {
    for (auto _ : state) {
        auto* p = static_cast<char*>(win::arena::alloc_for_overwrite(kLength + 15));
        __builtin_memcpy(p + 14, kText, kLength);
        benchmark::DoNotOptimize(p);
        win::arena::free(p);
    }
}
BENCHMARK(BM_ArenaBlockAllocFree);

// 20 000 appends of one byte: in place, the block doubled when full.
void BM_AppendInPlace(benchmark::State& state) {
    Heap heap;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::uint8_t var[4] = {};
        for (int i = 0; i < n; ++i)
            qx::VAL_bChaineAjouteEnPlace(var, "x", 1);
        benchmark::DoNotOptimize(var);
        qx::VAL_vChaineLibere(qx::VAL_pChaineDeSlot(var));
    }
}
BENCHMARK(BM_AppendInPlace)->Arg(20000);

// The same texts, each step a new joined string that replaces the last.
void BM_AppendByJoin(benchmark::State& state) {
    Heap heap;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        char* s = nullptr;
        for (int i = 0; i < n; ++i) {
            char* x = qx::VAL_pChaineAlloue(nullptr, "x", 1, true);
            char* r = qx::VAL_pChaineJoint(nullptr, s, x);
            if (r != s)
                qx::VAL_vChaineLibere(s);
            qx::VAL_vChaineSetTemporaire(r, false);
            s = r;
        }
        benchmark::DoNotOptimize(s);
        qx::VAL_vChaineLibere(s);
    }
}
BENCHMARK(BM_AppendByJoin)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
