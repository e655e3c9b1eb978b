// Listings of procedures that call one another, for the calls fuzz target,
// made from the input's bytes as a list of choices. A listing holds the main
// procedure P and one to four procedures F1..F4; a procedure calls only the
// ones after it, and itself when it recurses. Every program it gives ends:
// a recursion counts down its first parameter N, which nothing else writes,
// from a depth its callers give as a constant or as a depth local that is
// set once; an estimate of the work (statements run, the callees' work, loops
// and recursions multiplied out) is kept under a budget; the one unbounded
// recursion stops at the call stack's guard. The procedures take 0 to 3
// parameters (numbers, currency and texts, by value or by reference, the
// last ones optional with a default), have locals of their own or none, are
// functions giving a result of each kind or procedures called as
// statements, and may set an error handler and an exit block (which may call
// and may raise). Calls are in the combined form (the reserve, one 32-bit
// integer pushed, the call) and with computed arguments of any count, with
// the wrong count now and then, of a name that finds no procedure, and
// entered by a jump past their reserve. Errors come from divisions by zero,
// subscripts out of range, results never given and the guard. The main
// procedure answers a text that shows every one of its locals, also from its
// error handler, so that a run that leaves any of them different differs.
#pragma once

#include "choices.h"
#include "listing_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace call_program {

using fuzz_listing::Choices;

using fuzz_listing::Kind;
using fuzz_listing::type_name;

struct Var {
    std::string name;
    Kind kind;
    bool by_ref = false;    // a parameter by reference: read by VAL, written by ASSIGN
    bool read_only = false; // the depth N
};

struct Param {
    Kind kind;
    bool by_ref = false;
    bool optional = false;
};

struct Proc {
    std::string name;
    int index = 0;             // P is 0; calls go to higher indexes only
    std::vector<Param> params; // a recursion's first is its depth N
    bool recursive = false;
    bool function = true;
    bool deep = false; // recurses without end, up to the guard
    Kind result = Kind::I32;
    long cost = 1;      // one activation, callees included, its own recursion not
    int self_calls = 0; // calls of itself in one activation, at most
    int required() const {
        int n = 0;
        for (const Param& p : params)
            n += !p.optional;
        return n;
    }
};

constexpr long kBudget = 4000;   // statements run, estimated
constexpr int kMaxDepth = 4;     // a recursion's depth as callers give it
constexpr int kStatements = 12;  // statements of one procedure's body
constexpr int kArraySize = 3;    // elements of the array locals
constexpr int kMaxProcedures = 4; // besides P

class Generator : fuzz_listing::ListingWriter {
public:
    explicit Generator(Choices& in) : in_(in) {}

    // The procedures, the last first, then P: the main procedure is the
    // listing's last.
    std::string listing() {
        const int count = 1 + static_cast<int>(in_.pick(kMaxProcedures));
        procs_.resize(static_cast<std::size_t>(count) + 1);
        procs_[0].name = "P";
        for (int i = 1; i <= count; ++i) {
            Proc& p = procs_[static_cast<std::size_t>(i)];
            p.name = "F" + std::to_string(i);
            p.index = i;
            shape(p, i == count);
        }
        std::string text;
        for (int i = count; i >= 1; --i)
            text += procedure(procs_[static_cast<std::size_t>(i)]);
        text += procedure(procs_[0]);
        return text;
    }

private:
    // What a procedure's statements may read and write.
    struct Frame {
        const Proc* proc = nullptr;
        std::vector<Var> vars; // parameters and locals
        bool array = false;    // the locals X, i32[kArraySize], and Y, str[kArraySize]
        bool depth_local = false; // the local D, set once to `depth_value`
        int depth_value = 0;
        bool counter = false; // the local K, a loop's counter
        bool in_handler = false, in_exit = false;
    };

    Choices& in_;
    std::vector<Proc> procs_;
    std::vector<std::string> named_; // the procedures the one being made calls
    long cost_ = 0;
    long weight_ = 1; // how often the statement being made runs
    bool deep_called_ = false;


    Kind any_kind() {
        static const Kind kinds[] = {Kind::I32, Kind::I32, Kind::I16, Kind::R8, Kind::Cur, Kind::Str};
        return in_.from(kinds);
    }
    // A kind that a value of `k` may stand in for now and then: numbers for
    // numbers (a text read as a number would show its address).
    Kind near(Kind k) {
        if (k == Kind::Str || in_.pick(8) != 1)
            return k;
        static const Kind numbers[] = {Kind::I32, Kind::I16, Kind::R8, Kind::Cur};
        return in_.from(numbers);
    }


    // The callee's signature. The last procedure may be the one that recurses
    // without end.
    void shape(Proc& p, bool last) {
        if (last && in_.pick(5) == 1) {
            p.deep = true;
            p.recursive = true;
            p.params.push_back({Kind::I32});
            if (in_.pick(2))
                p.params.push_back({Kind::I32, true}); // where each level writes its depth
            return;
        }
        p.recursive = in_.pick(3) == 1;
        if (p.recursive)
            p.params.push_back({Kind::I32});
        const int others = static_cast<int>(in_.pick(p.recursive ? 3 : 4));
        for (int k = 0; k < others; ++k) {
            Param a{any_kind()};
            a.by_ref = in_.pick(3) == 1;
            p.params.push_back(a);
        }
        // The last parameters by value may be optional.
        for (std::size_t k = p.params.size(); k-- > (p.recursive ? 1u : 0u);) {
            if (p.params[k].by_ref || in_.pick(3) != 1)
                break;
            p.params[k].optional = true;
        }
        p.function = in_.pick(4) != 0;
        p.result = any_kind();
    }

    static std::string param_name(std::size_t k, const Proc& p) {
        if (p.recursive && k == 0)
            return "N";
        static const char* const names[] = {"A", "B", "C"};
        return names[k - (p.recursive ? 1 : 0)];
    }

    // The work of a call of `p` at a depth: each level of a recursion runs
    // every activation of the level below's self calls.
    static long cost_at(const Proc& p, int depth) {
        if (!p.recursive || p.deep)
            return p.cost;
        long total = 0, level = 1;
        for (int d = 0; d <= (depth < 0 ? 0 : depth); ++d) {
            total += level * p.cost;
            level *= p.self_calls > 0 ? p.self_calls : 1;
        }
        return total;
    }

    // ---- one procedure -----------------------------------------------------

    std::string procedure(Proc& p) {
        Frame f;
        f.proc = &p;
        std::string head = ".proc " + p.name + "\n";
        if (!p.function)
            head += " .notfunc\n";
        for (std::size_t k = 0; k < p.params.size(); ++k) {
            const Param& a = p.params[k];
            const std::string n = param_name(k, p);
            head += std::string(a.optional ? " .optparam " : " .param ") + n + " " + type_name(a.kind) +
                    (a.by_ref ? "&" : "") + "\n";
            f.vars.push_back({n, a.kind, a.by_ref, p.recursive && k == 0});
        }
        out_.clear();
        named_.clear();
        cost_ = 1;
        if (p.deep) {
            deep_body(f);
            p.cost = 1;
            return head + names() + out_ + ".end\n";
        }
        // Locals of its own, or none (P has one of each kind).
        if (p.index == 0) {
            static const Kind kinds[] = {Kind::I32, Kind::I16, Kind::R8, Kind::Cur, Kind::Str, Kind::I32, Kind::Str};
            for (std::size_t k = 0; k < std::size(kinds); ++k)
                f.vars.push_back({"V" + std::to_string(k), kinds[k]});
            f.array = f.depth_local = f.counter = true;
        } else if (in_.pick(2)) {
            const int n = static_cast<int>(in_.pick(4));
            for (int k = 0; k < n; ++k)
                f.vars.push_back({"V" + std::to_string(k), any_kind()});
            f.array = in_.pick(2);
            f.depth_local = in_.pick(2);
            f.counter = in_.pick(2);
        }
        std::string locals;
        for (const Var& v : f.vars)
            if (!v.by_ref && v.name[0] == 'V')
                locals += " .local " + v.name + " " + type_name(v.kind) + "\n";
        if (f.array)
            locals += " .local X i32[" + std::to_string(kArraySize) + "]\n .local Y str[" +
                      std::to_string(kArraySize) + "]\n";
        if (f.depth_local)
            locals += " .local D i32\n";
        if (f.counter)
            locals += " .local K i32\n";

        defaults(f);
        if (f.depth_local) {
            f.depth_value = static_cast<int>(in_.pick(kMaxDepth + 2)) - 1;
            emit("PUSHI32 " + std::to_string(f.depth_value));
            emit("ST.I32 D");
        }
        const int statements = 1 + static_cast<int>(in_.pick(kStatements));
        const int handler_at = in_.pick(p.index == 0 ? 3 : 6) < 2 ? static_cast<int>(in_.pick(statements)) : -1;
        const int exit_at = in_.pick(4) == 1 ? static_cast<int>(in_.pick(statements)) : -1;
        const std::string exit_label = label();
        for (int n = 0; n < statements; ++n) {
            if (n == handler_at)
                handler(f);
            if (n == exit_at)
                emit("SETEXIT " + exit_label);
            statement(f, 0, 1);
        }
        if (p.recursive)
            recursion(f, p);
        ending(f);
        if (exit_at >= 0) {
            out_ += exit_label + ":\n";
            f.in_exit = true;
            const int n = static_cast<int>(in_.pick(4));
            for (int k = 0; k < n; ++k)
                statement(f, 0, 1);
            if (p.function && in_.pick(3) == 1)
                give_result(f); // the exit block's result replaces the procedure's
            emit("END");
        }
        p.cost = cost_;
        return head + names() + locals + out_ + ".end\n";
    }

    // The records that name the procedures the body calls, in the order of
    // their first call: a procedure that calls nothing has its parameters
    // alone, as the direct call takes them most often.
    std::string names() const {
        std::string s;
        for (const std::string& n : named_)
            s += " .byname " + n + " nostore\n";
        return s;
    }
    void call(const std::string& name, std::size_t count) {
        bool known = false;
        for (const std::string& n : named_)
            known = known || n == name;
        if (!known)
            named_.push_back(name);
        emit("CALLN " + name + ", " + std::to_string(count));
    }

    // The optional parameters' defaults.
    void defaults(const Frame& f) {
        for (const Var& v : f.vars) {
            const auto k = static_cast<std::size_t>(&v - f.vars.data());
            if (k >= f.proc->params.size() || !f.proc->params[k].optional)
                continue;
            const std::string have = label();
            emit("OPT.BEGIN " + v.name + ", " + have);
            constant(v.kind);
            emit("OPT.END");
            out_ += have + ":\n";
        }
    }

    // Calls itself with N - 1 when N > 0 (in the combined form when N is
    // its only argument); a function's result stored into a local.
    void recursion(Frame& f, Proc& p) {
        const int calls = 1 + static_cast<int>(in_.pick(2));
        p.self_calls += calls;
        for (int k = 0; k < calls; ++k) {
            const std::string skip = label();
            emit("LD.I32 N");
            emit("PUSHI32 0");
            emit("GT.I32");
            emit("JZ.I16 " + skip);
            const Var* v = p.function ? var_of(f, p.result, true) : nullptr;
            if (v)
                store(*v, [&] { call_of(f, p, 1, true, true); });
            else if (call_of(f, p, 1, true, false) > 0)
                emit("DROP");
            out_ += skip + ":\n";
        }
    }

    // The result, then END; a function that gives none now and then (2717),
    // a result not followed at once by END.
    void ending(Frame& f) {
        if (f.proc->function && in_.pick(12) != 1) {
            give_result(f);
            if (in_.pick(6) == 0) {
                emit("PUSHI16 1");
                emit("DROP");
            }
        }
        emit("END");
    }

    void give_result(Frame& f) {
        if (f.proc->index == 0)
            summary(f);
        else
            expression(f, f.proc->result, 2);
        emit("RETVAL");
    }

    // Every local of P shown in one text: its numbers as texts, its texts,
    // its array's elements.
    void summary(const Frame& f) {
        emit("PUSHSTR \"\"");
        for (const Var& v : f.vars) {
            emit("VAL " + v.name);
            if (v.kind != Kind::Str)
                emit("CV.ANY>STR");
            emit("CONCAT");
            emit("PUSHSTR \",\"");
            emit("CONCAT");
        }
        for (int k = 1; k <= kArraySize; ++k) {
            emit("REF X");
            emit("PUSHI16 " + std::to_string(k));
            emit("IDX.VAL");
            emit("CV.ANY>STR");
            emit("CONCAT");
            emit("REF Y");
            emit("PUSHI16 " + std::to_string(k));
            emit("IDX.VAL");
            emit("CONCAT");
        }
    }

    // ONERROR with its handler's code: statements, then the error's number
    // (or P's summary) as the result, or the return alone.
    void handler(Frame& f) {
        const std::string skip = label();
        emit("ONERROR " + skip);
        f.in_handler = true;
        const int n = static_cast<int>(in_.pick(3));
        for (int k = 0; k < n; ++k)
            statement(f, 0, 1);
        f.in_handler = false;
        if (f.proc->index == 0) {
            summary(f);
            emit("ERRNO");
            emit("CV.ANY>STR");
            emit("CONCAT");
            emit("RETVAL");
        } else if (f.proc->function) {
            emit("ERRNO");
            switch (f.proc->result) {
            case Kind::I32: emit("CV.I16>I32"); break;
            case Kind::R8: emit("CV.INT>R8"); break;
            case Kind::Str: emit("CV.ANY>STR"); break;
            case Kind::I16:
            case Kind::Cur:
            case Kind::Other: break;
            }
            emit("RETVAL");
        }
        emit("END");
        out_ += skip + ":\n";
    }

    // Writes its depth where asked, then calls itself one deeper: the call
    // stack's guard ends it (2703), or a handler of its own at each level
    // answers its depth.
    void deep_body(Frame& f) {
        const bool handlers = in_.pick(2);
        if (handlers) {
            const std::string skip = label();
            emit("ONERROR " + skip);
            emit("LD.I32 N");
            emit("RETVAL");
            emit("END");
            out_ += skip + ":\n";
        }
        const bool writes = f.proc->params.size() == 2;
        if (writes) {
            emit("REF A");
            emit("LD.I32 N");
            emit("ASSIGN");
        }
        emit("RES.RESERVE");
        emit("LD.I32 N");
        emit("PUSHI32 1");
        emit("ADD.I32");
        if (writes)
            emit("REF A");
        call(f.proc->name, writes ? 2 : 1);
        emit("RETVAL");
        emit("END");
    }

    // ---- values ------------------------------------------------------------

    void constant(Kind k) {
        static const char* const i32[] = {"0", "1", "2", "-1", "7", "100", "-100", "65535", "2147483647",
                                          "-2147483648"};
        static const char* const i16[] = {"0", "1", "2", "-1", "100", "32767", "-32768"};
        static const char* const r8[] = {"0", "0.5", "-1.5", "3.25", "2", "1e300"};
        static const char* const str[] = {"\"\"", "\"x\"", "\"abc\\xE9\"", "\"0123456789\"", "\"12.5\""};
        switch (k) {
        case Kind::I32:
        case Kind::Cur: emit(std::string("PUSHI32 ") + in_.from(i32)); return;
        case Kind::I16: emit(std::string("PUSHI16 ") + in_.from(i16)); return;
        case Kind::R8: emit(std::string("PUSHR8 ") + in_.from(r8)); return;
        case Kind::Str: emit(std::string("PUSHSTR ") + in_.from(str)); return;
        case Kind::Other: break;
        }
        emit("PUSHI32 0");
    }

    const Var* var_of(const Frame& f, Kind k, bool writable) {
        std::vector<const Var*> c;
        for (const Var& v : f.vars)
            if (v.kind == k && !(writable && v.read_only))
                c.push_back(&v);
        return c.empty() ? nullptr : c[in_.pick(static_cast<unsigned>(c.size()))];
    }

    // A local pushed: by its typed load, or by VAL (which a reference and
    // currency always take).
    void load(const Var& v) {
        if (v.by_ref || v.kind == Kind::Cur || in_.pick(4) == 0) {
            emit("VAL " + v.name);
            return;
        }
        static const char* const loads[] = {"LD.I32 ", "LD.I16 ", "LD.R8 ", "", "LD.STR "};
        emit(loads[static_cast<int>(v.kind)] + v.name);
    }

    // The value, then its store into the local: a typed store, or ASSIGN
    // through a reference (which converts).
    template <class Value> void store(const Var& v, Value value) {
        if (v.by_ref || v.kind == Kind::Cur || in_.pick(4) == 0) {
            emit("REF " + v.name);
            value();
            emit("ASSIGN");
            return;
        }
        value();
        static const char* const stores[] = {"ST.I32 ", "ST.I16 ", "ST.8 ", "", "ST.STR "};
        emit(stores[static_cast<int>(v.kind)] + v.name);
    }

    // A subscript of X: mostly in range, now and then out of it, or a local.
    void subscript(const Frame& f) {
        static const char* const k[] = {"1", "2", "3", "2", "1", "3", "2", "1", "3", "1", "2", "0", "4"};
        if (in_.pick(4) == 1)
            if (const Var* v = var_of(f, Kind::I32, false)) {
                load(*v);
                return;
            }
        emit((in_.pick(2) ? "PUSHI16 " : "PUSHI32 ") + std::string(in_.from(k)));
    }

    // An expression of the kind (numbers may mix their kinds).
    void expression(Frame& f, Kind k, int depth) {
        const unsigned what = depth > 0 ? in_.pick(8) : in_.pick(3);
        switch (what) {
        case 0:
            constant(k);
            return;
        case 1:
        case 2:
            if (const Var* v = var_of(f, near(k), false))
                load(*v);
            else
                constant(k);
            return;
        case 3:
            if (function_call(f, k))
                return;
            constant(k);
            return;
        case 4:
            if ((k == Kind::I32 || k == Kind::Str) && f.array) {
                emit(k == Kind::I32 ? "REF X" : "REF Y");
                subscript(f);
                emit(in_.pick(2) ? "IDX.VAL" : "IDX.VAL2");
                return;
            }
            break;
        default: break;
        }
        expression(f, k, depth - 1);
        expression(f, near(k), depth - 1);
        switch (k) {
        case Kind::Str: emit(in_.pick(4) ? "CONCAT" : "ADD"); return;
        case Kind::I32: {
            static const char* const ops[] = {"ADD.I32", "SUB.I32", "MUL.I32", "ADD", "SUB", "MOD.I32"};
            emit(in_.from(ops));
            return;
        }
        case Kind::I16: {
            static const char* const ops[] = {"ADD.I16", "SUB.I16", "ADD", "MUL"};
            emit(in_.from(ops));
            return;
        }
        case Kind::R8: {
            static const char* const ops[] = {"ADD.R8", "SUB.R8", "MUL.R8", "ADD", "DIV"};
            emit(in_.from(ops));
            return;
        }
        case Kind::Cur:
        case Kind::Other: {
            static const char* const ops[] = {"ADD", "SUB", "MUL"};
            emit(in_.from(ops));
            return;
        }
        }
    }

    // ---- calls -------------------------------------------------------------

    // A callee P may call from here (not the one without end, which only a
    // statement of P calls), or nullptr.
    const Proc* callee(const Frame& f, bool function) {
        std::vector<const Proc*> c;
        for (const Proc& q : procs_)
            if (q.index > f.proc->index && !q.deep && q.function == function)
                c.push_back(&q);
        return c.empty() ? nullptr : c[in_.pick(static_cast<unsigned>(c.size()))];
    }

    // A call whose result is pushed, of a function giving that kind now and
    // then another; false when there is none or the budget is spent.
    bool function_call(Frame& f, Kind k) {
        const Proc* q = callee(f, true);
        if (!q || (q->result != k && (q->result == Kind::Str || k == Kind::Str)))
            return false;
        return call_of(f, *q, weight_, false, true) >= 0;
    }

    // A depth for a call of a recursion: a constant, or the depth local and
    // a constant (the combined form's pushes); its value.
    int depth_argument(const Frame& f, bool pushed) {
        const int k = static_cast<int>(in_.pick(kMaxDepth + 1));
        if (f.depth_local && in_.pick(2)) {
            if (in_.pick(2)) {
                if (pushed)
                    emit("LD.I32 D");
                return f.depth_value;
            }
            const int d = k - f.depth_value;
            if (pushed) {
                emit("LD.I32 D");
                emit("PUSHI32 " + std::to_string(d < 0 ? -d : d));
                emit(d < 0 ? "SUB.I32" : "ADD.I32");
            }
            return k;
        }
        if (pushed)
            emit("PUSHI32 " + std::to_string(k));
        return k;
    }

    // The reserve, the arguments of a call of `q` and the call; `self` for a
    // recursion's own call (the depth N - 1); `give` when the result must be
    // pushed. Answers 1 when a result was reserved, 0 when none was, -1
    // (nothing written) when the budget is spent.
    int call_of(Frame& f, const Proc& q, long weight, bool self, bool give) {
        // The depth first: it sets the work.
        std::string depth_code;
        int depth = 0;
        if (q.recursive) {
            if (self) {
                depth_code = " LD.I32 N\n PUSHI32 1\n SUB.I32\n";
                depth = kMaxDepth - 1;
            } else {
                const std::string saved = out_;
                out_.clear();
                depth = depth_argument(f, true);
                depth_code = out_;
                out_ = saved;
            }
        }
        const long cost = self ? 0 : weight * cost_at(q, depth);
        if (cost_ + cost > kBudget)
            return -1;
        cost_ += cost;
        // The count: the required ones to all, now and then one too many or
        // too few.
        const int total = static_cast<int>(q.params.size()), required = q.required();
        int count = required + static_cast<int>(in_.pick(static_cast<unsigned>(total - required + 1)));
        if (!self && in_.pick(24) == 1)
            count = in_.pick(2) || required == 0 ? total + 1 : required - 1;
        // A function's result not wanted now and then; a procedure's wanted
        // now and then (2717 when its result is read).
        const bool wanted = give || (q.function ? in_.pick(10) != 1 : in_.pick(10) == 1);
        // One 32-bit integer as the only argument: the combined form, whatever
        // the parameter (a text's would be read as an address).
        const bool single = count == 1 && total >= 1 && q.params[0].kind != Kind::Str &&
                            (!q.params[0].by_ref || in_.pick(8) == 1);
        // Entered past its reserve: one way reserves and jumps to the
        // argument (or to the call), the other runs the reserve, argument
        // and call as written.
        if (single && wanted && in_.pick(4) == 1) {
            const std::string other = label(), into = label();
            const bool to_call = in_.pick(2);
            std::string argument = depth_code;
            if (argument.empty()) {
                const std::string saved = out_;
                out_.clear();
                single_argument(f);
                argument = out_;
                out_ = saved;
            }
            condition(f);
            emit("JZ.I16 " + other);
            emit("RES.RESERVE");
            if (to_call)
                out_ += argument;
            emit("JMP " + into);
            out_ += other + ":\n";
            emit("RES.RESERVE");
            if (to_call) {
                out_ += argument;
                out_ += into + ":\n";
            } else {
                out_ += into + ":\n";
                out_ += argument;
            }
            call(q.name, 1);
            return 1;
        }
        emit(wanted ? "RES.RESERVE" : "RES.NONE");
        for (int k = 0; k < count; ++k) {
            if (k == 0 && !depth_code.empty()) {
                out_ += depth_code;
                continue;
            }
            if (k >= total) {
                constant(Kind::I32);
                continue;
            }
            const Param& a = q.params[static_cast<std::size_t>(k)];
            if (a.by_ref) {
                if (const Var* v = var_of(f, near(a.kind), true)) {
                    emit("REF " + v->name);
                    continue;
                }
            }
            if (single && !in_.pick(3))
                single_argument(f);
            else
                expression(f, near(a.kind), 1);
        }
        call(q.name, static_cast<std::size_t>(count));
        return wanted ? 1 : 0;
    }

    // One 32-bit integer pushed as the combined form takes it.
    void single_argument(const Frame& f) {
        const Var* v = nullptr;
        for (const Var& x : f.vars)
            if (x.kind == Kind::I32 && !x.by_ref)
                v = &x;
        switch (v ? in_.pick(3) : 0) {
        case 0: constant(Kind::I32); return;
        case 1: emit("LD.I32 " + v->name); return;
        default:
            emit("LD.I32 " + v->name);
            constant(Kind::I32);
            emit(in_.pick(2) ? "ADD.I32" : "SUB.I32");
            return;
        }
    }

    // A test pushed as an i16: a local against a constant.
    void condition(Frame& f) {
        static const char* const rel[] = {"LT.I32", "GE.I32", "EQ.I32", "NE.I32"};
        if (const Var* v = var_of(f, Kind::I32, false))
            load(*v);
        else
            constant(Kind::I32);
        constant(Kind::I32);
        emit(in_.from(rel));
    }

    // ---- statements ----------------------------------------------------------

    void statement(Frame& f, int level, long weight) {
        if (cost_ + weight > kBudget)
            return;
        cost_ += weight;
        weight_ = weight;
        switch (in_.pick(12)) {
        case 0: // a call once the input has ended: P calls F1, which calls F2...
        case 1:
        case 2: call_statement(f, weight); return;
        case 3:
        case 4:
        case 5: assignment(f); return;
        case 6: element(f); return;
        case 7: failure(f); return;
        case 8: branch(f, level, weight); return;
        case 9: loop(f, level, weight); return;
        case 10: odd_call(f, weight); return;
        default: deep_call(f); return;
        }
    }

    void assignment(Frame& f) {
        const Var* v = var_of(f, any_kind(), true);
        if (!v)
            return;
        store(*v, [&] { expression(f, v->kind, 2); });
    }

    // A call as a statement: of a procedure, or of a function whose result
    // is stored or dropped.
    void call_statement(Frame& f, long weight) {
        const bool function = in_.pick(3) != 1;
        const Proc* q = callee(f, function);
        if (!q)
            q = callee(f, !function);
        if (!q)
            return;
        const Var* v = q->function ? var_of(f, q->result, true) : nullptr;
        if (v && in_.pick(4)) {
            store(*v, [&] {
                if (call_of(f, *q, weight, false, true) < 0)
                    constant(v->kind);
            });
            return;
        }
        if (call_of(f, *q, weight, false, false) > 0)
            emit("DROP");
    }

    void element(Frame& f) {
        if (!f.array)
            return;
        const bool texts = in_.pick(3) == 1;
        emit(texts ? "REF Y" : "REF X");
        subscript(f);
        emit(in_.pick(2) ? "IDX.REF" : "IDX.REF2");
        expression(f, texts ? Kind::Str : Kind::I32, 1);
        static const char* const ops[] = {"ASSIGN", "ADDEQ", "ASSIGN", "SUBEQ"};
        emit(ops[in_.pick(texts ? 2 : 4)]); // a text element is assigned or appended to
    }

    // A statement that may raise: a division or a remainder by a local
    // (zero now and then), and now and then a subscript out of range or a
    // division by zero.
    void failure(Frame& f) {
        const unsigned what = in_.pick(8);
        if (what == 1 && f.array) {
            emit("REF X");
            emit("PUSHI16 " + std::to_string(in_.pick(2) ? kArraySize + 1 : 0));
            emit("IDX.VAL");
            emit("DROP");
            return;
        }
        expression(f, Kind::I32, 0);
        const Var* v = what != 2 ? var_of(f, near(Kind::I32), false) : nullptr;
        if (v)
            load(*v);
        else
            emit("PUSHI32 0");
        emit(in_.pick(2) ? "DIV" : "MOD.I32");
        emit("DROP");
    }

    void branch(Frame& f, int level, long weight) {
        const std::string skip = label();
        condition(f);
        emit("JZ.I16 " + skip);
        branches(
            skip,
            [&] {
                const int n = 1 + static_cast<int>(in_.pick(3));
                for (int k = 0; k < n; ++k)
                    statement(f, level, weight);
            },
            [&] { return in_.pick(2) != 0; }, [&] { statement(f, level, weight); });
    }

    // FOR K = 1 TO n around a few statements, so that a call site runs
    // again (the later calls find their procedure known).
    void loop(Frame& f, int level, long weight) {
        if (!f.counter || level > 0 || f.in_handler || f.in_exit)
            return;
        const int turns = 1 + static_cast<int>(in_.pick(4));
        const std::string top = label(), done = label();
        emit("PUSHI32 1");
        emit("ST.I32 K");
        out_ += top + ":\n";
        emit("PUSHI32 " + std::to_string(turns));
        emit("FOR.TEST.I32 K, 1, " + done);
        const int n = 1 + static_cast<int>(in_.pick(3));
        for (int k = 0; k < n; ++k)
            statement(f, level + 1, weight * turns);
        emit("FOR.STEP.I32 K, 1, " + top);
        out_ += done + ":\n";
    }

    // A call of a name that finds no procedure (2701).
    void odd_call(Frame& f, long weight) {
        if (in_.pick(3) != 1) {
            call_statement(f, weight);
            return;
        }
        emit("RES.RESERVE");
        const int n = static_cast<int>(in_.pick(3));
        for (int k = 0; k < n; ++k)
            expression(f, Kind::I32, 0);
        call("NOPE", static_cast<std::size_t>(n));
        emit("DROP");
    }

    // P calls the recursion without end once, with its depth written into
    // a local of P when it takes one.
    void deep_call(Frame& f) {
        const Proc* q = nullptr;
        for (const Proc& x : procs_)
            if (x.deep)
                q = &x;
        if (!q || f.proc->index != 0 || deep_called_ || f.in_exit) {
            assignment(f);
            return;
        }
        deep_called_ = true;
        emit("RES.RESERVE");
        emit("PUSHI32 1");
        if (q->params.size() == 2)
            emit("REF V0");
        call(q->name, q->params.size());
        emit("ST.I32 V5");
    }
};

} // namespace call_program
