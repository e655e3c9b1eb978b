// The runtime's block pools, size-class heap and reserve against malloc on
// the same workloads.
#include "foundation/memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Short texts mostly, as the dynamic strings are.
std::vector<std::uint32_t> text_sizes() {
    // The fixed seed gives the same sizes on each call, so the heap and malloc benchmarks work on
    // one sequence.
    std::mt19937 rng(11);
    std::vector<std::uint32_t> sizes(4096);
    // About nine sizes in ten fall in 1 to 200, the others in 201 to 5200.
    for (auto& n : sizes)
        n = rng() % 100 < 90 ? 1 + rng() % 200 : 201 + rng() % 5000;
    return sizes;
}

// A window of 256 live blocks: each step frees the oldest and allocates one.
template <class Alloc, class Free>
void churn(benchmark::State& state, const std::vector<std::uint32_t>& sizes, Alloc alloc,
           Free release) {
    // The slots start null and the first 256 steps release them, so the release passed in must
    // accept null.
    std::vector<void*> window(256, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        // Step 300 uses slot 44, filled at step 44: a block lives for 256 steps.
        void*& slot = window[i % window.size()];
        release(slot);
        // The sizes repeat when they run out, so a list with a single entry gives a constant size.
        slot = alloc(sizes[i % sizes.size()]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    // Frees the blocks still live, so callers can destroy their pool or heap as soon as churn
    // returns.
    for (void* p : window)
        release(p);
}

void BM_PoolFixed(benchmark::State& state) {
    qx::MEMPOOL* pool = qx::MEM_pCreePool(48, 4800, 2);
    churn(
        state, std::vector<std::uint32_t>(1, 48),
        [&](std::uint32_t) { return qx::MEM_pAllouePool(pool); },
        [&](void* p) { qx::MEM_vLibereBlocPool(pool, p); });
    qx::MEM_vLiberePool(pool);
}
BENCHMARK(BM_PoolFixed);

void BM_MallocFixed(benchmark::State& state) {
    churn(
        state, std::vector<std::uint32_t>(1, 48), [](std::uint32_t n) { return std::malloc(n); },
        [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocFixed);

void BM_StringHeap(benchmark::State& state) {
    const std::uint16_t counts[3] = {13, 8, 5}, steps[3] = {20, 100, 1000};
    qx::MEMTAS* heap = qx::MEM_pCreeTas(2000, 2, counts, steps);
    churn(
        state, text_sizes(), [&](std::uint32_t n) { return qx::MEM_pAlloueTas(heap, n); },
        [&](void* p) { qx::MEM_vLibereTas(heap, p); });
    qx::MEM_vDetruitTas(heap);
}
BENCHMARK(BM_StringHeap);

void BM_MallocTexts(benchmark::State& state) {
    churn(
        state, text_sizes(), [](std::uint32_t n) { return std::malloc(n); },
        [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocTexts);

// One procedure call: a mark, four locals, the release.
void BM_ReserveCall(benchmark::State& state) {
    qx::MEMRESERVE* r = qx::MEM_pCreeReserve(nullptr, 0);
    for (auto _ : state) {
        // The mark comes before the allocations, and one call gives back what was taken since, so
        // no pointer is kept.
        qx::MEM_pPoseMarque(r);
        for (std::uint32_t n : {8u, 20u, 64u, 260u})
            benchmark::DoNotOptimize(qx::MEM_pAlloueReserve(&r, n));
        qx::MEM_pLibereJusquMarque(r);
    }
    qx::MEM_pLibereReserve(r);
}
BENCHMARK(BM_ReserveCall);

void BM_MallocCall(benchmark::State& state) {
    for (auto _ : state) {
        void* p[4];
        int k = 0;
        // The list must have as many sizes as p has places, because k goes up once for each.
        // calloc hands back zeroed blocks, and each one needs its own free.
        for (std::uint32_t n : {8u, 20u, 64u, 260u})
            benchmark::DoNotOptimize(p[k++] = std::calloc(1, n));
        for (void* q : p)
            std::free(q);
    }
}
BENCHMARK(BM_MallocCall);

} // namespace

BENCHMARK_MAIN();
