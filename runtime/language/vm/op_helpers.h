// Helpers shared by the opcode handlers: operand decoding, the normalisation
// of an operand cell to a plain value, conversion of a cell and raising.
#pragma once

#include "language/values/conversions.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"
#include "language/vm/errors.h"
#include "language/vm/plain_number.h"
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
// The record of the local of a 16-bit index, and of the one whose index is
// the operand at p (indexes are validated at load).
inline const VARIABLEVM& local_at(const VARIABLEVM* locals, std::int16_t index) {
    return locals[static_cast<std::size_t>(index)];
}
inline const VARIABLEVM& operand_local(const VARIABLEVM* locals, const std::uint8_t* p) {
    return local_at(locals, bytes::get_i16(p));
}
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

// The common subscript: a 16-bit index (or a 32-bit one within 16 bits) of a
// one-dimension array of numbers held by reference (or the first of an array
// of two or three dimensions), within its bounds and its 65535 bytes. The helpers below answer it without a call (the run loop's
// cases use them too); in every other case they answer false or nullptr,
// with nothing changed, and the general subscript takes it (and raises what
// it raises). An array not wholly in the arena's range is left to the
// general path, whose checked conversion stops the process on a bad slot.
//
// The array of a plain subscript as a reference cell shows it: its type
// byte, dynamic-reference byte, length, first dimension and the address of
// its storage.
struct PlainArray {
    std::uint8_t type, ext;
    std::uint16_t length, count;
    std::uint16_t inner[2]; // the second and third dimensions
    std::uint64_t at;
};
// The array a reference cell designates.
inline PlainArray plain_array(const CELLULEVM& array) {
    return {array.type_byte(),          array.b[11],
            array.length(),             bytes::get_u16(array.b, 14),
            {bytes::get_u16(array.b, 16), bytes::get_u16(array.b, 18)},
            array.u32()};
}
// The array of the reference REF would push for a local: its descriptor
// with the reference bit (an unbound local has no storage: address 0,
// refused). The dimensions of a local that has none are never read.
inline PlainArray plain_array(const VARIABLEVM& array) {
    const TypeDescriptor& d = array.desc;
    return {static_cast<std::uint8_t>(d.type | type::ByRef),
            d.ext,
            d.length,
            d.dims[0],
            {d.dims[1], d.dims[2]},
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(array.value))};
}
// The index of a plain subscript's cell: a 16-bit or a 32-bit integer.
inline bool plain_index(const CELLULEVM& index, std::int32_t& n) {
    const std::uint16_t w = index.type_word();
    if (w == type::I16 && index.length() == 0)
        n = index.i16();
    else if (w == type::I32)
        n = index.i32();
    else
        return false;
    return true;
}
// The element types of a plain subscript, by value (the types of
// set_number_value) and by reference (every number), as bits by type code.
constexpr std::uint32_t element_types(bool by_value) {
    std::uint32_t mask = 0;
    for (std::uint8_t t = type::U8; t <= type::Currency; ++t)
        if (!by_value || is_number_value_type(t))
            mask |= std::uint32_t(1) << t;
    return mask;
}
// The storage of element n (from 1) of an array of `count` elements of
// `size` bytes at address `at`: within the count and 32767, the whole array
// within 65535 bytes and in the arena (every element's slot is then its
// address).
inline std::uint8_t* plain_element_at(std::uint64_t at, std::uint32_t count, std::uint32_t size, std::int32_t n) {
    if (static_cast<std::uint32_t>(n) - 1u >= (count < 32767 ? count : 32767u))
        return nullptr;
    const std::uint32_t whole = size * count;
    if (whole > 65535 || !win::arena::inside(at, whole))
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(at + size * (static_cast<std::uint32_t>(n) - 1u)));
}
// The storage of element n (from 1) of the array, its element type one of
// kTypes (bits by type code).
template <std::uint32_t kTypes> inline std::uint8_t* plain_element_of(const PlainArray& array, std::int32_t n) {
    // One dimension, by reference, no dynamic reference, a number: the type
    // and dynamic-reference bytes as one word, less the base type, are
    // exactly those of one dimension by reference.
    const std::uint32_t w = array.type | std::uint32_t(array.ext) << 8;
    const std::uint32_t base = w & type::BaseMask;
    if ((w ^ base) != (type::ByRef | (1 << type::DimShift)) || !((kTypes >> base) & 1))
        return nullptr;
    return plain_element_at(array.at, array.count, kTypeSize[base], n);
}
// The storage of element n (from 1) of the array, read by value or by
// reference.
template <bool ByValue> inline std::uint8_t* plain_element(const PlainArray& array, std::int32_t n) {
    return plain_element_of<element_types(ByValue)>(array, n);
}
// What the subscript leaves in `out`: the element's value, or a reference.
template <bool ByValue> inline void set_element(CELLULEVM& out, const PlainArray& array, const std::uint8_t* element) {
    const std::uint8_t base = array.type & type::BaseMask;
    if constexpr (ByValue) {
        set_number_value(out, element, base);
    } else {
        TypeDescriptor d;
        d.type = base;
        d.length = array.length;
        out.set_reference(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(element)), d);
    }
}
// The first subscript of an array of numbers of two or three dimensions
// held by reference (no dynamic reference): the array of one dimension less
// at subscript n (from 1), by value too, with the descriptor the general
// subscript gives it; n within the first dimension and 32767, the whole
// array within 65535 bytes and in the arena.
inline bool plain_row(const PlainArray& array, std::int32_t n, PlainArray& row) {
    constexpr std::uint32_t kTypes = element_types(false);
    const std::uint32_t w = array.type | std::uint32_t(array.ext) << 8;
    const std::uint32_t base = w & type::BaseMask;
    const std::uint32_t dims = (w ^ base ^ type::ByRef) >> type::DimShift;
    if ((w & type::ByRef) == 0 || dims < 2 || dims > 3 || !((kTypes >> base) & 1))
        return false;
    // The bytes of one row; the rows within 65535 bytes in all.
    const std::uint64_t bytes = std::uint64_t(kTypeSize[base]) * array.inner[0] * (dims == 3 ? array.inner[1] : 1u);
    const std::uint8_t* at = bytes <= 65535 ? plain_element_at(array.at, array.count, static_cast<std::uint32_t>(bytes), n) : nullptr;
    if (!at)
        return false;
    row = {static_cast<std::uint8_t>(base | type::ByRef | (dims - 1) << type::DimShift),
           0,
           array.length,
           array.inner[0],
           {array.inner[1], 0},
           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at))};
    return true;
}
// A reference cell that shows the array (within the arena).
inline void set_array_reference(CELLULEVM& out, const PlainArray& array) {
    TypeDescriptor d;
    d.type = array.type;
    d.ext = array.ext;
    d.length = array.length;
    d.dims[0] = array.count;
    d.dims[1] = array.inner[0];
    d.dims[2] = array.inner[1];
    out.set_reference(static_cast<std::uint32_t>(array.at), d);
}
// The subscript n of `array` into `out`: an element, or the row of an array
// of two or three dimensions.
template <bool ByValue> inline bool plain_subscript_at(const PlainArray& array, std::int32_t n, CELLULEVM& out) {
    if (const std::uint8_t* element = plain_element<ByValue>(array, n)) {
        set_element<ByValue>(out, array, element);
        return true;
    }
    PlainArray row;
    if (!plain_row(array, n, row))
        return false;
    set_array_reference(out, row);
    return true;
}
// The subscript of `array` by the index cell into `out`.
template <bool ByValue> inline bool plain_subscript_of(const PlainArray& array, const CELLULEVM& index, CELLULEVM& out) {
    std::int32_t n;
    return plain_index(index, n) && plain_subscript_at<ByValue>(array, n, out);
}
// Done in place on the two top cells: the array's cell becomes the element's
// value (`by_value`) or a reference to it; the caller drops the index's cell.
inline bool plain_subscript(CELLULEVM& array, const CELLULEVM& index, bool by_value) {
    const PlainArray a = plain_array(array);
    return by_value ? plain_subscript_of<true>(a, index, array) : plain_subscript_of<false>(a, index, array);
}

inline void set_i16(PlainNumber& n, std::int32_t v) {
    n.type = type::I16;
    n.i = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}
inline void set_i32(PlainNumber& n, std::int32_t v) {
    n.type = type::I32;
    n.i = v;
}
inline void set_f64(PlainNumber& n, double v) {
    n.type = type::R8;
    n.f = v;
}
inline void set_f32(PlainNumber& n, float v) {
    n.type = type::R4;
    n.f = v;
}
inline bool is_integer(const PlainNumber& n) { return n.type == type::I16 || n.type == type::I32; }
inline bool is_real(const PlainNumber& n) { return n.type == type::R8 || n.type == type::R4; }
// The number a value cell holds; false for any other cell.
inline bool plain_number_of(const CELLULEVM& c, PlainNumber& n) {
    n.type = c.type_word();
    if (n.type == type::I16)
        n.i = c.i16();
    else if (n.type == type::I32)
        n.i = c.i32();
    else if (n.type == type::R8)
        n.f = c.f64();
    else
        return false;
    return true;
}
// The value cell of a number of plain_number_of (no 4-byte real: a cell's
// is never taken as one).
inline void set_plain_number(CELLULEVM& c, const PlainNumber& n) {
    if (n.type == type::I16)
        c.set_i16(static_cast<std::int16_t>(n.i));
    else if (n.type == type::I32)
        c.set_i32(n.i);
    else
        c.set_f64(n.f);
}
// The value of the number stored at p with type code t, as a value cell of
// set_number_value holds it; false for the types without a PlainNumber.
inline bool stored_plain_number(const std::uint8_t* p, std::uint8_t t, PlainNumber& n) {
    switch (t) {
    case type::U8:
        set_i16(n, p[0]);
        return true;
    case type::I16:
        set_i16(n, bytes::get_i16(p));
        return true;
    case type::U16:
        set_i32(n, bytes::get_u16(p));
        return true;
    case type::I32:
        set_i32(n, bytes::get_i32(p));
        return true;
    case type::R4:
        set_f32(n, bytes::get_f32(p));
        return true;
    case type::R8:
        set_f64(n, bytes::get_f64(p));
        return true;
    default:
        return false;
    }
}
// A number into a currency variable at p as the assignment converts it (an
// integer exactly, a real rounded at the sixth decimal), and += or -= of it
// on one; false, with nothing changed, when the amount or the result does
// not fit (the general path's error).
bool store_currency(std::uint8_t* p, const PlainNumber& n);
bool currency_compound(std::uint8_t* p, const PlainNumber& n, bool add);

// plain_store for a PlainNumber: into storage of exactly its type, or of a
// byte from a 16-bit integer (its low byte), of an unsigned 16-bit integer
// from a 16 or 32-bit one (its low 16 bits) or of a 4-byte real from an
// integer or a real (narrowed; in test mode an 8-byte real beyond the 4-byte
// range is the conversion's error, left to it) or of currency, as the
// assignment converts them.
inline bool store_plain_number(std::uint8_t* p, std::uint16_t t, const PlainNumber& n) {
    if (t == type::Currency)
        return store_currency(p, n);
    if (t == type::U8 && n.type == type::I16) {
        p[0] = static_cast<std::uint8_t>(n.i);
        return true;
    }
    if (t == type::R4) {
        float f;
        if (is_integer(n))
            f = static_cast<float>(n.i);
        else if (n.type == type::R4)
            f = static_cast<float>(n.f);
        else if (n.type == type::R8 && (!VAL_bModeTest() || (n.f >= -kFloatMax && n.f <= kFloatMax)))
            f = narrow_to_float(n.f);
        else
            return false;
        bytes::put_f32(p, 0, f);
        return true;
    }
    if (t == type::U16 && is_integer(n)) {
        bytes::put_u16(p, 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(n.i)));
        return true;
    }
    if (n.type != t)
        return false;
    if (t == type::I16)
        bytes::put_i16(p, 0, static_cast<std::int16_t>(n.i));
    else if (t == type::I32)
        bytes::put_i32(p, 0, n.i);
    else
        bytes::put_f64(p, 0, n.f);
    return true;
}

// += or -= of a 32-bit amount on the integer variable at p of type word T (a
// byte, a 16 or 32-bit integer, signed or not), wrapping at its width; false
// for any other type.
inline bool add_to_integer(std::uint8_t* p, std::uint16_t T, std::uint32_t y) {
    switch (T) {
    case type::U8:
        p[0] = static_cast<std::uint8_t>(p[0] + y);
        return true;
    case type::I16:
    case type::U16:
        bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) + y));
        return true;
    case type::I32:
    case type::U32:
        bytes::put_u32(p, 0, bytes::get_u32(p) + y);
        return true;
    default:
        return false;
    }
}
// The common += and -= on a variable of type word T: an integer on an
// integer variable, a real on an 8-byte real, an integer or a real on a
// 4-byte real (the amount as an 8-byte real, the sum narrowed), either on
// currency (currency_compound). False, with nothing changed, where the
// general compound assignment must run.
inline bool plain_compound(std::uint8_t* p, std::uint16_t T, const PlainNumber& value, bool add) {
    if (T == type::Currency)
        return currency_compound(p, value, add);
    if (T == type::R4) {
        const double y = is_real(value) ? value.f : static_cast<double>(value.i);
        bytes::put_f32(p, 0, narrow_to_float(double(bytes::get_f32(p)) + (add ? y : -y)));
        return true;
    }
    if (is_integer(value)) {
        const auto y = static_cast<std::uint32_t>(value.i);
        return add_to_integer(p, T, add ? y : 0u - y);
    }
    if (T == type::R8) {
        bytes::put_f64(p, 0, bytes::get_f64(p) + (add ? value.f : -value.f));
        return true;
    }
    return false;
}

enum class Arith { Add, Sub, Mul, Div };
// The same for a 4-byte real on either side, as the general operator
// promotes them: with a 4-byte real or an integer (the integer brought to 4
// bytes; the result computed on the widened values and narrowed to 4
// bytes), with an 8-byte real (an 8-byte result); not Div. Apart from
// plain_number_arithmetic, whose inline uses in the run loop take no such
// operand and run fewer instructions without it.
bool real4_arithmetic(PlainNumber& a, const PlainNumber& b, Arith op);
// The integer and real operands of plain_arithmetic, inline for the run
// loop: two 16-bit integers (a sum or difference wraps, a product that does
// not fit gives 32 bits), two 32-bit ones or one of each (wrapping), two
// 8-byte reals. False, with nothing changed, for any other operands.
inline bool plain_number_arithmetic(PlainNumber& a, const PlainNumber& b, Arith op) {
    if (op == Arith::Div)
        return false;
    const bool ia = a.type == type::I16 || a.type == type::I32, ib = b.type == type::I16 || b.type == type::I32;
    if (a.type == type::I16 && b.type == type::I16) {
        const std::int32_t x = a.i, y = b.i;
        const std::int32_t r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
        if (op != Arith::Mul || (r >= -32768 && r <= 32767))
            set_i16(a, r);
        else
            set_i32(a, r);
        return true;
    }
    if (ia && ib) { // a 16-bit operand is widened to 32 bits
        const auto x = static_cast<std::uint32_t>(a.i), y = static_cast<std::uint32_t>(b.i);
        set_i32(a, static_cast<std::int32_t>(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y));
        return true;
    }
    if (a.type == type::R8 && b.type == type::R8) {
        const double x = a.f, y = b.f;
        set_f64(a, op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
        return true;
    }
    return false;
}
// The same on two value cells, the result in a.
inline bool plain_number_arithmetic(CELLULEVM& a, const CELLULEVM& b, Arith op) {
    PlainNumber x{}, y{};
    if (!plain_number_of(a, x) || !plain_number_of(b, y) || !plain_number_arithmetic(x, y, op))
        return false;
    set_plain_number(a, x);
    return true;
}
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
