/*
 * Counts allocations down to the one that must fail: a count of 2 lets two pass, fails the third,
 * then disarms at -1.
 */
#include "kernel/memory_faults.h"

#include "win/memory.h"

#include <atomic>

namespace win {

namespace {
std::atomic<long> left{-1};
} // namespace

void fail_allocation_after(long count) {
    left = count < 0 ? -1 : count;
}

bool detail::allocation_should_fail() {
    long n = left.load();
    while (n >= 0) {
        if (left.compare_exchange_weak(n, n - 1))
            return n == 0;
    }
    return false;
}

} // namespace win
