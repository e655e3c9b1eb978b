// Helpers shared by the opcode handlers: operand decoding, the normalisation
// of an operand cell to a plain value, conversion of a cell and raising.
#pragma once

#include "language/values/conversions.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"

#include <cstdint>

namespace qx {
struct CLASSE;
}

namespace qx::ops {

inline std::uint16_t u16_operand(VMCONTEXTE* c) {
    std::uint16_t v = bytes::get_u16(c->ip);
    c->ip += 2;
    return v;
}
inline std::int16_t i16_operand(VMCONTEXTE* c) { return static_cast<std::int16_t>(u16_operand(c)); }
inline std::uint8_t u8_operand(VMCONTEXTE* c) { return *c->ip++; }
inline std::uint32_t u32_operand(VMCONTEXTE* c) {
    std::uint32_t v = bytes::get_u32(c->ip);
    c->ip += 4;
    return v;
}

// The local named by an i16 operand, bound first.
inline VARIABLEVM& bound_local(VMCONTEXTE* c) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(i16_operand(c)));
    if (!v.value)
        VM_vResoutLocale(c, v);
    return v;
}

// The storage of a local for a typed access of `size` bytes when the local is
// bound to a plain scalar at least that large; nullptr otherwise, and the
// caller takes its general path (which binds, checks and raises).
//
// A plain scalar has a type word below 32 (a base type, not by reference, no
// dimensions, no dynamic reference); the types large enough are a mask of
// bits, a constant where the size is one, so that the check is a compare and
// a bit test.
constexpr std::uint32_t plain_types(std::size_t size, bool numbers_only) {
    std::uint32_t mask = 0;
    for (std::uint8_t t = 0; t < 32; ++t)
        if (kTypeSize[t] >= size && (!numbers_only || (t >= type::U8 && t <= type::Currency)))
            mask |= std::uint32_t(1) << t;
    return mask;
}
// The masks by size (no plain scalar is larger than 10 bytes), made at
// compile time.
struct PlainTypeMasks {
    std::uint32_t any[11];
    std::uint32_t numbers[11];
};
constexpr PlainTypeMasks make_plain_type_masks() {
    PlainTypeMasks m{};
    for (std::size_t size = 0; size <= 10; ++size) {
        m.any[size] = plain_types(size, false);
        m.numbers[size] = plain_types(size, true);
    }
    return m;
}
inline constexpr PlainTypeMasks kPlainTypes = make_plain_type_masks();
inline std::uint8_t* plain_storage_of(const VARIABLEVM& v, std::uint32_t types) {
    const std::uint16_t w = v.desc.word();
    if (w < 32 && ((types >> w) & 1) && v.value) [[likely]]
        return static_cast<std::uint8_t*>(v.value);
    return nullptr;
}
inline std::uint8_t* plain_storage(const VARIABLEVM& v, std::size_t size) {
    return size <= 10 ? plain_storage_of(v, kPlainTypes.any[size]) : nullptr;
}
// The same for a raw store: only a number (types 2 to 10), so that no store
// can forge the pointer held by a string, an object, an array or a
// structure's members.
inline bool is_plain_number(const TypeDescriptor& d) {
    return d.ext == 0 && d.type >= type::U8 && d.type <= type::Currency;
}
inline std::uint8_t* plain_number_storage(const VARIABLEVM& v, std::size_t size) {
    return size <= 10 ? plain_storage_of(v, kPlainTypes.numbers[size]) : nullptr;
}

// The common subscript, done in place on the two top cells: a 16-bit index
// (or a 32-bit one within 16 bits) of a one-dimension array of numbers held
// by reference, within its bounds and its 65535 bytes. The array's cell
// becomes the element's value (`by_value`, for the types of
// set_number_value) or a reference to it; the caller drops the index's cell.
// False, with nothing changed, in every other case: the general subscript
// takes it (and raises what it raises).
// The array of a plain subscript as a reference cell shows it: its type
// byte, dynamic-reference byte, length, first dimension and storage slot.
struct PlainArray {
    std::uint8_t type, ext;
    std::uint16_t length, count;
    std::uint32_t slot;
};
// The subscript of `array` by the index cell into `out`.
template <bool ByValue> inline bool plain_subscript_of(const PlainArray& array, const CELLULEVM& index, CELLULEVM& out) {
    std::int32_t n;
    const std::uint16_t w = index.type_word();
    if (w == type::I16 && index.length() == 0)
        n = index.i16();
    else if (w == type::I32)
        n = index.i32();
    else
        return false;
    const std::uint8_t t = array.type;
    const std::uint8_t base = t & type::BaseMask;
    const std::uint16_t count = array.count;
    if (t != (base | type::ByRef | (1 << type::DimShift)) || array.ext != 0 || base < type::U8 ||
        base > type::Currency || n < 1 || n > count || n > 32767 || array.slot == 0)
        return false;
    const std::uint32_t size = kTypeSize[base];
    if (size * count > 65535 || (ByValue && !is_number_value_type(base)))
        return false;
    auto* element = static_cast<std::uint8_t*>(win::arena::ptr_of(array.slot)) + size * std::uint32_t(n - 1);
    if constexpr (ByValue) {
        set_number_value(out, element, base);
    } else {
        TypeDescriptor d;
        d.type = base;
        d.length = array.length;
        out.set_reference(win::arena::slot_of(element), d);
    }
    return true;
}
inline bool plain_subscript(CELLULEVM& array, const CELLULEVM& index, bool by_value) {
    const PlainArray a{array.type_byte(), array.b[11], array.length(), bytes::get_u16(array.b, 14), array.u32()};
    return by_value ? plain_subscript_of<true>(a, index, array) : plain_subscript_of<false>(a, index, array);
}

// REF of an array local and the subscript of plain_subscript in one: at[1]
// holds the index; at[0] becomes what REF then IDX.VAL (or IDX.REF) leave
// there. False, with at[0] left as it was, where plain_subscript refuses.
bool local_subscript(CELLULEVM* at, const VARIABLEVM& array, bool by_value);

enum class Arith { Add, Sub, Mul, Div };
// The four operations but the division on the common operands, without the
// general promotion: two 16-bit integers, two 32-bit ones or one of each,
// two 8-byte reals, two currency amounts or an amount and an integer. The
// result in a is the general operator's; false, with nothing changed, when
// that must run (other operands, a currency result out of range).
bool plain_arithmetic(CELLULEVM& a, const CELLULEVM& b, Arith op);

// Raises an error of the running code (does not return in a run).
[[noreturn]] void raise(VMCONTEXTE* c, std::uint32_t id, std::uint32_t detail = 0);
// 2707 for an array where one value is expected.
inline void check_scalar(VMCONTEXTE* c, const CELLULEVM& cell) {
    if (cell.desc().dim_count())
        raise(c, msg::IndiceManquant);
}

// Turns a reference cell into the value it designates and a field cell into
// its property's value, in place.
void normalise(VMCONTEXTE* c, CELLULEVM& cell);
// The general conversion of a value cell to a type code; the descriptor of a
// converted cell is the plain type, and bytes past the new value are cleared.
void convert_cell(VMCONTEXTE* c, CELLULEVM& cell, std::uint8_t target);
// True when a real cell (7 or 9) is zero, the sign bit ignored.
bool real_is_zero(const CELLULEVM& cell);

inline void drop_cell(VMCONTEXTE* c) { VAL_vLibereCelluleTemporaire(*c->pop()); }

// Frees what a cell taken off the stack holds (its temporary string) when the
// operation that took it ends, whether it returns or raises. An operation
// that hands the string on clears the cell.
class FreedOnExit {
public:
    explicit FreedOnExit(CELLULEVM& cell) : cell_(cell) {}
    ~FreedOnExit() { VAL_vLibereCelluleTemporaire(cell_); }
    FreedOnExit(const FreedOnExit&) = delete;
    FreedOnExit& operator=(const FreedOnExit&) = delete;

private:
    CELLULEVM& cell_;
};

// The class a class-reference local names (resolved by name when unbound);
// 4207 when no class has that name.
CLASSE* class_local(VMCONTEXTE* c, std::int16_t index);

// Releases a dynamic Automation object: a value (279), or a reference to a
// dynamic Automation variable (311), which is cleared; 4226 for any other cell.
void release_dynamic_automation(VMCONTEXTE* c, const CELLULEVM& cell);

// One subscript (the index on top) of the field or static array below it:
// the element's value, or a reference to it.
void subscript(VMCONTEXTE* c, bool by_value);

// The storage a reference cell designates: 2713 when the cell is not a
// reference or designates nothing.
std::uint8_t* referenced(VMCONTEXTE* c, const CELLULEVM& ref);

} // namespace qx::ops
