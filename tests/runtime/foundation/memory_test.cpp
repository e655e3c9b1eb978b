// Global-memory blocks, reserves, block pools, the size-class heap and the
// memory-zone settings.
#include "foundation/memory.h"

#include "win/memory.h"
#include "layer/drive_map.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qx;

bool all_zero(const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// Blocks are handed back and resized from their data pointer alone, without a handle. The count of
// live blocks is compared at each stage, so a resize that allocated a new block and forgot the old
// one would show.
TEST(GlobalBlocks, AllocateFreeAndResizeFromThePointer) {
    const std::size_t live = win::global_blocks_live();
    auto* p = static_cast<char*>(MEM_pAlloue(100, gmem::MoveableZero));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_zero(p, 100));
    // Four bytes, to take the terminating zero along with the three letters.
    std::memcpy(p, "abc", 4);
    auto* q = static_cast<char*>(MEM_pRealloue(p, 70000, gmem::MoveableZero));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "abc");
    // Growing with the zero flag must clear the added part too, here bytes 100 to 69999.
    EXPECT_TRUE(all_zero(q + 100, 70000 - 100));
    EXPECT_EQ(win::global_blocks_live(), live + 1);
    // Pointers that are no block are ignored, by free and by resize.
    int local = 0;
    MEM_Libere(&local);
    // One byte past the start of a live block is not its pointer: the call must leave the block
    // alone, which the live count below confirms.
    MEM_Libere(q + 1);
    MEM_Libere(nullptr);
    EXPECT_EQ(MEM_pRealloue(&local, 10, 0), nullptr);
    EXPECT_EQ(win::global_blocks_live(), live + 1);
    // A failed resize keeps the old block.
    win::fail_allocation_after(0);
    EXPECT_EQ(MEM_pRealloue(q, 200000, gmem::Moveable), nullptr);
    win::fail_allocation_after(-1);
    EXPECT_STREQ(q, "abc");
    MEM_Libere(q);
    EXPECT_EQ(win::global_blocks_live(), live);
    // A fixed block is freed as well.
    void* f = MEM_pAlloue(10, gmem::FixedZero);
    ASSERT_NE(f, nullptr);
    MEM_Libere(f);
    EXPECT_EQ(win::global_blocks_live(), live);
}

// A reserve gives out pieces that are freed together, back to the last mark. Pieces up to 1000
// bytes are cut from its current block, larger ones get a global block of their own, and both
// kinds go when the mark is released.
TEST(Reserve, SmallPiecesAreCarvedBigOnesAreBlocksFreedAtTheMark) {
    const std::size_t live = win::global_blocks_live();
    MEMRESERVE* r = MEM_pCreeReserve(nullptr, 0);
    ASSERT_NE(r, nullptr);
    // Asking for size 0 gives the default of 5000 bytes, of which 12 are in use before any piece
    // is taken.
    EXPECT_EQ(MEM_EtatReserve(r).capacity, 5000);
    EXPECT_EQ(MEM_EtatReserve(r).used, 12);
    ASSERT_EQ(MEM_pPoseMarque(r), r);
    const std::uint16_t used_at_mark = MEM_EtatReserve(r).used;

    auto* small = static_cast<unsigned char*>(MEM_pAlloueReserve(&r, 1000));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(all_zero(small, 1000));
    EXPECT_EQ(win::global_blocks_live(), live + 1); // carved: no new block
    // Dirties the piece so that the zero check after the release means something: without this,
    // room given out again uncleared could still look zeroed.
    std::memset(small, 0xAB, 1000);

    // One byte over the limit of 1000, and the live count goes from one block to two.
    auto* big = static_cast<unsigned char*>(MEM_pAlloueReserve(&r, 1001));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(all_zero(big, 1001));
    EXPECT_EQ(win::global_blocks_live(), live + 2); // a block of its own
    // A piece this large is refused with null, and the reserve stays usable.
    EXPECT_EQ(MEM_pAlloueReserve(&r, 65520), nullptr);

    EXPECT_EQ(MEM_pLibereJusquMarque(r), r);
    EXPECT_EQ(win::global_blocks_live(), live + 1);
    // The count may fall below the value read just after the mark, hence at most and not equal.
    EXPECT_LE(MEM_EtatReserve(r).used, used_at_mark);
    EXPECT_EQ(MEM_EtatReserve(r).last_mark, 0);
    // The room is given out again, zero-filled.
    auto* again = static_cast<unsigned char*>(MEM_pAlloueReserve(&r, 1000));
    ASSERT_NE(again, nullptr);
    // An address no higher than the first piece's shows that the released room is used again and
    // not the room after it.
    EXPECT_LE(again, small);
    EXPECT_TRUE(all_zero(again, 1000));
    MEM_pLibereReserve(r);
    EXPECT_EQ(win::global_blocks_live(), live);
}

TEST(Reserve, GrowsByChainingAndShrinksBackToTheMark) {
    const std::size_t live = win::global_blocks_live();
    MEMRESERVE* r = MEM_pCreeReserve(nullptr, 0);
    MEM_pPoseMarque(r);
    void* first = MEM_pAlloueReserve(&r, 100);
    MEM_pPoseMarque(r);
    for (int i = 0; i < 30; ++i) // 30 000 bytes: past 5000, then past 10000
        ASSERT_NE(MEM_pAlloueReserve(&r, 1000), nullptr);
    ASSERT_NE(MEM_pAlloueReserve(&r, 20000), nullptr); // a big piece in the newest block
    // The first block holds 5000 bytes and later ones 10000, so three hold at most 25000, too few
    // for 30 pieces of 1000: there must be at least four. The 20000-byte piece adds a global block
    // of its own, which makes the live count exceed four.
    EXPECT_GE(MEM_EtatReserve(r).blocks, 4);
    EXPECT_EQ(MEM_EtatReserve(r).capacity, 10000);
    EXPECT_GT(win::global_blocks_live(), live + 4);

    // Releases to the inner mark: the chained blocks and the big piece go together, and the first
    // block stays with the outer mark and the 100-byte piece.
    MEM_pLibereJusquMarque(r);
    EXPECT_EQ(MEM_EtatReserve(r).blocks, 1);
    EXPECT_EQ(win::global_blocks_live(), live + 1);
    // The first piece, before the inner mark, is still there.
    std::memset(first, 1, 100);
    MEM_pLibereJusquMarque(r);
    EXPECT_EQ(MEM_EtatReserve(r).last_mark, 0);
    EXPECT_LE(MEM_EtatReserve(r).used, 16);
    // Without any mark, a release empties the reserve.
    MEM_pAlloueReserve(&r, 2000);
    MEM_pLibereJusquMarque(r);
    EXPECT_EQ(win::global_blocks_live(), live + 1);
    MEM_pLibereReserve(r);
    EXPECT_EQ(win::global_blocks_live(), live);
}

// Five marks are set and none released. Freeing the reserve has to find the pieces under each of
// them, the carved ones of 90 bytes and the separate ones of 3000.
TEST(Reserve, WholeReleaseFreesEveryMarkAndBlock) {
    const std::size_t live = win::global_blocks_live();
    MEMRESERVE* r = MEM_pCreeReserve(nullptr, 100);
    for (int depth = 0; depth < 5; ++depth) {
        MEM_pPoseMarque(r);
        MEM_pAlloueReserve(&r, 3000);
        MEM_pAlloueReserve(&r, 90);
    }
    MEM_pLibereReserve(r);
    EXPECT_EQ(win::global_blocks_live(), live);
}

TEST(Pool, BlockSizeAndChunkRules) {
    // Blocks are at least 4 bytes, so size 1 in a chunk of 100 gives 25. A chunk holds whole
    // blocks, 10 / 4 = 2, and at least one, as with blocks of 10 in a chunk of 3. Chunks stop at
    // 65500 bytes: 70000 asked for with blocks of 8 gives 65500 / 8 = 8187.
    struct Case {
        std::uint32_t block, chunk;
        std::uint16_t capacity;
    } cases[] = {{1, 100, 25}, {4, 10, 2}, {10, 3, 1}, {8, 70000, 8187}, {100, 1000, 10}};
    for (const auto& c : cases) {
        MEMPOOL* p = MEM_pCreePool(c.block, c.chunk, 2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(MEM_nCapaciteChunkPool(p, 0), c.capacity) << c.block << " " << c.chunk;
        MEM_vLiberePool(p);
    }
    // One byte above the chunk limit: not even a single block would fit, so no pool is made.
    EXPECT_EQ(MEM_pCreePool(65501, 65501, 2), nullptr);
}

TEST(Pool, ReusesFreedBlocksAndFreesEmptiedChunks) {
    const std::size_t live = win::global_blocks_live();
    MEMPOOL* p = MEM_pCreePool(16, 64, 2); // 4 blocks per chunk
    std::vector<void*> b;
    for (int i = 0; i < 4; ++i)
        b.push_back(MEM_pAllouePool(p));
    // Handed out in address order.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(static_cast<char*>(b[i]) - static_cast<char*>(b[i - 1]), 16);
    MEM_vLibereBlocPool(p, b[1]);
    // A freed block is handed out again before the pool thinks of growing, so the count of chunks
    // does not rise.
    EXPECT_EQ(MEM_pAllouePool(p), b[1]);
    // Full: the next chunk holds growth x capacity = 8 blocks.
    void* fifth = MEM_pAllouePool(p);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(MEM_nChunksPool(p), 2);
    EXPECT_EQ(MEM_nCapaciteChunkPool(p, 1), 8);
    EXPECT_EQ(MEM_nTotalPool(p), 5u);
    MEM_vLibereBlocPool(p, fifth);
    EXPECT_EQ(MEM_nChunksPool(p), 1);
    // The first chunk stays, even empty.
    for (void* x : b)
        MEM_vLibereBlocPool(p, x);
    EXPECT_EQ(MEM_nTotalPool(p), 0u);
    EXPECT_EQ(MEM_nChunksPool(p), 1);
    // Addresses that are no block of the pool are ignored.
    int local;
    MEM_vLibereBlocPool(p, &local);
    // Inside the chunk but not on a block boundary. Taking it for a block would put a misaligned
    // address in circulation.
    MEM_vLibereBlocPool(p, static_cast<char*>(b[0]) + 1);
    EXPECT_EQ(MEM_nTotalPool(p), 0u);
    MEM_vLiberePool(p);
    EXPECT_EQ(win::global_blocks_live(), live);
}

TEST(Pool, GrowthInBytesAndEmptying) {
    const std::size_t live = win::global_blocks_live();
    // The growth argument has two meanings: up to 100 it multiplies the chunk size, above that it
    // is a size in bytes. Here 300 bytes of 10-byte blocks give 30 in the second chunk.
    MEMPOOL* p = MEM_pCreePool(10, 10, 300); // growth above 100: 300 bytes
    MEM_pAllouePool(p);
    MEM_pAllouePool(p);
    EXPECT_EQ(MEM_nCapaciteChunkPool(p, 1), 30);
    MEMPOOL* q = MEM_pCreePool(1000, 65000, 100); // 100 x 65000 capped at 65500
    // The first chunk holds 65 blocks, so the 66th opens the second. 100 x 65000 is far over the
    // limit, and 65500 / 1000 gives 65 again.
    for (int i = 0; i < 66; ++i)
        MEM_pAllouePool(q);
    EXPECT_EQ(MEM_nCapaciteChunkPool(q, 1), 65);
    // Emptying keeps one chunk, so the pool can be used again straight away; blocks given out
    // earlier are no longer valid.
    MEM_vVidePool(q);
    EXPECT_EQ(MEM_nChunksPool(q), 1);
    EXPECT_EQ(MEM_nTotalPool(q), 0u);
    void* again = MEM_pAllouePool(q);
    EXPECT_NE(again, nullptr);
    MEM_vLiberePool(p);
    MEM_vLiberePool(q);
    EXPECT_EQ(win::global_blocks_live(), live);
}

TEST(Heap, CapacitiesOfTheDefaultClasses) {
    MEMTAS* h = MEM_pCreeTas(2000, 2, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    struct Case {
        std::uint32_t size;
        std::uint8_t kind;
        // Sizes are rounded up to their class. The step is 4 bytes up to 256, then 16 up to 1312,
        // then 256 up to 15136: 257 becomes 272 and 1313 becomes 1568. From 15137 a block is of
        // kind 2, outside the classes, and has exactly the size asked for.
        std::uint16_t capacity;
    } cases[] = {{1, 0, 4},         {4, 0, 4},        {5, 0, 8},       {256, 0, 256},
                 {257, 0, 272},     {1312, 0, 1312},  {1313, 0, 1568}, {15136, 0, 15136},
                 {15137, 2, 15137}, {40000, 2, 40000}};
    for (const auto& c : cases) {
        void* a = MEM_pAlloueTas(h, c.size);
        ASSERT_NE(a, nullptr) << c.size;
        EXPECT_EQ(MEM_nGenreBlocTas(a), c.kind) << c.size;
        EXPECT_EQ(MEM_nCapaciteBlocTas(a), c.capacity) << c.size;
        // Writes the whole requested size, so a block smaller than it claims would damage its
        // neighbours before the release.
        std::memset(a, 0x5A, c.size);
        MEM_vLibereTas(h, a);
        EXPECT_EQ(MEM_nVivantsTas(h), 0) << c.size;
    }
    // Size 0 and a null heap are both answered with null.
    EXPECT_EQ(MEM_pAlloueTas(h, 0), nullptr);
    EXPECT_EQ(MEM_pAlloueTas(nullptr, 10), nullptr);
    MEM_vDetruitTas(h);
}

TEST(Heap, StringHeapClassesAndReallocation) {
    const std::size_t live = win::global_blocks_live();
    // Three ranges of classes, each a count and a step: 13 x 20 reaches 260, 8 x 100 more reaches
    // 1060, 5 x 1000 more reaches 6060. So 261 is rounded to 360, 1061 to 2060, and 6061 is past
    // the last class and gets its exact size.
    const std::uint16_t counts[3] = {13, 8, 5}, steps[3] = {20, 100, 1000};
    MEMTAS* h = MEM_pCreeTas(2000, 2, counts, steps);
    struct Case {
        std::uint32_t size;
        std::uint8_t kind;
        std::uint16_t capacity;
    } cases[] = {{260, 0, 260},   {261, 0, 360},   {1060, 0, 1060},
                 {1061, 0, 2060}, {6060, 0, 6060}, {6061, 2, 6061}};
    std::vector<void*> kept;
    for (const auto& c : cases) {
        void* a = MEM_pAlloueTas(h, c.size);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(MEM_nGenreBlocTas(a), c.kind) << c.size;
        EXPECT_EQ(MEM_nCapaciteBlocTas(a), c.capacity) << c.size;
        kept.push_back(a);
    }
    // Counts the pools in use plus the blocks outside the classes, not the allocations: five
    // classes and one large block make six.
    EXPECT_EQ(MEM_nVivantsTas(h), 6);
    // Two blocks of one bucket share its pool.
    void* twin = MEM_pAlloueTas(h, 250);
    EXPECT_EQ(MEM_nVivantsTas(h), 6);
    auto* text = static_cast<char*>(MEM_pAlloueTas(h, 10));
    std::memcpy(text, "0123456789", 10);
    // The text leaves the 20-byte class for the one of 1060 + 4 x 1000 = 5060, so it moves to
    // another pool. Its ten bytes must move with it, and the old pointer is dead afterwards.
    auto* grown = static_cast<char*>(MEM_pRealloueTas(h, text, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
    EXPECT_EQ(MEM_nCapaciteBlocTas(grown), 5060);
    MEM_vLibereTas(h, grown);
    MEM_vLibereTas(h, twin);
    for (void* a : kept)
        MEM_vLibereTas(h, a);
    EXPECT_EQ(MEM_nVivantsTas(h), 0);
    MEM_vDetruitTas(h);
    EXPECT_EQ(win::global_blocks_live(), live);
}

TEST(Heap, EmptyingFreesEveryBucketPool) {
    const std::size_t live = win::global_blocks_live();
    MEMTAS* h = MEM_pCreeTas(500, 2, nullptr, nullptr);
    // Sizes 1, 38, 75 and so on up to 2998 fall into many classes. The pointers are dropped on
    // purpose, as emptying must free the blocks without them.
    for (std::uint32_t s = 1; s < 3000; s += 37)
        MEM_pAlloueTas(h, s);
    MEM_vVideTas(h);
    EXPECT_EQ(MEM_nVivantsTas(h), 0);
    // What remains is the heap's own block, which goes when the heap is destroyed.
    EXPECT_EQ(win::global_blocks_live(), live + 1);
    MEM_vDetruitTas(h);
    EXPECT_EQ(win::global_blocks_live(), live);
}

class ZoneSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it has to be a writable copy and not a
        // pointer to the literal.
        char dir[] = "/tmp/qx-zones-XXXXXX";
        dir_ = mkdtemp(dir);
        win::set_data_directory(dir_);
    }
    void TearDown() override {
        win::set_data_directory("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string dir_;
};

TEST_F(ZoneSettings, KeysOfTheProfileWithTheirDefaults) {
    // A null value deletes the key, so the first case reads an absent one. Zero and texts that do
    // not begin with a digit fall back to 128 and 64 as well. A value too large for 16 bits is
    // held at 65535 and does not wrap.
    struct Case {
        const char* bloc;
        const char* realloc;
        std::uint16_t max_blocks, max_realloc;
    } cases[] = {{nullptr, nullptr, 128, 64}, {"0", "0", 128, 64}, {"abc", "x1", 128, 64},
                 {"300", "12", 300, 12},      {"", "", 128, 64},   {"99999999", "7", 65535, 7}};
    for (const auto& c : cases) {
        win::WritePrivateProfileStringA("Quilex55", "ZONEMAXBLOC", c.bloc, "Quilex.ini");
        win::WritePrivateProfileStringA("Quilex55", "ZONEMAXREALLOC", c.realloc, "Quilex.ini");
        EXPECT_EQ(MEM_bLitReglagesZones(), win::TRUE);
        EXPECT_EQ(MEM_ReglagesZones().max_blocks, c.max_blocks) << (c.bloc ? c.bloc : "absent");
        EXPECT_EQ(MEM_ReglagesZones().max_realloc, c.max_realloc)
            << (c.realloc ? c.realloc : "absent");
        // The block size does not depend on either key, so it is the same in each case.
        EXPECT_EQ(MEM_ReglagesZones().block_size, 64016u);
    }
}

} // namespace
