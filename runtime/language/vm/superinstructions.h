// Fused opcodes: a common sequence of instructions run by one dispatch of the
// run loop. They exist only in the code a block runs (CodeBlock::run), made
// at load from the stored code: the first opcode byte of the sequence is
// replaced by the fused opcode and every other byte stays. A jump into the
// sequence, a single step, the loop under the debugger and the run loop's
// fall-back thus run the sequence's own instructions one by one: the fused
// opcode's entry in the handler table runs the stored instruction it covers.
// The stored code, which the disassembler, the debugger and the line table
// read, is never changed.
//
// Each fused case of the run loop runs only when none of the instructions
// it stands for could take its handler's path (the same checks as their
// inline cases), so that it changes nothing the instructions would not.
#pragma once

#include "language/vm/opcodes.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CodeBlock;

// The families, by the operands' type T (I32, I16, R8) and operator:
//   LL_op_ST_T  LD.T a; LD.T b; op.T; ST.T c          c = a op b
//   LK_op_ST_T  LD.T a; PUSH.T k; op.T; ST.T c        c = a op k
//   LK_op_T     LD.T a; PUSH.T k; op.T                push a op k
//   K_op_ST_T   PUSH.T k; op.T; ST.T c                c = top op k, popped
//   LK_rel_JZ   LD.I32 a; PUSHI32 k; rel.I32; JZ.I16 x   to x unless a rel k
// and, where i and j are subscripts (LD.I32 or LD.I16 of a local, PUSHI16 or
// PUSHI32) and x a number (LD.I32, LD.I16, LD.R8 of a local, or PUSHI16,
// PUSHI32, PUSHR8), IDX.VAL and IDX.REF standing for their 2 forms too:
//   REF_IDX_VAL, REF_IDX_REF  REF a; i; IDX.VAL (or IDX.REF)  push a[i], or a
//               reference to it
//   ELEM_SET    REF a; i; IDX.REF; x; ASSIGN (or ADDEQ, SUBEQ)   a[i] = x
//               (+= x, -= x)
//   ELEM_UPDATE REF a; i; IDX.REF; REF b; j; IDX.VAL; x; op; ASSIGN, op one
//               of ADD, SUB, MUL   a[i] = b[j] op x
// Their cases read the subscripts, the number and the last instructions
// from the code at run time: no other fused sequence starts there.
//   FOR_LOOP_T_L, FOR_LOOP_T_K  FOR.STEP.T i,s,t where t holds LD.T l (or
//               PUSH.T k) then FOR.TEST.T i,d,x: the step, the limit and
//               the test, to x or past the test
//   STR_APPEND_K  LD.STR a; PUSHSTR k; CONCAT; ST.STR a   a = a + k, in place
//   STR_APPEND_L  LD.STR a; LD.STR b; CONCAT; ST.STR a    a = a + b, in place
//   RESERVE_CALL     RES.RESERVE; x; CALLN p, 1, x one of LD.I32 a, PUSHI32 k
//   RESERVE_CALL_LK_ADD, RESERVE_CALL_LK_SUB  RES.RESERVE; LD.I32 a;
//               PUSHI32 k; ADD.I32 (SUB.I32); CALLN p, 1: the call of p with
//               one 32-bit integer, its result's cell reserved below it
//               (frames::reserved_call)
// clang-format off
#define QX_FUSED_ARITH(X, FORM) \
    X(FORM, ADD, I32) X(FORM, SUB, I32) X(FORM, ADD, I16) X(FORM, SUB, I16) \
    X(FORM, ADD, R8) X(FORM, SUB, R8) X(FORM, MUL, R8)
#define QX_FUSED_COMPARE(X) X(LT) X(LE) X(GT) X(GE) X(EQ) X(NE)
// clang-format on

// The fused bytes are few (208 to 255). A fused form takes a byte of its
// own only when its case reads what it needs from the code in a few
// instructions (the families above). Any other form is a form of one of the
// block's side tables, kept beside the run copy and found from the
// instruction's offset with one read: the expression statements
// (fused_statements.h, under the one byte STATEMENT, the first step's code
// naming the form out of a byte of codes of their own, statement::Step) and
// the element statements (element_statements.h, under ELEM_SET and
// ELEM_UPDATE). A new form is a new step code or table form, not a new
// byte: every byte is taken (the last by the combined calls, whose look-up
// would cost more than their work).
namespace fused {
enum : std::uint8_t {
    First = 208,
#define QX_FUSED_ARITH_ENUM(form, op, t) form##_##op##_##t,
    FirstArith = First - 1,
    QX_FUSED_ARITH(QX_FUSED_ARITH_ENUM, LL_ST) QX_FUSED_ARITH(QX_FUSED_ARITH_ENUM, LK_ST)
        QX_FUSED_ARITH(QX_FUSED_ARITH_ENUM, LK) QX_FUSED_ARITH(QX_FUSED_ARITH_ENUM, K_ST)
#undef QX_FUSED_ARITH_ENUM
#define QX_FUSED_COMPARE_ENUM(rel) LK_##rel##_JZ,
            QX_FUSED_COMPARE(QX_FUSED_COMPARE_ENUM)
#undef QX_FUSED_COMPARE_ENUM
                FOR_LOOP_I32_L,
    FOR_LOOP_I32_K,
    FOR_LOOP_I16_L,
    FOR_LOOP_I16_K,
    REF_IDX_VAL,
    REF_IDX_REF,
    ELEM_SET,
    ELEM_UPDATE,
    // An expression statement over locals and constants (fused_statements.h).
    STATEMENT,
    STR_APPEND_K,
    STR_APPEND_L,
    RESERVE_CALL,
    RESERVE_CALL_LK_ADD,
    RESERVE_CALL_LK_SUB,
    Last = RESERVE_CALL_LK_SUB
};
// One past the last (past the byte's range once every byte is taken).
constexpr int End = Last + 1;
static_assert(First >= kOpcodeCount, "fused opcodes lie past the opcode table");
static_assert(End <= 256, "fused opcodes fit in a byte");
} // namespace fused

// A FOR back-edge of a block's stored code: FOR.STEP.T i, s, t where t holds
// the limit (LD.T l, or PUSH.T k) then FOR.TEST.T i, d, x, T one of I32, I16.
struct ForBackEdge {
    bool narrow = false;   // the I16 forms
    bool by_local = false; // the limit is LD.T of a local
    bool upward = false;   // FOR.TEST's direction
    std::int16_t variable = 0;
    std::uint32_t increment = 0; // what the step adds to the variable's bits
    std::int32_t limit = 0;      // the limit's local, or the limit
    std::size_t body = 0;        // past the FOR.TEST
    std::size_t exit = 0;        // the FOR.TEST's target
};
// The back-edge that the instruction at `at` of the block's validated code
// starts, when it is one; false otherwise.
bool for_back_edge(const CodeBlock& block, std::size_t at, ForBackEdge& edge);

// Builds the block's run copy of its code (validated) with the fused opcodes.
void fuse_instructions(CodeBlock& block);
// Gives each fused opcode its entry in the handler table.
void install_fused_opcodes();

} // namespace qx
