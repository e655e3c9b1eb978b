// Opcodes of dynamic arrays: creation from popped sizes (into a local or on
// the stack), subscripts of dynamic arrays, static arrays and fields,
// resizing and freeing.

#include "language/classes/class_layer.h"
#include "language/values/dynamic_array.h"
#include "language/vm/op_helpers.h"
#include "language/vm/ops.h"
#include "layer/arena.h"

#include <vector>

namespace qx {
namespace {

using namespace ops;

// Pops count 32-bit integers, the last on top; answers them in order.
std::vector<std::int32_t> pop_integers(VMCONTEXTE* c, std::uint8_t count) {
    std::vector<std::int32_t> v(count);
    // Counting down puts the top of the stack in the last place: with count 2, the first pop fills
    // v[1] and the second v[0]. A count of 0 pops nothing.
    for (std::uint8_t i = count; i-- > 0;) {
        CELLULEVM n = *c->pop();
        FreedOnExit freed(n);
        normalise(c, n);
        convert_cell(c, n, type::I32);
        v[i] = n.i32();
    }
    return v;
}

// The array a cell designates: a dynamic-array value or a reference to a
// variable holding one; nullptr for any other cell.
bool is_array_cell(const CELLULEVM& cell) { return cell.base() == type::DynArray && cell.desc().dim_count() == 0; }

// Callers test is_array_cell first, since the slot number is read without looking at the type. A
// by-reference cell leads to the variable's storage, whose first 4 bytes hold the slot; otherwise
// the cell holds it itself.
CTableauDynamique* array_of(VMCONTEXTE* c, const CELLULEVM& cell) {
    const std::uint32_t slot = cell.by_ref() ? bytes::get_u32(referenced(c, cell), 0) : cell.u32();
    CTableauDynamique* a = VAL_pTableauVivant(slot);
    if (!a)
        raise(c, msg::TableauNonAlloue);
    return a;
}

// Pops the sizes and builds the array. The low half of element is the type word and the high half
// a length or a class: 0x00050010 gives word 0x0010 and 5.
CTableauDynamique* create(VMCONTEXTE* c, std::uint32_t element, std::uint8_t count, bool dynamic) {
    const std::vector<std::int32_t> sizes = pop_integers(c, count);
    const std::uint16_t word = static_cast<std::uint16_t>(element);
    std::uint32_t class_or_length = element >> 16;
    // For objects the high half is the signed index of a local holding the class, so it is
    // replaced by that class's arena slot before the array is created.
    if (word == type::Object) {
        class_or_length = win::arena::slot_of(class_local(c, static_cast<std::int16_t>(class_or_length)));
    }
    CTableauDynamique* a = VAL_pCreeTableau(word, class_or_length, count, dynamic);
    if (!a)
        raise(c, count < 1 || count > kMaxDimensionsTableau ? msg::MauvaisIndice : msg::PasAssezDeMemoire);
    const DimTableau r = VAL_bAlloueElements(a, c, sizes.data());
    if (r != DimTableau::Ok) {
        // Nothing else refers to the array yet, so it has to be destroyed here before the error
        // leaves the function.
        VAL_vDetruitTableau(a);
        raise(c, VAL_nErreurDimension(r, sizes.data(), count));
    }
    return a;
}

void op_dyn_new(VMCONTEXTE* c) {
    const std::uint32_t element = u32_operand(c);
    const std::uint8_t count = u8_operand(c);
    CTableauDynamique* a = create(c, element, count, true);
    VAL_vEmpileObjet(c, win::arena::slot_of(a), type::DynArrayRef);
}

// The 4-byte slot of a dynamic-array local.
std::uint8_t* array_local(VMCONTEXTE* c, std::int16_t index) {
    VARIABLEVM& v = c->local(static_cast<std::size_t>(index));
    if (!v.value)
        VM_vResoutLocale(c, v);
    if (!v.value || v.desc.base() != type::DynArray || v.desc.dim_count())
        raise(c, msg::DimensionAttendTableau);
    return static_cast<std::uint8_t*>(v.value);
}

void op_dyn_new_l(VMCONTEXTE* c) {
    const std::int16_t local = i16_operand(c);
    const std::uint32_t element = u32_operand(c);
    const std::uint8_t count = u8_operand(c);
    // The local is checked before create, so a wrong local raises while the sizes are still on the
    // stack and no array exists.
    std::uint8_t* slot = array_local(c, local);
    CTableauDynamique* a = create(c, element, count, false);
    bytes::put_u32(slot, 0, win::arena::slot_of(a));
}

void op_dyn_free_l(VMCONTEXTE* c) {
    std::uint8_t* slot = array_local(c, i16_operand(c));
    if (CTableauDynamique* a = VAL_pTableauVivant(bytes::get_u32(slot, 0))) {
        // The elements are released first, while the array that describes them still exists.
        VAL_vLibereElements(a, c);
        VAL_vDetruitTableau(a);
    }
    // Cleared even when no live array was found, so the local never keeps an old slot number.
    bytes::put_u32(slot, 0, 0);
}

void op_dyn_idx(VMCONTEXTE* c) {
    const bool reference = u8_operand(c) != 0;
    const std::uint8_t count = u8_operand(c);
    // The array lies under its subscripts: with count 2 it is the third cell from the top.
    CELLULEVM* array = c->cells(count + 1);
    if (is_array_cell(*array)) {
        CTableauDynamique* a = array_of(c, *array);
        const std::vector<std::int32_t> indexes = pop_integers(c, count);
        // Subscripts start at 1 in the language and at 0 in the array. The unsigned subtraction
        // turns 0 into 4294967295, so a subscript below 1 becomes a very large one.
        std::vector<std::uint32_t> zero_based(count);
        for (std::uint8_t i = 0; i < count; ++i)
            zero_based[i] = static_cast<std::uint32_t>(indexes[i]) - 1u;
        void* at = nullptr;
        // The cases need no break because raise does not return.
        switch (VAL_nAdresseElement(a, zero_based.data(), count, &at)) {
        case 1:
            raise(c, msg::IndiceHorsBornes);
        case 2:
            raise(c, msg::TropDIndices);
        case 3:
            raise(c, msg::PasAssezDIndices);
        default:
            break;
        }
        TypeDescriptor d;
        d.type = static_cast<std::uint8_t>(a->element_type);
        d.ext = static_cast<std::uint8_t>(a->element_type >> 8);
        // For objects class_or_length holds the class's arena slot (see create), so the length
        // comes from the element size instead.
        d.length = static_cast<std::uint16_t>(a->element_type == type::Object ? a->element_size : a->class_or_length);
        drop_cell(c);
        if (reference)
            VAL_vEmpileReference(c, at, d);
        else
            VAL_vEmpileValeur(c, at, d);
        return;
    }
    // A field takes two subscripts, a static array up to its dimensions.
    const bool field = array->base() == type::Field && !array->by_ref();
    const int dims = array->desc().dim_count();
    if (field ? count > 2 : dims == 0)
        raise(c, msg::MauvaisIndice);
    if (!field && count > dims)
        raise(c, msg::TropDIndices);
    const std::vector<std::int32_t> indexes = pop_integers(c, count);
    // Subscripts are pushed back and applied one at a time, each to the result of the one before.
    // The flag is true only for the last one, and only when a value is wanted: two subscripts give
    // false, then true.
    for (std::uint8_t i = 0; i < count; ++i) {
        if (indexes[i] < 1 || indexes[i] > 65535)
            raise(c, msg::IndiceHorsBornes);
        c->push()->set_i32(indexes[i]);
        subscript(c, !reference && i + 1 == count);
    }
}

void op_dyn_resize(VMCONTEXTE* c) {
    const std::uint8_t count = u8_operand(c);
    const CELLULEVM* array = c->cells(count + 1);
    if (!is_array_cell(*array))
        raise(c, msg::DimensionAttendTableau);
    CTableauDynamique* a = array_of(c, *array);
    const std::vector<std::int32_t> sizes = pop_integers(c, count);
    drop_cell(c);
    // Resizing keeps the number of dimensions, so exactly one size per dimension is required.
    if (count != a->dim_count)
        raise(c, count > a->dim_count ? msg::TropDIndices : msg::PasAssezDIndices);
    // Unlike in create, a failure does not destroy the array, which existed before this opcode.
    const DimTableau r = VAL_bRedimensionneTableau(a, c, sizes.data());
    if (r != DimTableau::Ok)
        raise(c, VAL_nErreurDimension(r, sizes.data(), count));
}

} // namespace

void install_array_opcodes() {
    install_handler(Op::DYN_NEW_L, op_dyn_new_l);
    install_handler(Op::DYN_FREE_L, op_dyn_free_l);
    install_handler(Op::DYN_IDX, op_dyn_idx);
    install_handler(Op::DYN_RESIZE, op_dyn_resize);
    install_handler(Op::DYN_NEW, op_dyn_new);
}

} // namespace qx
