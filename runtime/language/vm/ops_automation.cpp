// Opcodes of Automation objects: creating one from its ProgID, releasing it,
// reading and assigning properties and invoking methods by name. Objects are
// drivers of the Automation layer (links/automation.h); a temporary object
// (type 21) is released once the operation that took it is done.

#include "language/vm/assignment.h"
#include "language/vm/op_helpers.h"
#include "language/vm/ops.h"
#include "links/automation.h"

#include <cstring>
#include <vector>

namespace qx {
namespace {

using namespace ops;

constexpr std::uint16_t kTempRef = type::TempAuto | type::ByRef;          // 53
constexpr std::uint16_t kDynAutoRef = type::DynAuto | type::ByRef;        // 311
constexpr std::size_t kNameCost = 4;

// The name of an Automation member: a zero-terminated name of the block.
const char* name_operand(VMCONTEXTE* c) {
    return reinterpret_cast<const char*>(c->names() + u16_operand(c));
}

void push_name(VMCONTEXTE* c, const char* name) { c->cs_push(CallEntry::AutomationName, &name, sizeof name, kNameCost); }

const char* pop_name(VMCONTEXTE* c) {
    const char* name = nullptr;
    c->cs_pop(CallEntry::AutomationName, &name, sizeof name, kNameCost);
    return name;
}

// An object cell: a held (23, dynamic ones included) or temporary (21)
// Automation object; `wrong` otherwise.
void check_object(VMCONTEXTE* c, const CELLULEVM& cell, std::uint32_t wrong) {
    const std::uint8_t t = cell.type_byte();
    if (t != type::Auto && t != type::TempAuto)
        raise(c, wrong);
}

bool temporary(const CELLULEVM& cell) { return cell.type_word() == type::TempAuto; }

void release_if_temporary(const CELLULEVM& cell) {
    if (temporary(cell))
        OLE_DestroyDriver(cell.u32());
}

// VARIANTs cleared however the operation ends.
struct Variants {
    std::vector<win::VARIANT> v;
    explicit Variants(std::size_t n) : v(n) {
        for (win::VARIANT& x : v)
            win::VariantInit(&x);
    }
    ~Variants() {
        for (win::VARIANT& x : v)
            win::VariantClear(&x);
    }
    Variants(const Variants&) = delete;
    Variants& operator=(const Variants&) = delete;
};

// A cell as a VARIANT (2713 when it has no Automation form). The cell keeps
// what it holds; a value read through a reference or a field is freed here.
void to_variant(VMCONTEXTE* c, const CELLULEVM& cell, win::VARIANT* out) {
    const auto convert = [&](const CELLULEVM& value) {
        check_scalar(c, value);
        if (!OLEX_bValeurVersVariant(c, value, out))
            raise(c, msg::TypeIncorrect);
    };
    if (!cell.by_ref() && cell.base() != type::Field) {
        convert(cell);
        return;
    }
    CELLULEVM value = cell;
    FreedOnExit freed(value);
    normalise(c, value);
    convert(value);
}

// The local's slot of an Automation object.
std::uint8_t* object_slot(VMCONTEXTE* c) {
    VARIABLEVM& v = bound_local(c);
    if (!v.value || v.desc.base() != type::Auto || v.desc.by_ref() || v.desc.dim_count())
        raise(c, msg::TypeIncorrect);
    return static_cast<std::uint8_t*>(v.value);
}

void op_auto_new_l(VMCONTEXTE* c) {
    std::uint8_t* slot = object_slot(c);
    const std::uint32_t driver = OLEX_nVariantsArguments(c);
    // An object the local held before is released, not lost.
    OLE_DestroyDriver(bytes::get_u32(slot, 0));
    bytes::put_u32(slot, 0, driver);
}

void op_auto_new(VMCONTEXTE* c) {
    const std::uint32_t driver = OLEX_nVariantsArguments(c);
    CELLULEVM* cell = c->push();
    cell->clear();
    bytes::put_u32(cell->b, 0, driver);
    cell->b[10] = type::TempAuto;
}

void op_auto_rel_l(VMCONTEXTE* c) {
    std::uint8_t* slot = object_slot(c);
    if (const std::uint32_t driver = bytes::get_u32(slot, 0)) {
        bytes::put_u32(slot, 0, 0);
        OLE_DestroyDriver(driver);
    }
}

void op_auto_method(VMCONTEXTE* c) {
    const char* name = name_operand(c);
    check_object(c, *c->top(), msg::MethodeSurNonObjet);
    push_name(c, name);
}

void op_auto_prop(VMCONTEXTE* c) {
    const char* name = name_operand(c);
    const bool write = u8_operand(c) != 0;
    CELLULEVM* top = c->top();
    check_object(c, *top, msg::MembreSurNonObjet);
    if (write) {
        if (!temporary(*top))
            top->set_type_word(kTempRef);
        push_name(c, name);
        return;
    }
    const CELLULEVM object = *c->pop();
    Variants result(1);
    if (!OLE_bPropertyGet(object.u32(), name, &result.v[0]))
        OLEX_pVariantDepuisTexte(c, name, msg::ErreurAutomation, object.u32(), temporary(object));
    release_if_temporary(object);
    CELLULEVM value;
    if (!OLEX_bVariantVersValeur(c, result.v[0], &value))
        raise(c, msg::AutomationSansValeur);
    *c->push() = value;
}

// Stores a value into the result target as a procedure's result is stored.
void store_result(VMCONTEXTE* c, CELLULEVM& value) {
    CELLULEVM* t = c->result_target;
    VAL_vLibereCelluleTemporaire(*t);
    t->clear();
    std::memcpy(t->b, value.b, 10 + 4);
}

void op_auto_invoke(VMCONTEXTE* c) {
    const std::uint8_t count = u8_operand(c);
    const std::size_t n = count ? count - 1u : 0u;
    const char* name = pop_name(c);
    CELLULEVM* cells = c->cells(static_cast<int>(n + 1));
    const CELLULEVM object = cells[0];
    check_object(c, object, msg::MethodeSurNonObjet);

    // A by-reference argument designates a holder that the server may write
    // and that is written back into the variable after the call.
    Variants holders(n), arguments(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CELLULEVM& cell = cells[1 + i];
        if (cell.by_ref()) {
            to_variant(c, cell, &holders.v[i]);
            arguments.v[i].vt = static_cast<win::VARTYPE>(win::vt::BYREF | holders.v[i].vt);
            arguments.v[i].byref = &holders.v[i].lVal;
        } else {
            to_variant(c, cell, &arguments.v[i]);
        }
    }
    Variants result(1);
    const bool wanted = c->result_target != nullptr;
    if (!OLE_bInvoke(object.u32(), name, arguments.v.data(), n, wanted ? &result.v[0] : nullptr))
        OLEX_pVariantDepuisTexte(c, name, msg::ErreurAutomation, object.u32(), temporary(object));
    for (std::size_t i = 0; i < n; ++i)
        if (cells[1 + i].by_ref())
            OLEX_vVariantVersTableau(c, cells[1 + i], holders.v[i]);
    release_if_temporary(object);
    c->drop_to(cells);
    if (wanted) {
        CELLULEVM value;
        if (!OLEX_bVariantVersValeur(c, result.v[0], &value))
            raise(c, msg::AutomationSansValeur);
        store_result(c, value);
    }
    // The result target prepared for the invocation goes, as a call's does.
    c->result_target = c->pop_result_target();
}

void op_auto_put(VMCONTEXTE* c) {
    CELLULEVM value = *c->pop();
    FreedOnExit value_freed(value);
    const CELLULEVM target = *c->pop();
    const std::uint16_t w = target.type_word();
    if (w == kTempRef || w == type::TempAuto) {
        const char* name = pop_name(c);
        Variants v(1);
        to_variant(c, value, &v.v[0]);
        if (!OLE_bPropertyPut(target.u32(), name, &v.v[0]))
            OLEX_pVariantDepuisTexte(c, name, msg::ErreurAutomation, target.u32(), temporary(target));
        release_if_temporary(target);
        return;
    }
    if (w != kDynAutoRef)
        raise(c, msg::AutomationAttendu);
    const std::uint8_t t = value.type_byte();
    if (t != type::Auto && t != type::TempAuto)
        raise(c, msg::ObjetAutomationAttendu);
    // A temporary object becomes the variable's; a held one gets a driver of
    // its own, so that releasing one variable leaves the other working.
    std::uint32_t driver = value.u32();
    if (!temporary(value))
        driver = OLE_pDriverDepuisDispatch(OLE_pDispatch(driver));
    bytes::put_u32(referenced(c, target), 0, driver);
}

void op_auto_rel(VMCONTEXTE* c) {
    const CELLULEVM cell = *c->pop();
    ops::release_dynamic_automation(c, cell);
}

} // namespace

void ops::release_dynamic_automation(VMCONTEXTE* c, const CELLULEVM& cell) {
    if (cell.type_word() == kDynAutoRef) {
        // Through the variable: it is cleared, so that nothing uses the
        // released object again.
        std::uint8_t* slot = referenced(c, cell);
        const std::uint32_t driver = bytes::get_u32(slot, 0);
        bytes::put_u32(slot, 0, 0);
        OLE_DestroyDriver(driver);
        return;
    }
    if (cell.type_word() != type::DynAuto)
        raise(c, msg::LibererAttendObjet);
    OLE_DestroyDriver(cell.u32());
}

void install_automation_opcodes() {
    install_handler(Op::AUTO_NEW_L, op_auto_new_l);
    install_handler(Op::AUTO_REL_L, op_auto_rel_l);
    install_handler(Op::AUTO_PROP, op_auto_prop);
    install_handler(Op::AUTO_METHOD, op_auto_method);
    install_handler(Op::AUTO_INVOKE, op_auto_invoke);
    install_handler(Op::AUTO_PUT, op_auto_put);
    install_handler(Op::AUTO_NEW, op_auto_new);
    install_handler(Op::AUTO_REL, op_auto_rel);
}

} // namespace qx
