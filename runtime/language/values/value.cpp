/*
 * Moves typed values between their storage and the interpreter's cells, and measures, addresses
 * and releases that storage. The type descriptor decides each step: VAL_nTaille turns it into a
 * byte size, VM_pGetAdresseElement uses that size to reach an array element, and VAL_vEmpileValeur
 * picks the form in which a value goes on the context's stack. A name resolves to a field first,
 * then to a bound local, then to a public variable. The last functions keep a growable array of
 * fixed-size records, numbered from 1, which must be given its record size and growth step before
 * the first append.
 */
#include "language/values/value.h"

#include "language/classes/class_layer.h"
#include "language/values/dynstring.h"
#include "language/values/number_text.h"
#include "language/values/real6.h"
#include "fields/object_references.h"
#include "language/vm/errors.h"
#include "language/vm/property_engine.h"
#include "language/vm/vm.h"

#include <algorithm>
#include <cstring>

namespace qx {

VARIABLEVM VARIABLEVM::read(const void* record) {
    VARIABLEVM v;
    std::memcpy(v.name, record, kVariableNameSize);
    // A zero forced into the last byte keeps later strcmp calls inside the name even when the
    // record has none. The value pointer stays null, so a record read here is unbound.
    v.name[kVariableNameSize - 1] = 0;
    v.desc = TypeDescriptor::read(static_cast<const std::uint8_t*>(record) + 34);
    v.file_slot = bytes::get_u32(record, 44);
    v.flags = bytes::get_u8(record, 48);
    return v;
}

// The bound pointer is not written, only the slot as compiled: a variable written and read back
// has lost its binding.
void VARIABLEVM::write(void* record) const {
    auto* r = static_cast<std::uint8_t*>(record);
    std::memset(r, 0, kVariableRecordSize);
    std::memcpy(r, name, kVariableNameSize);
    desc.write(r + 34);
    bytes::put_u32(r, 44, file_slot);
    bytes::put_u8(r, 48, flags);
}

std::uint16_t VAL_nTaille(const TypeDescriptor& d, bool element_only, const void* value) {
    const bool array = d.dim_count() > 0;
    std::uint32_t element;
    // A reference takes one 4-byte slot whatever it points at; with element_only the size wanted
    // is that of the value behind it.
    if (d.by_ref() && !element_only)
        return 4;
    if (d.ext != 0) {
        if (!array && !element_only)
            return 4;
        element = 4;
    } else {
        switch (d.base()) {
        case type::Fixed:
        case type::LenLed:
        case type::ZText:
        case type::Struct:
            element = d.length;
            break;
        case type::NumText:
            // A length word of 0x0A02 gives a width of 10 bytes; the low byte does not count
            // towards the size.
            element = d.length >> 8; // the width, from the number text's word
            break;
        case type::Object:
            // The class layer gives the instance size of a live object; until
            // a value's class is known, the descriptor's length stands for it.
            element = d.length;
            break;
        case type::DynArray:
            if (!element_only)
                return 4;
            element = 0; // the element size lives in the array object
            break;
        default:
            element = kTypeSize[d.base()];
        }
    }
    if (!array || element_only)
        return static_cast<std::uint16_t>(element > 65535 ? 65535 : element);
    // Four factors of at most 65535 fit in 64 bits, so the product cannot wrap before the cap: 200
    // x 100 elements of 4 bytes make 80000, returned as 65535.
    std::uint64_t total = element;
    for (int i = 0; i < d.dim_count(); ++i)
        total *= d.dims[i];
    return total > 65535 ? 65535 : static_cast<std::uint16_t>(total);
}

std::uint16_t VAL_nNbElements(const TypeDescriptor& d) {
    std::uint16_t n = 1;
    for (int i = 0; i < d.dim_count(); ++i)
        n = static_cast<std::uint16_t>(n * d.dims[i]);
    return n;
}

void* VM_pGetAdresseElement(const VARIABLEVM& v, const std::uint16_t* subscripts) {
    const int dims = v.desc.dim_count();
    // No subscripts, or a list that ends at once, means the whole variable; the result is then
    // null if it is unbound.
    if (!subscripts || subscripts[0] == 65535)
        return v.value;
    if (dims == 0 || !v.value)
        return nullptr;
    std::uint32_t index = 0;
    for (int i = 0; i < dims; ++i) {
        std::uint16_t s = subscripts[i];
        if (s == 65535 || s == 0 || s > v.desc.dims[i])
            return nullptr;
        // The last subscript varies fastest: with dimensions 3 x 4, subscripts (2, 3) give 0 x 3 +
        // 1 = 1, then 1 x 4 + 2 = 6, the seventh element.
        index = index * v.desc.dims[i] + (s - 1u);
    }
    // With three dimensions the list is full and needs no end mark, so a fourth entry is not read.
    if (dims < 3 && subscripts[dims] != 65535)
        return nullptr; // more subscripts than dimensions
    return static_cast<std::uint8_t*>(v.value) + std::size_t(index) * VAL_nTaille(v.desc, true, v.value);
}

VARIABLEVM* VM_pChercheVariable(const char* name, VARIABLEVM* records, std::size_t count) {
    // Going backwards, a later record hides an earlier one of the same name. Testing before
    // decrementing lets the unsigned index stop at 0, and an empty table is not read.
    for (std::size_t i = count; i-- > 0;)
        if (std::strcmp(records[i].name, name) == 0)
            return &records[i];
    return nullptr;
}

void VM_vLibereChaines(void* value, const TypeDescriptor& d) {
    // Values by reference are left alone: their slot holds the address of a value, not of a text.
    if (!value || d.base() != type::DynString || d.by_ref() || d.ext)
        return;
    const std::uint16_t n = VAL_nNbElements(d);
    auto* p = static_cast<std::uint8_t*>(value);
    for (std::uint16_t i = 0; i < n; ++i) {
        char* s = VAL_pChaineDeSlot(p + 4 * i);
        VAL_vChaineLibere(s);
        // Emptying the slot keeps a second call from freeing the same text again.
        VAL_vChaineVersSlot(p + 4 * i, nullptr);
    }
}

namespace {

void not_available(VMCONTEXTE* ctx, const char* what) { ERR_nSignale(ctx, kMsgNonDisponible, what, nullptr); }

std::size_t text_length(const char* text, std::size_t capacity) {
    std::size_t n = 0;
    // The capacity is tested first, so a text that fills its storage without a zero is not read
    // past its end.
    while (n < capacity && text[n])
        ++n;
    return n;
}

void push_new_string(VMCONTEXTE* ctx, const void* text, std::size_t length) {
    char* s = length ? VAL_pChaineAlloue(ctx, static_cast<const char*>(text), static_cast<std::uint32_t>(length), true)
                     : nullptr;
    if (length && !s)
        return; // the raise had no recovery point to go to
    ctx->push()->set_string(s);
}

} // namespace

// The switch takes the whole type word, so its cases match only values that are neither arrays nor
// references. A one-dimension array of I32 has type byte 0x45, reaches the default and is pushed
// as a reference.
void VAL_vEmpileValeur(VMCONTEXTE* ctx, const void* value, const TypeDescriptor& d) {
    const auto* v = static_cast<const std::uint8_t*>(value);
    if (d.ext == 0 && is_number_value_type(d.type)) {
        set_number_value(*ctx->push(), v, d.type);
        return;
    }
    switch (d.word()) {
    case type::Char:
        push_new_string(ctx, v, 1);
        return;
    case type::DynString: {
        CELLULEVM* c = ctx->push();
        c->clear();
        std::memcpy(c->value(), v, 4);
        c->b[10] = type::DynString;
        return;
    }
    case type::Fixed:
    case type::Struct:
        push_new_string(ctx, v, d.length);
        return;
    case type::LenLed:
        // Byte 0 is the count and the text follows. The count is limited to the storage: length 10
        // and count 200 give 9 characters. Length 0 is tested apart because length - 1 would then
        // wrap to a huge limit.
        push_new_string(ctx, v + 1, d.length ? std::min<std::size_t>(v[0], d.length - 1u) : 0);
        return;
    case type::ZText:
        push_new_string(ctx, v, text_length(reinterpret_cast<const char*>(v), d.length));
        return;
    case type::Object: {
        CELLULEVM* c = ctx->push();
        c->clear();
        // The cell receives the address of the object itself, as an arena slot; its contents are
        // not copied.
        bytes::put_u32(c->b, 0, win::arena::slot_of(value));
        c->b[10] = type::Object;
        return;
    }
    case type::Auto:
    case type::DynArray: {
        CELLULEVM* c = ctx->push();
        c->clear();
        std::memcpy(c->value(), v, 4);
        c->b[10] = d.type;
        return;
    }
    case type::R6:
        ctx->push()->set_f64(real6_to_double(v));
        return;
    case type::NumText:
        ctx->push()->set_f64(VAL_dChaineVersDouble(reinterpret_cast<const char*>(v), d.length));
        return;
    case type::Field: {
        CELLULEVM cell;
        cell.clear();
        std::memcpy(cell.b, v, 10);
        VM_vLitPropriete(ctx, FieldCell::read(cell));
        return;
    }
    case type::Memo:
        not_available(ctx, "m\351mo binaire");
        return;
    default:
        // Type word 275, for example, is type byte 19 with ext 1: the storage is a 4-byte slot
        // holding the object's address, hence the read before the push.
        if (d.ext && !d.dim_count())
            VAL_vEmpileObjet(ctx, bytes::get_u32(v, 0), d.word());
        else if (d.ext)
            not_available(ctx, "objet dynamique");
        else if (d.dim_count())
            VAL_vEmpileReference(ctx, const_cast<void*>(value), d);
        else
            VAL_vEmpileBrut(ctx, value, d);
    }
}

void VAL_vEmpileBrut(VMCONTEXTE* ctx, const void* value, const TypeDescriptor& d) {
    set_raw_value(*ctx->push(), value, d);
}

void VAL_vEmpileReference(VMCONTEXTE* ctx, void* address, const TypeDescriptor& d) {
    ctx->push()->set_reference(win::arena::slot_of(address), d);
}

namespace {

// VM_vSetResultat when the cell holds a text or the value is one: out of
// line, so that the commoner numbers save no registers.
[[gnu::noinline]] void set_result_text(VMCONTEXTE* ctx, std::uint8_t t, std::uint16_t length, const void* value) {
    CELLULEVM& r = ctx->result;
    if (r.type_word() == type::DynString) // only a text cell can hold a temporary
        VAL_vLibereCelluleTemporaire(r);
    r.clear();
    if (t == type::Fixed || t == type::ZText) {
        // The last byte of the length is not part of the text: 6 gives 5 characters, while 1 or 0
        // gives a null string.
        char* s = length > 1 ? VAL_pChaineAlloue(ctx, static_cast<const char*>(value), length - 1u, true) : nullptr;
        r.set_string(s);
        return;
    }
    if (value)
        copy_type_bytes(r.value(), value, kTypeSize[t & type::BaseMask]);
    r.b[10] = t;
}

} // namespace

void VM_vSetResultat(VMCONTEXTE* ctx, std::uint8_t t, std::uint16_t length, const void* value) {
    CELLULEVM& r = ctx->result;
    // The old content counts as much as the new type: an I32 set over a text must also go this
    // way, or the temporary text would not be released.
    if (r.type_word() == type::DynString || t == type::Fixed || t == type::ZText) [[unlikely]] {
        set_result_text(ctx, t, length, value);
        return;
    }
    // The cell is cleared before `value` is read, so `value` must not point into it. A null
    // `value` leaves zero bytes under type t. Nothing is widened as on the stack: a U8 stays one
    // byte of type U8.
    r.clear();
    if (value)
        copy_type_bytes(r.value(), value, kTypeSize[t & type::BaseMask]);
    r.b[10] = t;
}

} // namespace qx

namespace qx {

bool VM_bCopieVariable(VMCONTEXTE* ctx, const char* name, VARIABLEVM* out) {
    VARIABLEVM* v = VM_pChercheVariable(name, ctx->locals.records, ctx->locals.count);
    // A local found but unbound does not end the search. `out` is written only on success, and its
    // copy shares the variable's storage, so writing through it changes the variable.
    if (!v || !v->value)
        v = VM_pChercheVariablePublique(ctx, name);
    if (!v || !v->value)
        return false;
    *out = *v;
    return true;
}

bool VM_bChercheVariableExterne(VMCONTEXTE*, VARIABLEVM*) { return false; }

bool VM_bResoutIdentificateur(VMCONTEXTE* ctx, const char* name, VARIABLEVM* out) {
    // A field or window of the calling code first: its reference lives in
    // the record's own storage until the next resolution.
    static std::uint8_t reference_storage[kTailleReferenceObjet];
    FieldCell reference;
    if (QLINTERF_bIsChamp(ctx, name, &reference)) {
        reference.store(reference_storage);
        *out = VARIABLEVM{};
        // This type makes VAL_vEmpileValeur read the property instead of pushing the stored bytes.
        out->desc.type = type::Field;
        out->desc.length = kTailleReferenceObjet;
        out->value = reference_storage;
        return true;
    }
    return VM_bCopieVariable(ctx, name, out);
}

void VAL_vEmpileObjet(VMCONTEXTE* ctx, std::uint32_t object, std::uint16_t type_word) {
    if (object == 0) {
        // VM_vAffecte accepts an I32 zero for a dynamic target, so a null object can be pushed and
        // assigned back.
        ctx->push()->set_i32(0);
        return;
    }
    // A dynamic object is live only in its class's pool.
    if (type_word == type::DynObject && !class_object_live(object)) {
        ERR_nSignale(ctx, msg::ObjetDynamiqueNonAlloue, nullptr, nullptr);
        return;
    }
    CELLULEVM* c = ctx->push();
    c->clear();
    bytes::put_u32(c->b, 0, object);
    c->set_type_word(type_word);
}

// An earlier block is forgotten, not freed. No memory is taken until the first append.
void VAL_vInitTableauEnreg(TABLEAUENREG* a, std::uint16_t record_size, std::uint16_t growth) {
    *a = {};
    a->record_size = record_size;
    a->growth = growth;
}

bool VAL_bAgranditTableauEnreg(TABLEAUENREG* a) {
    const std::uint32_t capacity = std::uint32_t(a->capacity) + a->growth;
    const std::uint32_t bytes = capacity * a->record_size;
    // A growth of 0 forbids growing. With 100-byte records, going from 650 to 660 would need 66000
    // bytes and is refused. Block and capacity change only after the allocation succeeds.
    if (a->growth == 0 || bytes >= 65520)
        return false;
    void* p = a->block ? win::arena::realloc(a->block, bytes) : win::arena::alloc(bytes);
    if (!p)
        return false;
    a->block = static_cast<std::uint8_t*>(p);
    a->capacity = static_cast<std::uint16_t>(capacity);
    return true;
}

// Growing may move the block, so record pointers obtained earlier must not be kept across an
// append. The new record is zeroed and becomes the current one.
void* VAL_pAjouteEnreg(TABLEAUENREG* a) {
    if (a->count >= a->capacity && !VAL_bAgranditTableauEnreg(a))
        return nullptr;
    void* r = a->block + std::size_t(a->count) * a->record_size;
    std::memset(r, 0, a->record_size);
    a->current = ++a->count;
    return r;
}

// `record` must not point into the array's own block, which the append may move before the copy.
bool VAL_bAjouteCopieEnreg(TABLEAUENREG* a, const void* record) {
    void* r = VAL_pAjouteEnreg(a);
    if (!r)
        return false;
    std::memcpy(r, record, a->record_size);
    return true;
}

void VAL_vAjusteTableauEnreg(TABLEAUENREG* a) {
    if (a->count == 0) {
        win::arena::free(a->block);
        a->block = nullptr;
        a->capacity = 0;
        return;
    }
    // If the block cannot be resized, the larger one stays in use with its capacity unchanged.
    if (void* p = win::arena::realloc(a->block, std::size_t(a->count) * a->record_size)) {
        a->block = static_cast<std::uint8_t*>(p);
        a->capacity = a->count;
    }
}

// Number 0 stands for the current record; `current` itself is not updated by a removal.
bool VAL_bSupprimeEnreg(TABLEAUENREG* a, std::uint16_t n) {
    if (n == 0)
        n = a->current;
    if (n == 0 || n > a->count)
        return false;
    std::uint8_t* r = a->block + std::size_t(n - 1) * a->record_size;
    // The ranges overlap, hence memmove: removing record 2 of 5 shifts three records down. The
    // capacity stays as it was.
    std::memmove(r, r + a->record_size, std::size_t(a->count - n) * a->record_size);
    --a->count;
    return true;
}

void* VAL_pEnreg(TABLEAUENREG* a, std::uint16_t n) {
    return n >= 1 && n <= a->count ? a->block + std::size_t(n - 1) * a->record_size : nullptr;
}

} // namespace qx
