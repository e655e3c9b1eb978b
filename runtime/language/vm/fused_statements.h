// Fused expression statements: an assignment of an expression over locals
// and constants, run by one dispatch of the run loop.
//
//   REF a; <expression>; ASSIGN        a = expression
//   <expression>; ST.T a               the same through a typed store
//
// where the expression is made of VAL and LD.T of locals, PUSHI16, PUSHI32
// and PUSHR8 constants, and the operators ADD, SUB, MUL (and ADD.T, SUB.T,
// MUL.R8) on them. At load the sequence is compiled into steps typed by the
// locals' declared types: each read is guarded by the local's type word and
// its binding, as the instruction's inline case is; integers, currency
// amounts within 64 bits and reals are worked on in 64-bit slots. The
// statement runs only when every guard holds and no operation leaves what
// the 64-bit forms give exactly (a currency result beyond 64 bits, a 16-bit
// product that widens); otherwise nothing has changed and the stored
// instructions run one at a time, with their conversions and errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

struct CodeBlock;
struct VARIABLEVM;

namespace statement {
// The steps, X(name) each:
//   ReadI16, ReadI32, ReadR8, ReadCurrency  a local's bytes as the type into
//       slot `at` (currency: ten bytes that must fit 64 bits), the local of
//       one of the type words `types`; with Exact: of the type word `types`;
//       with Declared: a local declared in the block (no parameter, no name
//       resolved on use), whose record keeps its compiled type word, one the
//       read takes: only its binding is checked;
//   ReadElementI16, ReadElementI32, ReadElementR8, ReadElementCurrency,
//   ReadElementU8, ReadElementU16  the element of an array local (`local`)
//       at a subscript local's value into slot `at`, as REF a; LD.I32 i (or
//       LD.I16 i); IDX.VAL push it (a byte as a 16-bit integer, an unsigned
//       16-bit one as a 32-bit integer):
//       the array declared of one dimension of the type, of at most 65535
//       bytes, the subscript a local the block declares (ElementRead, in
//       `k`); with `types` 0 an array the block declares, whose binding
//       alone is checked, otherwise the first 8 bytes of the descriptor it
//       is declared with (element::descriptor_bytes), which its binding
//       must have; the subscript within the declared bound and 32767, the
//       whole array in the arena's range (currency: ten bytes that must fit
//       64 bits);
//   Integer, Real  a constant into slot `at`;
//   AddI16 ... MulCurrencyInteger  slot[at] = slot[at] op slot[at + 1]
//       (MulI16: a product that would widen is refused; MulCurrency: two
//       amounts, rounded at the sixth decimal; MulCurrencyInteger: an amount
//       and a whole number on either side, exact); the same with a K: op the
//       step's constant; with an L: op a local declared of the operator's
//       operand type (its binding checked, read as the Read step would);
//   ToCurrency  slot[at], a whole number, brought to currency;
//   StoreI16 ... StoreCurrency  the last step: slot 0 into the local, of one
//       of the type words `types`; with Known: a local that a read of the
//       statement found of one of them (nothing between can change it); with
//       Declared: a local declared of one of them, its binding checked; the
//       constant is the code offset of the instruction after the
//       statement's;
//   AddI16LocalK ... MulCurrencyIntegerLocalK  a declared local of the
//       operator's type (currency for MulCurrencyInteger) op the step's
//       constant into the accumulator: the declared read of slot 0 and the
//       K form after it, in one step;
//   AddI16Into ... MulCurrencyIntegerInto  the L form of an operator on the
//       accumulator stored into its own local, which a read of the
//       statement found of a type the store takes (X = ... op X): the
//       statement's last step, the constant the next instruction's offset;
//       with Looping, the Loop step follows;
//   ReadI16Acc ... ToCurrencyAcc  each step above that writes slot 0 (at
//       0) in its form on the accumulator, which stands for slot 0 and which
//       the run loop keeps in a register (a statement's work mostly goes
//       through slot 0: a value written to memory and read back at once by
//       the next step would wait for the store each time);
//   StoreI16Looping ... StoreCurrencyDeclaredLooping  the same stores of a
//       statement followed by a FOR back-edge: the Loop step comes next;
//   LoopI32L, LoopI32K, LoopI16L, LoopI16K  the back-edge after the store
//       (superinstructions.h, ForBackEdge), decoded at load: the variable
//       stepped, its limit (a local, L, or a constant, K) read after it and
//       the test, to the loop's exit or its body; a body that starts with
//       the statement runs its first step again without a dispatch. The
//       step's record is followed by one of data (LoopData). When one of
//       the back-edge's checks fails, the statement is stored and the
//       back-edge's own instructions run. With Declared: the variable is
//       a local the block declares of the loop's type, its binding only
//       checked;
//   RunTurns  the first step of a statement that is its loop's whole body
//       (the Loop step goes back to the step after it): the run loop runs
//       the statement's turns by run_statement_turns (statement_turns.h);
// clang-format off
#define QX_STATEMENT_READS(X, K) X(ReadI16##K) X(ReadI32##K) X(ReadR8##K) X(ReadCurrency##K)
#define QX_STATEMENT_OPERATORS(X, K) \
    X(AddI16##K) X(SubI16##K) X(MulI16##K) X(AddI32##K) X(SubI32##K) X(MulI32##K) \
    X(AddR8##K) X(SubR8##K) X(MulR8##K) \
    X(AddCurrency##K) X(SubCurrency##K) X(MulCurrency##K) X(MulCurrencyInteger##K)
#define QX_STATEMENT_STORES(X, K) X(StoreI16##K) X(StoreI32##K) X(StoreR8##K) X(StoreCurrency##K)
#define QX_STATEMENT_ELEMENT_READS(X, A) \
    X(ReadElementI16##A) X(ReadElementI32##A) X(ReadElementR8##A) X(ReadElementCurrency##A) X(ReadElementU8##A) \
    X(ReadElementU16##A)
#define QX_STATEMENT_SLOT_STEPS(X, A) \
    QX_STATEMENT_READS(X, A) QX_STATEMENT_READS(X, Exact##A) QX_STATEMENT_READS(X, Declared##A) X(Integer##A) \
    X(Real##A) QX_STATEMENT_OPERATORS(X, A) QX_STATEMENT_OPERATORS(X, K##A) QX_STATEMENT_OPERATORS(X, L##A) \
    X(ToCurrency##A) QX_STATEMENT_ELEMENT_READS(X, A)
#define QX_STATEMENT_STEPS(X) \
    QX_STATEMENT_SLOT_STEPS(X, ) \
    QX_STATEMENT_STORES(X, ) QX_STATEMENT_STORES(X, Known) QX_STATEMENT_STORES(X, Declared) \
    QX_STATEMENT_STORES(X, Looping) QX_STATEMENT_STORES(X, KnownLooping) QX_STATEMENT_STORES(X, DeclaredLooping) \
    X(LoopI32L) X(LoopI32K) X(LoopI16L) X(LoopI16K) \
    X(LoopI32LDeclared) X(LoopI32KDeclared) X(LoopI16LDeclared) X(LoopI16KDeclared) X(RunTurns) \
    QX_STATEMENT_SLOT_STEPS(X, Acc) QX_STATEMENT_OPERATORS(X, LocalK) QX_STATEMENT_OPERATORS(X, Into) \
    QX_STATEMENT_OPERATORS(X, IntoLooping)
// clang-format on
enum Step : std::uint8_t {
#define QX_STEP_ENUM(name) name,
    QX_STATEMENT_STEPS(QX_STEP_ENUM)
#undef QX_STEP_ENUM
    StepCount
};
static_assert(StepCount <= 256, "step codes fit in a byte");
// The offsets from a step to its other forms.
constexpr std::uint8_t WithConstant = AddI16K - AddI16, WithLocal = AddI16L - AddI16, Exactly = ReadI16Exact - ReadI16,
                       ReadDeclared = ReadI16Declared - ReadI16, AlreadyChecked = StoreI16Known - StoreI16,
                       StoreDeclared = StoreI16Declared - StoreI16, ThenLoop = StoreI16Looping - StoreI16,
                       InAccumulator = ReadI16Acc - ReadI16, Into = AddI16Into - AddI16L,
                       LocalConstant = AddI16LocalK - AddI16KAcc,
                       IntoThenLoop = AddI16IntoLooping - AddI16Into,
                       LoopDeclared = LoopI32LDeclared - LoopI32L;
static_assert(ReadElementU16Acc - ReadElementU16 == InAccumulator,
              "each step on a slot has its form on slot 0");
// The last step of a statement (a store, or an operator's Into form), and
// whether the back-edge's step follows it.
constexpr bool ends_statement(std::uint8_t code) {
    return (code >= StoreI16 && code < LoopI32L) || code >= AddI16Into;
}
constexpr bool ends_looping(std::uint8_t code) {
    return (code >= StoreI16Looping && code < LoopI32L) || code >= AddI16IntoLooping;
}
// The slots of the longest expression compiled.
constexpr std::size_t kSlots = 8;
} // namespace statement

// A slot of the evaluation: a whole number, a currency count or a real.
union StatementSlot {
    std::int64_t i;
    double f;
};

struct StatementStep {
    std::uint8_t code = 0; // statement::Step
    std::uint8_t at = 0;   // the slot written
    std::int16_t local = 0;
    // In a statement's first step: the bytes of stack cells its instructions
    // need at their deepest (the fall-back runs them).
    std::uint32_t room = 0;
    // The type words of the local that the read or the store takes, a bit
    // each (words 0 to 63), or the one word of an exact read.
    std::uint64_t types = 0;
    StatementSlot k{0};
};

// The subscript and the declared array of an element read (its step's
// `k`): the subscript local's index, whether it is read as 16 bits (LD.I16)
// or 32 (LD.I32), the subscripts the array takes (its dimension, at most
// 32767) and its bytes.
struct ElementRead {
    std::uint16_t subscript = 0;
    bool narrow = false;
    std::uint16_t bound = 0;
    std::uint16_t whole = 0;

    std::int64_t pack() const {
        return static_cast<std::int64_t>(subscript | std::uint64_t(narrow) << 16 | std::uint64_t(bound) << 32 |
                                         std::uint64_t(whole) << 48);
    }
    static std::uint16_t subscript_of(std::uint64_t k) { return static_cast<std::uint16_t>(k); }
    static bool narrow_of(std::uint64_t k) { return (k >> 16) & 1; }
    static std::uint32_t bound_of(std::uint64_t k) { return static_cast<std::uint16_t>(k >> 32); }
    static std::uint32_t whole_of(std::uint64_t k) { return static_cast<std::uint32_t>(k >> 48); }
};

// A Loop step's record (the variable in `local`):
//   at      1 when the loop counts upward (FOR.TEST's direction);
//   room    what the step adds to the variable's bits;
//   types   the type words the limit's local may have (L forms);
//   k.i     the limit's local (L forms) or the limit (K forms).
// The record after it says where the loop goes, as code offsets (LoopData):
// `room` the bytes back to the statement's first step, `types` the body and
// the exit, `k` the back-edge, read one at a time by the run loop.
struct LoopData {
    std::uint32_t body = 0;      // past the FOR.TEST: the loop's body
    std::uint32_t exit = 0;      // the FOR.TEST's target
    std::uint32_t back_edge = 0; // the FOR.STEP: run as it is when a check fails
    // The bytes from the Loop step back to the statement's first step when
    // the body starts with the statement, 0 otherwise.
    std::uint32_t to_first = 0;

    void put(StatementStep& r) const {
        r.room = to_first;
        r.types = body | std::uint64_t(exit) << 32;
        r.k.i = back_edge;
    }
    static std::uint32_t body_of(const StatementStep& r) { return static_cast<std::uint32_t>(r.types); }
    static std::uint32_t exit_of(const StatementStep& r) { return static_cast<std::uint32_t>(r.types >> 32); }
    static std::uint32_t back_edge_of(const StatementStep& r) { return static_cast<std::uint32_t>(r.k.i); }
    static std::uint32_t to_first_of(const StatementStep& r) { return r.room; }
    static LoopData of(const StatementStep& r) { return {body_of(r), exit_of(r), back_edge_of(r), to_first_of(r)}; }
};

// A block's fused statements: their steps one after the other, each
// statement's ending with its store (and a loop's step and data).
struct FusedStatements {
    // The first is none of a statement's, so that no statement starts at 0.
    std::vector<StatementStep> steps;
    // By code offset: where in `steps`, in bytes, the first step of the
    // statement fused there lies, 0 for none; sized to the code once a
    // statement is fused, so that the run loop finds a statement's steps
    // from its offset with one read.
    std::vector<std::uint32_t> at;

    const StatementStep* find(std::size_t offset) const {
        return offset < at.size() && at[offset] ? first_step(steps.data(), at[offset]) : nullptr;
    }
    static const StatementStep* first_step(const StatementStep* steps, std::uint32_t at) {
        return reinterpret_cast<const StatementStep*>(reinterpret_cast<const std::uint8_t*>(steps) + at);
    }
};

// The statement that the instructions from the one at `starts[i]` make in the
// block's stored code, added to the block's statements: the number of
// instructions it takes, 0 (nothing added) when they make none. A statement
// that a FOR back-edge follows takes the back-edge as its last step; with
// `looping_only`, only such a statement is added (one that may replace a
// shorter form), when it is its loop's whole body or of at most two steps.
std::size_t fuse_statement(CodeBlock& block, const std::vector<std::size_t>& starts, std::size_t i,
                           bool looping_only = false);

} // namespace qx
