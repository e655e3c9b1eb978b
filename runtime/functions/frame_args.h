// Reading a handler's arguments from its call frame and writing its text
// result, for the handlers of the standard library: texts with their length,
// numbers whatever numeric type the engine handed over, and the raise of a
// language error in the name of the called function.
#pragma once

#include "language/registry/call_frame.h"
#include "language/values/currency.h"
#include "win/types.h"

#include <cstdint>
#include <string_view>

namespace qx {

class VMCONTEXTE;

// Language errors that the standard library's handlers raise.
namespace stdmsg {
constexpr std::uint32_t DepassementArrondi = 100, TailleFormat = 101, FormatIncorrect = 104,
                        ChaineTropLongue = 193, HorsBornes = 223;
}

// The syntax the engine chose, from 0.
inline std::uint16_t arg_syntax(const CADREAPPEL* f) { return cadre_u16(f, cadre::Syntax); }

// A text argument: its bytes (NUL-terminated in the frame) and its length,
// the frame's length less the NUL. An absent argument is an empty text.
struct ArgText {
    char* text;
    std::uint32_t length;
    std::string_view view() const { return {text, length}; }
};
inline ArgText arg_text(const CADREAPPEL* f, int n) {
    auto* p = static_cast<char*>(QRINTERF_pParametre(f, n));
    if (!p)
        return {nullptr, 0};
    const std::uint16_t length = QRINTERF_nLongueurParametre(f, n);
    return {p, length ? std::uint32_t(length - 1) : 0u};
}
// Sets argument n's length after the handler rewrote its text in place.
void set_arg_length(CADREAPPEL* f, int n, std::uint32_t length);

// A numeric argument of any numeric type (integers, reals, currency, a
// number text) as a 32-bit integer (reals truncated toward zero, currency
// rounded) or as a real.
std::int32_t arg_int(const CADREAPPEL* f, int n);
double arg_real(const CADREAPPEL* f, int n);

// A value argument of kind "any", by its type code.
struct ArgValue {
    enum Kind { Text, Integer, Real, Currency, Other } kind = Other;
    std::uint8_t type = 0;
    ArgText text{nullptr, 0};
    std::int64_t integer = 0;
    double real = 0;
    MONETAIRE10 currency{};
};
ArgValue arg_value(const CADREAPPEL* f, int n);
// A value as a 32-bit integer or a real, as arg_int and arg_real give it.
std::int32_t value_as_int(const ArgValue& v);
double value_as_real(const ArgValue& v);

// The result buffer and its capacity C.
struct ResultBuffer {
    char* data;
    std::uint32_t capacity;
};
ResultBuffer result_buffer(CADREAPPEL* f);
// Copies a text into the result, cut to C, and closes it; answers the
// setter's answer.
win::BOOL put_text(CADREAPPEL* f, std::string_view text);
// Closes the result buffer as a text of n bytes (n at most C).
win::BOOL close_text(CADREAPPEL* f, std::uint32_t n);

// Raises the language error `id` with the name of the called function of
// the standard library. Without an execution context the id is left in the
// frame for the engine to raise after the call, and FALSE is answered.
win::BOOL raise_error(CADREAPPEL* f, std::uint32_t id);

} // namespace qx
