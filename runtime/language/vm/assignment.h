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

} // namespace qx
