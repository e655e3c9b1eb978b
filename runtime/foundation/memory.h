// Memory reserve: a mark-and-release store of pieces, used by the interpreter
// for the storage of each procedure call. Pieces come from the low arena.
#pragma once

#include <cstdint>

namespace qx {

struct MEMRESERVE;

MEMRESERVE* MEM_pCreeReserve(MEMRESERVE* previous, std::uint32_t capacity);
// A zero-filled piece, or nullptr (a piece of 65520 bytes or more fails).
void* MEM_pAlloueReserve(MEMRESERVE** reserve, std::uint32_t size);
MEMRESERVE* MEM_pPoseMarque(MEMRESERVE* reserve);
MEMRESERVE* MEM_pLibereJusquMarque(MEMRESERVE* reserve);
void MEM_pLibereReserve(MEMRESERVE* reserve);

} // namespace qx
