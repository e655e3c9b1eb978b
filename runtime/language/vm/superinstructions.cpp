#include "language/vm/superinstructions.h"

#include "language/vm/element_statements.h"
#include "language/vm/fused_statements.h"
#include "language/vm/ops.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"

#include <vector>

namespace qx {

namespace {

// The instructions of a family of one operand type.
struct TypeOps {
    Op ld, push, st;
};
constexpr TypeOps kI32{Op::LD_I32, Op::PUSHI32, Op::ST_I32};
constexpr TypeOps kI16{Op::LD_I16, Op::PUSHI16, Op::ST_I16};
constexpr TypeOps kR8{Op::LD_R8, Op::PUSHR8, Op::ST_8};

struct ArithRule {
    TypeOps t;
    Op op;
    std::uint8_t ll_st, lk_st, lk, k_st;
};
constexpr ArithRule kArith[] = {
#define QX_FUSED_ARITH_RULE(form, o, ty)                                                           \
    {k##ty, Op::o##_##ty, fused::LL_ST_##o##_##ty, fused::LK_ST_##o##_##ty, fused::LK_##o##_##ty,  \
     fused::K_ST_##o##_##ty},
    QX_FUSED_ARITH(QX_FUSED_ARITH_RULE, _)
#undef QX_FUSED_ARITH_RULE
};

struct CompareRule {
    Op rel;
    std::uint8_t fused;
};
constexpr CompareRule kCompare[] = {
#define QX_FUSED_COMPARE_RULE(rel) {Op::rel##_I32, fused::LK_##rel##_JZ},
    QX_FUSED_COMPARE(QX_FUSED_COMPARE_RULE)
#undef QX_FUSED_COMPARE_RULE
};

class Matcher {
public:
    explicit Matcher(const CodeBlock& b) : b_(b) {
        Instruction ins;
        for (std::size_t at = 0; at < b.code_size; at += ins.length) {
            decode_instruction(b.code, b.code_size, at, ins);
            starts_.push_back(at);
        }
    }
    std::size_t count() const { return starts_.size(); }
    const std::vector<std::size_t>& starts() const { return starts_; }
    std::size_t offset(std::size_t i) const { return starts_[i]; }

    // The fused opcode for the sequence at instruction i, 0 when none.
    std::uint8_t match(std::size_t i) const {
        for (const CompareRule& r : kCompare)
            if (is(i, Op::LD_I32) && is(i + 1, Op::PUSHI32) && is(i + 2, r.rel) && is(i + 3, Op::JZ_I16))
                return r.fused;
        for (const ArithRule& r : kArith) {
            if (is(i, r.t.ld) && is(i + 1, r.t.ld) && is(i + 2, r.op) && is(i + 3, r.t.st))
                return r.ll_st;
            if (is(i, r.t.ld) && is(i + 1, r.t.push) && is(i + 2, r.op))
                return is(i + 3, r.t.st) ? r.lk_st : r.lk;
            if (is(i, r.t.push) && is(i + 1, r.op) && is(i + 2, r.t.st))
                return r.k_st;
        }
        if (is(i, Op::REF)) {
            if (const std::uint8_t f = element_statement_at(b_, starts_[i]))
                return f;
            if (subscript(i + 1) && element_reference(i + 2))
                return fused::REF_IDX_REF;
            if (subscript(i + 1) && element_value(i + 2))
                return fused::REF_IDX_VAL;
        }
        if (is(i, Op::LD_STR) && (is(i + 1, Op::PUSHSTR) || is(i + 1, Op::LD_STR)) && is(i + 2, Op::CONCAT) &&
            is(i + 3, Op::ST_STR) && operand(i) == operand(i + 3))
            return is(i + 1, Op::PUSHSTR) ? fused::STR_APPEND_K : fused::STR_APPEND_L;
        if (is(i, Op::RES_RESERVE)) {
            if ((is(i + 1, Op::PUSHI32) || is(i + 1, Op::LD_I32)) && one_argument_call(i + 2))
                return fused::RESERVE_CALL;
            if (is(i + 1, Op::LD_I32) && is(i + 2, Op::PUSHI32) && (is(i + 3, Op::ADD_I32) || is(i + 3, Op::SUB_I32)) &&
                one_argument_call(i + 4))
                return is(i + 3, Op::ADD_I32) ? fused::RESERVE_CALL_LK_ADD : fused::RESERVE_CALL_LK_SUB;
        }
        if (ForBackEdge e; for_back_edge(b_, starts_[i], e))
            return e.narrow ? (e.by_local ? fused::FOR_LOOP_I16_L : fused::FOR_LOOP_I16_K)
                            : (e.by_local ? fused::FOR_LOOP_I32_L : fused::FOR_LOOP_I32_K);
        return 0;
    }

private:
    bool is(std::size_t i, Op op) const { return i < starts_.size() && b_.code[starts_[i]] == op_byte(op); }
    // The subscript of a fused element: a 32 or 16-bit local, or a constant.
    bool subscript(std::size_t i) const {
        return is(i, Op::LD_I32) || is(i, Op::LD_I16) || is(i, Op::PUSHI16) || is(i, Op::PUSHI32);
    }
    bool element_reference(std::size_t i) const { return is(i, Op::IDX_REF) || is(i, Op::IDX_REF2); }
    bool element_value(std::size_t i) const { return is(i, Op::IDX_VAL) || is(i, Op::IDX_VAL2); }
    // CALLN p, 1.
    bool one_argument_call(std::size_t i) const { return is(i, Op::CALLN) && b_.code[starts_[i] + 3] == 1; }
    // The first operand (u16) of instruction i.
    std::uint16_t operand(std::size_t i) const { return bytes::get_u16(b_.code, starts_[i] + 1); }
    const CodeBlock& b_;
    std::vector<std::size_t> starts_;
};

// The fused opcode's entry in the handler table: the stored instruction at
// its place runs, as if nothing had been fused.
void op_fused(VMCONTEXTE* c) {
    const CodeBlock* b = c->procedure;
    const std::size_t at = static_cast<std::size_t>(c->ip - 1 - c->code_base);
    if (b && !b->run.empty() && c->code_base == b->run.data() && at < b->code_size) [[likely]] {
        g_opcodes[b->code[at]](c);
        return;
    }
    // Code that is not its procedure's run copy holds no fused opcode: the
    // byte is outside the set, as the validator would have said.
    g_opcodes[kOpcodeCount](c);
}

} // namespace

// A FOR.STEP whose target loads the limit (a local or a constant of the
// loop's type) before the FOR.TEST of the same variable.
bool for_back_edge(const CodeBlock& b, std::size_t at, ForBackEdge& e) {
    if (at >= b.code_size)
        return false;
    const std::uint8_t* step = b.code + at;
    const bool narrow = *step == op_byte(Op::FOR_STEP_I16);
    if (!narrow && *step != op_byte(Op::FOR_STEP_I32))
        return false;
    const TypeOps& t = narrow ? kI16 : kI32;
    const std::size_t target = bytes::get_u16(step, 5);
    Instruction limit, check;
    if (decode_instruction(b.code, b.code_size, target, limit) != DecodeStatus::ok ||
        decode_instruction(b.code, b.code_size, target + limit.length, check) != DecodeStatus::ok ||
        check.op != op_byte(narrow ? Op::FOR_TEST_I16 : Op::FOR_TEST_I32) ||
        bytes::get_u16(b.code, target + limit.length + 1) != bytes::get_u16(step, 1))
        return false;
    const std::uint8_t* l = b.code + target;
    const std::uint8_t* test = l + limit.length;
    if (limit.op == op_byte(t.ld))
        e.limit = bytes::get_i16(l + 1);
    else if (limit.op == op_byte(t.push))
        e.limit = narrow ? bytes::get_i16(l + 1) : bytes::get_i32(l + 1);
    else
        return false;
    e.narrow = narrow;
    e.by_local = limit.op == op_byte(t.ld);
    e.upward = test[3] != 0;
    e.variable = bytes::get_i16(step + 1);
    e.increment = narrow ? bytes::get_u16(step + 3) : static_cast<std::uint32_t>(std::int32_t(bytes::get_i16(step + 3)));
    e.body = target + limit.length + check.length;
    e.exit = bytes::get_u16(test + 4);
    return true;
}

void fuse_instructions(CodeBlock& block) {
    block.run.assign(block.code, block.code + block.code_size);
    block.statements = {};
    block.elements = {};
    const Matcher m(block);
    std::vector<std::size_t> reserved_calls;
    // The instructions an element case reads from the code keep their bytes.
    std::vector<bool> read(m.count() + 1, false);
    for (std::size_t i = 0; i < m.count(); ++i) {
        if (read[i])
            continue;
        // An expression statement is compiled where no shorter form starts:
        // those run in fewer instructions than the statement's steps. One
        // that a FOR back-edge follows takes the back-edge with it, which
        // saves the dispatches of both (and of the statement again when it
        // starts the loop's body); when it is the loop's whole body or its
        // work is at most two steps, it is taken even where a shorter form
        // starts. A statement that starts with an element read takes the
        // subscript's fused form with it.
        std::uint8_t f = fuse_statement(block, m.starts(), i, true) ? std::uint8_t(fused::STATEMENT) : m.match(i);
        if ((!f || f == fused::REF_IDX_VAL) && fuse_statement(block, m.starts(), i))
            f = fused::STATEMENT;
        // An element statement's instructions go to the block's side table.
        if ((f == fused::ELEM_SET || f == fused::ELEM_UPDATE) && !add_element_statement(block, m.offset(i)))
            f = fused::REF_IDX_REF;
        if (!f)
            continue;
        block.run[m.offset(i)] = f;
        if (f == fused::REF_IDX_VAL || f == fused::REF_IDX_REF)
            read[i + 1] = true;
        if (f == fused::RESERVE_CALL)
            reserved_calls.push_back(m.offset(i));
        // No other sequence starts inside an element statement but at the
        // REF of its second array, where a subscript's form serves the
        // instructions run one at a time.
        if (f == fused::ELEM_SET || f == fused::ELEM_UPDATE) {
            const std::size_t end = m.offset(i) + block.elements.find(m.offset(i))->length;
            for (std::size_t j = i + 1; j < m.count() && m.offset(j) < end; ++j)
                read[j] = block.code[m.offset(j)] != op_byte(Op::REF);
        }
    }
    // RESERVE_CALL's case tells its argument's form by the opcode byte after
    // RES.RESERVE, read from the run copy: where a fused form took that
    // byte, RES.RESERVE stays as it is.
    for (const std::size_t at : reserved_calls)
        if (block.run[at + 1] != block.code[at + 1])
            block.run[at] = block.code[at];
}

void install_fused_opcodes() {
    for (int op = fused::First; op < fused::End; ++op)
        g_opcodes[op] = op_fused;
}

} // namespace qx
