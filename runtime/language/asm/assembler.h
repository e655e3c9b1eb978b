// The assembler of compiled procedures: a text listing (docs/assembler.md)
// becomes compiled blocks that the block validator accepts. It reads the same
// opcode table as the interpreter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct AssembledProcedure {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct AsmError {
    int line = 0; // 1-based line of the listing, 0 when not tied to a line
    std::string message;
};

struct AsmOptions {
    // Refuse a procedure that the block validator refuses (on by default; off
    // lets tests build malformed blocks on purpose).
    bool validate = true;
    // Resolves a built-in function name to its 16-bit code (the library
    // registry); nullopt when unknown.
    std::function<std::optional<std::uint16_t>(std::string_view)> function_code;
};

// Assembles every procedure of a listing; false with the first error.
bool assemble(std::string_view listing, std::vector<AssembledProcedure>& out, AsmError& error,
              const AsmOptions& options = {});

// Parses a type of the listing syntax into its 10 descriptor bytes.
bool parse_type(std::string_view text, std::uint8_t out[10]);

} // namespace qx
