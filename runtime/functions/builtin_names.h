// The libraries of language functions built into the runtime, and their name
// tables read as data: a function's code and record without a runtime
// instance (the assembler, the disassembler and the reference documents
// use them; a running instance looks names up in its library registry).
#pragma once

#include "functions/library_shared.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qx {

struct BuiltinLibrary {
    std::uint16_t number; // libnum::Standard, Window, Sql
    const char* name;     // "standard", for documents
    const LibraryTables* tables;
};

// The built-in libraries, by number.
std::span<const BuiltinLibrary> builtin_libraries();

// A built-in function's code (library x 256 + row + 1) by its French or
// English name, compared as the registry compares names (upper case, without
// accents; Windows-1252); nullopt when no built-in library has it.
std::optional<std::uint16_t> builtin_function_code(std::string_view name);
// The record of a built-in function's code; null when there is none.
const ENTREENOMS* builtin_function(std::uint16_t code);

// False for a row whose handler only answers that the function is not
// available, not supported or to be recompiled, or that does nothing.
bool builtin_function_works(const ENTREENOMS& record);

} // namespace qx
