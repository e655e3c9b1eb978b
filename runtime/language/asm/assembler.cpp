/*
 * Turns a text listing of procedures into binary blocks, each a header followed by areas that
 * carry their own length. It works in two passes: while lines are read, each instruction is only
 * sized and its tokens kept, so that labels get their code offsets; at .end the operands are
 * resolved, which lets a jump go forward and an instruction use a local declared after it. The
 * name area grows during that second pass, since quoted operands add entries to it, and is laid
 * out only afterwards. The open procedure is the shared state: .proc creates it, directives and
 * instructions fill it, .end consumes it. The first error stops the run, and then nothing reaches
 * the caller's list.
 */
#include "language/asm/assembler.h"

#include "language/values/value.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"
#include "layer/bytes.h"
#include "layer/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace qx {

namespace {

// The quoted mark outlives the quotes because later steps depend on it: "12" in quotes is a text
// or a name, while a bare 12 is a number.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into tokens: quoted strings (with escapes), and runs of other
// characters; blanks and commas separate, except inside brackets.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& err) {
    // Runs of separators collapse, so two commas in a row do not make an empty operand. A
    // semicolon starts a comment only between tokens or at bracket depth zero; within quotes or
    // brackets it is kept as text.
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ';')
            break;
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    err = "unterminated string";
                    return false;
                }
                char d = line[i++];
                if (d == '"')
                    break;
                if (d != '\\') {
                    t.text.push_back(d);
                    continue;
                }
                if (i >= line.size()) {
                    err = "unterminated string";
                    return false;
                }
                char e = line[i++];
                switch (e) {
                case 'n': t.text.push_back('\n'); break;
                case 'r': t.text.push_back('\r'); break;
                case 't': t.text.push_back('\t'); break;
                case '0': t.text.push_back('\0'); break;
                case '\\': t.text.push_back('\\'); break;
                case '"': t.text.push_back('"'); break;
                case 'x': {
                    // The escape takes exactly two characters, so "\x41B" gives 'A' followed by
                    // 'B'. The length test comes first because the next line reads both.
                    if (i + 2 > line.size()) {
                        err = "bad \\x escape";
                        return false;
                    }
                    char hex[3] = {line[i], line[i + 1], 0};
                    char* end;
                    long v = std::strtol(hex, &end, 16);
                    if (*end) {
                        err = "bad \\x escape";
                        return false;
                    }
                    t.text.push_back(static_cast<char>(v));
                    i += 2;
                    break;
                }
                default:
                    err = "unknown escape";
                    return false;
                }
            }
        } else {
            // Counts open brackets so that a type such as num(5)[2, 3] stays one token: its comma
            // and blank are met at depth 1 and kept. A bracket left open takes in the rest of the
            // line.
            int depth = 0;
            while (i < line.size()) {
                char d = line[i];
                if (d == '(' || d == '[')
                    ++depth;
                else if (d == ')' || d == ']')
                    --depth;
                else if (depth <= 0 && (d == ' ' || d == '\t' || d == ',' || d == ';' || d == '\r'))
                    break;
                t.text.push_back(d);
                ++i;
            }
        }
        out.push_back(std::move(t));
    }
    return true;
}

// The whole text must be a number: "12a" is refused, as is an empty text or a value beyond 64
// bits. Base 0 lets the prefix choose, so 0x10 is 16 and 010 is octal, 8. Callers also use the
// failure to tell a name from a number.
bool parse_int(const std::string& s, long long& v) {
    if (s.empty())
        return false;
    errno = 0;
    char* end;
    v = std::strtoll(s.c_str(), &end, 0);
    return errno == 0 && *end == 0;
}

// Compares without regard to case, accented letters included. Directives and type names go through
// here; labels, locals and name-area entries are compared exactly.
bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (win::cp1252_upper(static_cast<unsigned char>(a[i])) != win::cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// When takes_length is set, the name must be followed by one number in parentheses, as in fix(20);
// otherwise parentheses are refused.
struct NamedType {
    const char* name;
    std::uint8_t type;
    std::uint8_t ext;
    bool takes_length;
};

// The dyn names share the type number of their plain form and differ by ext alone: obj is 19 with
// ext 0, dynobj is 19 with ext 1.
constexpr NamedType kTypes[] = {
    {"void", 0, 0, false},      {"char", 1, 0, false},      {"u8", 2, 0, false},
    {"i16", 3, 0, false},       {"u16", 4, 0, false},       {"i32", 5, 0, false},
    {"u32", 6, 0, false},       {"r4", 7, 0, false},        {"r6", 8, 0, false},
    {"r8", 9, 0, false},        {"cur", 10, 0, false},      {"num", 11, 0, true},
    {"str", 12, 0, false},      {"fix", 13, 0, true},       {"pstr", 14, 0, true},
    {"cstr", 15, 0, true},      {"struct", 16, 0, true},    {"field", 17, 0, false},
    {"nostore", 18, 0, false},  {"obj", 19, 0, true},       {"class", 20, 0, false},
    {"tmpauto", 21, 0, false},  {"memo", 22, 0, false},     {"auto", 23, 0, false},
    {"array", 24, 0, false},    {"dynobj", 19, 1, false},   {"dynauto", 23, 1, false},
    {"dynarray", 24, 1, false},
};

// Reads the comma-separated numbers found between brackets. The last number has no comma after it,
// hence the final flush. An empty part fails in parse_int, so "()", "[]" and "[3,]" are all
// refused.
bool parse_numbers(std::string_view inner, std::vector<long long>& out) {
    std::string cur;
    auto flush = [&]() {
        long long v;
        if (!parse_int(cur, v))
            return false;
        out.push_back(v);
        cur.clear();
        return true;
    };
    for (char c : inner) {
        if (c == ',') {
            if (!flush())
                return false;
        } else if (c != ' ') {
            cur.push_back(c);
        }
    }
    return flush();
}

} // namespace

// Peels the text from its end, which fixes the order of the suffixes: base, (length),
// [dimensions], &. For "fix(20)[3,4]&" it removes the &, then reads 3 and 4, then 20, and is left
// with "fix". The output is zeroed first, so a refused type leaves ten zero bytes.
bool parse_type(std::string_view text, std::uint8_t out[10]) {
    std::memset(out, 0, 10);
    bool by_ref = false;
    if (!text.empty() && text.back() == '&') {
        by_ref = true;
        text.remove_suffix(1);
    }
    std::vector<long long> dims;
    if (!text.empty() && text.back() == ']') {
        std::size_t open = text.rfind('[');
        // The inner text excludes both brackets: in "fix(20)[3,4]" the bracket opens at 7 and the
        // size is 12, so 12 - 7 - 2 = 3 characters, "3,4". A type has at most three dimensions
        // because the descriptor has three places for them.
        if (open == std::string_view::npos || !parse_numbers(text.substr(open + 1, text.size() - open - 2), dims) ||
            dims.empty() || dims.size() > 3)
            return false;
        text = text.substr(0, open);
    }
    std::vector<long long> args;
    std::string_view base = text;
    if (!text.empty() && text.back() == ')') {
        std::size_t open = text.find('(');
        if (open == std::string_view::npos || !parse_numbers(text.substr(open + 1, text.size() - open - 2), args))
            return false;
        base = text.substr(0, open);
    }
    // The raw form, type(type, ext, length, d1, d2, d3), gives the descriptor's fields as they
    // are. Its first number already carries the dimension count and by-reference bits, so the [ ]
    // and & suffixes are refused here. The first two numbers must fit a byte, the other four 16
    // bits.
    if (same(base, "type")) {
        if (args.size() != 6 || !dims.empty() || by_ref)
            return false;
        for (int i = 0; i < 6; ++i)
            if (args[i] < 0 || args[i] > (i < 2 ? 255 : 65535))
                return false;
        TypeDescriptor d;
        d.type = static_cast<std::uint8_t>(args[0]);
        d.ext = static_cast<std::uint8_t>(args[1]);
        d.length = static_cast<std::uint16_t>(args[2]);
        for (int i = 0; i < 3; ++i)
            d.dims[i] = static_cast<std::uint16_t>(args[3 + i]);
        d.write(out);
        return true;
    }
    for (const auto& t : kTypes) {
        if (!same(base, t.name))
            continue;
        if (args.size() != (t.takes_length ? 1u : 0u))
            return false;
        TypeDescriptor d;
        d.type = t.type;
        d.ext = t.ext;
        if (t.takes_length) {
            if (args[0] < 0 || args[0] > 65535)
                return false;
            d.length = static_cast<std::uint16_t>(args[0]);
        }
        for (std::size_t i = 0; i < dims.size(); ++i) {
            if (dims[i] < 0 || dims[i] > 65535)
                return false;
            d.dims[i] = static_cast<std::uint16_t>(dims[i]);
        }
        // One byte holds the base type, the number of dimensions and the by-reference bit. For
        // "fix(20)[3,4]&" it is 13, with 2 shifted to the dimension bits and ByRef set, beside
        // length 20 and dimensions 3, 4, 0.
        d.type = static_cast<std::uint8_t>(d.type | (dims.size() << type::DimShift) | (by_ref ? type::ByRef : 0));
        d.write(out);
        return true;
    }
    return false;
}

namespace {

// One entry of the name area. An empty label marks a literal that came from an instruction
// operand; entries declared by a directive have a label. The offset is where the entry starts, so
// for 's' it points at the two length bytes, not at the text.
struct NameItem {
    char kind; // 's' string constant, 'z' zero-terminated name, 'b' raw bytes
    std::string label;
    std::string data;
    std::size_t offset = 0;
};

// Only .var can set slot; the other declarations leave it 0 and derive the flags from the
// directive used.
struct Local {
    std::string name;
    std::uint8_t desc[10];
    std::uint32_t slot = 0;
    std::uint8_t flags = 0;
};

// An instruction waiting for its operands to be resolved. The offset is that of its opcode byte,
// and the source line is kept because operand errors are found only at .end.
struct Instr {
    const OpcodeInfo* info;
    std::vector<Token> ops;
    int line;
    std::size_t offset;
};

struct LineMark {
    std::size_t offset;
    std::uint16_t line;
    std::uint16_t unread;
};

// All that is gathered between .proc and .end. The labels map holds code offsets, and code_size is
// the running size of the instructions read so far, hence also the offset of the next one.
struct Proc {
    std::string name;
    int first_line = 0;
    std::uint8_t version = header::MinVersion, flags = 0, class_flags = 0, access = 0, byte0 = 0;
    std::uint16_t activations = 0;
    std::optional<std::string> full_name;
    std::vector<Local> locals;
    std::vector<NameItem> items;
    std::vector<Instr> code;
    std::map<std::string, std::size_t> labels;
    std::vector<LineMark> lines;
    std::vector<Token> class_list;
    bool has_class_list = false;
    std::size_t code_size = 0;
};

// Holds references to the options and the error record, which must outlive it. The optional
// procedure is empty between .end and the next .proc, and that is how misplaced lines are
// recognised.
class Assembler {
public:
    Assembler(const AsmOptions& o, AsmError& e) : opt_(o), err_(e) {}
    bool run(std::string_view listing, std::vector<AssembledProcedure>& out);

private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool fail(int line, std::string m) {
        err_ = {line, std::move(m)};
        return false;
    }
    bool directive(const std::vector<Token>& t, int line);
    bool instruction(const std::vector<Token>& t, int line);
    bool finish(std::vector<AssembledProcedure>& out);
    bool operand(const Instr& ins, char kind, const Token& tok, std::uint64_t& value);
    bool name_item(char kind, const Token& tok, int line, std::uint64_t& offset);
    bool local_index(const Token& tok, int line, long long max, std::uint64_t& value);
    std::size_t name_area_size() const;

    const AsmOptions& opt_;
    AsmError& err_;
    std::optional<Proc> p_;
};

// Gives the offset the next entry will have, so the sizes must match what finish writes: a full
// name costs its text plus a zero on either side, a string its text plus two length bytes, a name
// its text plus one zero. With the full name "Abc" (5 bytes) and the string "hi" (4), the next
// entry starts at 9.
std::size_t Assembler::name_area_size() const {
    std::size_t n = p_->full_name ? p_->full_name->size() + 2 : 0;
    for (const auto& i : p_->items)
        n += i.data.size() + (i.kind == 's' ? 2 : i.kind == 'z' ? 1 : 0);
    return n;
}

bool Assembler::run(std::string_view listing, std::vector<AssembledProcedure>& out) {
    int line_no = 0;
    std::size_t pos = 0;
    while (pos <= listing.size()) {
        std::size_t nl = listing.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = listing.size();
        std::string_view line = listing.substr(pos, nl - pos);
        pos = nl + 1;
        ++line_no;
        std::vector<Token> t;
        std::string e;
        if (!tokenize(line, t, e))
            return fail(line_no, e);
        // A line may open with several labels, each taking the offset of the next instruction, and
        // may go on with a directive or an instruction. Labels are local to their procedure. A
        // lone ":" is not a label.
        while (!t.empty() && !t[0].quoted && t[0].text.size() > 1 && t[0].text.back() == ':') {
            if (!p_)
                return fail(line_no, "label outside a procedure");
            std::string label = t[0].text.substr(0, t[0].text.size() - 1);
            if (!p_->labels.emplace(label, p_->code_size).second)
                return fail(line_no, "label defined twice: " + label);
            t.erase(t.begin());
        }
        if (t.empty())
            continue;
        if (t[0].quoted)
            return fail(line_no, "a line cannot start with a string");
        if (same(t[0].text, ".end")) {
            if (!p_)
                return fail(line_no, ".end outside a procedure");
            if (t.size() != 1)
                return fail(line_no, ".end takes no argument");
            if (!finish(out))
                return false;
        } else if (t[0].text[0] == '.') {
            if (!directive(t, line_no))
                return false;
        } else if (!instruction(t, line_no)) {
            return false;
        }
        // The last line may lack its newline: the search then gives the end of the listing, and
        // the loop must stop after handling that line.
        if (nl == listing.size())
            break;
    }
    if (p_)
        return fail(p_->first_line, "procedure without .end: " + p_->name);
    return true;
}

bool Assembler::directive(const std::vector<Token>& t, int line) {
    const std::string& d = t[0].text;
    // Reads argument i as a number from lo to hi. It records the error itself, so callers have
    // only to return false.
    auto arg_int = [&](std::size_t i, long long lo, long long hi, long long& v) {
        if (t.size() <= i || t[i].quoted || !parse_int(t[i].text, v) || v < lo || v > hi)
            return fail(line, "bad argument of " + d);
        return true;
    };
    if (same(d, ".proc")) {
        if (p_)
            return fail(line, ".proc inside a procedure");
        // The limit of 30 also protects the header: finish copies the name into its field with no
        // length check of its own.
        if (t.size() != 2 || t[1].text.empty() || t[1].text.size() > 30)
            return fail(line, ".proc needs a name of 1 to 30 characters");
        p_.emplace();
        p_->name = t[1].text;
        p_->first_line = line;
        return true;
    }
    if (!p_)
        return fail(line, d + " outside a procedure");
    long long v;
    if (same(d, ".version")) {
        if (!arg_int(1, 0, 255, v))
            return false;
        p_->version = static_cast<std::uint8_t>(v);
    } else if (same(d, ".flags")) {
        if (!arg_int(1, 0, 255, v))
            return false;
        // Adds bits rather than replacing them, so .flags, .notfunc and .fullname can come in any
        // order without undoing one another.
        p_->flags = static_cast<std::uint8_t>(p_->flags | v);
    } else if (same(d, ".notfunc")) {
        p_->flags |= header::FlagNotFunction;
    } else if (same(d, ".classflags")) {
        if (!arg_int(1, 0, 255, v))
            return false;
        p_->class_flags = static_cast<std::uint8_t>(v);
    } else if (same(d, ".access")) {
        if (!arg_int(1, 0, 255, v))
            return false;
        p_->access = static_cast<std::uint8_t>(v);
    } else if (same(d, ".byte0")) {
        if (!arg_int(1, 0, 255, v))
            return false;
        p_->byte0 = static_cast<std::uint8_t>(v);
    } else if (same(d, ".activations")) {
        if (!arg_int(1, 0, 65535, v))
            return false;
        p_->activations = static_cast<std::uint16_t>(v);
    } else if (same(d, ".uncounted")) {
        p_->activations = header::Uncounted;
    } else if (same(d, ".fullname")) {
        if (t.size() != 2 || !t[1].quoted || t[1].text.find('\0') != std::string::npos)
            return fail(line, ".fullname needs a quoted name");
        // The full name sits at the start of the name area. Accepting it after an entry would
        // shift that entry, whose offset is already fixed.
        if (!p_->items.empty())
            return fail(line, ".fullname must come before the name-area items");
        p_->full_name = t[1].text;
        p_->flags |= header::FlagFullName;
    } else if (same(d, ".param") || same(d, ".optparam") || same(d, ".local") || same(d, ".byname") ||
               same(d, ".var")) {
        const bool raw = same(d, ".var");
        if (t.size() < 3 || (raw && (t.size() < 4 || t.size() > 5)) || (!raw && t.size() != 3))
            return fail(line, "bad " + d);
        Local l;
        l.name = t[1].text;
        // The variable record keeps 34 bytes for the name, with the type descriptor right behind;
        // 33 characters leave room for the closing zero.
        if (l.name.size() > 33 || l.name.find('\0') != std::string::npos)
            return fail(line, "local name longer than 33 characters");
        if (!parse_type(t[2].text, l.desc))
            return fail(line, "bad type: " + t[2].text);
        // .var gives the flag byte and, if wanted, the slot as plain numbers, for records the four
        // other directives cannot express.
        if (raw) {
            if (!arg_int(3, 0, 255, v))
                return false;
            l.flags = static_cast<std::uint8_t>(v);
            if (t.size() == 5) {
                if (!arg_int(4, 0, 0xFFFFFFFFll, v))
                    return false;
                l.slot = static_cast<std::uint32_t>(v);
            }
        } else {
            l.flags = same(d, ".param") ? varflag::Param
                      : same(d, ".optparam") ? varflag::Param | varflag::Optional
                      : same(d, ".byname") ? varflag::Resolve
                                           : 0;
        }
        p_->locals.push_back(l);
    } else if (same(d, ".string") || same(d, ".name") || same(d, ".bytes")) {
        if (t.size() < 3 || t[1].quoted)
            return fail(line, "bad " + d);
        NameItem item;
        item.kind = same(d, ".string") ? 's' : same(d, ".name") ? 'z' : 'b';
        item.label = t[1].text;
        // Hex digits come in pairs and may be spread over several tokens: "0A0B FF" gives the
        // three bytes 0A, 0B, FF. No length or closing zero is added to them.
        if (item.kind == 'b') {
            for (std::size_t i = 2; i < t.size(); ++i) {
                const std::string& h = t[i].text;
                if (t[i].quoted || h.size() % 2)
                    return fail(line, "bad hex bytes");
                for (std::size_t k = 0; k < h.size(); k += 2) {
                    char hex[3] = {h[k], h[k + 1], 0};
                    char* end;
                    long b = std::strtol(hex, &end, 16);
                    if (*end)
                        return fail(line, "bad hex bytes");
                    item.data.push_back(static_cast<char>(b));
                }
            }
        } else {
            if (t.size() != 3 || !t[2].quoted)
                return fail(line, d + " needs a label and a quoted text");
            item.data = t[2].text;
            if (item.kind == 'z' && item.data.find('\0') != std::string::npos)
                return fail(line, "a name cannot hold a zero byte");
        }
        for (const auto& other : p_->items)
            if (other.label == item.label)
                return fail(line, "name-area label defined twice: " + item.label);
        // Must be computed before the entry is added, or the entry would count its own bytes.
        item.offset = name_area_size();
        p_->items.push_back(item);
    } else if (same(d, ".line")) {
        long long n, m = 0;
        if (t.size() > 3)
            return fail(line, ".line takes a line and at most one more number");
        if (!arg_int(1, 0, 65535, n) || (t.size() > 2 && !arg_int(2, 0, 65535, m)))
            return false;
        // The mark applies to the instruction that follows, whose offset is the code size at this
        // point.
        p_->lines.push_back({p_->code_size, static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(m)});
    } else if (same(d, ".classlist")) {
        // Repeated directives add to one list. The separate flag makes a .classlist without
        // entries still produce an area, an empty one.
        p_->has_class_list = true;
        p_->class_list.insert(p_->class_list.end(), t.begin() + 1, t.end());
    } else {
        return fail(line, "unknown directive " + d);
    }
    return true;
}

bool Assembler::instruction(const std::vector<Token>& t, int line) {
    if (!p_)
        return fail(line, "instruction outside a procedure");
    const OpcodeInfo* info = opcode_by_mnemonic(t[0].text);
    if (!info)
        return fail(line, "unknown mnemonic " + t[0].text);
    Instr ins{info, std::vector<Token>(t.begin() + 1, t.end()), line, p_->code_size};
    std::string layout = info->operands;
    // METHCTX has a variable layout: its sub-code decides which operands follow. The sub-code must
    // therefore be a number here, since the size depends on it. The cast to a byte would turn 256
    // into 0, so the range is tested on the full value too.
    if (info->number == op_byte(Op::METHCTX)) {
        long long sub;
        if (ins.ops.empty() || !parse_int(ins.ops[0].text, sub) || !method_context_operands(static_cast<std::uint8_t>(sub)) ||
            sub < 0 || sub > 6)
            return fail(line, "METHCTX needs a sub-code 0 to 6");
        layout += method_context_operands(static_cast<std::uint8_t>(sub));
    }
    if (ins.ops.size() != layout.size())
        return fail(line, std::string(info->mnemonic) + " takes " + std::to_string(layout.size()) + " operand(s)");
    // One byte for the opcode plus the size of each operand. Label offsets rest on this sum, so it
    // must equal what finish writes for the same instruction.
    std::size_t length = 1;
    for (char k : layout)
        length += operand_size(k);
    p_->code_size += length;
    p_->code.push_back(std::move(ins));
    return true;
}

// A bare number is taken as the index without checking that such a local exists. Names are
// searched from the last declaration back, so the latest of two equal names wins. Quotes force a
// search by name, which reaches a local called "12".
bool Assembler::local_index(const Token& tok, int line, long long max, std::uint64_t& value) {
    long long v;
    if (!tok.quoted && parse_int(tok.text, v)) {
        if (v < 0 || v > max)
            return fail(line, "local index out of range: " + tok.text);
        value = static_cast<std::uint64_t>(v);
        return true;
    }
    for (std::size_t i = p_->locals.size(); i-- > 0;)
        if (p_->locals[i].name == tok.text) {
            value = i;
            return true;
        }
    return fail(line, "unknown local " + tok.text);
}

// Accepts a bare number as a ready offset, a bare word as the label of a declared entry, or a
// quoted text, which is looked up among the literals and added if new. A label is accepted
// whatever the kind of its entry.
bool Assembler::name_item(char kind, const Token& tok, int line, std::uint64_t& offset) {
    long long v;
    if (!tok.quoted && parse_int(tok.text, v)) {
        if (v < 0 || v > 65535)
            return fail(line, "name offset out of range");
        offset = static_cast<std::uint64_t>(v);
        return true;
    }
    if (!tok.quoted) {
        for (const auto& i : p_->items)
            if (i.label == tok.text) {
                offset = i.offset;
                return true;
            }
        return fail(line, "unknown name-area label " + tok.text);
    }
    // A literal: the same text of the same kind is stored once.
    for (const auto& i : p_->items)
        if (i.kind == kind && i.label.empty() && i.data == tok.text) {
            offset = i.offset;
            return true;
        }
    if (kind == 'z' && tok.text.find('\0') != std::string::npos)
        return fail(line, "a name cannot hold a zero byte");
    // Adding here is why the name area can be written only once all operands are resolved. If it
    // held 9 bytes, the string "OK" gets offset 9 and the next entry 13.
    NameItem item{kind, "", tok.text, name_area_size()};
    offset = item.offset;
    p_->items.push_back(item);
    return true;
}

// Turns one token into the bits to store, according to the operand kind. The caller writes the low
// bytes of the value, as many as the kind takes.
bool Assembler::operand(const Instr& ins, char kind, const Token& tok, std::uint64_t& value) {
    long long v;
    // Signed and unsigned spellings are both accepted, and the mask, chosen from the upper limit,
    // cuts the value to its width: -1 becomes 0xFF for a byte, 0xFFFF for 16 bits, 0xFFFFFFFF for
    // 32.
    auto ranged = [&](long long lo, long long hi) {
        if (tok.quoted || !parse_int(tok.text, v) || v < lo || v > hi)
            return fail(ins.line, "bad operand " + tok.text + " of " + ins.info->mnemonic);
        value = static_cast<std::uint64_t>(v) & (hi > 0xFFFF ? 0xFFFFFFFFull : hi > 0xFF ? 0xFFFFull : 0xFFull);
        return true;
    };
    switch (kind) {
    case operand::Local:
        return local_index(tok, ins.line, 32767, value);
    case operand::MemberLocal:
        return local_index(tok, ins.line, 65535, value);
    case operand::U8:
    case operand::MethodContext:
        return ranged(-128, 255);
    case operand::U16:
    case operand::I16:
        return ranged(-32768, 65535);
    case operand::U32:
        return ranged(-2147483648ll, 0xFFFFFFFFll);
    case operand::Function:
        // A function may be written as two bytes, as one number or by name: 2:17 is 2 * 256 + 17 =
        // 529, the same as a bare 529. Names, and quoted tokens in every case, go to the
        // function_code option; without it they are unknown.
        if (!tok.quoted) {
            std::size_t colon = tok.text.find(':');
            long long lib, rec;
            if (colon != std::string::npos && parse_int(tok.text.substr(0, colon), lib) &&
                parse_int(tok.text.substr(colon + 1), rec) && lib >= 0 && lib <= 255 && rec >= 0 && rec <= 255) {
                value = static_cast<std::uint64_t>(lib << 8 | rec);
                return true;
            }
            if (parse_int(tok.text, v))
                return ranged(0, 65535);
        }
        if (opt_.function_code)
            if (auto code = opt_.function_code(tok.text)) {
                value = *code;
                return true;
            }
        return fail(ins.line, "unknown function " + tok.text);
    case operand::Code: {
        if (!tok.quoted && parse_int(tok.text, v))
            return ranged(0, 65535);
        // All the labels of the procedure are known by now, so a jump may go forward. A label
        // after the last instruction gives the size of the code.
        auto it = p_->labels.find(tok.text);
        if (it == p_->labels.end())
            return fail(ins.line, "unknown label " + tok.text);
        if (it->second > 65535)
            return fail(ins.line, "label beyond 64K of code");
        value = it->second;
        return true;
    }
    case operand::Text:
        return name_item('s', tok, ins.line, value);
    case operand::Name:
        return name_item('z', tok, ins.line, value);
    case operand::F32: {
        // The bits: form gives the exact pattern, useful for values a decimal does not pin down,
        // such as a particular NaN: bits:0x3F800000 is 1.0.
        if (tok.text.rfind("bits:", 0) == 0) {
            Token raw{tok.text.substr(5), false};
            return operand(ins, operand::U32, raw, value);
        }
        char* end;
        errno = 0;
        float f = std::strtof(tok.text.c_str(), &end);
        if (tok.quoted || *end || tok.text.empty())
            return fail(ins.line, "bad real " + tok.text);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        value = bits;
        return true;
    }
    case operand::F64: {
        if (tok.text.rfind("bits:", 0) == 0) {
            // Read as unsigned rather than with parse_int, which would refuse a pattern with the
            // top bit set, such as 0x8000000000000000 for -0.0. The size test catches "bits:" with
            // nothing behind it, which strtoull would read as 0.
            errno = 0;
            char* end;
            unsigned long long b = std::strtoull(tok.text.c_str() + 5, &end, 0);
            if (errno || *end || tok.text.size() == 5)
                return fail(ins.line, "bad real bits " + tok.text);
            value = b;
            return true;
        }
        char* end;
        double d = std::strtod(tok.text.c_str(), &end);
        if (tok.quoted || *end || tok.text.empty())
            return fail(ins.line, "bad real " + tok.text);
        std::memcpy(&value, &d, 8);
        return true;
    }
    }
    return fail(ins.line, "bad operand kind");
}

bool Assembler::finish(std::vector<AssembledProcedure>& out) {
    Proc& p = *p_;
    if (p.code.empty())
        return fail(p.first_line, "procedure without code: " + p.name);
    // Operands first: literals add to the name area.
    std::vector<std::uint8_t> code(p.code_size);
    for (const Instr& ins : p.code) {
        std::string layout = ins.info->operands;
        std::size_t at = ins.offset;
        code[at++] = ins.info->number;
        for (std::size_t k = 0; k < ins.ops.size(); ++k) {
            char kind = k < layout.size() ? layout[k] : 0;
            std::uint64_t v = 0;
            if (!operand(ins, kind, ins.ops[k], v))
                return false;
            // Once the sub-code is read, its operands join the layout, as they did when the
            // instruction was sized, so the next turns of the loop find their kinds.
            if (kind == operand::MethodContext)
                layout += method_context_operands(static_cast<std::uint8_t>(v));
            // Low byte first, whatever the byte order of the machine.
            for (std::size_t b = 0; b < operand_size(kind); ++b)
                code[at++] = static_cast<std::uint8_t>(v >> (8 * b));
        }
    }
    // The order and the added bytes must agree with name_area_size, or the offsets already written
    // into the code would point elsewhere. The string "hi" becomes 02 00 68 69.
    std::vector<std::uint8_t> names;
    if (p.full_name) {
        names.push_back(0);
        names.insert(names.end(), p.full_name->begin(), p.full_name->end());
        names.push_back(0);
    }
    for (const auto& i : p.items) {
        if (i.kind == 's') {
            if (i.data.size() > 65535)
                return fail(p.first_line, "string constant too long");
            names.push_back(static_cast<std::uint8_t>(i.data.size()));
            names.push_back(static_cast<std::uint8_t>(i.data.size() >> 8));
        }
        names.insert(names.end(), i.data.begin(), i.data.end());
        if (i.kind == 'z')
            names.push_back(0);
    }
    std::vector<std::uint16_t> classes;
    // An entry is an offset or the label of a name-area entry; a quoted text is refused, as
    // nothing is added to the area any more.
    for (const Token& tok : p.class_list) {
        long long v;
        std::uint64_t off = 0;
        if (!tok.quoted && parse_int(tok.text, v) && v >= 0 && v <= 65535) {
            off = static_cast<std::uint64_t>(v);
        } else {
            bool found = false;
            for (const auto& i : p.items)
                if (!tok.quoted && i.label == tok.text) {
                    off = i.offset;
                    found = true;
                }
            if (!found)
                return fail(p.first_line, "unknown class-list entry " + tok.text);
        }
        classes.push_back(static_cast<std::uint16_t>(off));
    }

    std::vector<std::uint8_t> b(header::Size, 0);
    b[0] = p.byte0;
    std::memcpy(&b[header::Name], p.name.data(), p.name.size());
    b[header::Version] = p.version;
    b[header::ClassFlags] = p.class_flags;
    b[header::Flags] = p.flags;
    bytes::put_u16(b.data(), header::Activations, p.activations);
    b[header::MethodAccess] = p.access;
    // Stores the area's offset in its header field, then appends a two-byte length and the data.
    // The length is passed apart from the data size because some areas count their own two length
    // bytes. An area that is not written leaves its header field at zero.
    auto put_area = [&](std::size_t field, std::size_t length, const void* data, std::size_t data_size) {
        bytes::put_u16(b.data(), field, static_cast<std::uint16_t>(b.size()));
        std::uint8_t len[2] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
        b.insert(b.end(), len, len + 2);
        const auto* d = static_cast<const std::uint8_t*>(data);
        b.insert(b.end(), d, d + data_size);
    };
    if (!p.locals.empty()) {
        std::vector<std::uint8_t> recs(p.locals.size() * kVariableRecordSize, 0);
        // Each record holds the name at 0, padded with zeros, the type descriptor at 34, the slot
        // at 44 and the flags at 48.
        for (std::size_t i = 0; i < p.locals.size(); ++i) {
            std::uint8_t* r = &recs[i * kVariableRecordSize];
            std::memcpy(r, p.locals[i].name.data(), p.locals[i].name.size());
            std::memcpy(r + 34, p.locals[i].desc, 10);
            bytes::put_u32(r, 44, p.locals[i].slot);
            r[48] = p.locals[i].flags;
        }
        // Tested before put_area, which keeps only the low 16 bits of the length.
        if (recs.size() > 65535)
            return fail(p.first_line, "too many locals");
        put_area(header::Locals, recs.size(), recs.data(), recs.size());
    }
    // This also covers the offsets cut to 16 bits earlier: an entry or line mark beyond 65535
    // means that its area is too large, and the procedure is refused.
    if (code.size() > 65535 || names.size() > 65535)
        return fail(p.first_line, "code or name area beyond 64K");
    put_area(header::Code, code.size(), code.data(), code.size());
    put_area(header::Names, names.size(), names.data(), names.size());
    if (!p.lines.empty()) {
        std::vector<std::uint8_t> recs(p.lines.size() * 6);
        for (std::size_t i = 0; i < p.lines.size(); ++i) {
            bytes::put_u16(recs.data(), i * 6, static_cast<std::uint16_t>(p.lines[i].offset));
            bytes::put_u16(recs.data(), i * 6 + 2, p.lines[i].unread);
            bytes::put_u16(recs.data(), i * 6 + 4, p.lines[i].line);
        }
        // Here and for the class list the stored length includes its own two bytes: three line
        // marks take 18 bytes and are announced as 20.
        put_area(header::Lines, recs.size() + 2, recs.data(), recs.size());
    }
    if (p.has_class_list) {
        std::vector<std::uint8_t> recs(classes.size() * 2);
        for (std::size_t i = 0; i < classes.size(); ++i)
            bytes::put_u16(recs.data(), i * 2, classes[i]);
        put_area(header::ClassList, recs.size() + 2, recs.data(), recs.size());
    }
    // Area offsets were cut to 16 bits as they were stored, so a larger block would hold wrong
    // ones. The test also catches a line table or class list too long for its length field.
    if (b.size() > 65535)
        return fail(p.first_line, "procedure block beyond 64K: " + p.name);
    // On request, the finished block is given to the loader, whose own message is passed on if it
    // refuses the block.
    if (opt_.validate) {
        BlockError e;
        if (!VM_pChargeProcedure(b.data(), b.size(), &e))
            return fail(p.first_line, "procedure " + p.name + " refused: " + e.text());
    }
    out.push_back({p.name, std::move(b)});
    // Must come last, since p refers to the object destroyed here. It also allows the next .proc.
    p_.reset();
    return true;
}

} // namespace

// Works on a list of its own and appends it to out only when the whole listing has passed, so a
// failure leaves out as it was, even if earlier procedures were complete. Blocks already in out
// are kept.
bool assemble(std::string_view listing, std::vector<AssembledProcedure>& out, AsmError& error,
              const AsmOptions& options) {
    error = {};
    std::vector<AssembledProcedure> result;
    Assembler a(options, error);
    if (!a.run(listing, result))
        return false;
    out.insert(out.end(), std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
    return true;
}

} // namespace qx
