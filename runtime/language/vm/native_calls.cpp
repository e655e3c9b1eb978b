// Entries by which native code runs procedures of the interpreter and waits
// for their end.

#include "language/vm/vm.h"

namespace qx {

void VM_vAppelMethode(VMCONTEXTE* ctx, CodeBlock* block, std::uint32_t object) {
    const std::int16_t arguments = ctx->argument_count;
    ctx->push_result_target(ctx->result_target);
    ctx->result_target = nullptr;
    VM_vAppel(ctx, block, nullptr, -1, 0, object);
    VM_vBoucle(ctx, true);
    ctx->argument_count = arguments;
}

} // namespace qx
