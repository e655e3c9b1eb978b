// The fetch-dispatch loop. The hottest opcodes (locals of plain types, the
// integer and 8-byte real operators, jumps and typed loops, and the common
// cases of subscripts, assignment and the general operators) run inline, with
// the instruction pointer, the stack pointer, the code base and the locals
// held in variables of the loop. An inline case runs only when none of the
// checks of the opcode's handler could fail; otherwise, and for every other
// opcode, the handler of g_opcodes runs on the context brought up to date,
// exactly as if the opcode had been dispatched through the table. The
// handlers thus stay the one definition of every opcode, errors included,
// and an inline case is the handler's own common path.
//
// With GNU C++ (g++ and clang) every case ends in its own indirect jump
// through a table of label addresses; other compilers get a switch.
#include "language/vm/dispatch.h"

#include "language/registry/builtin_call.h"
#include "language/values/currency.h"
#include "language/vm/assignment.h"
#include "language/vm/call_frames.h"
#include "language/vm/element_statements.h"
#include "language/vm/op_helpers.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "language/vm/statement_step_dispatch.h"
#include "language/vm/statement_turns.h"
#include "language/vm/superinstructions.h"
#include "language/vm/vm.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>


namespace qx {

namespace {

// The opcodes that run inline (their cases below, in the same order).
// clang-format off
#define QX_INLINE_OPCODES(X) \
    X(DROP) X(PUSHI16) X(PUSHI32) X(PUSHR8) X(LD_I16) X(LD_I32) X(LD_R8) X(ST_I32) X(ST_I16) \
    X(ST_4) X(ST_4B) X(ST_8) X(ADD_I16) X(ADD_I32) X(ADD_R8) X(SUB_I16) X(SUB_I32) X(SUB_R8) \
    X(MUL_R8) X(NE_I16) X(NE_I32) X(LT_I16) X(LT_I32) X(LE_I16) X(LE_I32) X(EQ_I16) X(EQ_I32) \
    X(GE_I16) X(GE_I32) X(GT_I16) X(GT_I32) X(INCL_I16) X(INCL_I32) X(DECL_I16) X(DECL_I32) \
    X(JMP) X(JZ) X(JZ_I16) X(FOR_TEST_I16) X(FOR_TEST_I32) X(FOR_STEP_I16) X(FOR_STEP_I32) \
    X(REF) X(VAL) X(IDX_VAL) X(IDX_VAL2) X(IDX_REF) X(IDX_REF2) X(ASSIGN) X(ADD) X(SUB) X(MUL) \
    X(RES_RESERVE) X(RETVAL) X(CALLN) X(END) \
    X(LD_STR) X(RESULT) X(CALLF)
// clang-format on

#if QX_THREADED_DISPATCH
using LabelTable = std::array<void*, 256>;

LabelTable make_labels(void* slow, std::initializer_list<std::pair<int, void*>> inline_cases) {
    LabelTable t;
    t.fill(slow);
    for (const auto& [op, label] : inline_cases)
        t[static_cast<std::size_t>(op)] = label;
    return t;
}
#endif

std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int16_t wrap16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

} // namespace

// Everything the inline cases call is inlined into the loop: the operand
// and cell accessors are small, and a call to one costs more than its work.
[[gnu::flatten]] void VM_vDeroule(VMCONTEXTE* ctx) {
    const std::uint8_t* ip = ctx->ip;
    CELLULEVM* sp = ctx->sp;
    const std::uint8_t* code = ctx->code_base;
    VARIABLEVM* locals = ctx->locals.records;
    CELLULEVM* base = ctx->floor();
    CELLULEVM* end = ctx->vs_end();
    std::uint8_t op;
    // Fused statements: the steps of the running block's code, found by its
    // table of offsets (read again whenever the code may have changed), the
    // slots of the one running and where it started. While its steps run,
    // ip walks them.
    const std::uint8_t* statements_code = nullptr;
    const std::uint32_t* statements_at = nullptr;
    const StatementStep* statements_steps = nullptr;
    const std::uint8_t* statement_ip = nullptr;
    StatementSlot slot[statement::kSlots + 1]; // an operator's second slot lies past the first
    std::int64_t acc = 0; // slot 0, whole numbers and currency
    double accf = 0;      // slot 0, reals
    // Element statements: those of the running block's code, found by its
    // table of offsets (read again whenever the code may have changed).
    const std::uint8_t* elements_code = nullptr;
    // The running code's offset table biased so that the entry of the
    // fused byte before ip is read at `elements_at + 4 * ip` (one address
    // from ip: the step past a statement waits for one read only).
    std::uintptr_t elements_at = 0;
    const ElementStatement* elements_entries = nullptr;
    const ElementStatement* element_now = nullptr; // the one running

// Operands at the instruction pointer (just past the opcode byte).
#define LOCAL_AT(at) ops::operand_local(locals, ip + (at))
#define TARGET_AT(at) (code + bytes::get_u16(ip + (at)))
// The number of cells on the stack.
#define DEPTH (sp - base)

#if QX_THREADED_DISPATCH
#define LABEL_ENTRY(name) {op_byte(Op::name), &&op_##name},
#define FUSED_ARITH_ENTRY(form, o, t) {fused::form##_##o##_##t, &&fused_##form##_##o##_##t},
#define FUSED_COMPARE_ENTRY(rel) {fused::LK_##rel##_JZ, &&fused_LK_##rel##_JZ},
#define FUSED_ENTRY(name) {fused::name, &&fused_##name},
    static const LabelTable labels = make_labels(
        &&slow, {QX_INLINE_OPCODES(LABEL_ENTRY) QX_FUSED_ARITH(FUSED_ARITH_ENTRY, LL_ST)
                     QX_FUSED_ARITH(FUSED_ARITH_ENTRY, LK_ST) QX_FUSED_ARITH(FUSED_ARITH_ENTRY, LK)
                         QX_FUSED_ARITH(FUSED_ARITH_ENTRY, K_ST) QX_FUSED_COMPARE(FUSED_COMPARE_ENTRY)
                             FUSED_ENTRY(FOR_LOOP_I32_L) FUSED_ENTRY(FOR_LOOP_I32_K)
                                 FUSED_ENTRY(FOR_LOOP_I16_L) FUSED_ENTRY(FOR_LOOP_I16_K)
                                     FUSED_ENTRY(REF_IDX_VAL) FUSED_ENTRY(REF_IDX_REF) FUSED_ENTRY(ELEM_SET)
                                         FUSED_ENTRY(ELEM_UPDATE)
                                             FUSED_ENTRY(STATEMENT)
                                             FUSED_ENTRY(STR_APPEND_K) FUSED_ENTRY(STR_APPEND_L)
                                             FUSED_ENTRY(RESERVE_CALL) FUSED_ENTRY(RESERVE_CALL_LK_ADD)
                                                 FUSED_ENTRY(RESERVE_CALL_LK_SUB)});
    // The typed forms of the element statements (element_statements.h).
    static void* const element_labels[] = {
        &&element_None,
#define ELEMENT_LABEL(name, shape, t, declared, multi) &&element_##name,
        QX_TYPED_ELEMENT_FORMS(ELEMENT_LABEL)
#undef ELEMENT_LABEL
    };
    static_assert(std::size(element_labels) == element::TypedCount, "a label for every typed form");
    // The steps of a fused statement (fused_statements.h).
    STEP_LABEL_TABLE();
#undef LABEL_ENTRY
#undef FUSED_ARITH_ENTRY
#undef FUSED_COMPARE_ENTRY
#undef FUSED_ENTRY
#define CASE(name) op_##name:
#define FUSED_CASE(name) fused_##name:
#define NEXT()                                                                                     \
    do {                                                                                           \
        op = *ip++;                                                                                \
        goto* labels[op];                                                                          \
    } while (0)
    NEXT();
#else
#define CASE(name) case op_byte(Op::name):
#define FUSED_CASE(name) case fused::name:
#define NEXT() continue
    for (;;) {
        op = *ip++;
        switch (op) {
#endif

// A local pushed as a value of its type: LD.I16, LD.I32, LD.R8.
#define LOAD(name, size, setter, getter)                                                           \
    CASE(name) {                                                                                   \
        const std::uint8_t* p = ops::plain_storage(LOCAL_AT(0), size);                             \
        if (!p || sp >= end) goto slow;                                                            \
        sp->setter(bytes::getter(p));                                                              \
        ++sp;                                                                                      \
        ip += 2;                                                                                   \
        NEXT();                                                                                    \
    }
// Two operands of the same type into one: the top is popped, the new top
// takes the result.
#define BINARY(name, check, expression)                                                            \
    CASE(name) {                                                                                   \
        if (DEPTH < 2 || !(check)) goto slow;                                                      \
        CELLULEVM& a = sp[-2];                                                                     \
        const CELLULEVM& b = sp[-1];                                                               \
        expression;                                                                                \
        --sp;                                                                                      \
        NEXT();                                                                                    \
    }
#define BOTH_I16 (sp[-2].type_word() == type::I16 && sp[-1].type_word() == type::I16)
#define COMPARE_I16(name, rel) BINARY(name, BOTH_I16, a.set_i16(a.i16() rel b.i16() ? 1 : 0))
#define COMPARE_I32(name, rel)                                                                     \
    BINARY(name, true, {                                                                           \
        const bool r = a.i32() rel b.i32();                                                        \
        a.set_i16(r ? 1 : 0);                                                                      \
    })
// A number local changed in place: INCL, DECL.
#define STEP_LOCAL(name, size, get, put, cast, delta)                                              \
    CASE(name) {                                                                                   \
        std::uint8_t* p = ops::plain_number_storage(LOCAL_AT(0), size);                            \
        if (!p) goto slow;                                                                         \
        bytes::put(p, 0, static_cast<cast>(bytes::get(p) delta));                                  \
        ip += 2;                                                                                   \
        NEXT();                                                                                    \
    }

    // DROP: a cell that holds no temporary text.
    CASE(DROP) {
        if (DEPTH < 1 || sp[-1].type_word() == type::DynString) goto slow;
        --sp;
        NEXT();
    }
    // PUSHI16, PUSHI32, PUSHR8.
#define PUSH(name, setter, value, size)                                                            \
    CASE(name) {                                                                                   \
        if (sp >= end) goto slow;                                                                  \
        sp->setter(value);                                                                         \
        ++sp;                                                                                      \
        ip += size;                                                                                \
        NEXT();                                                                                    \
    }
    PUSH(PUSHI16, set_i16, bytes::get_i16(ip), 2)
    PUSH(PUSHI32, set_i32, static_cast<std::int32_t>(bytes::get_u32(ip)), 4)
    PUSH(PUSHR8, set_f64, bytes::get_f64(ip), 8)
    LOAD(LD_I16, 2, set_i16, get_i16)
    LOAD(LD_I32, 4, set_i32, get_i32)
    LOAD(LD_R8, 8, set_f64, get_f64)
    // ST.I32: a 16-bit integer is widened.
    CASE(ST_I32) {
        std::uint8_t* p = ops::plain_number_storage(LOCAL_AT(0), 4);
        if (!p || DEPTH < 1) goto slow;
        --sp;
        bytes::put_i32(p, 0, sp->base() == type::I16 ? sp->i16() : sp->i32());
        ip += 2;
        NEXT();
    }
    // ST.I16 of a 16-bit integer (any other cell is converted by the handler).
    CASE(ST_I16) {
        std::uint8_t* p = ops::plain_number_storage(LOCAL_AT(0), 2);
        if (!p || DEPTH < 1 || sp[-1].type_word() != type::I16) goto slow;
        --sp;
        bytes::put_i16(p, 0, sp->i16());
        ip += 2;
        NEXT();
    }
    // ST.4, ST.4B, ST.8: the value's bytes as they are.
    CASE(ST_4)
    CASE(ST_4B) {
        std::uint8_t* p = ops::plain_number_storage(LOCAL_AT(0), 4);
        if (!p || DEPTH < 1) goto slow;
        --sp;
        std::memcpy(p, sp->value(), 4);
        ip += 2;
        NEXT();
    }
    CASE(ST_8) {
        std::uint8_t* p = ops::plain_number_storage(LOCAL_AT(0), 8);
        if (!p || DEPTH < 1) goto slow;
        --sp;
        std::memcpy(p, sp->value(), 8);
        ip += 2;
        NEXT();
    }
    BINARY(ADD_I16, BOTH_I16, a.set_i16(wrap16(a.i16() + b.i16())))
    BINARY(ADD_I32, true, a.set_i32(wrap_add(a.i32(), b.i32())))
    BINARY(ADD_R8, true, a.set_f64(a.f64() + b.f64()))
    BINARY(SUB_I16, BOTH_I16, a.set_i16(wrap16(a.i16() - b.i16())))
    BINARY(SUB_I32, true, a.set_i32(wrap_sub(a.i32(), b.i32())))
    BINARY(SUB_R8, true, a.set_f64(a.f64() - b.f64()))
    BINARY(MUL_R8, true, a.set_f64(a.f64() * b.f64()))
    COMPARE_I16(NE_I16, !=)
    COMPARE_I32(NE_I32, !=)
    COMPARE_I16(LT_I16, <)
    COMPARE_I32(LT_I32, <)
    COMPARE_I16(LE_I16, <=)
    COMPARE_I32(LE_I32, <=)
    COMPARE_I16(EQ_I16, ==)
    COMPARE_I32(EQ_I32, ==)
    COMPARE_I16(GE_I16, >=)
    COMPARE_I32(GE_I32, >=)
    COMPARE_I16(GT_I16, >)
    COMPARE_I32(GT_I32, >)
    STEP_LOCAL(INCL_I16, 2, get_u16, put_u16, std::uint16_t, +1)
    STEP_LOCAL(INCL_I32, 4, get_u32, put_u32, std::uint32_t, +1u)
    STEP_LOCAL(DECL_I16, 2, get_u16, put_u16, std::uint16_t, -1)
    STEP_LOCAL(DECL_I32, 4, get_u32, put_u32, std::uint32_t, -1u)
    // JMP, JZ of an integer, JZ.I16.
    CASE(JMP) {
        ip = TARGET_AT(0);
        NEXT();
    }
    CASE(JZ) {
        if (DEPTH < 1) goto slow;
        const std::uint16_t w = sp[-1].type_word();
        bool zero;
        if (w == type::I16)
            zero = sp[-1].i16() == 0;
        else if (w == type::I32 || w == type::U32)
            zero = sp[-1].u32() == 0;
        else
            goto slow;
        --sp;
        ip = zero ? TARGET_AT(0) : ip + 2;
        NEXT();
    }
    CASE(JZ_I16) {
        if (DEPTH < 1) goto slow;
        --sp;
        ip = sp->i16() == 0 ? TARGET_AT(0) : ip + 2;
        NEXT();
    }
    // FOR.TEST.I16, FOR.TEST.I32: the limit on the stack against the bound
    // loop variable of the type.
#define FOR_TEST(name, T, C, getter, cell)                                                         \
    CASE(name) {                                                                                   \
        const VARIABLEVM& v = LOCAL_AT(0);                                                         \
        if (!v.value || v.desc.word() != type::T || DEPTH < 1) goto slow;                          \
        const C x = bytes::getter(v.value);                                                        \
        const bool upward = ip[2] != 0;                                                            \
        const C limit = (--sp)->cell();                                                            \
        ip = (upward ? !(limit >= x) : !(limit <= x)) ? TARGET_AT(3) : ip + 5;                     \
        NEXT();                                                                                    \
    }
    FOR_TEST(FOR_TEST_I16, I16, std::int16_t, get_i16, i16)
    FOR_TEST(FOR_TEST_I32, I32, std::int32_t, get_i32, i32)
    // FOR.STEP.I16 (u16 step), FOR.STEP.I32 (i16 step, sign-extended).
#define FOR_STEP(name, T, get, put, step)                                                          \
    CASE(name) {                                                                                   \
        const VARIABLEVM& v = LOCAL_AT(0);                                                         \
        if (!v.value || v.desc.word() != type::T) goto slow;                                       \
        auto* p = static_cast<std::uint8_t*>(v.value);                                             \
        bytes::put(p, 0, static_cast<decltype(bytes::get(p))>(bytes::get(p) + (step)));            \
        ip = TARGET_AT(4);                                                                         \
        NEXT();                                                                                    \
    }
    FOR_STEP(FOR_STEP_I16, I16, get_u16, put_u16, bytes::get_u16(ip + 2))
    FOR_STEP(FOR_STEP_I32, I32, get_u32, put_u32,
             static_cast<std::uint32_t>(std::int32_t(bytes::get_i16(ip + 2))))

    // Fused opcodes (superinstructions.h): the instructions they stand for,
    // each with the checks of its inline case, all made before anything
    // changes. Operands are read where the instructions have them.
#define SIZE_I32 4
#define SIZE_I16 2
#define SIZE_R8 8
#define GET_I32(p) bytes::get_i32(p)
#define GET_I16(p) bytes::get_i16(p)
#define GET_R8(p) bytes::get_f64(p)
#define CONST_I32(at) static_cast<std::int32_t>(bytes::get_u32(ip + (at)))
#define CONST_I16(at) bytes::get_i16(ip + (at))
#define CONST_R8(at) bytes::get_f64(ip + (at))
#define PUT_I32(p, v) bytes::put_i32(p, 0, v)
#define PUT_I16(p, v) bytes::put_i16(p, 0, v)
#define PUT_R8(p, v) bytes::put_f64(p, 0, v)
#define SET_I32 set_i32
#define SET_I16 set_i16
#define SET_R8 set_f64
#define TOP_I32 i32
#define TOP_I16 i16
#define TOP_R8 f64
// The top cell is what an operator of the type takes inline.
#define TOP_OK_I32 true
#define TOP_OK_I16 (sp[-1].type_word() == type::I16)
#define TOP_OK_R8 true
#define OP_ADD_I32(a, b) wrap_add(a, b)
#define OP_SUB_I32(a, b) wrap_sub(a, b)
#define OP_ADD_I16(a, b) wrap16((a) + (b))
#define OP_SUB_I16(a, b) wrap16((a) - (b))
#define OP_ADD_R8(a, b) ((a) + (b))
#define OP_SUB_R8(a, b) ((a) - (b))
#define OP_MUL_R8(a, b) ((a) * (b))
    // LD.T a; LD.T b; op; ST.T c.
#define FUSED_LL_ST(form, o, t)                                                                    \
    FUSED_CASE(LL_ST_##o##_##t) {                                                                  \
        const std::uint8_t* pa = ops::plain_storage(LOCAL_AT(0), SIZE_##t);                        \
        const std::uint8_t* pb = ops::plain_storage(LOCAL_AT(3), SIZE_##t);                        \
        std::uint8_t* pc = ops::plain_number_storage(LOCAL_AT(7), SIZE_##t);                       \
        if (!pa || !pb || !pc || end - sp < 2) goto slow;                                          \
        PUT_##t(pc, OP_##o##_##t(GET_##t(pa), GET_##t(pb)));                                       \
        ip += 9;                                                                                   \
        NEXT();                                                                                    \
    }
    QX_FUSED_ARITH(FUSED_LL_ST, _)
    // LD.T a; PUSH.T k; op; ST.T c (the constant takes SIZE_T bytes).
#define FUSED_LK_ST(form, o, t)                                                                    \
    FUSED_CASE(LK_ST_##o##_##t) {                                                                  \
        const std::uint8_t* pa = ops::plain_storage(LOCAL_AT(0), SIZE_##t);                        \
        std::uint8_t* pc = ops::plain_number_storage(LOCAL_AT(5 + SIZE_##t), SIZE_##t);            \
        if (!pa || !pc || end - sp < 2) goto slow;                                                 \
        PUT_##t(pc, OP_##o##_##t(GET_##t(pa), CONST_##t(3)));                                      \
        ip += 7 + SIZE_##t;                                                                        \
        NEXT();                                                                                    \
    }
    QX_FUSED_ARITH(FUSED_LK_ST, _)
    // LD.T a; PUSH.T k; op.
#define FUSED_LK(form, o, t)                                                                       \
    FUSED_CASE(LK_##o##_##t) {                                                                     \
        const std::uint8_t* pa = ops::plain_storage(LOCAL_AT(0), SIZE_##t);                        \
        if (!pa || end - sp < 2) goto slow;                                                        \
        sp->SET_##t(OP_##o##_##t(GET_##t(pa), CONST_##t(3)));                                      \
        ++sp;                                                                                      \
        ip += 4 + SIZE_##t;                                                                        \
        NEXT();                                                                                    \
    }
    QX_FUSED_ARITH(FUSED_LK, _)
    // PUSH.T k; op; ST.T c: the top and the constant.
#define FUSED_K_ST(form, o, t)                                                                     \
    FUSED_CASE(K_ST_##o##_##t) {                                                                   \
        std::uint8_t* pc = ops::plain_number_storage(LOCAL_AT(2 + SIZE_##t), SIZE_##t);            \
        if (!pc || DEPTH < 1 || sp >= end || !TOP_OK_##t) goto slow;                               \
        --sp;                                                                                      \
        PUT_##t(pc, OP_##o##_##t(sp->TOP_##t(), CONST_##t(0)));                                    \
        ip += 4 + SIZE_##t;                                                                        \
        NEXT();                                                                                    \
    }
    QX_FUSED_ARITH(FUSED_K_ST, _)
    // LD.I32 a; PUSHI32 k; rel.I32; JZ.I16 x.
#define REL_LT <
#define REL_LE <=
#define REL_GT >
#define REL_GE >=
#define REL_EQ ==
#define REL_NE !=
#define FUSED_LK_JZ(rel)                                                                           \
    FUSED_CASE(LK_##rel##_JZ) {                                                                    \
        const std::uint8_t* pa = ops::plain_storage(LOCAL_AT(0), 4);                               \
        if (!pa || end - sp < 2) goto slow;                                                        \
        ip = bytes::get_i32(pa) REL_##rel CONST_I32(3) ? ip + 11 : TARGET_AT(9);                   \
        NEXT();                                                                                    \
    }
    QX_FUSED_COMPARE(FUSED_LK_JZ)
    // FOR.STEP.T i, s, t where t holds the limit (LD.T l: 3 bytes, or PUSH.T
    // k) then FOR.TEST.T i, d, x: the step, then the test against the limit
    // read after it, to x or past the test.
#define STEP_I32 static_cast<std::uint32_t>(std::int32_t(bytes::get_i16(ip + 2)))
#define STEP_I16 bytes::get_u16(ip + 2)
#define ADVANCE_I32(p) bytes::put_u32(p, 0, bytes::get_u32(p) + STEP_I32)
#define ADVANCE_I16(p) bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) + STEP_I16))
#define LIMIT_L(t, at) ops::plain_storage(ops::operand_local(locals, at + 1), SIZE_##t)
#define LIMIT_K(t, at) (at + 1)
#define LENGTH_L(t) 3
#define LENGTH_K(t) (1 + SIZE_##t)
#define FUSED_FOR_LOOP(t, form)                                                                    \
    FUSED_CASE(FOR_LOOP_##t##_##form) {                                                            \
        const VARIABLEVM& v = LOCAL_AT(0);                                                         \
        const std::uint8_t* at = TARGET_AT(4);                                                     \
        const std::uint8_t* limit_storage = LIMIT_##form(t, at);                                   \
        if (!v.value || v.desc.word() != type::t || !limit_storage || sp >= end) goto slow;        \
        auto* p = static_cast<std::uint8_t*>(v.value);                                             \
        ADVANCE_##t(p);                                                                            \
        const auto limit = GET_##t(limit_storage);                                                 \
        const auto x = GET_##t(p);                                                                 \
        const std::uint8_t* test = at + LENGTH_##form(t);                                          \
        if (test[3] != 0) [[likely]] {                                                             \
            if (x > limit) [[unlikely]] {                                                          \
                ip = code + bytes::get_u16(test + 4);                                              \
                NEXT();                                                                            \
            }                                                                                      \
        } else if (x < limit) [[unlikely]] {                                                       \
            ip = code + bytes::get_u16(test + 4);                                                  \
            NEXT();                                                                                \
        }                                                                                          \
        ip = test + 6;                                                                             \
        NEXT();                                                                                    \
    }
    FUSED_FOR_LOOP(I32, L)
    FUSED_FOR_LOOP(I32, K)
    FUSED_FOR_LOOP(I16, L)
    FUSED_FOR_LOOP(I16, K)

    // A case that calls out of line (the currency operators) writes the
    // loop's variables to the context before and reads them back after, as
    // the slow path does, so that none of them has to live across a call
    // (which would cost the other cases their registers). The cases below
    // check the arena's range themselves and leave a slot outside it to the
    // handler's checked conversion.
#define SAVE_STATE()                                                                               \
    ctx->ip = ip;                                                                                  \
    ctx->sp = sp
#define LOAD_STATE()                                                                               \
    ip = ctx->ip;                                                                                  \
    sp = ctx->sp;                                                                                  \
    code = ctx->code_base;                                                                         \
    locals = ctx->locals.records;                                                                  \
    base = ctx->floor();                                                                           \
    statements_code = nullptr
#define OUT_OF_LINE(result, call)                                                                  \
    SAVE_STATE();                                                                                  \
    const bool result = call;                                                                      \
    LOAD_STATE()
    // REF of a bound local; VAL of a bound local holding a number whose value
    // cell is the number itself, or a currency amount (its ten bytes).
    CASE(REF) {
        const VARIABLEVM& v = LOCAL_AT(0);
        const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v.value));
        if (!v.value || sp >= end || !win::arena::inside(at)) goto slow;
        sp->set_reference(static_cast<std::uint32_t>(at), v.desc);
        ++sp;
        ip += 2;
        NEXT();
    }
    CASE(VAL) {
        const VARIABLEVM& v = LOCAL_AT(0);
        if (!v.value || sp >= end || v.desc.ext != 0)
            goto slow;
        if (is_number_value_type(v.desc.type))
            set_number_value(*sp, static_cast<const std::uint8_t*>(v.value), v.desc.type);
        else if (v.desc.type == type::Currency)
            set_raw_value(*sp, v.value, v.desc);
        else
            goto slow;
        ++sp;
        ip += 2;
        NEXT();
    }
    // IDX.VAL, IDX.REF: the common subscript of a one-dimension array.
    CASE(IDX_VAL)
    CASE(IDX_VAL2) {
        if (DEPTH < 2 || !ops::plain_subscript(sp[-2], sp[-1], true)) goto slow;
        --sp;
        NEXT();
    }
    CASE(IDX_REF)
    CASE(IDX_REF2) {
        if (DEPTH < 2 || !ops::plain_subscript(sp[-2], sp[-1], false)) goto slow;
        --sp;
        NEXT();
    }
    // ASSIGN of a number to a variable of its type.
    CASE(ASSIGN) {
        if (DEPTH < 2 || !plain_assignment(sp[-2], sp[-1])) goto slow;
        sp -= 2;
        NEXT();
    }
    // ADD, SUB, MUL: integers and reals inline, currency out of line.
#define ARITHMETIC(name, op)                                                                       \
    CASE(name) {                                                                                   \
        if (DEPTH < 2) goto slow;                                                                  \
        if (!ops::plain_number_arithmetic(sp[-2], sp[-1], ops::Arith::op)) {                       \
            OUT_OF_LINE(done, ops::plain_arithmetic(sp[-2], sp[-1], ops::Arith::op));             \
            if (!done) goto slow;                                                                  \
        }                                                                                          \
        --sp;                                                                                      \
        NEXT();                                                                                    \
    }
    ARITHMETIC(ADD, Add)
    ARITHMETIC(SUB, Sub)
    ARITHMETIC(MUL, Mul)

    // Fused element opcodes: each reads its subscript (element_index) and
    // operands where the instructions have them, makes every check of the
    // instructions it stands for, and falls back before it changes anything.
    // The stack needs room for what the sequence pushes.
    // REF a; i; IDX.VAL or IDX.REF: pushes a[i], or a reference to it.
#define FUSED_SUBSCRIPT(name, by_value)                                                            \
    FUSED_CASE(name) {                                                                             \
        std::int32_t n;                                                                            \
        const std::size_t li = element_index(ip + 2, locals, n);                                   \
        if (!li || end - sp < 2) goto slow;                                                        \
        if (!ops::plain_subscript_at<by_value>(ops::plain_array(LOCAL_AT(0)), n, *sp)) goto slow;  \
        ++sp;                                                                                      \
        ip += 3 + li;                                                                              \
        NEXT();                                                                                    \
    }
    FUSED_SUBSCRIPT(REF_IDX_VAL, true)
    FUSED_SUBSCRIPT(REF_IDX_REF, false)
    // The element statements (element_statements.h): the typed form the load
    // gave the statement runs inline; when one of its checks fails (nothing
    // changed), or it has none, the general form out of line, then the
    // instructions.
#define ELEMENT_AT()                                                                               \
    (*reinterpret_cast<const std::uint32_t*>(elements_at + sizeof(std::uint32_t) * reinterpret_cast<std::uintptr_t>(ip)))
#define ELEMENT_STATEMENT(name, cells)                                                             \
    FUSED_CASE(name) {                                                                             \
        if (code != elements_code) [[unlikely]] {                                                  \
            const CodeBlock* b = ctx->procedure;                                                   \
            if (!b || code != b->run.data() || b->elements.at.empty()) goto slow;                  \
            elements_code = code;                                                                  \
            elements_at = reinterpret_cast<std::uintptr_t>(b->elements.at.data()) -                \
                          sizeof(std::uint32_t) * (reinterpret_cast<std::uintptr_t>(code) + 1);   \
            elements_entries = b->elements.entries.data();                                         \
        }                                                                                          \
        const std::uint32_t k = ElementStatements::index_of(ELEMENT_AT());                         \
        if (!k || end - sp < cells) goto slow;                                                     \
        element_now = elements_entries + (k - 1);                                                  \
        ELEMENT_FORM_DISPATCH();                                                                   \
    }
#if QX_THREADED_DISPATCH
#define ELEMENT_FORM_DISPATCH() goto* element_labels[element_now->typed]
#else
#define TYPED_ELEMENT_GOTO(name, shape, t, declared, multi)                                        \
    case element::name:                                                                            \
        goto element_##name;
#define ELEMENT_FORM_DISPATCH()                                                                    \
    switch (element_now->typed) {                                                                  \
        QX_TYPED_ELEMENT_FORMS(TYPED_ELEMENT_GOTO)                                                 \
    default:                                                                                       \
        goto element_None;                                                                         \
    }
#endif
    ELEMENT_STATEMENT(ELEM_SET, 2)
    ELEMENT_STATEMENT(ELEM_UPDATE, 3)
// Past the statement: its length is read from the offset table, not from
// the entry, so that the next dispatch does not wait for the entry's reads.
#define PAST_ELEMENT_STATEMENT() ip += ElementStatements::advance_of(ELEMENT_AT())
#define TYPED_ELEMENT_FORM(name, shape, t, declared, multi)                                        \
    element_##name : {                                                                             \
        if (!element::typed_##shape<type::t, declared, multi>(*element_now, locals)) goto element_None; \
        PAST_ELEMENT_STATEMENT();                                                                  \
        NEXT();                                                                                    \
    }
    QX_TYPED_ELEMENT_FORMS(TYPED_ELEMENT_FORM)
element_None : {
    SAVE_STATE();
    const bool done = element_now->form >= ElementStatement::Form::Add ? element_update(*element_now, locals)
                                                                        : element_set(*element_now, locals);
    LOAD_STATE();
    if (!done) goto slow;
    PAST_ELEMENT_STATEMENT();
    NEXT();
}
// The steps run with ip on the running step (statement_step_dispatch.h); a
// refused step brings ip back to the statement first.
    // Fused: an expression statement (fused_statements.h), computed in the
    // slots and stored at once when the stack has the room its instructions
    // need and every guard holds; otherwise (nothing changed before the
    // store) its first instruction runs.
    FUSED_CASE(STATEMENT) {
        // A fused byte lies only in its procedure's run copy, where every
        // statement's offset is in the table.
        if (code != statements_code) [[unlikely]] {
            const CodeBlock* b = ctx->procedure;
            if (!b || code != b->run.data() || b->statements.at.empty()) goto slow;
            statements_code = code;
            statements_at = b->statements.at.data();
            statements_steps = b->statements.steps.data();
        }
        const std::uint32_t first = statements_at[ip - 1 - code];
        if (!first) goto slow;
        const StatementStep* s = FusedStatements::first_step(statements_steps, first);
        if (reinterpret_cast<const std::uint8_t*>(end) - reinterpret_cast<const std::uint8_t*>(sp) < s->room) goto slow;
        statement_ip = ip;
        ip = reinterpret_cast<const std::uint8_t*>(s);
        RUN_STEP();
    }
    // The steps, outside any scope so that every jump may reach them.
#if !QX_THREADED_DISPATCH
next_step:
    switch (STEP_NOW->code) {
#endif
// The stack has the cell a FOR loop's test needs.
#define LOOP_ROOM (sp < end)
// The body again: the statement's first step at once when the body starts
// with it.
// (Blocks, not do-while: NEXT() is the loop's `continue` in the switch form.)
#define LOOP_AGAIN(data)                                                                           \
    {                                                                                              \
        if (const std::uint32_t back = LoopData::to_first_of(data)) [[likely]] {                   \
            ip -= back;                                                                            \
            RUN_STEP();                                                                            \
        }                                                                                          \
        LEAVE(LoopData::body_of(data));                                                            \
    }
#define LEAVE(offset)                                                                              \
    {                                                                                              \
        ip = code + (offset);                                                                      \
        NEXT();                                                                                    \
    }
        // A statement that is its loop's whole body: its turns run in a
        // function of their own (statement_turns.h), which leaves the
        // stack and the context as they are, when the stack has the room
        // the loop's test needs; otherwise here, where the back-edge's
        // checks decline.
        STEP(RunTurns) {
            if (!LOOP_ROOM) [[unlikely]]
                NEXT_STEP();
            const std::uint32_t next = run_statement_turns(STEP_NOW + 1, locals);
            if (next == statement::kRefused) [[unlikely]]
                goto step_slow;
            LEAVE(next);
        }
#include "language/vm/statement_steps.inc"
#if !QX_THREADED_DISPATCH
    default:
        goto step_slow;
    }
#endif
loop_declined:
    ip = code + LoopData::back_edge_of(STEP_NOW[1]);
    NEXT();
step_slow:
    ip = statement_ip;
    goto slow;
#undef LOOP_ROOM
#undef LOOP_AGAIN
#undef LEAVE

    // Fused: LD.STR a; PUSHSTR k (or LD.STR b); CONCAT; ST.STR a. The text
    // is appended to a's own string (VAL_bChaineAjouteEnPlace) instead of
    // joined into a new one and assigned; where that helper refuses, having
    // changed nothing (another kind of string, past the limit, no memory),
    // the instructions run.
#define TEXT_LOCAL(v) ((v).value && (v).desc.word() == type::DynString)
    FUSED_CASE(STR_APPEND_K) {
        const VARIABLEVM& v = LOCAL_AT(0);
        if (!TEXT_LOCAL(v) || end - sp < 2) goto slow;
        const std::uint8_t* k = ctx->names() + bytes::get_u16(ip + 3);
        OUT_OF_LINE(done, VAL_bChaineAjouteEnPlace(v.value, reinterpret_cast<const char*>(k + 2), bytes::get_u16(k)));
        if (!done) goto slow;
        ip += 9;
        NEXT();
    }
    FUSED_CASE(STR_APPEND_L) {
        const VARIABLEVM& v = LOCAL_AT(0);
        const VARIABLEVM& w = LOCAL_AT(3);
        if (!TEXT_LOCAL(v) || !TEXT_LOCAL(w) || end - sp < 2) goto slow;
        const char* t = VAL_pChaineDeSlot(w.value);
        if (VAL_bChaineTemporaire(t)) goto slow;
        OUT_OF_LINE(done, VAL_bChaineAjouteEnPlace(v.value, t, VAL_nChaineLongueur(t)));
        if (!done) goto slow;
        ip += 9;
        NEXT();
    }
    // LD.STR: a text local's own string, its slot copied as it is (null or
    // inside the arena: any other slot takes the handler, which stops).
    CASE(LD_STR) {
        const VARIABLEVM& v = LOCAL_AT(0);
        if (!TEXT_LOCAL(v) || sp >= end) goto slow;
        const std::uint32_t s = bytes::get_u32(v.value);
        if (s && !win::arena::inside(s)) goto slow;
        sp->set_string_slot(s);
        ++sp;
        ip += 2;
        NEXT();
    }
#undef TEXT_LOCAL
    // RESULT: the built-in function's result pushed, the context's cell
    // cleared (the handler raises when there is none).
    CASE(RESULT) {
        if (ctx->result.base() == type::None || sp >= end) goto slow;
        *sp++ = ctx->result;
        ctx->result.clear();
        NEXT();
    }
    // CALLF: the call of a built-in function, out of line; made by its
    // direct form, it ran no code and moved only sp, and it may have taken
    // the RESULT that follows. Through a frame, everything is read again.
    CASE(CALLF) {
        ctx->sp = sp;
        const unsigned taken = VM_nAppelleFonctionEnLigne(ctx, ip - 1);
        if (!taken) goto reload;
        sp = ctx->sp;
        ip += taken;
        NEXT();
    }
    // Procedure calls: the reserved result cell, the result, the call by
    // name of a procedure found before and the return (direct_call and
    // direct_return in call_frames.h, which change nothing when they decline).
    // Fused: RES.RESERVE, the push of one 32-bit integer (LD.I32 of a local
    // the loop reads, PUSHI32, or LD.I32; PUSHI32; ADD.I32 or SUB.I32) and
    // CALLN p, 1 as one direct call that reserves the result's cell below
    // its argument, its frame keeping the result target's entry
    // (frames::reserved_call). When any of it would take its handler's
    // path, RES.RESERVE runs alone (its inline case), and the instructions
    // after it one by one. The value stack's guard, which the call checks,
    // is checked before its two cells are written: it lies below the end.
#define RESERVED_CALL(argument, call)                                                              \
    {                                                                                              \
        if (!ctx->within_value_guard(sp + 2)) goto reserve;                                        \
        sp[0].clear();                                                                             \
        sp[1].set_i32(argument);                                                                   \
        if (!frames::reserved_call(ctx, static_cast<std::size_t>(bytes::get_i16((call) + 1)), (call) + 4, sp + 2)) \
            goto reserve;                                                                          \
        ip = ctx->ip;                                                                              \
        code = ip;                                                                                 \
        locals = ctx->locals.records;                                                              \
        sp += 2;                                                                                   \
        base = sp;                                                                                 \
        NEXT();                                                                                    \
    }
    FUSED_CASE(RESERVE_CALL) {
        if (ip[0] == op_byte(Op::PUSHI32))
            RESERVED_CALL(CONST_I32(1), ip + 5)
        const std::uint8_t* p = ops::plain_storage(LOCAL_AT(1), SIZE_I32);
        if (!p) goto reserve;
        RESERVED_CALL(GET_I32(p), ip + 3)
    }
#define RESERVE_CALL_LK(o)                                                                         \
    FUSED_CASE(RESERVE_CALL_LK_##o) {                                                              \
        const std::uint8_t* p = ops::plain_storage(LOCAL_AT(1), SIZE_I32);                         \
        if (!p) goto reserve;                                                                      \
        RESERVED_CALL(OP_##o##_I32(GET_I32(p), CONST_I32(4)), ip + 9)                             \
    }
    RESERVE_CALL_LK(ADD)
    RESERVE_CALL_LK(SUB)
#undef RESERVE_CALL_LK
#undef RESERVED_CALL
    CASE(RES_RESERVE) {
    reserve:
        if (sp >= end || !ctx->result_target_fits()) goto slow;
        ctx->push_fitted_result_target(ctx->result_target);
        sp->clear();
        ctx->result_target = sp;
        base = ++sp;
        ctx->set_floor(base);
        NEXT();
    }
    // RETVAL of a number into a target that holds no text.
    CASE(RETVAL) {
        CELLULEVM* t = ctx->result_target;
        if (sp <= base || !t) goto slow;
        const std::uint16_t w = sp[-1].type_word();
        if (w < type::U8 || w > type::Currency || t->type_word() == type::DynString) goto slow;
        --sp;
        // The value, its type word and length, the rest cleared: read as
        // the cell's setters write it (CELLULEVM::set_plain, two 8-byte
        // stores), so that each load takes its bytes from one store of the
        // push just made; a 16-byte load over both would wait for them.
        bytes::put_u64(t->b, 0, bytes::get_u64(sp->b, 0));
        bytes::put_u64(t->b, 8, bytes::get_u64(sp->b, 8) & 0x0000FFFFFFFFFFFFull);
        bytes::put_u32(t->b, 16, 0);
        // The END that follows nearly every RETVAL is taken at once, as
        // its dispatch would, its result given.
        if (*ip == op_byte(Op::END)) {
            ++ip;
            goto end_given;
        }
        NEXT();
    }
    // The call and return leave the stack's top in the loop: only what they
    // change is read back.
    CASE(CALLN) {
        if (!frames::direct_call(ctx, static_cast<std::size_t>(bytes::get_i16(ip)), ip[2], ip + 3, sp)) goto slow;
        ip = ctx->ip;
        code = ip;
        locals = ctx->locals.records;
        base = sp;
        NEXT();
    }
    CASE(END) {
        if (frames::result_missing(ctx)) goto slow;
    end_given: {
        // The caller's state read from the frame it left rather than from
        // the context that the return has just written by wide moves (the
        // floor, which a result target's entry may have put back, from the
        // context).
        const Frame* f = frames::direct_return(ctx, sp);
        if (!f) goto slow;
        ip = f->ip;
        sp = f->level;
        code = f->code_base;
        locals = f->locals.records;
        base = ctx->floor();
        assert(ip == ctx->ip && sp == ctx->sp && code == ctx->code_base && locals == ctx->locals.records);
        NEXT();
    }
    }

#if !QX_THREADED_DISPATCH
default:
#endif
slow:
    // The opcode's handler on the context as the table's dispatch
    // leaves it; the handler may have called, returned or run
    // nested code, so everything held here is read again. Every case
    // comes here with ip just past its opcode byte, so that the opcode
    // need not be kept in a register of its own.
    ctx->ip = ip;
    ctx->sp = sp;
    g_opcodes[ip[-1]](ctx);
reload:
    ip = ctx->ip;
    sp = ctx->sp;
    code = ctx->code_base;
    locals = ctx->locals.records;
    base = ctx->floor();
    // The handler may have loaded or freed blocks: the statements' tables
    // are looked up again.
    statements_code = nullptr;
    elements_code = nullptr;
    NEXT();
#if !QX_THREADED_DISPATCH
}
}
#endif

#undef LOCAL_AT
#undef TARGET_AT
#undef DEPTH
#undef CASE
#undef NEXT
#undef PUSH
#undef LOAD
#undef BINARY
#undef BOTH_I16
#undef COMPARE_I16
#undef COMPARE_I32
#undef STEP_LOCAL
#undef FOR_TEST
#undef FOR_STEP
#undef ARITHMETIC
#undef OUT_OF_LINE
#undef SAVE_STATE
#undef LOAD_STATE
#undef ELEMENT_STATEMENT
#undef TYPED_ELEMENT_FORM
#undef PAST_ELEMENT_STATEMENT
#undef ELEMENT_AT
#undef TYPED_ELEMENT_GOTO
#undef ELEMENT_FORM_DISPATCH
#undef SIZE_I32
#undef SIZE_I16
#undef SIZE_R8
#undef GET_I32
#undef GET_I16
#undef GET_R8
#undef CONST_I32
#undef CONST_I16
#undef CONST_R8
#undef PUT_I32
#undef PUT_I16
#undef PUT_R8
#undef SET_I32
#undef SET_I16
#undef SET_R8
#undef TOP_I32
#undef TOP_I16
#undef TOP_R8
#undef TOP_OK_I32
#undef TOP_OK_I16
#undef TOP_OK_R8
#undef OP_ADD_I32
#undef OP_SUB_I32
#undef OP_ADD_I16
#undef OP_SUB_I16
#undef OP_ADD_R8
#undef OP_SUB_R8
#undef OP_MUL_R8
#undef FUSED_LL_ST
#undef FUSED_LK_ST
#undef FUSED_LK
#undef FUSED_K_ST
#undef REL_LT
#undef REL_LE
#undef REL_GT
#undef REL_GE
#undef REL_EQ
#undef REL_NE
#undef FUSED_LK_JZ
#undef STEP_I32
#undef STEP_I16
#undef ADVANCE_I32
#undef ADVANCE_I16
#undef LIMIT_L
#undef LIMIT_K
#undef LENGTH_L
#undef LENGTH_K
#undef FUSED_FOR_LOOP
#undef FUSED_SUBSCRIPT
#undef FUSED_CASE
}

#undef QX_INLINE_OPCODES
#undef QX_THREADED_DISPATCH

} // namespace qx
