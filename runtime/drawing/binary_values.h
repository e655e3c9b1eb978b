// Binary values in global memory: one moveable block holding a "BI5" header
// and the data after it, or only the header while the data still lie in a
// data file (a deferred block, read through the database engine when
// needed). Deferred blocks are resolved, blocks copied, and the data behind
// the header locked and unlocked.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Result codes.
namespace code_binaire {
constexpr std::uint16_t Fait = 0, Invalide = 1, Memoire = 2, TailleDifferente = 3, Verrou = 4, Moteur = 5;
}

// Copies the block's header (at most its header size, the block's size and
// 334 bytes) into `header` (334 bytes); 4 when the block cannot be locked or
// stays locked.
std::uint16_t BIN_nLitEnteteGlobal(win::HGLOBAL block, std::uint8_t* header);
// Reads the data of a deferred block, whose header is given, into the
// destination block (its total size), header included.
std::uint16_t BIN_nLitDiffere(const std::uint8_t* header, std::uint8_t* destination);
// Makes a deferred block present: the handle is replaced by a new block
// holding the data. 0 also for a null handle or a present block.
std::uint16_t BIN_nResoutGlobal(win::HGLOBAL* block);
// A copy of the source in a new block (present, flags 1 and 2 set) that
// replaces the destination handle, which is freed once the copy is made; a
// null source gives a null destination.
std::uint16_t BIN_hCopieGlobal(win::HGLOBAL source, win::HGLOBAL* destination);
// The data after the header, the block resolved first and left locked;
// null for a null handle or on failure.
std::uint8_t* BIN_pVerrouilleDonnees(win::HGLOBAL* block, std::uint32_t* size);
// 2 when a lock remains after unlocking, else 0.
std::uint16_t BIN_nDeverrouille(win::HGLOBAL block);

namespace bin {
// For tests: the database engine's deferred read in place of the data
// access's; null restores it.
using LectureDifferee = win::BOOL (*)(std::uint32_t word0, std::uint32_t word4, std::uint32_t word6, void* block,
                                      std::uint32_t total, std::uint32_t word8, int* error);
void set_lecture_differee(LectureDifferee read);
} // namespace bin

} // namespace qx
