// The reference documents made from the tables they describe:
// docs/opcodes.md from the opcode table, docs/functions.md from the name
// tables of the built-in libraries.
#pragma once

#include <string>

namespace qx::docs {

std::string opcodes_markdown();
std::string functions_markdown();

} // namespace qx::docs
