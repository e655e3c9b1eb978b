// The work of the fused element opcodes (superinstructions.h) for the run
// loop. Each reads the instructions of its sequence from the run copy at ip
// (just past the fused byte), makes every check those instructions would
// make and, when all pass, does what they would do; otherwise it changes
// nothing and the instructions run one by one. The statements are out of
// line: built into the loop, their many checks would take the registers of
// the loop's own variables.
#pragma once

#include "language/values/value.h"
#include "language/vm/op_helpers.h"
#include "language/vm/opcodes.h"

#include <cstddef>
#include <cstdint>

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

// REF a; i; IDX.REF; x; ASSIGN (or ADDEQ, SUBEQ): a[i] = x (+= x, -= x), x
// a number of a local or a constant. The address past the sequence, nullptr
// when it must run; `room` is the number of free cells on the stack.
const std::uint8_t* element_set(const std::uint8_t* ip, const VARIABLEVM* locals, std::ptrdiff_t room);
// REF a; i; IDX.REF; REF b; j; IDX.VAL; x; op; ASSIGN: a[i] = b[j] op x, op
// one of ADD, SUB, MUL.
const std::uint8_t* element_update(const std::uint8_t* ip, const VARIABLEVM* locals, std::ptrdiff_t room);

} // namespace qx
