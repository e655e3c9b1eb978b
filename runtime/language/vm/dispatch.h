// The interpreter's fetch-dispatch loop outside the debugger (the debugger's
// loop, which checks for a stop request before every opcode, is in vm.cpp).
#pragma once

namespace qx {

class VMCONTEXTE;

// Runs opcodes from the context's instruction pointer; it is left only by
// an abandon (VmAbandon) of an opcode.
[[noreturn]] void VM_vDeroule(VMCONTEXTE* ctx);

} // namespace qx
