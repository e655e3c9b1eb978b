// Look-ups of the class layer: members, methods, global members and methods
// and ancestor parts, searched with an access mode through the ancestors,
// the error a failed look-up raises, method dispatch and reference nodes.

#include "language/classes/class_layer.h"
#include "language/classes/class_state.h"

#include "foundation/memory.h"
#include "foundation/text_utils.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstring>
#include <new>

namespace qx {
namespace {

// The running procedure lets a failed look-up be retried without restriction:
// bit 0x4000 of the word at offset 44, which is also bit 64 of byte 45, the
// "not a function" flag, so procedures compiled as not functions retry too.
constexpr std::uint16_t kRetryUnrestricted = 0x4000;

bool reachable(std::uint8_t access, std::uint8_t mode) { return (access & mode) == mode; }
// An ancestor is searched as from a descendant.
std::uint8_t deeper(std::uint8_t mode) {
    return (mode & (acces::OwnValue | acces::OwnRef)) ? static_cast<std::uint8_t>(mode * 4) : mode;
}

bool may_retry(VMCONTEXTE* ctx, std::uint8_t mode) {
    return mode != 0 && ctx && ctx->procedure && ctx->procedure->bytes.size() > header::ClassFlags + 1 &&
           (ctx->procedure->word(header::ClassFlags) & kRetryUnrestricted);
}

// A member's own offset; a method is held by the part itself.
std::uint16_t part_offset(const MembreClasse& m) { return m.offset; }
std::uint16_t part_offset(const MethodeClasse&) { return 0; }

std::string folded(const char* name) {
    char f[kNomClasseSize];
    UTIL_vCopieTexteBorne(f, sizeof f, name, sizeof f - 1);
    UTIL_vMajusculeSansAccent(f);
    return f;
}

// A record of one of the class's lists (members, methods, global ones) by
// its name (methods by their folded name), with the offset of its part
// along the path and the class that holds it.
template <class R>
const R* find_record(const CLASSE* c, std::vector<R> CLASSE::*list, const char* name, std::uint8_t mode,
                     std::uint16_t* offset, const CLASSE** holder) {
    for (const R& r : c->*list)
        if (std::strcmp(r.name, name) == 0 && reachable(r.access, mode)) {
            *offset = part_offset(r);
            *holder = c;
            return &r;
        }
    for (const AncetreClasse& a : c->ancestors) {
        if (!reachable(a.access, mode))
            continue;
        std::uint16_t inner = 0;
        if (const R* r = find_record(a.cls, list, name, deeper(mode), &inner, holder)) {
            *offset = static_cast<std::uint16_t>(a.offset + inner);
            return r;
        }
    }
    return nullptr;
}

const MembreClasse* find_member(const CLASSE* c, const char* name, std::uint8_t mode, bool global,
                                std::uint16_t* offset, const CLASSE** holder) {
    return find_record(c, global ? &CLASSE::global_members : &CLASSE::members, name, mode, offset, holder);
}

const MethodeClasse* find_method(const CLASSE* c, const char* name, std::uint8_t mode, bool global,
                                 std::uint16_t* offset, const CLASSE** holder) {
    return find_record(c, global ? &CLASSE::global_methods : &CLASSE::methods, name, mode, offset, holder);
}

// The part of an ancestor: own ancestors' names first, then through them.
const CLASSE* find_ancestor(const CLASSE* c, const char* name, std::uint8_t mode, std::uint16_t* offset) {
    for (const AncetreClasse& a : c->ancestors)
        if (std::strcmp(a.cls->name, name) == 0 && reachable(a.access, mode)) {
            *offset = a.offset;
            return a.cls;
        }
    for (const AncetreClasse& a : c->ancestors) {
        if (!reachable(a.access, mode))
            continue;
        std::uint16_t inner = 0;
        if (const CLASSE* found = find_ancestor(a.cls, name, deeper(mode), &inner)) {
            *offset = static_cast<std::uint16_t>(a.offset + inner);
            return found;
        }
    }
    return nullptr;
}

// Runs a search with the mode, then unrestricted when the running procedure
// allows it.
template <class F> auto with_retry(VMCONTEXTE* ctx, std::uint8_t mode, F search) {
    auto r = search(mode);
    if (!r && may_retry(ctx, mode))
        r = search(0);
    return r;
}

bool any_method(const std::vector<MethodeClasse>& list, const std::string& f) {
    for (const MethodeClasse& m : list)
        if (f == m.name)
            return true;
    return false;
}

bool any_member(const std::vector<MembreClasse>& list, const char* name) {
    for (const MembreClasse& m : list)
        if (std::strcmp(m.name, name) == 0)
            return true;
    return false;
}

// Message of a failed look-up: the row is the kind expected, the column the
// kind the name has.
constexpr std::uint32_t kAccessErrors[5][6] = {
    {4229, 4210, 4213, 4212, 4212, 4213},
    {4209, 4211, 4210, 4212, 4212, 4564},
    {4208, 4211, 4213, 4210, 4565, 4213},
    {4208, 4211, 4213, 4567, 4210, 4213},
    {4209, 4211, 4566, 4212, 4212, 4210},
};

// The part of `ancestor` (the class's own name: the whole object) in an
// object of the class, with its offset; null when it has none.
const CLASSE* ancestor_part(VMCONTEXTE* ctx, const CLASSE* cls, const char* ancestor, std::uint8_t mode,
                            std::uint16_t* offset) {
    *offset = 0;
    if (std::strcmp(cls->name, ancestor) == 0)
        return cls;
    return with_retry(ctx, mode, [&](std::uint8_t md) { return find_ancestor(cls, ancestor, md, offset); });
}

void signal(bool report, VMCONTEXTE* ctx, const CLASSE* cls, const char* name, int expected) {
    if (report)
        CLASSE_nSignaleAcces(ctx, cls, name, expected);
}

// The method `name` of an object through the ancestor named (when given),
// and the object adjusted to the part that holds it; with `report` a miss
// raises its error, else it only answers null.
std::uint8_t* object_method(VMCONTEXTE* ctx, std::uint8_t* object, const char* ancestor, const char* name,
                            CodeBlock** out_block, bool report) {
    *out_block = nullptr;
    NoeudClasse* node = CLASSE_pNoeudObjet(object);
    if (!node) {
        if (report)
            ERR_nSignale(ctx, msg::ObjetDynamiqueNonAlloue, nullptr, nullptr);
        return nullptr;
    }
    CLASSE* cls = node->cls;
    const CLASSE* current = ctx ? CLASSE_pClasseObjet(static_cast<std::uint8_t*>(class_slot_ptr(ctx->current_object)))
                                : nullptr;
    const std::uint8_t mode = current == cls ? acces::OwnValue : acces::OtherValue;
    std::uint16_t part = 0;
    const CLASSE* start = cls;
    if (ancestor) {
        start = ancestor_part(ctx, cls, ancestor, mode, &part);
        if (!start) {
            signal(report, ctx, cls, ancestor, genre::Ancestor);
            return nullptr;
        }
    }
    const std::string f = folded(name);
    std::uint16_t offset = 0;
    const CLASSE* holder = nullptr;
    const MethodeClasse* m = with_retry(ctx, mode, [&](std::uint8_t md) {
        return find_method(start, f.c_str(), md, false, &offset, &holder);
    });
    if (!m) {
        signal(report, ctx, start, name, genre::Method);
        return nullptr;
    }
    if (m->is_virtual && !ancestor) {
        // The most derived version, from the start of the whole object.
        std::uint8_t* whole = object - node->offset;
        std::uint16_t from_whole = 0;
        if (const MethodeClasse* d = find_method(node->owner, f.c_str(), 0, false, &from_whole, &holder)) {
            *out_block = d->block;
            return whole + from_whole;
        }
    }
    *out_block = m->block;
    return object + part + offset;
}

} // namespace

const MethodeClasse* class_find_method(const CLASSE* c, const char* name, std::uint8_t mode, std::uint16_t* offset) {
    const CLASSE* holder = nullptr;
    return find_method(c, name, mode, false, offset, &holder);
}

int CLASSE_nGenreNom(const CLASSE* c, const char* name) {
    const std::string f = folded(name);
    if (any_member(c->members, name))
        return genre::Member;
    if (any_method(c->methods, f))
        return genre::Method;
    if (any_method(c->global_methods, f))
        return genre::GlobalMethod;
    if (any_member(c->global_members, name))
        return genre::GlobalMember;
    for (const AncetreClasse& a : c->ancestors) {
        if (std::strcmp(a.cls->name, name) == 0)
            return genre::Ancestor;
        if (const int g = CLASSE_nGenreNom(a.cls, name))
            return g;
    }
    return genre::Unknown;
}

void CLASSE_nSignaleAcces(VMCONTEXTE* ctx, const CLASSE* cls, const char* name, int expected) {
    if (expected < genre::Ancestor || expected > genre::GlobalMember) {
        ERR_nSignale(ctx, msg::ErreurSyntaxe, nullptr, nullptr);
        return;
    }
    const int actual = CLASSE_nGenreNom(cls, name);
    ERR_nSignale(ctx, kAccessErrors[expected - 1][actual], name, nullptr);
}

std::uint16_t CLASSE_nMembreObjet(VMCONTEXTE* ctx, CLASSE* cls, const char* name, std::uint8_t mode,
                                  TypeDescriptor* out_desc, CLASSE** out_class) {
    std::uint16_t offset = 0;
    const CLASSE* holder = nullptr;
    const MembreClasse* m = with_retry(ctx, mode, [&](std::uint8_t md) {
        return find_member(cls, name, md, false, &offset, &holder);
    });
    if (!m) {
        CLASSE_nSignaleAcces(ctx, cls, name, genre::Member);
        return 65535;
    }
    if (out_desc)
        *out_desc = m->desc;
    if (out_class)
        *out_class = m->cls;
    return offset;
}

std::uint8_t* CLASSE_pMembreGlobal(VMCONTEXTE* ctx, CLASSE* cls, const char* name, std::uint8_t mode,
                                   TypeDescriptor* out_desc, CLASSE** out_class) {
    std::uint16_t offset = 0;
    const CLASSE* holder = nullptr;
    const MembreClasse* m = with_retry(ctx, mode, [&](std::uint8_t md) {
        return find_member(cls, name, md, true, &offset, &holder);
    });
    if (!m) {
        CLASSE_nSignaleAcces(ctx, cls, name, genre::GlobalMember);
        return nullptr;
    }
    if (out_desc)
        *out_desc = m->desc;
    if (out_class)
        *out_class = m->cls;
    // The offset is the record's own: global storage lies in the holder's block.
    return holder->global_block ? holder->global_block + m->offset : nullptr;
}

CLASSE* CLASSE_pMethodeGlobale(VMCONTEXTE* ctx, CLASSE* cls, const char* name, std::uint8_t mode,
                               CodeBlock** out_block) {
    const std::string f = folded(name);
    std::uint16_t offset = 0;
    const CLASSE* holder = nullptr;
    const MethodeClasse* m = with_retry(ctx, mode, [&](std::uint8_t md) {
        return find_method(cls, f.c_str(), md, true, &offset, &holder);
    });
    if (!m) {
        CLASSE_nSignaleAcces(ctx, cls, name, genre::GlobalMethod);
        return nullptr;
    }
    if (out_block)
        *out_block = m->block;
    return const_cast<CLASSE*>(holder);
}

std::uint16_t CLASSE_nPartieAncetre(VMCONTEXTE* ctx, CLASSE* cls, const char* ancestor, std::uint8_t mode,
                                    CLASSE** out_class) {
    std::uint16_t offset = 0;
    const CLASSE* a = ancestor_part(ctx, cls, ancestor, mode, &offset);
    if (!a) {
        CLASSE_nSignaleAcces(ctx, cls, ancestor, genre::Ancestor);
        if (out_class)
            *out_class = nullptr;
        return 65535;
    }
    if (out_class)
        *out_class = const_cast<CLASSE*>(a);
    return offset;
}

std::uint8_t* CLASSE_pChercheMethode(VMCONTEXTE* ctx, std::uint8_t* object, const char* ancestor,
                                     const char* name, CodeBlock** out_block) {
    return object_method(ctx, object, ancestor, name, out_block, true);
}

std::uint8_t* CLASSE_pMethodeNommee(VMCONTEXTE* ctx, const char* text, CodeBlock** out_block) {
    *out_block = nullptr;
    if (!text || !ctx)
        return nullptr;
    const std::string t = text;
    const std::size_t pair = t.find("::");
    std::string part, method;
    bool member = false;
    if (t.rfind("::", 0) == 0) {
        method = t.substr(2);
    } else if (t[0] == ':' && pair != std::string::npos) {
        part = t.substr(1, pair - 1);
        method = t.substr(pair + 2);
        member = true;
    } else if (t[0] == ':') {
        method = t.substr(1);
    } else if (pair != std::string::npos && pair > 0) {
        part = t.substr(0, pair);
        method = t.substr(pair + 2);
    }
    if (method.empty() || method.find(':') != std::string::npos || (member && part.empty()))
        return nullptr;
    std::uint8_t* current = static_cast<std::uint8_t*>(class_slot_ptr(ctx->current_object));
    CLASSE* own = current ? CLASSE_pClasseObjet(current) : nullptr;
    if (member) {
        // The member holds an object, or the address of a dynamic one.
        if (!own)
            return nullptr;
        const std::string name = folded(part.c_str());
        std::uint16_t offset = 0;
        const CLASSE* holder = nullptr;
        const MembreClasse* m = find_member(own, name.c_str(), acces::OwnValue, false, &offset, &holder);
        if (!m)
            m = find_member(own, part.c_str(), acces::OwnValue, false, &offset, &holder);
        if (!m || m->desc.dim_count())
            return nullptr;
        std::uint8_t* target = nullptr;
        if (m->desc.word() == type::DynObject)
            target = static_cast<std::uint8_t*>(class_slot_ptr(bytes::get_u32(current + offset, 0)));
        else if (m->desc.base() == type::Object && !m->desc.ext)
            target = current + offset;
        return target ? object_method(ctx, target, nullptr, method.c_str(), out_block, false) : nullptr;
    }
    if (part.empty())
        return own ? object_method(ctx, current, nullptr, method.c_str(), out_block, false) : nullptr;
    // A class name: the method of the current object's part of that class,
    // else a global method of the class.
    CLASSE* named = CLASSE_pTrouve(part.c_str());
    if (!named)
        return nullptr;
    if (own)
        if (std::uint8_t* on = object_method(ctx, current, named->name, method.c_str(), out_block, false))
            return on;
    const std::string f = folded(method.c_str());
    std::uint16_t offset = 0;
    const CLASSE* holder = nullptr;
    if (const MethodeClasse* m = with_retry(ctx, acces::OtherValue, [&](std::uint8_t md) {
            return find_method(named, f.c_str(), md, true, &offset, &holder);
        }))
        *out_block = m->block;
    return nullptr;
}

CodeBlock* CLASSE_pConstructeur(const CLASSE* cls) {
    return cls->constructor ? cls->methods[cls->constructor - 1u].block : nullptr;
}

CodeBlock* CLASSE_pDestructeur(const std::uint8_t* object) {
    const CLASSE* cls = CLASSE_pClasseObjet(object);
    return cls && cls->destructor ? cls->methods[cls->destructor - 1u].block : nullptr;
}

NoeudClasse* CLASSE_pNoeudClasse(CLASSE* owner, CLASSE* cls) {
    for (NoeudClasse* n = owner->nodes; n; n = n->next)
        if (n->cls == cls)
            return n;
    std::uint16_t offset = 0;
    if (cls != owner && !find_ancestor(owner, cls->name, 0, &offset))
        return nullptr;
    ClassState& s = class_state();
    void* block = s.node_pool ? MEM_pAllouePool(s.node_pool) : nullptr;
    if (!block)
        return nullptr;
    const auto at = (reinterpret_cast<std::uintptr_t>(block) + alignof(NoeudClasse) - 1) / alignof(NoeudClasse) *
                    alignof(NoeudClasse);
    auto* n = new (reinterpret_cast<void*>(at)) NoeudClasse{cls, owner, offset, owner->nodes};
    owner->nodes = n;
    s.nodes.emplace(n, block);
    return n;
}

NoeudClasse* CLASSE_pNoeudObjet(const std::uint8_t* object) {
    if (!object)
        return nullptr;
    auto* n = static_cast<NoeudClasse*>(class_slot_ptr(bytes::get_u32(object, 0)));
    return n && class_state().nodes.count(n) ? n : nullptr;
}

CLASSE* CLASSE_pClasseObjet(const std::uint8_t* object) {
    NoeudClasse* n = CLASSE_pNoeudObjet(object);
    return n ? n->cls : nullptr;
}

} // namespace qx
