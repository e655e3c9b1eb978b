// The general assignment of a value to a target: a reference cell (the
// variable's address and descriptor) or a field cell. Used by the assignment
// opcodes, by the compound operators on fields and by the debugger.
#pragma once

#include "language/values/value.h"

namespace qx {

class VMCONTEXTE;

// Assigns `value` (a value cell, consumed: a temporary text it holds is taken
// over or freed, also when the assignment raises) to the target. Raises on
// failure.
void VM_vAffecte(VMCONTEXTE* ctx, const CELLULEVM& target, CELLULEVM& value);

// The common assignment's store: a number value (16 or 32-bit integer,
// real, currency) into the storage of a variable whose type word is exactly
// the value's. False, with nothing written, for any other value or type.
inline bool plain_store(std::uint8_t* dst, std::uint16_t target_type, const CELLULEVM& value) {
    const std::uint16_t w = value.type_word();
    if (w != target_type)
        return false;
    switch (w) {
    case type::I16:
        std::memcpy(dst, value.b, 2);
        return true;
    case type::I32:
    case type::U32:
    case type::R4:
        std::memcpy(dst, value.b, 4);
        return true;
    case type::R8:
        std::memcpy(dst, value.b, 8);
        return true;
    case type::Currency:
        std::memcpy(dst, value.b, 10);
        return true;
    default:
        return false;
    }
}

// The common assignment, done at once: plain_store through a reference to
// a variable in the arena. False, with nothing changed, in every other case:
// VM_vAffecte takes it.
inline bool plain_assignment(const CELLULEVM& target, const CELLULEVM& value) {
    const std::uint16_t t = target.type_word();
    const std::uint32_t slot = target.u32();
    if (!(t & type::ByRef) || slot == 0 || !win::arena::inside(slot))
        return false;
    return plain_store(reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(slot)),
                       static_cast<std::uint16_t>(t & ~type::ByRef), value);
}

} // namespace qx
