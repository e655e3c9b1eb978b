// Opcode handlers of values: locals by reference and by value with fields,
// conversions of the top cell, subscripts, indirection by name, address of,
// the property flag and assignment.

#include "language/vm/assignment.h"
#include "language/vm/op_helpers.h"
#include "language/vm/ops.h"
#include "language/vm/property_engine.h"

#include <cstring>
#include <string>

namespace qx {

using namespace ops;

namespace {

// Pushes the field cell held by a field local; a pending property flag moves
// into it.
void push_field_cell(VMCONTEXTE* c, const void* storage) {
    // The first ten bytes of the variable's storage become the field cell, and byte 10 is then
    // stamped with the type, so the cell is typed even though the storage copy carries no type
    // byte of its own.
    CELLULEVM* cell = c->push();
    cell->clear();
    std::memcpy(cell->b, storage, 10);
    cell->b[10] = type::Field;
    // The flag is zeroed as it is moved into byte 5, so one PROP marks one field and does not leak
    // into the next field pushed.
    if (c->property_flag) {
        cell->b[5] = c->property_flag;
        c->property_flag = 0;
    }
}

// Used where the local turns out not to be a field: the flag would have nothing to attach to. It
// is cleared before raising so that it does not stay pending after the error.
void refuse_property_flag(VMCONTEXTE* c) {
    if (c->property_flag) {
        c->property_flag = 0;
        raise(c, msg::OperateurPropriete);
    }
}

void op_ref_bind(VMCONTEXTE* c) {
    VARIABLEVM& v = bound_local(c);
    if (v.desc.word() == type::Field) {
        push_field_cell(c, v.value);
        return;
    }
    refuse_property_flag(c);
    VAL_vEmpileReference(c, v.value, v.desc);
}

void op_val_bind(VMCONTEXTE* c) {
    VARIABLEVM& v = bound_local(c);
    if (v.desc.word() == type::Field) {
        push_field_cell(c, v.value);
        // The field is normalised in a copy off the stack and the result pushed back. A copy is
        // needed because the popped slot is free for the next push.
        CELLULEVM f = *c->pop();
        normalise(c, f);
        *c->push() = f;
        return;
    }
    refuse_property_flag(c);
    VAL_vEmpileValeur(c, v.value, v.desc);
}

void op_ref_type(VMCONTEXTE* c) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(i16_operand(c)));
    TypeDescriptor d;
    // The dimension bits are masked out and neither length nor dims is copied, so an array local
    // gives a reference typed as a single element. op_ref_desc4 keeps those bits and the length.
    d.type = static_cast<std::uint8_t>((v.desc.type & (type::BaseMask | type::ByRef)) | type::ByRef);
    d.ext = v.desc.ext;
    CELLULEVM* cell = c->push();
    cell->clear();
    // A cell holds addresses as 32-bit arena slots, not native pointers, hence slot_of.
    bytes::put_u32(cell->b, 0, win::arena::slot_of(v.value));
    cell->set_desc(d);
}

void op_ref_desc4(VMCONTEXTE* c) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(i16_operand(c)));
    TypeDescriptor d;
    d.type = v.desc.type | type::ByRef;
    d.ext = v.desc.ext;
    d.length = v.desc.length;
    CELLULEVM* cell = c->push();
    cell->clear();
    bytes::put_u32(cell->b, 0, win::arena::slot_of(v.value));
    cell->set_desc(d);
}

// ---- Conversions of the top --------------------------------------------------

template <std::uint8_t Target> void op_convert(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    // Normalised before converting, as in pop_index, so that the conversion works on a value and
    // not on a field or reference.
    normalise(c, *t);
    convert_cell(c, *t, Target);
}

// CV.I16>I32: a 16-bit integer widened, any other type left as it is.
void op_cv_i16_i32(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (t->type_word() == type::I16)
        t->set_i32(t->i16());
}

// ---- Subscripts --------------------------------------------------------------

std::uint16_t pop_index(VMCONTEXTE* c) {
    CELLULEVM n = *c->pop();
    FreedOnExit n_freed(n);
    normalise(c, n);
    convert_cell(c, n, type::I16);
    // The sign is lost here: an index of -1 comes back as 65535, which the bounds test in
    // subscript treats as a large index, while 0 fails its lower bound.
    return static_cast<std::uint16_t>(n.i16());
}

} // namespace

void ops::subscript(VMCONTEXTE* c, bool by_value) {
    // Fast path. The depth test comes first so that sp[-2] is not read below the floor; on success
    // the result already sits in that cell and just the index is dropped.
    if (c->sp - c->floor() >= 2 && plain_subscript(c->sp[-2], c->sp[-1], by_value)) {
        --c->sp;
        return;
    }
    const std::uint16_t n = pop_index(c);
    CELLULEVM* t = c->top();
    // A field is not resolved to an address here: the subscript is recorded in its first free
    // place, and a third one is an error. Resolution is left to normalise, run at once when a
    // value is wanted.
    if (t->base() == type::Field && !(t->type_byte() & type::ByRef)) {
        FieldCell f = FieldCell::read(*t);
        if (f.first == kNoSubscript)
            f.first = n;
        else if (f.second == kNoSubscript)
            f.second = n;
        else
            raise(c, msg::MauvaisIndice);
        if (c->property_flag) {
            f.property = c->property_flag;
            c->property_flag = 0;
        }
        f.write(*t);
        if (by_value)
            normalise(c, *t);
        return;
    }
    TypeDescriptor d = t->desc();
    const int dims = d.dim_count();
    if (dims == 0)
        raise(c, msg::MauvaisIndice);
    if (n < 1 || n > d.dims[0])
        raise(c, msg::IndiceHorsBornes);
    TypeDescriptor element = d;
    element.type = static_cast<std::uint8_t>(d.type & (type::BaseMask | type::ByRef));
    element.dims[0] = element.dims[1] = element.dims[2] = 0;
    // Each subscript removes the leftmost dimension. With 2-byte elements, dims 3, 4, 5 and n = 2,
    // the offset is 2 * 1 * 4 * 5 = 40 bytes, and what remains is a 4 by 5 array.
    std::uint32_t offset = VAL_nTaille(element, true, nullptr) * std::uint32_t(n - 1);
    if (dims >= 2)
        offset *= d.dims[1];
    if (dims == 3)
        offset *= d.dims[2];
    // An array is reached through a reference cell; a cell without ByRef, or with a null pointer,
    // is refused.
    auto* base = t->by_ref() ? static_cast<std::uint8_t*>(t->ptr()) : nullptr;
    if (!base)
        raise(c, msg::MauvaisIndice);
    TypeDescriptor rest = element;
    rest.type = static_cast<std::uint8_t>(element.base() | ((dims - 1) << type::DimShift));
    rest.dims[0] = d.dims[1];
    rest.dims[1] = d.dims[2];
    // The storage of an array is capped at 65535 bytes: an element past it
    // is refused rather than reached.
    TypeDescriptor whole = d;
    whole.type = static_cast<std::uint8_t>(d.type & ~type::ByRef);
    // The addition is done in 64 bits so that it cannot wrap before the comparison.
    if (std::uint64_t(offset) + VAL_nTaille(rest, false, nullptr) > VAL_nTaille(whole, false, nullptr))
        raise(c, msg::IndiceHorsBornes);
    c->pop();
    // A value is pushed once the last dimension is consumed. While dimensions remain, even a
    // by-value subscript pushes a reference, which the next subscript needs as its base.
    if (by_value && dims == 1)
        VAL_vEmpileValeur(c, base + offset, rest);
    else
        VAL_vEmpileReference(c, base + offset, rest);
}

namespace {

void op_idx_val(VMCONTEXTE* c) { subscript(c, true); }
void op_idx_ref(VMCONTEXTE* c) { subscript(c, false); }

// ---- Indirection, address, property flag -----------------------------------------

void indirection(VMCONTEXTE* c, bool by_value) {
    CELLULEVM t = *c->pop();
    FreedOnExit t_freed(t);
    check_scalar(c, t);
    normalise(c, t);
    if (t.type_word() != type::DynString)
        raise(c, msg::ChaineAttendue);
    const char* s = t.string();
    // The name is copied out before the cell is released, because s points at the string that cell
    // holds.
    std::string name(s ? s : "", VAL_nChaineLongueur(s));
    VAL_vLibereCelluleTemporaire(t);
    VARIABLEVM record;
    if (name.empty() || !VM_bResoutIdentificateur(c, name.c_str(), &record)) {
        // The name is cut to 80 characters for the message; the lookup has already used it in
        // full.
        if (name.size() > 80)
            name.resize(80);
        ERR_nSignale(c, msg::IdentificateurInconnu, name.c_str(), nullptr);
        VM_vAbandonne(c, abandon::Error);
    }
    if (record.desc.word() == type::Field) {
        push_field_cell(c, record.value);
        if (by_value)
            normalise(c, *c->top());
        return;
    }
    if (by_value)
        VAL_vEmpileValeur(c, record.value, record.desc);
    else
        VAL_vEmpileReference(c, record.value, record.desc);
}

void op_indir_val(VMCONTEXTE* c) { indirection(c, true); }
void op_indir_ref(VMCONTEXTE* c) { indirection(c, false); }

void op_addrof(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (t->base() == type::Field)
        raise(c, msg::TypeIncorrect, msg::RecuperationAdresse);
    const bool ref = (t->type_byte() & type::ByRef) != 0;
    const std::uint8_t b = t->base();
    const bool held = b == type::DynString || t->b[11] != 0; // the address the variable holds
    std::uint32_t address;
    // For a reference, a held address is read out of the variable, otherwise the reference's own
    // address is the answer. A plain number that is not a reference has no address and raises.
    if (ref)
        address = held ? bytes::get_u32(referenced(c, *t)) : t->u32();
    else if (held || b == type::Object)
        address = t->u32();
    else
        raise(c, msg::TypeIncorrect, msg::RecuperationAdresse);
    if (b == type::Object)
        address += 4;
    // The address is already in a local, so the cell can be released before set_i32 overwrites it.
    VAL_vLibereCelluleTemporaire(*t);
    t->set_i32(static_cast<std::int32_t>(address));
}

// The flag stays pending until a later opcode takes it: push_field_cell or a field subscript
// stores it, while REF_BIND and VAL_BIND raise if their local is not a field.
void op_prop(VMCONTEXTE* c) { c->property_flag = u8_operand(c); }

// ---- Assignment ----------------------------------------------------------------

void op_assign(VMCONTEXTE* c) {
    if (c->sp - c->floor() >= 2 && plain_assignment(c->sp[-2], c->sp[-1])) {
        c->sp -= 2;
        return;
    }
    // The value is on top and its target below, so the pops must keep this order. Both copies are
    // guarded, so they are freed on exit.
    CELLULEVM v = *c->pop();
    FreedOnExit v_freed(v);
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    VM_vAffecte(c, target, v);
}

// Stores of the fast forms check the target's type, so that no store writes
// past a variable or into a pointer.
std::uint8_t* number_target(VMCONTEXTE* c, const CELLULEVM& target, std::size_t size) {
    const std::uint8_t b = target.base();
    // Accepts a reference to a scalar number at least as wide as the store: an 8-byte store into
    // an I16 is refused. The range test on b must precede the kTypeSize lookup, which it keeps
    // within the numeric types.
    if (!(target.type_byte() & type::ByRef) || target.desc().dim_count() || target.b[11] ||
        b < type::U8 || b > type::Currency || kTypeSize[b] < size)
        raise(c, msg::TypeIncorrect, msg::UneAffectation);
    return referenced(c, target);
}

void op_assign_i16(VMCONTEXTE* c) {
    CELLULEVM v = *c->pop();
    FreedOnExit v_freed(v);
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    normalise(c, v);
    convert_cell(c, v, type::I16);
    std::memcpy(number_target(c, target, 2), v.b, 2);
}

void op_assign_8(VMCONTEXTE* c) {
    CELLULEVM v = *c->pop();
    FreedOnExit v_freed(v);
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    // The eight bytes are copied as they stand, without the normalise and conversion of
    // op_assign_i16, so the value must already be in the target's format.
    std::memcpy(number_target(c, target, 8), v.b, 8);
}

} // namespace

void install_value_opcodes() {
    install_handler(Op::REF_BIND, op_ref_bind);
    install_handler(Op::REF_TYPE, op_ref_type);
    install_handler(Op::REF_DESC4, op_ref_desc4);
    install_handler(Op::VAL_BIND, op_val_bind);
    // The source type in an opcode's name is not checked: op_convert goes by the cell it finds, so
    // opcodes with the same target share one instance.
    install_handler(Op::CV_ANY_TO_I16, op_convert<type::I16>);
    install_handler(Op::CV_I32_TO_I16, op_convert<type::I16>);
    install_handler(Op::CV_R4_TO_I16, op_convert<type::I16>);
    install_handler(Op::CV_R8_TO_I16, op_convert<type::I16>);
    install_handler(Op::CV_I16_TO_I32, op_cv_i16_i32);
    install_handler(Op::CV_ANY_TO_I32, op_convert<type::I32>);
    install_handler(Op::CV_R4_TO_I32, op_convert<type::I32>);
    install_handler(Op::CV_R8_TO_I32, op_convert<type::I32>);
    install_handler(Op::CV_INT_TO_R4, op_convert<type::R4>);
    install_handler(Op::CV_I32_TO_R4, op_convert<type::R4>);
    install_handler(Op::CV_ANY_TO_R4, op_convert<type::R4>);
    install_handler(Op::CV_R8_TO_R4, op_convert<type::R4>);
    install_handler(Op::CV_INT_TO_R8, op_convert<type::R8>);
    install_handler(Op::CV_I32_TO_R8, op_convert<type::R8>);
    install_handler(Op::CV_R4_TO_R8, op_convert<type::R8>);
    install_handler(Op::CV_ANY_TO_R8, op_convert<type::R8>);
    install_handler(Op::CV_ANY_TO_STR, op_convert<type::DynString>);
    // Both forms share a handler because subscript takes the dimensions from the cell and consumes
    // one index per call.
    install_handler(Op::IDX_VAL, op_idx_val);
    install_handler(Op::IDX_VAL2, op_idx_val);
    install_handler(Op::IDX_REF, op_idx_ref);
    install_handler(Op::IDX_REF2, op_idx_ref);
    install_handler(Op::INDIR_VAL, op_indir_val);
    install_handler(Op::INDIR_REF, op_indir_ref);
    install_handler(Op::ADDROF, op_addrof);
    install_handler(Op::ASSIGN, op_assign);
    install_handler(Op::ASSIGN_I16, op_assign_i16);
    install_handler(Op::ASSIGN_8, op_assign_8);
    install_handler(Op::PROP, op_prop);
}

} // namespace qx
