/*
 * Stores a value cell into the place a target cell designates: a field's property or a variable's
 * storage. VM_vAffecte deals with a field first, then follows the reference and compares the type
 * words of target and value. When they differ, the value is either converted and written at once
 * or brought to the target's type. The final switch then copies a value whose type equals the
 * target's. Whole arrays are refused.
 */
#include "language/vm/assignment.h"

#include "language/classes/class_layer.h"
#include "language/pending.h"
#include "language/values/conversions.h"
#include "language/values/number_text.h"
#include "language/values/real6.h"
#include "language/vm/op_helpers.h"
#include "language/vm/property_engine.h"

#include <cstring>

namespace qx {

using ops::raise;

namespace {

// Copies a value brought to a text into a character, a text of fixed form or
// a structure.
void assign_text_form(VMCONTEXTE* c, std::uint8_t* dst, const TypeDescriptor& td, CELLULEVM& v) {
    const std::uint8_t b = v.base();
    // This leaves codes 1 to 10 and 12: characters, plain numbers, currency and dynamic strings.
    if (b == type::None || b == type::NumText || b > type::DynString)
        raise(c, msg::MelangeTypes, msg::UneAffectation);
    ops::convert_cell(c, v, type::DynString);
    const char* s = v.string();
    const std::uint32_t n = VAL_nChaineLongueur(s);
    switch (td.base()) {
    case type::Char:
        // An empty text stores a space, not a zero byte.
        dst[0] = n ? static_cast<std::uint8_t>(s[0]) : ' ';
        break;
    case type::Struct:
        // In test mode a structure takes only a text of exactly its size; otherwise a longer text
        // is cut and a shorter one padded with zeros, so 5 characters in a structure of 8 leave 3
        // zero bytes.
        if (VAL_bModeTest() && n != td.length)
            raise(c, msg::TailleComposee);
        // An empty text may be a null pointer, which memcpy must not receive even for zero bytes.
        std::memcpy(dst, s ? s : "", std::min<std::uint32_t>(n, td.length));
        if (n < td.length)
            std::memset(dst + n, 0, td.length - n);
        break;
    default:
        VAL_nConvertitTexte(c, dst, td.base(), td.length, v.b, type::DynString, 0);
        break;
    }
}

bool is_dynamic_word(std::uint16_t w) { return w == type::DynObject || w == type::DynAuto || w == type::DynArrayRef; }

} // namespace

void VM_vAffecte(VMCONTEXTE* c, const CELLULEVM& target, CELLULEVM& v) {
    // The value is consumed on every way out, a raise included.
    ops::FreedOnExit v_freed(v);
    ops::normalise(c, v);
    ops::check_scalar(c, v);
    // Here the cell holds the field itself. A reference to a variable that contains a field goes
    // on to the Field case below.
    if (target.base() == type::Field && !(target.type_byte() & type::ByRef)) {
        const int r = VM_nEcritPropriete(c, FieldCell::read(target), v);
        if (r == 2) {
            c->state = state::Request;
            VM_vAbandonne(c, abandon::Leave);
        }
        return;
    }
    std::uint8_t* dst = ops::referenced(c, target);
    TypeDescriptor td = target.desc();
    // The value's word has no reference bit, so the target's must go before they are compared: a
    // reference to an I32 is 37, and 5 without the bit.
    td.type &= static_cast<std::uint8_t>(~type::ByRef);
    const std::uint16_t T = td.word();
    if (td.dim_count())
        raise(c, msg::IndiceManquant);
    if (v.type_word() != T) {
        switch (T) {
        case type::Char:
        case type::Fixed:
        case type::LenLed:
        case type::ZText:
        case type::Struct:
            assign_text_form(c, dst, td, v);
            return;
        case type::U8:
            ops::convert_cell(c, v, type::I16);
            // Only the low byte is kept: 300 is stored as 44.
            dst[0] = static_cast<std::uint8_t>(v.i16());
            return;
        case type::U16:
            ops::convert_cell(c, v, type::I32);
            // Only the low 16 bits are kept: 70000 is stored as 4464.
            bytes::put_u16(dst, 0, static_cast<std::uint16_t>(v.u32()));
            return;
        case type::R6:
            ops::convert_cell(c, v, type::R8);
            double_to_real6(v.f64(), dst);
            return;
        case type::NumText:
            ops::convert_cell(c, v, type::R8);
            if (!VAL_bDoubleVersTexte(v.f64(), td.length, reinterpret_cast<char*>(dst)))
                raise(c, msg::NombreTropGrand, msg::UneTransformation);
            return;
        case type::Field: {
            // A field held in a variable: its property is written.
            CELLULEVM f;
            // The copy has no reference bit, so the nested call takes the property branch at its
            // start and goes no deeper.
            f.clear();
            std::memcpy(f.b, dst, 10);
            f.b[10] = type::Field;
            VM_vAffecte(c, f, v);
            return;
        }
        // This case and the next have no break: they rely on raise not returning.
        case type::Object:
            raise(c, msg::AffectationObjet);
        case type::Auto:
            raise(c, msg::AutomationAttendu);
        case type::Memo:
            // An integer zero is the one value of another type a memo accepts; it empties the
            // slot.
            if ((v.type_word() == type::I16 && v.i16() == 0) || (v.type_word() == type::I32 && v.i32() == 0)) {
                bytes::put_u32(dst, 0, 0);
                return;
            }
            raise(c, msg::TypeIncorrect, msg::UneTransformation);
        default:
            if (is_dynamic_word(T)) {
                const std::uint16_t w = v.type_word();
                if (w == type::I32) {
                    // 0 or the address of a live object.
                    if (v.i32() != 0 && !class_object_live(v.u32()))
                        raise(c, msg::ObjetDynamiqueNonAlloue);
                } else if (!(w == type::Object || w == type::TempAuto || w == type::Auto ||
                             w == type::DynArray || is_dynamic_word(w))) {
                    raise(c, msg::TypeIncorrect, msg::UneTransformation);
                }
                // Only the type changes; the address in the slot is kept. An Object cell assigned
                // to a DynObject variable goes from word 19 to 275.
                v.set_type_word(T);
            } else if (T < 256) {
                ops::convert_cell(c, v, static_cast<std::uint8_t>(T));
            }
        }
        // Catches a conversion that did not yield the target's type, and words above 255 that are
        // not dynamic ones. Past this point the cell's bytes can be copied unchanged.
        if (v.type_word() != T)
            raise(c, msg::MelangeTypes, msg::UneAffectation);
    }
    switch (T) {
    case type::I16:
        std::memcpy(dst, v.b, 2);
        return;
    case type::I32:
    case type::U32:
    case type::R4:
        std::memcpy(dst, v.b, 4);
        return;
    case type::R8:
        std::memcpy(dst, v.b, 8);
        return;
    case type::Currency:
        std::memcpy(dst, v.b, 10);
        return;
    case type::DynString:
        VAL_vChaineAffecte(c, dst, v.string());
        // Without the clear, v_freed would release on exit a text that the variable may now hold.
        v.clear(); // the variable's string now (or freed)
        return;
    case type::Memo:
        // Copying an empty memo over an empty one changes nothing; other copies are reported as
        // not available.
        if (v.u32() == 0 && bytes::get_u32(dst) == 0)
            return;
        ERR_nSignale(c, msg::NonDisponible, "copie d'un m\351mo binaire", nullptr);
        return;
    case type::DynObject:
    case type::DynAuto:
    case type::DynArrayRef:
        // The address alone is copied, so both variables then designate the same object.
        std::memcpy(dst, v.b, 4);
        return;
    case type::Object:
        raise(c, msg::AffectationObjet);
    default:
        raise(c, msg::ErreurInterne, msg::UneAffectation);
    }
}

} // namespace qx
