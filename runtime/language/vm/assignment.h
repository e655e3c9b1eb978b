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

// The common assignment, done at once: a number value (16 or 32-bit
// integer, real, currency) to a reference to a variable of exactly its type.
// False, with nothing changed, in every other case: VM_vAffecte takes it.
inline bool plain_assignment(const CELLULEVM& target, const CELLULEVM& value) {
    const std::uint16_t w = value.type_word();
    if (!(w == type::I16 || w == type::I32 || w == type::U32 || w == type::R4 || w == type::R8 ||
          w == type::Currency) ||
        target.type_word() != (w | type::ByRef) || target.u32() == 0)
        return false;
    std::memcpy(target.ptr(), value.b, kTypeSize[w]);
    return true;
}

} // namespace qx
