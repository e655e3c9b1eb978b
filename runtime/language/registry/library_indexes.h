// Inner services shared by the registry's sources: the slots' growth, the
// removal of a library's names from the three indexes, and registration with
// what the caller must know of a failure.
#pragma once

#include "foundation/instance_flags.h"
#include "language/registry/library_registry.h"
#include "layer/arena.h"

#include <algorithm>

namespace qx {

// Messages of the registry and of the calls of built-in functions.
namespace libmsg {
constexpr std::uint32_t DllNonTrouvee = 2700, AppelFonctionStandard = 2601, TropDeParametres = 2714,
                        PasAssezDeParametres = 2715, ParametreNumero = 2716, ValeurIncorrecte = 2718,
                        MelangeTypes = 2719, SyntaxeNonTraitee = 2720, ProcedureInconnue = 2701;
}

// The registry changed (a library registered, made ready or freed, the slots
// moved): the choices kept by call sites are made again.
void registry_changed();

// The registry's own state (library_registry.cpp), visible here so that a
// call's check of its kept choice is inline.
namespace registry_detail {
struct State {
    TABLELIB* table = nullptr;
    std::uint32_t broadcast = 0;
    char* broadcast_text = nullptr; // low arena, so that its address fits the word
    const ACCESMOTEUR* engine = nullptr;
    std::uint32_t engine_instance = 0;
    std::uint64_t generation = 1;
};
// Hidden: read by the runtime's own code only, without a look-up of its
// address.
[[gnu::visibility("hidden")]] extern State state;
} // namespace registry_detail

// The slot of the library of a choice kept for function `code` while it
// holds: the registry in the choice's generation, the library ready and its
// record for the code the one chosen. Null otherwise. The slot is the one
// the choice was made with: the table goes and its slots move only with a
// new generation, while a library may change its slot at any time.
inline LIBRAIRIE* registry_kept_slot(std::uint16_t code, const KeptSyntax& choice) {
    const unsigned n = code & 0xFFu;
    if (choice.generation != registry_detail::state.generation)
        return nullptr;
    LIBRAIRIE* s = choice.slot;
    // n - 1 past the count: n of 0 too.
    if (!(s->flags & slotflag::Initialised) || !s->module || n - 1u >= s->functions.count ||
        s->functions.records != choice.records)
        return nullptr;
    return s;
}

// The work buffer that a library's function is given as its result buffer
// and its capacity C (at most 65520); null when there is none (the frame's
// own 50 bytes are the result buffer then). Inline: every call asks.
inline std::uint8_t* registry_result_buffer(std::uint32_t* capacity) {
    constexpr std::uint32_t kWorkBufferUsable = 65520;
    std::uint32_t size = 0;
    std::uint8_t* work = EXE_pGetBufferTravail(&size);
    if (!work || !win::arena::inside(reinterpret_cast<std::uintptr_t>(work)))
        return nullptr;
    *capacity = std::min(size, kWorkBufferUsable);
    return work;
}

// Grows the slots to `count` (the new ones zero-filled); false when memory
// runs out, the slots then staying as they were.
bool registry_grow_slots(TABLELIB* table, std::uint16_t count);

// Drops every index entry of library n and frees its name copies.
void registry_remove_names(TABLELIB* table, std::uint16_t n);
// Frees the entry arrays of the three indexes.
void registry_free_indexes(TABLELIB* table);

// QRINTERF_bEnregistreNoms; `unloaded` tells whether a failure unloaded the
// library again (its module then freed by the unloading).
win::BOOL registry_register(TABLELIB* table, LIBRAIRIE* slot, int* error, char* error_text, bool* unloaded);

// The runtime's own module handle and the data tag given to every slot.
win::HMODULE registry_runtime_module();
std::uint16_t registry_data_tag();

// Initialises a loaded library: commands 7, 1, 11 and 12, then flag 0x1.
bool registry_open_library(TABLELIB* table, LIBRAIRIE* slot);

} // namespace qx
