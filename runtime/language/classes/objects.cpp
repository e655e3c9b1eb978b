// Objects: dynamically created objects in their class's pool and their
// checks, construction and destruction in place (constructor or members),
// the termination of the classes at the end of a run, and the report of
// objects never freed.

#include "language/classes/class_layer.h"
#include "language/classes/class_state.h"

#include "foundation/memory.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace qx {
namespace {

constexpr std::uint32_t kSmallChunk = 5000, kSmallGrowth = 30000, kChunkCap = 65500;

MEMPOOL* object_pool(CLASSE* c) {
    if (c->object_pool)
        return c->object_pool;
    // The two extra bytes are for the guards around the object. A large block passes its own size
    // and a growth of five blocks, capped so that the cast to 16 bits loses nothing: a block of
    // 10000 gives 50000, one of 20000 gives 65500 rather than 100000.
    const std::uint32_t block = c->instance_size + 2u;
    if (block <= kSmallChunk)
        c->object_pool = MEM_pCreePool(block, kSmallChunk, kSmallGrowth);
    else
        c->object_pool = MEM_pCreePool(block, block, static_cast<std::uint16_t>(std::min(5 * block, kChunkCap)));
    return c->object_pool;
}

// Whether a member holds objects constructed in place.
bool holds_objects(const MembreClasse& m) {
    return m.cls && m.desc.base() == type::Object && !m.desc.ext && !m.desc.by_ref();
}

template <class F> void each_element(const MembreClasse& m, std::uint8_t* at, F f) {
    // Elements lie one instance_size apart, so three elements of 12 bytes are visited at offsets
    // 0, 12 and 24. The member must have a class, which holds_objects checks for the callers.
    const std::uint32_t n = VAL_nNbElements(m.desc);
    for (std::uint32_t i = 0; i < n; ++i)
        f(at + std::size_t(i) * m.cls->instance_size);
}

// Serves both an object's members and a class's global members, since offsets count from whichever
// base is passed.
void destroy_members(VMCONTEXTE* ctx, std::vector<MembreClasse>& members, std::uint8_t* base) {
    for (MembreClasse& m : members) {
        if (m.desc.ext)
            continue;
        std::uint8_t* at = base + m.offset;
        if (holds_objects(m))
            each_element(m, at, [&](std::uint8_t* e) { VM_vDetruitObjet(ctx, e); });
        else if (m.desc.base() == type::DynString)
            VM_vLibereChaines(at, m.desc);
    }
}

void terminate(VMCONTEXTE* ctx, CLASSE* c, std::set<CLASSE*>& done) {
    // The class is recorded before the recursion below, so classes that refer to each other in a
    // circle do not recurse without end.
    if (!done.insert(c).second)
        return;
    if (c->flags & classflag::Pending) {
        for (AncetreClasse& a : c->ancestors)
            terminate(ctx, a.cls, done);
        for (MembreClasse& m : c->members)
            if (m.cls)
                terminate(ctx, m.cls, done);
    }
    if (c->flags & classflag::RunEnding) {
        // Cleared before the call, so the ending code cannot be started a second time through this
        // flag. The class's global members are destroyed after it, because that code may still use
        // them.
        c->flags &= static_cast<std::uint16_t>(~classflag::RunEnding);
        if (ctx && c->ending_code)
            VM_vAppelMethode(ctx, c->ending_code, 0);
    }
    if (c->global_block)
        destroy_members(ctx, c->global_members, c->global_block);
}

// The live dynamic object whose storage holds an address past its start.
std::uint8_t* live_object_around(const std::uint8_t* p) {
    // Scans the registry with each object's start excluded: an object at 1000 with an
    // instance_size of 40 answers for 1001 to 1039.
    for (const auto& [o, c] : class_state().objects)
        if (p > o && p < o + c->instance_size)
            return const_cast<std::uint8_t*>(o);
    return nullptr;
}

} // namespace

void class_report_leak(const char* name, unsigned long count) {
    ERR_vSignaleNonLiberes(msg::ObjetsNonLiberes, name, count);
}

// A method runs, and a dynamic reference is assigned, only on a live object.
bool class_object_live(std::uint32_t object) {
    auto* p = static_cast<const std::uint8_t*>(class_slot_ptr(object));
    return p && class_state().objects.count(p) != 0;
}

std::uint8_t* CLASSE_pNouvelObjet(CLASSE* cls) {
    MEMPOOL* pool = object_pool(cls);
    auto* block = pool ? static_cast<std::uint8_t*>(MEM_pAllouePool(pool)) : nullptr;
    if (!block)
        return nullptr;
    // For an instance_size of 12 the block has 14 bytes: guard at 0, object at 1 to 12, guard at
    // 13. VM_vConstruitObjet relies on the zero fill, as it takes a nonzero first word for an
    // object already constructed.
    std::memset(block, 0, cls->instance_size + 2u);
    block[0] = kAvantObjet;
    block[cls->instance_size + 1u] = kApresObjet;
    class_state().objects.emplace(block + 1, cls);
    return block + 1;
}

std::uint32_t CLASSE_nVerifieObjet(const std::uint8_t* object) {
    const auto& objects = class_state().objects;
    // The lookup comes first so that the byte before an unregistered address is not read. A
    // damaged leading guard gives the same answer as an unregistered object; a damaged trailing
    // one reports altered data.
    const auto it = objects.find(object);
    if (it == objects.end() || object[-1] != kAvantObjet)
        return msg::ObjetDynamiqueNonAlloue;
    if (object[it->second->instance_size] != kApresObjet)
        return msg::DonneesAlterees;
    return 0;
}

std::uint32_t CLASSE_nNbObjets(const CLASSE* cls) {
    return cls->object_pool ? MEM_nTotalPool(cls->object_pool) : 0;
}

void CLASSE_vLibereObjet(VMCONTEXTE* ctx, std::uint8_t* object) {
    ClassState& s = class_state();
    // The registry answers for objects freed or never allocated: nothing of
    // them is read. A part of a live object whose class has a virtual
    // destructor frees the whole object.
    if (!s.objects.count(object)) {
        std::uint8_t* whole = live_object_around(object);
        const NoeudClasse* part = whole ? CLASSE_pNoeudObjet(object) : nullptr;
        if (!part || !(part->cls->flags & classflag::VirtualDestructor) || whole + part->offset != object) {
            ERR_nSignale(ctx, msg::ObjetDynamiqueNonAlloue, nullptr, nullptr);
            return;
        }
        object = whole;
    }
    // An object with a damaged guard is neither destroyed nor returned to the pool, and it stays
    // registered.
    if (const std::uint32_t fault = CLASSE_nVerifieObjet(object)) {
        ERR_nSignale(ctx, fault, nullptr, nullptr);
        return;
    }
    CLASSE* cls = s.objects[object];
    // Destroyed while still registered, since methods run only on live objects. The pool then gets
    // back the address it handed out, one byte before the object.
    VM_vDetruitObjet(ctx, object);
    s.objects.erase(object);
    MEM_vLibereBlocPool(cls->object_pool, object - 1);
}

void CLASSE_vConstruitMembres(VMCONTEXTE* ctx, std::uint8_t* object) {
    NoeudClasse* node = CLASSE_pNoeudObjet(object);
    if (!node)
        return;
    CLASSE* cls = node->cls;
    // Ancestors are parts of the same object and keep its owner, which selects their node; an
    // embedded member is a whole object and is its own owner.
    for (AncetreClasse& a : cls->ancestors)
        VM_vConstruitObjet(ctx, object + a.offset, a.cls, node->owner);
    for (MembreClasse& m : cls->members)
        if (holds_objects(m))
            each_element(m, object + m.offset, [&](std::uint8_t* e) { VM_vConstruitObjet(ctx, e, m.cls, m.cls); });
}

void CLASSE_vDetruitMembres(VMCONTEXTE* ctx, std::uint8_t* object) {
    NoeudClasse* node = CLASSE_pNoeudObjet(object);
    if (!node)
        return;
    for (AncetreClasse& a : node->cls->ancestors)
        VM_vDetruitObjet(ctx, object + a.offset);
    destroy_members(ctx, node->cls->members, object);
}

void CLASSE_vTermineProjet(VMCONTEXTE* ctx) {
    std::set<CLASSE*> done;
    // A copy, because ending code and destructors run during the loop and a change to the table
    // would otherwise disturb the iteration.
    const std::vector<CLASSE*> table = class_state().table;
    for (CLASSE* c : table)
        terminate(ctx, c, done);
}

void VM_vConstruitObjet(VMCONTEXTE* ctx, std::uint8_t* slot, CLASSE* cls, CLASSE* owner) {
    if (bytes::get_u32(slot, 0) != 0)
        return;
    NoeudClasse* node = CLASSE_pNoeudClasse(owner ? owner : cls, cls);
    if (!node) {
        ERR_nSignale(ctx, msg::PasAssezDeMemoire, cls->name, nullptr);
        return;
    }
    // Written before anything is constructed, because CLASSE_vConstruitMembres finds the class
    // through this word. A class with a constructor gets that call instead of the member
    // construction below.
    bytes::put_u32(slot, 0, win::arena::slot_of(node));
    if (CodeBlock* ctor = CLASSE_pConstructeur(cls)) {
        if (ctx)
            VM_vAppelMethode(ctx, ctor, win::arena::slot_of(slot));
        return;
    }
    CLASSE_vConstruitMembres(ctx, slot);
}

void VM_vDetruitObjet(VMCONTEXTE* ctx, std::uint8_t* slot) {
    if (!CLASSE_pNoeudObjet(slot))
        return;
    if (CodeBlock* dtor = CLASSE_pDestructeur(slot)) {
        if (ctx)
            VM_vAppelMethode(ctx, dtor, win::arena::slot_of(slot));
    } else {
        CLASSE_vDetruitMembres(ctx, slot);
    }
    // The slot holds no object any more: a second destruction does nothing.
    bytes::put_u32(slot, 0, 0);
}

} // namespace qx
