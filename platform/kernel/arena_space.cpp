/*
 * Reserves one stretch of address space below 4 GiB, clears memory inside it and keeps the record
 * of which parts are free. The reserved pages are inaccessible, so the allocators must open them
 * before use. FreeRanges holds each free range twice, by address to merge neighbours and by size
 * to find the best fit, and its insert and erase change both together. It handles only numbers,
 * never the memory they describe, and does no locking of its own.
 */
#include "kernel/arena_space.h"

#include <algorithm>

#include "win/process.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sys/mman.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace win::arena::detail {

namespace {

constexpr int kReserveFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;

// A range at exactly `hint`, or 0.
std::uint64_t map_at(std::uint64_t hint, std::uint64_t size) {
    // Where something is already mapped this flag makes the call fail, while plain MAP_FIXED would
    // replace it.
    void* p = ::mmap(ptr(hint), size, PROT_NONE, kReserveFlags | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED)
        return 0;
    // A kernel without MAP_FIXED_NOREPLACE takes the address as a mere hint.
    if (addr(p) != hint) {
        ::munmap(p, size);
        return 0;
    }
    return hint;
}

// A range anywhere in the first 2 GiB, or 0.
std::uint64_t map_32bit(std::uint64_t size) {
    void* p = ::mmap(nullptr, size, PROT_NONE, kReserveFlags | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED)
        return 0;
    if (addr(p) + size > k4GiB) {
        ::munmap(p, size);
        return 0;
    }
    return addr(p);
}

} // namespace

Range reserve_low_range() {
    // The lowest 256 MiB are left to the program image and to others that
    // want fixed low addresses. Under AddressSanitizer the space from
    // 0x7fff8000 up is its shadow: the hints there fail and lower ones win.
    for (std::uint64_t size : {0x60000000ull, 0x40000000ull, 0x20000000ull, 0x8000000ull}) {
        for (std::uint64_t hint : {0x10000000ull, 0x20000000ull, 0x40000000ull, 0x80000000ull,
                                   0xA0000000ull, 0xC0000000ull}) {
            // A range may end exactly at 4 GiB: 0xA0000000 + 0x60000000 is allowed, 0xC0000000 +
            // 0x60000000 is skipped.
            if (hint + size > k4GiB)
                continue;
            if (std::uint64_t base = map_at(hint, size))
                return {base, base + size};
        }
        if (std::uint64_t base = map_32bit(size))
            return {base, base + size};
    }
    fatal("Low arena: no address range below 4 GiB could be reserved");
}

void fatal(const char* text) {
    win::FatalAppExitA(0, text);
}

// Drops the whole pages and clears only the edges by hand: 16 MiB from 0x10000010 clear 4080 bytes
// in front and 16 behind. If the system refuses, everything is cleared by hand.
void zero_fill(void* p, std::uint64_t n) {
    const std::uint64_t start = addr(p), end = start + n;
    const std::uint64_t from = round_up(start, kPage), to = end / kPage * kPage;
    if (n < kZeroByPages || to <= from || ::madvise(ptr(from), to - from, MADV_DONTNEED) != 0) {
        std::memset(p, 0, n);
        return;
    }
    std::memset(p, 0, from - start);
    std::memset(ptr(to), 0, end - to);
}

void FreeRanges::insert(std::uint64_t start, std::uint64_t size) {
    by_addr_.emplace(start, size);
    by_size_.emplace(size, start);
}

void FreeRanges::erase(std::map<std::uint64_t, std::uint64_t>::iterator it) {
    // The size entry goes first, since its key is read through `it`, which the next line
    // invalidates.
    by_size_.erase({it->second, it->first});
    by_addr_.erase(it);
}

// The range must not overlap a free one. With 0x1000-0x2000 and 0x3000-0x4000 free, adding
// 0x2000-0x3000 leaves the single range 0x1000-0x4000. No two stored ranges ever touch, so one
// look at each side is enough.
void FreeRanges::add(std::uint64_t start, std::uint64_t size) {
    if (size == 0)
        return;
    auto next = by_addr_.lower_bound(start);
    if (next != by_addr_.end() && next->first == start + size) {
        size += next->second;
        erase(next);
    }
    auto after = by_addr_.lower_bound(start);
    if (after != by_addr_.begin()) {
        auto prev = std::prev(after);
        if (prev->first + prev->second == start) {
            start = prev->first;
            size += prev->second;
            erase(prev);
        }
    }
    insert(start, size);
}

std::optional<std::uint64_t> FreeRanges::take(std::uint64_t size) {
    // Finds the smallest sufficient size and, among equals, the lowest address.
    auto it = by_size_.lower_bound({size, 0});
    if (it == by_size_.end())
        return std::nullopt;
    auto [have, start] = *it;
    erase(by_addr_.find(start));
    if (have > size)
        insert(start + size, have - size);
    return start;
}

// Looking only for a range that begins at `start` is enough for growth, because the byte before it
// belongs to the live block.
bool FreeRanges::take_at(std::uint64_t start, std::uint64_t size) {
    auto it = by_addr_.find(start);
    if (it == by_addr_.end() || it->second < size)
        return false;
    std::uint64_t have = it->second;
    erase(it);
    if (have > size)
        insert(start + size, have - size);
    return true;
}

std::uint64_t FreeRanges::free_at(std::uint64_t start) const {
    auto it = by_addr_.find(start);
    return it == by_addr_.end() ? 0 : it->second;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> FreeRanges::free_in(std::uint64_t start,
                                                                         std::uint64_t size) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    const std::uint64_t end = start + size;
    // Steps back one range, as the one beginning at or before `start` may reach into the span.
    // With 0x1000-0x3000 free, asking from 0x2000 yields the part from 0x2000 on.
    auto it = by_addr_.upper_bound(start);
    if (it != by_addr_.begin())
        --it;
    for (; it != by_addr_.end() && it->first < end; ++it) {
        const std::uint64_t from = std::max(it->first, start), to = std::min(it->first + it->second, end);
        if (from < to)
            out.emplace_back(from, to - from);
    }
    return out;
}

} // namespace win::arena::detail
