#include "language/vm/element_statements.h"

namespace qx {

namespace {

// The number instruction at p (a subscript's instruction, LD.R8 of a local
// or PUSHR8), as it pushes it: its length, 0 when it must run.
inline std::size_t element_number(const std::uint8_t* p, const VARIABLEVM* locals, ops::PlainNumber& out) {
    if (p[0] == op_byte(Op::LD_R8) || p[0] == op_byte(Op::PUSHR8)) {
        const std::uint8_t* v = p[0] == op_byte(Op::PUSHR8)
                                    ? p + 1
                                    : ops::plain_storage(ops::operand_local(locals, p + 1), 8);
        if (!v)
            return 0;
        ops::set_f64(out, bytes::get_f64(v));
        return p[0] == op_byte(Op::PUSHR8) ? 9 : 3;
    }
    std::int32_t n;
    const std::size_t length = element_index(p, locals, n);
    if (!length)
        return 0;
    if (p[0] == op_byte(Op::LD_I16) || p[0] == op_byte(Op::PUSHI16))
        ops::set_i16(out, n);
    else
        ops::set_i32(out, n);
    return length;
}

// Whether the subscript instructions at p and q (of `length` bytes, 3 or 5)
// are the same.
bool same_subscript(const std::uint8_t* p, const std::uint8_t* q, std::size_t length) {
    return p[0] == q[0] && bytes::get_u16(p + 1) == bytes::get_u16(q + 1) &&
           (length == 3 || bytes::get_u16(p + 3) == bytes::get_u16(q + 3));
}

} // namespace

const std::uint8_t* element_set(const std::uint8_t* ip, const VARIABLEVM* locals, std::ptrdiff_t room) {
    std::int32_t n;
    ops::PlainNumber v{};
    const std::size_t li = element_index(ip + 2, locals, n);
    if (!li || room < 2)
        return nullptr;
    const std::uint8_t* x = ip + 3 + li;
    const std::size_t lx = element_number(x, locals, v);
    if (!lx)
        return nullptr;
    const ops::PlainArray a = ops::plain_array(ops::operand_local(locals, ip));
    std::uint8_t* e = ops::plain_element<false>(a, n);
    const std::uint8_t last = x[lx];
    const std::uint16_t t = a.type & type::BaseMask;
    if (!e || !(last == op_byte(Op::ASSIGN) ? ops::store_plain_number(e, t, v)
                                            : ops::plain_compound(e, t, v, last == op_byte(Op::ADDEQ))))
        return nullptr;
    return x + lx + 1;
}

const std::uint8_t* element_update(const std::uint8_t* ip, const VARIABLEVM* locals, std::ptrdiff_t room) {
    std::int32_t n, m = 0;
    ops::PlainNumber v{}, y{};
    const std::size_t li = element_index(ip + 2, locals, n);
    if (!li || room < 3)
        return nullptr;
    const std::uint8_t* rb = ip + 3 + li;
    // a[i] = a[i] op x: the element is found once (an element read by value
    // passes every check of one by reference).
    const bool same = bytes::get_u16(ip) == bytes::get_u16(rb + 1) && same_subscript(ip + 2, rb + 3, li);
    const std::size_t lj = same ? li : element_index(rb + 3, locals, m);
    if (!lj)
        return nullptr;
    const std::uint8_t* x = rb + 4 + lj;
    const std::size_t lx = element_number(x, locals, y);
    if (!lx)
        return nullptr;
    const std::uint8_t o = x[lx];
    const ops::PlainArray b = ops::plain_array(ops::operand_local(locals, rb + 1));
    std::uint8_t* eb = ops::plain_element<true>(b, same ? n : m);
    ops::PlainArray a = b;
    std::uint8_t* ea = eb;
    if (!same) {
        a = ops::plain_array(ops::operand_local(locals, ip));
        ea = ops::plain_element<false>(a, n);
    }
    const ops::Arith op = o == op_byte(Op::ADD) ? ops::Arith::Add : o == op_byte(Op::SUB) ? ops::Arith::Sub : ops::Arith::Mul;
    if (!ea || !eb || !ops::stored_plain_number(eb, b.type & type::BaseMask, v) ||
        !ops::plain_number_arithmetic(v, y, op) || !ops::store_plain_number(ea, a.type & type::BaseMask, v))
        return nullptr;
    return x + lx + 2;
}

} // namespace qx
