// The low arena: memory below 4 GiB for everything the language can hold an
// address of.
//
// Compiled code gives strings, objects, arrays, references and handles 4-byte
// slots, so every block the language can point to comes from here and its
// address fits 32 bits. The conversion between a slot and a pointer happens
// only in slot_of() and ptr_of(), which check it.
//
// Built with QX_ARENA_CHECKED, every block is a separate mapping with guard
// pages, so that an overrun or a use after free faults at once (past the
// system's cap on mappings, some 24000 live blocks, further blocks get
// AddressSanitizer red zones instead).
//
// The arena is reserved at its first use and lives until the process ends;
// it is safe to call from several threads. The pages of large blocks freed
// go back to the system, the last 16 MiB of them only once more is freed, so
// that a large block freed and made again does not fault every page in anew.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace win::arena {

// A block of at least n bytes, zero-filled, aligned to 16; nullptr when the
// arena is exhausted.
void* alloc(std::size_t n);
// The same for a caller that writes every byte of the block before it reads
// any: its bytes are left as they are (checked builds still zero them).
void* alloc_for_overwrite(std::size_t n);
// Grows or shrinks a block, keeping its contents (new bytes are zero); on
// failure the old block stays valid and nullptr is answered. realloc(nullptr, n)
// is alloc(n).
void* realloc(void* p, std::size_t n);
// Grows or shrinks a live block without moving it (new bytes are zero);
// false, with the block unchanged, when it cannot stay where it is.
bool resize_in_place(void* p, std::size_t n);
// Frees a block; nullptr is ignored. A pointer that is not a live block's is
// a fatal error.
void free(void* p);
// Size of a live block: the size last asked for (alloc or realloc), the
// same in checked and normal builds. A pointer that is not a live block's is
// a fatal error.
std::size_t size_of(const void* p);

// True when p lies inside the arena's reserved range.
bool contains(const void* p);
// True when p is the start of a live block.
bool is_block(const void* p);

namespace detail {
// The arena's reserved range [base, base + size), both 0 until it is
// reserved. The conversions below check against it inline, with one
// subtraction and one comparison; only a value outside it takes the
// out-of-line path, which reserves the range when it is not yet, checks
// again and ends the process on a bad value. `size` is stored after `base`
// and read before it, so that a size seen is never paired with a base not
// yet stored.
struct RangeWords {
    std::atomic<std::uint64_t> base{0}, size{0};
};
extern RangeWords range;
std::uint32_t slot_of_checked(const void* p);
void* ptr_of_checked(std::uint32_t slot);
} // namespace detail

// True when the address lies in the arena's reserved range (its slot is then
// the address itself); false before the range is reserved.
inline bool inside(std::uint64_t a) {
    const std::uint64_t size = detail::range.size.load(std::memory_order_acquire);
    return a - detail::range.base.load(std::memory_order_relaxed) < size;
}
// The same for the n bytes (n > 0) from a.
inline bool inside(std::uint64_t a, std::uint64_t n) {
    const std::uint64_t size = detail::range.size.load(std::memory_order_acquire);
    const std::uint64_t offset = a - detail::range.base.load(std::memory_order_relaxed);
    return offset < size && n <= size - offset;
}

// The 32-bit slot value of a pointer into the arena (0 for nullptr): the
// address itself, so slots into one block differ by their byte offsets.
// A pointer outside the arena is a fatal error.
inline std::uint32_t slot_of(const void* p) {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    if (inside(a)) [[likely]]
        return static_cast<std::uint32_t>(a);
    return detail::slot_of_checked(p);
}
// The pointer of a slot value (nullptr for 0). A value outside the arena is a
// fatal error.
inline void* ptr_of(std::uint32_t slot) {
    if (inside(slot)) [[likely]]
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot));
    return detail::ptr_of_checked(slot);
}
template <class T> T* ptr_as(std::uint32_t slot) { return static_cast<T*>(ptr_of(slot)); }

// The arena's range as it is now, for a run of conversions in one place:
// the range is reserved once and keeps its base and size until the process
// ends, so a view of it stays right; a view taken before it is reserved
// (size 0) sends every conversion to the checked path, which reserves it.
// The conversions check each value as ptr_of and slot_of do, without
// loading the range again.
struct RangeView {
    std::uint64_t base, size;
    void* ptr_of(std::uint32_t slot) const {
        if (slot - base < size) [[likely]]
            return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot));
        return detail::ptr_of_checked(slot);
    }
};
inline RangeView range_view() {
    const std::uint64_t size = detail::range.size.load(std::memory_order_acquire);
    return {detail::range.base.load(std::memory_order_relaxed), size};
}

// Blocks that a caller keeps for its own reuse instead of freeing them (the
// string heap's spare blocks) count as free in stats(). The caller counts
// them in an Aside of its own, registered once and living as long as the
// process; only its owner's thread changes it (plain loads and stores: a
// locked update at every block would cost more than the block), stats()
// reads every registered one. An owner that counts its blocks its own way
// gives `counted` instead, which stats() asks for the two counts.
struct Aside {
    std::atomic<std::size_t> blocks{0}, bytes{0};
    void (*counted)(std::size_t& blocks, std::size_t& bytes) = nullptr;
    void add(std::size_t n) {
        blocks.store(blocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        bytes.store(bytes.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    void remove(std::size_t n) {
        blocks.store(blocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        bytes.store(bytes.load(std::memory_order_relaxed) - n, std::memory_order_relaxed);
    }
};
// Registers a count (again: nothing more).
void register_aside(const Aside* a);

struct Stats {
    std::size_t live_blocks; // blocks set aside by their callers not included
    std::size_t live_bytes;
    std::size_t reserved_bytes;
    std::size_t committed_bytes; // accessible memory taken from the reserve
    std::size_t aside_blocks;    // live blocks set aside
};
Stats stats();

} // namespace win::arena
