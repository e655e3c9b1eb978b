// Dynamic arrays: the ring of live arrays, the array pool and its registry,
// sizing, element addresses, resizing that keeps the surviving elements, and
// the shut-down report of arrays never freed.

#include "language/values/dynamic_array.h"

#include "foundation/memory.h"
#include "language/classes/class_layer.h"
#include "language/values/conversions.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"
#include "language/vm/errors.h"
#include "win/user.h"
#include "win/input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>
#include <unordered_map>

namespace qx {
namespace {

// Keeps dynamic arrays in three shared places: a pool supplies the array objects, a ring links
// them, and a registry answers whether a pointer is one of them. An array is created without
// elements, then sized, addressed by index and resized. Its elements are released and the object
// itself deleted in two separate steps. The pool must exist before an array is created, and
// shut-down empties the ring before the pool goes. Sizing works out strides and allocates the new
// block before it touches the array, so a refusal changes nothing.
constexpr std::uint32_t kArraysFirstChunk = 20;
constexpr std::uint16_t kArraysGrowth = 5;
// The extra alignof bytes leave room to round the block's address up to the object's alignment,
// which moves it by at most alignof - 1.
constexpr std::uint32_t kArrayBlockSize = sizeof(CTableauDynamique) + alignof(CTableauDynamique);
constexpr std::uint32_t kMsgNonLiberes = 4233;

// The ring head is a bare link, not an array. Creation adds an array to both ring and registry and
// deletion takes it out of both, so the two must stay in step.
struct ArrayState {
    CMaillon* ring = nullptr;
    MEMPOOL* pool = nullptr;
    // Arrays the pool handed out, with their pool block (the object sits at
    // the first aligned address of it).
    std::unordered_map<const CTableauDynamique*, void*> live;
};
ArrayState arrays;

// Strides of sizes and the element count, or false when the block would pass
// the cap.
bool layout(const std::int32_t* sizes, std::uint32_t dims, std::uint32_t element_size, std::uint32_t* strides,
            std::uint64_t* bytes) {
    // Goes from the last dimension to the first, so the last index varies fastest: sizes {2, 3, 4}
    // give strides {12, 4, 1} and a count of 24. A zero size makes the count, and the strides of
    // the dimensions before it, zero.
    std::uint64_t count = 1;
    for (std::uint32_t d = dims; d-- > 0;) {
        strides[d] = static_cast<std::uint32_t>(count);
        count *= static_cast<std::uint32_t>(sizes[d]);
        // Checked at each step: with the running total at most 2^30 bytes and a size below 2^31,
        // the next 64-bit product cannot overflow.
        if (count * element_size > kMaxOctetsTableau)
            return false;
    }
    *bytes = count * element_size;
    return true;
}

bool has_negative(const std::int32_t* sizes, std::uint32_t dims) {
    return std::any_of(sizes, sizes + dims, [](std::int32_t s) { return s < 0; });
}

std::uint8_t* allocate_block(std::uint64_t bytes) {
    // An empty array has no block, so callers take a null result as a failure only when bytes is
    // not zero.
    if (bytes == 0)
        return nullptr;
    return static_cast<std::uint8_t*>(MEM_pAlloue(static_cast<std::uint32_t>(bytes), gmem::MoveableZero));
}

bool holds_objects(const CTableauDynamique* a) {
    return (a->element_type & 0xFFFF) == type::Object;
}

// Releases n elements: strings go back to the string heap, objects are
// destroyed.
void release_elements(const CTableauDynamique* a, VMCONTEXTE* ctx, std::uint8_t* first, std::uint64_t n) {
    if (holds_objects(a)) {
        for (std::uint64_t i = 0; i < n; ++i)
            VM_vDetruitObjet(ctx, first + i * a->element_size);
        return;
    }
    if ((a->element_type & 0xFFFF) != type::DynString)
        return;
    // A string slot never filled is still zero from the allocation, and freeing a null string does
    // nothing.
    for (std::uint64_t i = 0; i < n; ++i)
        VAL_vChaineLibere(VAL_pChaineDeSlot(first + i * a->element_size));
}

// Constructs the object elements of a block whose index in some dimension
// is not below `old_sizes` (all of them when it is null).
void construct_new_elements(const CTableauDynamique* a, VMCONTEXTE* ctx, std::uint8_t* block,
                            const std::uint32_t* sizes, const std::uint32_t* strides, const std::uint32_t* old_sizes) {
    if (!holds_objects(a) || !block)
        return;
    CLASSE* cls = CLASSE_pClasseVivante(a->class_or_length);
    if (!cls)
        return;
    // sizes[0] * strides[0] is the total count. When it is not zero no size or stride is zero, so
    // the divisions below are valid.
    const std::uint64_t n = std::uint64_t(sizes[0]) * strides[0];
    for (std::uint64_t i = 0; i < n; ++i) {
        bool is_new = old_sizes == nullptr;
        // Recovers the index in dimension d from the flat position. Growing {2, 3} to {2, 4} gives
        // strides {4, 1}: element 7 is at (1, 3) and is new since 3 >= 3, while element 6 at (1,
        // 2) was copied and must not be constructed again.
        for (std::uint32_t d = 0; d < a->dim_count && !is_new; ++d)
            is_new = (i / strides[d]) % sizes[d] >= old_sizes[d];
        if (is_new)
            VM_vConstruitObjet(ctx, block + i * a->element_size, cls, cls);
    }
}

// Copies the kept slices of dimension d from the old block to the new one and
// releases the old elements that do not survive.
void copy_dimension(const CTableauDynamique* a, VMCONTEXTE* ctx, std::uint32_t d, std::uint8_t* from,
                    std::uint8_t* to, const std::uint32_t* new_sizes, const std::uint32_t* new_strides) {
    const std::uint32_t kept = std::min(a->sizes[d], new_sizes[d]);
    const std::uint32_t size = a->element_size;
    if (d + 1 == a->dim_count) {
        // The innermost dimension has stride 1, so its kept elements are one run. The bytes are
        // moved as they are: strings and objects now belong to the new block, and the old copies
        // must not be released.
        if (kept)
            std::memcpy(to, from, std::size_t(kept) * size);
    } else {
        for (std::uint32_t i = 0; i < kept; ++i)
            copy_dimension(a, ctx, d + 1, from + std::size_t(i) * a->strides[d] * size,
                           to + std::size_t(i) * new_strides[d] * size, new_sizes, new_strides);
    }
    // Each level releases only the tail of its own dimension, inside slices its callers keep, so
    // no element is released twice. From {3, 4} to {2, 3}, rows 0 and 1 release one element each
    // and the outer level releases the 4 of row 2: 6 released, 6 kept.
    if (a->sizes[d] > new_sizes[d])
        release_elements(a, ctx, from + std::size_t(kept) * a->strides[d] * size,
                        std::uint64_t(a->sizes[d] - new_sizes[d]) * a->strides[d]);
}

} // namespace

CTableauDynamique::~CTableauDynamique() {
    MEM_Libere(elements);
    elements = nullptr;
}

std::uint32_t VAL_nErreurDimension(DimTableau result, const std::int32_t* sizes, std::uint32_t count) {
    if (result == DimTableau::Ok)
        return 0;
    // BadSize covers both a negative size and a total above the cap, so the sizes are looked at
    // again to tell them apart; pass the same ones that were refused.
    if (result == DimTableau::BadSize && has_negative(sizes, count))
        return msg::IndiceHorsBornes;
    return msg::PasAssezDeMemoire;
}

bool VAL_bInitTableaux() {
    if (arrays.pool)
        return true;
    arrays.pool = MEM_pCreePool(kArrayBlockSize, kArraysFirstChunk * kArrayBlockSize,
                                kArraysGrowth);
    if (!arrays.pool)
        return false;
    arrays.ring = new CMaillon;
    return true;
}

void VAL_vFinTableaux(bool abandon) {
    if (!arrays.pool)
        return;
    // The pool total is read before the loop below gives the blocks back.
    if (!abandon)
        ERR_vSignaleNonLiberes(kMsgNonLiberes, nullptr, MEM_nTotalPool(arrays.pool));
    // Arrays never freed go with the pool; their element blocks are freed.
    while (arrays.ring->next() != arrays.ring)
        VAL_vDetruitTableau(static_cast<CTableauDynamique*>(arrays.ring->next()));
    delete arrays.ring;
    arrays.ring = nullptr;
    MEM_vLiberePool(arrays.pool);
    arrays.pool = nullptr;
    arrays.live.clear();
}

std::uint32_t VAL_nNbTableauxVivants() { return static_cast<std::uint32_t>(arrays.live.size()); }

CTableauDynamique* VAL_pCreeTableau(std::uint32_t element_type, std::uint32_t class_or_length,
                                    std::uint32_t dim_count, bool dynamic) {
    if (!arrays.pool || dim_count < 1 || dim_count > kMaxDimensionsTableau)
        return nullptr;
    TypeDescriptor d;
    // The type word holds the type in its low byte and the extension in the next. By-reference
    // elements and elements that are themselves arrays are refused.
    d.type = static_cast<std::uint8_t>(element_type);
    d.ext = static_cast<std::uint8_t>(element_type >> 8);
    d.length = static_cast<std::uint16_t>(class_or_length);
    if (d.by_ref() || d.dim_count() != 0)
        return nullptr;
    // Objects are laid out by their class, which the array names.
    const CLASSE* cls = element_type == type::Object ? CLASSE_pClasseVivante(class_or_length) : nullptr;
    if (element_type == type::Object && !cls)
        return nullptr;
    const std::uint32_t element_size = cls ? cls->instance_size : VAL_nTaille(d, true, nullptr);
    if (element_size == 0)
        return nullptr;
    void* block = MEM_pAllouePool(arrays.pool);
    if (!block)
        return nullptr;
    const std::uintptr_t align = alignof(CTableauDynamique);
    // Rounds up to the alignment: with an alignment of 8, a block at 0x1004 puts the object at
    // 0x1008.
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(block) + align - 1) / align * align;
    auto* a = new (reinterpret_cast<void*>(at)) CTableauDynamique;
    a->insert_before(arrays.ring);
    a->element_type = element_type;
    a->class_or_length = class_or_length;
    a->dim_count = dim_count;
    a->element_size = element_size;
    a->dynamic = dynamic ? 1 : 0;
    // The original block address is kept because the pool must get back that one, not the aligned
    // one.
    arrays.live.emplace(a, block);
    return a;
}

DimTableau VAL_bAlloueElements(CTableauDynamique* a, VMCONTEXTE* ctx, const std::int32_t* sizes) {
    std::uint32_t strides[kMaxDimensionsTableau];
    std::uint64_t bytes = 0;
    if (has_negative(sizes, a->dim_count) || !layout(sizes, a->dim_count, a->element_size, strides, &bytes))
        return DimTableau::BadSize;
    std::uint8_t* block = allocate_block(bytes);
    if (bytes && !block)
        return DimTableau::NoMemory;
    MEM_Libere(a->elements);
    a->elements = block;
    for (std::uint32_t d = 0; d < a->dim_count; ++d) {
        a->sizes[d] = static_cast<std::uint32_t>(sizes[d]);
        a->strides[d] = strides[d];
    }
    // Runs after the sizes and strides are stored, since it reads them; the null old sizes make
    // every element new.
    construct_new_elements(a, ctx, a->elements, a->sizes, a->strides, nullptr);
    return DimTableau::Ok;
}

int VAL_nAdresseElement(const CTableauDynamique* a, const std::uint32_t* indexes, std::uint32_t count, void** out) {
    if (count > a->dim_count)
        return 2;
    if (count < a->dim_count)
        return 3;
    std::uint64_t offset = 0;
    for (std::uint32_t d = count; d-- > 0;) {
        // The unsigned comparison also refuses a negative index converted by the caller, and any
        // index into a dimension of size 0.
        if (indexes[d] >= a->sizes[d])
            return 1;
        // With strides {4, 1}, indexes {2, 1} give 4 * 2 + 1 = 9 elements, scaled to bytes below.
        offset += std::uint64_t(a->strides[d]) * indexes[d];
    }
    *out = a->elements + offset * a->element_size;
    return 0;
}

DimTableau VAL_bRedimensionneTableau(CTableauDynamique* a, VMCONTEXTE* ctx, const std::int32_t* sizes) {
    std::uint32_t new_strides[kMaxDimensionsTableau];
    std::uint32_t new_sizes[kMaxDimensionsTableau] = {};
    std::uint64_t bytes = 0;
    if (has_negative(sizes, a->dim_count) || !layout(sizes, a->dim_count, a->element_size, new_strides, &bytes))
        return DimTableau::BadSize;
    std::uint8_t* block = allocate_block(bytes);
    if (bytes && !block)
        return DimTableau::NoMemory;
    for (std::uint32_t d = 0; d < a->dim_count; ++d)
        new_sizes[d] = static_cast<std::uint32_t>(sizes[d]);
    // Without a new block the new total is zero, so nothing survives and all the old elements are
    // released.
    if (a->elements && block)
        copy_dimension(a, ctx, 0, a->elements, block, new_sizes, new_strides);
    else if (a->elements)
        release_elements(a, ctx, a->elements, VAL_nNbElements(a));
    // Must come before the new sizes are stored: a->sizes still holds the old ones, which tell
    // copied elements from new ones.
    construct_new_elements(a, ctx, block, new_sizes, new_strides, a->elements ? a->sizes : nullptr);
    MEM_Libere(a->elements);
    a->elements = block;
    std::copy(new_sizes, new_sizes + a->dim_count, a->sizes);
    std::copy(new_strides, new_strides + a->dim_count, a->strides);
    return DimTableau::Ok;
}

void VAL_vLibereElements(CTableauDynamique* a, VMCONTEXTE* ctx) {
    if (!a->elements)
        return;
    // Set first, so VAL_pTableauVivant already refuses the handle while the elements are being
    // released. The object stays in the ring and the registry until VAL_vDetruitTableau.
    a->marker = kTableauLibere;
    release_elements(a, ctx, a->elements, VAL_nNbElements(a));
    MEM_Libere(a->elements);
    a->elements = nullptr;
}

std::uint32_t VAL_nNbElements(const CTableauDynamique* a) { return a->sizes[0] * a->strides[0]; }

void VAL_vDetruitTableau(CTableauDynamique* a) {
    // Looks up the pointer's value without reading what it points at, so deleting an array twice
    // is harmless.
    const auto it = arrays.live.find(a);
    if (it == arrays.live.end())
        return;
    void* block = it->second;
    arrays.live.erase(it);
    // Called explicitly because the object was built in place in a pool block. It does not release
    // strings or objects held by the elements; VAL_vLibereElements does that beforehand.
    a->~CTableauDynamique();
    MEM_vLibereBlocPool(arrays.pool, block);
}

CTableauDynamique* VAL_pTableauVivant(std::uint32_t handle) {
    auto* a = static_cast<CTableauDynamique*>(win::arena::ptr_of(handle));
    // The registry is asked before the marker is read, so memory that is not a registered array is
    // not touched.
    if (!handle || !arrays.live.count(a))
        return nullptr;
    return a->marker == kTableauVivant ? a : nullptr;
}

} // namespace qx
