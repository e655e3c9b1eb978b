// The low arena's allocator of checked builds: every block is a mapping of
// its own inside the reserved range, ending at an inaccessible guard page, so
// that reading or writing past its end faults at once. A freed block's pages
// become inaccessible and wait in a quarantine before their addresses are
// used again, so that a use after free faults too. Under AddressSanitizer the
// bytes before the block and its few bytes of alignment slack are poisoned.
#ifdef QX_ARENA_CHECKED

#include "win/arena.h"

#include "kernel/arena_space.h"

#include <cstring>
#include <deque>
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

struct Block {
    std::uint64_t map_start;
    std::uint64_t map_size; // without the guard page
    std::uint64_t requested;
};

class Checked final : public Allocator {
public:
    Checked() : range_(arena_range()) {
        pages_.add(range_.base, range_.end - range_.base);
        quarantine_limit_ = (range_.end - range_.base) / 4;
    }

    void* alloc(std::uint64_t n) override {
        if (n > kMaxBlock)
            return nullptr;
        std::uint64_t want = round_up(std::max<std::uint64_t>(n, 1), 16);
        std::uint64_t map_size = round_up(want, kPage);
        auto start = pages_.take(map_size + kPage);
        if (!start) {
            drain_quarantine(0);
            start = pages_.take(map_size + kPage);
            if (!start)
                return nullptr;
        }
        void* m = ::mmap(ptr(*start), map_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                         -1, 0);
        if (m == MAP_FAILED) {
            pages_.add(*start, map_size + kPage);
            return nullptr;
        }
        std::uint64_t payload = *start + map_size - want;
        QX_UNPOISON(ptr(*start), map_size);
        QX_POISON(ptr(*start), payload - *start);
        QX_POISON(ptr(payload + n), want - n);
        blocks_.emplace(payload, Block{*start, map_size, n});
        live_bytes_ += n;
        mapped_bytes_ += map_size;
        return ptr(payload);
    }

    void free(void* p) override {
        if (!p)
            return;
        auto it = find(p, "Low arena: free of a pointer that is not a live block");
        Block b = it->second;
        blocks_.erase(it);
        live_bytes_ -= b.requested;
        mapped_bytes_ -= b.map_size;
        QX_UNPOISON(ptr(b.map_start), b.map_size);
        ::mmap(ptr(b.map_start), b.map_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1,
               0);
        quarantine_.push_back({b.map_start, b.map_size + kPage});
        quarantined_ += b.map_size + kPage;
        drain_quarantine(quarantine_limit_);
    }

    void* realloc(void* p, std::uint64_t n) override {
        if (!p)
            return alloc(n);
        std::uint64_t old = find(p, "Low arena: realloc of a pointer that is not a live block")->second.requested;
        void* q = alloc(n);
        if (!q)
            return nullptr;
        std::memcpy(q, p, std::min<std::uint64_t>(old, n));
        free(p);
        return q;
    }

    std::size_t size_of(const void* p) override {
        return find(p, "Low arena: size of a pointer that is not a live block")->second.requested;
    }

    bool is_block(const void* p) const override { return blocks_.count(addr(p)) != 0; }

    Stats stats() const override { return {blocks_.size(), live_bytes_, range_.end - range_.base, mapped_bytes_}; }

private:
    std::unordered_map<std::uint64_t, Block>::iterator find(const void* p, const char* text) {
        auto it = blocks_.find(addr(p));
        if (it == blocks_.end())
            fatal(text);
        return it;
    }

    void drain_quarantine(std::uint64_t keep) {
        while (quarantined_ > keep && !quarantine_.empty()) {
            auto [start, size] = quarantine_.front();
            quarantine_.pop_front();
            quarantined_ -= size;
            pages_.add(start, size);
        }
    }

    Range range_;
    FreeRanges pages_;
    std::unordered_map<std::uint64_t, Block> blocks_;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> quarantine_;
    std::uint64_t quarantined_ = 0;
    std::uint64_t quarantine_limit_ = 0;
    std::size_t live_bytes_ = 0;
    std::size_t mapped_bytes_ = 0;
};

} // namespace

Allocator& detail::allocator() {
    static Checked* a = new Checked; // lives until the process ends
    return *a;
}

} // namespace win::arena

#endif
