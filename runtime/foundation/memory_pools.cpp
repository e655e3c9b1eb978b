// The memory reserve, fixed-size block pools and the size-class heap, all
// over global-memory blocks. Links between blocks are 32-bit slots of the low
// arena (layer/arena.h), where every global block lives.
#include "layer/bytes.h"
#include "foundation/memory.h"

#include "layer/arena.h"

#include <cstring>

namespace qx {

namespace {

using bytes::get_u16;
using bytes::get_u32;
using bytes::put_u16;
using bytes::put_u32;

// Three allocators carve pieces out of global blocks obtained from MEM_pAlloue and keep their
// bookkeeping in headers at the start of those blocks. The reserve stacks pieces in a chain of
// blocks and gives them back in bulk, down to a mark. A pool hands out blocks of one size from a
// chain of chunks and takes them back singly. The heap sends a size below its end to the pool of a
// bucket and a larger one to a global block of its own. Links are slots in which 0 means none, so
// slot and at_slot convert on each store and follow.
std::uint32_t slot(const void* p) {
    return win::arena::slot_of(p);
}
std::uint8_t* at_slot(std::uint32_t s) {
    return static_cast<std::uint8_t*>(win::arena::ptr_of(s));
}

} // namespace

// ---- Memory reserve ------------------------------------------------------------
//
// Block: {u32 previous block, u16 used, u16 capacity, u16 last mark, u16
// big-piece chain}, then pieces, mark records {u16 last mark, u16 chain} and
// big-piece records {u32 separate block, u16 previous record}. The handle the
// caller holds names the newest block of the chain, so it stays valid while
// the chain grows and shrinks. Pieces start on 8-byte boundaries.

struct MEMRESERVE {
    // Newest block of the chain. Growth and release replace this pointer, so code holding a block
    // address must read it again after either.
    std::uint8_t* top;
};

namespace {

constexpr std::uint16_t kEnteteReserve = 12;
constexpr std::uint32_t kCapaciteReserve = 5000, kCroissanceReserve = 10000, kGrandePiece = 1000;
enum : std::size_t { Previous = 0, Used = 4, Capacity = 6, LastMark = 8, BigChain = 10 };

std::uint8_t* new_reserve_block(std::uint8_t* previous, std::uint32_t capacity) {
    if (capacity == 0) capacity = kCapaciteReserve;
    if (capacity > kTailleMaxTable) capacity = kTailleMaxTable;
    // At least one 8-byte piece area must follow the header: the first piece goes at offset 16,
    // the header size 12 rounded up, and 20 bytes leave 4 there.
    if (capacity < kEnteteReserve + 8) capacity = kEnteteReserve + 8;
    auto* b = static_cast<std::uint8_t*>(MEM_pAlloue(capacity, gmem::Moveable));
    if (!b) return nullptr;
    put_u32(b, Previous, previous ? slot(previous) : 0);
    put_u16(b, Used, kEnteteReserve);
    put_u16(b, Capacity, static_cast<std::uint16_t>(capacity));
    put_u16(b, LastMark, 0);
    put_u16(b, BigChain, 0);
    return b;
}

// Rounds up to a multiple of 8: 12 gives 16, 16 stays 16, 26 gives 32.
std::uint16_t aligned(std::uint16_t offset) {
    return static_cast<std::uint16_t>((offset + 7u) & ~7u);
}

// Room for `need` bytes at an 8-byte boundary of the newest block, chaining
// a new block when it lacks it; the offset, or 0.
std::uint16_t room(MEMRESERVE* r, std::uint16_t need) {
    std::uint16_t at = aligned(get_u16(r->top, Used));
    // A piece is never split over two blocks. With Used 4700 and Capacity 5000, 600 bytes would
    // end at 4704 + 600 = 5304, so a new block is chained, the old tail stays unused and the
    // offset becomes 16. Used is not moved here: the caller does it once its piece is in place.
    if (at + need > get_u16(r->top, Capacity)) {
        if (!MEM_pAgranditReserve(r, kCroissanceReserve)) return 0;
        at = aligned(get_u16(r->top, Used));
    }
    return at;
}

// Walks the records of this block back to the last mark, where MEM_pPoseMarque started the chain
// again from 0. The records lie inside the block, so this has to run before the block itself is
// freed.
void free_big_pieces(std::uint8_t* b) {
    for (std::uint16_t rec = get_u16(b, BigChain); rec; rec = get_u16(b, rec + 4u))
        MEM_Libere(at_slot(get_u32(b, rec)));
    put_u16(b, BigChain, 0);
}

} // namespace

// Given an existing reserve, chains a block to it and returns the same handle. A null answer then
// means the growth failed, and the existing reserve is unchanged.
MEMRESERVE* MEM_pCreeReserve(MEMRESERVE* previous, std::uint32_t capacity) {
    if (previous) return MEM_pAgranditReserve(previous, capacity);
    std::uint8_t* b = new_reserve_block(nullptr, capacity);
    return b ? new MEMRESERVE{b} : nullptr;
}

MEMRESERVE* MEM_pAgranditReserve(MEMRESERVE* reserve, std::uint32_t capacity) {
    // The old top is stored as the new block's predecessor before top moves, so a failed
    // allocation leaves the chain as it was.
    std::uint8_t* b = reserve ? new_reserve_block(reserve->top, capacity) : nullptr;
    if (!b) return nullptr;
    reserve->top = b;
    return reserve;
}

// Returns zeroed memory that is not freed singly: it lives until a release passes its mark or the
// whole reserve goes. Up to 1000 bytes sit in the block itself; a larger piece gets a global block
// and leaves only a 6-byte record here.
void* MEM_pAlloueReserve(MEMRESERVE** reserve, std::uint32_t size) {
    if (!reserve || !*reserve || size >= kTailleMaxTable) return nullptr;
    MEMRESERVE* r = *reserve;
    const bool big = size > kGrandePiece;
    const std::uint16_t at = room(r, static_cast<std::uint16_t>(big ? 6 : size));
    if (!at) return nullptr;
    // Read after room, which may have put a new block on top.
    std::uint8_t* b = r->top;
    if (!big) {
        put_u16(b, Used, static_cast<std::uint16_t>(at + size));
        std::memset(b + at, 0, size);
        return b + at;
    }
    void* piece = MEM_pAlloue(size, gmem::MoveableZero);
    if (!piece) return nullptr;
    // The record is linked only once the piece exists. If its allocation failed, Used has not
    // moved and the next piece takes the same offset.
    put_u32(b, at, slot(piece));
    put_u16(b, at + 4u, get_u16(b, BigChain));
    put_u16(b, BigChain, at);
    put_u16(b, Used, static_cast<std::uint16_t>(at + 6));
    return piece;
}

// Saves the current mark and big-piece chain in a record, then starts an empty chain, so that a
// release frees just the big pieces added since. With Used at 26 the record goes at 32 and Used
// becomes 36. If the block is full, the mark opens a new block.
MEMRESERVE* MEM_pPoseMarque(MEMRESERVE* reserve) {
    if (!reserve) return nullptr;
    const std::uint16_t at = room(reserve, 4);
    if (!at) return nullptr;
    std::uint8_t* b = reserve->top;
    put_u16(b, at, get_u16(b, LastMark));
    put_u16(b, at + 2u, get_u16(b, BigChain));
    put_u16(b, LastMark, at);
    put_u16(b, BigChain, 0);
    put_u16(b, Used, static_cast<std::uint16_t>(at + 4));
    return reserve;
}

MEMRESERVE* MEM_pLibereGrandsBlocs(MEMRESERVE* reserve) {
    std::uint8_t* b = reserve->top;
    free_big_pieces(b);
    const std::uint32_t previous = get_u32(b, Previous);
    // A block holding a mark stays, since older pieces may lie below that mark, and so does the
    // first block of the chain. Otherwise top steps back to the previous block.
    if (get_u16(b, LastMark) == 0 && previous) {
        MEM_Libere(b);
        reserve->top = at_slot(previous);
    }
    return reserve;
}

// Undoes what was added since the newest mark and consumes that mark, so marks nest: each call
// goes back one level.
MEMRESERVE* MEM_pLibereJusquMarque(MEMRESERVE* reserve) {
    if (!reserve) return nullptr;
    // Whole blocks above the mark go first. The test matches the one in MEM_pLibereGrandsBlocs, so
    // each round removes one block and the loop ends on a marked block or on the first.
    while (get_u16(reserve->top, LastMark) == 0 && get_u32(reserve->top, Previous))
        MEM_pLibereGrandsBlocs(reserve);
    std::uint8_t* b = reserve->top;
    free_big_pieces(b);
    const std::uint16_t mark = get_u16(b, LastMark);
    if (mark == 0) {
        // No mark anywhere in the chain: the reserve is emptied.
        put_u16(b, Used, kEnteteReserve);
        return reserve;
    }
    // Used returns to the offset of the mark record itself, so its 4 bytes are reused too. The
    // record still holds the older mark and the older big-piece chain, which become current again.
    put_u16(b, Used, mark);
    put_u16(b, LastMark, get_u16(b, mark));
    put_u16(b, BigChain, get_u16(b, mark + 2u));
    return reserve;
}

void MEM_pLibereReserve(MEMRESERVE* reserve) {
    if (!reserve) return;
    // Each round consumes a mark or drops blocks, until only the first block is left without
    // marks. Its own big pieces are freed next, then the block, then the handle.
    while (get_u16(reserve->top, LastMark) || get_u32(reserve->top, Previous))
        MEM_pLibereJusquMarque(reserve);
    free_big_pieces(reserve->top);
    MEM_Libere(reserve->top);
    delete reserve;
}

// The first four values describe the newest block only; blocks counts the whole chain. A null
// reserve gives all zeros.
ETATRESERVE MEM_EtatReserve(const MEMRESERVE* reserve) {
    ETATRESERVE e{};
    if (!reserve) return e;
    const std::uint8_t* b = reserve->top;
    e.used = get_u16(b, Used);
    e.capacity = get_u16(b, Capacity);
    e.last_mark = get_u16(b, LastMark);
    e.big_chain = get_u16(b, BigChain);
    for (std::uint32_t s = slot(b); s; s = get_u32(at_slot(s), Previous))
        ++e.blocks;
    return e;
}

// ---- Fixed-size block pools -------------------------------------------------------
//
// Chunk: {u32 next chunk, u16 growth, u16 block size, u16 used, u16 capacity,
// u32 free list, u32 end}, then the blocks. A free block holds the next free
// block in its first 4 bytes.

namespace {

constexpr std::uint32_t kEnteteChunk = 20, kTailleMaxChunk = 65500;
enum : std::size_t {
    Next = 0,
    Growth = 4,
    BlockSize = 6,
    ChunkUsed = 8,
    ChunkCapacity = 10,
    FreeList = 12,
    End = 16
};

std::uint8_t* chunk_of(MEMPOOL* pool) {
    return reinterpret_cast<std::uint8_t*>(pool);
}
const std::uint8_t* chunk_of(const MEMPOOL* pool) {
    return reinterpret_cast<const std::uint8_t*>(pool);
}
// A slot of 0 ends the chain and must not go through at_slot.
std::uint8_t* next_chunk(const std::uint8_t* c) {
    const std::uint32_t s = get_u32(c, Next);
    return s ? at_slot(s) : nullptr;
}

} // namespace

MEMPOOL* MEM_pAlloueChunkPool(std::uint32_t block_size, std::uint32_t chunk_bytes,
                              std::uint16_t growth) {
    if (block_size == 0 || block_size > kTailleMaxChunk) return nullptr;
    if (chunk_bytes > kTailleMaxChunk) chunk_bytes = kTailleMaxChunk;
    // Trims the size to whole blocks, with at least one: 1000 bytes for blocks of 48 become 960,
    // which is 20 blocks.
    chunk_bytes -= chunk_bytes % block_size;
    if (chunk_bytes < block_size) chunk_bytes = block_size;
    auto* c = static_cast<std::uint8_t*>(MEM_pAlloue(kEnteteChunk + chunk_bytes, gmem::Moveable));
    if (!c) return nullptr;
    put_u32(c, Next, 0);
    put_u16(c, Growth, growth);
    put_u16(c, BlockSize, static_cast<std::uint16_t>(block_size));
    put_u16(c, ChunkUsed, 0);
    put_u16(c, ChunkCapacity, static_cast<std::uint16_t>(chunk_bytes / block_size));
    put_u32(c, FreeList, 0);
    // End is the first address past the blocks. MEM_vLibereBlocPool uses it to find the chunk an
    // address belongs to.
    put_u32(c, End, slot(c + kEnteteChunk + chunk_bytes));
    // The pool handle is the address of its first chunk, which therefore has to stay in place as
    // long as the pool lives.
    return reinterpret_cast<MEMPOOL*>(c);
}

MEMPOOL* MEM_pCreePool(std::uint32_t block_size, std::uint32_t chunk_bytes, std::uint16_t growth) {
    // A free block stores a 4-byte link in itself, so no block may be smaller than that.
    if (block_size < 4) block_size = 4;
    if (block_size > kTailleMaxChunk) return nullptr;
    if (chunk_bytes < block_size) chunk_bytes = block_size;
    return MEM_pAlloueChunkPool(block_size, chunk_bytes, growth);
}

// Takes a block from the first chunk with room and adds a chunk when all are full. The contents
// are not cleared: a reused block still starts with its old free-list link.
void* MEM_pAllouePool(MEMPOOL* pool) {
    if (!pool) return nullptr;
    std::uint8_t* c = chunk_of(pool);
    std::uint8_t* last = c;
    for (; c; last = c, c = next_chunk(c))
        if (get_u16(c, ChunkUsed) < get_u16(c, ChunkCapacity)) break;
    if (!c) {
        const std::uint32_t size = get_u16(last, BlockSize);
        const std::uint16_t growth = get_u16(last, Growth);
        std::uint32_t bytes = growth;
        // Growth up to 100 is a multiple of the last chunk's capacity, above that a byte count.
        // Growth 2 after a chunk of 20 blocks of 48 asks for 1920 bytes, so 40 blocks; growth 0
        // ends up as a chunk of one block.
        if (growth <= 100) {
            bytes = growth * size * get_u16(last, ChunkCapacity);
            if (bytes > 65535) bytes = 65535;
        }
        MEMPOOL* added = MEM_pAlloueChunkPool(size, bytes, growth);
        if (!added) return nullptr;
        c = chunk_of(added);
        put_u32(last, Next, slot(c));
    }
    std::uint8_t* block;
    // Freed blocks are reused before new ones are cut. An empty free list means that every block
    // cut so far is in use, so ChunkUsed is also the index of the first block never handed out.
    if (const std::uint32_t free = get_u32(c, FreeList)) {
        block = at_slot(free);
        put_u32(c, FreeList, get_u32(block, 0));
    } else {
        block = c + kEnteteChunk + std::size_t(get_u16(c, ChunkUsed)) * get_u16(c, BlockSize);
    }
    put_u16(c, ChunkUsed, static_cast<std::uint16_t>(get_u16(c, ChunkUsed) + 1));
    return block;
}

void MEM_vLibereBlocPool(MEMPOOL* pool, void* block) {
    if (!pool || !block) return;
    auto* p = static_cast<std::uint8_t*>(block);
    std::uint8_t* previous = nullptr;
    for (std::uint8_t* c = chunk_of(pool); c; previous = c, c = next_chunk(c)) {
        std::uint8_t* start = c + kEnteteChunk;
        // Not in this chunk: try the next. An address found in no chunk is ignored.
        if (p < start || p >= at_slot(get_u32(c, End))) continue;
        // An address inside a block but not at its start names no block.
        if (std::size_t(p - start) % get_u16(c, BlockSize) != 0 || get_u16(c, ChunkUsed) == 0)
            return;
        put_u32(p, 0, get_u32(c, FreeList));
        put_u32(c, FreeList, slot(p));
        const std::uint16_t used = static_cast<std::uint16_t>(get_u16(c, ChunkUsed) - 1);
        put_u16(c, ChunkUsed, used);
        // An emptied chunk is unlinked and freed, except the first, whose address is the pool
        // handle.
        if (used == 0 && previous) {
            put_u32(previous, Next, get_u32(c, Next));
            MEM_Libere(c);
        }
        return;
    }
}

std::uint32_t MEM_nTotalPool(const MEMPOOL* pool) {
    std::uint32_t n = 0;
    for (const std::uint8_t* c = chunk_of(pool); c; c = next_chunk(c))
        n += get_u16(c, ChunkUsed);
    return n;
}

// Returns the pool to one empty chunk, which makes all block addresses handed out before invalid.
// Used and the free list must be reset together, because an empty list makes ChunkUsed the index
// of the next block to cut.
void MEM_vVidePool(MEMPOOL* pool) {
    if (!pool) return;
    std::uint8_t* first = chunk_of(pool);
    for (std::uint8_t* c = next_chunk(first); c;) {
        // Read before the chunk that holds the link is freed.
        std::uint8_t* next = next_chunk(c);
        MEM_Libere(c);
        c = next;
    }
    put_u32(first, Next, 0);
    put_u16(first, ChunkUsed, 0);
    put_u32(first, FreeList, 0);
}

void MEM_vLiberePool(MEMPOOL* pool) {
    for (std::uint8_t* c = chunk_of(pool); c;) {
        std::uint8_t* next = next_chunk(c);
        MEM_Libere(c);
        c = next;
    }
}

int MEM_nChunksPool(const MEMPOOL* pool) {
    int n = 0;
    for (const std::uint8_t* c = chunk_of(pool); c; c = next_chunk(c))
        ++n;
    return n;
}

// Index 0 is the first chunk; an index past the last gives 0.
std::uint16_t MEM_nCapaciteChunkPool(const MEMPOOL* pool, int i) {
    const std::uint8_t* c = chunk_of(pool);
    for (; c && i > 0; --i)
        c = next_chunk(c);
    return c ? get_u16(c, ChunkCapacity) : 0;
}

// ---- Size-class heap ----------------------------------------------------------------
//
// Header: u16 chunk bytes, growth, live count, bucket count, end; three u16
// class starts, three steps, three first buckets; then one u32 pool per
// bucket. Each block carries {u8 kind, u16 capacity} before its address.

namespace {

enum : std::size_t {
    ChunkBytes = 0,
    HeapGrowth = 2,
    Live = 4,
    Buckets = 6,
    HeapEnd = 8,
    Starts = 10,
    Steps = 16,
    Firsts = 22,
    Pools = 28
};
// Kind byte in front of a block: cut from a bucket's pool, or a global block of its own.
constexpr std::uint8_t kBlocPool = 0, kBlocGlobal = 2;

std::uint8_t* heap_of(MEMTAS* h) {
    return reinterpret_cast<std::uint8_t*>(h);
}
const std::uint8_t* heap_of(const MEMTAS* h) {
    return reinterpret_cast<const std::uint8_t*>(h);
}

// The class (0-2) of a size, or 3 past the end.
int class_of(const std::uint8_t* h, std::uint32_t size) {
    // A class ends where the next starts. With the default tables the starts are 1, 257 and 1313
    // and the end is 15137, so 256 is class 0 and 257 class 1.
    for (int c = 1; c < 3; ++c)
        if (size < get_u16(h, Starts + 2u * c)) return c - 1;
    return size < get_u16(h, HeapEnd) ? 2 : 3;
}

// Steps into the class, then the class's first bucket: size 300 gives (300 - 257) / 16 = 2, plus
// 64, so bucket 66.
std::uint32_t bucket_of(const std::uint8_t* h, int c, std::uint32_t size) {
    return (size - get_u16(h, Starts + 2u * c)) / get_u16(h, Steps + 2u * c) +
           get_u16(h, Firsts + 2u * c);
}

void add_live(std::uint8_t* h, int d) {
    put_u16(h, Live, static_cast<std::uint16_t>(get_u16(h, Live) + d));
}

MEMPOOL* bucket_pool(const std::uint8_t* h, std::uint32_t bucket) {
    const std::uint32_t s = get_u32(h, Pools + 4u * bucket);
    return s ? reinterpret_cast<MEMPOOL*>(at_slot(s)) : nullptr;
}

} // namespace

// Builds only the header; a bucket gets its pool at its first allocation. Null counts or steps
// select the default tables.
MEMTAS* MEM_pCreeTas(std::uint16_t chunk_bytes, std::uint16_t growth, const std::uint16_t* counts,
                     const std::uint16_t* steps) {
    static constexpr std::uint16_t kCounts[3] = {64, 66, 54}, kSteps[3] = {4, 16, 256};
    if (!counts) counts = kCounts;
    if (!steps) steps = kSteps;
    const std::uint32_t buckets = std::uint32_t(counts[0]) + counts[1] + counts[2];
    std::uint32_t start[3], end;
    start[0] = 1;
    start[1] = start[0] + std::uint32_t(steps[0]) * counts[0];
    start[2] = start[1] + std::uint32_t(steps[1]) * counts[1];
    end = start[2] + std::uint32_t(steps[2]) * counts[2];
    // Limits are kept in 16-bit fields, and bucket_of divides by the steps.
    if (buckets == 0 || end > 0xFFFF || !steps[0] || !steps[1] || !steps[2]) return nullptr;
    // Zeroed memory matters here: a pool slot of 0 means that the bucket has no pool yet.
    auto* h = static_cast<std::uint8_t*>(MEM_pAlloue(Pools + 4 * buckets, gmem::MoveableZero));
    if (!h) return nullptr;
    put_u16(h, ChunkBytes, chunk_bytes);
    put_u16(h, HeapGrowth, growth);
    put_u16(h, Live, 0);
    put_u16(h, Buckets, static_cast<std::uint16_t>(buckets));
    put_u16(h, HeapEnd, static_cast<std::uint16_t>(end));
    const std::uint32_t first[3] = {0, counts[0], std::uint32_t(counts[0]) + counts[1]};
    for (int c = 0; c < 3; ++c) {
        put_u16(h, Starts + 2u * c, static_cast<std::uint16_t>(start[c]));
        put_u16(h, Steps + 2u * c, steps[c]);
        put_u16(h, Firsts + 2u * c, static_cast<std::uint16_t>(first[c]));
    }
    return reinterpret_cast<MEMTAS*>(h);
}

// The address returned is 3 bytes past the block start, behind the kind and capacity that
// MEM_vLibereTas reads back. Sizes of 0 or above 65535 are refused, as the capacity field has 16
// bits.
void* MEM_pAlloueTas(MEMTAS* heap, std::uint32_t size) {
    if (!heap || size == 0 || size > 0xFFFF) return nullptr;
    std::uint8_t* h = heap_of(heap);
    const int c = class_of(h, size);
    std::uint8_t* block;
    std::uint16_t capacity;
    std::uint8_t kind;
    if (c == 3) {
        block = static_cast<std::uint8_t*>(MEM_pAlloue(size + 3, gmem::Moveable));
        if (!block) return nullptr;
        add_live(h, 1);
        kind = kBlocGlobal;
        capacity = static_cast<std::uint16_t>(size);
    } else {
        const std::uint32_t bucket = bucket_of(h, c, size);
        const std::uint16_t step = get_u16(h, Steps + 2u * c);
        // Largest size the bucket serves: bucket 66 gives (66 - 64 + 1) * 16 + 257 - 1 = 304. It
        // falls in the same bucket as the requested size, which lets the release find the pool
        // from the stored capacity alone.
        capacity = static_cast<std::uint16_t>((bucket - get_u16(h, Firsts + 2u * c) + 1) * step +
                                              get_u16(h, Starts + 2u * c) - 1);
        MEMPOOL* pool = bucket_pool(h, bucket);
        if (!pool) {
            pool = MEM_pCreePool(capacity + 3u, get_u16(h, ChunkBytes), get_u16(h, HeapGrowth));
            if (!pool) return nullptr;
            put_u32(h, Pools + 4u * bucket, slot(pool));
            // Live counts bucket pools and separate blocks, not pool blocks: ten blocks in one
            // bucket add 1.
            add_live(h, 1);
        }
        block = static_cast<std::uint8_t*>(MEM_pAllouePool(pool));
        if (!block) return nullptr;
        kind = kBlocPool;
    }
    block[0] = kind;
    put_u16(block, 1, capacity);
    return block + 3;
}

void MEM_vLibereTas(MEMTAS* heap, void* address) {
    if (!heap || !address) return;
    std::uint8_t* h = heap_of(heap);
    std::uint8_t* block = static_cast<std::uint8_t*>(address) - 3;
    const std::uint16_t capacity = get_u16(block, 1);
    const int c = class_of(h, capacity);
    // The class derived from the capacity and the kind byte must agree, otherwise the address is
    // ignored.
    if (c == 3) {
        if (block[0] != kBlocGlobal) return;
        add_live(h, -1);
        MEM_Libere(block);
        return;
    }
    if (block[0] != kBlocPool) return;
    const std::uint32_t bucket = bucket_of(h, c, capacity);
    MEMPOOL* pool = bucket_pool(h, bucket);
    if (!pool) return;
    MEM_vLibereBlocPool(pool, block);
    // A pool whose last block came back is freed at once and its slot cleared, so the next
    // allocation in that bucket creates it again.
    if (MEM_nTotalPool(pool) == 0 && MEM_nChunksPool(pool) == 1) {
        MEM_vLiberePool(pool);
        put_u32(h, Pools + 4u * bucket, 0);
        add_live(h, -1);
    }
}

// Always moves to a new block. If the new one cannot be had, which includes size 0, the answer is
// null and the old block stays valid. A null address makes this a plain allocation.
void* MEM_pRealloueTas(MEMTAS* heap, void* address, std::uint32_t size) {
    void* fresh = MEM_pAlloueTas(heap, size);
    if (!fresh || !address) return fresh;
    const std::uint16_t old = MEM_nCapaciteBlocTas(address);
    std::memcpy(fresh, address, size < old ? size : old);
    MEM_vLibereTas(heap, address);
    return fresh;
}

// Drops the bucket pools with all blocks still in them. The header has no list of separate blocks,
// so those stay valid and counted in Live until MEM_vLibereTas receives them.
void MEM_vVideTas(MEMTAS* heap) {
    if (!heap) return;
    std::uint8_t* h = heap_of(heap);
    for (std::uint32_t b = 0; b < get_u16(h, Buckets); ++b)
        if (MEMPOOL* pool = bucket_pool(h, b)) {
            MEM_vVidePool(pool);
            MEM_vLiberePool(pool);
            put_u32(h, Pools + 4u * b, 0);
            add_live(h, -1);
        }
}

void MEM_vDetruitTas(MEMTAS* heap) {
    if (!heap) return;
    MEM_vVideTas(heap);
    MEM_Libere(heap_of(heap));
}

std::uint8_t MEM_nGenreBlocTas(const void* address) {
    return static_cast<const std::uint8_t*>(address)[-3];
}
std::uint16_t MEM_nCapaciteBlocTas(const void* address) {
    return get_u16(static_cast<const std::uint8_t*>(address) - 3, 1);
}
std::uint16_t MEM_nVivantsTas(const MEMTAS* heap) {
    return heap ? get_u16(heap_of(heap), Live) : 0;
}

} // namespace qx
