// Entries by which native code runs procedures of the interpreter and waits
// for their end, pushes native arguments, and asks where the code stands.

#include "language/classes/class_layer.h"
#include "language/values/dynstring.h"
#include "language/vm/vm.h"
#include "layer/arena.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

void VM_vAppelMethode(VMCONTEXTE* ctx, CodeBlock* block, std::uint32_t object) {
    const std::int16_t arguments = ctx->argument_count;
    ctx->push_result_target(ctx->result_target);
    ctx->result_target = nullptr;
    VM_vAppel(ctx, block, nullptr, -1, 0, object);
    VM_vBoucle(ctx, true);
    ctx->argument_count = arguments;
}

std::int16_t VM_nSetNbParametres(VMCONTEXTE* ctx, std::int16_t count) {
    const std::int16_t previous = ctx->argument_count;
    ctx->argument_count = count;
    return previous;
}

void VM_vEmpileParametre(VMCONTEXTE* ctx, const void* value, std::uint16_t type_code) {
    RecoveryPoint point;
    point.previous = ctx->recovery;
    ctx->recovery = &point;
    try {
        TypeDescriptor d;
        d.type = static_cast<std::uint8_t>(type_code);
        d.ext = static_cast<std::uint8_t>(type_code >> 8);
        if (d.word() == type::ZText) {
            // A text given by its address, up to its end.
            const auto* text = static_cast<const char*>(value);
            d.length = static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), kMaxStringLength) + 1);
        }
        VAL_vEmpileValeur(ctx, value, d);
        ++ctx->argument_count;
    } catch (const VmAbandon& a) {
        ctx->recovery = point.previous;
        if (a.ctx != ctx)
            throw;
        return;
    }
    ctx->recovery = point.previous;
}

const char* VM_pszGetNomProcedure(const VMCONTEXTE* ctx) {
    return ctx->procedure ? ctx->procedure->name.c_str() : "<NULL>";
}

std::uint16_t VM_nGetPosition(const VMCONTEXTE* ctx) { return VM_nOffsetCourant(ctx); }

void VM_vGetPileAppels(const VMCONTEXTE* ctx, char* buffer, std::size_t size) {
    if (size == 0)
        return;
    std::size_t used = 0;
    for (const CodeBlock* block : VM_vProceduresPile(ctx)) {
        const std::string& name = block->display_name();
        if (used + name.size() + 2 > size)
            break;
        std::memcpy(buffer + used, name.data(), name.size());
        used += name.size();
        buffer[used++] = '\r';
        buffer[used++] = '\n';
    }
    buffer[used ? used - 2 : 0] = '\0';
}

bool VM_bGetInfoProcedure(const VMCONTEXTE* ctx, std::string* origin, std::uint16_t* number) {
    if (!ctx->current_object)
        return false;
    const CLASSE* cls = CLASSE_pClasseObjet(static_cast<const std::uint8_t*>(win::arena::ptr_of(ctx->current_object)));
    if (!cls)
        return false;
    CLASSE_vGetOrigine(cls, origin, number);
    return true;
}

std::uint16_t VM_nTailleVariable() { return static_cast<std::uint16_t>(kVariableRecordSize); }

} // namespace qx
