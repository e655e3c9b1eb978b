// Fuzz target over compiled blocks: the validator, the disassembler's round
// trip, and the run loop on every block the validator accepts that cannot
// loop for ever. Inputs that start with loop_program::kMagic are instead
// choices for a listing with loops (loop_program.h), assembled, loaded (so
// that its sequences are fused) and run.
#include "language/asm/assembler.h"
#include "language/asm/disassembler.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "loop_program.h"
#include "win/messages.h"
#include "win/user.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<qx::CodeBlock*> loaded;

qx::CodeBlock* find(qx::VMCONTEXTE*, const char* name) {
    for (qx::CodeBlock* b : loaded)
        if (b->name == name)
            return b;
    return nullptr;
}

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

// Runs `main` with no arguments; calls by name find the loaded blocks.
void run(qx::CodeBlock* main) {
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    qx::VM_bInit(0);
    qx::VM_vSetChercheurProcedure(find);
    if (qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, main)) {
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        if (qx::VMCONTEXTE* left = qx::VM_pExecuteContexte(ctx, 0))
            qx::VM_pTermineContexte(left);
    }
    qx::VM_vTermine();
    loaded.clear();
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
    run(block.get());
    return 0;
}

// The made listing must assemble and load: anything else is a fault of the
// generator, the assembler or the validator.
int run_listing(const std::uint8_t* data, std::size_t size) {
    loop_program::Choices choices(data, size);
    const std::string listing = loop_program::Generator(choices).listing();
    std::vector<qx::AssembledProcedure> procs;
    qx::AsmError e;
    if (!qx::assemble(listing, procs, e)) {
        std::fprintf(stderr, "line %d: %s\n%s", e.line, e.message.c_str(), listing.c_str());
        std::abort();
    }
    std::vector<std::unique_ptr<qx::CodeBlock>> blocks;
    for (const qx::AssembledProcedure& p : procs) {
        qx::BlockError error;
        blocks.push_back(qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size(), &error));
        if (!blocks.back()) {
            std::fprintf(stderr, "%s: %s\n%s", p.name.c_str(), error.text().c_str(), listing.c_str());
            std::abort();
        }
        check_round_trip(p.bytes.data(), p.bytes.size());
        loaded.push_back(blocks.back().get());
    }
    run(loaded.back());
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using loop_program::kMagic, loop_program::kMagicSize;
    if (size >= kMagicSize && std::memcmp(data, kMagic, kMagicSize) == 0)
        return run_listing(data + kMagicSize, size - kMagicSize);
    return run_block(data, size);
}
