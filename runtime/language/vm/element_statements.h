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

// The element statement of the fused opcode just before ip in the run
// copy `code` of the context (ELEM_SET or ELEM_UPDATE); nullptr when the
// code is not its procedure's run copy, where alone a fused opcode lies.
inline const ElementStatement* element_statement(const VMCONTEXTE* c, const std::uint8_t* code, const std::uint8_t* ip) {
    const CodeBlock* b = c->procedure;
    if (!b || code != b->run.data())
        return nullptr;
    return b->elements.find(static_cast<std::size_t>(ip - 1 - code));
}
// The general forms of the statements (ElementStatement::run), on arrays of
// any number type with the arithmetic and stores of the instructions' common
// case:
//   REF a; i; IDX.REF; x; ASSIGN (ADDEQ, SUBEQ)            a[i] = x (+= x, -= x)
const std::uint8_t* element_set(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip);
//   REF a; i; IDX.REF; REF b; j; IDX.VAL; x; op; ASSIGN    a[i] = b[j] op x
const std::uint8_t* element_update(const ElementStatement& s, const VARIABLEVM* locals, const std::uint8_t* ip);

} // namespace qx
