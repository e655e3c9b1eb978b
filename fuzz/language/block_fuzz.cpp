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
#include "loop_program.h"
#include "win/messages.h"
#include "win/user.h"

#include <cmath>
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

// How a run of the main procedure ended: its error, else its result.
struct Outcome {
    std::uint32_t error = 0;
    qx::CELLULEVM result;
};

bool alike(const Outcome& a, const Outcome& b) {
    if (a.error != b.error)
        return false;
    if (a.error)
        return true;
    if (a.result.type_word() != b.result.type_word())
        return false;
    if (a.result.type_word() == qx::type::R8) {
        const double x = a.result.f64(), y = b.result.f64();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return std::memcmp(a.result.value(), b.result.value(), 10) == 0;
}

// Runs `main` with no arguments (calls by name find the loaded blocks),
// keeping the context until its error and result are read.
Outcome run_and_read(qx::CodeBlock* main) {
    Outcome o;
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    qx::VM_bInit(0);
    qx::VM_vSetChercheurProcedure(find);
    if (qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, main)) {
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        ctx->AjouteRef();
        qx::VM_pExecuteContexte(ctx, 0);
        o.error = ctx->error ? ctx->error->message_id : 0;
        o.result = ctx->result;
        qx::VM_pTermineContexte(ctx);
        qx::VM_bRelacheContexte(ctx);
    }
    qx::VM_vTermine();
    return o;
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
    run_and_read(block.get());
    loaded.clear();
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
    std::vector<std::unique_ptr<qx::CodeBlock>> fused, plain;
    for (const qx::AssembledProcedure& p : procs) {
        qx::BlockError error;
        fused.push_back(qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size(), &error));
        if (!fused.back()) {
            std::fprintf(stderr, "%s: %s\n%s", p.name.c_str(), error.text().c_str(), listing.c_str());
            std::abort();
        }
        check_round_trip(p.bytes.data(), p.bytes.size());
        // The same block without its run copy: the stored code runs.
        plain.push_back(qx::VM_pChargeProcedure(p.bytes.data(), p.bytes.size()));
        plain.back()->run.clear();
        plain.back()->statements = {};
    }
    Outcome outcome[2];
    for (int k = 0; k < 2; ++k) {
        loaded.clear();
        for (const auto& b : k == 0 ? fused : plain)
            loaded.push_back(b.get());
        outcome[k] = run_and_read(loaded.back());
    }
    loaded.clear();
    if (!alike(outcome[0], outcome[1])) {
        for (int k = 0; k < 2; ++k) {
            std::fprintf(stderr, "%s: error %u, type %u, value", k ? "stored code" : "fused run", outcome[k].error,
                         outcome[k].result.type_word());
            for (int i = 0; i < 10; ++i)
                std::fprintf(stderr, " %02x", outcome[k].result.value()[i]);
            std::fputc('\n', stderr);
        }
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
