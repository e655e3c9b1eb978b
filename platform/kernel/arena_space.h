// Inner pieces of the low arena shared by its two allocators: the reserved
// range below 4 GiB, the fatal exit, and a set of free address ranges that
// coalesces on release.
#pragma once

#include "layer/arena.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace win::arena::detail {

constexpr std::uint64_t k4GiB = std::uint64_t(1) << 32;
constexpr std::uint64_t kPage = 4096;

inline std::uint64_t round_up(std::uint64_t v, std::uint64_t to) { return (v + to - 1) / to * to; }
inline std::uint64_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
inline void* ptr(std::uint64_t a) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(a)); }

// Reserved, inaccessible address range [base, end), end <= 4 GiB.
struct Range {
    std::uint64_t base = 0;
    std::uint64_t end = 0;
    bool contains(std::uint64_t a) const { return a >= base && a < end; }
};

// Reserves the arena's range once (PROT_NONE, no swap reserved); ends the
// process when no range below 4 GiB can be had.
Range reserve_low_range();

// Ends the process through the layer's exit routine.
[[noreturn]] void fatal(const char* text);

// Blocks from this size up are zeroed by handing their whole pages back to
// the system (they read as zero and come back when touched), so that a large
// block costs what is used of it, not what was asked.
constexpr std::uint64_t kZeroByPages = 16 * 1024 * 1024;

// Sets [p, p + n) of the arena's private anonymous memory to zero.
void zero_fill(void* p, std::uint64_t n);

// Free address ranges, coalesced with their neighbours, taken by best fit.
class FreeRanges {
public:
    void add(std::uint64_t start, std::uint64_t size);
    // Takes `size` bytes from the smallest free range that holds them.
    std::optional<std::uint64_t> take(std::uint64_t size);
    // Takes [start, start + size) when a free range begins exactly at start
    // and holds size bytes (growing a block in place).
    bool take_at(std::uint64_t start, std::uint64_t size);
    // Size of the free range that begins at start, or 0.
    std::uint64_t free_at(std::uint64_t start) const;
    // The free parts of [start, start + size), as (start, size) pairs.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> free_in(std::uint64_t start, std::uint64_t size) const;

private:
    void insert(std::uint64_t start, std::uint64_t size);
    void erase(std::map<std::uint64_t, std::uint64_t>::iterator it);

    std::map<std::uint64_t, std::uint64_t> by_addr_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> by_size_;
};

} // namespace win::arena::detail

namespace win::arena::detail {
// The arena's range, reserved at the first call.
const Range& arena_range();
} // namespace win::arena::detail

namespace win::arena::detail {
// The allocator behind the public functions, one per build kind; the public
// functions hold one lock around every call.
class Allocator {
public:
    virtual ~Allocator() = default;
    // Without `zero` the block's bytes are left as they are.
    virtual void* alloc(std::uint64_t n, bool zero) = 0;
    virtual void* realloc(void* p, std::uint64_t n) = 0;
    virtual bool resize_in_place(void* p, std::uint64_t n) = 0;
    virtual void free(void* p) = 0;
    virtual std::size_t size_of(const void* p) = 0;
    virtual bool is_block(const void* p) const = 0;
    virtual Stats stats() const = 0;
};
Allocator& allocator();
} // namespace win::arena::detail
