// The bridge from the language to the properties of fields and windows. A
// field cell (type 17) holds {u32 object, u8 kind, u8 property code (0: the
// value), u16 first subscript, u16 second subscript; 65535 = none}; the field
// engine installs the engine that reads and writes those properties.
#pragma once

#include "language/values/value.h"

#include <cstdint>

namespace qx {

class VMCONTEXTE;

constexpr std::uint16_t kNoSubscript = 65535;

struct FieldCell {
    std::uint32_t object = 0;
    std::uint8_t kind = 0;
    std::uint8_t property = 0;
    std::uint16_t first = kNoSubscript;
    std::uint16_t second = kNoSubscript;

    static FieldCell read(const CELLULEVM& cell);
    void write(CELLULEVM& cell) const; // the cell becomes a field cell (type 17)
    // The reference's 10 bytes as a field local holds them; a reference that
    // names no property (255) designates the value (0).
    void store(void* storage) const;
};

constexpr std::uint16_t kTailleReferenceObjet = 10;

class PropertyEngine {
public:
    virtual ~PropertyEngine() = default;
    // Pushes the property's value on the context's value stack (one cell).
    virtual void read(VMCONTEXTE* ctx, const FieldCell& field) = 0;
    // Writes the property from a value cell; answers 0, or 2 when the write
    // asks the run to stop (state 2, the run left with code 6).
    virtual int write(VMCONTEXTE* ctx, const FieldCell& field, const CELLULEVM& value) = 0;
};

// Installs the engine (nullptr: none); answers the previous one.
PropertyEngine* VM_pSetMoteurProprietes(PropertyEngine* engine);
// Reads a property onto the value stack; without an engine raises 2791.
void VM_vLitPropriete(VMCONTEXTE* ctx, const FieldCell& field);
// Writes a property; without an engine raises 2791.
int VM_nEcritPropriete(VMCONTEXTE* ctx, const FieldCell& field, const CELLULEVM& value);

} // namespace qx
