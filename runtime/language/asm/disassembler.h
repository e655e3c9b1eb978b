// The disassembler of compiled procedures: a block becomes a listing that the
// assembler turns back into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

struct DisasmOptions {
    // The name of a built-in function code (the library registry); nullopt
    // prints the code as library:record.
    std::function<std::optional<std::string>(std::uint16_t)> function_name;
};

// The listing of one block; false with a description of the fault when the
// block validator refuses it.
bool disassemble(const std::uint8_t* data, std::size_t size, std::string& listing, std::string& error,
                 const DisasmOptions& options = {});

// A text as a listing quotes it: '"' and '\\' escaped, CR, LF and tab as
// \r \n \t, other control characters (and, with `escape_high`, every byte
// above 126) as \xHH; so that it stays on one line.
std::string listing_quoted(std::string_view text, bool escape_high);

// A name of the listing syntax for a descriptor (10 bytes).
std::string type_text(const std::uint8_t desc[10]);

} // namespace qx
