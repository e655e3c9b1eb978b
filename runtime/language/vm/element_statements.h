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

// The element statement of the block's run copy whose fused opcode is at
// `offset`, added to its side table at load from the stored code; false,
// with nothing added, when the instructions there are not one (the opcode
// is then not fused).
bool add_element_statement(CodeBlock& block, std::size_t offset);

namespace element {

// The typed forms a load gives a statement (ElementStatement::typed), by
// their shape (a[i] = x, += x, -= x; a[i] = a[i] op x; a[i] = b[j] op x)
// and the arrays' element type, in that order.
// clang-format off
#define QX_TYPED_ELEMENT_FORMS(X) \
    X(SetI16, set, I16) X(SetI32, set, I32) X(SetR8, set, R8) \
    X(SameI16, same, I16) X(SameI32, same, I32) X(SameR8, same, R8) \
    X(OtherI16, other, I16) X(OtherI32, other, I32) X(OtherR8, other, R8)
// clang-format on
enum Typed : std::uint8_t {
    None,
#define QX_TYPED_ELEMENT_ENUM(name, shape, t) name,
    QX_TYPED_ELEMENT_FORMS(QX_TYPED_ELEMENT_ENUM)
#undef QX_TYPED_ELEMENT_ENUM
};

static_assert(sizeof(TypeDescriptor) == kDescriptorSize, "a descriptor's bytes in order, no padding");
// The first 8 bytes of a descriptor with the reference bit set: a parameter
// by reference is bound without it.
inline std::uint64_t descriptor_bytes(const TypeDescriptor& desc) {
    std::uint64_t d;
    std::memcpy(&d, &desc, sizeof d);
    return d | type::ByRef;
}
// The storage of element n of an array local of the typed form: the local
// bound with the descriptor it is declared with (held by reference or not),
// n within it, the whole array in the arena.
template <std::uint8_t T>
inline std::uint8_t* typed_element(const ElementArray& declared, const VARIABLEVM& v, std::int32_t n) {
    const std::uint64_t d = descriptor_bytes(v.desc);
    const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v.value));
    const std::uint32_t k = static_cast<std::uint32_t>(n) - 1u;
    if (d != declared.desc || k >= declared.bound || !win::arena::inside(at, declared.whole))
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(at + kTypeSize[T] * k));
}

// The storage of a local operand of the typed form: the local bound with the
// type word it is declared with.
inline const std::uint8_t* declared_storage(const ElementOperand& o, const VARIABLEVM* locals) {
    const VARIABLEVM& v = ops::local_at(locals, o.local);
    return v.desc.word() == o.word ? static_cast<const std::uint8_t*>(v.value) : nullptr;
}
// An operand of the typed form as its instruction pushes it: a subscript or
// the number of integer elements as a 32-bit integer, the number of real
// elements as a double.
template <class N> inline bool typed_operand(const ElementOperand& o, const VARIABLEVM* locals, N& x) {
    constexpr bool kReal = std::is_same_v<N, double>;
    if (!o.size) {
        if constexpr (kReal)
            x = o.value.f;
        else
            x = o.value.i;
        return true;
    }
    const std::uint8_t* p = declared_storage(o, locals);
    if (!p)
        return false;
    if constexpr (kReal)
        x = bytes::get_f64(p);
    else
        x = o.size == 4 ? bytes::get_i32(p) : bytes::get_i16(p);
    return true;
}
template <std::uint8_t T> using TypedNumber = std::conditional_t<T == type::R8, double, std::int32_t>;

// a[i] = x, += x, -= x on elements of type code T: the address past the
// statement, nullptr (nothing changed) when a check fails.
template <std::uint8_t T>
inline const std::uint8_t* typed_set(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    using Form = ElementStatement::Form;
    std::int32_t n;
    TypedNumber<T> x;
    std::uint8_t* e;
    if (!typed_operand(s.i, locals, n) || !typed_operand(s.x, locals, x) ||
        !(e = typed_element<T>(s.declared_a, ops::local_at(locals, s.a), n)))
        return nullptr;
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
    return ip - 1 + s.length;
}

// a[i] = b[j] op x on elements of type code T; with Same, b[j] is a[i].
template <std::uint8_t T, bool Same>
inline const std::uint8_t* typed_update(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    using Form = ElementStatement::Form;
    std::int32_t n, m;
    TypedNumber<T> y;
    if (!typed_operand(s.i, locals, n) || !typed_operand(s.x, locals, y))
        return nullptr;
    std::uint8_t* ea = typed_element<T>(s.declared_a, ops::local_at(locals, s.a), n);
    std::uint8_t* eb = ea;
    if constexpr (!Same) {
        if (!typed_operand(s.j, locals, m))
            return nullptr;
        eb = typed_element<T>(s.declared_b, ops::local_at(locals, s.b), m);
    }
    if (!ea || !eb)
        return nullptr;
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
            return nullptr;
        bytes::put_u16(ea, 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(r)));
    }
    return ip - 1 + s.length;
}
template <std::uint8_t T>
inline const std::uint8_t* typed_same(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    return typed_update<T, true>(s, locals, ip);
}
template <std::uint8_t T>
inline const std::uint8_t* typed_other(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    return typed_update<T, false>(s, locals, ip);
}

} // namespace element

// The general forms of the statements, on arrays of any number type with
// the arithmetic and stores of the instructions' common case (the address
// past the statement, nullptr when its instructions must run):
//   REF a; i; IDX.REF; x; ASSIGN (ADDEQ, SUBEQ)            a[i] = x (+= x, -= x)
const std::uint8_t* element_set(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip);
//   REF a; i; IDX.REF; REF b; j; IDX.VAL; x; op; ASSIGN    a[i] = b[j] op x
const std::uint8_t* element_update(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip);

} // namespace qx
