// Opcodes of objects: the current object, dynamic objects, members and
// class members, method calls, constructors and destructors of locals,
// members and arrays of objects, and the method-context operations.

#include "language/classes/class_layer.h"
#include "language/values/dynamic_array.h"
#include "language/vm/op_helpers.h"
#include "language/vm/ops.h"
#include "layer/arena.h"

#include <cstring>

namespace qx {
namespace {

using namespace ops;

// A method prepared for the call opcode that follows.
struct PreparedMethod {
    std::uint32_t object;
    CodeBlock* block;
};
constexpr std::size_t kMethodCost = 8; // two 32-bit words in the format's units

void push_method(VMCONTEXTE* c, std::uint8_t* object, CodeBlock* block) {
    const PreparedMethod m{win::arena::slot_of(object), block};
    c->cs_push(CallEntry::Method, &m, sizeof m, kMethodCost);
}

std::uint8_t* object_ptr(std::uint32_t slot) { return static_cast<std::uint8_t*>(win::arena::ptr_of(slot)); }

// The current object; 4216 outside a method.
std::uint8_t* current_object(VMCONTEXTE* c) {
    if (!c->current_object)
        raise(c, msg::HorsMethode);
    return object_ptr(c->current_object);
}

CLASSE* class_of(VMCONTEXTE* c, const std::uint8_t* object) {
    CLASSE* cls = CLASSE_pClasseObjet(object);
    if (!cls)
        raise(c, bytes::get_u32(object, 0) ? msg::ObjetDynamiqueNonAlloue : msg::ObjetNonInitialise);
    return cls;
}

const char* name_of(VMCONTEXTE* c, std::uint16_t index) { return c->local(index).name; }

// Access mode: from the class's own code, or from elsewhere.
std::uint8_t mode_for(VMCONTEXTE* c, const CLASSE* cls, bool reference) {
    const bool own = c->current_object && CLASSE_pClasseObjet(object_ptr(c->current_object)) == cls;
    if (own)
        return reference ? acces::OwnRef : acces::OwnValue;
    return reference ? acces::OtherRef : acces::OtherValue;
}

// Pops an object cell: a local object, an object member, a dynamic object
// (checked in the registry) or a reference to one. Another value raises
// `wrong` (4219 or 4220), a null integer 4527.
std::uint8_t* pop_object(VMCONTEXTE* c, std::uint32_t wrong) {
    CELLULEVM cell = *c->pop();
    FreedOnExit freed(cell);
    if (cell.base() != type::Object) {
        const std::uint8_t b = cell.base();
        if ((b == type::I16 || b == type::I32 || b == type::U32) && cell.u32() == 0 && !cell.by_ref())
            raise(c, msg::ObjetDynamiqueNonAlloue);
        raise(c, wrong);
    }
    const bool dynamic = cell.desc().ext != 0;
    std::uint32_t slot = cell.u32();
    if (cell.by_ref())
        slot = dynamic ? bytes::get_u32(referenced(c, cell), 0) : win::arena::slot_of(referenced(c, cell));
    if (!slot)
        raise(c, msg::ObjetDynamiqueNonAlloue);
    if (dynamic && !class_object_live(slot))
        raise(c, msg::ObjetDynamiqueNonAlloue);
    return object_ptr(slot);
}

void push_member(VMCONTEXTE* c, std::uint8_t* at, const TypeDescriptor& d, bool reference) {
    if (!at)
        raise(c, msg::ObjetNonInitialise);
    if (reference)
        VAL_vEmpileReference(c, at, d);
    else
        VAL_vEmpileValeur(c, at, d);
}

// The storage of a local, bound first.
std::uint8_t* local_storage(VMCONTEXTE* c, std::int16_t index) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(index));
    if (!v.value)
        VM_vResoutLocale(c, v);
    if (!v.value)
        raise(c, msg::ObjetNonInitialise);
    return static_cast<std::uint8_t*>(v.value);
}

// A constructor call prepared for the call opcode that follows: the
// caller's result target aside, the constructor and the object.
void prepare_constructor(VMCONTEXTE* c, std::uint8_t* object, CLASSE* cls, CLASSE* owner) {
    CodeBlock* ctor = CLASSE_pConstructeur(cls);
    if (!ctor)
        raise(c, msg::PasDeConstructeur);
    if (!bytes::get_u32(object, 0)) {
        NoeudClasse* node = CLASSE_pNoeudClasse(owner, cls);
        if (!node)
            raise(c, msg::PasAssezDeMemoire);
        bytes::put_u32(object, 0, win::arena::slot_of(node));
    }
    c->push_result_target(c->result_target);
    c->result_target = nullptr;
    push_method(c, object, ctor);
}

// ---- Objects and members -------------------------------------------------------

void op_this(VMCONTEXTE* c) { VAL_vEmpileObjet(c, c->current_object, type::Object); }

void op_new(VMCONTEXTE* c) {
    CLASSE* cls = class_local(c, i16_operand(c));
    const std::uint8_t explicit_call = u8_operand(c);
    std::uint8_t* object = CLASSE_pNouvelObjet(cls);
    if (!object)
        raise(c, msg::PasAssezDeMemoire);
    if (explicit_call) {
        prepare_constructor(c, object, cls, cls);
    } else {
        VM_vConstruitObjet(c, object, cls, cls);
    }
    VAL_vEmpileObjet(c, win::arena::slot_of(object), type::DynObject);
}

void op_delete(VMCONTEXTE* c) {
    CELLULEVM cell = *c->pop();
    FreedOnExit freed(cell);
    std::uint32_t slot = cell.u32();
    std::uint16_t word = cell.type_word();
    if (cell.by_ref()) {
        word = static_cast<std::uint16_t>(word & ~type::ByRef);
        slot = bytes::get_u32(referenced(c, cell), 0);
    }
    if (word == type::DynObject) {
        if (slot)
            CLASSE_vLibereObjet(c, object_ptr(slot));
        return;
    }
    if ((word & 0xFF) == type::DynArray) {
        CTableauDynamique* a = VAL_pTableauVivant(slot);
        if (!a)
            raise(c, msg::TableauNonAlloue);
        if (!a->dynamic)
            raise(c, msg::LibererAttendObjet);
        VAL_vLibereElements(a, c);
        VAL_vDetruitTableau(a);
        return;
    }
    release_dynamic_automation(c, cell);
}

void member_of(VMCONTEXTE* c, std::uint8_t* object, CLASSE* cls, const char* name, bool reference) {
    TypeDescriptor d;
    const std::uint16_t offset = CLASSE_nMembreObjet(c, cls, name, mode_for(c, cls, reference), &d, nullptr);
    push_member(c, offset == 65535 ? nullptr : object + offset, d, reference);
}

void op_member(VMCONTEXTE* c) {
    const char* name = name_of(c, u16_operand(c));
    const bool reference = u8_operand(c) != 0;
    std::uint8_t* object = pop_object(c, msg::MembreSurNonObjet);
    member_of(c, object, class_of(c, object), name, reference);
}

void op_member_anc(VMCONTEXTE* c) {
    CLASSE* ancestor = class_local(c, static_cast<std::int16_t>(u16_operand(c)));
    const char* name = name_of(c, u16_operand(c));
    const bool reference = u8_operand(c) != 0;
    std::uint8_t* object = pop_object(c, msg::MembreSurNonObjet);
    CLASSE* cls = class_of(c, object);
    CLASSE* part = nullptr;
    const std::uint16_t at = CLASSE_nPartieAncetre(c, cls, ancestor->name, mode_for(c, cls, reference), &part);
    if (!part)
        raise(c, msg::ClasseNonDefinie);
    member_of(c, object + at, part, name, reference);
}

void class_member(VMCONTEXTE* c, CLASSE* cls, const char* name, bool reference) {
    TypeDescriptor d;
    std::uint8_t* at = CLASSE_pMembreGlobal(c, cls, name, mode_for(c, cls, reference), &d, nullptr);
    push_member(c, at, d, reference);
}

void op_cmember(VMCONTEXTE* c) {
    CLASSE* cls = class_local(c, i16_operand(c));
    const char* name = name_of(c, u16_operand(c));
    class_member(c, cls, name, u8_operand(c) != 0);
}

void op_cmember_this(VMCONTEXTE* c) {
    const char* name = name_of(c, u16_operand(c));
    const bool reference = u8_operand(c) != 0;
    class_member(c, class_of(c, current_object(c)), name, reference);
}

// ---- Methods -------------------------------------------------------------------

void method_of(VMCONTEXTE* c, std::uint8_t* object, const char* ancestor, const char* name) {
    CodeBlock* block = nullptr;
    std::uint8_t* on = CLASSE_pChercheMethode(c, object, ancestor, name, &block);
    if (!on || !block)
        raise(c, msg::MethodeInconnue);
    push_method(c, on, block);
}

void op_method(VMCONTEXTE* c) {
    const char* name = name_of(c, u16_operand(c));
    method_of(c, pop_object(c, msg::MethodeSurNonObjet), nullptr, name);
}

void op_method_anc(VMCONTEXTE* c) {
    CLASSE* ancestor = class_local(c, i16_operand(c));
    const char* name = name_of(c, u16_operand(c));
    method_of(c, pop_object(c, msg::MethodeSurNonObjet), ancestor->name, name);
}

// A method of a class: an instance method for the current object when the
// class is its own or an ancestor's, else a global method.
void class_method(VMCONTEXTE* c, CLASSE* cls, const char* name) {
    if (c->current_object) {
        std::uint8_t* object = object_ptr(c->current_object);
        CLASSE* own = CLASSE_pClasseObjet(object);
        if (own && CLASSE_nGenreNom(cls, name) == genre::Method &&
            (own == cls || CLASSE_nGenreNom(own, cls->name) == genre::Ancestor)) {
            method_of(c, object, own == cls ? nullptr : cls->name, name);
            return;
        }
    }
    CodeBlock* block = nullptr;
    if (!CLASSE_pMethodeGlobale(c, cls, name, mode_for(c, cls, false), &block) || !block)
        raise(c, msg::MethodeInconnue);
    const PreparedMethod m{c->current_object, block};
    c->cs_push(CallEntry::Method, &m, sizeof m, kMethodCost);
}

void op_method_class(VMCONTEXTE* c) {
    CLASSE* cls = class_local(c, i16_operand(c));
    class_method(c, cls, name_of(c, u16_operand(c)));
}

void op_method_thisclass(VMCONTEXTE* c) {
    const char* name = name_of(c, u16_operand(c));
    class_method(c, class_of(c, current_object(c)), name);
}

void call_method(VMCONTEXTE* c, int count) {
    PreparedMethod m;
    c->cs_pop(CallEntry::Method, &m, sizeof m, kMethodCost);
    VM_vAppel(c, m.block, nullptr, 0, count, m.object);
}

void op_callm(VMCONTEXTE* c) { call_method(c, u8_operand(c)); }
void op_callm_m1(VMCONTEXTE* c) { call_method(c, u8_operand(c) - 1); }

// ---- Constructors and destructors --------------------------------------------------

void op_ctor_prep_l(VMCONTEXTE* c) {
    std::uint8_t* object = local_storage(c, i16_operand(c));
    CLASSE* cls = class_local(c, i16_operand(c));
    prepare_constructor(c, object, cls, cls);
}

void op_ctor_l(VMCONTEXTE* c) {
    std::uint8_t* object = local_storage(c, i16_operand(c));
    CLASSE* cls = class_local(c, i16_operand(c));
    VM_vConstruitObjet(c, object, cls, cls);
}

void op_dtor_l(VMCONTEXTE* c) { VM_vDetruitObjet(c, local_storage(c, i16_operand(c))); }

void op_ctor_members(VMCONTEXTE* c) {
    c->ip += 2;
    CLASSE_vConstruitMembres(c, current_object(c));
}

void op_dtor_members(VMCONTEXTE* c) { CLASSE_vDetruitMembres(c, current_object(c)); }

void op_ctor_array(VMCONTEXTE* c) {
    const std::int16_t local = i16_operand(c);
    std::uint8_t* first = local_storage(c, local);
    CLASSE* cls = class_local(c, i16_operand(c));
    const std::uint16_t count = u16_operand(c);
    // The objects stay inside the local's storage.
    if (std::uint32_t(count) * cls->instance_size > VAL_nTaille(c->local(static_cast<std::size_t>(local)).desc, false, nullptr))
        raise(c, msg::IndiceHorsBornes);
    for (std::uint16_t i = 0; i < count; ++i)
        VM_vConstruitObjet(c, first + std::size_t(i) * cls->instance_size, cls, cls);
}

void op_dtor_array(VMCONTEXTE* c) {
    const std::int16_t local = i16_operand(c);
    std::uint8_t* first = local_storage(c, local);
    const std::int16_t count = i16_operand(c);
    const CLASSE* cls = CLASSE_pClasseObjet(first);
    if (!cls)
        return;
    const std::uint32_t size = VAL_nTaille(c->local(static_cast<std::size_t>(local)).desc, false, nullptr);
    for (std::int16_t i = 0; i < count && std::uint32_t(i + 1) * cls->instance_size <= size; ++i)
        VM_vDetruitObjet(c, first + std::size_t(i) * cls->instance_size);
}

// The member of the current object that `index` names within `cls`, with its
// class; 4220 when it is no object.
std::uint8_t* object_member(VMCONTEXTE* c, CLASSE* cls, std::uint16_t index, CLASSE** member_class,
                            TypeDescriptor* d) {
    std::uint8_t* object = current_object(c);
    const char* name = name_of(c, index);
    const std::uint16_t offset = CLASSE_nMembreObjet(c, cls, name, mode_for(c, cls, true), d, member_class);
    if (offset == 65535 || !*member_class || d->base() != type::Object || d->ext) {
        ERR_nSignale(c, msg::MethodeSurNonObjet, name, nullptr);
        VM_vAbandonne(c, abandon::Error);
    }
    return object + offset;
}

void op_ctor_prep_member(VMCONTEXTE* c) {
    CLASSE* cls = class_local(c, i16_operand(c));
    const auto index = static_cast<std::uint16_t>(i16_operand(c));
    const VARIABLEVM& record = c->local(index);
    std::uint8_t* object = current_object(c);
    if (record.desc.base() == type::ClassRef) {
        // An ancestor's part of the current object.
        CLASSE* own = class_of(c, object);
        CLASSE* part = nullptr;
        const std::uint16_t at = CLASSE_nPartieAncetre(c, own, record.name, 0, &part);
        if (!part)
            raise(c, msg::ClasseNonDefinie);
        prepare_constructor(c, object + at, part, CLASSE_pNoeudObjet(object)->owner);
        return;
    }
    CLASSE* member_class = nullptr;
    TypeDescriptor d;
    std::uint8_t* member = object_member(c, cls, index, &member_class, &d);
    prepare_constructor(c, member, member_class, member_class);
}

void op_ctor_member(VMCONTEXTE* c) {
    const auto index = static_cast<std::uint16_t>(i16_operand(c));
    const std::uint8_t explicit_call = u8_operand(c);
    CLASSE* member_class = nullptr;
    TypeDescriptor d;
    std::uint8_t* member = object_member(c, class_of(c, current_object(c)), index, &member_class, &d);
    if (explicit_call) {
        prepare_constructor(c, member, member_class, member_class);
        return;
    }
    const std::uint32_t n = VAL_nNbElements(d);
    for (std::uint32_t i = 0; i < n; ++i)
        VM_vConstruitObjet(c, member + std::size_t(i) * member_class->instance_size, member_class, member_class);
}

// ---- Method context ------------------------------------------------------------

void op_methctx(VMCONTEXTE* c) {
    const std::uint8_t sub = u8_operand(c);
    if (!c->current_object)
        raise(c, msg::HorsMethode);
    switch (sub) {
    case 0: {
        const std::uint8_t flag = u8_operand(c);
        if (flag == 0 && c->result_target)
            g_opcodes[op_byte(Op::RETVAL)](c);
        g_opcodes[op_byte(Op::ENDGLOBALS)](c);
        g_opcodes[op_byte(Op::END)](c);
        return;
    }
    case 1: {
        const bool reference = u8_operand(c) != 0;
        const char* name = name_of(c, static_cast<std::uint16_t>(i16_operand(c)));
        std::uint8_t* object = current_object(c);
        member_of(c, object, class_of(c, object), name, reference);
        return;
    }
    case 2:
        op_this(c);
        return;
    case 3:
        op_method_class(c);
        return;
    case 4:
        op_cmember(c);
        return;
    case 5:
        op_method_thisclass(c);
        return;
    default:
        op_cmember_this(c);
    }
}

} // namespace

CLASSE* ops::class_local(VMCONTEXTE* c, std::int16_t index) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(index));
    CLASSE* cls = v.desc.base() == type::ClassRef ? static_cast<CLASSE*>(v.value) : nullptr;
    if (!cls)
        cls = CLASSE_pTrouve(v.name);
    if (!cls) {
        ERR_nSignale(c, msg::ClasseNonDefinie, v.name, nullptr);
        VM_vAbandonne(c, abandon::Error);
    }
    return cls;
}

void install_object_opcodes() {
    install_handler(Op::THIS, op_this);
    install_handler(Op::NEW, op_new);
    install_handler(Op::DELETE, op_delete);
    install_handler(Op::MEMBER, op_member);
    install_handler(Op::MEMBER_ANC, op_member_anc);
    install_handler(Op::METHOD, op_method);
    install_handler(Op::METHOD_ANC, op_method_anc);
    install_handler(Op::CALLM_M1, op_callm_m1);
    install_handler(Op::CTOR_PREP_L, op_ctor_prep_l);
    install_handler(Op::CTOR_L, op_ctor_l);
    install_handler(Op::DTOR_L, op_dtor_l);
    install_handler(Op::CTOR_MEMBERS, op_ctor_members);
    install_handler(Op::DTOR_MEMBERS, op_dtor_members);
    install_handler(Op::CTOR_ARRAY, op_ctor_array);
    install_handler(Op::DTOR_ARRAY, op_dtor_array);
    install_handler(Op::CTOR_PREP_MEMBER, op_ctor_prep_member);
    install_handler(Op::METHOD_CLASS, op_method_class);
    install_handler(Op::METHOD_THISCLASS, op_method_thisclass);
    install_handler(Op::CALLM, op_callm);
    install_handler(Op::CMEMBER, op_cmember);
    install_handler(Op::CMEMBER_THIS, op_cmember_this);
    install_handler(Op::METHCTX, op_methctx);
    install_handler(Op::CTOR_MEMBER, op_ctor_member);
}

} // namespace qx
