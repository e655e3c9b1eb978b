// Opcode handlers of loops and of the calls and results of built-in functions.

#include "language/registry/builtin_call.h"
#include "language/vm/op_helpers.h"
#include "language/vm/ops.h"

#include <cstring>

namespace qx {

using namespace ops;

namespace {

// The loop opcodes take their variable through here, before they read their remaining operands. A
// variable that still has no storage raises an error, so the handlers can use v.value unchecked.
VARIABLEVM& loop_local(VMCONTEXTE* c) {
    VARIABLEVM& v = bound_local(c);
    if (!v.value)
        raise(c, msg::TypeIncorrect, msg::UneCondition);
    return v;
}

// The [[noreturn]] promise rests on VM_vAbandonne leaving the handler; step_variable and
// typed_loop_local have nothing after this call to stop them.
[[noreturn]] void bad_loop_variable(VMCONTEXTE* c, const VARIABLEVM& v) {
    ERR_nSignale(c, msg::VariableBoucle, v.name, nullptr);
    VM_vAbandonne(c, abandon::Error);
}

// FOR.TEST: the general test compares through the general comparison opcodes.
void op_for_test(VMCONTEXTE* c) {
    // The operands are read before the comparison runs, so ip already stands after the instruction
    // and a test that holds simply falls through.
    VARIABLEVM& v = loop_local(c);
    const std::uint8_t upward = u8_operand(c);
    const std::uint16_t exit = u16_operand(c);
    // The limit is on the stack already; the variable goes above it and becomes the right operand.
    // Upward with limit 10 and variable 11, GE asks 10 >= 11, gives 0, and the loop exits.
    VAL_vEmpileValeur(c, v.value, v.desc);
    // limit >= variable upward, limit <= variable downward.
    g_opcodes[op_byte(upward ? Op::GE : Op::LE)](c);
    CELLULEVM* r = c->pop();
    if (r->i16() == 0)
        c->ip = c->code_base + exit;
}

// The typed forms work on raw bytes, so the type must match exactly: an I32 variable is refused by
// the I16 form, not read by half.
std::uint8_t* typed_loop_local(VMCONTEXTE* c, std::uint8_t t) {
    VARIABLEVM& v = loop_local(c);
    if (v.desc.word() != t)
        bad_loop_variable(c, v);
    return static_cast<std::uint8_t*>(v.value);
}

void op_for_test_i16(VMCONTEXTE* c) {
    const std::int16_t x = bytes::get_i16(typed_loop_local(c, type::I16));
    const std::uint8_t upward = u8_operand(c);
    const std::uint16_t exit = u16_operand(c);
    // Each test consumes the limit, so the code that a step jumps back to has to push it again.
    const std::int16_t limit = c->pop()->i16();
    if (upward ? !(limit >= x) : !(limit <= x))
        c->ip = c->code_base + exit;
}

void op_for_test_i32(VMCONTEXTE* c) {
    const std::int32_t x = bytes::get_i32(typed_loop_local(c, type::I32));
    const std::uint8_t upward = u8_operand(c);
    const std::uint16_t exit = u16_operand(c);
    const std::int32_t limit = c->pop()->i32();
    if (upward ? !(limit >= x) : !(limit <= x))
        c->ip = c->code_base + exit;
}

// Adds a step to a loop variable of type 2 to 7 or 9; integers take an
// integer step (a real step truncated toward zero, wrapping at the width).
void step_variable(VMCONTEXTE* c, VARIABLEVM& v, std::int64_t integer_step, double real_step) {
    auto* p = static_cast<std::uint8_t*>(v.value);
    // A negative step becomes its two's complement, so one unsigned addition serves both
    // directions: a U8 of 3 with step -1 becomes 2, and 255 with step 1 becomes 0.
    const auto s = static_cast<std::uint64_t>(integer_step);
    // An extended type is switched on as 0 and refused, so its low byte cannot pass for a plain
    // number.
    switch (v.desc.ext ? 0 : v.desc.type) {
    case type::U8:
        p[0] = static_cast<std::uint8_t>(p[0] + s);
        return;
    case type::I16:
    case type::U16:
        bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) + s));
        return;
    case type::I32:
    case type::U32:
        bytes::put_u32(p, 0, static_cast<std::uint32_t>(bytes::get_u32(p) + s));
        return;
    case type::R4:
        bytes::put_f32(p, 0, narrow_to_float(double(bytes::get_f32(p)) + real_step));
        return;
    case type::R8:
        bytes::put_f64(p, 0, bytes::get_f64(p) + real_step);
        return;
    default:
        bad_loop_variable(c, v);
    }
}

void op_for_step(VMCONTEXTE* c) {
    VARIABLEVM& v = loop_local(c);
    const std::int16_t step = i16_operand(c);
    const std::uint16_t target = u16_operand(c);
    // The same step goes in as integer and as real; the variable's type picks one.
    step_variable(c, v, step, step);
    c->ip = c->code_base + target;
}

void op_for_step_r8(VMCONTEXTE* c) {
    VARIABLEVM& v = loop_local(c);
    const double step = bytes::get_f64(c->ip);
    // The step is an 8-byte constant inside the code, so ip must pass it before the target is
    // read.
    c->ip += 8;
    const std::uint16_t target = u16_operand(c);
    // With a step of 2.7 an I32 variable moves by 2, an R8 variable by 2.7.
    step_variable(c, v, truncate64(step), step);
    c->ip = c->code_base + target;
}

void op_for_step_i16(VMCONTEXTE* c) {
    std::uint8_t* p = typed_loop_local(c, type::I16);
    // Read unsigned, yet a negative step works modulo 65536: 10 + 65535 leaves 9, a step of -1.
    const std::uint16_t step = u16_operand(c);
    const std::uint16_t target = u16_operand(c);
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) + step));
    c->ip = c->code_base + target;
}

void op_for_step_i32(VMCONTEXTE* c) {
    std::uint8_t* p = typed_loop_local(c, type::I32);
    const std::int16_t step = i16_operand(c);
    const std::uint16_t target = u16_operand(c);
    // The step is sign-extended first; -1 widened without its sign would add 65535.
    bytes::put_u32(p, 0, bytes::get_u32(p) + static_cast<std::uint32_t>(std::int32_t(step)));
    c->ip = c->code_base + target;
}

// ---- Built-in functions -----------------------------------------------------------

void op_callf(VMCONTEXTE* c) {
    // Taken before the operands are read, while ip - 1 is still the opcode byte.
    const std::uint8_t* instruction = c->ip - 1;
    const std::uint16_t code = u16_operand(c);
    const std::uint8_t count = u8_operand(c);
    VM_vAppelleFonction(c, code, count, instruction);
}

void op_result(VMCONTEXTE* c) {
    if (c->result.base() == type::None)
        raise(c, msg::PasDeResultat);
    *c->push() = c->result;
    // The pushed cell has taken over any string, so the result is cleared without freeing it.
    c->result.clear();
}

void op_noresult(VMCONTEXTE* c) {
    VAL_vLibereCelluleTemporaire(c->result);
    c->result.clear();
}

} // namespace

void install_control_opcodes() {
    install_handler(Op::CALLF, op_callf);
    install_handler(Op::RESULT, op_result);
    install_handler(Op::NORESULT, op_noresult);
    install_handler(Op::FOR_TEST, op_for_test);
    install_handler(Op::FOR_TEST_I16, op_for_test_i16);
    install_handler(Op::FOR_TEST_I32, op_for_test_i32);
    install_handler(Op::FOR_STEP, op_for_step);
    install_handler(Op::FOR_STEP_R8, op_for_step_r8);
    install_handler(Op::FOR_STEP_I16, op_for_step_i16);
    install_handler(Op::FOR_STEP_I32, op_for_step_i32);
}

} // namespace qx
