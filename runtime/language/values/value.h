// Value cells and type codes: the 10-byte type descriptor, the 20-byte cell of
// the value stack (CELLULEVM) and the variable record (VARIABLEVM), with the
// size and element computations and the variable look-up.
//
// Cells live in the value stack (low arena) and are read and written byte by
// byte; a variable record is a 49-byte record in compiled code, read into a
// native record whose value pointer is a native pointer.
#pragma once

#include "layer/arena.h"
#include "layer/bytes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qx {

class VMCONTEXTE;

namespace type {
constexpr std::uint8_t None = 0, Char = 1, U8 = 2, I16 = 3, U16 = 4, I32 = 5, U32 = 6, R4 = 7, R6 = 8,
                       R8 = 9, Currency = 10, NumText = 11, DynString = 12, Fixed = 13, LenLed = 14,
                       ZText = 15, Struct = 16, Field = 17, NoStorage = 18, Object = 19, ClassRef = 20,
                       TempAuto = 21, Memo = 22, Auto = 23, DynArray = 24;
constexpr std::uint16_t DynObject = 275, DynAuto = 279, DynArrayRef = 280;
constexpr std::uint8_t BaseMask = 0x1F, ByRef = 0x20, DimShift = 6;
} // namespace type

// Storage size of each base type code; 0 means the size comes from elsewhere.
inline constexpr std::uint8_t kTypeSize[32] = {
    0, 1, 1, 2, 2, 4, 4, 4, 6, 8, 10, 0, 4, 0, 0, 0, // 0-15
    0, 10, 0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, // 16-31
};

constexpr std::size_t kDescriptorSize = 10;
constexpr std::size_t kCellSize = 20;
constexpr std::size_t kVariableRecordSize = 49;
constexpr std::size_t kVariableNameSize = 34;

struct TypeDescriptor {
    std::uint8_t type = 0; // base code in bits 0-4, by reference bit 5, dimensions in bits 6-7
    std::uint8_t ext = 0;  // non-zero for the dynamic references
    std::uint16_t length = 0;
    std::uint16_t dims[3] = {0, 0, 0};

    std::uint8_t base() const { return type & type::BaseMask; }
    bool by_ref() const { return (type & type::ByRef) != 0; }
    int dim_count() const { return type >> type::DimShift; }
    std::uint16_t word() const { return static_cast<std::uint16_t>(type | (ext << 8)); }

    static TypeDescriptor read(const void* p) {
        TypeDescriptor d;
        d.type = bytes::get_u8(p, 0);
        d.ext = bytes::get_u8(p, 1);
        d.length = bytes::get_u16(p, 2);
        for (int i = 0; i < 3; ++i)
            d.dims[i] = bytes::get_u16(p, 4 + 2 * i);
        return d;
    }
    void write(void* p) const {
        bytes::put_u8(p, 0, type);
        bytes::put_u8(p, 1, ext);
        bytes::put_u16(p, 2, length);
        for (int i = 0; i < 3; ++i)
            bytes::put_u16(p, 4 + 2 * i, dims[i]);
    }
    bool operator==(const TypeDescriptor&) const = default;
};

// A value-stack cell: 10 bytes of value, then the descriptor.
struct CELLULEVM {
    std::uint8_t b[kCellSize];

    std::uint8_t* value() { return b; }
    const std::uint8_t* value() const { return b; }
    std::uint8_t type_byte() const { return b[10]; }
    std::uint8_t base() const { return b[10] & type::BaseMask; }
    std::uint16_t type_word() const { return bytes::get_u16(b, 10); }
    void set_type_word(std::uint16_t w) { bytes::put_u16(b, 10, w); }
    std::uint16_t length() const { return bytes::get_u16(b, 12); }
    // A reference cell: its value slot holds the address of the value.
    bool by_ref() const { return (b[10] & type::ByRef) != 0; }
    TypeDescriptor desc() const { return TypeDescriptor::read(b + 10); }
    void set_desc(const TypeDescriptor& d) { d.write(b + 10); }

    std::int16_t i16() const { return bytes::get_i16(b); }
    std::int32_t i32() const { return bytes::get_i32(b); }
    std::uint32_t u32() const { return bytes::get_u32(b); }
    double f64() const { return bytes::get_f64(b); }
    float f32() const { return bytes::get_f32(b); }
    // The pointer held in the 4-byte value slot (strings, references, objects).
    void* ptr() const { return win::arena::ptr_of(u32()); }

    // Three plain stores: a loop or a memset over the 20 bytes may become a
    // string instruction, which costs more than the rest of a fast opcode.
    void clear() {
        bytes::put_u64(b, 0, 0);
        bytes::put_u64(b, 8, 0);
        bytes::put_u32(b, 16, 0);
    }
    // A value of at most 8 bytes and its type byte, every other byte zero:
    // three stores, so that a later read of the type (its byte or its word)
    // lies within one of them and takes its bytes from the store at once.
    void set_plain(std::uint64_t value, std::uint8_t t) {
        bytes::put_u64(b, 0, value);
        bytes::put_u64(b, 8, std::uint64_t(t) << 16);
        bytes::put_u32(b, 16, 0);
    }
    void set_i16(std::int16_t v) { set_plain(static_cast<std::uint16_t>(v), type::I16); }
    void set_i32(std::int32_t v) { set_plain(static_cast<std::uint32_t>(v), type::I32); }
    void set_f64(double v) { set_plain(std::bit_cast<std::uint64_t>(v), type::R8); }
    void set_f32(float v) { set_plain(std::bit_cast<std::uint32_t>(v), type::R4); }
    void set_string(char* text) { set_string_slot(win::arena::slot_of(text)); }
    void set_string_slot(std::uint32_t slot) { set_plain(slot, type::DynString); }
    char* string() const { return static_cast<char*>(ptr()); }
    // A reference to the value at `slot` of type `d` (the dimensions kept
    // only for an array).
    void set_reference(std::uint32_t slot, TypeDescriptor d) {
        clear();
        bytes::put_u32(b, 0, slot);
        d.type |= type::ByRef;
        if (!d.dim_count())
            d.dims[0] = d.dims[1] = d.dims[2] = 0;
        set_desc(d);
    }
};
static_assert(sizeof(CELLULEVM) == kCellSize);

// The number types whose value cell is the stored number itself (a byte
// widened to 16 bits, an unsigned word to 32): U8, I16, U16, I32, U32, R4, R8.
constexpr bool is_number_value_type(std::uint8_t t) {
    return (t >= type::U8 && t <= type::R4) || t == type::R8;
}
// The value cell of such a number stored at `v`.
inline void set_number_value(CELLULEVM& c, const std::uint8_t* v, std::uint8_t t) {
    switch (t) {
    case type::U8:
        c.set_i16(static_cast<std::int16_t>(v[0]));
        return;
    case type::I16:
        c.set_i16(bytes::get_i16(v));
        return;
    case type::U16:
        c.set_i32(static_cast<std::int32_t>(bytes::get_u16(v)));
        return;
    case type::R8:
        c.set_f64(bytes::get_f64(v));
        return;
    default: // I32, U32, R4: the four bytes as they are
        c.clear();
        std::memcpy(c.b, v, 4);
        c.b[10] = t;
    }
}

// Copies the n bytes of a value of a base type (n from kTypeSize: 0, 1, 2,
// 4, 6, 8 or 10) by fixed-size moves: a copy of a variable size is a call.
inline void copy_type_bytes(std::uint8_t* out, const void* value, std::size_t n) {
    switch (n) {
    case 1: std::memcpy(out, value, 1); break;
    case 2: std::memcpy(out, value, 2); break;
    case 4: std::memcpy(out, value, 4); break;
    case 6: std::memcpy(out, value, 6); break;
    case 8: std::memcpy(out, value, 8); break;
    case 10: std::memcpy(out, value, 10); break;
    default: break;
    }
}

// The cell of a value pushed as its bytes (VAL_vEmpileBrut): an array's
// slot with its whole descriptor, otherwise the value's 1, 2, 4, 8 or 10
// bytes (a type without storage of its own copies nothing rather than read
// past its value) with the descriptor's first four bytes.
inline void set_raw_value(CELLULEVM& c, const void* value, const TypeDescriptor& d) {
    c.clear();
    if (d.dim_count()) {
        std::memcpy(c.value(), value, 4);
        c.set_desc(d);
        return;
    }
    if (value)
        copy_type_bytes(c.value(), value, kTypeSize[d.base()]);
    c.b[10] = d.type;
    c.b[11] = d.ext;
    bytes::put_u16(c.b, 12, d.length);
}

namespace varflag {
constexpr std::uint8_t Resolve = 1, Publish = 2, Param = 4, OwnsString = 8, Optional = 16, Outside = 32;
}

// A variable record in its native form.
struct VARIABLEVM {
    char name[kVariableNameSize] = {};
    TypeDescriptor desc;
    void* value = nullptr;        // bound storage, nullptr until bound
    std::uint32_t file_slot = 0;  // the record's value slot as compiled (class descriptions)
    std::uint8_t flags = 0;

    // Reads a 49-byte record of compiled code (the name is always terminated).
    static VARIABLEVM read(const void* record);
    // Writes the record in its 49-byte form (the value slot as compiled).
    void write(void* record) const;
};

// Whether a block's record is of a local it declares itself (no parameter,
// no name resolved on use, nothing from outside): every activation's record
// of it is made from the compiled one and only its binding changes, so that
// it keeps the compiled descriptor.
inline bool keeps_compiled_descriptor(const VARIABLEVM& v) {
    return !(v.flags & (varflag::Param | varflag::Resolve | varflag::Outside));
}

// Storage size of a value (capped at 65535 for arrays).
std::uint16_t VAL_nTaille(const TypeDescriptor& d, bool element_only, const void* value);
// Number of elements: 1 for a non-array, the product of the dimensions (16 bits) otherwise.
std::uint16_t VAL_nNbElements(const TypeDescriptor& d);
// Address of a variable's value or of one element (1-based subscripts, at most
// 3, 65535 ends the list; nullptr for no subscripts); nullptr when refused.
void* VM_pGetAdresseElement(const VARIABLEVM& v, const std::uint16_t* subscripts);
// The record of that name, searched from the last back to the first.
VARIABLEVM* VM_pChercheVariable(const char* name, VARIABLEVM* records, std::size_t count);
// Frees the dynamic strings held by a value (one string, or an array of strings).
void VM_vLibereChaines(void* value, const TypeDescriptor& d);

// Pushing values on the context's value stack.
void VAL_vEmpileValeur(VMCONTEXTE* ctx, const void* value, const TypeDescriptor& d);
void VAL_vEmpileBrut(VMCONTEXTE* ctx, const void* value, const TypeDescriptor& d);
void VAL_vEmpileReference(VMCONTEXTE* ctx, void* address, const TypeDescriptor& d);
// Stores a native value into the context's result cell.
void VM_vSetResultat(VMCONTEXTE* ctx, std::uint8_t type, std::uint16_t length, const void* value);

} // namespace qx

namespace qx {

// Variables by name: the running procedure's locals, then the public tables
// up the chain of contexts; the 49-byte record is copied when found bound.
bool VM_bCopieVariable(VMCONTEXTE* ctx, const char* name, VARIABLEVM* out);
// A variable that lives outside the language (predefined variables of the
// libraries, items of data files); none is known until those layers exist.
bool VM_bChercheVariableExterne(VMCONTEXTE* ctx, VARIABLEVM* record);
// A record for a name: a field or window of the current window (once the
// window engine exists), else a variable.
bool VM_bResoutIdentificateur(VMCONTEXTE* ctx, const char* name, VARIABLEVM* out);
// Pushes an object or a dynamic reference: a null object pushes the integer 0.
void VAL_vEmpileObjet(VMCONTEXTE* ctx, std::uint32_t object, std::uint16_t type_word);

// A growable array of fixed-size records (the class layer's tables).
struct TABLEAUENREG {
    std::uint16_t growth = 0;
    std::uint16_t record_size = 0;
    std::uint16_t capacity = 0;
    std::uint16_t count = 0;
    std::uint8_t* block = nullptr; // low-arena block of capacity x record size bytes
    std::uint16_t current = 0;
};
void VAL_vInitTableauEnreg(TABLEAUENREG* a, std::uint16_t record_size, std::uint16_t growth);
void* VAL_pAjouteEnreg(TABLEAUENREG* a);
bool VAL_bAjouteCopieEnreg(TABLEAUENREG* a, const void* record);
bool VAL_bAgranditTableauEnreg(TABLEAUENREG* a);
void VAL_vAjusteTableauEnreg(TABLEAUENREG* a);
bool VAL_bSupprimeEnreg(TABLEAUENREG* a, std::uint16_t n);
void* VAL_pEnreg(TABLEAUENREG* a, std::uint16_t n); // record n (1-based), nullptr outside

} // namespace qx
