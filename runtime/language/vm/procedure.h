// Compiled procedure blocks: reading a block byte-exact, validating it once at
// load, and the look-ups of its line table. The layout is in
// docs/compiled-code.md.
//
// A loaded block keeps its own copy of the bytes (nothing can change them
// after validation) and native side tables: the locals as native records, the
// line records and the class-description list.
#pragma once

#include "language/registry/kept_call.h"
#include "language/values/value.h"
#include "language/vm/element_table.h"
#include "language/vm/fused_statements.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

class VMCONTEXTE;

namespace header {
constexpr std::size_t Name = 1, NameSize = 31, Version = 32, Locals = 34, Code = 36, Names = 38,
                      Lines = 40, ClassList = 42, ClassFlags = 44, Flags = 45, Activations = 46,
                      MethodAccess = 54;
constexpr std::size_t MinSize = 48;   // the fields the interpreter reads
constexpr std::size_t Size = 56;      // what the assembler writes (method access at 54)
constexpr std::uint8_t MinVersion = 49;
constexpr std::uint8_t FlagFullName = 16, FlagNotFunction = 64;
constexpr std::uint16_t Uncounted = 65535;
} // namespace header

struct LineRecord {
    std::uint16_t offset; // code offset where the line begins
    std::uint16_t unread; // the record's middle word, kept for the disassembler
    std::uint16_t line;
};

struct CodeBlock;

// A procedure that a CALLN of a block found by name, kept while the set of
// procedures stays the same (VM_pProcedureAppelee in vm.h).
struct ResolvedCall {
    std::uint64_t key = 0;    // the calling context's call key; 0: nothing kept
    std::uint32_t object = 0; // its current object
    CodeBlock* block = nullptr;
};

struct CodeBlock {
    CodeBlock() = default;
    CodeBlock(const CodeBlock&) = delete;
    CodeBlock& operator=(const CodeBlock&) = delete;
    // Forgets the procedures found by name (one of them may be this one)
    // and frees the spare copies.
    ~CodeBlock();

    std::vector<std::uint8_t> bytes;
    std::string name;      // the procedure's name (at most 30 characters)
    std::string full_name; // stored when flag 16 is set, else empty
    std::uint8_t version = 0;
    std::uint8_t class_flags = 0;
    std::uint8_t flags = 0;
    // The header's activation count is 65535 (not counted) or 0 at load.
    bool counted = true;
    const std::uint8_t* code = nullptr; // the stored code, as validated
    std::uint16_t code_size = 0;
    // The code as it runs: the stored code with the first opcode of common
    // sequences replaced by fused ones (superinstructions.h); empty for a
    // block made without loading, which runs its stored code.
    std::vector<std::uint8_t> run;
    // The expression statements fused in the run copy.
    FusedStatements statements;
    // The element statements fused in the run copy.
    ElementStatements elements;
    const std::uint8_t* names = nullptr;
    std::uint16_t names_size = 0;
    std::vector<VARIABLEVM> locals; // the records as compiled
    std::uint16_t record_count = 0; // locals.size(), set with them at load
    // Copies of the records (locals.size() each, from new[], owned) that
    // ended activations leave for the next ones, so that a call does not
    // allocate them every time.
    static constexpr std::size_t kSpareCopies = 32;
    VARIABLEVM* spare_copies[kSpareCopies] = {};
    std::size_t spare_count = 0;
    // The copies that exist: the spare ones and those of live activations.
    std::size_t copies = 0;
    // Live activations: each holds a copy of the records (a block without
    // records has none counted); 65535 when the block is not counted.
    std::uint16_t activations() const {
        return counted ? static_cast<std::uint16_t>(copies - spare_count) : header::Uncounted;
    }
    std::vector<LineRecord> lines;
    std::vector<std::uint16_t> class_list; // name-area offsets of class descriptions
    // What its CALLN instructions found, by the index of the record naming
    // the procedure; record_count entries, made at load.
    std::vector<ResolvedCall> resolved_calls;
    // What its CALLF instructions kept of the registry's choices, in the
    // order of their offsets (found by VM_pSiteFonction).
    std::vector<BuiltinSite> builtin_sites;
    // Set at load when an activation needs nothing beyond its arguments (see
    // frames::direct_call in call_frames.h): the version is current and every
    // record is a required parameter or a name resolved on use, other than a
    // class, as compiled (no value). It is then the count of the parameters,
    // otherwise -1.
    std::int32_t direct_arguments = -1;
    // The records of those parameters, in the order of their arguments.
    std::vector<std::uint16_t> direct_parameters;
    bool direct_call() const { return direct_arguments >= 0; }
    // For a block called directly with one parameter: its records as the
    // combined call binds them (frames::reserved_call), the parameter's
    // descriptor that of a 32-bit integer, and where the parameter's value
    // member lies in a copy of the records (bytes from its start).
    std::vector<VARIABLEVM> reserved_records;
    std::uint32_t reserved_value_at = 0;

    const std::uint8_t* run_code() const { return run.empty() ? code : run.data(); }
    std::uint16_t word(std::size_t at) const { return bytes::get_u16(bytes.data(), at); }
    bool not_function() const { return (flags & header::FlagNotFunction) != 0; }
    // The name shown in messages: the full name when stored, else the name.
    const std::string& display_name() const { return full_name.empty() ? name : full_name; }
};

enum class BlockFault {
    none,
    too_small,        // shorter than the header
    area_in_header,   // an area offset points inside the header
    area_outside,     // an area runs past the end of the block
    locals_length,    // the locals table is not a whole number of records
    local_type,       // a local's type code is outside the set
    local_reference,  // a local by reference that is neither a parameter nor resolved by name
    code_empty,
    unknown_opcode,   // an opcode byte outside 0..206
    bad_sub_code,     // a sub-code of METHCTX outside 0..6
    truncated,        // an instruction's operands run past the code
    local_index,      // an operand names a local that the table does not have
    jump_target,      // a code offset outside the code or inside an instruction
    name_offset,      // a name-area operand outside the name area
    falls_off_end,    // the last instruction is neither END nor JMP
    line_table,       // malformed or unordered line table
    class_list,       // malformed class-description list
};

struct BlockError {
    BlockFault fault = BlockFault::none;
    std::size_t offset = 0; // in the block (header and areas) or in the code (instructions)
    std::uint32_t value = 0;
    // A description of the fault in the edition's language (the message
    // layer's English switch), the detail of message 2790.
    std::string text() const;
};

// Validates and loads a block; nullptr with the fault in *error when refused.
std::unique_ptr<CodeBlock> VM_pChargeProcedure(const std::uint8_t* data, std::size_t size,
                                               BlockError* error = nullptr);
// The same, raising 2790 "Code compilé invalide" with the fault on the context.
std::unique_ptr<CodeBlock> VM_pChargeProcedure(VMCONTEXTE* ctx, const std::uint8_t* data, std::size_t size);

// The source line of a code offset; first and last offsets of that line (either may be null).
int VM_nLigneDeOffset(const CodeBlock* block, std::uint16_t offset, std::uint16_t* first,
                      std::uint16_t* last);
// The code offset at which line record n (1-based) begins; 0 without a line table.
std::uint16_t VM_nLigneEnregistrement(const CodeBlock* block, int n);

} // namespace qx
