/*
 * Packs field references into cells and 10-byte locals, and forwards property reads and writes to
 * the single engine in g_engine, shared by every context.
 */
#include "language/vm/property_engine.h"

#include "language/vm/errors.h"

namespace qx {

namespace {
PropertyEngine* g_engine = nullptr;
}

// Byte 10, the type, is not checked here: the caller must already know the cell holds a field.
FieldCell FieldCell::read(const CELLULEVM& cell) {
    FieldCell f;
    f.object = bytes::get_u32(cell.b, 0);
    f.kind = cell.b[4];
    f.property = cell.b[5];
    f.first = bytes::get_u16(cell.b, 6);
    f.second = bytes::get_u16(cell.b, 8);
    return f;
}

void FieldCell::write(CELLULEVM& cell) const {
    cell.clear();
    bytes::put_u32(cell.b, 0, object);
    cell.b[4] = kind;
    cell.b[5] = property;
    bytes::put_u16(cell.b, 6, first);
    bytes::put_u16(cell.b, 8, second);
    cell.b[10] = type::Field;
}

void FieldCell::store(void* storage) const {
    auto* p = static_cast<std::uint8_t*>(storage);
    bytes::put_u32(p, 0, object);
    p[4] = kind;
    // Only the stored copy turns 255 into 0; write() keeps 255, and a code such as 7 passes
    // unchanged.
    p[5] = property == 255 ? 0 : property;
    bytes::put_u16(p, 6, first);
    bytes::put_u16(p, 8, second);
}

PropertyEngine* VM_pSetMoteurProprietes(PropertyEngine* engine) {
    PropertyEngine* previous = g_engine;
    // The replaced engine is not deleted, so a caller can reinstall it later.
    g_engine = engine;
    return previous;
}

void VM_vLitPropriete(VMCONTEXTE* ctx, const FieldCell& field) {
    if (!g_engine) {
        ERR_nSignale(ctx, msg::NonDisponible, "propri\351t\351 d'un champ", nullptr);
        return;
    }
    g_engine->read(ctx, field);
}

int VM_nEcritPropriete(VMCONTEXTE* ctx, const FieldCell& field, const CELLULEVM& value) {
    if (!g_engine) {
        ERR_nSignale(ctx, msg::NonDisponible, "propri\351t\351 d'un champ", nullptr);
        // Reached only if ERR_nSignale returns; 0 does not ask the run to stop.
        return 0;
    }
    return g_engine->write(ctx, field, value);
}

} // namespace qx
