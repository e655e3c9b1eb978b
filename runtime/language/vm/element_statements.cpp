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
    declared.desc = element::descriptor_bytes(d);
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

// Whether a local (valid, as declared_array and declared_operand found) is
// one the block declares itself; a constant operand counts as one.
bool own_local(const CodeBlock& b, std::int16_t local) {
    return keeps_compiled_descriptor(b.locals[static_cast<std::size_t>(local)]);
}
bool own_operand(const CodeBlock& b, const ElementOperand& o) { return !o.size || own_local(b, o.local); }

// The typed form of a statement on elements of type code t, 0 for none;
// `own`: every local of it is one the block declares.
element::Typed typed_of(std::uint8_t t, Form form, bool same, bool own) {
    const bool update = form == Form::Add || form == Form::Subtract || form == Form::Multiply;
    const int shape = !update ? 0 : same ? 1 : 2;
    const int column = t == type::I16 ? 0 : t == type::I32 ? 1 : t == type::R8 ? 2 : -1;
    if (column < 0)
        return element::None;
    return static_cast<element::Typed>(1 + 3 * shape + column + (own ? element::OnDeclared : 0));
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
    const bool other = update && !s.same;
    if (element && typed_form(element, s.form, s.x.value.type) && declared_operand(block, s.i) &&
        declared_operand(block, s.x) &&
        (!other || (declared_array(block, s.b, s.declared_b) == element && declared_operand(block, s.j)))) {
        const bool own = own_local(block, s.a) && own_operand(block, s.i) && own_operand(block, s.x) &&
                         (!other || (own_local(block, s.b) && own_operand(block, s.j)));
        s.typed = typed_of(element, s.form, s.same, own);
    }
    ElementStatements& t = block.elements;
    if (t.at.empty())
        t.at.assign(block.code_size, 0);
    t.entries.push_back(s);
    t.at[offset] = static_cast<std::uint32_t>(t.entries.size()) | std::uint32_t(s.length) << 16;
    return true;
}

bool element_set(const ElementStatement& s, const VARIABLEVM* locals) {
    ops::PlainNumber n, v;
    if (!read_operand(s.i, locals, n) || !read_operand(s.x, locals, v))
        return false;
    const ops::PlainArray a = ops::plain_array(ops::local_at(locals, s.a));
    std::uint8_t* e = ops::plain_element<false>(a, n.i);
    const std::uint16_t t = a.type & type::BaseMask;
    return e && (s.form == Form::Assign ? ops::store_plain_number(e, t, v)
                                        : ops::plain_compound(e, t, v, s.form == Form::AddTo));
}

bool element_update(const ElementStatement& s, const VARIABLEVM* locals) {
    ops::PlainNumber n, m, v, y;
    if (!read_operand(s.i, locals, n) || !read_operand(s.x, locals, y))
        return false;
    // a[i] = a[i] op x: the element is found once (an element read by value
    // passes every check of one by reference).
    if (!s.same && !read_operand(s.j, locals, m))
        return false;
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
    return ea && eb && ops::stored_plain_number(eb, b.type & type::BaseMask, v) &&
           ops::plain_number_arithmetic(v, y, op) && ops::store_plain_number(ea, a.type & type::BaseMask, v);
}

} // namespace qx
