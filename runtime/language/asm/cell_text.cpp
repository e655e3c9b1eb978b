/*
 * Writes one value cell as a type word and its value: text_of switches on the cell's type word,
 * real_digits handles both real widths, and the two public overloads differ only in where a
 * string's characters come from.
 */
#include "language/asm/cell_text.h"

#include "language/asm/disassembler.h"
#include "language/values/currency.h"
#include "language/values/dynstring.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qx {

namespace {

template <class Real> std::string real_digits(Real v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    // The smallest double takes 326 characters in plain digits.
    char buf[400];
    // With no precision given, to_chars writes the fewest digits that read back as v in its own
    // type, so a float 0.1 gives "0.1" and not its longer double expansion.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string text_of(const CELLULEVM& c, const std::string_view* given) {
    switch (c.type_word()) {
    case type::None:
        return "void";
    case type::I16:
        return "i16 " + std::to_string(c.i16());
    case type::I32:
        return "i32 " + std::to_string(c.i32());
    case type::U32:
        return "u32 " + std::to_string(c.u32());
    case type::R4:
        return "r4 " + real_digits(c.f32());
    case type::R8:
        return "r8 " + real_digits(c.f64());
    case type::Currency: {
        MONETAIRE10 m;
        std::memcpy(m.bytes, c.b, 10);
        return "cur " + monetaire_to_text(m);
    }
    case type::DynString: {
        // A pointer tells "no text given" from an empty one: an empty given text still prints as
        // "" and the cell's own string is never read.
        if (given)
            return "str " + listing_quoted(*given, false);
        const char* s = c.string();
        return "str " + listing_quoted(std::string_view(s ? s : "", VAL_nChaineLongueur(s)), false);
    }
    default:
        return "type " + std::to_string(c.type_word());
    }
}

} // namespace

std::string cell_text(const CELLULEVM& c) { return text_of(c, nullptr); }

std::string cell_text(const CELLULEVM& c, std::string_view string_text) {
    return text_of(c, &string_text);
}

} // namespace qx
