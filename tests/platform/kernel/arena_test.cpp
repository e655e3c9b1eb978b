/*
 * Checks a process-wide allocator whose blocks lie below 4 GiB, so that a 32-bit slot can stand
 * for a pointer. The tests share one arena, and those that count live blocks therefore compare
 * with a figure taken at their start. Contents are checked by filling blocks with known bytes,
 * then looking for zeros or for the same bytes after a block is reused, resized or has neighbours
 * freed. Misuse is tested twice, once with the exit turned into an exception and once in a child
 * process. The QX_ARENA_CHECKED macro selects between the page-retention test and the tests that
 * expect a fault.
 */
#include "layer/arena.h"
#include "win/process.h"

#include "memory_checks.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

namespace arena = win::arena;

// Sizes across the small classes, their edges and the large blocks (the
// last one zeroed by giving its pages back).
const std::size_t kSizes[] = {0, 1, 15, 16, 17, 255, 256, 257, 4095, 4096, 4097, 70000, 1 << 20, (24 << 20) + 100};

// The blocks stay live until the end, each filled with 0xAB, so a later block overlapping an
// earlier one would fail its zero check. A request for 0 bytes must also give a real block, of
// size 0.
TEST(Arena, BlocksAreBelow4GiBAlignedZeroedAndRoundTripThroughSlots) {
    std::vector<void*> blocks;
    for (std::size_t n : kSizes) {
        void* p = arena::alloc(n);
        ASSERT_NE(p, nullptr) << n;
        auto a = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_TRUE(below_4gib(p, n)) << n;
        EXPECT_EQ(a % 16, 0u) << n;
        EXPECT_TRUE(all_zero(p, n)) << n;
        EXPECT_EQ(arena::size_of(p), n);
        EXPECT_TRUE(arena::is_block(p));
        EXPECT_TRUE(arena::contains(p));
        std::uint32_t slot = arena::slot_of(p);
        EXPECT_EQ(arena::ptr_of(slot), p);
        // Slots count bytes: slot + 1 names the next byte. With n of 0 or 1 that byte would lie
        // outside the block.
        if (n > 1) {
            EXPECT_EQ(arena::ptr_as<char>(slot + 1), static_cast<char*>(p) + 1);
        }
        std::memset(p, 0xAB, n);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        arena::free(p);
    EXPECT_EQ(arena::slot_of(nullptr), 0u);
    EXPECT_EQ(arena::ptr_of(0), nullptr);
}

TEST(Arena, ReusedBlocksAreZeroedAgain) {
    for (std::size_t n : kSizes) {
        void* p = arena::alloc(n);
        // Dirties the whole block first, so that zeros read from a reused range must come from the
        // second alloc. Whether q equals p is not checked, as the promise holds either way.
        std::memset(p, 0xCD, n);
        arena::free(p);
        void* q = arena::alloc(n);
        EXPECT_TRUE(all_zero(q, n)) << n;
        arena::free(q);
    }
}

// The initial contents are not examined, since this form does not promise zeros. The 0xEE fill
// then checks that alloc does not rely on the freed range being clean.
TEST(Arena, BlocksForOverwriteAreLiveBlocksOfTheirSize) {
    for (std::size_t n : kSizes) {
        void* p = arena::alloc_for_overwrite(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_TRUE(arena::is_block(p)) << n;
        EXPECT_EQ(arena::size_of(p), n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n;
        std::memset(p, 0xEE, n);
        arena::free(p);
        void* q = arena::alloc(n);
        EXPECT_TRUE(all_zero(q, n)) << n << ": a zeroed block after one made for overwrite";
        arena::free(q);
    }
}

#ifndef QX_ARENA_CHECKED
// How many of the whole pages of [p, p + n) are in memory.
std::size_t resident_pages(void* p, std::size_t n) {
    const std::uintptr_t page = 4096;
    // Rounds the start up and the end down to leave out partly covered pages. With p = 0x10010 and
    // n = 0x3000, from is 0x11000 and to is 0x13000: two pages. A range much below a page could
    // put to under from, so n has to be large.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) / page * page;
    std::vector<unsigned char> in((to - from) / page);
    // mincore fails on a range that is not mapped, so a block whose mapping is gone counts as 0
    // resident pages. It takes addresses without reading them, which lets the test ask about freed
    // blocks.
    if (::mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;
    std::size_t count = 0;
    for (unsigned char c : in) count += c & 1;
    return count;
}

TEST(Arena, LargeFreedBlocksKeepTheirPagesUntilMoreIsFreed) {
    constexpr std::size_t kBig = 4 << 20;
    // 4 MiB is 1024 pages; a block that starts inside a page covers 1023 whole ones.
    const std::size_t pages = kBig / 4096 - 1;
    void* first = arena::alloc_for_overwrite(kBig);
    // Memory gets its pages when touched, so each block is written in full before residency is
    // measured.
    std::memset(first, 1, kBig);
    std::vector<void*> later;
    for (int i = 0; i < 5; ++i) {
        later.push_back(arena::alloc_for_overwrite(kBig));
        std::memset(later.back(), 2, kBig);
    }
    arena::free(first);
    EXPECT_GE(resident_pages(first, kBig), pages) << "kept for the next large block";
    // 20 MiB more freed: the first block's pages go back, the last stay.
    for (void* p : later) arena::free(p);
    // The blocks are freed in order, which makes first the oldest freed range and later.back() the
    // newest. The oldest must have lost its pages while the newest still has them.
    EXPECT_EQ(resident_pages(first, kBig), 0u);
    EXPECT_GE(resident_pages(later.back(), kBig), pages);
    // Made again, a kept range reads as zero when asked.
    void* again = arena::alloc(kBig);
    EXPECT_TRUE(all_zero(again, kBig));
    arena::free(again);
}
#endif

TEST(Arena, InteriorAndForeignPointersAreNotBlocks) {
    char* p = static_cast<char*>(arena::alloc(64));
    int local = 0;
    // p + 16 has the alignment of a block start, so alignment alone must not make a pointer pass.
    EXPECT_FALSE(arena::is_block(p + 16));
    EXPECT_FALSE(arena::is_block(p + 1));
    EXPECT_FALSE(arena::is_block(&local));
    EXPECT_FALSE(arena::is_block(nullptr));
    EXPECT_FALSE(arena::contains(&local));
    arena::free(p);
    EXPECT_FALSE(arena::is_block(p));
}

// Byte i holds i * 7 + 1 modulo 256, so bytes moved to a wrong offset show up. Each step checks
// the kept prefix, then that the growth is zero, then extends the pattern over it for the next
// step.
TEST(Arena, ReallocKeepsContentsAndZeroesGrowth) {
    // Grow through the small classes into large blocks and back down.
    const std::size_t steps[] = {10, 100, 300, 5000, 100000, 100016, 3000000, 21000003, 40, 8};
    unsigned char* p = static_cast<unsigned char*>(arena::alloc(1));
    // The pattern's value for i = 0, so the first step can check it like the others.
    p[0] = 1;
    std::size_t have = 1;
    for (std::size_t n : steps) {
        auto* q = static_cast<unsigned char*>(arena::realloc(p, n));
        ASSERT_NE(q, nullptr) << n;
        std::size_t kept = std::min(have, n);
        for (std::size_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 1)) << "size " << n << " byte " << i;
        if (n > have) {
            EXPECT_TRUE(all_zero(q + have, n - have)) << n;
        }
        for (std::size_t i = kept; i < n; ++i)
            q[i] = static_cast<unsigned char>(i * 7 + 1);
        EXPECT_EQ(arena::size_of(q), n);
        p = q;
        have = n;
    }
    // Shrinking then growing again must not bring back the old bytes.
    p = static_cast<unsigned char*>(arena::realloc(p, 4));
    p = static_cast<unsigned char*>(arena::realloc(p, 64));
    // The last step left 8 bytes, with 29, 36, 43 and 50 at offsets 4 to 7. Shrinking to 4 drops
    // them, and they must read as zero once the block grows to 64.
    EXPECT_TRUE(all_zero(p + 4, 60));
    arena::free(p);
    EXPECT_EQ(arena::realloc(nullptr, 0) != nullptr, true);
}

TEST(Arena, ResizeInPlaceNeverMoves) {
    char* p = static_cast<char*>(arena::alloc(5000));
    std::strcpy(p, "sur place");
    EXPECT_TRUE(arena::resize_in_place(p, 100)); // shrinking always stays
    EXPECT_EQ(arena::size_of(p), 100u);
    // Growth may be refused, depending on what lies after the block, so both outcomes pass. A
    // refusal must leave the size at 100.
    bool grew = arena::resize_in_place(p, 400000);
    EXPECT_EQ(arena::size_of(p), grew ? 400000u : 100u);
    if (grew) {
        EXPECT_TRUE(all_zero(p + 100, 400000 - 100));
    }
    EXPECT_STREQ(p, "sur place");
    // 8 GiB cannot fit below 4 GiB, so this request must fail wherever the block lies.
    EXPECT_FALSE(arena::resize_in_place(p, std::size_t(1) << 33));
    arena::free(p);
}

TEST(Arena, FailedReallocKeepsTheBlock) {
    char* p = static_cast<char*>(arena::alloc(32));
    std::strcpy(p, "gardé");
    // A null result leaves the old block with the caller, contents and all, and it still has to be
    // freed.
    EXPECT_EQ(arena::realloc(p, std::size_t(1) << 33), nullptr);
    EXPECT_EQ(arena::alloc(std::size_t(1) << 33), nullptr);
    ASSERT_TRUE(arena::is_block(p));
    EXPECT_STREQ(p, "gardé");
    arena::free(p);
}

TEST(Arena, StatsCountLiveBlocksAndBytes) {
    auto before = arena::stats();
    void* a = arena::alloc(10);
    void* b = arena::alloc(100000);
    auto during = arena::stats();
    EXPECT_EQ(during.live_blocks, before.live_blocks + 2);
    // live_bytes adds the sizes asked for, 10 + 100000, with no rounding to a size class.
    EXPECT_EQ(during.live_bytes, before.live_bytes + 100010);
    EXPECT_GE(during.reserved_bytes, std::size_t(64) << 20);
    EXPECT_GE(during.committed_bytes, std::size_t(100010));
    arena::free(a);
    arena::free(b);
    auto after = arena::stats();
    EXPECT_EQ(after.live_blocks, before.live_blocks);
    EXPECT_EQ(after.live_bytes, before.live_bytes);
}

TEST(Arena, ManyMixedBlocksStayIntact) {
    // Random alloc, realloc and free with a pattern per block, checked at the
    // end: overlapping blocks or a broken free list would show.
    std::mt19937 rng(12345);
    // The test's own record of a block: all n bytes at p should equal tag.
    struct Live {
        unsigned char* p;
        std::size_t n;
        unsigned char tag;
    };
    std::vector<Live> live;
    auto fill = [](Live& l) { std::memset(l.p, l.tag, l.n); };
    for (int i = 0; i < 3000; ++i) {
        unsigned op = rng() % 4;
        if (op < 2 || live.empty()) {
            // Two sizes in three are below 600 and the rest below 40000, which mixes small and
            // large blocks. Either range can give 0.
            std::size_t n = rng() % 3 ? rng() % 600 : rng() % 40000;
            Live l{static_cast<unsigned char*>(arena::alloc(n)), n, static_cast<unsigned char>(i)};
            ASSERT_NE(l.p, nullptr);
            fill(l);
            live.push_back(l);
        } else {
            std::size_t k = rng() % live.size();
            // The reference stays valid because this branch adds nothing to the vector, and the
            // erase comes after its last use.
            Live& l = live[k];
            for (std::size_t j = 0; j < l.n; ++j)
                ASSERT_EQ(l.p[j], l.tag);
            if (op == 2) {
                l.n = rng() % 9000;
                l.p = static_cast<unsigned char*>(arena::realloc(l.p, l.n));
                ASSERT_NE(l.p, nullptr);
                // Refills the whole block, as growth arrives zeroed and would not match the tag.
                fill(l);
            } else {
                arena::free(l.p);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    for (Live& l : live) {
        for (std::size_t j = 0; j < l.n; ++j)
            ASSERT_EQ(l.p[j], l.tag);
        arena::free(l.p);
    }
}

TEST(Arena, TensOfThousandsOfLiveBlocks) {
    // More than a checked build can give a guarded mapping each.
    auto before = arena::stats().live_blocks;
    std::vector<std::uint32_t*> blocks;
    for (std::uint32_t i = 0; i < 40000; ++i) {
        // Sizes run from 8 to 47, so each block has room for the 4-byte index stored in it.
        auto* p = static_cast<std::uint32_t*>(arena::alloc(8 + i % 40));
        ASSERT_NE(p, nullptr) << i;
        *p = i;
        blocks.push_back(p);
    }
    EXPECT_EQ(arena::stats().live_blocks, before + 40000);
    // Each value is read after all earlier blocks were freed, so a free that damaged a later block
    // would be caught.
    for (std::uint32_t i = 0; i < blocks.size(); ++i) {
        ASSERT_EQ(*blocks[i], i);
        arena::free(blocks[i]);
    }
    EXPECT_EQ(arena::stats().live_blocks, before);
}

TEST(Arena, ThreadsMayShareIt) {
    auto work = [] {
        for (int i = 0; i < 2000; ++i) {
            void* p = arena::alloc(static_cast<std::size_t>(i % 300));
            arena::free(p);
        }
    };
    // Taken before the threads start and compared after both have joined, so no allocation is in
    // flight at either reading.
    auto before = arena::stats().live_blocks;
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(arena::stats().live_blocks, before);
}

// One misuse: act must end in a fatal exit, and what labels the failure if it does not.
struct Fatal {
    const char* what;
    void (*act)();
};

const Fatal kFatal[] = {
    {"free of a stack pointer", [] { int x = 0; arena::free(&x); }},
    {"free of an interior pointer", [] { arena::free(static_cast<char*>(arena::alloc(40)) + 16); }},
    {"double free",
     [] {
         void* p = arena::alloc(40);
         arena::free(p);
         arena::free(p);
     }},
    {"size of a heap pointer", [] { auto x = std::make_unique<int>(); arena::size_of(x.get()); }},
    {"realloc of a foreign pointer", [] { int x = 0; arena::realloc(&x, 8); }},
    {"slot of a foreign pointer", [] { int x = 0; arena::slot_of(&x); }},
    {"pointer of a foreign slot", [] { arena::ptr_of(0x1000); }},
};

TEST(Arena, MisuseIsFatal) {
    // From here a fatal end arrives as a ProcessExit exception, which lets one process run all the
    // cases. Reaching ADD_FAILURE means the call returned.
    win::catch_exits();
    for (const Fatal& f : kFatal) {
        try {
            f.act();
            ADD_FAILURE() << f.what << " was accepted";
        } catch (const win::ProcessExit& e) {
            EXPECT_EQ(e.code, 3u) << f.what;
            EXPECT_NE(e.text.find("Low arena"), std::string::npos) << f.what;
        }
    }
    // Puts back an empty hook, since the next test needs a bad free to end its process rather than
    // throw.
    win::set_exit_hook({});
}

TEST(Arena, BadFreeEndsTheProcess) {
    int x = 0;
    // A fatal end exits with code 3; the fuzz build aborts instead, so that
    // the fuzzer keeps the input that led to it.
#if QX_FUZZ
    EXPECT_EXIT(arena::free(&x), ::testing::KilledBySignal(SIGABRT), "not a live block");
#else
    EXPECT_EXIT(arena::free(&x), ::testing::ExitedWithCode(3), "not a live block");
#endif
}

#ifdef QX_ARENA_CHECKED
// Index 4096 is the first byte past the block. The volatile pointer stops the compiler from
// dropping the write, and the empty pattern accepts whatever the dying child prints.
TEST(ArenaChecked, OverrunFaultsAtOnce) {
    EXPECT_DEATH(
        {
            char* p = static_cast<char*>(arena::alloc(4096));
            volatile char* v = p;
            v[4096] = 1;
        },
        "");
}

TEST(ArenaChecked, UseAfterFreeFaultsAtOnce) {
    EXPECT_DEATH(
        {
            char* p = static_cast<char*>(arena::alloc(100));
            arena::free(p);
            volatile char* v = p;
            v[0] = 1;
        },
        "");
}
#endif

} // namespace
