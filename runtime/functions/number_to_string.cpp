// The standard library's number-to-text functions VersChaine and
// NumeriqueVersChaine: a text value is copied; with one argument the value
// takes the language's default conversion to text; with a format it goes
// through the formatting of number_format.h with the [intl] separators.

#include "functions/frame_args.h"
#include "functions/number_format.h"
#include "functions/string_functions.h"
#include "language/values/conversions.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"

#include <cstring>

namespace qx {

namespace {

// The language's default conversion of a numeric value to text.
win::BOOL default_text(CADREAPPEL* f, const ArgValue& v) {
    if (v.kind != ArgValue::Integer && v.kind != ArgValue::Real && v.kind != ArgValue::Currency)
        return put_text(f, {});
    std::uint8_t value[16] = {};
    const void* p = QRINTERF_pParametre(f, 1);
    const std::uint8_t size = kTypeSize[v.type & type::BaseMask];
    if (!p || size == 0 || size > sizeof value)
        return put_text(f, {});
    std::memcpy(value, p, size);
    std::uint8_t t = v.type;
    if (VAL_nConvertit(frame_context(f), value, &t, type::DynString) != 0)
        return put_text(f, {});
    char* s = VAL_pChaineDeSlot(value);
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

} // namespace qx
