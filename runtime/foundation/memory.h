// Memory of the runtime: global-memory blocks locked at once and freed from
// their pointer alone, the memory reserve that the interpreter takes the
// storage of each call from, fixed-size block pools, the size-class heap of
// the dynamic strings, and the memory-zone settings of the profile.
//
// Every block comes from the platform's global memory, so its address lies in
// the low arena and fits a 32-bit slot.
#pragma once

#include "win/memory.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// ---- Global-memory blocks --------------------------------------------------

// Flag values used by the runtime.
namespace gmem {
constexpr win::UINT Moveable = 2, MoveableZero = 66, FixedZero = 64, SharedZero = 0x2040;
// A moveable block the caller writes whole before it reads any: not zero-filled.
constexpr win::UINT MoveableEcrasee = win::GMEM_MOVEABLE | win::GMEM_NOZEROFILL;
}
// A growing table of the runtime stays below this size.
constexpr std::uint32_t kTailleMaxTable = 65520;

// A locked block, or nullptr when allocation or locking fails.
void* MEM_pAlloue(std::uint32_t size, win::UINT flags);
// Frees a block from its pointer; nullptr and pointers that are no global
// block are ignored.
void MEM_Libere(void* p);
// The same, answering FALSE when the pointer is no global block or the
// block could not be freed (TRUE for nullptr).
win::BOOL MEM_bLibere(void* p);
// The block resized and locked again (it may move), or nullptr: the old block
// then stays as it was.
void* MEM_pRealloue(void* p, std::uint32_t size, win::UINT flags);

// ---- Memory reserve ----------------------------------------------------------

struct MEMRESERVE;

// A reserve of `capacity` bytes (0: 5000) chained onto `previous`.
MEMRESERVE* MEM_pCreeReserve(MEMRESERVE* previous, std::uint32_t capacity);
// A piece of the reserve, or nullptr. Pieces up to 1000 bytes are carved from
// the reserve and zero-filled; bigger ones are separate zero-filled blocks;
// 65520 bytes or more fail.
void* MEM_pAlloueReserve(MEMRESERVE** reserve, std::uint32_t size);
// Places a mark; answers the reserve in use.
MEMRESERVE* MEM_pPoseMarque(MEMRESERVE* reserve);
// Frees every piece taken since the last mark and removes the mark.
MEMRESERVE* MEM_pLibereJusquMarque(MEMRESERVE* reserve);
// Frees the reserve, its chain and every piece.
void MEM_pLibereReserve(MEMRESERVE* reserve);

// Inner steps: chains a new reserve block onto the reserve's chain; frees the
// big pieces of its newest block (and the block itself when it holds no mark
// and has a previous one).
MEMRESERVE* MEM_pAgranditReserve(MEMRESERVE* reserve, std::uint32_t capacity);
MEMRESERVE* MEM_pLibereGrandsBlocs(MEMRESERVE* reserve);
// What a reserve's newest block holds, for tests: the header fields.
struct ETATRESERVE {
    std::uint16_t used, capacity, last_mark, big_chain;
    int blocks; // blocks in the chain
};
ETATRESERVE MEM_EtatReserve(const MEMRESERVE* reserve);

// ---- Fixed-size block pools ----------------------------------------------------

struct MEMPOOL;

// A pool of blocks of `block_size` bytes (at least 4, at most 65500), whose
// first chunk holds `chunk_bytes` (at most 65500); nullptr on failure. The
// growth rule sizes the next chunks: 100 or less, that many times the last
// chunk's bytes; more, that many bytes.
MEMPOOL* MEM_pCreePool(std::uint32_t block_size, std::uint32_t chunk_bytes, std::uint16_t growth);
MEMPOOL* MEM_pAlloueChunkPool(std::uint32_t block_size, std::uint32_t chunk_bytes,
                              std::uint16_t growth);
void* MEM_pAllouePool(MEMPOOL* pool);
void MEM_vLibereBlocPool(MEMPOOL* pool, void* block);
// Blocks in use over all chunks.
std::uint32_t MEM_nTotalPool(const MEMPOOL* pool);
void MEM_vVidePool(MEMPOOL* pool);
void MEM_vLiberePool(MEMPOOL* pool);
// For tests: the chunks of the chain, and the capacity of chunk i.
int MEM_nChunksPool(const MEMPOOL* pool);
std::uint16_t MEM_nCapaciteChunkPool(const MEMPOOL* pool, int i);

// ---- Size-class heap ---------------------------------------------------------------

struct MEMTAS;

// A heap of three size classes over block pools; counts and steps (three
// each) may be null for the defaults 64, 66, 54 and 4, 16, 256.
MEMTAS* MEM_pCreeTas(std::uint16_t chunk_bytes, std::uint16_t growth, const std::uint16_t* counts,
                     const std::uint16_t* steps);
// An address after its 3-byte header, or nullptr.
void* MEM_pAlloueTas(MEMTAS* heap, std::uint32_t size);
void MEM_vLibereTas(MEMTAS* heap, void* address);
void* MEM_pRealloueTas(MEMTAS* heap, void* address, std::uint32_t size);
void MEM_vVideTas(MEMTAS* heap);
void MEM_vDetruitTas(MEMTAS* heap);
// The header of a block: kind (0 bucket, 2 global) and capacity.
std::uint8_t MEM_nGenreBlocTas(const void* address);
std::uint16_t MEM_nCapaciteBlocTas(const void* address);
// Bucket pools and global blocks the heap holds.
std::uint16_t MEM_nVivantsTas(const MEMTAS* heap);

// ---- Memory-zone settings ----------------------------------------------------

// Limits of the memory zones, read at instance start.
struct REGLAGESZONES {
    std::uint32_t block_size;  // 64016
    std::uint16_t max_blocks;  // "ZONEMAXBLOC": blocks of all zones together
    std::uint16_t max_realloc; // "ZONEMAXREALLOC": growth counter of one zone block
};
// Reads "ZONEMAXBLOC" and "ZONEMAXREALLOC" of section "Quilex55" of
// "Quilex.ini" (0 or no number gives the default); answers 1.
win::BOOL MEM_bLitReglagesZones();
const REGLAGESZONES& MEM_ReglagesZones();

} // namespace qx
