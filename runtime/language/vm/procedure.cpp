/*
 * Turns the bytes of a compiled procedure into a CodeBlock, or refuses them with a fault, and maps
 * code offsets to source lines. A Validator finds the areas from the header, copies the bytes,
 * then checks locals, code, line table and class list in that order; only a block that passes gets
 * its direct-call plan and fused code. The first fault stops the load and comes back in a
 * BlockError. Loading a block and destroying one both signal that procedures found by name may
 * have changed. The line look-ups rely on the record order that validation enforces.
 */
#include "language/vm/procedure.h"

#include "foundation/messages.h"

#include "language/vm/errors.h"
#include "language/vm/opcodes.h"
#include "language/vm/superinstructions.h"
#include "language/vm/vm.h"

#include <cstdio>

namespace qx {

namespace {

// A start of 0 means the optional area is absent. No present area can have it, since offsets below
// header::MinSize are refused; a present but empty area has a nonzero start and size 0.
struct Area {
    std::size_t start = 0; // first byte after the u16 prefix
    std::size_t size = 0;
};

// Borrows the data and the error, so both must outlive it. Checks read the caller's bytes, while
// the pointers stored in the block lead into the block's own copy.
class Validator {
public:
    Validator(const std::uint8_t* data, std::size_t size, BlockError& error)
        : d_(data), size_(size), e_(error) {}

    bool run(CodeBlock& b);

private:
    // Returns false in all cases, so that a check can record its fault and leave in one statement.
    bool fail(BlockFault f, std::size_t offset, std::uint32_t value = 0) {
        e_ = {f, offset, value};
        return false;
    }
    // An area given by a header offset: a u16 length at the offset, then the bytes.
    bool area(std::size_t field, bool optional, Area& out, bool length_counts_prefix = false);
    bool read_locals(CodeBlock& b, const Area& a);
    bool check_code(const CodeBlock& b);
    bool read_lines(CodeBlock& b);
    bool read_class_list(CodeBlock& b);

    const std::uint8_t* d_;
    std::size_t size_;
    BlockError& e_;
};

// With length_counts_prefix the stored length includes its own two bytes: at offset 100, a length
// word of 14 gives start 102 and size 12. Reading the header field needs no bounds test here
// because run has already refused blocks shorter than the header.
bool Validator::area(std::size_t field, bool optional, Area& out, bool length_counts_prefix) {
    const std::uint16_t off = bytes::get_u16(d_, field);
    out = {};
    if (off == 0 && optional)
        return true;
    if (off < header::MinSize)
        return fail(BlockFault::area_in_header, field, off);
    // The length word itself must lie inside the block before it is read; the area's end is tested
    // once the length is known.
    if (std::size_t(off) + 2 > size_)
        return fail(BlockFault::area_outside, field, off);
    std::size_t length = bytes::get_u16(d_, off);
    if (length_counts_prefix) {
        // A length below 2 could not cover its own prefix, and the subtraction would wrap to a
        // huge size.
        if (length < 2)
            return fail(BlockFault::area_outside, field, off);
        length -= 2;
    }
    if (std::size_t(off) + 2 + length > size_)
        return fail(BlockFault::area_outside, field, off);
    out = {std::size_t(off) + 2, length};
    return true;
}

bool Validator::read_locals(CodeBlock& b, const Area& a) {
    // The fault is placed at the length prefix, two bytes before the first record.
    if (a.size % kVariableRecordSize)
        return fail(BlockFault::locals_length, a.start - 2, static_cast<std::uint32_t>(a.size));
    for (std::size_t at = a.start; at < a.start + a.size; at += kVariableRecordSize) {
        VARIABLEVM v = VARIABLEVM::read(d_ + at);
        if (v.desc.base() > type::DynArray)
            return fail(BlockFault::local_type, at + 34, v.desc.type);
        // A local by reference is bound to what it designates (a parameter,
        // a name): storage of its own would hold an address the code writes.
        if (v.desc.by_ref() && !(v.flags & (varflag::Param | varflag::Resolve)))
            return fail(BlockFault::local_reference, at + 34, v.desc.type);
        b.locals.push_back(v);
    }
    return true;
}

// Works in two passes because a jump may lead forward: the first decodes from offset 0 and marks
// where instructions start, the second checks operands against those marks. Needs b.locals and the
// names area already set.
bool Validator::check_code(const CodeBlock& b) {
    const std::uint8_t* code = b.code;
    const std::size_t n = b.code_size;
    if (n == 0)
        return fail(BlockFault::code_empty, header::Code);
    std::vector<bool> starts(n, false);
    std::uint8_t last = 0;
    Instruction ins;
    for (std::size_t at = 0; at < n; at += ins.length) {
        switch (decode_instruction(code, n, at, ins)) {
        case DecodeStatus::ok:
            break;
        case DecodeStatus::unknown_opcode:
            return fail(BlockFault::unknown_opcode, at, code[at]);
        case DecodeStatus::bad_sub_code:
            // The opcode may be the last byte of the code, in which case there is no sub-code to
            // report.
            return fail(BlockFault::bad_sub_code, at, at + 1 < n ? code[at + 1] : 0);
        case DecodeStatus::truncated:
            return fail(BlockFault::truncated, at, code[at]);
        }
        starts[at] = true;
        last = ins.op;
    }
    // Any other final instruction would let execution run on past the code area.
    if (last != op_byte(Op::END) && last != op_byte(Op::JMP))
        return fail(BlockFault::falls_off_end, n - 1, last);
    for (std::size_t at = 0; at < n; at += ins.length) {
        // The status can be ignored: the first pass decoded the same bytes at the same offsets
        // with success.
        decode_instruction(code, n, at, ins);
        for (int k = 0; k < ins.count; ++k) {
            const DecodedOperand& o = ins.operands[k];
            const std::uint32_t v = static_cast<std::uint32_t>(o.raw);
            switch (o.kind) {
            case operand::Local:
                if (static_cast<std::int16_t>(v) < 0 || v >= b.locals.size())
                    return fail(BlockFault::local_index, at, v);
                break;
            case operand::MemberLocal:
                if (v >= b.locals.size())
                    return fail(BlockFault::local_index, at, v);
                break;
            case operand::Code:
                // The range test comes first, as it guards the index into starts. If a 3-byte
                // instruction begins at 10, a jump to 11 is refused while 13 is accepted, provided
                // an instruction begins there.
                if (v >= n || !starts[v])
                    return fail(BlockFault::jump_target, at, v);
                break;
            case operand::Text:
                // A text is a u16 length followed by its bytes. The first test makes the length
                // word readable, the second keeps the whole text in the area.
                if (std::size_t(v) + 2 > b.names_size ||
                    std::size_t(v) + 2 + bytes::get_u16(b.names, v) > b.names_size)
                    return fail(BlockFault::name_offset, at, v);
                break;
            case operand::Name: {
                // A name has no length, so its terminating zero must be found inside the area. An
                // offset already outside skips the loop and fails the same test.
                std::size_t z = v;
                while (z < b.names_size && b.names[z])
                    ++z;
                if (z >= b.names_size)
                    return fail(BlockFault::name_offset, at, v);
                break;
            }
            default:
                break;
            }
        }
    }
    return true;
}

bool Validator::read_lines(CodeBlock& b) {
    Area a;
    if (!area(header::Lines, true, a, true))
        return false;
    if (!a.start)
        return true;
    // A record is three u16 words. The reported value adds back the 2 that area took off, giving
    // the length as stored.
    if (a.size % 6)
        return fail(BlockFault::line_table, a.start - 2, static_cast<std::uint32_t>(a.size + 2));
    for (std::size_t at = a.start; at < a.start + a.size; at += 6) {
        LineRecord r{bytes::get_u16(d_, at), bytes::get_u16(d_, at + 2), bytes::get_u16(d_, at + 4)};
        // Offsets may repeat but not decrease, which the binary search of VM_nLigneDeOffset
        // depends on. An offset equal to the code size is accepted.
        if (r.offset > b.code_size || (!b.lines.empty() && r.offset < b.lines.back().offset))
            return fail(BlockFault::line_table, at, r.offset);
        b.lines.push_back(r);
    }
    return true;
}

bool Validator::read_class_list(CodeBlock& b) {
    Area a;
    if (!area(header::ClassList, true, a, true))
        return false;
    if (!a.start)
        return true;
    if (a.size % 2)
        return fail(BlockFault::class_list, a.start - 2, static_cast<std::uint32_t>(a.size + 2));
    for (std::size_t at = a.start; at < a.start + a.size; at += 2) {
        std::uint16_t e = bytes::get_u16(d_, at);
        if (e >= b.names_size)
            return fail(BlockFault::class_list, at, e);
        b.class_list.push_back(e);
    }
    return true;
}

// Fills the block step by step, so after a false return it is only partly set and must be dropped.
// The locals come before the code, whose operands index them, and the code and names sizes before
// the tables checked against them.
bool Validator::run(CodeBlock& b) {
    if (size_ < header::MinSize)
        return fail(BlockFault::too_small, 0, static_cast<std::uint32_t>(size_));
    // Keeps every offset and area size within 16 bits, so the casts to uint16_t below lose
    // nothing.
    if (size_ > 65535)
        return fail(BlockFault::area_outside, 0, static_cast<std::uint32_t>(size_));
    Area locals, code, names;
    if (!area(header::Locals, true, locals) || !area(header::Code, false, code) ||
        !area(header::Names, false, names))
        return false;
    // The code and names pointers set below lead into this copy, so bytes must not be resized or
    // reassigned afterwards.
    b.bytes.assign(d_, d_ + size_);
    const std::uint8_t* base = b.bytes.data();
    char name[header::NameSize + 1] = {};
    // Copies at most 30 characters and stops at a zero byte; the zeroed buffer supplies the
    // terminator.
    for (std::size_t i = 0; i < header::NameSize - 1 && base[header::Name + i]; ++i)
        name[i] = static_cast<char>(base[header::Name + i]);
    b.name = name;
    b.version = base[header::Version];
    b.class_flags = base[header::ClassFlags];
    b.flags = base[header::Flags];
    b.counted = bytes::get_u16(base, header::Activations) != header::Uncounted;
    b.code = base + code.start;
    b.code_size = static_cast<std::uint16_t>(code.size);
    b.names = base + names.start;
    b.names_size = static_cast<std::uint16_t>(names.size);
    if (locals.start && !read_locals(b, locals))
        return false;
    if (!check_code(b) || !read_lines(b) || !read_class_list(b))
        return false;
    if (b.flags & header::FlagFullName) {
        std::string full;
        // The full name begins at byte 1 of the names area and ends at a zero or at the area's
        // end.
        for (std::size_t i = 1; i < b.names_size && b.names[i]; ++i)
            full.push_back(static_cast<char>(b.names[i]));
        b.full_name = full;
    }
    return true;
}

// The French and English descriptions of a fault.
struct FaultTexts {
    const char* french;
    const char* english;
};

// The accented letters are octal escapes of single-byte characters. An octal escape ends after
// three digits, so a following letter such as the f in "r\351f" stays text, where a hexadecimal
// escape would absorb it.
FaultTexts fault_text(BlockFault f) {
    switch (f) {
    case BlockFault::none: return {"aucune erreur", "no fault"};
    case BlockFault::too_small: return {"bloc plus court que son en-t\352te", "block shorter than its header"};
    case BlockFault::area_in_header: return {"zone plac\351e dans l'en-t\352te", "area placed inside the header"};
    case BlockFault::area_outside: return {"zone hors du bloc", "area outside the block"};
    case BlockFault::locals_length: return {"table des variables locales mal form\351e", "malformed table of locals"};
    case BlockFault::local_type: return {"type de variable locale inconnu", "unknown type of a local"};
    case BlockFault::local_reference:
        return {"variable locale par r\351f\351rence sans param\350tre ni nom",
                "local by reference that is neither a parameter nor named"};
    case BlockFault::code_empty: return {"code vide", "empty code"};
    case BlockFault::unknown_opcode: return {"instruction inconnue", "unknown instruction"};
    case BlockFault::bad_sub_code: return {"sous-code inconnu", "unknown sub-code"};
    case BlockFault::truncated: return {"instruction tronqu\351e", "truncated instruction"};
    case BlockFault::local_index: return {"indice de variable locale hors de la table", "local index outside the table"};
    case BlockFault::jump_target: return {"saut hors du code", "jump outside the code"};
    case BlockFault::name_offset: return {"nom hors de la zone des noms", "name outside the name area"};
    case BlockFault::falls_off_end: return {"le code ne se termine pas", "the code does not end"};
    case BlockFault::line_table: return {"table des lignes mal form\351e", "malformed line table"};
    case BlockFault::class_list: return {"liste des classes mal form\351e", "malformed class list"};
    }
    return {"?", "?"};
}

} // namespace

// An opcode 250 at code offset 12 gives "unknown instruction (position 12, value 250)". Text
// longer than the buffer would be cut, not overrun it.
std::string BlockError::text() const {
    char buf[160];
    const FaultTexts t = fault_text(fault);
    if (MSG_bAnglais())
        std::snprintf(buf, sizeof buf, "%s (position %zu, value %u)", t.english, offset, static_cast<unsigned>(value));
    else
        std::snprintf(buf, sizeof buf, "%s (position %zu, valeur %u)", t.french, offset, static_cast<unsigned>(value));
    return buf;
}

namespace {

// Whether a call can bind the block's activations with nothing but their
// arguments: no storage of their own, no optional parameter, no class to
// find. Such a block's calls by name take the direct path.
void plan_direct_call(CodeBlock& b) {
    // Set first so that each early return below leaves the block without a direct call.
    b.direct_arguments = -1;
    b.direct_parameters.clear();
    if (b.version < header::MinVersion)
        return;
    std::vector<std::uint16_t> parameters;
    for (std::size_t i = 0; i < b.locals.size(); ++i) {
        const VARIABLEVM& v = b.locals[i];
        if (v.value)
            return;
        // Tested before Param: a record resolved by name takes no argument, even if it also
        // carries the Param flag.
        if (v.flags & varflag::Resolve) {
            if (v.desc.base() == type::ClassRef)
                return;
        } else if (!(v.flags & varflag::Param) || (v.flags & varflag::Optional)) {
            return;
        } else {
            parameters.push_back(static_cast<std::uint16_t>(i));
        }
    }
    // Records that are parameter, resolved name, parameter give a count of 2 and the indices 0 and
    // 2. A block without records gives 0, which still counts as a direct call. The count is taken
    // before the vector is moved.
    b.direct_arguments = static_cast<std::int32_t>(parameters.size());
    b.direct_parameters = std::move(parameters);
    b.reserved_records.clear();
    if (b.direct_arguments == 1) {
        const std::uint16_t p = b.direct_parameters[0];
        b.reserved_records = b.locals;
        // Resetting the whole descriptor first drops whatever else the compiled one held, leaving
        // a plain 32-bit integer.
        b.reserved_records[p].desc = TypeDescriptor{};
        b.reserved_records[p].desc.type = type::I32;
        // Counts in native records, not stored ones: for parameter index 2, two whole VARIABLEVM
        // are skipped, then the members before value.
        b.reserved_value_at = static_cast<std::uint32_t>(p * sizeof(VARIABLEVM) + offsetof(VARIABLEVM, value));
    }
}

} // namespace

std::unique_ptr<CodeBlock> VM_pChargeProcedure(const std::uint8_t* data, std::size_t size, BlockError* error) {
    BlockError local;
    BlockError& e = error ? *error : local;
    e = {};
    // Null data is thus refused as too small before a byte is read.
    if (!data)
        size = 0;
    auto b = std::make_unique<CodeBlock>();
    Validator v(data, size, e);
    if (!v.run(*b))
        return nullptr;
    // The count fits 16 bits because the whole block does. Each record gets an empty resolved
    // call, so a CALLN can index by the record that names its procedure.
    b->record_count = static_cast<std::uint16_t>(b->locals.size());
    b->resolved_calls.resize(b->record_count);
    plan_direct_call(*b);
    fuse_instructions(*b);
    // A new block may be what a name finds from now on.
    VM_vProceduresChangees();
    return b;
}

// Only the spare copies are owned here. The change is signalled because other blocks may keep a
// plain pointer to this one in their resolved calls. A block refused at load passes through here
// too.
CodeBlock::~CodeBlock() {
    for (std::size_t i = 0; i < spare_count; ++i)
        delete[] spare_copies[i];
    VM_vProceduresChangees();
}

std::unique_ptr<CodeBlock> VM_pChargeProcedure(VMCONTEXTE* ctx, const std::uint8_t* data, std::size_t size) {
    BlockError e;
    auto b = VM_pChargeProcedure(data, size, &e);
    if (!b)
        ERR_nSignale(ctx, msg::CodeInvalide, e.text().c_str(), nullptr);
    return b;
}

int VM_nLigneDeOffset(const CodeBlock* block, std::uint16_t offset, std::uint16_t* first, std::uint16_t* last) {
    std::uint16_t f = 0, l = 65535;
    int line = 0;
    if (block && !block->lines.empty()) {
        const auto& r = block->lines;
        const std::size_t count = r.size();
        // The last record has no successor to bound it, so its range runs to 65535. Past this
        // test, offset lies below the last record and r[low + 1] exists.
        if (offset >= r[count - 1].offset || count == 1) {
            f = r[count - 1].offset;
            line = r[count - 1].line;
            if (offset < f) // a single record after the offset still gives its line
                l = 65535;
        } else {
            std::size_t low = 0, high = count - 2;
            while (low < high) {
                // Rounds up so that low = mid always advances; rounding down could loop forever on
                // two candidates. With records at 0, 10 and 20 and offset 12, mid is 1 and the
                // range becomes 10 to 19. Among equal offsets the later record wins.
                std::size_t mid = (low + high) / 2 + 1;
                if (r[mid].offset <= offset)
                    low = mid;
                else
                    high = mid - 1;
            }
            f = r[low].offset;
            l = static_cast<std::uint16_t>(r[low + 1].offset - 1);
            line = r[low].line;
        }
    }
    if (first)
        *first = f;
    if (last)
        *last = l;
    return line;
}

std::uint16_t VM_nLigneEnregistrement(const CodeBlock* block, int n) {
    if (!block || block->lines.empty())
        return 0;
    // Out-of-range numbers are clamped: with three records, 0 or a negative n gives the first and
    // 9 gives the third. Testing n before the conversion keeps a negative from becoming a huge
    // index.
    std::size_t i = n < 1 ? 0 : std::size_t(n - 1);
    if (i >= block->lines.size())
        i = block->lines.size() - 1;
    return block->lines[i].offset;
}

} // namespace qx
