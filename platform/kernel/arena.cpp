// The parts of the low arena common to both allocators: the reserved range
// and the checked conversion between 32-bit slots and pointers.
#include "layer/arena.h"

#include "kernel/arena_space.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace win::arena {

namespace detail {
RangeWords range;

// The static's initializer runs once even if several threads arrive together, and both words of
// `range` are filled before a caller gets the reference.
const Range& arena_range() {
    static const Range r = [] {
        const Range reserved = reserve_low_range();
        // The base goes first and the size follows with release order, so a reader that acquires
        // the size stored here also sees the base.
        range.base.store(reserved.base, std::memory_order_relaxed);
        range.size.store(reserved.end - reserved.base, std::memory_order_release);
        return reserved;
    }();
    return r;
}
} // namespace detail

namespace {
// Not recursive: what runs under it, the `counted` callbacks included, must not call a locking
// function of this file.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
// The registered counts of blocks set aside, under the lock.
std::vector<const Aside*>& asides() {
    static std::vector<const Aside*> v;
    return v;
}
} // namespace

// Only the pointer is kept, so the Aside has to outlive later calls of stats(). A second
// registration is ignored, or its blocks would be subtracted twice.
void register_aside(const Aside* a) {
    std::lock_guard g(lock());
    auto& v = asides();
    if (std::find(v.begin(), v.end(), a) == v.end())
        v.push_back(a);
}

void* alloc(std::size_t n) {
    std::lock_guard g(lock());
    return detail::allocator().alloc(n, true);
}

void* alloc_for_overwrite(std::size_t n) {
    std::lock_guard g(lock());
    return detail::allocator().alloc(n, false);
}

void* realloc(void* p, std::size_t n) {
    std::lock_guard g(lock());
    return detail::allocator().realloc(p, n);
}

bool resize_in_place(void* p, std::size_t n) {
    std::lock_guard g(lock());
    return detail::allocator().resize_in_place(p, n);
}

void free(void* p) {
    std::lock_guard g(lock());
    detail::allocator().free(p);
}

std::size_t size_of(const void* p) {
    std::lock_guard g(lock());
    return detail::allocator().size_of(p);
}

bool is_block(const void* p) {
    std::lock_guard g(lock());
    return detail::allocator().is_block(p);
}

// The allocator counts blocks set aside as live, so they are moved over here: 10 live blocks, 3 of
// them set aside, give live_blocks 7 and aside_blocks 3.
Stats stats() {
    std::lock_guard g(lock());
    Stats s = detail::allocator().stats();
    for (const Aside* a : asides()) {
        std::size_t blocks = a->blocks.load(std::memory_order_relaxed);
        std::size_t bytes = a->bytes.load(std::memory_order_relaxed);
        if (a->counted)
            a->counted(blocks, bytes);
        s.aside_blocks += blocks;
        s.live_blocks -= blocks;
        s.live_bytes -= bytes;
    }
    return s;
}

// Needs no lock, as the range is fixed once reserved. The address of a freed block passes too;
// is_block() tells them apart.
bool contains(const void* p) {
    return detail::arena_range().contains(detail::addr(p));
}

// The cast loses nothing because the range ends at or below 4 GiB, and 0 can stand for null
// because the range starts above it.
std::uint32_t detail::slot_of_checked(const void* p) {
    if (!p)
        return 0;
    if (!contains(p))
        detail::fatal("Low arena: a pointer outside the arena was given a 32-bit slot");
    return static_cast<std::uint32_t>(detail::addr(p));
}

void* detail::ptr_of_checked(std::uint32_t slot) {
    if (slot == 0)
        return nullptr;
    if (!detail::arena_range().contains(slot))
        detail::fatal("Low arena: a 32-bit slot outside the arena was used as a pointer");
    return detail::ptr(slot);
}

} // namespace win::arena
