// Handled-object pools: stores of many small variable-size objects named by
// 16-bit handles. Each pool is one private heap and a table of entries with a
// free chain and a used chain; pools are rows of one table of the instance,
// named by their row number. Every misuse (an invalid pool or handle, a heap
// failure, a pool still alive when the instance ends) is fatal: the report is
// shown and the process ends.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Instance start and end. The end reports every pool never destroyed.
void MEM_vInitTablePools();
void MEM_vTermineTablePools();

// A pool for n objects before it grows (0: 20; at most 65532); 0 on failure.
int MEM_nCreePool(int n);
// The pool's tag: a short name of up to 4 characters shown in reports.
void MEM_vSetInfoPool(int pool, const char* tag);
void MEM_vDetruitPool(int pool);

// A zero-filled object of `size` bytes: its handle, 0 when memory fails.
std::uint16_t MEM_wAlloueObjet(int pool, std::uint32_t size);
// Handle 0 does nothing; the freed handle is the next one given out.
void MEM_vLibereObjet(int pool, std::uint16_t handle);
void MEM_vRealloueObjet(int pool, std::uint16_t handle, std::uint32_t size);
// Gives the destination the source's bytes and size and frees the source.
std::uint16_t MEM_vDeplaceObjet(int pool, std::uint16_t destination, std::uint16_t source);
// Handle 0 answers 0.
std::uint32_t MEM_nTailleObjet(int pool, std::uint16_t handle);
// The object's address; null for pool 0, an invalid pool or a handle out of
// the pool's range.
void* MEM_pGetObjet(int pool, std::uint16_t handle);

win::BOOL MEM_bPoolValide(int pool);
win::BOOL MEM_bObjetValide(int pool, std::uint16_t handle);

// Inner steps over a valid pool's entries: push an entry at the front of the
// free chain, append it at the back of the used chain, unlink it; grow the
// entry array to `count` entries; clear a row.
void MEM_vChaineLibre(int pool, std::uint16_t entry);
void MEM_vChaineUtilise(int pool, std::uint16_t entry);
void MEM_vDechaine(int pool, std::uint16_t entry);
win::BOOL MEM_bAgranditPool(int pool, int count);
void MEM_vLibereLignePool(int pool);

// The fatal report: the detail text, or without one the code; the pool's tag
// when a pool is given. Ends the process.
void MEM_vErreurPool(int code, const char* detail, int pool);

} // namespace qx
