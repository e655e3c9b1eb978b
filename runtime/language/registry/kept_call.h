// What a call of a built-in function keeps from one run of its instruction to
// the next: the function record and the syntax the registry chose for the
// argument types it was given, used again while the registry stays the same
// and the arguments come with the same types (library_registry.h,
// QRINTERF_bChoixSyntaxe and QRINTERF_vAppelleAvecChoix).
#pragma once

#include <cstdint>

namespace qx {

struct ENTREENOMS;
struct CELLULEVM;
struct LIBRAIRIE;

// An argument of a direct form: a text, its bytes where they lie (never
// written) and its length; an integer, as `number` and as `real`; or an
// 8-byte real, as `real`.
struct DirectArgument {
    const char* text;
    std::uint32_t length;
    std::int32_t number;
    double real;
};
constexpr int kDirectArguments = 3;
// The direct form of a built-in function: what its handler gives for the
// kept syntax, written into a result cell (the context's, or the stack cell
// of the first argument when a RESULT follows the call) as the end of a call
// writes it, from the arguments as they stand on the stack (their texts and
// numbers, never their cells) and the capacity C of the result buffer the
// handler would have been given. It answers false, having changed nothing
// (the cell included), when it cannot (no memory for the result) or when the
// handler would raise an error, and the call then goes through a frame
// (which raises it).
using DirectForm = bool (*)(CELLULEVM& result, const DirectArgument* args, std::uint32_t capacity);
// A direct form, and whether its text result may be longer than its first
// argument (the result buffer's capacity is then always looked for).
struct DirectChoice {
    DirectForm form = nullptr;
    bool longer = false;
};

// The registry's choice for a function and the frame types of its arguments.
struct KeptSyntax {
    std::uint64_t generation = 0; // the registry's generation when chosen; 0: nothing kept
    LIBRAIRIE* slot = nullptr;    // the library's slot then
    const ENTREENOMS* record = nullptr;
    const void* records = nullptr; // the slot's records then, the record among them
    std::uint8_t syntax = 0;
    // What the matching of the syntaxes tried before it left in the frame's
    // failed-argument field.
    std::int32_t failed_argument = -1;
    // An argument is converted by its parameter or checked by a value rule.
    bool converts = false;
    // The handler's direct form for the syntax and the argument types, when
    // it has one, and whether its result may be longer than its first
    // argument.
    DirectForm direct = nullptr;
    bool direct_longer = false;
};

// A CALLF instruction of a block and what it kept: the code, the count and
// the frame type of each argument it was chosen for.
constexpr int kKeptArguments = 8;
struct BuiltinSite {
    std::uint16_t offset = 0; // of the instruction in the block's code
    std::uint16_t code = 0;
    std::uint8_t count = 0;
    std::uint8_t types[kKeptArguments] = {};
    // A RESULT follows the instruction in the block's code.
    bool takes_result = false;
    KeptSyntax choice;
};

} // namespace qx
