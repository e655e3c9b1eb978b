// The class table: class blocks and reference nodes from their pools, records
// of ancestors, members and methods, the reader of compiled class
// descriptions, and the layout of a class.

#include "language/classes/class_layer.h"
#include "language/classes/class_state.h"

#include "foundation/memory.h"
#include "foundation/text_utils.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qx {

ClassState& class_state() {
    // Built on the first call, so the state exists however early a source asks for it, and the
    // same instance serves the whole class layer.
    static ClassState s;
    return s;
}

void* class_slot_ptr(std::uint32_t slot) {
    const auto address = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(slot));
    return slot && win::arena::contains(address) ? win::arena::ptr_of(slot) : nullptr;
}

namespace {

constexpr std::uint32_t kFirstChunk = 20;
constexpr std::uint16_t kGrowth = 5;
// A pool block may start at any address, so it carries alignof extra bytes: moving up to the next
// aligned address costs at most alignof - 1 of them, and the record still fits.
constexpr std::uint32_t kClassBlock = sizeof(CLASSE) + alignof(CLASSE);
constexpr std::uint32_t kNodeBlock = sizeof(NoeudClasse) + alignof(NoeudClasse);
constexpr std::uint16_t kMethodGlobal = 0x2, kMethodVirtual = 0x4;
constexpr std::uint32_t kMaxInstance = 65533; // the object and its two marks fit a pool block

// Rounds up to a multiple of `align`; an address already aligned stays put. With align 8, address
// 4099 gives (4099 + 7) / 8 = 513, times 8 = 4104.
void* aligned(void* block, std::size_t align) {
    const auto at = (reinterpret_cast<std::uintptr_t>(block) + align - 1) / align * align;
    return reinterpret_cast<void*>(at);
}

void copy_name(char* out, const char* name) {
    UTIL_vCopieTexteBorne(out, kNomClasseSize, name ? name : "", kNomClasseSize - 1);
}

bool folded_is(const char* name, const char* a, const char* b) {
    return UTIL_bEgalSansCasse(name, a) || UTIL_bEgalSansCasse(name, b);
}

// A class named by another: found, or created as a placeholder.
CLASSE* find_or_placeholder(const char* name) {
    if (CLASSE* c = CLASSE_pTrouve(name))
        return c;
    // CLASSE_pCree also enters the placeholder in the table, so later mentions of the name share
    // it. CLASSE_pLitDescription fills that same block in place, which keeps the pointers already
    // stored in ancestor and member records valid.
    CLASSE* c = CLASSE_pCree(name);
    if (c)
        c->flags |= classflag::Placeholder;
    return c;
}

// While either flag is set the instance size is provisional, so a class that embeds this one must
// become Pending too.
bool not_ready(const CLASSE* c) { return (c->flags & (classflag::Pending | classflag::Placeholder)) != 0; }

// Storage of a member; an object member (or array of objects) takes its
// class's instance size.
std::uint32_t member_size(MembreClasse& m) {
    // This changes the descriptor, not just the answer: the length is written into `m`.
    // CLASSE_bAjouteMembre therefore calls it before copying the record into its list, and
    // lay_members calls it again once the member's class has its final size. References and
    // extended descriptors keep their own length.
    if (m.cls && m.desc.base() == type::Object && !m.desc.ext && !m.desc.by_ref())
        m.desc.length = m.cls->instance_size;
    return VAL_nTaille(m.desc, false, nullptr);
}

// Releases what hangs on the class before the class itself. Nodes and class were built with
// placement new in pool blocks, so their destructors are called by hand and the pool gets back the
// original block from the registry, not the aligned address.
void destroy_block(CLASSE* c) {
    ClassState& s = class_state();
    for (NoeudClasse* n = c->nodes; n;) {
        // The link is read first because the node may be gone by the end of the pass.
        NoeudClasse* next = n->next;
        if (auto it = s.nodes.find(n); it != s.nodes.end()) {
            void* block = it->second;
            s.nodes.erase(it);
            n->~NoeudClasse();
            MEM_vLibereBlocPool(s.node_pool, block);
        }
        n = next;
    }
    c->nodes = nullptr;
    MEM_Libere(c->global_block);
    c->global_block = nullptr;
    auto it = s.classes.find(c);
    if (it == s.classes.end())
        return;
    void* block = it->second;
    s.classes.erase(it);
    c->signature = 0;
    c->~CLASSE();
    MEM_vLibereBlocPool(s.class_pool, block);
}

// Raises a layout error with the class code as its location.
void layout_error(VMCONTEXTE* ctx, const CLASSE* c, std::uint32_t id, const char* detail) {
    ERR_vCompleteInfo(ctx, c->class_code, 0);
    ERR_nSignale(ctx, id, detail, nullptr);
}

// Offsets of a list of members from `size`; false when they pass 64 KB.
bool lay_members(VMCONTEXTE* ctx, CLASSE* c, std::vector<MembreClasse>& members, std::uint32_t* size) {
    for (MembreClasse& m : members) {
        m.offset = static_cast<std::uint16_t>(*size);
        if (m.cls) {
            if (m.cls->flags & classflag::Placeholder) {
                layout_error(ctx, c, msg::ClasseNonDefinie, m.cls->name);
                return false;
            }
            // The member's class is laid out first, since its instance size is needed below. If it
            // is still Pending afterwards its own layout failed and has raised the error, so this
            // one just stops.
            CLASSE_vOrganise(ctx, m.cls);
            if (m.cls->flags & classflag::Pending)
                return false;
        }
        *size += member_size(m);
        if (*size > kMaxInstance) {
            layout_error(ctx, c, msg::TailleVariable, c->name);
            return false;
        }
    }
    return true;
}

} // namespace

// Must succeed before classes are created: without a class pool CLASSE_pCree answers null. When
// one pool is missing, CLASSE_vFin clears up the other and the state is back to empty.
bool CLASSE_bInit() {
    ClassState& s = class_state();
    s.table.clear();
    s.class_pool = MEM_pCreePool(kClassBlock, kClassBlock * kFirstChunk, kGrowth);
    s.node_pool = MEM_pCreePool(kNodeBlock, kNodeBlock * kFirstChunk, kGrowth);
    if (!s.class_pool || !s.node_pool) {
        CLASSE_vFin(true);
        return false;
    }
    return true;
}

void CLASSE_vFin(bool abandon) {
    ClassState& s = class_state();
    // Works on a copy because CLASSE_vDetruit removes the class from the table while the loop
    // runs. The pools go after the loop, as destroying a class hands blocks back to them, and the
    // compiled blocks go last, as classes hold plain pointers to them.
    const std::vector<CLASSE*> table = s.table;
    for (CLASSE* c : table)
        CLASSE_vDetruit(c, abandon);
    s.table.clear();
    MEM_vLiberePool(s.class_pool);
    MEM_vLiberePool(s.node_pool);
    s.class_pool = s.node_pool = nullptr;
    s.classes.clear();
    s.nodes.clear();
    s.objects.clear();
    s.blocks.clear();
}

void CLASSE_vDetruit(CLASSE* c, bool empty) {
    ClassState& s = class_state();
    if (c->object_pool) {
        // Objects still allocated go with the pool, unconstructed.
        for (auto it = s.objects.begin(); it != s.objects.end();)
            it = it->second == c ? s.objects.erase(it) : std::next(it);
        if (empty)
            MEM_vVidePool(c->object_pool);
        const unsigned long count = MEM_nTotalPool(c->object_pool);
        if (count)
            class_report_leak(c->name, count);
        MEM_vLiberePool(c->object_pool);
        c->object_pool = nullptr;
    }
    // The class leaves the table before its block is released, so a search by name cannot meet a
    // dead class. Ancestor and member records of other classes that point here are not updated.
    s.table.erase(std::remove(s.table.begin(), s.table.end(), c), s.table.end());
    destroy_block(c);
}

// Does not look for an existing class of that name; callers that want one class per name search
// first. CLASSE_pTrouve answers the earliest one in the table.
CLASSE* CLASSE_pCree(const char* name) {
    ClassState& s = class_state();
    if (!s.class_pool)
        return nullptr;
    void* block = MEM_pAllouePool(s.class_pool);
    if (!block)
        return nullptr;
    auto* c = new (aligned(block, alignof(CLASSE))) CLASSE;
    copy_name(c->name, name);
    // The raw block is remembered because the class may sit a few bytes into it and the pool must
    // get the block itself back. The same entry is what marks the class as live.
    s.classes.emplace(c, block);
    s.table.push_back(c);
    return c;
}

CLASSE* CLASSE_pTrouve(const char* name) {
    for (CLASSE* c : class_state().table)
        if (std::strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

std::size_t CLASSE_nNbClasses() { return class_state().table.size(); }

CLASSE* CLASSE_pClasse(std::size_t i) {
    const auto& t = class_state().table;
    return i < t.size() ? t[i] : nullptr;
}

CLASSE* CLASSE_pClasseVivante(std::uint32_t slot) {
    auto* c = static_cast<CLASSE*>(class_slot_ptr(slot));
    // The address is only compared with the registry and not read through, so a slot that still
    // holds a destroyed class's address answers null.
    return c && class_state().classes.count(c) ? c : nullptr;
}

bool CLASSE_bAjouteAncetre(CLASSE* cls, const char* name, std::uint8_t access) {
    CLASSE* a = find_or_placeholder(name);
    if (!a)
        return false;
    // The part starts where the object ends so far: with instance_size 4 and an ancestor of 12
    // bytes, its offset is 4 and the new size 16. For a Pending class these are provisional, and
    // CLASSE_vOrganise computes them again.
    cls->ancestors.push_back({a, access, cls->instance_size});
    const std::uint32_t size = std::uint32_t(cls->instance_size) + a->instance_size;
    // The sum is made in 32 bits and capped before narrowing: 60000 + 10000 would wrap to 4464 in
    // 16 bits, but gives 65533 here.
    cls->instance_size = static_cast<std::uint16_t>(std::min(size, kMaxInstance));
    if (not_ready(a))
        cls->flags |= classflag::Pending;
    // CLASSE_pAjouteMethode relies on the inherited Virtual flag, so ancestors have to be added
    // before methods.
    cls->flags |= a->flags & (classflag::Virtual | classflag::VirtualDestructor);
    return true;
}

bool CLASSE_bAjouteMembre(CLASSE* cls, const char* name, const TypeDescriptor& d, const char* class_name,
                          std::uint8_t access, bool global) {
    MembreClasse m;
    copy_name(m.name, name);
    m.desc = d;
    m.access = access;
    if (class_name) {
        m.cls = find_or_placeholder(class_name);
        if (!m.cls)
            return false;
        if (not_ready(m.cls))
            cls->flags |= classflag::Pending;
    }
    // Instance and global members are counted in separate areas, each with its own offsets; the
    // offset is the area's size before this member is added.
    std::uint16_t& size = global ? cls->global_size : cls->instance_size;
    m.offset = size;
    size = static_cast<std::uint16_t>(std::min(std::uint32_t(size) + member_size(m), kMaxInstance));
    (global ? cls->global_members : cls->members).push_back(m);
    return true;
}

MethodeClasse* CLASSE_pAjouteMethode(CLASSE* cls, const char* name, std::uint16_t flags, std::uint8_t access) {
    MethodeClasse m;
    copy_name(m.name, name);
    // Look-ups compare against a folded name with strcmp, so the stored name has to be folded as
    // well.
    UTIL_vMajusculeSansAccent(m.name);
    m.access = access;
    const bool global = (flags & kMethodGlobal) != 0;
    if (flags & kMethodVirtual) {
        m.is_virtual = 1;
        cls->flags |= classflag::Virtual;
    } else if ((cls->flags & classflag::Virtual) && CLASSE_bVirtuelleHeritee(cls, m)) {
        m.is_virtual = 1;
    }
    std::vector<MethodeClasse>& list = global ? cls->global_methods : cls->methods;
    list.push_back(m);
    // Positions count from 1, leaving 0 for "none"; CLASSE_pConstructeur and CLASSE_pDestructeur
    // subtract 1 to index the list.
    const auto position = static_cast<std::uint16_t>(list.size());
    if (!global && folded_is(m.name, "CONSTRUCTEUR", "CONSTRUCTOR")) {
        cls->constructor = position;
    } else if (!global && folded_is(m.name, "DESTRUCTEUR", "DESTRUCTOR")) {
        cls->destructor = position;
        if (m.is_virtual)
            cls->flags |= classflag::VirtualDestructor;
    }
    // Points into the vector, so it holds only until the next method is added to the same list.
    return &list.back();
}

bool CLASSE_bAjouteMethodeBloc(CLASSE* cls, CodeBlock* block) {
    if (!block || block->bytes.size() <= header::MethodAccess)
        return false;
    // The method's name is the block's name up to its first dot, or all of it without one:
    // "Calc.Sum" gives "Calc", which is then folded.
    const std::string name = block->name.substr(0, block->name.find('.'));
    MethodeClasse* m = CLASSE_pAjouteMethode(cls, name.c_str(), block->word(header::ClassFlags),
                                             block->bytes[header::MethodAccess]);
    m->block = block;
    return true;
}

// Expects a folded name. Mode 0 finds methods whatever their access, so a private one counts too.
// A match that is not virtual in one ancestor does not end the search: the next ancestor is still
// tried.
bool CLASSE_bVirtuelleHeritee(const CLASSE* cls, const MethodeClasse& method) {
    for (const AncetreClasse& a : cls->ancestors) {
        if (!(a.cls->flags & classflag::Virtual))
            continue;
        std::uint16_t offset = 0;
        if (const MethodeClasse* m = class_find_method(a.cls, method.name, 0, &offset))
            if (m->is_virtual)
                return true;
    }
    return false;
}

// ---- Descriptions ------------------------------------------------------------

namespace {

// A reader over one description that refuses to pass its end.
class DescriptionReader {
public:
    // Failure sticks: once a read would pass the end, the later ones answer zero or empty and move
    // nothing. A caller can thus read several fields in a row and test ok() afterwards.
    DescriptionReader(const std::uint8_t* p, std::size_t size) : p_(p), size_(size) {}
    bool ok() const { return ok_; }
    std::uint8_t u8() {
        if (!need(1))
            return 0;
        return p_[at_++];
    }
    std::uint16_t u16() {
        if (!need(2))
            return 0;
        const std::uint16_t v = bytes::get_u16(p_, at_);
        at_ += 2;
        return v;
    }
    // A length byte and its characters, cut to a record's name.
    std::string name() {
        const std::uint8_t n = u8();
        if (!need(n))
            return {};
        std::string s(reinterpret_cast<const char*>(p_ + at_), n);
        at_ += n;
        // The position has already moved past all the characters, so cutting the text does not
        // shift the next field: length 5 with "AB", a zero and "CD" gives "AB" and skips five
        // bytes.
        s = s.substr(0, std::min(s.find('\0'), kNomClasseSize - 1));
        return s;
    }
    TypeDescriptor descriptor() {
        if (!need(kDescriptorSize))
            return {};
        const TypeDescriptor d = TypeDescriptor::read(p_ + at_);
        at_ += kDescriptorSize;
        return d;
    }

private:
    bool need(std::size_t n) {
        // Compares with the bytes left rather than adding to the position, so a large count cannot
        // overflow; `at_` does not exceed `size_`, so the subtraction cannot wrap.
        if (!ok_ || size_ - at_ < n)
            ok_ = false;
        return ok_;
    }
    const std::uint8_t* p_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

struct ParsedMember {
    std::string name;
    std::uint8_t access;
    TypeDescriptor desc;
    std::string class_name; // empty: no class
    bool global;
};

// Holds a whole description before any class is touched, so a malformed one leaves the table as it
// was.
struct ParsedClass {
    std::string name;
    std::uint16_t flags = 0;
    std::vector<std::pair<std::string, std::uint8_t>> ancestors;
    std::vector<ParsedMember> members;
};

// Bits of the byte that precedes a record and tells what follows it. The bytes 0x40, 0x1, 0x8, 0x4
// in turn announce the class flags, one ancestor, one member with a class name, and the end.
constexpr std::uint8_t kFlagAncestor = 0x1, kFlagEnd = 0x4, kFlagClass = 0x8, kFlagGlobal = 0x10,
                       kFlagClassFlags = 0x40;
constexpr std::uint8_t kLastType = type::DynArray;

bool parse(const std::uint8_t* p, std::size_t size, ParsedClass* out) {
    DescriptionReader r(p, size);
    // Read only to step over the two bytes before the name.
    r.u16();
    out->name = r.name();
    std::uint8_t f = r.u8();
    if (f & kFlagClassFlags) {
        out->flags = r.u16();
        f = r.u8();
    }
    while (r.ok() && (f & kFlagAncestor)) {
        std::string name = r.name();
        const std::uint8_t access = r.u8();
        out->ancestors.emplace_back(std::move(name), access);
        f = r.u8();
    }
    // Without the ok() test a cut description would loop on: a failed read answers 0, which lacks
    // the end bit.
    while (r.ok() && !(f & kFlagEnd)) {
        ParsedMember m;
        m.name = r.name();
        m.access = r.u8();
        m.desc = r.descriptor();
        if (f & kFlagClass)
            m.class_name = r.name();
        m.global = (f & kFlagGlobal) != 0;
        // Also stops a member cut short by the end of the data when its name or expected class
        // name comes out empty.
        if (m.desc.base() > kLastType || m.name.empty() || ((f & kFlagClass) && m.class_name.empty()))
            return false;
        out->members.push_back(std::move(m));
        f = r.u8();
    }
    return r.ok() && !out->name.empty();
}

} // namespace

CLASSE* CLASSE_pLitDescription(const std::uint8_t* description, std::size_t size, bool look_up) {
    ParsedClass d;
    if (!parse(description, size, &d))
        return nullptr;
    CLASSE* c = look_up ? CLASSE_pTrouve(d.name.c_str()) : nullptr;
    // A class already described is answered as it stands and the new description is ignored, so
    // several blocks may list the same class. Only a placeholder is filled in.
    if (c && !(c->flags & classflag::Placeholder))
        return c;
    const bool created = !c;
    if (created && !(c = CLASSE_pCree(d.name.c_str())))
        return nullptr;
    // The placeholder flag goes before the members are added, so a class that names itself in a
    // member does not find itself unfinished.
    c->flags = static_cast<std::uint16_t>((c->flags & ~classflag::Placeholder) | d.flags);
    bool ok = true;
    for (const auto& [name, access] : d.ancestors)
        ok = ok && CLASSE_bAjouteAncetre(c, name.c_str(), access);
    for (const ParsedMember& m : d.members)
        ok = ok && CLASSE_bAjouteMembre(c, m.name.c_str(), m.desc, m.class_name.empty() ? nullptr : m.class_name.c_str(),
                                        m.access, m.global);
    // A Pending class waits for CLASSE_vOrganise to get its global storage, because its global
    // size may still change.
    if (ok && !(c->flags & classflag::Pending) && c->global_size && !c->global_block) {
        c->global_block = static_cast<std::uint8_t*>(MEM_pAlloue(c->global_size, gmem::MoveableZero));
        ok = c->global_block != nullptr;
    }
    if (!ok) {
        if (created) {
            CLASSE_vDetruit(c, true);
        } else {
            // Other classes name it: it stays a placeholder.
            c->ancestors.clear();
            c->members.clear();
            c->global_members.clear();
            // The size returns to 4, the start CLASSE_vOrganise uses too, so a later description
            // can be read into this class from scratch.
            c->instance_size = 4;
            c->global_size = 0;
            c->flags = classflag::Placeholder;
        }
        return nullptr;
    }
    return c;
}

// Reads the listed classes in order and answers the last one without the NotMain flag. If all
// carry it the answer is null with no error raised. Classes read before a failing entry stay in
// the table.
CLASSE* CLASSE_pChargeDescriptions(VMCONTEXTE* ctx, CodeBlock* block) {
    if (block->class_list.empty()) {
        ERR_vCompleteInfo(ctx, block, 0);
        ERR_nSignale(ctx, msg::ClasseNonDefinie, block->name.c_str(), nullptr);
        return nullptr;
    }
    CLASSE* main = nullptr;
    for (std::uint16_t e : block->class_list) {
        // The validator keeps every entry inside the name area.
        const std::size_t left = e < block->names_size ? block->names_size - e : 0;
        CLASSE* c = CLASSE_pLitDescription(block->names + e, left, true);
        if (!c) {
            ERR_vCompleteInfo(ctx, block, 0);
            BlockError fault{BlockFault::class_list, e, e};
            ERR_nSignale(ctx, left ? msg::CodeInvalide : msg::PasAssezDeMemoire, fault.text().c_str(), nullptr);
            return nullptr;
        }
        if (!(c->flags & classflag::NotMain))
            main = c;
    }
    return main;
}

CLASSE* CLASSE_pChargeBlocs(VMCONTEXTE* ctx, CodeBlock* class_code, CodeBlock* ending_code,
                            const std::vector<CodeBlock*>& methods, const char* origin, std::uint16_t number) {
    if (!class_code)
        return nullptr;
    CLASSE* c = CLASSE_pChargeDescriptions(ctx, class_code);
    if (!c)
        return nullptr;
    // The class only borrows these blocks: whoever owns them must keep them as long as the class.
    // For classes from the library, that owner is the `blocks` list of the class state.
    c->class_code = class_code;
    c->ending_code = ending_code;
    c->origin_name = origin ? origin : "";
    c->origin_number = number;
    // The code area begins with its length: more than an END means code to run.
    if (class_code->code_size > 7)
        c->flags |= classflag::RunCode;
    if (ending_code)
        c->flags |= classflag::RunEnding;
    for (CodeBlock* m : methods) {
        if (!CLASSE_bAjouteMethodeBloc(c, m)) {
            ERR_nSignale(ctx, msg::PasAssezDeMemoire, m ? m->name.c_str() : "", nullptr);
            return nullptr;
        }
    }
    return c;
}

// ---- Layout --------------------------------------------------------------------

void CLASSE_vOrganise(VMCONTEXTE* ctx, CLASSE* c) {
    // Lays out a Pending class after the classes it contains. The early returns leave Pending set,
    // and that is how the callers in this recursion learn of a failure.
    if (c->flags & classflag::Pending) {
        // Pending and Started together mean the layout was entered and has not finished, as when A
        // holds B and B holds A: the second visit to A ends here instead of recursing without end.
        if (c->flags & classflag::Started) {
            layout_error(ctx, c, msg::CycleClasses, nullptr);
            return;
        }
        c->flags |= classflag::Started;
        // The first 4 bytes of an object are the slot of its node, which CLASSE_pNoeudObjet reads.
        // Two ancestors of 12 and 8 bytes then lie at 4 and 16, a 2-byte member at 24, and the
        // instance size is 26.
        std::uint32_t size = 4;
        for (AncetreClasse& a : c->ancestors) {
            if (a.cls->flags & classflag::Placeholder) {
                layout_error(ctx, c, msg::ClasseNonDefinie, a.cls->name);
                return;
            }
            CLASSE_vOrganise(ctx, a.cls);
            if (a.cls->flags & classflag::Pending)
                return;
            a.offset = static_cast<std::uint16_t>(size);
            size += a.cls->instance_size;
            c->flags |= a.cls->flags & (classflag::Virtual | classflag::VirtualDestructor);
        }
        if (!lay_members(ctx, c, c->members, &size))
            return;
        c->instance_size = static_cast<std::uint16_t>(std::min(size, kMaxInstance));
        // Global storage has no node slot, so its offsets start at 0.
        std::uint32_t global = 0;
        if (!lay_members(ctx, c, c->global_members, &global))
            return;
        c->global_size = static_cast<std::uint16_t>(global);
        // Methods may have been added while an ancestor was still a placeholder with none of its
        // own, so inherited virtuality is checked again now that the ancestors are complete.
        if (c->flags & classflag::Virtual)
            for (MethodeClasse& m : c->methods)
                if (!m.is_virtual && CLASSE_bVirtuelleHeritee(c, m))
                    m.is_virtual = 1;
        if (c->global_size && !c->global_block) {
            c->global_block = static_cast<std::uint8_t*>(MEM_pAlloue(c->global_size, gmem::MoveableZero));
            if (!c->global_block) {
                ERR_nSignale(ctx, msg::PasAssezDeMemoire, c->name, nullptr);
                return;
            }
        }
        c->flags &= static_cast<std::uint16_t>(~classflag::Pending);
    }
    if ((c->flags & classflag::RunCode) && c->class_code) {
        // Cleared before the call, so class code that leads back here does not start a second
        // time. Without a context the flag is cleared all the same and the code does not run.
        c->flags &= static_cast<std::uint16_t>(~classflag::RunCode);
        if (ctx)
            VM_vAppelMethode(ctx, c->class_code, 0);
    }
}

void CLASSE_vOrganiseTout(VMCONTEXTE* ctx) {
    // Class code run in the loop may change the table, so a copy is walked and each entry is
    // checked against the live classes before use. Classes added meanwhile are not visited by this
    // pass.
    const std::vector<CLASSE*> table = class_state().table;
    for (CLASSE* c : table)
        if (class_state().classes.count(c))
            CLASSE_vOrganise(ctx, c);
}

void CLASSE_vGetOrigine(const CLASSE* cls, std::string* name, std::uint16_t* number) {
    // Either output may be null when the caller does not need it.
    if (name)
        *name = cls->origin_name;
    if (number)
        *number = cls->origin_number;
}

} // namespace qx
