// Opcode families: each installs its handlers into the interpreter's table.
// The interpreter's start-up fills the table with the refusing handlers, then
// calls every installer in turn, so that no family depends on the order in
// which static objects start.
#pragma once

#include "language/vm/opcodes.h"
#include "language/vm/vm.h"

namespace qx {

// The opcodes of the set that have no handler yet, in the order of their
// numbers: the SQL binding and window-call opcodes, which wait
// for the layers they work on. Every other
// opcode of the table is installed by one of the families below.
constexpr Op kOpcodesNotBuilt[] = {
    Op::SQLBIND,
    Op::CALLW, Op::CALLW_END,
};

// Gives an opcode its handler in the interpreter's table.
inline void install_handler(Op op, OpcodeHandler h) { g_opcodes[op_byte(op)] = h; }

// Whether an installer gave the byte a handler of its own (false for the
// refusing handlers).
bool opcode_installed(std::uint8_t op);

// Every opcode of the set raises 2791 "not available"; bytes 207 to 255
// (which the block validator never lets through) raise 2790. The fused
// opcodes of the run copies get their own entries afterwards
// (install_fused_opcodes in superinstructions.h).
void install_refusing_opcodes();
// End of procedure, calls and results, exit blocks, error handlers, optional
// parameters, and the plain stack, constant, local, jump and integer opcodes.
void install_core_opcodes();
// Locals with fields, conversions of the top, subscripts, indirection and
// assignment.
void install_value_opcodes();
// Arithmetic, comparisons, logic, compound assignments, texts and sizes.
void install_operator_opcodes();
// Loops and the calls and results of built-in functions.
void install_control_opcodes();
// Objects, members, methods, constructors and destructors.
void install_object_opcodes();
// Dynamic arrays: creation, subscripts, resizing and freeing.
void install_array_opcodes();
// Automation objects: creation, release, properties and methods by name.
void install_automation_opcodes();

} // namespace qx
