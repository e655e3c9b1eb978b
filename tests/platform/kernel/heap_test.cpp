/*
 * Checks the private heaps and the process heap: contents across resizing, limits, refusal of
 * foreign pointers and release on destruction. A heap's blocks come from the arena, so the tests
 * compare the heap's own block count with the arena's totals. Several tests end by destroying the
 * heap without freeing its blocks first, relying on the release that one of them proves.
 */
#include "layer/arena.h"
#include "win/heap.h"
#include "win/last_error.h"
#include "win/memory.h"

#include "memory_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace win;

TEST(Heap, ZeroFilledGrowthKeepsContents) {
    HANDLE h = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 8192, 0);
    ASSERT_NE(h, 0u);
    char* p = static_cast<char*>(HeapAlloc(h, HEAP_ZERO_MEMORY | HEAP_GENERATE_EXCEPTIONS, 101));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(below_4gib(p, 101));
    EXPECT_TRUE(all_zero(p, 101));
    std::memset(p, 'a', 101);
    // Through the small sizes into large blocks, then down and up again:
    // the first `have` bytes are 'a', every byte after them zero.
    std::size_t have = 101;
    for (std::size_t n : {5000u, 70000u, 20u, 3000u}) {
        char* q = static_cast<char*>(HeapReAlloc(h, HEAP_ZERO_MEMORY | HEAP_GENERATE_EXCEPTIONS, p, n));
        ASSERT_NE(q, nullptr) << n;
        EXPECT_EQ(HeapSize(h, 0, q), n);
        have = std::min(have, n);
        EXPECT_EQ(std::string(q, have), std::string(have, 'a')) << n;
        EXPECT_TRUE(all_zero(q + have, n - have)) << n;
        // A small allocation in between shows that the heap still works after each resize.
        EXPECT_TRUE(HeapFree(h, 0, HeapAlloc(h, 0, 1)));
        // The block may have moved, so the old pointer must not be used again.
        p = q;
    }
    EXPECT_TRUE(HeapFree(h, 0, p));
    EXPECT_TRUE(HeapDestroy(h));
}

TEST(Heap, DestroyReleasesEveryBlock) {
    // Taken before HeapCreate; the exact difference of 200 below means that the heap itself takes
    // no arena block.
    auto before = arena::stats();
    HANDLE h = HeapCreate(4, 8192, 0);
    // Spreads the sizes from 0 up to almost 9000. The first is 0 bytes and still counts as a
    // block.
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(HeapAlloc(h, 12, static_cast<std::size_t>(i * 97 % 9000)), nullptr);
    EXPECT_EQ(heap_blocks_live(h), 200u);
    EXPECT_EQ(arena::stats().live_blocks, before.live_blocks + 200);
    EXPECT_TRUE(HeapDestroy(h));
    EXPECT_EQ(arena::stats().live_blocks, before.live_blocks);
    EXPECT_EQ(arena::stats().live_bytes, before.live_bytes);
    // The count can still be asked for after the heap is gone and is then 0.
    EXPECT_EQ(heap_blocks_live(h), 0u);
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(h, 0, 10), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(HeapDestroy(h));
}

// Every call is made on b with a pointer that b does not own, and must fail without touching the
// memory behind it.
TEST(Heap, PointersNotOfTheHeapAreRefused) {
    HANDLE a = HeapCreate(0, 0, 0);
    HANDLE b = HeapCreate(0, 0, 0);
    char* in_a = static_cast<char*>(HeapAlloc(a, 0, 64));
    std::strcpy(in_a, "reste");
    char* freed = static_cast<char*>(HeapAlloc(b, 0, 64));
    ASSERT_TRUE(HeapFree(b, 0, freed));
    int on_stack = 0;
    struct Case {
        const char* what;
        void* p;
    } cases[] = {
        {"a block of another heap", in_a},
        {"inside a block", in_a + 16},
        {"a freed block", freed},
        {"the stack", &on_stack},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(HeapFree(b, 0, c.p)) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
        EXPECT_EQ(HeapReAlloc(b, 0, c.p, 10), nullptr) << c.what;
        // The failure value is -1 because 0 is a possible size of a real block.
        EXPECT_EQ(HeapSize(b, 0, c.p), static_cast<SIZE_T>(-1)) << c.what;
    }
    EXPECT_STREQ(in_a, "reste");
    // Freeing null succeeds, unlike the pointers above.
    EXPECT_TRUE(HeapFree(b, 0, nullptr));
    EXPECT_FALSE(HeapFree(0, 0, in_a));
    EXPECT_TRUE(HeapDestroy(a));
    EXPECT_TRUE(HeapDestroy(b));
}

TEST(Heap, MaximumCapsTheBytesHeld) {
    HANDLE h = HeapCreate(0, 0, 1000);
    void* p = HeapAlloc(h, 0, 600);
    ASSERT_NE(p, nullptr);
    // 600 + 600 would exceed the maximum of 1000.
    EXPECT_EQ(HeapAlloc(h, 0, 600), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(HeapReAlloc(h, 0, p, 1200), nullptr);
    EXPECT_EQ(HeapSize(h, 0, p), 600u);
    // Exactly the maximum is allowed, and the old 600 bytes are not counted on top of the new
    // 1000.
    ASSERT_NE(HeapReAlloc(h, 0, p, 1000), nullptr);
    HeapDestroy(h);
}

TEST(Heap, InPlaceOnlyNeverMoves) {
    HANDLE h = HeapCreate(0, 0, 0);
    char* p = static_cast<char*>(HeapAlloc(h, 0, 3000));
    std::strcpy(p, "ici");
    EXPECT_EQ(HeapReAlloc(h, HEAP_REALLOC_IN_PLACE_ONLY, p, 100), p); // shrinking stays
    // Growth in place depends on what lies behind the block, so both outcomes are accepted, each
    // with its matching size.
    void* r = HeapReAlloc(h, HEAP_REALLOC_IN_PLACE_ONLY | HEAP_ZERO_MEMORY, p, 1 << 20);
    if (r) {
        EXPECT_EQ(r, p);
        EXPECT_EQ(HeapSize(h, 0, p), std::size_t(1) << 20);
    } else {
        EXPECT_EQ(HeapSize(h, 0, p), 100u);
    }
    EXPECT_STREQ(p, "ici");
    HeapDestroy(h);
}

TEST(Heap, InjectedFailureAnswersNull) {
    HANDLE h = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(h, 0, 10);
    fail_allocation_after(0);
    // The flags 12 include HEAP_GENERATE_EXCEPTIONS (4), yet the failure comes back as null. The
    // old block keeps its size.
    EXPECT_EQ(HeapReAlloc(h, 12, p, 50), nullptr);
    EXPECT_EQ(HeapSize(h, 0, p), 10u);
    fail_allocation_after(0);
    EXPECT_EQ(HeapAlloc(h, 12, 10), nullptr);
    // The injected failure was used up by the call before.
    EXPECT_NE(HeapAlloc(h, 12, 10), nullptr);
    HeapDestroy(h);
}

TEST(Heap, ProcessHeapLastsAndCannotBeDestroyed) {
    HANDLE h = GetProcessHeap();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GetProcessHeap(), h);
    void* p = HeapAlloc(h, 0, 40);
    ASSERT_NE(p, nullptr);
    // Refused, and the heap must remain usable: the block taken before is freed afterwards.
    EXPECT_FALSE(HeapDestroy(h));
    EXPECT_TRUE(HeapFree(h, 0, p));
    EXPECT_EQ(GetProcessHeap(), h);
}

} // namespace
