#include "language/vm/element_statements.h"

#include "language/vm/assignment.h"
#include "language/vm/superinstructions.h"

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
// or PUSHR8 too, or a text (LD.STR of a local, PUSHSTR). Its length, 0 for
// any other instruction.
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
    case Op::LD_STR:
        if (!number)
            return 0;
        o.size = 4;
        o.local = bytes::get_i16(p);
        o.value.type = type::DynString;
        o.types = std::uint32_t(1) << type::DynString;
        break;
    case Op::PUSHSTR:
        // The validated block's constants lie in its name table.
        if (!number || !b.names)
            return 0;
        o.value.type = type::DynString;
        o.text = b.names + bytes::get_u16(p);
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

// The element type of a local declared as an array for the typed forms:
// 16-bit or 32-bit integers or 8-byte reals (declared_number_array); 0 for
// any other.
std::uint8_t declared_array(const CodeBlock& b, std::int16_t local, std::uint8_t rank, ElementArray& declared) {
    const std::uint8_t t = declared_number_array(b, local, rank, declared);
    return t == type::I16 || t == type::I32 || t == type::R8 ? t : 0;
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
// `own`: every local of it is one the block declares; `multi`: its arrays
// have several dimensions (whose forms check every local's descriptor).
element::Typed typed_of(std::uint8_t t, Form form, bool same, bool own, bool multi) {
    const bool update = form == Form::Add || form == Form::Subtract || form == Form::Multiply;
    const int shape = !update ? 0 : same ? 1 : 2;
    const int column = t == type::I16 ? 0 : t == type::I32 ? 1 : t == type::R8 ? 2 : -1;
    if (column < 0)
        return element::None;
    const int kind = multi ? element::OnDimensions : own ? element::OnDeclared : 0;
    return static_cast<element::Typed>(1 + 3 * shape + column + kind);
}
// Whether every subscript of r is declared with a type word its read takes.
bool declared_subscripts(const CodeBlock& b, ElementReference& r) {
    for (std::uint8_t q = 0; q < r.rank; ++q)
        if (!declared_operand(b, r.subscripts[q]))
            return false;
    return true;
}
bool own_subscripts(const CodeBlock& b, const ElementReference& r) {
    for (std::uint8_t q = 0; q < r.rank; ++q)
        if (!own_operand(b, r.subscripts[q]))
            return false;
    return true;
}

// `REF a; s1; IDX.REF; s2; IDX.REF; s3` at `at` of the stored code, one to
// three subscripts, each but the first after an IDX.REF (or IDX.REF2) and
// followed by an IDX of any form: the array's local and its subscripts into
// `r`, the length up to the IDX after the last one; 0 when the instructions
// there are not such.
std::size_t decode_subscripts(const CodeBlock& b, std::size_t at, ElementReference& r) {
    const std::size_t start = at;
    const std::size_t lr = instruction_is(b, at, {Op::REF});
    if (!lr)
        return 0;
    r.local = bytes::get_i16(b.code + at + 1);
    at += lr;
    const std::size_t l1 = decode_operand(b, at, false, r.subscripts[0]);
    if (!l1)
        return 0;
    at += l1;
    r.rank = 1;
    for (ElementOperand next; r.rank < 3;) {
        const std::size_t li = instruction_is(b, at, {Op::IDX_REF, Op::IDX_REF2});
        const std::size_t ls = li ? decode_operand(b, at + li, false, next) : 0;
        if (!ls || !instruction_is(b, at + li + ls, {Op::IDX_REF, Op::IDX_REF2, Op::IDX_VAL, Op::IDX_VAL2}))
            break;
        r.subscripts[r.rank++] = next;
        at += li + ls;
    }
    return at - start;
}

// The element statement at `offset` of the stored code into `s` (its
// instructions, not yet typed); false when the instructions there are not
// one.
bool decode_statement(const CodeBlock& block, std::size_t offset, ElementStatement& s) {
    std::size_t at = offset;
    const std::size_t la = decode_subscripts(block, at, s.a);
    std::size_t n;
    if (!la || !(n = instruction_is(block, at + la, {Op::IDX_REF, Op::IDX_REF2})))
        return false;
    at += la + n;
    if (const std::size_t lb = decode_subscripts(block, at, s.b)) {
        // a[i] = b[j] op x; b[j] the same instructions as a[i]: the element
        // is found once.
        s.same = lb == la && std::equal(block.code + offset, block.code + offset + la, block.code + at);
        at += lb;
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
    return true;
}

// Whether the local is declared as an array of texts of one dimension.
bool declared_text_array(const CodeBlock& b, std::int16_t local) {
    if (local < 0 || static_cast<std::size_t>(local) >= b.locals.size())
        return false;
    const TypeDescriptor& d = b.locals[static_cast<std::size_t>(local)].desc;
    return d.ext == 0 && d.dim_count() == 1 && d.base() == type::DynString;
}

} // namespace

std::uint8_t declared_number_array(const CodeBlock& b, std::int16_t local, std::uint8_t rank, ElementArray& declared) {
    if (local < 0 || static_cast<std::size_t>(local) >= b.locals.size())
        return 0;
    const TypeDescriptor& d = b.locals[static_cast<std::size_t>(local)].desc;
    const std::uint8_t t = d.base();
    std::uint64_t whole = kTypeSize[t];
    for (std::uint8_t q = 0; q < rank; ++q)
        whole *= d.dims[q];
    if (d.ext || d.dim_count() != rank || t < type::U8 || t > type::Currency || whole > 65535)
        return 0;
    declared.desc = element::descriptor_bytes(d);
    declared.third = d.dims[2];
    for (std::uint8_t q = 0; q < rank; ++q) {
        declared.bound[q] = d.dims[q] < 32767 ? d.dims[q] : 32767;
        declared.dims[q] = d.dims[q];
    }
    declared.whole = static_cast<std::uint16_t>(whole);
    return t;
}

std::uint8_t element_statement_at(const CodeBlock& block, std::size_t offset) {
    ElementStatement s;
    if (!decode_statement(block, offset, s))
        return 0;
    return s.form >= Form::Add ? fused::ELEM_UPDATE : fused::ELEM_SET;
}

bool add_element_statement(CodeBlock& block, std::size_t offset) {
    ElementStatement s;
    if (!decode_statement(block, offset, s))
        return false;
    // A text is only appended: a[i] += t and a[i] = a[i] + t on an array
    // declared of texts.
    if (s.x.is_text() && (!declared_text_array(block, s.a.local) || s.a.rank != 1 ||
                          !(s.form == Form::AddTo || (s.form == Form::Add && s.same))))
        return false;
    // The typed forms take arrays of as many dimensions as their subscripts,
    // both of one dimension or both of several.
    const bool update = s.form >= Form::Add;
    const bool other = update && !s.same;
    const std::uint8_t element = declared_array(block, s.a.local, s.a.rank, s.declared_a);
    if (element && typed_form(element, s.form, s.x.value.type) && declared_subscripts(block, s.a) &&
        declared_operand(block, s.x) &&
        (!other || ((s.b.rank == 1) == (s.a.rank == 1) &&
                    declared_array(block, s.b.local, s.b.rank, s.declared_b) == element &&
                    declared_subscripts(block, s.b)))) {
        const bool own = own_local(block, s.a.local) && own_subscripts(block, s.a) && own_operand(block, s.x) &&
                         (!other || (own_local(block, s.b.local) && own_subscripts(block, s.b)));
        s.typed = typed_of(element, s.form, s.same, own, s.a.rank > 1);
    }
    ElementStatements& t = block.elements;
    if (t.at.empty())
        t.at.assign(block.code_size, 0);
    t.entries.push_back(s);
    t.at[offset] = static_cast<std::uint32_t>(t.entries.size()) | std::uint32_t(s.length - 1u) << 16;
    return true;
}

namespace {

// The element types read by value, by reference, and texts.
constexpr std::uint32_t kByValue = ops::element_types(true), kByReference = ops::element_types(false),
                        kTexts = std::uint32_t(1) << type::DynString;

// The storage of the element the subscripts name (its type one of kTypes:
// read by value, by reference, or texts), and in `a` the array of one
// dimension it lies in: the rows of the first subscripts, then the element
// of the last; nullptr when one of them must take its instruction.
template <std::uint32_t kTypes>
std::uint8_t* element_of(const ElementReference& r, const VARIABLEVM* locals, ops::PlainArray& a) {
    a = ops::plain_array(ops::local_at(locals, r.local));
    ops::PlainNumber n;
    for (std::uint8_t k = 0; k + 1 < r.rank; ++k)
        if (!read_operand(r.subscripts[k], locals, n) || !ops::plain_row(a, n.i, a))
            return nullptr;
    if (!read_operand(r.subscripts[r.rank - 1], locals, n))
        return nullptr;
    return ops::plain_element_of<kTypes>(a, n.i);
}

// b op y into the element at ea, on cells as the instructions have them
// (the element's value cell, the number's, the general operator's common
// case, the assignment's store): for the elements that no PlainNumber holds
// (currency: an amount with an integer).
bool update_on_cells(std::uint8_t* ea, const ops::PlainArray& a, const std::uint8_t* eb, const ops::PlainArray& b,
                     const ops::PlainNumber& y, ops::Arith op) {
    TypeDescriptor d;
    d.type = b.type & type::BaseMask;
    d.length = b.length;
    CELLULEVM x, k;
    set_raw_value(x, eb, d);
    k.clear();
    ops::set_plain_number(k, y);
    return ops::plain_arithmetic(x, k, op) && plain_store(ea, a.type & type::BaseMask, x);
}

// a[i] += t, a[i] = a[i] + t on an element of texts: t (a text local's own
// string, or the constant) appended in place, as the join and the
// assignment would leave it; false, with nothing changed, when the
// instructions must run (the local not a text or bound, a temporary string,
// a total past the limit, whose error they raise).
bool append_text(const ElementStatement& s, const VARIABLEVM* locals) {
    const ElementOperand& x = s.x;
    const char* t;
    std::uint32_t n;
    if (x.size) {
        const VARIABLEVM& v = ops::local_at(locals, x.local);
        if (v.desc.word() != type::DynString || !v.value)
            return false;
        t = VAL_pChaineDeSlot(v.value);
        if (VAL_bChaineTemporaire(t))
            return false;
        n = VAL_nChaineLongueur(t);
    } else {
        t = reinterpret_cast<const char*>(x.text + 2);
        n = bytes::get_u16(x.text);
    }
    ops::PlainArray a;
    std::uint8_t* e = element_of<kTexts>(s.a, locals, a);
    return e && VAL_bChaineAjouteEnPlace(e, t, n);
}

} // namespace

bool element_set(const ElementStatement& s, const VARIABLEVM* locals) {
    if (s.x.is_text())
        return append_text(s, locals);
    ops::PlainNumber v;
    ops::PlainArray a;
    std::uint8_t* e;
    if (!read_operand(s.x, locals, v) || !(e = element_of<kByReference>(s.a, locals, a)))
        return false;
    const std::uint8_t t = a.type & type::BaseMask;
    return s.form == Form::Assign ? ops::store_plain_number(e, t, v)
                                  : ops::plain_compound(e, t, v, s.form == Form::AddTo);
}

bool element_update(const ElementStatement& s, const VARIABLEVM* locals) {
    if (s.x.is_text())
        return append_text(s, locals);
    ops::PlainNumber v{}, y{};
    ops::PlainArray a, b;
    std::uint8_t *ea, *eb;
    // a[i] = a[i] op x: the element is found once (an element read by value
    // passes every check of one by reference).
    if (!read_operand(s.x, locals, y) || !(eb = element_of<kByValue>(s.b, locals, b)))
        return false;
    a = b;
    ea = eb;
    if (!s.same && !(ea = element_of<kByReference>(s.a, locals, a)))
        return false;
    const ops::Arith op = s.form == Form::Add ? ops::Arith::Add
                          : s.form == Form::Subtract ? ops::Arith::Sub
                                                     : ops::Arith::Mul;
    if (!ops::stored_plain_number(eb, b.type & type::BaseMask, v))
        return update_on_cells(ea, a, eb, b, y, op);
    return (ops::plain_number_arithmetic(v, y, op) || ops::real4_arithmetic(v, y, op)) &&
           ops::store_plain_number(ea, a.type & type::BaseMask, v);
}

} // namespace qx
