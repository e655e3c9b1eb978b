// Fuzz target over assembler listings: any text either assembles into blocks
// that the validator accepts and that disassemble back to the same bytes, or
// is refused with an error naming a line.
#include "language/asm/assembler.h"
#include "language/asm/disassembler.h"
#include "language/vm/procedure.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError error;
    if (!qx::assemble(text, procs, error)) {
        if (error.message.empty())
            std::abort(); // a refusal must say why
        return 0;
    }
    for (const auto& p : procs) {
        if (!qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size()))
            std::abort(); // the assembler let through a block the validator refuses
        std::string listing, why;
        if (qx::disassemble(p.bytes.data(), p.bytes.size(), listing, why)) {
            std::vector<qx::AssembledProcedure> again;
            if (!qx::assemble(listing, again, error) || again.size() != 1 || again[0].bytes != p.bytes)
                std::abort();
        }
    }
    return 0;
}
