/*
 * Turns the runtime's opcode table and its libraries' function tables into two Markdown pages,
 * returned as UTF-8 strings. Small helpers translate type and kind codes into words, and
 * `syntaxes` joins those words into the signatures of one function. The two public functions each
 * walk a table in its own order and append a row at a time. Nothing is written to disk here, and
 * no state is kept between calls. The caller compares the result byte for byte with a stored page,
 * so a change of wording, spacing or row order here makes that comparison fail until the page is
 * written again.
 */
#include "reference_docs.h"

#include "functions/builtin_names.h"
#include "functions/direct_forms.h"
#include "language/vm/opcodes.h"
#include "language/vm/ops.h"
#include "layer/codepage.h"

#include <algorithm>
#include <iterator>

namespace qx::docs {

namespace {

// Both pages insert this right after their introduction, because "those tables" refers to the
// tables named in the paragraph before it.
const char kRegenerate[] =
    "This page is made from those tables by the test program `test_docs`, which\n"
    "fails when they differ: `QX_UPDATE_DOCS=1 build/default/bin/test_docs` writes\n"
    "it again.\n";

// An operand kind as docs/assembler.md names it.
const char* operand_name(char kind) {
    switch (kind) {
    case operand::Local: return "local";
    case operand::MemberLocal: return "member";
    case operand::U16: return "u16";
    case operand::I16: return "i16";
    case operand::U8: return "u8";
    case operand::U32: return "u32";
    case operand::F32: return "r4";
    case operand::F64: return "r8";
    case operand::Code: return "label";
    case operand::Text: return "text";
    case operand::Name: return "name";
    case operand::Function: return "function";
    case operand::MethodContext: return "sub-code";
    // A kind without a word of its own still yields a visible mark, so the row keeps its full
    // number of operands.
    default: return "?";
    }
}

// Searches the list of unbuilt opcodes by number. The answer adds a mark to the opcode's row and
// does not remove the row.
bool not_built(std::uint8_t number) {
    return std::any_of(std::begin(kOpcodesNotBuilt), std::end(kOpcodesNotBuilt),
                       [&](Op op) { return op_byte(op) == number; });
}

// The rule is looked at before the type: a Number parameter under an Equal rule prints as the
// literal `0`, not as "number". That test compares the whole type, so a type with bits set above
// the low byte goes on to the switch.
const char* parameter_name(const PARAMSYNTAXE& p) {
    if (p.rule && p.rule->kind == rule::Equal && p.type == ptype::Number)
        return "0";
    // Only the low byte chooses the word. Several types share one on purpose of the page: Long and
    // AnyLong both read "long".
    switch (p.type & 0xFF) {
    case ptype::Any: return "any";
    case ptype::Number:
    case ptype::Number6: return "number";
    case ptype::Real: return "number (as a real)";
    case ptype::Integer: return "integer";
    case ptype::RealOnly: return "real";
    case ptype::Currency:
    case ptype::AnyCurrency: return "currency";
    case ptype::Text: return "text";
    case ptype::Long:
    case ptype::AnyLong: return "long";
    case ptype::Block:
    case ptype::BlockRaw: return "binary";
    case ptype::AnyText: return "any (as a text)";
    case ptype::AnyReal: return "any (as a real)";
    case ptype::Record: return "composite variable";
    case ptype::Handle15:
    case ptype::Handle16: return "handle";
    case ptype::File: return "file";
    default: return "library type";
    }
}

// A result kind not listed here reads "any", so a new kind needs a case of its own to be told
// apart on the page.
const char* result_name(std::uint8_t result) {
    switch (result) {
    case kind::None: return "nothing";
    case kind::Short: return "integer";
    case kind::Long: return "long";
    case kind::Boolean: return "boolean";
    case kind::Real: return "real";
    case kind::Handle: return "handle";
    case kind::Text: return "text";
    case kind::Value: return "binary";
    case kind::Currency: return "currency";
    case kind::Object: return "object";
    default: return "any";
    }
}

// Gives the signatures of one function in table order, separated by "; ". A function with no
// syntaxes gives an empty string.
std::string syntaxes(const ENTREENOMS& f) {
    std::string out;
    for (std::uint8_t i = 0; i < f.syntax_count; ++i) {
        const SYNTAXE& s = f.syntaxes[i];
        std::string args;
        // The count also carries the `kMoreArguments` flag, which must be masked off before it can
        // bound the loop over the parameters.
        const int n = s.count & ~kMoreArguments;
        for (int k = 0; k < n; ++k)
            args += std::string(k ? ", " : "") + parameter_name(s.params[k]);
        // With the flag set, two parameters read `(text, number, ...)` and none at all reads
        // `(...)`, without a leading comma.
        if (s.count & kMoreArguments)
            args += n ? ", ..." : "...";
        // The direct form is asked for by syntax index, so one function can have marked and
        // unmarked syntaxes side by side.
        out += std::string(i ? "; " : "") + "(" + args + ") → " + result_name(s.result) +
               (has_direct_form(&f, i) ? " [direct]" : "");
    }
    return out;
}

} // namespace

std::string opcodes_markdown() {
    std::string md = "# Opcodes\n\n"
                     "One line per opcode of the compiled code, from the one opcode table\n"
                     "(`runtime/language/vm/opcodes.h`) that the interpreter, the block validator,\n"
                     "the assembler and the disassembler read.\n\n";
    md += kRegenerate;
    md += "\n"
          "Operands follow the opcode byte in the code, in order (docs/compiled-code.md;\n"
          "their listing syntax is in docs/assembler.md). The stack effect reads\n"
          "`before -- after`, the top on the right: `v` any value, `ref` a reference,\n"
          "`i16` `i32` `r4` `r8` `str` values of those types, `bool` a 16-bit 0 or 1,\n"
          "`args` the count top cells. Opcodes marked *not built* raise error 2791 in\n"
          "this version.\n\n"
          "| # | mnemonic | operands | stack | what it does |\n"
          "|---|---|---|---|---|\n";
    // The counter is an int, narrowed only for the lookup: a byte would wrap before reaching a
    // count of 256. The entry is dereferenced unchecked, so each number below `kOpcodeCount` must
    // have one.
    for (int i = 0; i < kOpcodeCount; ++i) {
        const OpcodeInfo& op = *opcode_info(static_cast<std::uint8_t>(i));
        std::string operands;
        // The operands are a zero-terminated string with one character per operand. An empty
        // string leaves the cell blank, as in the row of `END`.
        for (const char* k = op.operands; *k; ++k)
            operands += std::string(k == op.operands ? "" : ", ") + operand_name(*k);
        md += "| " + std::to_string(op.number) + " | `" + op.mnemonic + "` | " + operands + " | `" + op.stack +
              "` | " + (not_built(op.number) ? "*not built*: " : "") + op.effect + " |\n";
    }
    return md;
}

std::string functions_markdown() {
    std::string md = "# Built-in functions\n\n"
                     "The functions of the libraries built into the runtime that work in this\n"
                     "version, from the libraries' name tables (`runtime/functions/*_names.cpp`,\n"
                     "`runtime/data/sql_names.cpp`).\n\n";
    md += kRegenerate;
    md += "\n"
          "A function is called by its French or its English name (in upper or lower\n"
          "case, with or without accents); its code is `LIBRARY:ROW`, the operand of\n"
          "`CALLF` (docs/assembler.md). Each syntax reads `(arguments) → result`; `...`\n"
          "takes further arguments. The other names of the tables are known, and raise\n"
          "error 2791 (not available in this version) or an error of their own.\n\n"
          "A syntax marked [direct] has a direct form: called with texts (values or\n"
          "text variables by reference), integers or reals that its parameters take\n"
          "as they are, it runs without a call frame (docs/performance.md,\n"
          "\"Built-in calls\").\n";
    for (const BuiltinLibrary& lib : builtin_libraries()) {
        const LibraryTables& t = *lib.tables;
        // Rows are gathered before the heading is written, because the text under the heading
        // depends on whether there are any.
        std::string rows;
        int absent = 0;
        for (std::uint16_t i = 0; i < t.function_count; ++i) {
            const ENTREENOMS& f = t.functions[i];
            // A function that does not work is counted and skipped, but the index still advances,
            // so the codes of the functions after it do not shift.
            if (!builtin_function_works(f)) {
                ++absent;
                continue;
            }
            // Row numbers start at 1 while the table starts at 0: index 12 of library 1 is printed
            // as `1:13`. The names are stored in code page 1252 and converted for the page, so é
            // goes from the byte E9 to C3 A9.
            rows += "| " + std::to_string(lib.number) + ":" + std::to_string(i + 1) + " | " +
                    win::cp1252_to_utf8(f.french) + " | " + win::cp1252_to_utf8(f.english) + " | " + syntaxes(f) +
                    " |\n";
        }
        md += "\n## The " + std::string(lib.name) + " library (library " + std::to_string(lib.number) + ")\n\n";
        if (rows.empty()) {
            md += "None of its " + std::to_string(absent) + " functions works yet.\n";
            continue;
        }
        md += "| code | French | English | syntaxes |\n|---|---|---|---|\n" + rows;
        md += "\n" + std::to_string(absent) + " more functions are named but do not work in this version.\n";
    }
    return md;
}

} // namespace qx::docs
