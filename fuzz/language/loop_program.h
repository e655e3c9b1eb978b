// Listings with loops for the block fuzz target, made from the input's bytes
// as a list of choices. Every program they give ends: each loop counts with
// a local of its own nesting level that nothing else writes, between small
// constant bounds with a step that moves toward the limit; the helper's
// recursion counts down a parameter nothing writes, the one-argument
// function's goes at most 4 deep; an estimate of the work
// (statements run, loops multiplied out) is kept under a budget. What they
// hold are the sequences the run loop fuses at load (typed expressions,
// expression statements, element statements, FOR loops, text appends,
// direct calls) mixed with forms that take the general handlers and with
// a few that raise errors (subscripts out of range, a counter of the wrong
// type), so that both the fused cases and their fall-backs run. The main
// procedure answers the sum of everything it holds.
#pragma once

#include "choices.h"
#include "listing_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace loop_program {

// Inputs that start with these bytes are choices for a listing; others are
// compiled blocks.
constexpr char kMagic[] = "LOOP";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

using fuzz_listing::Choices;

using fuzz_listing::Kind;
using fuzz_listing::type_name;

struct Local {
    std::string name;
    Kind kind;
    bool parameter = false;
};

// What a procedure's statements may read and write.
struct Frame {
    std::vector<Local> writable;  // numbers, currency and texts
    std::vector<Local> read_only; // read by expressions, never written
    std::vector<Local> arrays;    // kind: the element's
    bool loops = false;           // has the counters K0..K2, J0..J2 and limits L0..L2, G0..G2
    bool calls = false;           // may call the helper H
};

constexpr int kLevels = 3;           // loops nested at most this deep
constexpr long kBudget = 5000;       // statements run, estimated
constexpr int kStatements = 48;      // statements of the main procedure
constexpr int kHelperStatements = 8; // statements of the helper
constexpr int kBlockStatements = 10; // statements of one loop or branch body
constexpr int kArraySizes[] = {8, 4, 4}; // elements of the frames' arrays, in order

class Generator : fuzz_listing::ListingWriter {
public:
    explicit Generator(Choices& in) : in_(in) {}

    // The listing of the helper H, the function F, then the main procedure P.
    std::string listing() {
        std::string text;
        const bool direct = in_.pick(2) == 0;
        Frame h = helper_frame(direct);
        text += ".proc H\n .param N i32\n .param A i32\n .param R r8\n .byname H nostore\n";
        if (!direct)
            text += storage_locals(h);
        out_.clear();
        cost_ = 0;
        statements_ = kStatements - kHelperStatements;
        body(h, 0, 1);
        // Counts down N: the recursion is as deep as the argument.
        text += out_ + " LD.I32 N\n PUSHI32 1\n LT.I32\n JZ.I16 REC\n LD.I32 A\n RETVAL\n END\nREC:\n"
                       " RES.RESERVE\n LD.I32 N\n PUSHI32 1\n SUB.I32\n LD.I32 A\n LD.R8 R\n CALLN H, 3\n"
                       " LD.I32 A\n ADD.I32\n RETVAL\n END\n.end\n";
        helper_cost_ = cost_ + 1;
        // F(N): the sum of 1 to N for N from 1 to 4, N itself otherwise,
        // called with one argument as the run loop takes it in one case.
        text += ".proc F\n .param N i32\n .byname F nostore\n LD.I32 N\n PUSHI32 1\n LT.I32\n JZ.I16 LOW\n"
                " LD.I32 N\n RETVAL\n END\nLOW:\n LD.I32 N\n PUSHI32 4\n GT.I32\n JZ.I16 REC\n LD.I32 N\n RETVAL\n"
                " END\nREC:\n RES.RESERVE\n LD.I32 N\n PUSHI32 1\n SUB.I32\n CALLN F, 1\n LD.I32 N\n ADD.I32\n"
                " RETVAL\n END\n.end\n";

        Frame p = main_frame();
        text += ".proc P\n .byname H nostore\n .byname F nostore\n" + storage_locals(p);
        out_.clear();
        cost_ = 0;
        statements_ = 0;
        body(p, 0, 1);
        text += out_ + summary(p) + " RETVAL\n END\n.end\n";
        return text;
    }

private:
    Choices& in_;
    long cost_ = 0;
    long helper_cost_ = 1;
    int statements_ = 0;

    static Frame helper_frame(bool direct) {
        Frame f;
        f.writable = {{"A", Kind::I32, true}, {"R", Kind::R8, true}};
        f.read_only = {{"N", Kind::I32, true}};
        if (!direct) {
            f.writable.push_back({"B", Kind::I32});
            f.writable.push_back({"D", Kind::I16});
            f.writable.push_back({"M", Kind::Cur});
            f.writable.push_back({"T", Kind::Str});
            f.arrays = {{"X", Kind::I32}};
            f.loops = true;
        }
        return f;
    }

    static Frame main_frame() {
        Frame f;
        f.writable = {{"A", Kind::I32}, {"B", Kind::I32}, {"C", Kind::I32}, {"D", Kind::I16}, {"E", Kind::I16},
                      {"R", Kind::R8},  {"S", Kind::R8},  {"M", Kind::Cur}, {"T", Kind::Str}, {"U", Kind::Str}};
        f.arrays = {{"X", Kind::I32}, {"Y", Kind::R8}, {"Z", Kind::I16}};
        f.loops = true;
        f.calls = true;
        return f;
    }


    // The .local lines of the frame's own storage (parameters excluded).
    static std::string storage_locals(const Frame& f) {
        std::string s;
        for (const Local& l : f.writable)
            if (!l.parameter)
                s += " .local " + l.name + " " + type_name(l.kind) + "\n";
        for (std::size_t i = 0; i < f.arrays.size(); ++i)
            s += " .local " + f.arrays[i].name + " " + type_name(f.arrays[i].kind) + "[" +
                 std::to_string(kArraySizes[i]) + "]\n";
        if (f.loops)
            for (int lv = 0; lv < kLevels; ++lv) {
                const std::string n = std::to_string(lv);
                s += " .local K" + n + " i32\n .local J" + n + " i16\n .local L" + n + " i32\n .local G" + n +
                     " i16\n";
            }
        return s;
    }


    // The main procedure's result: every number, the texts' lengths and
    // every element added up, so that a run that leaves any of them
    // different gives another result (or another error).
    static std::string summary(const Frame& f) {
        std::string s = " PUSHI16 0\n";
        for (const Local& l : f.writable)
            s += l.kind == Kind::Str ? " LD.STR " + l.name + "\n LEN\n ADD\n" : " VAL " + l.name + "\n ADD\n";
        for (std::size_t i = 0; i < f.arrays.size(); ++i)
            for (int k = 1; k <= kArraySizes[i]; ++k)
                s += " REF " + f.arrays[i].name + "\n PUSHI16 " + std::to_string(k) + "\n IDX.VAL\n ADD\n";
        return s;
    }

    // A writable local of the kind, or of any kind now and then (the typed
    // forms then take their general handlers); empty when there is none.
    std::string writable(const Frame& f, Kind k) {
        std::vector<const Local*> c;
        const bool any = in_.pick(16) == 0;
        for (const Local& l : f.writable)
            if (any || l.kind == k)
                c.push_back(&l);
        return c.empty() ? std::string() : c[in_.pick(static_cast<unsigned>(c.size()))]->name;
    }
    // A local read as the kind. A text's record holds the text's address,
    // which a typed read of another kind would turn into a number that
    // differs from run to run: texts are read as texts only.
    std::string readable(const Frame& f, Kind k, int level) {
        std::vector<std::string> c;
        const bool any = in_.pick(16) == 0;
        auto fits = [&](const Local& l) { return l.kind == k || (any && l.kind != Kind::Str); };
        for (const Local& l : f.writable)
            if (fits(l))
                c.push_back(l.name);
        for (const Local& l : f.read_only)
            if (fits(l))
                c.push_back(l.name);
        // The counters of the loops around are read as any local.
        for (int lv = 0; lv < level; ++lv)
            if (k == Kind::I32 || k == Kind::I16)
                c.push_back((k == Kind::I32 ? "K" : "J") + std::to_string(lv));
        return c.empty() ? std::string() : c[in_.pick(static_cast<unsigned>(c.size()))];
    }

    std::string constant(Kind k) {
        static const char* const i32[] = {"0", "1", "2", "3", "-1", "7", "100", "-100", "65535", "1000000",
                                          "2147483647", "-2147483648"};
        static const char* const i16[] = {"0", "1", "2", "3", "-1", "100", "32767", "-32768"};
        static const char* const r8[] = {"0", "0.5", "-1.5", "3.25", "2", "1e300", "1e-300",
                                         "bits:0x7FF8000000000001"};
        switch (k) {
        case Kind::I16: return std::string("PUSHI16 ") + in_.from(i16);
        case Kind::R8: return std::string("PUSHR8 ") + in_.from(r8);
        default: return std::string("PUSHI32 ") + in_.from(i32);
        }
    }
    static const char* load(Kind k) { return k == Kind::I16 ? "LD.I16 " : k == Kind::R8 ? "LD.R8 " : "LD.I32 "; }
    static const char* store(Kind k) { return k == Kind::I16 ? "ST.I16 " : k == Kind::R8 ? "ST.8 " : "ST.I32 "; }
    static const char* suffix(Kind k) { return k == Kind::I16 ? ".I16" : k == Kind::R8 ? ".R8" : ".I32"; }
    Kind number_kind() {
        static const Kind kinds[] = {Kind::I32, Kind::I32, Kind::I16, Kind::R8};
        return in_.from(kinds);
    }
    // A typed operator: ADD, SUB, and MUL for reals (the fused families').
    std::string typed_operator(Kind k) {
        static const char* const ops[] = {"ADD", "SUB", "MUL"};
        const char* op = in_.from(ops);
        if (k != Kind::R8 && op[0] == 'M' && in_.pick(2))
            op = "ADD";
        return std::string(op) + suffix(k);
    }

    // A number pushed: a typed load of a local or a constant.
    void number_leaf(const Frame& f, Kind k, int level) {
        const std::string l = in_.pick(3) ? readable(f, k, level) : std::string();
        emit(l.empty() ? constant(k) : load(k) + l);
    }

    // A subscript: mostly a constant in range, else a local, a loop's
    // counter or a constant out of range.
    void subscript(const Frame& f, int level) {
        static const char* const k[] = {"1", "2", "3", "4", "1", "2", "3", "4", "0", "9", "-1"};
        switch (in_.pick(6)) {
        case 0: {
            const std::string l = readable(f, Kind::I32, level);
            if (!l.empty()) {
                emit("LD.I32 " + l);
                return;
            }
            break;
        }
        case 1:
            if (level > 0) {
                const std::string n = std::to_string(in_.pick(static_cast<unsigned>(level)));
                emit(in_.pick(2) ? "LD.I32 K" + n : "LD.I16 J" + n);
                return;
            }
            break;
        case 2:
        case 3: emit(std::string("PUSHI16 ") + in_.from(k)); return;
        default: break;
        }
        emit(std::string("PUSHI32 ") + in_.from(k));
    }

    // An expression of locals and constants; its kind (Other when mixed).
    Kind expression(const Frame& f, int depth, int level) {
        if (depth == 0 || in_.pick(3) == 0) {
            switch (in_.pick(4)) {
            case 0: {
                const Kind k = number_kind();
                number_leaf(f, k, level);
                return k;
            }
            case 1: {
                const Kind k = in_.pick(4) == 0 ? Kind::Cur : number_kind();
                const std::string l = readable(f, k, level);
                if (!l.empty()) {
                    emit("VAL " + l);
                    return k;
                }
                emit(constant(Kind::I32));
                return Kind::I32;
            }
            default: {
                const Kind k = number_kind();
                emit(constant(k));
                return k;
            }
            }
        }
        const Kind a = expression(f, depth - 1, level);
        const Kind b = expression(f, depth - 1, level);
        static const char* const general[] = {"ADD", "SUB", "MUL"};
        if (a == b && (a == Kind::I32 || a == Kind::I16 || a == Kind::R8) && in_.pick(2)) {
            emit(typed_operator(a));
            return a;
        }
        emit(in_.from(general));
        return a == b ? a : Kind::Other;
    }

    // A sequence of statements until a 0 choice, the input's end or a limit.
    void body(const Frame& f, int level, long weight) {
        for (int n = 0; n < kBlockStatements && statements_ < kStatements && in_.left(); ++n) {
            if (cost_ + weight > kBudget)
                return;
            const unsigned what = in_.pick(14);
            if (what == 0)
                return;
            ++statements_;
            cost_ += weight;
            statement(f, what, level, weight);
        }
    }

    void statement(const Frame& f, unsigned what, int level, long weight) {
        switch (what) {
        case 1:
        case 2:
        case 3: typed_statement(f, what, level); return;
        case 4:
        case 5: expression_statement(f, what == 4, level); return;
        case 6: branch(f, level, weight); return;
        case 7: for_loop(f, level, weight); return;
        case 8: while_loop(f, level, weight); return;
        case 9:
        case 10:
        case 11: element_statement(f, what, level); return;
        case 12: text_statement(f); return;
        default: call(f, level, weight); return;
        }
    }

    // LD a; LD b; op; ST c, LD a; PUSH k; op; ST c and LD a; LD b; op; PUSH k; op; ST c.
    void typed_statement(const Frame& f, unsigned form, int level) {
        const Kind k = number_kind();
        const std::string c = writable(f, k);
        if (c.empty())
            return;
        number_leaf(f, k, level);
        if (form == 2)
            emit(constant(k));
        else
            number_leaf(f, k, level);
        emit(typed_operator(k));
        if (form == 3) {
            emit(constant(k));
            emit(typed_operator(k));
        }
        emit(store(k) + c);
    }

    // REF c; expression; ASSIGN, or expression; ST.T c.
    void expression_statement(const Frame& f, bool by_reference, int level) {
        const Kind want = in_.pick(3) == 0 ? Kind::Cur : number_kind();
        const std::string c = writable(f, want);
        if (c.empty())
            return;
        const int depth = 1 + static_cast<int>(in_.pick(4)); // 4 nests more than a statement's slots
        if (by_reference || want == Kind::Cur) {
            emit("REF " + c);
            expression(f, depth, level);
            emit("ASSIGN");
            return;
        }
        expression(f, depth, level);
        emit(store(want) + c);
    }

    // if a rel k (or two expressions) then ... [else ...].
    void branch(const Frame& f, int level, long weight) {
        static const char* const rel[] = {"LT", "LE", "GT", "GE", "EQ", "NE"};
        const std::string skip = label();
        if (in_.pick(3)) {
            const std::string a = readable(f, Kind::I32, level);
            emit("LD.I32 " + (a.empty() ? std::string("A") : a));
            emit(constant(Kind::I32));
            emit(std::string(in_.from(rel)) + ".I32");
            emit("JZ.I16 " + skip);
        } else {
            expression(f, 1, level);
            expression(f, 1, level);
            emit(in_.from(rel));
            emit("JZ " + skip);
        }
        branches(
            skip, [&] { body(f, level, weight); }, [&] { return in_.pick(2) != 0; },
            [&] { body(f, level, weight); });
    }

    // FOR K = s TO l STEP t with a typed or a general test and step; the
    // limit a constant or a limit local set before the loop.
    void for_loop(const Frame& f, int level, long weight) {
        if (!f.loops || level >= kLevels)
            return;
        const std::string lv = std::to_string(level);
        const bool wide = in_.pick(3) != 0;
        const unsigned form = in_.pick(8); // 0: the general test and step; 1: a counter of the other type
        static const int starts[] = {1, 1, 2, 3, 4, 0, -2};
        const int start = in_.from(starts);
        static const int steps[] = {1, 1, 2, 3, -1, -1, -2, -3};
        const int step = in_.from(steps);
        const int count = static_cast<int>(in_.pick(7)); // 0 to 6 turns
        const int limit = count ? start + step * (count - 1) : start - (step > 0 ? 1 : -1);
        const std::string counter = (wide != (form == 1) ? "K" : "J") + lv;
        const Kind k = wide ? Kind::I32 : Kind::I16;
        const std::string top = label(), done = label();
        emit(std::string(wide ? "PUSHI32 " : "PUSHI16 ") + std::to_string(start));
        emit(std::string(wide ? "ST.I32 " : "ST.I16 ") + counter);
        const bool by_local = in_.pick(2);
        const std::string limit_local = (wide ? "L" : "G") + lv;
        if (by_local) {
            emit(std::string(wide ? "PUSHI32 " : "PUSHI16 ") + std::to_string(limit));
            emit(store(k) + limit_local);
        }
        out_ += top + ":\n";
        emit(by_local ? load(k) + limit_local : std::string(wide ? "PUSHI32 " : "PUSHI16 ") + std::to_string(limit));
        const std::string up = step > 0 ? "1" : "0";
        emit((form == 0 ? std::string("FOR.TEST ") : std::string("FOR.TEST") + suffix(k) + " ") + counter + ", " +
             up + ", " + done);
        body(f, level + 1, weight * (count ? count : 1));
        const int operand = !wide && form != 0 ? step & 0xFFFF : step; // FOR.STEP.I16 takes the step as u16
        emit((form == 0 ? std::string("FOR.STEP ") : std::string("FOR.STEP") + suffix(k) + " ") + counter + ", " +
             std::to_string(operand) + ", " + top);
        out_ += done + ":\n";
    }

    // A loop of a counter up to or down from a constant with a jump back:
    // tested first, or last.
    void while_loop(const Frame& f, int level, long weight) {
        if (!f.loops || level >= kLevels)
            return;
        const std::string lv = std::to_string(level);
        const bool wide = in_.pick(3) != 0;
        const bool down = in_.pick(2);
        const bool test_last = in_.pick(3) == 0;
        const int count = static_cast<int>(in_.pick(7));
        const Kind k = wide ? Kind::I32 : Kind::I16;
        const std::string counter = (wide ? "K" : "J") + lv;
        const std::string push = wide ? "PUSHI32 " : "PUSHI16 ";
        const std::string top = label(), done = label();
        emit(push + (down ? std::to_string(count) : "0"));
        emit(store(k) + counter);
        auto test = [&] {
            emit(load(k) + counter);
            emit(push + (down ? "0" : std::to_string(count)));
            emit(std::string(down ? "GT" : "LT") + suffix(k));
            emit("JZ.I16 " + done);
        };
        auto advance = [&] { emit(std::string(down ? "DECL" : "INCL") + suffix(k) + " " + counter); };
        out_ += top + ":\n";
        if (test_last) {
            body(f, level + 1, weight * (count ? count : 1));
            advance();
            test();
            emit("JMP " + top);
        } else {
            test();
            body(f, level + 1, weight * (count ? count : 1));
            advance();
            emit("JMP " + top);
        }
        out_ += done + ":\n";
    }

    std::string array(const Frame& f, Kind& k) {
        if (f.arrays.empty())
            return {};
        const Local& a = f.arrays[in_.pick(static_cast<unsigned>(f.arrays.size()))];
        k = a.kind;
        return a.name;
    }
    const char* index_opcode(bool reference) {
        return in_.pick(3) ? (reference ? "IDX.REF" : "IDX.VAL") : (reference ? "IDX.REF2" : "IDX.VAL2");
    }

    // a[i] = x (+= x, -= x); a[i] = b[j] op x; c = a[i], a[i] read into a typed store.
    void element_statement(const Frame& f, unsigned form, int level) {
        Kind k = Kind::I32, kb = Kind::I32;
        const std::string a = array(f, k);
        if (a.empty())
            return;
        if (form == 11) {
            const std::string c = writable(f, k);
            if (c.empty())
                return;
            const bool by_reference = in_.pick(2);
            if (by_reference)
                emit("REF " + c);
            emit("REF " + a);
            subscript(f, level);
            emit(index_opcode(false));
            emit(by_reference ? std::string("ASSIGN") : store(k) + c);
            return;
        }
        emit("REF " + a);
        subscript(f, level);
        emit(index_opcode(true));
        if (form == 10) {
            const std::string b = array(f, kb);
            emit("REF " + b);
            subscript(f, level);
            emit(index_opcode(false));
            number_leaf(f, number_kind(), level);
            static const char* const ops[] = {"ADD", "SUB", "MUL"};
            emit(in_.from(ops));
            emit("ASSIGN");
            return;
        }
        number_leaf(f, in_.pick(2) ? k : number_kind(), level);
        static const char* const ops[] = {"ASSIGN", "ADDEQ", "SUBEQ"};
        emit(in_.from(ops));
    }

    // a = a + k, a = a + b in place, and joins into another text; a text
    // doubled in a loop stops at the texts' length limit with an error.
    void text_statement(const Frame& f) {
        std::vector<std::string> texts;
        for (const Local& l : f.writable)
            if (l.kind == Kind::Str)
                texts.push_back(l.name);
        if (texts.empty())
            return;
        const std::string a = texts[in_.pick(static_cast<unsigned>(texts.size()))];
        const std::string b = texts[in_.pick(static_cast<unsigned>(texts.size()))];
        static const char* const k[] = {"\"x\"", "\"\"", "\"abc\\xE9\"", "\"0123456789\""};
        switch (in_.pick(3)) {
        case 0:
            emit("LD.STR " + a);
            emit(std::string("PUSHSTR ") + in_.from(k));
            break;
        case 1:
            emit("LD.STR " + a);
            emit("LD.STR " + b);
            break;
        default:
            emit("LD.STR " + b);
            emit(std::string("PUSHSTR ") + in_.from(k));
            break;
        }
        emit("CONCAT");
        emit("ST.STR " + a);
    }

    // c = H(n, x, r): the helper recurses n deep; or c = F(x), x a 32-bit
    // integer: a constant, a local, or a local and a constant added or
    // subtracted.
    void call(const Frame& f, int level, long weight) {
        if (!f.calls)
            return;
        if (in_.pick(2)) {
            // F recurses at most 4 deep, a statement a level.
            const long cost = weight * 5;
            if (cost_ + cost > kBudget)
                return;
            cost_ += cost;
            emit("RES.RESERVE");
            const std::string x = readable(f, Kind::I32, level);
            switch (x.empty() ? 0 : in_.pick(3)) {
            case 0: emit(constant(Kind::I32)); break;
            case 1: emit("LD.I32 " + x); break;
            default:
                emit("LD.I32 " + x);
                emit(constant(Kind::I32));
                emit(in_.pick(2) ? "ADD.I32" : "SUB.I32");
                break;
            }
            emit("CALLN F, 1");
            const std::string c = writable(f, Kind::I32);
            emit(c.empty() ? std::string("DROP") : "ST.I32 " + c);
            return;
        }
        const unsigned depth = in_.pick(4);
        const long cost = weight * helper_cost_ * (depth + 1);
        if (cost_ + cost > kBudget)
            return;
        cost_ += cost;
        emit("RES.RESERVE");
        emit("PUSHI32 " + std::to_string(depth));
        number_leaf(f, Kind::I32, level);
        number_leaf(f, Kind::R8, level);
        emit("CALLN H, 3");
        const std::string c = writable(f, Kind::I32);
        emit(c.empty() ? std::string("DROP") : "ST.I32 " + c);
    }
};

} // namespace loop_program
