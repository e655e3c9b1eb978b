// Opcode families: each installs its handlers into the interpreter's table.
// The interpreter's start-up fills the table with the refusing handlers, then
// calls every installer in turn, so that no family depends on the order in
// which static objects start.
#pragma once

namespace qx {

// Every opcode of the set raises 2791 "not available"; bytes 207 to 255
// (which the block validator never lets through) raise 2790.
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

} // namespace qx
