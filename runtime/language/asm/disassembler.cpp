/*
 * Turns a compiled block into a listing, and reports success only once such a listing has been
 * assembled again into the same bytes. disassemble loads the block and tries two layouts, first
 * with the name area split into strings and names, then with it as raw hex. Each try uses a new
 * Disassembler, whose run scans the code through segment before it writes directives, locals, name
 * area, class list and instructions. The comparison is made with numeric function codes; function
 * names are put in afterwards, in the layout that passed. Types and reals follow the same rule:
 * readable when that reads back exactly, raw otherwise.
 */
#include "language/asm/disassembler.h"

#include "layer/bytes.h"
#include "language/asm/assembler.h"
#include "language/vm/opcodes.h"
#include "language/vm/procedure.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace qx {

namespace {

// High bytes are escaped here, so the quoted names and strings of a listing are plain ASCII.
std::string quoted(const std::uint8_t* p, std::size_t n) {
    return listing_quoted(std::string_view(reinterpret_cast<const char*>(p), n), true);
}

std::string quoted(const std::string& t) { return quoted(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()); }

// Tells whether a name can stand unquoted. A leading digit or sign would read as a number, which
// is how operand_text writes a local's index, and a final colon would read as a label. Names
// refused here are quoted when declared.
bool plain_name(const std::string& n) {
    if (n.empty() || n.back() == ':' || n[0] == '.' || n[0] == '"')
        return false;
    if ((n[0] >= '0' && n[0] <= '9') || n[0] == '-' || n[0] == '+')
        return false;
    for (unsigned char c : n)
        if (c <= ' ' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')' || c == '[' || c == ']' ||
            c == '&' || c >= 127)
            return false;
    return true;
}

// Puts a space after each 32 bytes, so 40 bytes come out as 64 digits, a space and 16 digits.
std::string hex_bytes(const std::uint8_t* p, std::size_t n) {
    std::string s;
    char h[3];
    for (std::size_t i = 0; i < n; ++i) {
        if (i && i % 32 == 0)
            s += " ";
        std::snprintf(h, sizeof h, "%02X", p[i]);
        s += h;
    }
    return s;
}

// A stretch of the name area that an operand refers to. The end is one past its last byte and
// counts the length prefix of a string or the closing zero of a name.
struct Item {
    std::size_t offset;
    std::size_t end;
    char kind; // 's' string constant, 'z' name
};

// Seventeen significant digits are enough to identify a double, so 0.1 prints as
// 0.10000000000000001. The bits are compared rather than the values, which keeps the sign of zero.
// Looking for 'n' catches both "inf" and "nan", which go out as bits: infinity becomes
// bits:0x7FF0000000000000.
std::string real_text(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    char* end;
    double back = std::strtod(buf, &end);
    if (std::memcmp(&back, &d, 8) == 0 && *end == 0 && std::strchr(buf, 'n') == nullptr)
        return buf;
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    std::snprintf(buf, sizeof buf, "bits:0x%016llX", static_cast<unsigned long long>(bits));
    return buf;
}

// The same method for 32-bit reals, where nine digits are enough: 0.1 prints as 0.100000001.
std::string float_text(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    char* end;
    float back = std::strtof(buf, &end);
    if (std::memcmp(&back, &f, 4) == 0 && *end == 0 && std::strchr(buf, 'n') == nullptr)
        return buf;
    std::snprintf(buf, sizeof buf, "bits:0x%08X", bits);
    return buf;
}

} // namespace

std::string listing_quoted(std::string_view text, bool escape_high) {
    std::string s = "\"";
    for (const char ch : text) {
        // Without this cast a byte such as 0xE9 could be negative where char is signed, and would
        // pass the test for control characters below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            s.push_back('\\');
            s.push_back(ch);
        } else if (c == '\r' || c == '\n' || c == '\t') {
            s += c == '\r' ? "\\r" : c == '\n' ? "\\n" : "\\t";
        } else if (c < 32 || c == 127 || (c > 127 && escape_high)) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else {
            s.push_back(ch);
        }
    }
    return s + "\"";
}

// Builds the readable name first and keeps it only if parse_type gives back the same ten bytes. An
// i32 with dimensions 3 and 4 passed by reference is written i32[3,4]&.
std::string type_text(const std::uint8_t desc[10]) {
    TypeDescriptor d = TypeDescriptor::read(desc);
    static const char* names[25] = {"void", "char",   "u8",      "i16",  "u16",    "i32",   "u32",
                                    "r4",   "r6",     "r8",      "cur",  "num",    "str",   "fix",
                                    "pstr", "cstr",   "struct",  "field", "nostore", "obj", "class",
                                    "tmpauto", "memo", "auto",   "array"};
    std::string s;
    const std::uint8_t base = d.base();
    if (base <= 24) {
        if (d.ext == 1 && base == 19)
            s = "dynobj";
        else if (d.ext == 1 && base == 23)
            s = "dynauto";
        else if (d.ext == 1 && base == 24)
            s = "dynarray";
        else
            s = names[base];
        // Only these types show their length. For the others it is left out, and the comparison
        // below decides whether that loses anything.
        if (base == 11 || base == 13 || base == 14 || base == 15 || base == 16 || (base == 19 && d.ext == 0))
            s += "(" + std::to_string(d.length) + ")";
        if (d.dim_count()) {
            s += "[";
            for (int i = 0; i < d.dim_count(); ++i)
                s += (i ? "," : "") + std::to_string(d.dims[i]);
            s += "]";
        }
        if (d.by_ref())
            s += "&";
        std::uint8_t back[10];
        // A field missing from the text, such as the length of an i32, must come back from
        // parse_type with the same value. If it does not, the six raw fields are printed instead.
        if (parse_type(s, back) && std::memcmp(back, desc, 10) == 0)
            return s;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "type(%u,%u,%u,%u,%u,%u)", d.type, d.ext, d.length, d.dims[0], d.dims[1], d.dims[2]);
    return buf;
}

namespace {

// Good for one listing only: run adds to the local name counts, so a second run on the same object
// would make unique names look duplicated. The block and options are held by reference and must
// outlive it.
class Disassembler {
public:
    Disassembler(const CodeBlock& b, const DisasmOptions& o) : b_(b), opt_(o) {}
    std::string run(bool segmented);

private:
    bool segment();
    std::string operand_text(char kind, std::uint64_t raw);

    const CodeBlock& b_;
    const DisasmOptions& opt_;
    bool segmented_ = false;
    std::map<std::size_t, Item> items_;
    std::set<std::size_t> targets_;
    std::map<std::string, int> local_names_;
};

// Notes jump targets and finds the items of the name area through the operands that use them.
// Answers false when the area cannot be cut into separate items, and run then writes it raw.
bool Disassembler::segment() {
    const std::uint8_t* n = b_.names;
    const std::size_t size = b_.names_size;
    Instruction ins;
    for (std::size_t at = 0; at < b_.code_size; at += ins.length) {
        decode_instruction(b_.code, b_.code_size, at, ins);
        for (int k = 0; k < ins.count; ++k) {
            const DecodedOperand& o = ins.operands[k];
            const std::size_t v = static_cast<std::size_t>(o.raw);
            if (o.kind == operand::Code)
                targets_.insert(v);
            Item it{v, 0, 0};
            if (o.kind == operand::Text) {
                // A string is a 16-bit length followed by its bytes: at offset 10 with length 5 it
                // ends at 17.
                it = {v, v + 2 + bytes::get_u16(n, v), 's'};
            } else if (o.kind == operand::Name) {
                // A name runs to its zero byte, which is counted in the end. If no zero is found,
                // the end becomes size + 1 and the bounds check further down refuses it.
                std::size_t z = v;
                while (z < size && n[z])
                    ++z;
                it = {v, z + 1, 'z'};
            } else {
                continue;
            }
            // Several operands may share an item, but they must agree on its kind and end, since
            // one offset gets one directive.
            auto found = items_.find(v);
            if (found != items_.end() && (found->second.kind != it.kind || found->second.end != it.end))
                return false;
            items_[v] = it;
        }
    }
    std::size_t cursor = 0;
    if (!b_.full_name.empty() || (b_.flags & header::FlagFullName)) {
        if (size < 2 || n[0] != 0 || b_.full_name.empty())
            return false;
        // The full name sits at the front after a zero byte; with the 2 added, a full name of 5
        // characters keeps items out of offsets 0 to 6.
        cursor = b_.full_name.size() + 2;
    }
    // The map goes through items by offset, so comparing with the previous end is enough to find
    // overlaps. Items that just touch are accepted.
    for (const auto& [off, it] : items_)
        if (off < cursor || it.end > size)
            return false;
        else
            cursor = it.end;
    return true;
}

std::string Disassembler::operand_text(char kind, std::uint64_t raw) {
    const std::uint32_t v = static_cast<std::uint32_t>(raw);
    switch (kind) {
    case operand::Local:
    case operand::MemberLocal: {
        const std::string& name = b_.locals[v].name;
        // A name shared by two locals would be ambiguous, so both are then written by index. The
        // counts must already have been filled by run.
        if (plain_name(name) && local_names_[name] == 1)
            return name;
        return std::to_string(v);
    }
    case operand::Code:
        return "L" + std::to_string(v);
    case operand::Text:
    case operand::Name:
        // The prefix and offset match the labels run gives to .string and .name. With a raw name
        // area there are no such labels, and the bare offset is written.
        return segmented_ ? (kind == operand::Text ? "S" : "N") + std::to_string(v) : std::to_string(v);
    case operand::Function:
        if (opt_.function_name)
            if (auto name = opt_.function_name(static_cast<std::uint16_t>(v)))
                return *name;
        // High byte, then low byte: code 0x0312 is written 3:18.
        return std::to_string(v >> 8) + ":" + std::to_string(v & 0xFF);
    case operand::F32:
        return float_text(v);
    case operand::F64: {
        double d;
        std::memcpy(&d, &raw, 8);
        return real_text(d);
    }
    case operand::I16:
        // The cast brings the sign back: raw 0xFFFF is written -1, not 65535.
        return std::to_string(static_cast<std::int16_t>(v));
    default:
        return std::to_string(v);
    }
}

std::string Disassembler::run(bool segmented) {
    // This has to come before any output, since segmented_ decides how both the name area and the
    // operands are written.
    segmented_ = segmented && segment();
    if (!segmented)
        segment(); // still collects the jump targets
    for (const auto& l : b_.locals)
        ++local_names_[l.name];
    std::string out = ".proc " + b_.name + "\n";
    const std::uint8_t* h = b_.bytes.data();
    auto line = [&](const std::string& s) { out += "    " + s + "\n"; };
    if (b_.version != header::MinVersion)
        line(".version " + std::to_string(b_.version));
    if (h[0])
        line(".byte0 " + std::to_string(h[0]));
    if (b_.flags)
        line(".flags " + std::to_string(b_.flags));
    if (b_.class_flags)
        line(".classflags " + std::to_string(b_.class_flags));
    if (b_.bytes.size() > header::MethodAccess && h[header::MethodAccess])
        line(".access " + std::to_string(h[header::MethodAccess]));
    const std::uint16_t act = bytes::get_u16(h, header::Activations);
    // This value is a marker, not a count, so it must be tested before the numeric form.
    if (act == header::Uncounted)
        line(".uncounted");
    else if (act)
        line(".activations " + std::to_string(act));
    for (const auto& l : b_.locals) {
        std::uint8_t desc[10];
        l.desc.write(desc);
        const std::string name = plain_name(l.name) ? std::string(l.name) : quoted(std::string(l.name));
        const std::string t = type_text(desc);
        // The short directives have no room for a file slot or other flags, so a local with either
        // goes out as .var with its numbers.
        if (l.file_slot == 0 && (l.flags == varflag::Param || l.flags == (varflag::Param | varflag::Optional) ||
                                 l.flags == 0 || l.flags == varflag::Resolve)) {
            const char* d = l.flags == varflag::Param ? ".param"
                            : l.flags == 0            ? ".local"
                            : l.flags == varflag::Resolve ? ".byname"
                                                      : ".optparam";
            line(std::string(d) + " " + name + " " + t);
        } else {
            line(".var " + name + " " + t + " " + std::to_string(l.flags) +
                 (l.file_slot ? " " + std::to_string(l.file_slot) : ""));
        }
    }
    const std::uint8_t* n = b_.names;
    if (segmented_) {
        std::size_t cursor = 0;
        if (b_.flags & header::FlagFullName) {
            line(".fullname " + quoted(b_.full_name));
            cursor = b_.full_name.size() + 2;
        }
        // Writes the bytes that no operand refers to, so that the area keeps its size and later
        // items their offsets. If one item ends at 8 and the next starts at 12, a .bytes B8 line
        // carries the four bytes between.
        auto gap = [&](std::size_t to) {
            if (to > cursor)
                line(".bytes B" + std::to_string(cursor) + " " + hex_bytes(n + cursor, to - cursor));
            cursor = std::max(cursor, to);
        };
        for (const auto& [off, it] : items_) {
            gap(off);
            // The length prefix of a string and the closing zero of a name are left out of the
            // quoted text.
            if (it.kind == 's')
                line(".string S" + std::to_string(off) + " " + quoted(n + off + 2, it.end - off - 2));
            else
                line(".name N" + std::to_string(off) + " " + quoted(n + off, it.end - off - 1));
            cursor = it.end;
        }
        gap(b_.names_size);
    } else if (b_.names_size) {
        line(".bytes B0 " + hex_bytes(n, b_.names_size));
    }
    // A list that is present but empty still gets its directive, because the header word is
    // non-zero and would otherwise be lost.
    if (!b_.class_list.empty() || bytes::get_u16(h, header::ClassList)) {
        std::string s = ".classlist";
        for (std::uint16_t e : b_.class_list)
            s += " " + std::to_string(e);
        line(s);
    }
    std::size_t next_line = 0;
    // Writes the line records that fall on this offset. next_line only moves forward, so the
    // records must be in the order of the code.
    auto lines_at = [&](std::size_t at) {
        while (next_line < b_.lines.size() && b_.lines[next_line].offset == at) {
            const LineRecord& r = b_.lines[next_line++];
            line(".line " + std::to_string(r.line) + (r.unread ? " " + std::to_string(r.unread) : ""));
        }
    };
    Instruction ins;
    for (std::size_t at = 0; at < b_.code_size; at += ins.length) {
        decode_instruction(b_.code, b_.code_size, at, ins);
        if (targets_.count(at))
            out += "L" + std::to_string(at) + ":\n";
        lines_at(at);
        std::string s = opcode_info(ins.op)->mnemonic;
        for (int k = 0; k < ins.count; ++k)
            s += (k ? ", " : " ") + operand_text(ins.operands[k].kind, ins.operands[k].raw);
        line(s);
    }
    // Records placed at the very end of the code have no instruction after them and are written
    // here.
    lines_at(b_.code_size);
    out += ".end\n";
    return out;
}

} // namespace

bool disassemble(const std::uint8_t* data, std::size_t size, std::string& listing, std::string& error,
                 const DisasmOptions& options) {
    BlockError e;
    auto block = VM_pChargeProcedure(data, size, &e);
    if (!block) {
        error = e.text();
        return false;
    }
    // The listing must give back the same bytes; when the readable form of
    // the name area cannot (overlapping or unusual items), it is given raw.
    AsmOptions back;
    // Only the bytes matter for this comparison, so the assembler need not validate the block
    // again.
    back.validate = false;
    // Without a name resolver, function codes stay numeric and can be assembled with no
    // function_code set in the options.
    const DisasmOptions numeric;
    for (bool segmented : {true, false}) {
        std::string check = Disassembler(*block, numeric).run(segmented);
        std::vector<AssembledProcedure> out;
        AsmError ae;
        if (assemble(check, out, ae, back) && out.size() == 1 &&
            out[0].bytes == std::vector<std::uint8_t>(data, data + size)) {
            listing = options.function_name ? Disassembler(*block, options).run(segmented) : check;
            return true;
        }
    }
    // Even on failure the caller receives a listing to read, along with the error, but it must not
    // be taken as one that rebuilds the block.
    listing = Disassembler(*block, options).run(true);
    error = "the block's layout cannot be written as a listing (areas out of the assembler's order)";
    return false;
}

} // namespace qx
