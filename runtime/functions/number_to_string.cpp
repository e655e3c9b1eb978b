// The standard library's number-to-text functions VersChaine and
// NumeriqueVersChaine: a text value is copied; with one argument the value
// takes the language's default conversion to text; with a format it goes
// through the formatting of number_format.h with the [intl] separators.

#include "functions/direct_forms.h"
#include "functions/frame_args.h"
#include "functions/number_format.h"
#include "functions/string_functions.h"
#include "language/values/conversions.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"

#include <array>
#include <cstring>

namespace qx {

namespace {

// The language's default conversion to text of a numeric value of type t
// (its bytes at p): a temporary string, null when it has no text or no
// memory is left (raised on ctx when one is given).
char* default_number_text(VMCONTEXTE* ctx, const void* p, std::uint8_t t) {
    std::uint8_t value[16] = {};
    const std::uint8_t size = kTypeSize[t & type::BaseMask];
    if (!p || size == 0 || size > sizeof value)
        return nullptr;
    std::memcpy(value, p, size);
    if (VAL_nConvertit(ctx, value, &t, type::DynString) != 0)
        return nullptr;
    return VAL_pChaineDeSlot(value);
}

win::BOOL default_text(CADREAPPEL* f, const ArgValue& v) {
    if (v.kind != ArgValue::Integer && v.kind != ArgValue::Real && v.kind != ArgValue::Currency)
        return put_text(f, {});
    char* s = default_number_text(frame_context(f), QRINTERF_pParametre(f, 1), v.type);
    const win::BOOL done = put_text(f, std::string_view(s ? s : "", VAL_nChaineLongueur(s)));
    VAL_vChaineLibere(s);
    return done;
}

using Formatter = NumberText (*)(const ArgValue&, std::string_view, const INTLSETTINGS&);

win::BOOL number_to_text(CADREAPPEL* f, Formatter format) {
    const std::uint16_t syntax = arg_syntax(f);
    if (syntax > 1)
        return win::FALSE;
    const ArgValue v = arg_value(f, 1);
    if (v.kind == ArgValue::Text)
        return put_text(f, v.text.view());
    if (syntax == 0)
        return default_text(f, v);
    const NumberText r = format(v, arg_text(f, 2).view(), MASQUE_rIntl());
    if (r.error)
        return raise_error(f, r.error);
    return put_text(f, r.text);
}

} // namespace

win::BOOL QRSTD_VersChaine(CADREAPPEL* f) { return number_to_text(f, printf_to_text); }

win::BOOL QRSTD_NumeriqueVersChaine(CADREAPPEL* f) { return number_to_text(f, numeric_to_text); }

// ---- Direct forms -------------------------------------------------------------------------

namespace {

// An argument of frame type Type (a 16-bit or 32-bit integer, an 8-byte
// real) as the handler reads it.
template <std::uint8_t Type> ArgValue number_of(const DirectArgument& a) {
    ArgValue v;
    v.type = Type;
    if constexpr (Type == type::R8) {
        v.kind = ArgValue::Real;
        v.real = a.real;
    } else {
        v.kind = ArgValue::Integer;
        v.integer = a.number;
    }
    return v;
}

// The default text of a number.
template <std::uint8_t Type> bool direct_number_text(CELLULEVM& result, const DirectArgument* a, std::uint32_t) {
    std::uint8_t value[8];
    if constexpr (Type == type::I16)
        bytes::put_i16(value, 0, static_cast<std::int16_t>(a[0].number));
    else if constexpr (Type == type::I32)
        bytes::put_i32(value, 0, a[0].number);
    else
        bytes::put_f64(value, 0, a[0].real);
    // A number's text is never empty: none is no memory, which the frame
    // raises.
    char* s = default_number_text(nullptr, value, Type);
    if (!s)
        return false;
    result.set_string(s);
    return true;
}

// A number by a format; a format the handler raises an error for is
// declined.
template <std::uint8_t Type, Formatter Format>
bool direct_formatted(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    const NumberText r = Format(number_of<Type>(a[0]), view_of(a[1]), MASQUE_rIntl());
    return !r.error && direct_text(result, r.text, capacity);
}

// VersChaîne and NumériqueVersChaîne of a text copy it (whatever the
// format); of a number, its default text, or its text by the format (which
// may be longer than the first argument).
template <Formatter Format> constexpr void number_text_forms(DirectEntry* out, LibraryHandler handler) {
    out[0] = {handler, 0, kind::Text, direct_first_text, false, type::ZText};
    out[1] = {handler, 0, kind::Text, direct_number_text<type::I16>, false, type::I16};
    out[2] = {handler, 0, kind::Text, direct_number_text<type::I32>, false, type::I32};
    out[3] = {handler, 0, kind::Text, direct_number_text<type::R8>, false, type::R8};
    out[4] = {handler, 1, kind::Text, direct_first_text, false, type::ZText};
    out[5] = {handler, 1, kind::Text, direct_formatted<type::I16, Format>, true, type::I16};
    out[6] = {handler, 1, kind::Text, direct_formatted<type::I32, Format>, true, type::I32};
    out[7] = {handler, 1, kind::Text, direct_formatted<type::R8, Format>, true, type::R8};
}
constexpr std::array<DirectEntry, 16> kDirectForms = [] {
    std::array<DirectEntry, 16> forms{};
    number_text_forms<printf_to_text>(forms.data(), QRSTD_VersChaine);
    number_text_forms<numeric_to_text>(forms.data() + 8, QRSTD_NumeriqueVersChaine);
    return forms;
}();

} // namespace

std::span<const DirectEntry> number_text_direct_forms() { return kDirectForms; }

} // namespace qx
