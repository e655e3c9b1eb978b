// The low arena's allocator of checked builds: every block is a mapping of
// its own inside the reserved range, ending at an inaccessible guard page, so
// that reading or writing past its end faults at once. A freed block's pages
// become inaccessible and wait in a quarantine before their addresses are
// used again, so that a use after free faults too. Under AddressSanitizer the
// bytes before the block and its few bytes of alignment slack are poisoned.
//
// Each guarded block costs the process two mappings, and the system caps
// their number. Past a share of that cap, blocks come from an overflow zone
// (the top quarter of the range, one mapping) where AddressSanitizer's
// poisoning alone guards them: red zones around each block, freed blocks
// poisoned while in quarantine.
#ifdef QX_ARENA_CHECKED

#include "layer/arena.h"

#include "kernel/arena_space.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sys/mman.h>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QX_POISON(p, n) ((void)(p), (void)(n))
#define QX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace win::arena {

namespace {

using namespace detail;

constexpr std::uint64_t kMaxBlock = 0x7FFFFFF0u;
constexpr std::uint64_t kRedZone = 16;

struct Block {
    std::uint64_t start; // of its pages, or of its red zone in the overflow zone
    std::uint64_t room;  // bytes from the block's address to its guard
    std::uint64_t span;  // address space it holds, guard included
    std::uint64_t requested;
    bool guarded;
};

// Guarded blocks allowed at once: half the system's mappings, less a margin
// for the rest of the process.
std::size_t guarded_cap() {
    long count = 65530;
    std::ifstream("/proc/sys/vm/max_map_count") >> count;
    return static_cast<std::size_t>(std::max(1024L, (count - 16384) / 2));
}

class Checked final : public Allocator {
public:
    Checked() : range_(arena_range()), cap_(guarded_cap()) {
        std::uint64_t size = range_.end - range_.base;
        overflow_base_ = range_.base + (size - size / 4) / kPage * kPage;
        pages_.add(range_.base, overflow_base_ - range_.base);
        spare_.add(overflow_base_, range_.end - overflow_base_);
        // No swap is reserved: pages come into being when touched.
        if (::mprotect(ptr(overflow_base_), range_.end - overflow_base_, PROT_READ | PROT_WRITE) != 0)
            fatal("Low arena: the overflow zone cannot be made accessible");
        spare_poisoned_ = overflow_base_;
        quarantine_limit_ = size / 8;
    }

    void* alloc(std::uint64_t n, bool) override {
        if (n > kMaxBlock)
            return nullptr;
        std::uint64_t want = round_up(std::max<std::uint64_t>(n, 1), 16);
        Block b{};
        if (!(guarded_live_ < cap_ && alloc_guarded(want, b)) && !alloc_spare(want, b))
            return nullptr;
        std::uint64_t payload = b.start + b.span - guard_of(b) - want;
        b.requested = n;
        if (b.guarded) {
            // Fresh pages, zero and unpoisoned: only the bytes before the
            // block and its alignment slack are poisoned.
            QX_POISON(ptr(b.start), payload - b.start);
            QX_POISON(ptr(payload + n), want - n);
        } else {
            QX_UNPOISON(ptr(payload), n);
            zero_fill(ptr(payload), n);
        }
        blocks_.emplace(payload, b);
        live_bytes_ += n;
        return ptr(payload);
    }

    void free(void* p) override {
        if (!p)
            return;
        auto it = find(p, "Low arena: free of a pointer that is not a live block");
        Block b = it->second;
        blocks_.erase(it);
        live_bytes_ -= b.requested;
        if (b.guarded) {
            --guarded_live_;
            mapped_bytes_ -= b.span - kPage;
            QX_UNPOISON(ptr(b.start), b.span - kPage);
            ::mmap(ptr(b.start), b.span - kPage, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
        } else {
            QX_POISON(ptr(b.start), b.span);
        }
        quarantine_.push_back(b);
        quarantined_ += b.span;
        drain_quarantine(quarantine_limit_);
    }

    void* realloc(void* p, std::uint64_t n) override {
        if (!p)
            return alloc(n, true);
        std::uint64_t old = find(p, "Low arena: realloc of a pointer that is not a live block")->second.requested;
        // Always moves, so that a stale pointer to the old place faults.
        void* q = alloc(n, true);
        if (!q)
            return nullptr;
        std::memcpy(q, p, std::min<std::uint64_t>(old, n));
        free(p);
        return q;
    }

    bool resize_in_place(void* p, std::uint64_t n) override {
        Block& b = find(p, "Low arena: resize of a pointer that is not a live block")->second;
        if (n > b.room)
            return false;
        QX_UNPOISON(p, b.room);
        if (n > b.requested)
            zero_fill(static_cast<char*>(p) + b.requested, n - b.requested);
        QX_POISON(static_cast<char*>(p) + n, b.room - n);
        live_bytes_ += n;
        live_bytes_ -= b.requested;
        b.requested = n;
        return true;
    }

    std::size_t size_of(const void* p) override {
        return find(p, "Low arena: size of a pointer that is not a live block")->second.requested;
    }

    bool is_block(const void* p) const override { return blocks_.count(addr(p)) != 0; }

    Stats stats() const override { return {blocks_.size(), live_bytes_, range_.end - range_.base, mapped_bytes_, 0}; }

private:
    static std::uint64_t guard_of(const Block& b) { return b.guarded ? kPage : kRedZone; }

    std::unordered_map<std::uint64_t, Block>::iterator find(const void* p, const char* text) {
        auto it = blocks_.find(addr(p));
        if (it == blocks_.end())
            fatal(text);
        return it;
    }

    // Takes `size` bytes of `from`, emptying the quarantine when it must.
    std::optional<std::uint64_t> take(FreeRanges& from, std::uint64_t size) {
        auto start = from.take(size);
        if (!start) {
            drain_quarantine(0);
            start = from.take(size);
        }
        return start;
    }

    // Pages of its own, the block ending where the guard page begins.
    bool alloc_guarded(std::uint64_t want, Block& b) {
        std::uint64_t map_size = round_up(want, kPage);
        auto start = take(pages_, map_size + kPage);
        if (!start)
            return false;
        if (::mmap(ptr(*start), map_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED) {
            pages_.add(*start, map_size + kPage);
            return false;
        }
        b = {*start, want, map_size + kPage, 0, true};
        ++guarded_live_;
        mapped_bytes_ += map_size;
        return true;
    }

    // A place in the overflow zone between two poisoned red zones.
    bool alloc_spare(std::uint64_t want, Block& b) {
        auto start = take(spare_, kRedZone + want + kRedZone);
        if (!start)
            return false;
        // The zone is poisoned as it comes into use, a megabyte at a time.
        std::uint64_t end = *start + kRedZone + want + kRedZone;
        if (end > spare_poisoned_) {
            std::uint64_t to = std::min(round_up(end, 1 << 20), range_.end);
            QX_POISON(ptr(spare_poisoned_), to - spare_poisoned_);
            spare_poisoned_ = to;
        }
        if (!warned_) {
            std::fprintf(stderr, "checked arena: %zu guarded blocks live, further blocks have red zones only\n",
                         guarded_live_);
            warned_ = true;
        }
        b = {*start, want, kRedZone + want + kRedZone, 0, false};
        return true;
    }

    void drain_quarantine(std::uint64_t keep) {
        while (quarantined_ > keep && !quarantine_.empty()) {
            Block b = quarantine_.front();
            quarantine_.pop_front();
            quarantined_ -= b.span;
            (b.guarded ? pages_ : spare_).add(b.start, b.span);
        }
    }

    Range range_;
    std::size_t cap_;
    std::uint64_t overflow_base_ = 0;
    FreeRanges pages_; // below the overflow zone, by pages
    FreeRanges spare_; // the overflow zone, by 16 bytes
    std::uint64_t spare_poisoned_ = 0;
    std::unordered_map<std::uint64_t, Block> blocks_;
    std::deque<Block> quarantine_;
    std::uint64_t quarantined_ = 0;
    std::uint64_t quarantine_limit_ = 0;
    std::size_t guarded_live_ = 0;
    std::size_t live_bytes_ = 0;
    std::size_t mapped_bytes_ = 0;
    bool warned_ = false;
};

} // namespace

Allocator& detail::allocator() {
    static Checked* a = new Checked; // lives until the process ends
    return *a;
}

} // namespace win::arena

#endif
