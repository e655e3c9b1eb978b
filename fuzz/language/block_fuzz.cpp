// Fuzz target over compiled blocks: the validator, the disassembler's round
// trip, and the run loop on every block the validator accepts that cannot
// loop for ever. Inputs that start with loop_program::kMagic are instead
// choices for a listing with loops (loop_program.h), assembled, loaded (so
// that its sequences are fused) and run twice: as loaded, and with the
// stored instructions only, one at a time through their handlers. Both runs
// must end alike (the same error, or the same result): a fused case that
// changes what its instructions would do is a fault.
#include "language/asm/assembler.h"
#include "language/asm/disassembler.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "listing_runs.h"
#include "loop_program.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fuzz_listing::loaded;
using fuzz_listing::Outcome;

// Runs only code that cannot loop for ever: no jump goes backward.
bool runs_forward(const qx::CodeBlock& b) {
    qx::Instruction ins;
    for (std::size_t at = 0; at < b.code_size; at += ins.length) {
        qx::decode_instruction(b.code, b.code_size, at, ins);
        for (int k = 0; k < ins.count; ++k)
            if (ins.operands[k].kind == qx::operand::Code && ins.operands[k].raw <= at)
                return false;
    }
    return true;
}

// A block that disassembles must assemble back to the same bytes.
void check_round_trip(const std::uint8_t* data, std::size_t size) {
    std::string listing, why;
    if (!qx::disassemble(data, size, listing, why))
        return;
    std::vector<qx::AssembledProcedure> again;
    qx::AsmError e;
    qx::AsmOptions o;
    o.validate = false;
    if (!qx::assemble(listing, again, e, o) || again.size() != 1 ||
        again[0].bytes != std::vector<std::uint8_t>(data, data + size))
        std::abort();
}

int run_block(const std::uint8_t* data, std::size_t size) {
    qx::BlockError error;
    std::unique_ptr<qx::CodeBlock> block = qx::VM_pChargeProcedure(data, size, &error);
    if (!block)
        return 0;
    check_round_trip(data, size);
    if (!runs_forward(*block))
        return 0;
    loaded = {block.get()};
    fuzz_listing::run_and_read(block.get());
    loaded.clear();
    return 0;
}

int run_listing(const std::uint8_t* data, std::size_t size) {
    loop_program::Choices choices(data, size);
    const std::string listing = loop_program::Generator(choices).listing();
    const std::vector<qx::AssembledProcedure> procs = fuzz_listing::assemble_made(listing);
    for (const qx::AssembledProcedure& p : procs)
        check_round_trip(p.bytes.data(), p.bytes.size());
    const fuzz_listing::Blocks fused = fuzz_listing::load(procs, false, listing);
    const fuzz_listing::Blocks plain = fuzz_listing::load(procs, true, listing);
    Outcome outcome[2];
    for (int k = 0; k < 2; ++k) {
        loaded.clear();
        for (const auto& b : k == 0 ? fused : plain)
            loaded.push_back(b.get());
        outcome[k] = fuzz_listing::run_and_read(loaded.back());
    }
    loaded.clear();
    if (!fuzz_listing::alike(outcome[0], outcome[1])) {
        fuzz_listing::print("fused run", outcome[0]);
        fuzz_listing::print("stored code", outcome[1]);
        std::fputs(listing.c_str(), stderr);
        std::abort();
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using loop_program::kMagic, loop_program::kMagicSize;
    if (size >= kMagicSize && std::memcmp(data, kMagic, kMagicSize) == 0)
        return run_listing(data + kMagicSize, size - kMagicSize);
    return run_block(data, size);
}
