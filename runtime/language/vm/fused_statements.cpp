#include "language/vm/fused_statements.h"

#include "language/values/currency.h"
#include "language/vm/element_statements.h"
#include "language/vm/op_helpers.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "language/vm/superinstructions.h"

#include <bit>

namespace qx {

namespace {

using namespace statement;

// The longest expression compiled, in slots and in instructions.
constexpr std::size_t kMaxSlots = kSlots;
constexpr std::size_t kMaxInstructions = 24;

// What a slot holds, as the value cell the instruction would have pushed.
enum class Kind : std::uint8_t { I16, I32, R8, Currency };

constexpr std::uint64_t word_bit(std::uint16_t w) { return w < 64 ? std::uint64_t(1) << w : 0; }

// The type words a read of `size` bytes by LD.T takes (ops::plain_storage).
std::uint64_t plain_words(std::size_t size) { return ops::kPlainTypes.any[size]; }

// The read of a declared local that an operator's L form makes, 0xFF
// for an operator without one.
std::uint8_t operand_read(std::uint8_t code) {
    switch (code) {
    case AddI16:
    case SubI16:
    case MulI16:
        return ReadI16 + ReadDeclared;
    case AddI32:
    case SubI32:
    case MulI32:
        return ReadI32 + ReadDeclared;
    case AddR8:
    case SubR8:
    case MulR8:
        return ReadR8 + ReadDeclared;
    case AddCurrency:
    case SubCurrency:
    case MulCurrency:
        return ReadCurrency + ReadDeclared;
    default:
        return 0xFF;
    }
}

class Compiler {
public:
    Compiler(const CodeBlock& b, std::vector<StatementStep>& out) : b_(b), out_(out), start_(out.size()) {}

    // Compiles the instruction `starts[j]` starts, or the instructions of an
    // element read from there: the number of instructions taken, 0 when they
    // are not part of an expression this form runs.
    std::size_t add(const std::vector<std::size_t>& starts, std::size_t j) {
        if (b_.code[starts[j]] == op_byte(Op::REF))
            return element_read(starts, j) ? 3 : 0;
        return add(starts[j]) ? 1 : 0;
    }

    // Whether the instructions from `starts[j]` read an element:
    // REF a; LD.I32 i (or LD.I16 i); IDX.VAL (or IDX.VAL2).
    static bool reads_element(const CodeBlock& b, const std::vector<std::size_t>& starts, std::size_t j) {
        const auto is = [&](std::size_t n, Op op) { return n < starts.size() && b.code[starts[n]] == op_byte(op); };
        return is(j, Op::REF) && (is(j + 1, Op::LD_I32) || is(j + 1, Op::LD_I16)) &&
               (is(j + 2, Op::IDX_VAL) || is(j + 2, Op::IDX_VAL2));
    }

    std::size_t depth() const { return depth_; }
    std::size_t deepest() const { return deepest_; }
    std::size_t operators() const { return operators_; }

    // The store ending the statement: ASSIGN through a reference (`assign`)
    // or the typed store `op`. False when the result is not what it takes
    // inline.
    bool store(Op op, std::int16_t local) {
        if (depth_ != 1)
            return false;
        const Kind k = kinds_[0];
        std::uint8_t code;
        std::uint64_t types;
        switch (op) {
        case Op::ASSIGN: {
            // plain_assignment: a variable of exactly the value's type, the
            // reference made by REF (the type and its by-reference bit).
            const std::uint16_t w = word_of(k);
            types = word_bit(w) | word_bit(w | type::ByRef);
            // A target declared of another type is converted by the general
            // assignment every time.
            if (local < 0 || static_cast<std::size_t>(local) >= b_.locals.size() ||
                !(types & word_bit(b_.locals[static_cast<std::size_t>(local)].desc.word())))
                return false;
            code = k == Kind::I16 ? StoreI16 : k == Kind::I32 ? StoreI32 : k == Kind::R8 ? StoreR8 : StoreCurrency;
            break;
        }
        case Op::ST_I32: // an i16 widened
            if (k != Kind::I32 && k != Kind::I16)
                return false;
            code = StoreI32;
            types = ops::kPlainTypes.numbers[4];
            break;
        case Op::ST_I16:
            if (k != Kind::I16)
                return false;
            code = StoreI16;
            types = ops::kPlainTypes.numbers[2];
            break;
        case Op::ST_8:
            if (k != Kind::R8)
                return false;
            code = StoreR8;
            types = ops::kPlainTypes.numbers[8];
            break;
        default:
            return false;
        }
        if (guarded(local, types))
            code = static_cast<std::uint8_t>(code + AlreadyChecked);
        else if (declared(local, types))
            code = static_cast<std::uint8_t>(code + StoreDeclared);
        emit(code, 0, local, types);
        return true;
    }

private:
    bool add(std::size_t at) {
        const std::uint8_t* p = b_.code + at;
        const Op op = static_cast<Op>(*p);
        switch (op) {
        case Op::VAL:
            return read_declared(bytes::get_i16(p + 1));
        case Op::LD_I16:
            return read(bytes::get_i16(p + 1), ReadI16, false, Kind::I16, plain_words(2));
        case Op::LD_I32:
            return read(bytes::get_i16(p + 1), ReadI32, false, Kind::I32, plain_words(4));
        case Op::LD_R8:
            return read(bytes::get_i16(p + 1), ReadR8, false, Kind::R8, plain_words(8));
        case Op::PUSHI16:
            return constant(Integer, Kind::I16, bytes::get_i16(p + 1), 0);
        case Op::PUSHI32:
            return constant(Integer, Kind::I32, bytes::get_i32(p + 1), 0);
        case Op::PUSHR8:
            return constant(Real, Kind::R8, 0, bytes::get_f64(p + 1));
        case Op::ADD:
        case Op::SUB:
        case Op::MUL:
            return general(op);
        case Op::ADD_I32:
            return typed(Kind::I32, AddI32);
        case Op::SUB_I32:
            return typed(Kind::I32, SubI32);
        case Op::ADD_I16:
            return typed(Kind::I16, AddI16);
        case Op::SUB_I16:
            return typed(Kind::I16, SubI16);
        case Op::ADD_R8:
            return typed(Kind::R8, AddR8);
        case Op::SUB_R8:
            return typed(Kind::R8, SubR8);
        case Op::MUL_R8:
            return typed(Kind::R8, MulR8);
        default:
            return false;
        }
    }

    // An element read (reads_element) of an array declared of one
    // dimension of bytes, 16-bit integers (signed or not), 32-bit integers,
    // 8-byte reals or currency, at a subscript local the block declares of
    // a type its read takes.
    bool element_read(const std::vector<std::size_t>& starts, std::size_t j) {
        if (!reads_element(b_, starts, j) || depth_ == kMaxSlots)
            return false;
        const std::int16_t array = bytes::get_i16(b_.code + starts[j] + 1);
        const std::uint8_t* sub = b_.code + starts[j + 1];
        const bool narrow = *sub == op_byte(Op::LD_I16);
        const std::int16_t subscript = bytes::get_i16(sub + 1);
        ElementArray shape;
        const std::uint8_t t = declared_number_array(b_, array, 1, shape);
        std::uint8_t code;
        Kind k;
        switch (t) {
        case type::I16:
            code = ReadElementI16, k = Kind::I16;
            break;
        case type::I32:
            code = ReadElementI32, k = Kind::I32;
            break;
        case type::R8:
            code = ReadElementR8, k = Kind::R8;
            break;
        case type::Currency:
            code = ReadElementCurrency, k = Kind::Currency;
            break;
        case type::U8:
            code = ReadElementU8, k = Kind::I16;
            break;
        case type::U16:
            code = ReadElementU16, k = Kind::I32;
            break;
        default:
            return false;
        }
        if (subscript < 0 || !declared(subscript, plain_words(narrow ? 2 : 4)))
            return false;
        const bool own = keeps_compiled_descriptor(b_.locals[static_cast<std::size_t>(array)]);
        emit(code, depth_, array, own ? 0 : shape.desc);
        out_.back().k.i = ElementRead{static_cast<std::uint16_t>(subscript), narrow, shape.bound[0], shape.whole}.pack();
        // The instructions hold the array's reference and the subscript
        // above the slots below.
        if (depth_ + 2 > deepest_)
            deepest_ = depth_ + 2;
        return push(k);
    }

    static std::uint16_t word_of(Kind k) {
        return k == Kind::I16 ? type::I16 : k == Kind::I32 ? type::I32 : k == Kind::R8 ? type::R8 : type::Currency;
    }
    void emit(std::uint8_t code, std::size_t at, std::int16_t local, std::uint64_t types) {
        StatementStep s;
        s.code = code;
        s.at = static_cast<std::uint8_t>(at);
        s.local = local;
        s.types = types;
        out_.push_back(s);
    }
    bool push(Kind k) {
        if (depth_ == kMaxSlots)
            return false;
        kinds_[depth_++] = k;
        if (depth_ > deepest_)
            deepest_ = depth_;
        return true;
    }
    // Whether the local is one the block declares (no parameter, no name
    // resolved on use, nothing from outside) of one of `types`: every
    // activation's record of it keeps the compiled type word (the records
    // are made from the compiled ones and only their binding changes), so
    // that only the binding need be checked when it runs.
    bool declared(std::int16_t local, std::uint64_t types) const {
        if (local < 0 || static_cast<std::size_t>(local) >= b_.locals.size())
            return false;
        const VARIABLEVM& v = b_.locals[static_cast<std::size_t>(local)];
        return keeps_compiled_descriptor(v) && (types & word_bit(v.desc.word()));
    }
    // A read (`code` one of ReadI16 to ReadCurrency) guarded by `types`, or
    // by the one type word of `types` when `exact`.
    bool read(std::int16_t local, int code, bool exact, Kind k, std::uint64_t types) {
        if (local < 0 || depth_ == kMaxSlots)
            return false;
        const bool known = declared(local, types);
        emit(static_cast<std::uint8_t>(known ? code + ReadDeclared : exact ? code + Exactly : code), depth_, local, types);
        if (exact && !known)
            out_.back().types = std::countr_zero(types);
        // What a later store into the local may take as checked.
        if (local_count_ < kMaxInstructions)
            guarded_[local_count_++] = {local, known ? word_bit(b_.locals[static_cast<std::size_t>(local)].desc.word()) : types};
        return push(k);
    }
    // Whether a read of the statement found the local of one of `types`.
    bool guarded(std::int16_t local, std::uint64_t types) const {
        for (std::size_t n = 0; n < local_count_; ++n)
            if (guarded_[n].local == local && (guarded_[n].types & ~types) == 0)
                return true;
        return false;
    }
    // VAL: the value cell of the local's declared type, which its type word
    // must still be when it runs (set_number_value, set_raw_value).
    bool read_declared(std::int16_t local) {
        if (local < 0 || static_cast<std::size_t>(local) >= b_.locals.size())
            return false;
        const std::uint16_t w = b_.locals[static_cast<std::size_t>(local)].desc.word();
        switch (w) {
        case type::I16:
            return read(local, ReadI16, true, Kind::I16, word_bit(w));
        case type::I32:
            return read(local, ReadI32, true, Kind::I32, word_bit(w));
        case type::R8:
            return read(local, ReadR8, true, Kind::R8, word_bit(w));
        case type::Currency:
            return read(local, ReadCurrency, true, Kind::Currency, word_bit(w));
        default:
            return false;
        }
    }
    bool constant(std::uint8_t code, Kind k, std::int64_t i, double f) {
        if (depth_ == kMaxSlots)
            return false;
        emit(code, depth_, 0, 0);
        if (code == Real)
            out_.back().k.f = f;
        else
            out_.back().k.i = i;
        return push(k);
    }
    // slot[a] op slot[a + 1]; a constant just put in slot a + 1 becomes the
    // operator's own.
    //
    // A read of a declared local of the operator's operand type just put in
    // slot a + 1 becomes the operator's own too; for an operator whose
    // operands may change places (a sum, a product), so does such a read
    // that put the left operand in slot a, the right one then moving down
    // to slot a (nothing is written before the store, so that the order of
    // the reads changes nothing).
    void operator_step(std::uint8_t code, std::size_t a) {
        StatementStep& last = out_.back();
        if ((last.code == Integer || last.code == Real) && last.at == a + 1) {
            last.code = static_cast<std::uint8_t>(code + WithConstant);
            last.at = static_cast<std::uint8_t>(a);
        } else if (last.at == a + 1 && last.code == operand_read(code)) {
            last.code = static_cast<std::uint8_t>(code + WithLocal);
            last.at = static_cast<std::uint8_t>(a);
        } else if (std::size_t r = left_read(code, a)) {
            const std::int16_t local = out_[r].local;
            out_.erase(out_.begin() + static_cast<std::ptrdiff_t>(r));
            for (std::size_t n = r; n < out_.size(); ++n)
                --out_[n].at;
            emit(static_cast<std::uint8_t>(code + WithLocal), a, local, 0);
        } else {
            emit(code, a, 0, 0);
        }
        --depth_;
        ++operators_;
    }
    // For a sum or product on slots a and a + 1: the index of the step that
    // read slot a's operand as the L form reads it, when every step after it
    // works on the slots above (the right operand); 0 for none.
    std::size_t left_read(std::uint8_t code, std::size_t a) const {
        if (code != AddI16 && code != AddI32 && code != AddR8 && code != AddCurrency && code != MulI32 && code != MulR8 &&
            code != MulCurrency)
            return 0;
        std::size_t r = out_.size();
        while (r > start_ && out_[r - 1].at > a)
            --r;
        if (r == start_ || r == out_.size())
            return 0;
        --r;
        return out_[r].at == a && out_[r].code == operand_read(code) ? r : 0;
    }
    // Brings slot s, a whole number, to currency: a constant at once.
    void to_currency(std::size_t s) {
        StatementStep& last = out_.back();
        if (last.code == Integer && last.at == s && s + 1 == depth_) {
            last.k.i *= kMonetaireOne;
            return;
        }
        emit(ToCurrency, s, 0, 0);
    }
    // ADD, SUB, MUL as plain_arithmetic takes them; any other pair of
    // operands goes through the general promotion, which is not compiled.
    bool general(Op op) {
        if (depth_ < 2)
            return false;
        const std::size_t a = depth_ - 2;
        const Kind ka = kinds_[a], kb = kinds_[a + 1];
        const bool ia = ka == Kind::I16 || ka == Kind::I32, ib = kb == Kind::I16 || kb == Kind::I32;
        static constexpr std::uint8_t kI16[] = {AddI16, SubI16, MulI16}, kI32[] = {AddI32, SubI32, MulI32},
                                      kR8[] = {AddR8, SubR8, MulR8};
        const int o = op == Op::ADD ? 0 : op == Op::SUB ? 1 : 2;
        Kind r;
        std::uint8_t code;
        if (ka == Kind::I16 && kb == Kind::I16) {
            r = Kind::I16;
            code = kI16[o];
        } else if (ia && ib) {
            r = Kind::I32;
            code = kI32[o];
        } else if (ka == Kind::R8 && kb == Kind::R8) {
            r = Kind::R8;
            code = kR8[o];
        } else if ((ka == Kind::Currency || ia) && (kb == Kind::Currency || ib)) {
            r = Kind::Currency;
            if (o == 2) {
                code = ia || ib ? MulCurrencyInteger : MulCurrency;
            } else {
                if (ia)
                    to_currency(a);
                if (ib)
                    to_currency(a + 1);
                code = o == 0 ? AddCurrency : SubCurrency;
            }
        } else {
            return false;
        }
        operator_step(code, a);
        kinds_[a] = r;
        return true;
    }
    // ADD.T and the like: the inline case's operands, both of the type.
    bool typed(Kind k, std::uint8_t code) {
        if (depth_ < 2 || kinds_[depth_ - 2] != k || kinds_[depth_ - 1] != k)
            return false;
        operator_step(code, depth_ - 2);
        return true;
    }

    const CodeBlock& b_;
    std::vector<StatementStep>& out_;
    Kind kinds_[kMaxSlots] = {};
    struct Guard {
        std::int16_t local;
        std::uint64_t types;
    } guarded_[kMaxInstructions] = {};
    std::size_t local_count_ = 0;
    const std::size_t start_; // the first step of the statement
    std::size_t depth_ = 0, deepest_ = 0, operators_ = 0;
};

// The Loop step and its data after a statement's store (whose code becomes
// its looping form) for the back-edge at `back_edge`; `first` is the
// statement's first step when the loop's body starts with the statement,
// 0 otherwise.
void add_loop(const CodeBlock& b, std::vector<StatementStep>& steps, const ForBackEdge& e, std::size_t back_edge,
              std::size_t first) {
    std::uint8_t& last = steps.back().code;
    last = static_cast<std::uint8_t>(last + (last >= AddI16Into ? IntoThenLoop : ThenLoop));
    StatementStep s;
    s.code = e.narrow ? (e.by_local ? LoopI16L : LoopI16K) : (e.by_local ? LoopI32L : LoopI32K);
    // A variable the block declares of the loop's type keeps that type word.
    if (e.variable >= 0 && static_cast<std::size_t>(e.variable) < b.locals.size()) {
        const VARIABLEVM& v = b.locals[static_cast<std::size_t>(e.variable)];
        if (keeps_compiled_descriptor(v) && v.desc.word() == (e.narrow ? type::I16 : type::I32))
            s.code = static_cast<std::uint8_t>(s.code + LoopDeclared);
    }
    s.at = e.upward ? 1 : 0;
    s.local = e.variable;
    s.room = e.increment;
    s.types = e.by_local ? plain_words(e.narrow ? 2 : 4) : 0;
    s.k.i = e.limit;
    const LoopData d{static_cast<std::uint32_t>(e.body), static_cast<std::uint32_t>(e.exit),
                     static_cast<std::uint32_t>(back_edge),
                     first ? static_cast<std::uint32_t>((steps.size() - first) * sizeof(StatementStep)) : 0};
    StatementStep data;
    d.put(data);
    steps.push_back(s);
    steps.push_back(data);
}

// Whether `code` is an operator's L form, and one whose operands may change
// places.
bool with_local(std::uint8_t code) { return code >= AddI16L && code <= MulCurrencyIntegerL; }
bool commutes(std::uint8_t code) {
    switch (code - WithLocal) {
    case AddI16:
    case MulI16:
    case AddI32:
    case MulI32:
    case AddR8:
    case MulR8:
    case AddCurrency:
    case MulCurrency:
        return true;
    default:
        return false;
    }
}

// X = ... op X: the steps from `first`, the store last, become the
// operator's Into form when its L operand is the stored local, which a read
// of the statement found of a type the store takes (the store's Known form)
// or which the block declares of one (its Declared form). A sum or product
// whose left operand is the stored local, read just before, takes it as its
// L operand instead (the operands change places, as the compiler does).
void store_into_operand(std::vector<StatementStep>& steps, std::size_t first) {
    const std::size_t n = steps.size();
    if (n < first + 2)
        return;
    const StatementStep store = steps[n - 1];
    StatementStep& op = steps[n - 2];
    const int guard = (store.code - StoreI16) / (StoreI16Known - StoreI16);
    if (guard != 1 && guard != 2) // Known, Declared
        return;
    if (!with_local(op.code) || op.at != 0)
        return;
    if (op.local != store.local && n >= first + 3 && commutes(op.code)) {
        StatementStep& left = steps[n - 3];
        if (left.at == 0 && left.local == store.local && left.code == operand_read(static_cast<std::uint8_t>(op.code - WithLocal)))
            std::swap(left.local, op.local);
    }
    if (op.local != store.local)
        return;
    op.code = static_cast<std::uint8_t>(op.code + Into);
    op.k = store.k;
    steps.pop_back();
}

// A declared read of slot 0 followed by an operator on slot 0 and its
// constant: one LocalK step, in the steps from `first` (the last one the
// statement's end, left as it is).
void read_with_constant(std::vector<StatementStep>& steps, std::size_t first) {
    for (std::size_t n = first; n + 2 < steps.size(); ++n) {
        StatementStep& read = steps[n];
        const StatementStep& op = steps[n + 1];
        if (read.at != 0 || op.at != 0 || op.code < AddI16KAcc || op.code > MulCurrencyIntegerKAcc)
            continue;
        const auto base = static_cast<std::uint8_t>(op.code - InAccumulator - WithConstant);
        const std::uint8_t left = base == MulCurrencyInteger ? std::uint8_t(ReadCurrencyDeclared) : operand_read(base);
        if (read.code != left + InAccumulator)
            continue;
        read.code = static_cast<std::uint8_t>(op.code + LocalConstant);
        read.k = op.k;
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(n + 1));
    }
}

} // namespace

std::size_t fuse_statement(CodeBlock& block, const std::vector<std::size_t>& starts, std::size_t i,
                           bool looping_only) {
    FusedStatements& fs = block.statements;
    if (fs.steps.empty())
        fs.steps.emplace_back();
    const std::size_t first = fs.steps.size();
    Compiler c(block, fs.steps);
    const std::uint8_t* code = block.code;
    // REF a first is the store's, unless it starts an element read.
    const bool by_reference = code[starts[i]] == op_byte(Op::REF) && !Compiler::reads_element(block, starts, i);
    std::size_t j = by_reference ? i + 1 : i;
    for (std::size_t n; j < starts.size() && j - i < kMaxInstructions && (n = c.add(starts, j)); j += n) {
    }
    bool done = false;
    // A statement without an operator is left to the instructions' own cases.
    if (j < starts.size() && c.operators() > 0) {
        const std::uint8_t* end = code + starts[j];
        const Op op = static_cast<Op>(*end);
        if (by_reference && op == Op::ASSIGN)
            done = c.store(op, bytes::get_i16(code + starts[i] + 1));
        else if (!by_reference && op != Op::ASSIGN)
            done = c.store(op, bytes::get_i16(end + 1));
    }
    const std::size_t next = j + 1 < starts.size() ? starts[j + 1] : block.code_size;
    ForBackEdge loop;
    const bool looping = done && next < block.code_size && for_back_edge(block, next, loop) &&
                         (!loop.by_local || static_cast<std::size_t>(loop.limit) < block.locals.size());
    if (!done || next - starts[i] > 65535 || (looping_only && !looping)) {
        fs.steps.resize(first);
        return 0;
    }
    fs.steps.back().k.i = static_cast<std::int64_t>(next);
    store_into_operand(fs.steps, first);
    // The steps on slot 0 take the accumulator (the last step reads it).
    for (std::size_t n = first; n + 1 < fs.steps.size(); ++n)
        if (fs.steps[n].at == 0)
            fs.steps[n].code = static_cast<std::uint8_t>(fs.steps[n].code + InAccumulator);
    read_with_constant(fs.steps, first);
    // Where a shorter form starts, a statement is taken with its back-edge
    // when it is its loop's whole body (its turns keep the accumulator in a
    // register) or when its work is at most two steps: in the run loop each
    // step hands its value to the next through memory, which a byte-coded
    // form does not.
    const bool whole_body = looping && loop.body == starts[i];
    if (looping_only && !whole_body && fs.steps.size() - first > 2) {
        fs.steps.resize(first);
        return 0;
    }
    if (fs.at.empty())
        fs.at.assign(block.code_size, 0);
    if (whole_body) {
        // The statement is its loop's whole body: its turns run out of the
        // run loop, after the RunTurns step.
        StatementStep turns;
        turns.code = RunTurns;
        fs.steps.insert(fs.steps.begin() + static_cast<std::ptrdiff_t>(first), turns);
        add_loop(block, fs.steps, loop, next, first + 1);
    } else if (looping) {
        add_loop(block, fs.steps, loop, next, 0);
    }
    fs.steps[first].room = static_cast<std::uint32_t>((c.deepest() + (by_reference ? 1 : 0)) * sizeof(CELLULEVM));
    fs.at[starts[i]] = static_cast<std::uint32_t>(first * sizeof(StatementStep));
    return j + 1 - i;
}

} // namespace qx
