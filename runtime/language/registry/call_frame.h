// The call frame of built-in functions (CADREAPPEL): a 95-byte packed record
// handed to native handlers and to the database engine, with the result
// setters and argument helpers the handlers use.
//
// The frame lies in the low arena with its arrays; every pointer field holds
// a 32-bit slot. Fields that name native objects outside the arena (the
// calling context, the call record, the library's context, its name-table
// record and registry slot) hold 32-bit ids of the frame-object table.
#pragma once

#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

class VMCONTEXTE;

struct CADREAPPEL {
    std::uint8_t b[95];
};
static_assert(sizeof(CADREAPPEL) == 95);

namespace cadre {
constexpr std::size_t Size = 0, Syntax = 2, LastArgument = 4, Values = 6, Types = 10, Lengths = 14,
                      Status = 18, ResultKind = 22, ResultBuffer = 23, ResultCapacity = 27,
                      ResultLength = 31, Marks = 35, Error = 39, FailedArgument = 43, CallRecord = 47,
                      Function = 51, LibraryContext = 53, Context = 57, EngineInstance = 61,
                      NameRecord = 65, Library = 69, Module = 71, ErrorTexts = 75, LibrarySlot = 87,
                      Window = 91;
// The id-to-text list in the reserved bytes from 75: its record count and
// the id of its records.
constexpr std::size_t ErrorTextsCount = ErrorTexts + 2, ErrorTextsRecords = ErrorTexts + 8;
constexpr std::uint16_t kSize = 95;
constexpr int kMaxArguments = 50;
constexpr std::uint32_t kResultCapacity = 50;
constexpr char Untouched = 'N', Written = 'O', Closed = 'C';
} // namespace cadre

// Result kinds (offset 22). AnyResult and AnyOrNone, as expected kinds,
// accept a result of any kind; a handler that gives none leaves AnyOrNone as
// it was, and the call has no result, while AnyResult left as it was is a
// result missing. Value is a 4-byte value whose setter leaves the expected
// kind as it was; EngineValue a 4-byte value of the database engine's
// functions.
namespace kind {
constexpr std::uint8_t None = 0, Short = 1, Long = 2, Boolean = 3, Real = 4, Handle = 5, Text = 6,
                       Value = 7, Currency = 8, AnyResult = 9, AnyOrNone = 10, EngineValue = 11, Object = 12;
}

// Field access.
inline std::uint16_t cadre_u16(const CADREAPPEL* f, std::size_t at) { return bytes::get_u16(f->b, at); }
inline std::uint32_t cadre_u32(const CADREAPPEL* f, std::size_t at) { return bytes::get_u32(f->b, at); }
inline void cadre_set_u16(CADREAPPEL* f, std::size_t at, std::uint16_t v) { bytes::put_u16(f->b, at, v); }
inline void cadre_set_u32(CADREAPPEL* f, std::size_t at, std::uint32_t v) { bytes::put_u32(f->b, at, v); }

// A frame for `count` arguments (at most 50) with its value, type, length and
// mark arrays, a status word and a result buffer of 50 bytes (plus one for a
// text's end), in one arena block; every mark 'N', no failed argument.
CADREAPPEL* QRINTERF_pCreeCadre(std::uint16_t count);
void QRINTERF_vLibereCadre(CADREAPPEL* frame);
// The same new frame, made in the block of a frame that an earlier call was
// done with (`spare`, made for `spare_count` arguments, its object fields
// released) when it has the same count; otherwise the spare is freed and a
// frame is created. Null when no frame can be had.
CADREAPPEL* QRINTERF_pCadreDepuis(CADREAPPEL* spare, std::uint16_t spare_count, std::uint16_t count);
// Clears the frame's object fields. The block keeps, out of the handlers'
// view, the references of the call record, the library's context, the
// name-table record and the library's slot, so that the next call made in
// it that names the same objects takes their ids back without the id
// table; the id-to-text list's reference is dropped. QRINTERF_vLibereCadre
// drops what the block kept.
void cadre_release_objects(CADREAPPEL* frame);

// Arguments (index 0 is the result slot). Inline: a call of a built-in
// function reads and writes them a dozen times.
namespace cadre_detail {
inline bool in_range(const CADREAPPEL* f, int n) { return n >= 0 && n <= cadre_u16(f, cadre::LastArgument); }
inline std::uint8_t* array_at(const CADREAPPEL* f, std::size_t field) {
    return static_cast<std::uint8_t*>(win::arena::ptr_of(cadre_u32(f, field)));
}
inline std::uint8_t* array_at(const CADREAPPEL* f, std::size_t field, const win::arena::RangeView& r) {
    return static_cast<std::uint8_t*>(r.ptr_of(cadre_u32(f, field)));
}
} // namespace cadre_detail

inline void* QRINTERF_pParametre(const CADREAPPEL* f, int n) {
    using namespace cadre_detail;
    if (!in_range(f, n))
        return nullptr;
    const win::arena::RangeView r = win::arena::range_view();
    return r.ptr_of(bytes::get_u32(array_at(f, cadre::Values, r), 4 * std::size_t(n)));
}
inline std::uint8_t QRINTERF_nTypeParametre(const CADREAPPEL* f, int n) {
    using namespace cadre_detail;
    return in_range(f, n) ? array_at(f, cadre::Types)[n] : 0;
}
inline std::uint16_t QRINTERF_nLongueurParametre(const CADREAPPEL* f, int n) {
    using namespace cadre_detail;
    return in_range(f, n) ? bytes::get_u16(array_at(f, cadre::Lengths), 2 * std::size_t(n)) : 0;
}
inline char QRINTERF_cMarqueParametre(const CADREAPPEL* f, int n) {
    using namespace cadre_detail;
    return in_range(f, n) ? static_cast<char>(array_at(f, cadre::Marks)[n]) : 0;
}
// The argument arrays and the status word of a frame, found once for a run
// of reads and writes (the accessors find them on every use); every index
// read or written is within 0..last.
struct FrameArrays {
    std::uint8_t* values;
    std::uint8_t* types;
    std::uint8_t* lengths;
    std::uint8_t* marks;
    std::uint8_t* status;
    int last;
    win::arena::RangeView range; // the arena's, seen when they were found
    bool has(int n) const { return n >= 0 && n <= last; }
    void* value(int n) const { return range.ptr_of(bytes::get_u32(values, 4 * std::size_t(n))); }
    std::uint16_t length(int n) const { return bytes::get_u16(lengths, 2 * std::size_t(n)); }
    std::uint16_t status_word() const { return status ? bytes::get_u16(status) : 0; }
    // True while the frame still names these arrays and count (a handler
    // may have pointed a field elsewhere): they can be used again without
    // finding them anew. A slot into the arena is the address itself.
    bool named_by(const CADREAPPEL* f) const {
        const auto slot = [](const std::uint8_t* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); };
        return cadre_u32(f, cadre::Values) == slot(values) && cadre_u32(f, cadre::Types) == slot(types) &&
               cadre_u32(f, cadre::Lengths) == slot(lengths) && cadre_u32(f, cadre::Marks) == slot(marks) &&
               cadre_u32(f, cadre::Status) == slot(status) && cadre_u16(f, cadre::LastArgument) == last;
    }
};
namespace cadre_detail {
// The block of a frame: the frame rounded up, what the block holds of its
// objects (call_frame.cpp), then the arrays.
constexpr std::size_t kFrameRoom = 96, kArraysAt = kFrameRoom + 216;
// The bytes of a frame for `count` arguments and where its arrays lie.
struct FrameLayout {
    std::size_t values, types, lengths, marks, status, result, total;
    // A copy of the new frame (its first kFrameRoom bytes, then its arrays)
    // from `pristine` to `block`, the bytes of the whole block.
    std::size_t pristine, block;
};
constexpr FrameLayout layout_of(std::uint16_t count) {
    const std::size_t n = std::size_t(count) + 1;
    FrameLayout l{};
    l.values = kArraysAt;
    l.types = l.values + 4 * n;
    l.lengths = l.types + n;
    l.marks = l.lengths + 2 * n;
    l.status = l.marks + n + (l.marks + n) % 2;
    l.result = l.status + 2;
    l.total = l.result + cadre::kResultCapacity + 1;
    l.pristine = l.total;
    l.block = l.pristine + kFrameRoom + (l.total - kArraysAt);
    return l;
}
} // namespace cadre_detail

// The arrays of a frame as QRINTERF_pCreeCadre and QRINTERF_pCadreDepuis
// make it for `count` arguments, found from its layout: what cadre_arrays
// finds in a new frame, without reading its fields.
inline FrameArrays cadre_new_arrays(CADREAPPEL* f, std::uint16_t count) {
    const cadre_detail::FrameLayout l = cadre_detail::layout_of(count);
    auto* b = reinterpret_cast<std::uint8_t*>(f);
    return {b + l.values, b + l.types, b + l.lengths, b + l.marks, b + l.status, count, win::arena::range_view()};
}
inline FrameArrays cadre_arrays(const CADREAPPEL* f) {
    using namespace cadre_detail;
    const win::arena::RangeView r = win::arena::range_view();
    return {array_at(f, cadre::Values, r), array_at(f, cadre::Types, r),  array_at(f, cadre::Lengths, r),
            array_at(f, cadre::Marks, r),  array_at(f, cadre::Status, r), cadre_u16(f, cadre::LastArgument),
            r};
}

// Sets argument n (value in the low arena); false outside 0..last.
inline bool QRINTERF_bSetParametre(CADREAPPEL* f, int n, void* value, std::uint8_t type, std::uint16_t length) {
    using namespace cadre_detail;
    if (!in_range(f, n))
        return false;
    bytes::put_u32(array_at(f, cadre::Values), 4 * std::size_t(n), win::arena::slot_of(value));
    array_at(f, cadre::Types)[n] = type;
    bytes::put_u16(array_at(f, cadre::Lengths), 2 * std::size_t(n), length);
    return true;
}
// Marks argument n 'C'.
inline bool QRINTERF_bFermeParametre(CADREAPPEL* f, int n) {
    using namespace cadre_detail;
    if (!in_range(f, n))
        return false;
    array_at(f, cadre::Marks)[n] = cadre::Closed;
    return true;
}

// Native objects named by the frame, by 32-bit ids that count references:
// frame_object_id takes one (the same id for the same object while it has
// any; 0 for nullptr), frame_object_release drops one, and the id names
// nothing once the last is dropped.
std::uint32_t frame_object_id(void* object);
void* frame_object(std::uint32_t id);
// The live execution context that makes a call (the frame's context
// field); null when none.
VMCONTEXTE* frame_context(const CADREAPPEL* f);
void frame_object_release(std::uint32_t id);
// The number of ids that name an object.
std::size_t frame_object_count();
// Sets an object field of the frame (the call record, the library's context,
// the name-table record, the library's slot, the id-to-text list): the frame
// takes a reference to the object and drops the one the field held.
// QRINTERF_vLibereCadre drops the references of those fields; the calling
// context's field (57) is the caller's to fill and release.
namespace cadre_detail {
// What the frame's block holds, after the frame, of the object each object
// field was last set to (call_frame.cpp): the same object again is taken at
// once, every call sets several.
struct FieldObject {
    void* object;
    std::uint32_t id;
    bool current;
};
constexpr std::size_t kHeldAt = 96, kObjectFieldCount = 5;
constexpr std::size_t field_index(std::size_t field) {
    switch (field) {
    case cadre::CallRecord: return 0;
    case cadre::LibraryContext: return 1;
    case cadre::NameRecord: return 2;
    case cadre::LibrarySlot: return 3;
    case cadre::ErrorTextsRecords: return 4;
    default: return kObjectFieldCount;
    }
}
void set_other_object(CADREAPPEL* f, std::size_t field, std::size_t i, void* object);
} // namespace cadre_detail
inline void cadre_set_object(CADREAPPEL* f, std::size_t field, void* object) {
    using namespace cadre_detail;
    const std::size_t i = field_index(field);
    if (i < kObjectFieldCount) {
        auto* fo = reinterpret_cast<FieldObject*>(reinterpret_cast<std::uint8_t*>(f) + kHeldAt) + i;
        const std::uint32_t held = cadre_u32(f, field);
        if (fo->object == object && (!held || held == fo->id)) {
            // The same object as before (or none, again).
            fo->current = true;
            cadre_set_u32(f, field, fo->id);
            return;
        }
    }
    set_other_object(f, field, i, object);
}

// The object that an object field names: the one the frame's block holds
// for the field when the field holds its id (the block's reference keeps
// the id naming it), without the id table; the id table's otherwise.
inline void* cadre_object(const CADREAPPEL* f, std::size_t field) {
    using namespace cadre_detail;
    const std::uint32_t id = cadre_u32(f, field);
    const std::size_t i = field_index(field);
    if (id && i < kObjectFieldCount) {
        const auto* fo = reinterpret_cast<const FieldObject*>(reinterpret_cast<const std::uint8_t*>(f) + kHeldAt) + i;
        if (fo->id == id)
            return fo->object;
    }
    return frame_object(id);
}

// Result setters: TRUE when stored, FALSE (frame unchanged) when the
// expected kind refuses it.
inline win::BOOL QRINTERF_bTypeAccepte(const CADREAPPEL* f, std::uint8_t k) {
    const std::uint8_t expected = f->b[cadre::ResultKind];
    return expected == k || expected == kind::AnyResult || expected == kind::AnyOrNone ? win::TRUE : win::FALSE;
}
win::BOOL QRINTERF_bRenvoieEntier(CADREAPPEL* f, std::uint16_t v);
win::BOOL QRINTERF_bRenvoieLong(CADREAPPEL* f, std::uint32_t v);
win::BOOL QRINTERF_bRenvoieBooleen(CADREAPPEL* f, std::uint16_t v);
win::BOOL QRINTERF_bRenvoieReel(CADREAPPEL* f, std::uint32_t low, std::uint32_t high);
win::BOOL QRINTERF_bRenvoieHandle(CADREAPPEL* f, std::uint32_t v);
win::BOOL QRINTERF_bRenvoieChaine(CADREAPPEL* f, const char* text, int length);
win::BOOL QRINTERF_bRenvoieType7(CADREAPPEL* f, std::uint32_t v);
win::BOOL QRINTERF_bRenvoieMonetaire(CADREAPPEL* f, const std::uint8_t* currency10);
win::BOOL QRINTERF_bRenvoieType11(CADREAPPEL* f, std::uint32_t v);
void* QRINTERF_pGetBufferResultat(CADREAPPEL* f, std::uint32_t* capacity);
win::BOOL QRINTERF_bSetLongueurChaine(CADREAPPEL* f, std::uint32_t n);
win::BOOL QRINTERF_bSetTailleResultat(CADREAPPEL* f, std::uint32_t n);

// Marks argument n 'O' (written); FALSE outside 0..last or when closed.
inline win::BOOL QRINTERF_bMarqueParametre(CADREAPPEL* f, int n) {
    using namespace cadre_detail;
    if (!in_range(f, n))
        return win::FALSE;
    std::uint8_t* marks = array_at(f, cadre::Marks);
    if (marks[n] == cadre::Closed)
        return win::FALSE;
    marks[n] = cadre::Written;
    return win::TRUE;
}
win::BOOL QRINTERF_bSetErreur(CADREAPPEL* f, std::uint32_t code);
inline win::BOOL QRINTERF_bSetStatut(CADREAPPEL* f, std::uint16_t value) {
    if (void* p = win::arena::ptr_of(cadre_u32(f, cadre::Status)))
        bytes::put_u16(p, 0, value);
    return win::TRUE;
}
inline std::uint16_t QRINTERF_nGetStatut(const CADREAPPEL* f) {
    const void* p = win::arena::ptr_of(cadre_u32(f, cadre::Status));
    return p ? bytes::get_u16(p) : 0;
}

// Converts an argument value in place to type 5, 9, 10 or 15. The value's
// storage holds `capacity` bytes; a text that does not fit is refused.
win::BOOL QRINTERF_bConvertitParametre(std::uint8_t target, void* value, std::size_t capacity,
                                       std::uint8_t* type, std::uint16_t* length);

// Argument n made text (type 15) in `out` (`size` bytes, NUL terminated),
// the frame's value left as it is; FALSE when it cannot be made text.
win::BOOL QRINTERF_bTexteParametre(const CADREAPPEL* f, int n, char* out, std::size_t size);

// Copies a text with its end byte into n bytes, cut to n - 1 when longer;
// answers the length copied.
int UTIL_nCopieBornee(char* destination, const char* text, int n);

} // namespace qx
