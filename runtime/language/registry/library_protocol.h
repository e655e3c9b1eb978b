// What passes between the runtime-library registry and a library of language
// functions: the command entry, the library's slot in the registry, its three
// name tables (functions with their syntaxes, constants, predefined
// variables) and the id-to-text list of a handler's error.
//
// These are in-memory records: they keep the fields, order and meaning of the
// protocol with native types and pointers. A library in another shared object
// is built against this header.
#pragma once

#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// ---- Command entry ------------------------------------------------------------

// answer = entry(command, second argument, third argument). The second
// argument carries an integer or, for some commands, a pointer.
using LibraryCommand = std::uintptr_t (*)(std::int16_t command, std::uintptr_t value, void* block);

namespace libcmd {
constexpr std::int16_t Open = 1, Close = 2, Describe = 3, ModuleTable = 7, Variable = 8,
                       FreeErrorTexts = 9, Version = 10, BindVariables = 11, Broadcast = 12,
                       CheckType = 13, ConvertArgument = 14, MessageText = 17;
constexpr std::uint32_t kVersion = 5;
} // namespace libcmd

// Library numbers of the libraries built into the runtime or loaded with it.
namespace libnum {
constexpr std::uint16_t Standard = 1, Database = 2, Window = 3, Sql = 4;
constexpr std::uint16_t kSlotsAtStart = 20, kHighest = 20;
} // namespace libnum

// ---- Syntaxes -------------------------------------------------------------------

// A value rule of a parameter. The bounds are read as 32-bit integers for
// parameters converted to integers and as reals for those converted to reals.
struct REGLEVALEUR {
    std::uint8_t kind; // rule:: below
    union Bound {
        std::int32_t integer;
        double real;
    } minimum, maximum;
};
namespace rule {
constexpr std::uint8_t Equal = 0, Between = 1, None = 2, AtLeast = 3, NotEmpty = 4;
}

struct PARAMSYNTAXE {
    std::uint16_t type;       // parameter type (low byte used when matching)
    const REGLEVALEUR* rule;  // null: no rule
};

// One syntax of a function: bits 0-6 of `count` the number of parameters (at
// most 10), bit 7 "further arguments may follow".
struct SYNTAXE {
    std::uint8_t count;
    std::uint8_t result; // result kind (kind:: of call_frame.h, 0 = none, at most 12)
    PARAMSYNTAXE params[10];
};
constexpr std::uint8_t kMoreArguments = 0x80;
constexpr int kMaxParameters = 10;

// Parameter types.
namespace ptype {
constexpr std::uint16_t Any = 0, Extension1 = 1, Number = 2, Real = 3, Integer = 4, RealOnly = 5,
                        Number6 = 6, Currency = 7, Text = 8, Long = 9, Block = 10, AnyText = 11,
                        AnyLong = 12, AnyReal = 13, Record = 14, Handle15 = 15, Handle16 = 16,
                        File = 17, BlockRaw = 18, AnyCurrency = 19, FirstExtension = 20;
}

using LibraryHandler = win::BOOL (*)(CADREAPPEL* frame);

// A function record.
struct ENTREENOMS {
    std::uint8_t syntax_count;
    const SYNTAXE* syntaxes;
    const char* french;
    const char* english;
    LibraryHandler handler;
    std::uint16_t init_library; // library to initialise before the call, 0 = none
};

// A constant record: type 3 (16-bit integer), 5 (32-bit integer), 9 (real:
// `address` points to it), 12 (text: `address` points to it) or 23 (the
// ignore marker).
struct CONSTANTE {
    const char* french;
    const char* english;
    std::uint8_t type;
    std::int32_t value;
    const void* address;
};

// The part of a predefined variable's record that command 8 copies.
struct DESCRVARIABLE {
    void* storage;        // set by the library (command 11)
    std::uint8_t type;    // type code of the value
    std::uint16_t size;   // bytes
    std::uint32_t count;  // elements: 1 for a simple variable
};

struct VARIABLEPRED {
    const char* french;
    const char* english;
    DESCRVARIABLE d;
};

// Command 8's block: {library context, the record to fill}.
struct DEMANDEVARIABLE {
    void* context;
    DESCRVARIABLE* out;
};

// ---- The slot ---------------------------------------------------------------------

// A table descriptor: the library gives the count and the records; the
// registry makes the folded name copies and sets the record size.
struct TABLEDESC {
    std::uint16_t count;
    const void* records;
    std::uint32_t names_size;
    char* names;
    std::uint16_t record_size;
};

namespace slotflag {
constexpr std::uint16_t Initialised = 0x1, LoadAtStart = 0x4;
}

// One library's slot in the registry, indexed by library number.
struct LIBRAIRIE {
    void* context;        // written by the library in command 1
    TABLEDESC functions;  // records: ENTREENOMS
    TABLEDESC constants;  // records: CONSTANTE
    TABLEDESC variables;  // records: VARIABLEPRED
    std::uint16_t number;
    char trace_file[20];
    std::uint8_t trace_flag;
    win::HMODULE module;  // non-zero = loaded (the runtime's own for built-in libraries)
    LibraryCommand entry;
    char file[261];
    std::int16_t first_extension, last_extension;
    std::uint16_t conversion_argument; // command 14: argument number
    std::uint16_t conversion_type;     // command 14: parameter type
    win::HMODULE runtime;
    std::uint16_t data_tag;
    std::uint16_t flags;
};

// ---- A handler's error texts --------------------------------------------------------

struct TEXTEID {
    std::uint16_t id;
    char* text;
};
// Left in the frame's reserved part by a handler that describes its error;
// the library frees it on command 9.
struct LISTETEXTES {
    std::uint16_t count;
    TEXTEID* records;
};

// ---- The runtime's own command entry ---------------------------------------------------

// Command 17's block: a message text of the runtime.
struct DEMANDEMESSAGE {
    std::uint16_t id;
    std::uint16_t language; // 1 = English (the id + 10000 is loaded)
    std::uint16_t size;
    char* buffer;
    std::uint16_t found;
};

} // namespace qx
