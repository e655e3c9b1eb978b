// Fuzz target over compiled blocks: the validator, the disassembler's round
// trip, and the run loop on every block the validator accepts.
#include "language/asm/assembler.h"
#include "language/asm/disassembler.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "win/messages.h"
#include "win/user.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

qx::CodeBlock* current = nullptr;

qx::CodeBlock* find(qx::VMCONTEXTE*, const char* name) {
    return current && current->name == name ? current : nullptr;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qx::BlockError error;
    std::unique_ptr<qx::CodeBlock> block = qx::VM_pChargeProcedure(data, size, &error);
    if (!block)
        return 0;
    std::string listing, why;
    if (qx::disassemble(data, size, listing, why)) {
        std::vector<qx::AssembledProcedure> again;
        qx::AsmError e;
        qx::AsmOptions o;
        o.validate = false;
        if (!qx::assemble(listing, again, e, o) || again.size() != 1 ||
            again[0].bytes != std::vector<std::uint8_t>(data, data + size))
            std::abort(); // a disassembly that does not assemble back
    }
    if (!runs_forward(*block))
        return 0;
    win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
    qx::VM_bInit(0);
    current = block.get();
    qx::VM_vSetChercheurProcedure(find);
    if (qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, block.get())) {
        ctx->frame_mode = -1;
        ctx->result_target = &ctx->result;
        if (qx::VMCONTEXTE* left = qx::VM_pExecuteContexte(ctx, 0))
            qx::VM_pTermineContexte(left);
    }
    qx::VM_vTermine();
    current = nullptr;
    return 0;
}
