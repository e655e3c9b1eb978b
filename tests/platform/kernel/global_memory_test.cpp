/*
 * Checks the global memory calls, where a block is named by a handle and its address comes from
 * GlobalLock. The tests follow a block through allocation, locking, resizing and freeing, and
 * compare three views of it: the handle, the address and the flags with the lock count. Moveable
 * and fixed blocks obey different rules, so several tests run or contrast both. The count of live
 * blocks and the injected allocation failure are state shared by the whole process, so counts are
 * compared with a value taken at the start and each armed failure is used up within its test.
 */
#include "layer/arena.h"
#include "win/last_error.h"
#include "win/memory.h"

#include "memory_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace win;

TEST(GlobalMemory, FlagsTheRuntimeUses) {
    // A difference is tested rather than zero, since other code in the process may hold blocks.
    auto live = global_blocks_live();
    // Fixed, moveable, zero-filled, moveable plus zero-filled (66 is 0x42), and shared plus
    // zero-filled.
    for (UINT flags : {0u, 2u, 0x40u, 66u, 0x2040u}) {
        HGLOBAL h = GlobalAlloc(flags, 300);
        ASSERT_NE(h, 0u) << flags;
        char* p = static_cast<char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr) << flags;
        EXPECT_TRUE(below_4gib(p));
        // An address must survive the round trip through an arena slot unchanged.
        EXPECT_EQ(arena::ptr_of(arena::slot_of(p)), p);
        // Holds even for flags 0 and 2, which do not ask for zeroed memory.
        EXPECT_TRUE(all_zero(p, 300)) << flags;
        EXPECT_EQ(GlobalSize(h), 300u);
        EXPECT_EQ(GlobalHandle(p), h) << flags;
        EXPECT_EQ((GlobalFlags(h) & GMEM_SHARE) != 0, (flags & GMEM_SHARE) != 0) << flags;
        EXPECT_EQ(GlobalFree(h), 0u);
    }
    EXPECT_EQ(global_blocks_live(), live);
}

// Follows the lock count up and down, past both of its ends.
TEST(GlobalMemory, MoveableBlocksCountTheirLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), p); // stable while locked
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_NE(GlobalUnlock(h), FALSE); // one lock remains
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalHandle(p), h);
    // An unlikely value, so the next check proves that the call itself sets ERROR_SUCCESS. FALSE
    // alone is ambiguous: it is returned when the last lock goes and also on an error.
    SetLastError(99);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Unlocked, its address is no longer one that GlobalHandle knows.
    EXPECT_EQ(GlobalHandle(p), 0u);
    // One unlock too many is reported and leaves the count at 0 instead of wrapping round.
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    // The count goes past one byte and GlobalFlags caps it.
    for (int i = 0; i < 300; ++i)
        GlobalLock(h);
    // The reported count stops at 255 while the real one is 300. The 299 unlocks below must
    // therefore all find a lock remaining, and the 300th releases the last; a count truly capped
    // at 255 would run out early.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 255u);
    for (int i = 0; i < 299; ++i)
        EXPECT_NE(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalFree(h), 0u);
}

TEST(GlobalMemory, FixedBlocksAnswerAHandleAndKeepNoLockCount) {
    HGLOBAL h = GlobalAlloc(GPTR, 40);
    ASSERT_NE(h, 0u);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalLock(h), p);
    // Two locks leave no trace in the count, so unlocking has nothing to release and answers
    // FALSE.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    // The address of a fixed block is known without a lock.
    EXPECT_EQ(GlobalHandle(p), h);
    GlobalFree(h);
}

// The lookup accepts just the start address of a known block. The cases lie in, beside and far
// from a live block, and some of them point to memory that must not be read to find the answer.
TEST(GlobalMemory, GlobalHandleAnswersNullForEveryOtherPointer) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    char* p = static_cast<char*>(GlobalLock(h));
    // Fixed blocks can be looked up without a lock, so it must be the freeing that makes this
    // address unknown.
    HGLOBAL gone = GlobalAlloc(GMEM_FIXED, 64);
    void* freed = GlobalLock(gone);
    GlobalFree(gone);
    int on_stack = 0;
    auto on_heap = std::make_unique<char[]>(64);
    // Comes from the same arena as global blocks, so lying inside the arena is not enough to be
    // accepted.
    void* arena_block = arena::alloc(64);
    struct Case {
        const char* what;
        const void* p;
    } cases[] = {
        {"null", nullptr},
        {"inside a block", p + 1},
        {"16 bytes into a block", p + 16},
        {"just before a block", p - 1},
        {"a freed block", freed},
        {"the stack", &on_stack},
        {"the C++ heap", on_heap.get()},
        {"an arena block that is no global block", arena_block},
        {"a small integer", reinterpret_cast<const void*>(std::uintptr_t(0x1234))},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GlobalHandle(c.p), 0u) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
    }
    // The refused lookups have not disturbed the real block.
    EXPECT_EQ(GlobalHandle(p), h);
    arena::free(arena_block);
    GlobalFree(h);
}

// Each call has its own failure value: null or 0 from most, GMEM_INVALID_HANDLE from GlobalFlags,
// and the handle itself from GlobalFree, where 0 means success.
TEST(GlobalMemory, InvalidHandlesAreRefusedQuietly) {
    // A handle that once was valid must be refused just like one that never was.
    HGLOBAL freed = GlobalAlloc(GHND, 8);
    GlobalFree(freed);
    for (HGLOBAL h : {HGLOBAL(0), HGLOBAL(0x12345678), freed}) {
        SetLastError(0);
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalUnlock(h), FALSE);
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), 0u);
        EXPECT_EQ(GlobalFree(h), h);
    }
}

TEST(GlobalMemory, FailedReAllocKeepsTheBlockAndItsContents) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    char* p = static_cast<char*>(GlobalLock(h));
    std::strcpy(p, "contenu");
    GlobalUnlock(h);
    // 1 << 40 bytes cannot fit below 4 GiB, so this fails on its size without any injected
    // failure.
    EXPECT_EQ(GlobalReAlloc(h, std::size_t(1) << 40, GMEM_MOVEABLE | GMEM_ZEROINIT), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // 0 lets no allocation pass first: the very next one fails.
    fail_allocation_after(0);
    EXPECT_EQ(GlobalReAlloc(h, 200, GMEM_ZEROINIT), 0u);
    EXPECT_EQ(GlobalSize(h), 64u);
    char* q = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "contenu");
    // One lock from the line above; the failed calls have added none.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    GlobalFree(h);
}

TEST(GlobalMemory, UnlockedMoveableBlockGrowsKeepingContents) {
    HGLOBAL h = GlobalAlloc(GHND, 50);
    char* p = static_cast<char*>(GlobalLock(h));
    std::memset(p, 'x', 50);
    GlobalUnlock(h);
    // Growth may change the address but not the handle, so callers can keep h and must lock again
    // for the address.
    ASSERT_EQ(GlobalReAlloc(h, 200000, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 200000u);
    char* q = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::string(q, 50), std::string(50, 'x'));
    EXPECT_TRUE(all_zero(q + 50, 200000 - 50));
    EXPECT_EQ(GlobalHandle(q), h);
    // Whether the block moves is left open. If it did, the old address must be forgotten.
    if (q != p) {
        EXPECT_EQ(GlobalHandle(p), 0u);
    }
    GlobalFree(h);
}

TEST(GlobalMemory, LockedBlockMovesOnlyWhenAllowed) {
    for (UINT kind : {GMEM_MOVEABLE, GMEM_FIXED}) {
        HGLOBAL h = GlobalAlloc(kind, 64);
        char* p = static_cast<char*>(GlobalLock(h));
        std::strcpy(p, "verrou");
        // 1 for the moveable block and 0 for the fixed one, which keeps no count.
        UINT locks = GlobalFlags(h) & GMEM_LOCKCOUNT;
        // Without GMEM_MOVEABLE the address holds: in place or not at all.
        HGLOBAL r = GlobalReAlloc(h, 100000, GMEM_ZEROINIT);
        // Compares the address with the one before the attempt. The unlock that follows takes this
        // extra lock back, so the count still equals `locks` later on.
        EXPECT_EQ(GlobalLock(h), p) << kind;
        GlobalUnlock(h);
        EXPECT_STREQ(p, "verrou");
        // Either outcome is allowed, but the size must agree with it: grown to 100000 or still 64.
        EXPECT_EQ(GlobalSize(h), r ? 100000u : 64u) << kind;
        // With it the block may move; its lock count stays.
        ASSERT_EQ(GlobalReAlloc(h, 300000, GMEM_MOVEABLE | GMEM_ZEROINIT), h) << kind;
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, locks) << kind;
        char* q = static_cast<char*>(GlobalLock(h));
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(q, "verrou");
        // "verrou" and its terminating zero take 7 bytes; all the rest is zero, old part and new.
        EXPECT_TRUE(all_zero(q + 7, 300000 - 7));
        EXPECT_EQ(GlobalHandle(q), h);
        EXPECT_EQ(GlobalSize(h), 300000u);
        GlobalFree(h);
    }
}

// A moveable block of no bytes is a handle without memory, called discarded. Resizing leads into
// that state and out of it.
TEST(GlobalMemory, DiscardedBlocks) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDED, 0u);
    EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDED, 0u);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    // The memory is zero although GMEM_ZEROINIT was not passed.
    EXPECT_TRUE(all_zero(p, 10));
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), 0u); // locked: cannot discard
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // Discarding gives up the memory but not the handle, which still has to be freed.
    EXPECT_EQ(GlobalFree(h), 0u);
    // A fixed block of no bytes is a real block.
    HGLOBAL f = GlobalAlloc(GMEM_FIXED, 0);
    EXPECT_NE(GlobalLock(f), nullptr);
    GlobalFree(f);
}

TEST(GlobalMemory, ModifyChangesAttributesOnly) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    void* p = GlobalLock(h);
    // With GMEM_MODIFY the size 0 is ignored; without that flag it would ask for the block to be
    // discarded.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE | GMEM_DISCARDABLE), h);
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDABLE, 0u);
    EXPECT_EQ(GlobalLock(h), p);
    // The first lock was taken while the block was fixed and did not count, so the one just above
    // makes 1.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u); // moveable now: locks count
    GlobalFree(h);
}

// An outstanding lock does not hold up the freeing, and the address and handle become unknown
// together.
TEST(GlobalMemory, FreeingALockedBlockFreesIt) {
    auto live = global_blocks_live();
    HGLOBAL h = GlobalAlloc(GHND, 32);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalHandle(p), 0u);
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    EXPECT_EQ(global_blocks_live(), live);
}

TEST(GlobalMemory, InjectedFailureHitsOneAllocation) {
    auto live = global_blocks_live();
    // 1 lets one allocation pass and fails the one after it. The failure is then spent, so c
    // succeeds.
    fail_allocation_after(1);
    HGLOBAL a = GlobalAlloc(GHND, 8);
    HGLOBAL b = GlobalAlloc(GHND, 8);
    HGLOBAL c = GlobalAlloc(GHND, 8);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_NE(c, 0u);
    GlobalFree(a);
    GlobalFree(c);
    EXPECT_EQ(global_blocks_live(), live);
}

} // namespace
