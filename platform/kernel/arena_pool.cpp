// The low arena's allocator of normal builds: size classes with free lists
// for small blocks, coalescing free ranges for large ones, memory committed
// on demand inside the reserved range. A bitmap of block starts (one bit per
// 16 bytes) tells a live block from any other pointer without reading memory
// before it.
#ifndef QX_ARENA_CHECKED

#include "layer/arena.h"

#include "kernel/arena_space.h"

#include <array>
#include <deque>
#include <cstring>
#include <sys/mman.h>

namespace win::arena {

namespace {

using namespace detail;

// Sizes of the small classes: 16 to 256 by 16, then four steps per doubling
// up to 4096.
constexpr std::array<std::uint32_t, 32> kClassSize = {
    16,  32,  48,  64,  80,   96,   112,  128,  144,  160,  176,  192,  208,  224,  240,  256,
    320, 384, 448, 512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096};
constexpr std::uint32_t kSmallMax = 4096;
constexpr std::uint32_t kLarge = 0xFFFF;
// Small classes carve their blocks from chunks of this size. A chunk stays with its class and
// never returns to the free ranges.
constexpr std::uint64_t kChunk = 64 * 1024;
constexpr std::uint64_t kCommitStep = 1024 * 1024;
constexpr std::uint64_t kGiveBack = 256 * 1024;
constexpr std::uint64_t kKeep = 16 * 1024 * 1024;
constexpr std::uint32_t kMagic = 0x5A17C0DEu;
// A multiple of 16, so rounding a permitted size up never passes it and capacities fit 32 bits.
constexpr std::uint64_t kMaxBlock = 0x7FFFFFF0u;

// Sits in the 16 bytes before every block.
struct Header {
    // The size the caller asked for. It is not part of `check` and may change alone, while a
    // change of capacity needs a new check.
    std::uint32_t requested;
    std::uint32_t capacity;
    std::uint32_t check;
    std::uint32_t cls;
};
static_assert(sizeof(Header) == 16);

// Mixing in the payload address makes a header copied to another place fail the test.
std::uint32_t check_of(std::uint64_t payload, std::uint32_t capacity, std::uint32_t cls) {
    return kMagic ^ static_cast<std::uint32_t>(payload) ^ capacity ^ (cls << 20);
}

// Finds the smallest class that holds n bytes, for n up to kSmallMax. 300 bytes give index (300 +
// 15) / 16 = 19, that is 304 bytes, and so the 320 class. 0 bytes get the 16 class, so an empty
// block still has an address of its own.
std::uint32_t class_of(std::uint64_t n) {
    static const auto table = [] {
        std::array<std::uint8_t, kSmallMax / 16 + 1> t{};
        std::uint32_t c = 0;
        for (std::uint32_t u = 0; u < t.size(); ++u) {
            while (kClassSize[c] < u * 16)
                ++c;
            t[u] = static_cast<std::uint8_t>(c);
        }
        return t;
    }();
    return table[(n + 15) / 16];
}

class Pool final : public Allocator {
public:
    // The whole range starts as one free range with nothing committed. The bitmap's fresh pages
    // read as zero, meaning no live block; 1.5 GiB of arena need 12 MiB of it, which take memory
    // only where touched.
    Pool() : range_(arena_range()), committed_end_(range_.base) {
        ranges_.add(range_.base, range_.end - range_.base);
        std::uint64_t bits = (range_.end - range_.base) / 16;
        void* m = ::mmap(nullptr, round_up(bits / 8, kPage), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m == MAP_FAILED)
            fatal("Low arena: no memory for the block map");
        starts_ = static_cast<std::uint8_t*>(m);
    }

    void* alloc(std::uint64_t n, bool zero) override {
        if (n > kMaxBlock)
            return nullptr;
        std::uint64_t payload = n <= kSmallMax ? alloc_small(class_of(n)) : alloc_large(n);
        if (!payload)
            return nullptr;
        // new_block leaves `requested` unset, so it is filled here. Zeroing covers n bytes, not
        // the capacity; resize_in_place clears the rest when the block grows into it.
        header(payload)->requested = static_cast<std::uint32_t>(n);
        if (zero)
            zero_fill(ptr(payload), n);
        ++live_blocks_;
        live_bytes_ += n;
        return ptr(payload);
    }

    void free(void* p) override {
        if (!p)
            return;
        std::uint64_t payload = checked_block(p, "Low arena: free of a pointer that is not a live block");
        Header* h = header(payload);
        --live_blocks_;
        live_bytes_ -= h->requested;
        mark(payload, false);
        if (h->cls == kLarge) {
            std::uint64_t start = payload - sizeof(Header);
            std::uint64_t size = sizeof(Header) + h->capacity;
            h->check = 0;
            // The range has to be free before keep() runs, as keep() gives back only what ranges_
            // lists as free.
            ranges_.add(start, size);
            keep(payload, h->capacity);
        } else {
            // A free small block holds the payload address of the next one in its own first 4
            // bytes, and 0 ends the list. The block freed last is reused first.
            h->check = 0;
            *static_cast<std::uint32_t*>(ptr(payload)) = free_head_[h->cls];
            free_head_[h->cls] = static_cast<std::uint32_t>(payload);
        }
    }

    // Moves the block only when it cannot be resized where it is. If no new block can be had, the
    // old one stays live and unchanged. A size of 0 keeps the block.
    void* realloc(void* p, std::uint64_t n) override {
        if (!p)
            return alloc(n, true);
        if (resize_in_place(p, n))
            return p;
        if (n > kMaxBlock)
            return nullptr;
        std::uint32_t old = header(addr(p))->requested;
        void* q = alloc(n, true);
        if (!q)
            return nullptr;
        // The resize in place was refused, so n exceeds the capacity and all the old bytes fit.
        std::memcpy(q, p, old);
        free(p);
        return q;
    }

    bool resize_in_place(void* p, std::uint64_t n) override {
        std::uint64_t payload = checked_block(p, "Low arena: resize of a pointer that is not a live block");
        if (n > kMaxBlock)
            return false;
        Header* h = header(payload);
        std::uint32_t old = h->requested;
        // A small block grows only within its class: 100 bytes sit in the 112 class, so 112 fits
        // and 113 is refused. A large one may also take free space right behind it.
        if (n > h->capacity && !(h->cls == kLarge && grow_in_place(payload, n)))
            return false;
        if (h->cls == kLarge)
            shrink_in_place(payload, n);
        if (n > old)
            zero_fill(static_cast<char*>(p) + old, n - old);
        h->requested = static_cast<std::uint32_t>(n);
        live_bytes_ += n;
        live_bytes_ -= old;
        return true;
    }

    std::size_t size_of(const void* p) override {
        return header(checked_block(p, "Low arena: size of a pointer that is not a live block"))->requested;
    }

    // The range test comes first because the bit index is valid only inside the range. The
    // alignment test is needed because an address 8 bytes past a block's start shares its bit.
    bool is_block(const void* p) const override {
        std::uint64_t a = addr(p);
        return range_.contains(a) && a % 16 == 0 && marked(a);
    }

    Stats stats() const override {
        return {live_blocks_, live_bytes_, range_.end - range_.base, committed_end_ - range_.base, 0};
    }

private:
    static Header* header(std::uint64_t payload) { return static_cast<Header*>(ptr(payload - sizeof(Header))); }

    // The bitmap is asked before the header is read, so a stray pointer is never followed.
    std::uint64_t checked_block(const void* p, const char* text) {
        if (!is_block(p))
            fatal(text);
        std::uint64_t payload = addr(p);
        Header* h = header(payload);
        if (h->check != check_of(payload, h->capacity, h->cls))
            fatal("Low arena: the header of a block was overwritten");
        return payload;
    }

    void mark(std::uint64_t a, bool on) {
        std::uint64_t bit = (a - range_.base) / 16;
        if (on)
            starts_[bit / 8] |= std::uint8_t(1u << (bit % 8));
        else
            starts_[bit / 8] &= std::uint8_t(~(1u << (bit % 8)));
    }
    bool marked(std::uint64_t a) const {
        std::uint64_t bit = (a - range_.base) / 16;
        return starts_[bit / 8] & (1u << (bit % 8));
    }

    // Committed memory is one stretch from the base that only grows, so a block high in the range
    // commits everything below it as well. On failure committed_end_ stays as it was and the
    // callers put the range back.
    bool commit(std::uint64_t end) {
        if (end <= committed_end_)
            return true;
        std::uint64_t to = std::min(round_up(end, kCommitStep), range_.end);
        if (::mprotect(ptr(committed_end_), to - committed_end_, PROT_READ | PROT_WRITE) != 0)
            return false;
        committed_end_ = to;
        return true;
    }

    // Takes `size` committed bytes from the free ranges, or 0.
    std::uint64_t take(std::uint64_t size) {
        auto start = ranges_.take(size);
        if (!start)
            return 0;
        if (!commit(*start + size)) {
            ranges_.add(*start, size);
            return 0;
        }
        return *start;
    }

    std::uint64_t new_block(std::uint64_t start, std::uint32_t capacity, std::uint32_t cls) {
        std::uint64_t payload = start + sizeof(Header);
        Header* h = header(payload);
        h->capacity = capacity;
        h->cls = cls;
        h->check = check_of(payload, capacity, cls);
        mark(payload, true);
        return payload;
    }

    std::uint64_t alloc_small(std::uint32_t cls) {
        std::uint32_t cap = kClassSize[cls];
        if (std::uint32_t head = free_head_[cls]) {
            free_head_[cls] = *static_cast<std::uint32_t*>(ptr(head));
            return new_block(head - sizeof(Header), cap, cls);
        }
        std::uint64_t stride = sizeof(Header) + cap;
        // What is left of the old chunk is dropped: 64 KiB hold 15 blocks of 4096 + 16 bytes and
        // leave 3856 unused. Both marks start at 0, so the first call for a class fetches a chunk.
        if (bump_[cls] + stride > bump_end_[cls]) {
            std::uint64_t chunk = take(kChunk);
            if (!chunk)
                return 0;
            bump_[cls] = chunk;
            bump_end_[cls] = chunk + kChunk;
        }
        std::uint64_t start = bump_[cls];
        bump_[cls] += stride;
        return new_block(start, cap, cls);
    }

    std::uint64_t alloc_large(std::uint64_t n) {
        std::uint64_t cap = round_up(n, 16);
        std::uint64_t start = take(sizeof(Header) + cap);
        return start ? new_block(start, static_cast<std::uint32_t>(cap), kLarge) : 0;
    }

    // Expects n above the capacity. From capacity 5008 to n = 6000 it takes the 992 bytes right
    // behind the block; the data stays put and the caller zeroes the new bytes.
    bool grow_in_place(std::uint64_t payload, std::uint64_t n) {
        Header* h = header(payload);
        std::uint64_t end = payload + h->capacity;
        std::uint64_t extra = round_up(n, 16) - h->capacity;
        if (!ranges_.take_at(end, extra))
            return false;
        if (!commit(end + extra)) {
            ranges_.add(end, extra);
            return false;
        }
        h->capacity += static_cast<std::uint32_t>(extra);
        h->check = check_of(payload, h->capacity, h->cls);
        return true;
    }

    // Hands a large block's unused tail back to the free ranges.
    void shrink_in_place(std::uint64_t payload, std::uint64_t n) {
        Header* h = header(payload);
        std::uint64_t cap = round_up(std::max<std::uint64_t>(n, 1), 16);
        // The subtraction cannot wrap, since n is within the capacity and the capacity is a
        // multiple of 16. The block stays in class kLarge even when it shrinks below kSmallMax,
        // and free() goes by the class.
        if (h->capacity - cap < 64)
            return;
        give_back(payload + cap, h->capacity - cap);
        ranges_.add(payload + cap, h->capacity - cap);
        h->capacity = static_cast<std::uint32_t>(cap);
        h->check = check_of(payload, h->capacity, h->cls);
    }

    // A large freed range keeps its pages while the ranges freed after it
    // stay within kKeep bytes; then what of it is still free goes back.
    void keep(std::uint64_t start, std::uint64_t size) {
        if (size < kGiveBack)
            return;
        // A range kept before that meets this one is forgotten, what of it
        // lies outside this one given back: each page is counted once.
        const std::uint64_t end = start + size;
        // An overlap arises when a kept range was handed out again and freed with other bounds.
        // Part of it may be live now, so only the pieces free_in reports are given back.
        for (auto it = kept_.begin(); it != kept_.end();) {
            const auto [from, n] = *it;
            if (from >= end || from + n <= start) {
                ++it;
                continue;
            }
            for (const auto& [at, free] : ranges_.free_in(from, n)) {
                if (at < start)
                    give_back(at, std::min(at + free, start) - at);
                if (at + free > end)
                    give_back(std::max(at, end), at + free - std::max(at, end));
            }
            kept_bytes_ -= n;
            it = kept_.erase(it);
        }
        kept_.emplace_back(start, size);
        kept_bytes_ += size;
        // Two separate freed ranges of 10 MiB make 20, so the older goes back and 10 remain. A
        // single range above 16 MiB drops out at once, its own entry being the last to go.
        while (kept_bytes_ > kKeep) {
            const auto [from, n] = kept_.front();
            kept_.pop_front();
            kept_bytes_ -= n;
            for (const auto& [at, free] : ranges_.free_in(from, n))
                give_back(at, free);
        }
    }

    // Returns the whole pages of a large freed range to the system; they
    // stay mapped and read as zero.
    static void give_back(std::uint64_t start, std::uint64_t size) {
        if (size < kGiveBack)
            return;
        // Rounds inwards, as the pages at both ends may hold bytes of neighbours: 0x40000 bytes
        // from 0x10001010 give back 0x10002000 to 0x10041000.
        std::uint64_t from = round_up(start, kPage);
        std::uint64_t to = (start + size) / kPage * kPage;
        if (to > from)
            ::madvise(ptr(from), to - from, MADV_DONTNEED);
    }

    Range range_;
    FreeRanges ranges_;
    std::uint64_t committed_end_;
    std::uint8_t* starts_ = nullptr;
    // Payload address of the first free block of each class, 0 for none.
    std::array<std::uint32_t, kClassSize.size()> free_head_{};
    // Where the next block of each class is carved; bump_end_ is the end of that chunk.
    std::array<std::uint64_t, kClassSize.size()> bump_{};
    std::array<std::uint64_t, kClassSize.size()> bump_end_{};
    std::size_t live_blocks_ = 0;
    std::size_t live_bytes_ = 0;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> kept_; // large ranges freed, oldest first
    // Sum of the sizes in kept_, counting parts that have been handed out again since.
    std::uint64_t kept_bytes_ = 0;
};

} // namespace

Allocator& detail::allocator() {
    static Pool* a = new Pool; // lives until the process ends
    return *a;
}

} // namespace win::arena

#endif
