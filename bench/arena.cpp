// The low arena against malloc on the same mixed workload, and a full
// global-memory round trip (alloc, lock, unlock, free).
#include "layer/arena.h"
#include "win/memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Sizes drawn like the runtime's: mostly short texts and small records, now
// and then a table or a buffer.
std::vector<std::size_t> mixed_sizes() {
    std::mt19937 rng(7);
    std::vector<std::size_t> sizes(4096);
    for (auto& n : sizes) {
        unsigned r = rng() % 100;
        n = r < 80 ? 1 + rng() % 128 : r < 97 ? 129 + rng() % 3000 : 4097 + rng() % 60000;
    }
    return sizes;
}

// Keeps a window of 256 live blocks: each step frees the oldest and
// allocates a new one.
template <class Alloc, class Free> void churn(benchmark::State& state, Alloc alloc, Free release) {
    const auto sizes = mixed_sizes();
    std::vector<void*> window(256, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        void*& slot = window[i % window.size()];
        release(slot);
        slot = alloc(sizes[i % sizes.size()]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : window)
        release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_ArenaMixed(benchmark::State& state) {
    churn(state, [](std::size_t n) { return win::arena::alloc(n); }, [](void* p) { win::arena::free(p); });
}
BENCHMARK(BM_ArenaMixed);

void BM_MallocMixed(benchmark::State& state) {
    // calloc: arena blocks are zero-filled too.
    churn(state, [](std::size_t n) { return std::calloc(1, n); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocMixed);

void BM_GlobalAllocLockUnlockFree(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        win::HGLOBAL h = win::GlobalAlloc(win::GHND, n);
        void* p = win::GlobalLock(h);
        benchmark::DoNotOptimize(p);
        win::GlobalUnlock(h);
        win::GlobalFree(h);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlobalAllocLockUnlockFree)->Arg(64)->Arg(2000)->Arg(20000);

void BM_CallocFreeReference(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::calloc(1, n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallocFreeReference)->Arg(64)->Arg(2000)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
