#include "language/vm/element_statements.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <initializer_list>

namespace qx {

namespace {

using Form = ElementStatement::Form;

// The operand instruction at `at` of the stored code: a subscript (LD.I32,
// LD.I16 of a local, PUSHI16, PUSHI32) or, with `number`, LD.R8 of a local
// or PUSHR8 too. Its length, 0 for any other instruction.
std::size_t decode_operand(const CodeBlock& b, std::size_t at, bool number, ElementOperand& o) {
    Instruction ins;
    if (decode_instruction(b.code, b.code_size, at, ins) != DecodeStatus::ok)
        return 0;
    const std::uint8_t* p = b.code + at + 1;
    o = {};
    const Op op = static_cast<Op>(ins.op);
    switch (op) {
    case Op::LD_I32:
    case Op::LD_I16:
    case Op::LD_R8:
        if (op == Op::LD_R8 && !number)
            return 0;
        o.size = op == Op::LD_I32 ? 4 : op == Op::LD_I16 ? 2 : 8;
        o.local = bytes::get_i16(p);
        o.value.type = op == Op::LD_I32 ? type::I32 : op == Op::LD_I16 ? type::I16 : type::R8;
        o.types = ops::kPlainTypes.any[o.size];
        break;
    case Op::PUSHI16:
        ops::set_i16(o.value, bytes::get_i16(p));
        break;
    case Op::PUSHI32:
        ops::set_i32(o.value, static_cast<std::int32_t>(bytes::get_u32(p)));
        break;
    case Op::PUSHR8:
        if (!number)
            return 0;
        ops::set_f64(o.value, bytes::get_f64(p));
        break;
    default:
        return 0;
    }
    return ins.length;
}

// Whether instruction `op` is at `at` of the stored code; its length then.
std::size_t instruction_is(const CodeBlock& b, std::size_t at, std::initializer_list<Op> ops) {
    if (at >= b.code_size)
        return 0;
    for (const Op op : ops)
        if (b.code[at] == op_byte(op)) {
            Instruction ins;
            return decode_instruction(b.code, b.code_size, at, ins) == DecodeStatus::ok ? ins.length : 0;
        }
    return 0;
}

// The form given by the one-byte instruction at `at` of the stored code,
// one of `forms`; false for any other instruction.
bool form_at(const CodeBlock& b, std::size_t at, std::initializer_list<std::pair<Op, Form>> forms, Form& form) {
    for (const auto& [op, f] : forms)
        if (instruction_is(b, at, {op})) {
            form = f;
            return true;
        }
    return false;
}

// The operand as its instruction pushes it; false when the instruction must
// run (a local not bound to a plain type large enough).
inline bool read_operand(const ElementOperand& o, const VARIABLEVM* locals, ops::PlainNumber& v) {
    v = o.value;
    if (!o.size)
        return true;
    const std::uint8_t* p = ops::plain_storage_of(ops::local_at(locals, o.local), o.types);
    if (!p)
        return false;
    if (o.size == 8)
        v.f = bytes::get_f64(p);
    else
        v.i = o.size == 4 ? bytes::get_i32(p) : bytes::get_i16(p);
    return true;
}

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

// Whether a statement on elements of type code t (I16, I32, R8) with its
// number stores a value of exactly the element's type by the general rules
// (ops::plain_number_arithmetic, store_plain_number, plain_compound), so
// that it can be typed: a real with a real, a 32-bit element with any
// integer, a 16-bit one with a 16-bit integer (or, for += and -=, any).
bool typed_form(std::uint8_t t, Form form, std::uint16_t x) {
    const bool integer = x == type::I16 || x == type::I32;
    if (t == type::R8)
        return x == type::R8;
    if (form == Form::Assign)
        return x == t;
    if (form == Form::AddTo || form == Form::SubtractFrom || t == type::I32)
        return integer;
    return x == type::I16;
}

// The element type of a local declared as a one-dimension array of 16-bit
// or 32-bit integers or 8-byte reals of at most 65535 bytes, with what the
// typed form checks of it in `declared`; 0 for any other.
std::uint8_t declared_array(const CodeBlock& b, std::int16_t local, ElementArray& declared) {
    if (local < 0 || static_cast<std::size_t>(local) >= b.locals.size())
        return 0;
    const TypeDescriptor& d = b.locals[static_cast<std::size_t>(local)].desc;
    const std::uint8_t t = d.base();
    const std::uint32_t whole = std::uint32_t(kTypeSize[t]) * d.dims[0];
    if (d.ext || d.dim_count() != 1 || (t != type::I16 && t != type::I32 && t != type::R8) || whole > 65535)
        return 0;
    declared.desc = descriptor_bytes(d);
    declared.bound = d.dims[0] < 32767 ? d.dims[0] : 32767;
    declared.whole = static_cast<std::uint16_t>(whole);
    return t;
}

// Whether a local operand is declared with a type word its read takes (a
// constant always is).
bool declared_operand(const CodeBlock& b, ElementOperand& o) {
    if (!o.size)
        return true;
    if (o.local < 0 || static_cast<std::size_t>(o.local) >= b.locals.size())
        return false;
    o.word = b.locals[static_cast<std::size_t>(o.local)].desc.word();
    return o.word < 32 && ((o.types >> o.word) & 1);
}

// a[i] = x, += x, -= x on elements of type code T.
template <std::uint8_t T, Form F>
const std::uint8_t* typed_set(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    std::int32_t n;
    TypedNumber<T> x;
    std::uint8_t* e;
    if (!typed_operand(s.i, locals, n) || !typed_operand(s.x, locals, x) ||
        !(e = typed_element<T>(s.declared_a, ops::local_at(locals, s.a), n)))
        return element_set(s, locals, ip);
    if constexpr (T == type::R8) {
        bytes::put_f64(e, 0, F == Form::Assign ? x : bytes::get_f64(e) + (F == Form::AddTo ? x : -x));
    } else if constexpr (F == Form::Assign) {
        if constexpr (T == type::I32)
            bytes::put_i32(e, 0, x);
        else
            bytes::put_i16(e, 0, static_cast<std::int16_t>(x));
    } else {
        const auto y = static_cast<std::uint32_t>(x);
        ops::add_to_integer(e, T, F == Form::AddTo ? y : 0u - y);
    }
    return ip - 1 + s.length;
}

// a[i] = b[j] op x on elements of type code T; with Same, b[j] is a[i].
template <std::uint8_t T, Form F, bool Same>
const std::uint8_t* typed_update(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    std::int32_t n, m;
    TypedNumber<T> y;
    if (!typed_operand(s.i, locals, n) || !typed_operand(s.x, locals, y))
        return element_update(s, locals, ip);
    std::uint8_t* ea = typed_element<T>(s.declared_a, ops::local_at(locals, s.a), n);
    std::uint8_t* eb = ea;
    if constexpr (!Same) {
        if (!typed_operand(s.j, locals, m))
            return element_update(s, locals, ip);
        eb = typed_element<T>(s.declared_b, ops::local_at(locals, s.b), m);
    }
    if (!ea || !eb)
        return element_update(s, locals, ip);
    if constexpr (T == type::R8) {
        const double x = bytes::get_f64(eb);
        bytes::put_f64(ea, 0, F == Form::Add ? x + y : F == Form::Subtract ? x - y : x * y);
    } else if constexpr (T == type::I32) {
        const std::uint32_t x = bytes::get_u32(eb), k = static_cast<std::uint32_t>(y);
        bytes::put_u32(ea, 0, F == Form::Add ? x + k : F == Form::Subtract ? x - k : x * k);
    } else {
        // Two 16-bit integers: a sum or difference wraps, a product beyond
        // 16 bits would be 32 bits, which the element does not take.
        const std::int32_t x = bytes::get_i16(eb);
        const std::int32_t r = F == Form::Add ? x + y : F == Form::Subtract ? x - y : x * y;
        if (F == Form::Multiply && (r < -32768 || r > 32767))
            return element_update(s, locals, ip);
        bytes::put_u16(ea, 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(r)));
    }
    return ip - 1 + s.length;
}

using Typed = decltype(ElementStatement::run);

template <std::uint8_t T> Typed typed_of(Form form, bool same) {
    switch (form) {
    case Form::Assign:
        return typed_set<T, Form::Assign>;
    case Form::AddTo:
        return typed_set<T, Form::AddTo>;
    case Form::SubtractFrom:
        return typed_set<T, Form::SubtractFrom>;
    case Form::Add:
        return same ? typed_update<T, Form::Add, true> : typed_update<T, Form::Add, false>;
    case Form::Subtract:
        return same ? typed_update<T, Form::Subtract, true> : typed_update<T, Form::Subtract, false>;
    case Form::Multiply:
        return same ? typed_update<T, Form::Multiply, true> : typed_update<T, Form::Multiply, false>;
    }
    return nullptr;
}

// The typed form of a statement on elements of type code t.
Typed typed_of(std::uint8_t t, Form form, bool same) {
    switch (t) {
    case type::I16:
        return typed_of<type::I16>(form, same);
    case type::I32:
        return typed_of<type::I32>(form, same);
    case type::R8:
        return typed_of<type::R8>(form, same);
    default:
        return nullptr;
    }
}

} // namespace

bool add_element_statement(CodeBlock& block, std::size_t offset) {
    ElementStatement s;
    std::size_t at = offset;
    const std::size_t lr = instruction_is(block, at, {Op::REF});
    if (!lr)
        return false;
    s.a = bytes::get_i16(block.code + at + 1);
    at += lr;
    std::size_t n;
    const std::size_t li = decode_operand(block, at, false, s.i);
    if (!li)
        return false;
    at += li;
    if (!(n = instruction_is(block, at, {Op::IDX_REF, Op::IDX_REF2})))
        return false;
    at += n;
    if (const std::size_t r = instruction_is(block, at, {Op::REF})) {
        // a[i] = b[j] op x
        s.b = bytes::get_i16(block.code + at + 1);
        const std::size_t j = at + r;
        if (!(n = decode_operand(block, j, false, s.j)))
            return false;
        at = j + n;
        // b and j the same instructions as a and i: the element is found once.
        s.same = s.a == s.b && n == li && std::equal(block.code + offset + lr, block.code + offset + lr + n, block.code + j);
        if (!(n = instruction_is(block, at, {Op::IDX_VAL, Op::IDX_VAL2})))
            return false;
        at += n;
        if (!(n = decode_operand(block, at, true, s.x)))
            return false;
        at += n;
        if (!form_at(block, at++, {{Op::ADD, Form::Add}, {Op::SUB, Form::Subtract}, {Op::MUL, Form::Multiply}},
                     s.form) ||
            !instruction_is(block, at++, {Op::ASSIGN}))
            return false;
    } else {
        // a[i] = x, += x, -= x
        if (!(n = decode_operand(block, at, true, s.x)))
            return false;
        at += n;
        if (!form_at(block, at++,
                     {{Op::ASSIGN, Form::Assign}, {Op::ADDEQ, Form::AddTo}, {Op::SUBEQ, Form::SubtractFrom}}, s.form))
            return false;
    }
    s.length = static_cast<std::uint16_t>(at - offset);
    const std::uint8_t element = declared_array(block, s.a, s.declared_a);
    const bool update = s.form == Form::Add || s.form == Form::Subtract || s.form == Form::Multiply;
    if (element && typed_form(element, s.form, s.x.value.type) && declared_operand(block, s.i) &&
        declared_operand(block, s.x) &&
        (!update || s.same || (declared_array(block, s.b, s.declared_b) == element && declared_operand(block, s.j))))
        s.run = typed_of(element, s.form, s.same);
    if (!s.run)
        s.run = update ? element_update : element_set;
    ElementStatements& t = block.elements;
    if (t.at.empty())
        t.at.assign(block.code_size, 0);
    t.entries.push_back(s);
    t.at[offset] = static_cast<std::uint16_t>(t.entries.size());
    return true;
}

const std::uint8_t* element_set(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    ops::PlainNumber n, v;
    if (!read_operand(s.i, locals, n) || !read_operand(s.x, locals, v))
        return nullptr;
    const ops::PlainArray a = ops::plain_array(ops::local_at(locals, s.a));
    std::uint8_t* e = ops::plain_element<false>(a, n.i);
    const std::uint16_t t = a.type & type::BaseMask;
    if (!e || !(s.form == Form::Assign ? ops::store_plain_number(e, t, v)
                                       : ops::plain_compound(e, t, v, s.form == Form::AddTo)))
        return nullptr;
    return ip - 1 + s.length;
}

const std::uint8_t* element_update(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip) {
    ops::PlainNumber n, m, v, y;
    if (!read_operand(s.i, locals, n) || !read_operand(s.x, locals, y))
        return nullptr;
    // a[i] = a[i] op x: the element is found once (an element read by value
    // passes every check of one by reference).
    if (!s.same && !read_operand(s.j, locals, m))
        return nullptr;
    const ops::PlainArray b = ops::plain_array(ops::local_at(locals, s.b));
    std::uint8_t* eb = ops::plain_element<true>(b, s.same ? n.i : m.i);
    ops::PlainArray a = b;
    std::uint8_t* ea = eb;
    if (!s.same) {
        a = ops::plain_array(ops::local_at(locals, s.a));
        ea = ops::plain_element<false>(a, n.i);
    }
    const ops::Arith op = s.form == Form::Add ? ops::Arith::Add
                          : s.form == Form::Subtract ? ops::Arith::Sub
                                                     : ops::Arith::Mul;
    if (!ea || !eb || !ops::stored_plain_number(eb, b.type & type::BaseMask, v) ||
        !ops::plain_number_arithmetic(v, y, op) || !ops::store_plain_number(ea, a.type & type::BaseMask, v))
        return nullptr;
    return ip - 1 + s.length;
}

} // namespace qx
