#include "language/vm/op_helpers.h"

#include "language/vm/property_engine.h"

#include <cstring>

namespace qx::ops {

void raise(VMCONTEXTE* c, std::uint32_t id, std::uint32_t detail) {
    ERR_vDeclenche(c, id, detail, 0);
    // Raising in a run never comes back; outside one the run is left anyway.
    VM_vAbandonne(c, abandon::Error);
}

std::uint8_t* referenced(VMCONTEXTE* c, const CELLULEVM& ref) {
    // Only a reference cell holds an address: the slot of any other cell is
    // data (a number pushed by the code), never used as a pointer.
    auto* p = ref.by_ref() ? static_cast<std::uint8_t*>(ref.ptr()) : nullptr;
    if (!p)
        raise(c, msg::TypeIncorrect, msg::UneAffectation);
    return p;
}

void normalise(VMCONTEXTE* c, CELLULEVM& cell) {
    if (cell.base() == type::Field && !(cell.type_byte() & type::ByRef)) {
        const FieldCell f = FieldCell::read(cell);
        VM_vLitPropriete(c, f);
        cell = *c->pop();
        return;
    }
    if ((cell.type_byte() & type::ByRef) && !cell.desc().dim_count()) {
        TypeDescriptor d = cell.desc();
        d.type &= static_cast<std::uint8_t>(~type::ByRef);
        const void* p = cell.ptr();
        if (!p)
            raise(c, msg::TypeIncorrect, msg::UneAffectation);
        if (d.base() == type::Field) {
            CELLULEVM f;
            f.clear();
            std::memcpy(f.b, p, 10);
            f.b[10] = type::Field;
            normalise(c, f);
            cell = f;
            return;
        }
        VAL_vEmpileValeur(c, p, d);
        cell = *c->pop();
    }
}

void convert_cell(VMCONTEXTE* c, CELLULEVM& cell, std::uint8_t target) {
    if (cell.type_word() == target && cell.length() == 0)
        return;
    std::uint8_t t = cell.b[10];
    if (cell.b[11] != 0)
        raise(c, msg::TypeIncorrect, msg::UneTransformation);
    if (VAL_nConvertit(c, cell.b, &t, target) != 0)
        VM_vAbandonne(c, abandon::Error);
    const std::size_t keep = target == type::R6 ? 6 : kTypeSize[target & type::BaseMask];
    for (std::size_t i = keep; i < 10; ++i)
        cell.b[i] = 0;
    TypeDescriptor d;
    d.type = t;
    cell.set_desc(d);
}

bool real_is_zero(const CELLULEVM& cell) {
    if (cell.base() == type::R4)
        return (cell.u32() & 0x7FFFFFFFu) == 0;
    return (bytes::get_u64(cell.b) & 0x7FFFFFFFFFFFFFFFull) == 0;
}

} // namespace qx::ops
