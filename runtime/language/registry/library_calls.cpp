// Calls of built-in functions by their 16-bit code: the library made ready,
// the syntax that fits the arguments, the arguments converted in place and
// checked against their value rules, the handler's result turned into the
// result slot, and every failure raised as a language error naming the
// function. Also the check of a library's syntaxes when it registers.

#include "foundation/archive_file.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/messages.h"
#include "language/pending.h"
#include "windows/process_runs.h"
#include "language/registry/library_indexes.h"
#include "language/values/dynstring.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

using win::arena::ptr_of;
using win::arena::slot_of;

// Every argument's storage holds at least this many bytes (or its length
// when longer), so that a conversion in place has room.
constexpr std::size_t kArgumentRoom = 50;
constexpr std::size_t kNameForMessages = 100;
// A text result is cut to this many bytes in text_result, not refused: a handler that reports a
// length of 70000 yields a string of 65535.
constexpr std::uint32_t kLongestResultText = 65535;
// Bits of the frame's status word, read in QRINTERF_vAppelleInterne after each engine call. The
// first asks for a project procedure to be run, the second says that the engine need not be called
// again afterwards. Both are cleared before the procedure runs.
constexpr std::uint16_t kWantsProcedure = 0x400, kEngineDone = 0x1;
// The layout convert_to_file_block fills: 4 bytes for the start, 4 for the size, then 261 for the
// name, so 4 + 4 + 261 = 269. Changing the length of the name means changing this too.
constexpr std::size_t kFileBlockSize = 269;

namespace fail {
// What a call attempt answers. None must stay 0, since QRINTERF_bSignaleErreur tests for zero.
// Types to TooFew and Value have messages of their own in raise_failure; Result, Handler and Frame
// share its default case.
constexpr int None = 0, Types = 1, TooMany = 2, TooFew = 3, Result = 4, Handler = 5, Value = 6, Frame = 7;
}

// Filled in by prepare_external. While QRINTERF_bChoixSyntaxe matches arguments it may not be set
// yet, which is one reason keepable_record refuses functions whose parameter types need the
// library.
LIBRAIRIE* frame_slot(const CADREAPPEL* f) {
    return static_cast<LIBRAIRIE*>(cadre_object(f, cadre::LibrarySlot));
}

// Index 0 of the frame's arrays is the result slot and the arguments start at 1, so the index of
// the last argument is also their count.
int argument_count(const CADREAPPEL* f) { return cadre_u16(f, cadre::LastArgument); }

std::size_t storage_of(const CADREAPPEL* f, int i) {
    return std::max<std::size_t>(QRINTERF_nLongueurParametre(f, i), kArgumentRoom);
}

// The first mismatch wins: while several syntaxes are tried in turn, later ones leave the field
// alone. This relies on start_choice having set it to -1. The index is zero-based; raise_failure
// adds 1 for the message.
void note_failed(CADREAPPEL* f, int index) {
    if (bytes::get_i32(f->b, cadre::FailedArgument) == -1)
        bytes::put_i32(f->b, cadre::FailedArgument, index);
}

std::string name_for_messages(const CADREAPPEL* f) {
    char name[kNameForMessages];
    // Puts the 16-bit code back together from the two fields start_call split it into: library 3
    // and function 0x12 give 0x0312.
    const auto code = static_cast<std::uint16_t>(cadre_u16(f, cadre::Library) << 8 | (cadre_u16(f, cadre::Function) & 0xFF));
    QRINTERF_pszNomFonction(code, name, sizeof name);
    return name;
}

// Extension types: decided by the library inside its own range.
bool extension_fits(const CADREAPPEL* f, std::uint16_t type) {
    LIBRAIRIE* s = frame_slot(f);
    // With no slot, no entry point or a type outside the library's range there is nothing to ask,
    // and the argument is taken as fitting.
    if (!s || !s->entry || int(type) < s->first_extension || int(type) > s->last_extension)
        return true;
    return s->entry(libcmd::CheckType, type, s) != 0;
}

bool in(std::uint8_t t, std::uint8_t low, std::uint8_t high) { return t >= low && t <= high; }

// Looks at the type of the argument, not at its value. The Any... parameters therefore accept
// everything here, and a value that cannot be converted shows up later in convert_parameter, as
// fail::Value instead of fail::Types. The range tests depend on the numeric order of the type
// constants.
bool parameter_fits(const CADREAPPEL* f, std::uint8_t p, std::uint8_t t) {
    switch (p) {
    case ptype::Any:
    case ptype::AnyText:
    case ptype::AnyLong:
    case ptype::AnyReal:
    case ptype::AnyCurrency: return true;
    case ptype::Extension1: return extension_fits(f, p);
    case ptype::Number:
    case ptype::Number6:
    case ptype::Real: return in(t, type::U8, type::NumText);
    case ptype::Integer: return in(t, type::Char, type::U32);
    case ptype::RealOnly: return in(t, type::R4, type::R8);
    case ptype::Currency: return t == type::Currency;
    case ptype::Text:
    case ptype::Handle15:
    case ptype::Handle16:
    case ptype::File: return in(t, type::DynString, type::ZText);
    case ptype::Long: return t == type::I32;
    case ptype::Block:
    case ptype::BlockRaw: return t == type::Memo;
    case ptype::Record: return t == type::Struct;
    default: return extension_fits(f, p);
    }
}

// A text of another kind (dynamic string, fixed text, text led by its
// length) becomes a zero-terminated text in its own storage.
bool terminate_text(CADREAPPEL* f, int i, void* value, std::uint8_t& t, std::uint16_t& length) {
    const auto* p = static_cast<const char*>(value);
    const char* text = p;
    std::size_t n = 0;
    // A dynamic string's storage holds a slot, not characters: the text lies elsewhere and its
    // length comes from the string itself.
    if (t == type::DynString) {
        text = VAL_pChaineDeSlot(value);
        n = VAL_nChaineLongueur(text);
    } else if (t == type::Fixed) {
        // A fixed text may fill its storage without a zero, so the search for its end stops at the
        // declared length.
        n = strnlen(p, length);
    } else {
        // The leading byte is read as unsigned, so lengths from 128 to 255 do not turn negative;
        // the characters start one byte further on.
        n = static_cast<unsigned char>(p[0]);
        text = p + 1;
    }
    // The closing zero needs room too: with 50 bytes of storage a text of 49 fits and one of 50 is
    // refused. The test comes before any write, so a refusal leaves the argument unchanged.
    if (n + 1 > storage_of(f, i))
        return false;
    // Source and destination can overlap, a text led by its length moving down by one byte in the
    // same storage, hence memmove. The zero is written after the move because it could otherwise
    // fall on a character still to be copied.
    if (n)
        std::memmove(value, text, n);
    static_cast<char*>(value)[n] = 0;
    t = type::ZText;
    length = static_cast<std::uint16_t>(n + 1);
    return QRINTERF_bSetParametre(f, i, value, t, length);
}

// Converts argument i in place to a type of value (5, 9, 10 or 15).
bool convert_to(CADREAPPEL* f, int i, std::uint8_t target) {
    // Works in two stages, so that the converter receives its texts zero-terminated. A text led by
    // its length, with bytes 2, '1', '2', first becomes '1', '2', 0 with length 3, and is then
    // converted to the number 12 when the target is an integer.
    void* value = QRINTERF_pParametre(f, i);
    if (!value)
        return false;
    std::uint8_t t = QRINTERF_nTypeParametre(f, i);
    if (t == target)
        return true;
    std::uint16_t length = QRINTERF_nLongueurParametre(f, i);
    if (t >= type::DynString && t <= type::LenLed && !terminate_text(f, i, value, t, length))
        return false;
    // Reached with equality when the target was a zero-terminated text: terminate_text has already
    // done the work and recorded it in the frame.
    if (t == target)
        return true;
    // Type and length are passed by address, and the frame is given what they hold afterwards, so
    // its description stays in step with the bytes in the storage.
    if (!QRINTERF_bConvertitParametre(target, value, storage_of(f, i), &t, &length))
        return false;
    return QRINTERF_bSetParametre(f, i, value, t, length);
}

// The file descriptor block of parameter type 17: the file's data start,
// its size and the file's name, or the library archive holding it.
bool convert_to_file_block(CADREAPPEL* f, int i) {
    // The argument's storage serves twice: it holds the file's name on entry and the block's
    // handle at the end. The name must therefore be copied to `path` before the handle is written
    // over its first four bytes.
    auto* value = static_cast<char*>(QRINTERF_pParametre(f, i));
    if (!value || !convert_to(f, i, type::ZText))
        return false;
    char path[261] = {};
    std::uint32_t start = 0, size = 0;
    // The archive is searched first, and a member found there gives the path, start and size.
    // Otherwise the name is taken as a plain file, whose data start at 0.
    if (!BIB_bChercheMembreFichier(EXE_pGetBibContexte(), value, path, sizeof path, &start, &size)) {
        UTIL_nCopieBornee(path, value, sizeof path);
        start = 0;
        size = 0;
        // The file is opened just to learn its size. Sharing for reading and writing lets this
        // succeed while another program has it open for writing. A file that cannot be opened is
        // no failure here: the block is still built, with size 0.
        const win::HANDLE h = win::CreateFileA(path, win::GENERIC_READ, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                               nullptr, win::OPEN_EXISTING, 0, 0);
        if (h != win::INVALID_HANDLE_VALUE) {
            size = win::GetFileSize(h, nullptr);
            // GetFileSize answers 0xFFFFFFFF when it fails; that must not pass for a real size.
            if (size == 0xFFFFFFFFu)
                size = 0;
            win::CloseHandle(h);
        }
    }
    // The block is movable, so it is handed on as a handle and locked just while it is filled.
    // Once this function succeeds, the handle in the argument is what refers to it; if locking
    // fails it is freed here.
    const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_SHARE, kFileBlockSize);
    if (!block)
        return false;
    auto* p = static_cast<std::uint8_t*>(win::GlobalLock(block));
    if (!p) {
        win::GlobalFree(block);
        return false;
    }
    // GlobalAlloc without a zeroing flag leaves the memory's content undefined, so the whole block
    // is cleared before its fields are set.
    std::memset(p, 0, kFileBlockSize);
    bytes::put_u32(p, 0, start);
    bytes::put_u32(p, 4, size);
    UTIL_nCopieBornee(reinterpret_cast<char*>(p + 8), path, 261);
    win::GlobalUnlock(block);
    bytes::put_u32(value, 0, block);
    return QRINTERF_bSetParametre(f, i, value, type::I32, 4);
}

// The entry point takes a single value besides the command and the slot, and that is the frame.
// The argument's index, counted from 1, and the parameter type travel in the slot's own fields,
// which must be set before the call. Without an entry point the argument stays as it is.
bool convert_by_library(CADREAPPEL* f, int i, std::uint16_t p) {
    LIBRAIRIE* s = frame_slot(f);
    if (!s || !s->entry)
        return true;
    s->conversion_argument = static_cast<std::uint16_t>(i);
    s->conversion_type = p;
    return s->entry(libcmd::ConvertArgument, reinterpret_cast<std::uintptr_t>(f), s) != 0;
}

// What a parameter does with its argument: the value type it converts it to,
// kAsIs when it takes it as it is, kOtherConversion for handles, files and
// the library's own types.
constexpr std::uint8_t kAsIs = 0, kOtherConversion = 0xFF;
// Shared by convert_parameter, which acts on the answer, and QRINTERF_bChoixSyntaxe, which uses it
// to decide whether a kept call may skip conversion. Both must follow one table, or a kept call
// could hand its handler an unconverted argument. Currency, Long and Record need no conversion
// because matching already demanded the exact type.
std::uint8_t conversion_target(std::uint8_t p) {
    switch (p) {
    case ptype::Any:
    case ptype::Currency:
    case ptype::Long:
    case ptype::Record:
    case ptype::BlockRaw:
    // A deferred binary block is kept as it is: its data are read by the
    // handler that needs them.
    case ptype::Block: return kAsIs;
    case ptype::Number:
    case ptype::Number6:
    case ptype::Integer:
    case ptype::AnyLong: return type::I32;
    case ptype::Real:
    case ptype::RealOnly:
    case ptype::AnyReal: return type::R8;
    case ptype::Text:
    case ptype::AnyText: return type::ZText;
    case ptype::AnyCurrency: return type::Currency;
    default: return kOtherConversion;
    }
}

// True when matching an argument to parameter type p asks the library.
bool checked_by_library(std::uint16_t p) {
    // Matching and conversion look at the low byte of the type alone, so this test does too.
    const std::uint8_t low = static_cast<std::uint8_t>(p & 0xFF);
    return low == ptype::Extension1 || low > ptype::AnyCurrency;
}

bool convert_parameter(CADREAPPEL* f, int i, std::uint8_t p) {
    switch (p) {
    case ptype::Handle15:
    // The handle is made from a zero-terminated text, so the text conversion has to come first and
    // succeed.
    case ptype::Handle16: return convert_to(f, i, type::ZText) && QRINTERF_bParametreVersHandle(f, i, p);
    case ptype::File: return convert_to_file_block(f, i);
    default: break;
    }
    const std::uint8_t target = conversion_target(p);
    if (target == kOtherConversion)
        return convert_by_library(f, i, p);
    return target == kAsIs || convert_to(f, i, target);
}

// Must run after the conversion: it reads the value as a 32-bit integer or an 8-byte real
// according to the parameter type, not the argument's original type. A missing rule or value
// counts as satisfied.
bool rule_holds(const REGLEVALEUR* r, std::uint8_t p, const void* value) {
    if (!r || !value)
        return true;
    const bool integer = p == ptype::Number || p == ptype::Integer || p == ptype::Number6 || p == ptype::AnyLong;
    const bool real = p == ptype::Real || p == ptype::RealOnly || p == ptype::AnyReal;
    // Emptiness is judged by the first character, and for Text parameters alone; with other
    // parameter types this rule lets the argument through.
    if (r->kind == rule::NotEmpty)
        return p != ptype::Text || static_cast<const char*>(value)[0] != 0;
    if (!integer && !real)
        return true;
    // A double holds every 32-bit integer exactly, so one comparison serves both families. Both
    // bounds of Between are included: with 1 and 12, the values 1 and 12 pass and 13 fails.
    const double v = integer ? double(bytes::get_i32(value)) : bytes::get_f64(value);
    const double low = integer ? double(r->minimum.integer) : r->minimum.real;
    const double high = integer ? double(r->maximum.integer) : r->maximum.real;
    switch (r->kind) {
    case rule::Equal: return v == low;
    case rule::Between: return v >= low && v <= high;
    case rule::AtLeast: return v >= low;
    default: return true;
    }
}

// The count byte also carries the flag that further arguments may follow, so the flag is masked
// off before the number is used.
int parameters_of(const SYNTAXE* s) { return s->count & 0x7F; }
bool more_follow(const SYNTAXE* s) { return (s->count & kMoreArguments) != 0; }

// The frame's status word, and a project procedure run for the engine.
void run_procedure_for_engine(CADREAPPEL* f, const char* name) {
    VMCONTEXTE* ctx = frame_context(f);
    // The setter hands back the finder it replaces, so the current one is read by setting null and
    // is put back at once, before anything can look for a procedure.
    const ProcedureFinder finder = VM_vSetChercheurProcedure(nullptr);
    VM_vSetChercheurProcedure(finder);
    CodeBlock* block = finder && name ? finder(ctx, name) : nullptr;
    // With no finder, no name or no procedure of that name, an error is raised if the frame still
    // has a valid context; without one the request is dropped silently.
    if (!block) {
        if (ctx)
            ERR_nSignale(ctx, libmsg::ProcedureInconnue, name ? name : "", nullptr);
        return;
    }
    VMCONTEXTE* child = VM_pNouveauContexte(ctx, nullptr, block);
    if (!child)
        return;
    child->frame_mode = -1;
    child->result_target = nullptr;
    // Running may hand back a context or null; one that comes back is ended here.
    if (VMCONTEXTE* left = VM_pExecuteContexte(child, 0))
        VM_pTermineContexte(left);
}

} // namespace

// The frame stores a number, not a pointer. It is resolved and then checked with the VM on each
// use, so a context that is no longer valid comes back as null.
VMCONTEXTE* frame_context(const CADREAPPEL* f) {
    auto* ctx = static_cast<VMCONTEXTE*>(frame_object(cadre_u32(f, cadre::Context)));
    return ctx && VM_bContexteValide(ctx) ? ctx : nullptr;
}

// ---- The id-to-text list --------------------------------------------------------------

void QRINTERF_vSetListeTextes(CADREAPPEL* f, std::uint16_t count, TEXTEID* records) {
    // The frame keeps the count and the location of the records, not a copy, so they must stay in
    // place until the error has been raised.
    cadre_set_u16(f, cadre::ErrorTextsCount, count);
    cadre_set_object(f, cadre::ErrorTextsRecords, records);
}

LISTETEXTES QRINTERF_GetListeTextes(const CADREAPPEL* f) {
    return {cadre_u16(f, cadre::ErrorTextsCount),
            static_cast<TEXTEID*>(frame_object(cadre_u32(f, cadre::ErrorTextsRecords)))};
}

// ---- Syntax choice -----------------------------------------------------------------------

win::BOOL QRINTERF_bSyntaxeCorrespond(CADREAPPEL* f, const SYNTAXE* s) {
    // Fewer arguments than parameters still match: two arguments that fit the first two of three
    // parameters answer TRUE. The exact count is the business of choose_syntax.
    const int args = argument_count(f), n = parameters_of(s);
    // Refused before the loop, because the parameter array has no entries beyond kMaxParameters.
    if (n > kMaxParameters)
        return win::FALSE;
    const int limit = std::min(args, n);
    for (int i = 1; i <= limit; ++i) {
        if (!parameter_fits(f, static_cast<std::uint8_t>(s->params[i - 1].type & 0xFF), QRINTERF_nTypeParametre(f, i))) {
            note_failed(f, i - 1);
            return win::FALSE;
        }
    }
    return args <= n || more_follow(s) ? win::TRUE : win::FALSE;
}

// Stops at the first failure, and the arguments before it stay converted in place, so the frame
// cannot then be matched afresh as if untouched. Arguments beyond the syntax's own parameters are
// left alone. Unlike note_failed, this overwrites the failed-argument field, since the argument
// that stopped the call matters more than earlier mismatches.
win::BOOL QRINTERF_bConvertitArguments(CADREAPPEL* f, const SYNTAXE* s) {
    const int limit = std::min(argument_count(f), parameters_of(s));
    for (int k = 0; k < limit; ++k) {
        const auto p = static_cast<std::uint8_t>(s->params[k].type & 0xFF);
        const REGLEVALEUR* r = s->params[k].rule;
        if (!convert_parameter(f, k + 1, p) || (r && !rule_holds(r, p, QRINTERF_pParametre(f, k + 1)))) {
            bytes::put_i32(f->b, cadre::FailedArgument, k);
            return win::FALSE;
        }
    }
    return win::TRUE;
}

namespace {

// A text result made a temporary string whose slot goes into the result
// slot. Out of line: the other kinds need no registers saved.
[[gnu::noinline]] void text_result(const CADREAPPEL* f, void* slot, const std::uint8_t* buffer) {
    const std::uint32_t n = std::min(cadre_u32(f, cadre::ResultLength), kLongestResultText);
    // An empty result allocates nothing: the slot receives a null string.
    char* s = n ? VAL_pChaineAlloue(frame_context(f), reinterpret_cast<const char*>(buffer), n, true) : nullptr;
    VAL_vChaineVersSlot(slot, s);
}

} // namespace

// Copies the result buffer to index 0 of the frame's arrays according to the result kind, which
// run_syntax set from the syntax before the handler ran. Having no result kind or no result slot
// is a success with nothing written.
int QRINTERF_nRenvoieResultat(CADREAPPEL* f) {
    using cadre_detail::array_at;
    const std::uint8_t k = f->b[cadre::ResultKind];
    // The arrays of the result slot (index 0, always within the frame's
    // count), each read once.
    const win::arena::RangeView r = win::arena::range_view();
    void* slot = r.ptr_of(bytes::get_u32(array_at(f, cadre::Values, r), 0));
    if (k == kind::None || !slot)
        return fail::None;
    const auto* buffer = static_cast<const std::uint8_t*>(r.ptr_of(cadre_u32(f, cadre::ResultBuffer)));
    std::uint8_t t = 0;
    std::uint16_t length = 0;
    switch (k) {
    case kind::Short:
    case kind::Boolean:
        std::memmove(slot, buffer, 2), t = type::I16, length = 2;
        break;
    case kind::Long:
    case kind::Handle:
        std::memmove(slot, buffer, 4), t = type::I32, length = 4;
        break;
    case kind::Real:
        std::memmove(slot, buffer, 8), t = type::R8, length = 8;
        break;
    case kind::Text:
        text_result(f, slot, buffer);
        t = type::DynString, length = 4;
        break;
    case kind::Value:
        std::memmove(slot, buffer, 4), t = type::Memo, length = 4;
        break;
    case kind::Currency:
        std::memmove(slot, buffer, 10), t = type::Currency, length = 10;
        break;
    // Slot, type, length and mark all stay as the handler left them.
    case kind::AnyOrNone: return fail::None;
    case kind::EngineValue:
        std::memmove(slot, buffer, 4), t = type::Auto, length = 4;
        break;
    case kind::Object:
        std::memmove(slot, buffer, 4), t = type::TempAuto, length = 4;
        break;
    // Leaves before the type and length are written, so an unknown kind does not change how the
    // slot is described.
    default: return fail::Result;
    }
    // Type, length and mark are parallel arrays describing the value just stored, and are updated
    // together. A mark already Closed is kept; other marks become Written.
    array_at(f, cadre::Types, r)[0] = t;
    bytes::put_u16(array_at(f, cadre::Lengths, r), 0, length);
    std::uint8_t* marks = array_at(f, cadre::Marks, r);
    if (marks[0] != cadre::Closed)
        marks[0] = cadre::Written;
    return fail::None;
}

namespace {

// Starts the syntax choice for a function record: no failed argument, the
// record named, the id-to-text list empty.
void start_choice(const ENTREENOMS* record, CADREAPPEL* f) {
    // The -1 has to be in place before any matching, as note_failed writes over nothing else.
    // Emptying the text list makes QRINTERF_nDeclencheErreur load the message by its code unless a
    // new list is set during the call.
    bytes::put_i32(f->b, cadre::FailedArgument, -1);
    cadre_set_object(f, cadre::NameRecord, const_cast<ENTREENOMS*>(record));
    cadre_set_u16(f, cadre::ErrorTextsCount, 0);
}

// The syntax that the frame's arguments take: the first with as many
// parameters as arguments that they fit, else the first whose further
// arguments may follow. With `convert` the arguments of the one taken are
// converted and checked (a failure is fail::Value). Its index goes to
// `taken`.
int choose_syntax(const ENTREENOMS* record, CADREAPPEL* f, bool convert, int& taken) {
    const int args = argument_count(f);
    // The starting values let the first syntax set both bounds: 0x7F is the largest count
    // parameters_of can give.
    int fewest = 0x7F, most = 0;
    bool any_more = false;
    taken = -1;
    // A syntax that matches by type but fails to convert ends the whole choice. Later syntaxes are
    // not tried, since some arguments may already have been changed in place.
    const auto take = [&](int s) {
        if (convert && !QRINTERF_bConvertitArguments(f, &record->syntaxes[s]))
            return false;
        taken = s;
        return true;
    };
    for (int s = 0; s < record->syntax_count && taken < 0; ++s) {
        const SYNTAXE* syntax = &record->syntaxes[s];
        const int n = parameters_of(syntax);
        fewest = std::min(fewest, n);
        most = std::max(most, n);
        any_more = any_more || more_follow(syntax);
        if (n == args && QRINTERF_bSyntaxeCorrespond(f, syntax) && !take(s))
            return fail::Value;
    }
    // An exact count wins wherever it stands in the list. With four arguments, a four-parameter
    // syntax listed second is preferred to a two-parameter one listed first that allows more; the
    // latter gets its turn in this second pass.
    if (taken < 0 && any_more) {
        for (int s = 0; s < record->syntax_count && taken < 0; ++s) {
            const SYNTAXE* syntax = &record->syntaxes[s];
            if (!more_follow(syntax) || parameters_of(syntax) > args || !QRINTERF_bSyntaxeCorrespond(f, syntax))
                continue;
            if (!take(s))
                return fail::Value;
        }
    }
    if (taken < 0) {
        // The counts explain the failure. For syntaxes of 1 and 3 parameters, no argument gives
        // TooFew, four give TooMany, and two give Types although no syntax takes exactly two.
        if (args < fewest)
            return fail::TooFew;
        return args > most ? fail::TooMany : fail::Types;
    }
    return fail::None;
}

// Runs the handler of syntax `taken` and turns its result into the result
// slot.
[[gnu::always_inline]] inline int run_syntax(const ENTREENOMS* record, int taken, CADREAPPEL* f) {
    const SYNTAXE* syntax = &record->syntaxes[taken];
    // Set before the handler runs, so it can tell which syntax was taken. Clearing the error field
    // matters as well: raise_failure reads a zero there as a handler that failed without giving a
    // code.
    cadre_set_u16(f, cadre::Syntax, static_cast<std::uint16_t>(taken));
    f->b[cadre::ResultKind] = syntax->result;
    cadre_set_u32(f, cadre::ResultLength, 0);
    cadre_set_u32(f, cadre::Error, 0);
    if (!record->handler || !record->handler(f))
        return fail::Handler;
    return QRINTERF_nRenvoieResultat(f);
}

} // namespace

// Despite the prefix, the answer is a fail code, so zero means success. The frame's size field
// must already be set, as start_call does; a smaller frame is refused before any syntax is tried.
int VM_bAppelAvecSyntaxe(const ENTREENOMS* record, CADREAPPEL* f) {
    start_choice(record, f);
    if (cadre_u16(f, cadre::Size) < cadre::kSize || !record)
        return fail::Frame;
    int taken = -1;
    const int failure = choose_syntax(record, f, true, taken);
    return failure != fail::None ? failure : run_syntax(record, taken, f);
}

// ---- Errors ---------------------------------------------------------------------------------

int QRINTERF_nDeclencheErreur(CADREAPPEL* f) {
    const std::string name = name_for_messages(f);
    const std::uint32_t code = cadre_u32(f, cadre::Error);
    const LISTETEXTES list = QRINTERF_GetListeTextes(f);
    std::string text;
    if (list.count == 0) {
        char buffer[1024];
        MSG_nChargeMessage(code, buffer, sizeof buffer);
        text = buffer;
    } else {
        // The text is copied into `text` before the library is asked to free the list, because the
        // records may be gone afterwards. The frame's list is then emptied so that nothing refers
        // to them.
        if (list.records && list.records[0].text)
            text = list.records[0].text;
        else
            text = "stError erron\xe9" "e (fonction " + name + ")";
        if (LIBRAIRIE* s = frame_slot(f)) {
            LISTETEXTES handed = list;
            if (s->entry)
                s->entry(libcmd::FreeErrorTexts, 0, &handed);
        }
        QRINTERF_vSetListeTextes(f, 0, nullptr);
    }
    // The library number fills the high 16 bits and the error code the low ones: library 3 with
    // code 7 gives 3 * 65536 + 7 = 196615.
    const std::uint32_t id = std::uint32_t(cadre_u16(f, cadre::Library)) * 65536u + (code & 0xFFFFu);
    VMCONTEXTE* ctx = frame_context(f);
    // Without a valid context nothing is raised and 0 is answered, but the library's texts have
    // been released all the same.
    return ctx ? ERR_nSignaleTexte(ctx, id, text.c_str(), name.c_str(), nullptr) : 0;
}

win::BOOL QRINTERF_bSignaleErreur(CADREAPPEL* f, int failure) {
    if (failure == 0)
        return win::TRUE;
    const auto code = static_cast<std::uint16_t>(cadre_u16(f, cadre::Library) << 8 | (cadre_u16(f, cadre::Function) & 0xFF));
    cadre_set_object(f, cadre::NameRecord, const_cast<ENTREENOMS*>(QRINTERF_pGetFonction(code)));
    // A code already in the frame is more precise than the general failure number, which is used
    // just when there is none.
    if (cadre_u32(f, cadre::Error) == 0)
        cadre_set_u32(f, cadre::Error, static_cast<std::uint32_t>(failure));
    QRINTERF_nDeclencheErreur(f);
    return win::FALSE;
}

// ---- Calls -----------------------------------------------------------------------------------


namespace {

// The fields every call sets before the library is chosen.
void start_call(std::uint16_t code, CADREAPPEL* f) {
    // The code 0x0312 becomes library 3 and function 0x12. The size written here is what
    // VM_bAppelAvecSyntaxe checks later.
    cadre_set_u16(f, cadre::Size, cadre::kSize);
    cadre_set_u16(f, cadre::Library, static_cast<std::uint16_t>(code >> 8));
    cadre_set_u16(f, cadre::Function, static_cast<std::uint16_t>(code & 0xFF));
    cadre_set_u32(f, cadre::EngineInstance, registry_detail::state.engine_instance);
}

// The frame made ready for a function of the library in slot `s`: its
// module, slot and context (those of the library it needs first, made
// ready), the calling process's window and the work buffer as the result
// buffer. Answers the function's record, null when the library has none.
[[gnu::always_inline]] inline const ENTREENOMS* prepare_external(TABLELIB* t, CADREAPPEL* f, LIBRAIRIE* s) {
    const std::uint16_t library = cadre_u16(f, cadre::Library);
    cadre_set_u32(f, cadre::Module, s->module);
    cadre_set_object(f, cadre::LibrarySlot, s);
    // Function numbers start at 1 and records at 0: function 1 is record 0, and function 0 becomes
    // -1 and is refused with the numbers past the end.
    const int n = int(cadre_u16(f, cadre::Function) & 0xFF) - 1;
    if (n < 0 || n >= s->functions.count || !s->functions.records)
        return nullptr;
    const ENTREENOMS* record = static_cast<const ENTREENOMS*>(s->functions.records) + n;
    // The library's own context by default, replaced below by that of the library the function
    // needs first.
    void* context = s->context;
    if (record->init_library) {
        QRINTERF_bInitLibrairie(t, record->init_library, f);
        context = QRINTERF_pGetContexteLibrairie(record->init_library);
        // Loading may have moved the slots.
        s = QRINTERF_pGetLibrairie(library);
        cadre_set_object(f, cadre::LibrarySlot, s);
    }
    cadre_set_object(f, cadre::LibraryContext, context);
    // The calling process's window; none without a call record.
    const void* call_record = cadre_object(f, cadre::CallRecord);
    cadre_set_u32(f, cadre::Window, call_record ? process_window_handle(call_record) : 0);
    std::uint32_t capacity = 0;
    if (std::uint8_t* work = registry_result_buffer(&capacity)) {
        cadre_set_u32(f, cadre::ResultBuffer, slot_of(work));
        cadre_set_u32(f, cadre::ResultCapacity, capacity);
    }
    return record;
}

// Raises what made a call of an external library's function fail.
void raise_failure(CADREAPPEL* f, int failure) {
    VMCONTEXTE* ctx = frame_context(f);
    const std::string name = name_for_messages(f);
    const std::string during = ERR_sTexteMessage(libmsg::AppelFonctionStandard);
    char detail[400];
    switch (failure) {
    case fail::Types:
    case fail::Value:
        // The message text serves as the format, so it must take a string and then an integer, in
        // that order. The stored index is zero-based: 2 is shown as argument 3.
        std::snprintf(detail, sizeof detail, ERR_sTexteMessage(libmsg::ParametreNumero).c_str(), name.c_str(),
                      bytes::get_i32(f->b, cadre::FailedArgument) + 1);
        ERR_nSignale(ctx, failure == fail::Types ? libmsg::MelangeTypes : libmsg::ValeurIncorrecte, detail,
                     during.c_str());
        break;
    case fail::TooMany: ERR_nSignale(ctx, libmsg::TropDeParametres, name.c_str(), during.c_str()); break;
    case fail::TooFew: ERR_nSignale(ctx, libmsg::PasAssezDeParametres, name.c_str(), during.c_str()); break;
    default:
        // With no error code, the message names the syntax, counted from 1, as not handled. With
        // one, the error is raised from that code or from the texts the library supplied.
        if (cadre_u32(f, cadre::Error) == 0) {
            std::snprintf(detail, sizeof detail, ERR_sTexteMessage(libmsg::SyntaxeNonTraitee).c_str(), name.c_str(),
                          int(cadre_u16(f, cadre::Syntax)) + 1);
            ERR_nSignaleTexte(ctx, libmsg::SyntaxeNonTraitee, detail, during.c_str(), nullptr);
        } else {
            QRINTERF_nDeclencheErreur(f);
        }
    }
}

void report_failure(CADREAPPEL* f, int failure) {
    if (failure != fail::None) [[unlikely]]
        raise_failure(f, failure);
}

// The record of a function whose call a call site may keep: a function of
// a ready library other than the database engine, that needs no other
// library and whose parameter types the library does not check; null
// otherwise.
const ENTREENOMS* keepable_record(std::uint16_t code, const LIBRAIRIE* s) {
    // A function that needs another library first is refused below because making that library
    // ready may move the slots, and the kept choice holds a pointer to one.
    if ((code >> 8) == libnum::Database || !s || !(s->flags & slotflag::Initialised) || !QRINTERF_pGetTable())
        return nullptr;
    const ENTREENOMS* record = QRINTERF_pGetFonction(code);
    if (!record || record->init_library || !record->syntaxes)
        return nullptr;
    // All the syntaxes are examined, not just the one that will be chosen, since matching may try
    // several before it finds one that fits.
    for (int k = 0; k < record->syntax_count; ++k) {
        const SYNTAXE& syntax = record->syntaxes[k];
        for (int i = 0; i < parameters_of(&syntax) && i < kMaxParameters; ++i)
            if (checked_by_library(syntax.params[i].type))
                return nullptr;
    }
    return record;
}

} // namespace

void QRINTERF_vAppelleFonction(std::uint16_t code, CADREAPPEL* f) {
    if (!f)
        return;
    start_call(code, f);
    TABLELIB* t = QRINTERF_pGetTable();
    if (!t)
        return;
    const auto n = static_cast<std::uint16_t>(code >> 8);
    const LIBRAIRIE* s = QRINTERF_pGetLibrairie(n);
    // Making the library ready may move the slots, so `s` is not used after this point; the two
    // call paths look the slot up again by number.
    if (!s || !(s->flags & slotflag::Initialised))
        QRINTERF_bInitLibrairie(t, n, f);
    if (n == libnum::Database)
        QRINTERF_vAppelleInterne(f);
    else
        QRINTERF_vAppelleExterne(t, f);
}

// Expects the frame fields written by start_call. When the function number has no record, it
// returns without running a handler or raising an error.
void QRINTERF_vAppelleExterne(TABLELIB* t, CADREAPPEL* f) {
    LIBRAIRIE* s = QRINTERF_pGetLibrairie(cadre_u16(f, cadre::Library));
    if (!t || !s)
        return;
    if (const ENTREENOMS* record = prepare_external(t, f, s))
        report_failure(f, VM_bAppelAvecSyntaxe(record, f));
}

win::BOOL QRINTERF_bChoixSyntaxe(std::uint16_t code, CADREAPPEL* f, KeptSyntax* choice) {
    if (!f || !choice)
        return win::FALSE;
    *choice = KeptSyntax{};
    LIBRAIRIE* slot = QRINTERF_pGetLibrairie(static_cast<std::uint16_t>(code >> 8));
    const ENTREENOMS* record = keepable_record(code, slot);
    if (!record)
        return win::FALSE;
    // The choice must leave the frame as it found it. The field is set aside, cleared for the
    // matching and restored afterwards; passing false to choose_syntax keeps the arguments
    // unconverted. What the matching left in the field is kept for later calls to put back.
    const std::int32_t failed = bytes::get_i32(f->b, cadre::FailedArgument);
    bytes::put_i32(f->b, cadre::FailedArgument, -1);
    int taken = -1;
    const int failure = choose_syntax(record, f, false, taken);
    choice->failed_argument = bytes::get_i32(f->b, cadre::FailedArgument);
    bytes::put_i32(f->b, cadre::FailedArgument, failed);
    if (failure != fail::None)
        return win::FALSE;
    const SYNTAXE& syntax = record->syntaxes[taken];
    const int limit = std::min(argument_count(f), parameters_of(&syntax));
    for (int k = 0; k < limit; ++k) {
        const auto p = static_cast<std::uint8_t>(syntax.params[k].type & 0xFF);
        const std::uint8_t target = conversion_target(p);
        // An integer parameter without a rule that receives a 32-bit integer needs no work, while
        // a 16-bit one does. A rule alone is enough to require the pass, because the value may
        // differ at each call even when the type does not.
        if (syntax.params[k].rule || (target != kAsIs && target != QRINTERF_nTypeParametre(f, k + 1)))
            choice->converts = true;
    }
    // Filled in once everything has succeeded. A refusal before this leaves the generation at 0,
    // which means that nothing is kept.
    choice->generation = QRINTERF_nGeneration();
    choice->slot = slot;
    choice->record = record;
    choice->records = slot->functions.records;
    choice->syntax = static_cast<std::uint8_t>(taken);
    return win::TRUE;
}

// The frame's argument types are not compared with the choice here: the caller must already know
// that they are the ones it was made for.
void QRINTERF_vAppelleAvecChoix(std::uint16_t code, CADREAPPEL* f, const KeptSyntax& choice) {
    if (!f)
        return;
    TABLELIB* t = registry_detail::state.table;
    LIBRAIRIE* s = registry_kept_slot(code, choice);
    // When the kept slot cannot be used, the call takes the full path, which finds the library and
    // chooses the syntax again.
    if (!t || !s) {
        QRINTERF_vAppelleFonction(code, f);
        return;
    }
    start_call(code, f);
    const ENTREENOMS* record = prepare_external(t, f, s);
    start_choice(record, f);
    // Must follow start_choice, which resets the field to -1. The handler and any error message
    // then see the same value as after a full syntax search.
    bytes::put_i32(f->b, cadre::FailedArgument, choice.failed_argument);
    int failure = fail::None;
    if (choice.converts && !QRINTERF_bConvertitArguments(f, &record->syntaxes[choice.syntax]))
        failure = fail::Value;
    else
        failure = run_syntax(record, choice.syntax, f);
    report_failure(f, failure);
}

void QRINTERF_vAppelleInterne(CADREAPPEL* f) {
    TABLELIB* t = QRINTERF_pGetTable();
    const ACCESMOTEUR* engine = QRINTERF_pGetAccesMoteur();
    if (!t || !engine || !engine->call)
        return;
    // The slot just adds the module and library fields; the engine is called even when there is
    // none.
    if (LIBRAIRIE* s = QRINTERF_pGetLibrairie(libnum::Database)) {
        cadre_set_u32(f, cadre::Module, s->module);
        cadre_set_object(f, cadre::LibrarySlot, s);
    }
    for (;;) {
        const int answer = engine->call(QRINTERF_nInstanceMoteur(), f);
        if (answer) {
            QRINTERF_bSignaleErreur(f, answer);
            return;
        }
        std::uint16_t status = QRINTERF_nGetStatut(f);
        if (!(status & kWantsProcedure))
            return;
        // Read before the bits are cleared. A status of 0x400 runs the procedure and calls the
        // engine again, 0x401 runs it and stops, and 0 or 0x1 has already returned above.
        const bool again = !(status & kEngineDone);
        status = static_cast<std::uint16_t>(status & ~(kWantsProcedure | kEngineDone));
        // The cleared status is stored before the procedure runs, so that the old request is not
        // still standing when the engine is called again.
        QRINTERF_bSetStatut(f, status);
        run_procedure_for_engine(f, engine->procedure_name ? engine->procedure_name(QRINTERF_nInstanceMoteur())
                                                           : nullptr);
        if (!again)
            return;
    }
}

// ---- The registration check -------------------------------------------------------------------

win::BOOL QRINTERF_bSyntaxesIdentiques(const SYNTAXE* a, const SYNTAXE* b) {
    // Result kinds, value rules and the flag for further arguments are not compared. Two syntaxes
    // that differ in those alone count as identical, because the arguments could not tell them
    // apart when their counts match exactly.
    const int n = parameters_of(a);
    if (n != parameters_of(b))
        return win::FALSE;
    for (int i = 0; i < n && i < kMaxParameters; ++i)
        if ((a->params[i].type & 0xFF) != (b->params[i].type & 0xFF))
            return win::FALSE;
    return win::TRUE;
}

// Stops at the first problem and describes it in `text`, which must have room for 256 bytes when
// given. Both outputs are optional; `function` receives the zero-based record index. A library
// without functions passes.
win::BOOL QRINTERF_bVerifieSyntaxes(LIBRAIRIE* slot, std::uint16_t* function, char* text) {
    if (!slot || !slot->functions.count || !slot->functions.records)
        return win::TRUE;
    char ignored[256];
    if (!text)
        text = ignored;
    const auto* records = static_cast<const ENTREENOMS*>(slot->functions.records);
    for (std::uint16_t r = 0; r < slot->functions.count; ++r) {
        const ENTREENOMS& e = records[r];
        const char* name = e.french ? e.french : "";
        if (e.syntax_count && !e.syntaxes) {
            if (function)
                *function = r;
            std::snprintf(text, 256, "%s: syntaxe %d param %d de type incorrect", name, 1, 0);
            return win::FALSE;
        }
        for (int s = 0; s < e.syntax_count; ++s) {
            const SYNTAXE& syntax = e.syntaxes[s];
            if (syntax.result > 12) {
                if (function)
                    *function = r;
                std::snprintf(text, 256, "%s: valeur retour de type incorrect , syntaxe %d", name, s + 1);
                return win::FALSE;
            }
            const int n = parameters_of(&syntax);
            for (int p = 0; p < n; ++p) {
                // A position beyond the parameter array is given 0xFFFF instead of being read, so
                // it goes through the same check as an extension type.
                const std::uint16_t type = p < kMaxParameters ? syntax.params[p].type : 0xFFFF;
                if (type <= ptype::AnyCurrency)
                    continue;
                // A type above the built-in ones needs three things: to lie in the library's
                // declared range, an entry point to ask, and that entry point's agreement.
                const bool inside = int(type) >= slot->first_extension && int(type) <= slot->last_extension;
                if (!inside || !slot->entry || !slot->entry(libcmd::CheckType, type, slot)) {
                    if (function)
                        *function = r;
                    std::snprintf(text, 256, "%s: syntaxe %d param %d de type incorrect", name, s + 1, p + 1);
                    return win::FALSE;
                }
            }
        }
        // Each pair is compared once, the earlier syntax named first: three syntaxes give 1-2, 1-3
        // and 2-3. A duplicate is refused because choose_syntax would stop at the first of the two
        // when the argument count is exact.
        for (int j = 0; j < e.syntax_count; ++j) {
            for (int m = j + 1; m < e.syntax_count; ++m) {
                if (QRINTERF_bSyntaxesIdentiques(&e.syntaxes[m], &e.syntaxes[j])) {
                    if (function)
                        *function = r;
                    std::snprintf(text, 256, "%s: Syntaxes n\xb0%d et n\xb0%d ambig\xfc" "es ", name, j + 1, m + 1);
                    return win::FALSE;
                }
            }
        }
    }
    return win::TRUE;
}

} // namespace qx
