/*
 * Turns the typed arguments of a call frame into C++ values and writes text results back. Numeric
 * reads go through arg_value, which sorts the engine's type codes into a few kinds, and then
 * through value_as_int or value_as_real. Text results go through result_buffer and end in
 * close_text, which sets the terminator and the length.
 */
#include "functions/frame_args.h"

#include "language/registry/library_protocol.h"
#include "language/values/conversions.h"
#include "language/values/number_text.h"
#include "language/values/real6.h"
#include "language/values/value.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"

#include <algorithm>
#include <cstring>

namespace qx {

void set_arg_length(CADREAPPEL* f, int n, std::uint32_t length) {
    void* p = QRINTERF_pParametre(f, n);
    // The frame's length counts the NUL, so a text of 5 bytes is stored as 6. The sum is narrowed
    // to 16 bits, which limits `length` to 65534.
    if (p)
        QRINTERF_bSetParametre(f, n, p, QRINTERF_nTypeParametre(f, n), static_cast<std::uint16_t>(length + 1));
}

ArgValue arg_value(const CADREAPPEL* f, int n) {
    ArgValue v;
    const auto* p = static_cast<const std::uint8_t*>(QRINTERF_pParametre(f, n));
    v.type = QRINTERF_nTypeParametre(f, n);
    // An absent argument keeps its type code but stays of kind Other, which the conversions read
    // as 0.
    if (!p)
        return v;
    switch (v.type) {
    case type::ZText:
        // The engine hands every text over as a terminated text.
        v.kind = ArgValue::Text;
        v.text = arg_text(f, n);
        break;
    case type::Char:
        v.kind = ArgValue::Text;
        // The length is fixed at 1 here, without asking the frame for it.
        v.text = {static_cast<char*>(QRINTERF_pParametre(f, n)), 1};
        break;
    case type::U8:
        v.kind = ArgValue::Integer, v.integer = p[0];
        break;
    case type::I16:
        v.kind = ArgValue::Integer, v.integer = bytes::get_i16(p);
        break;
    case type::U16:
        v.kind = ArgValue::Integer, v.integer = bytes::get_u16(p);
        break;
    case type::I32:
        v.kind = ArgValue::Integer, v.integer = bytes::get_i32(p);
        break;
    case type::U32:
        v.kind = ArgValue::Integer, v.integer = bytes::get_u32(p);
        break;
    case type::R4:
        v.kind = ArgValue::Real, v.real = bytes::get_f32(p);
        break;
    case type::R6:
        v.kind = ArgValue::Real, v.real = real6_to_double(p);
        break;
    case type::R8:
        v.kind = ArgValue::Real, v.real = bytes::get_f64(p);
        break;
    case type::Currency:
        v.kind = ArgValue::Currency;
        std::memcpy(v.currency.bytes, p, 10);
        break;
    default:
        break;
    }
    return v;
}

std::int32_t value_as_int(const ArgValue& v) {
    switch (v.kind) {
    case ArgValue::Integer:
        // Keeps the low 32 bits: an unsigned 4294967295 becomes -1 here, while value_as_real still
        // gives 4294967295.
        return static_cast<std::int32_t>(v.integer);
    case ArgValue::Real:
        return static_cast<std::int32_t>(truncate64(v.real));
    case ArgValue::Currency:
        return VAL_lMonetaireVersEntier(v.currency);
    case ArgValue::Text:
        return read_decimal_integer(v.text.view());
    default:
        return 0;
    }
}

double value_as_real(const ArgValue& v) {
    switch (v.kind) {
    case ArgValue::Integer:
        return static_cast<double>(v.integer);
    case ArgValue::Real:
        return v.real;
    case ArgValue::Currency:
        return VAL_dMonetaireVersReel(v.currency);
    case ArgValue::Text:
        return read_decimal_real(v.text.view());
    default:
        return 0;
    }
}

std::int32_t arg_int(const CADREAPPEL* f, int n) { return value_as_int(arg_value(f, n)); }
double arg_real(const CADREAPPEL* f, int n) { return value_as_real(arg_value(f, n)); }

ResultBuffer result_buffer(CADREAPPEL* f) {
    std::uint32_t capacity = 0;
    auto* data = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity));
    return {data, data ? capacity : 0u};
}

win::BOOL close_text(CADREAPPEL* f, std::uint32_t n) {
    const ResultBuffer r = result_buffer(f);
    if (!r.data)
        return win::FALSE;
    // A length past the capacity is cut: with a capacity of 255, n = 300 puts the NUL at index 255
    // and sets the length to 255.
    n = std::min(n, r.capacity);
    r.data[n] = 0; // one byte past the capacity is always there
    return QRINTERF_bSetLongueurChaine(f, n);
}

win::BOOL put_text(CADREAPPEL* f, std::string_view text) {
    const ResultBuffer r = result_buffer(f);
    if (!r.data)
        return win::FALSE;
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(text.size()), r.capacity);
    // An empty view may have a null pointer, so nothing is copied for it. memmove allows the text
    // to overlap the result buffer.
    if (n)
        std::memmove(r.data, text.data(), n);
    return close_text(f, n);
}

win::BOOL raise_error(CADREAPPEL* f, std::uint32_t id) {
    // The library number fills the high byte and the function number's low byte the rest, so
    // function 0x0112 contributes 0x12.
    const auto code = static_cast<std::uint16_t>(libnum::Standard << 8 | (cadre_u16(f, cadre::Function) & 0xFF));
    if (VMCONTEXTE* ctx = frame_context(f))
        ERR_SignaleParametre(ctx, nullptr, id, code);
    return QRINTERF_bSetErreur(f, id);
}

} // namespace qx
