// The work of the fused element opcodes (superinstructions.h) for the run
// loop. Each makes every check the instructions of its sequence would make
// and, when all pass, does what they would do; otherwise it changes nothing
// and the instructions run one by one. A subscript reads its instructions
// from the run copy at ip (just past the fused byte); a statement reads
// what its instructions are from the block's side table (element_table.h),
// decided at load. The statements are out of line: built into the loop,
// their many checks would take the registers of the loop's own variables.
#pragma once

#include "language/values/value.h"
#include "language/vm/op_helpers.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qx {

// The subscript instruction at p (LD.I32 or LD.I16 of a local, PUSHI16,
// PUSHI32): its value in n and its length, as the instruction would push it
// and IDX would take it; 0 when the instruction must run (a local not bound
// to a plain number large enough).
inline std::size_t element_index(const std::uint8_t* p, const VARIABLEVM* locals, std::int32_t& n) {
    const std::uint8_t op = p[0];
    if (op == op_byte(Op::LD_I32) || op == op_byte(Op::LD_I16)) {
        const bool wide = op == op_byte(Op::LD_I32);
        const std::uint8_t* v = ops::plain_storage(ops::operand_local(locals, p + 1), wide ? 4 : 2);
        if (!v)
            return 0;
        n = wide ? bytes::get_i32(v) : bytes::get_i16(v);
        return 3;
    }
    if (op == op_byte(Op::PUSHI16)) {
        n = bytes::get_i16(p + 1);
        return 3;
    }
    if (op == op_byte(Op::PUSHI32)) {
        n = static_cast<std::int32_t>(bytes::get_u32(p + 1));
        return 5;
    }
    return 0;
}

// The element type of a local declared as an array of `rank` dimensions of
// numbers (types 2 to 10, no dynamic reference) of at most 65535 bytes, with
// what the typed forms check of it in `declared`; 0 for any other.
std::uint8_t declared_number_array(const CodeBlock& b, std::int16_t local, std::uint8_t rank, ElementArray& declared);

// The fused opcode of the element statement at `offset` of the block's
// stored code (ELEM_SET or ELEM_UPDATE), 0 when the instructions there are
// not one.
std::uint8_t element_statement_at(const CodeBlock& block, std::size_t offset);
// The element statement of the block's run copy whose fused opcode is at
// `offset`, added to its side table at load from the stored code; false,
// with nothing added, when the instructions there are not one (the opcode
// is then not fused).
bool add_element_statement(CodeBlock& block, std::size_t offset);

namespace element {

// The typed forms a load gives a statement (ElementStatement::typed), by
// their shape (a[i] = x, += x, -= x; a[i] = a[i] op x; a[i] = b[j] op x),
// the arrays' element type, whether every local of the statement is one
// the block declares (no parameter, no name resolved on use, nothing from
// outside: its record keeps the compiled descriptor in every activation, so
// that only its binding is checked) and whether its arrays have two or
// three dimensions (their whole descriptors checked), in that order.
// clang-format off
#define QX_TYPED_ELEMENT_SHAPES(X, suffix, declared, multi) \
    X(SetI16##suffix, set, I16, declared, multi) X(SetI32##suffix, set, I32, declared, multi) \
    X(SetR8##suffix, set, R8, declared, multi) \
    X(SameI16##suffix, same, I16, declared, multi) X(SameI32##suffix, same, I32, declared, multi) \
    X(SameR8##suffix, same, R8, declared, multi) \
    X(OtherI16##suffix, other, I16, declared, multi) X(OtherI32##suffix, other, I32, declared, multi) \
    X(OtherR8##suffix, other, R8, declared, multi)
#define QX_TYPED_ELEMENT_FORMS(X) \
    QX_TYPED_ELEMENT_SHAPES(X, , false, false) QX_TYPED_ELEMENT_SHAPES(X, Declared, true, false) \
    QX_TYPED_ELEMENT_SHAPES(X, Dimensions, false, true)
// clang-format on
enum Typed : std::uint8_t {
    None,
#define QX_TYPED_ELEMENT_ENUM(name, shape, t, declared, multi) name,
    QX_TYPED_ELEMENT_FORMS(QX_TYPED_ELEMENT_ENUM)
#undef QX_TYPED_ELEMENT_ENUM
    TypedCount
};
// From a form to its form on declared locals, and to its form on arrays of
// several dimensions.
constexpr std::uint8_t OnDeclared = SetI16Declared - SetI16, OnDimensions = SetI16Dimensions - SetI16;

static_assert(sizeof(TypeDescriptor) == kDescriptorSize, "a descriptor's bytes in order, no padding");
// The first 8 bytes of a descriptor with the reference bit set: a parameter
// by reference is bound without it.
inline std::uint64_t descriptor_bytes(const TypeDescriptor& desc) {
    std::uint64_t d;
    std::memcpy(&d, &desc, sizeof d);
    return d | type::ByRef;
}
// The storage of the element of an array local of the typed form at the
// subscripts of r: the local bound with the descriptor it is declared with
// (held by reference or not; with Declared, the record's own; with Multi,
// its third dimension too), each subscript within its dimension, the whole
// array in the arena (an unbound local, address 0, is not).
template <std::uint8_t T, bool Declared, bool Multi>
inline bool typed_element(const ElementArray& declared, const ElementReference& r, const VARIABLEVM* locals,
                          std::uint8_t*& e);

// The storage of a local operand of the typed form: the local bound with the
// type word it is declared with (with Declared, the record's own).
template <bool Declared>
inline const std::uint8_t* declared_storage(const ElementOperand& o, const VARIABLEVM* locals) {
    const VARIABLEVM& v = ops::local_at(locals, o.local);
    if constexpr (Declared)
        return static_cast<const std::uint8_t*>(v.value);
    return v.desc.word() == o.word ? static_cast<const std::uint8_t*>(v.value) : nullptr;
}
// An operand of the typed form as its instruction pushes it: a subscript or
// the number of integer elements as a 32-bit integer, the number of real
// elements as a double.
template <bool Declared, class N>
inline bool typed_operand(const ElementOperand& o, const VARIABLEVM* locals, N& x) {
    constexpr bool kReal = std::is_same_v<N, double>;
    if (!o.size) {
        if constexpr (kReal)
            x = o.value.f;
        else
            x = o.value.i;
        return true;
    }
    const std::uint8_t* p = declared_storage<Declared>(o, locals);
    if (!p)
        return false;
    if constexpr (kReal)
        x = bytes::get_f64(p);
    else if (o.size == 4) [[likely]]
        x = bytes::get_i32(p);
    else
        x = bytes::get_i16(p);
    return true;
}
template <std::uint8_t T, bool Declared, bool Multi>
inline bool typed_element(const ElementArray& declared, const ElementReference& r, const VARIABLEVM* locals,
                          std::uint8_t*& e) {
    const VARIABLEVM& v = ops::local_at(locals, r.local);
    const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v.value));
    std::int32_t n;
    if (!typed_operand<Declared>(r.subscripts[0], locals, n))
        return false;
    std::uint32_t k = static_cast<std::uint32_t>(n) - 1u;
    if constexpr (!Declared)
        if (descriptor_bytes(v.desc) != declared.desc || (Multi && v.desc.dims[2] != declared.third))
            return false;
    if (k >= declared.bound[0])
        return false;
    if constexpr (Multi)
        for (std::uint8_t q = 1; q < r.rank; ++q) {
            if (!typed_operand<Declared>(r.subscripts[q], locals, n))
                return false;
            const std::uint32_t m = static_cast<std::uint32_t>(n) - 1u;
            if (m >= declared.bound[q])
                return false;
            k = k * declared.dims[q] + m;
        }
    if (!win::arena::inside(at, declared.whole))
        return false;
    e = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(at + kTypeSize[T] * k));
    return true;
}
template <std::uint8_t T> using TypedNumber = std::conditional_t<T == type::R8, double, std::int32_t>;

// a[i] = x, += x, -= x on elements of type code T; false (nothing changed)
// when a check fails.
template <std::uint8_t T, bool Declared, bool Multi>
inline bool typed_set(const ElementStatement& s, const VARIABLEVM* locals) {
    using Form = ElementStatement::Form;
    TypedNumber<T> x;
    std::uint8_t* e;
    if (!typed_operand<Declared>(s.x, locals, x) || !typed_element<T, Declared, Multi>(s.declared_a, s.a, locals, e))
        return false;
    const bool add = s.form == Form::AddTo;
    if constexpr (T == type::R8) {
        bytes::put_f64(e, 0, s.form == Form::Assign ? x : bytes::get_f64(e) + (add ? x : -x));
    } else if (s.form == Form::Assign) {
        if constexpr (T == type::I32)
            bytes::put_i32(e, 0, x);
        else
            bytes::put_i16(e, 0, static_cast<std::int16_t>(x));
    } else {
        const auto y = static_cast<std::uint32_t>(x);
        ops::add_to_integer(e, T, add ? y : 0u - y);
    }
    return true;
}

// a[i] = b[j] op x on elements of type code T; with Same, b[j] is a[i].
template <std::uint8_t T, bool Declared, bool Multi, bool Same>
inline bool typed_update(const ElementStatement& s, const VARIABLEVM* locals) {
    using Form = ElementStatement::Form;
    TypedNumber<T> y;
    std::uint8_t *ea, *eb;
    if (!typed_operand<Declared>(s.x, locals, y) || !typed_element<T, Declared, Multi>(s.declared_a, s.a, locals, ea))
        return false;
    eb = ea;
    if constexpr (!Same)
        if (!typed_element<T, Declared, Multi>(s.declared_b, s.b, locals, eb))
            return false;
    const Form f = s.form;
    if constexpr (T == type::R8) {
        const double x = bytes::get_f64(eb);
        bytes::put_f64(ea, 0, f == Form::Add ? x + y : f == Form::Subtract ? x - y : x * y);
    } else if constexpr (T == type::I32) {
        const std::uint32_t x = bytes::get_u32(eb), k = static_cast<std::uint32_t>(y);
        bytes::put_u32(ea, 0, f == Form::Add ? x + k : f == Form::Subtract ? x - k : x * k);
    } else {
        // Two 16-bit integers: a sum or difference wraps, a product beyond
        // 16 bits would be 32 bits, which the element does not take.
        const std::int32_t x = bytes::get_i16(eb);
        const std::int32_t r = f == Form::Add ? x + y : f == Form::Subtract ? x - y : x * y;
        if (f == Form::Multiply && (r < -32768 || r > 32767))
            return false;
        bytes::put_u16(ea, 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(r)));
    }
    return true;
}
template <std::uint8_t T, bool Declared, bool Multi>
inline bool typed_same(const ElementStatement& s, const VARIABLEVM* locals) {
    return typed_update<T, Declared, Multi, true>(s, locals);
}
template <std::uint8_t T, bool Declared, bool Multi>
inline bool typed_other(const ElementStatement& s, const VARIABLEVM* locals) {
    return typed_update<T, Declared, Multi, false>(s, locals);
}

} // namespace element

// The general forms of the statements, on arrays of any number type with
// the arithmetic and stores of the instructions' common case (false, with
// nothing changed, when its instructions must run):
//   REF a; i; IDX.REF; x; ASSIGN (ADDEQ, SUBEQ)            a[i] = x (+= x, -= x)
bool element_set(const ElementStatement& s, const VARIABLEVM* locals);
//   REF a; i; IDX.REF; REF b; j; IDX.VAL; x; op; ASSIGN    a[i] = b[j] op x
bool element_update(const ElementStatement& s, const VARIABLEVM* locals);

} // namespace qx
