// The direct forms of the standard library's functions: for a handler's
// syntax and the arguments' frame types, a form that computes the handler's
// result from the arguments as they lie on the stack, without a frame
// (kept_call.h). Each module of handlers lists its own forms beside them;
// standard_direct_form picks one for a call site.
#pragma once

#include "language/registry/kept_call.h"
#include "language/registry/library_protocol.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// A form and what it is for. Every handler listed never marks an argument
// written, so that a form may read a variable passed by reference where it
// lies.
struct DirectEntry {
    LibraryHandler handler;
    std::uint8_t syntax;
    std::uint8_t result; // the result kind the handler gives
    DirectForm form;
    // The text result may be longer than the first argument.
    bool longer = false;
    // The frame type of the first argument the form is for (0: any).
    std::uint8_t first = 0;
    // The argument count of a syntax that takes further arguments (0: the
    // syntax's own count).
    std::uint8_t count = 0;
};

// The forms of string_functions.cpp, number_to_string.cpp and
// conversion_functions.cpp.
std::span<const DirectEntry> string_direct_forms();
std::span<const DirectEntry> number_text_direct_forms();
std::span<const DirectEntry> conversion_direct_forms();

// The direct form of a function record's syntax for arguments of the frame
// types `types` (count of them, at most kDirectArguments) when its handler
// has one and its parameters take the arguments as they are, with no value
// rule and the result kind the syntax names: a text for a text parameter
// (of any kind), a 16-bit or 32-bit integer for a number parameter (which
// its conversion to 32 bits keeps), an integer or an 8-byte real for a real
// parameter (which its conversion to a real keeps), any of them for a
// parameter of any type. An argument past the parameters of a syntax that
// takes further ones is taken as its last parameter. None for any other.
DirectChoice standard_direct_form(const ENTREENOMS* record, std::uint8_t syntax, const std::uint8_t* types, int count);

// Whether a function record's syntax has a direct form for some arguments.
bool has_direct_form(const ENTREENOMS* record, std::uint8_t syntax);

// What the forms share: an argument's text, and a text result written into
// the context's result cell as the end of a call writes it (a temporary
// string; null for an empty text). direct_written makes a string of n bytes
// that `write` fills; direct_text copies the text cut to the capacity C.
// Both answer false, having changed nothing, when no memory is left.
inline std::string_view view_of(const DirectArgument& a) { return {a.text, a.length}; }
template <class Write> bool direct_written(CELLULEVM& result, std::uint32_t n, Write write) {
    char* s = nullptr;
    if (n) {
        s = VAL_pChaineAEcrire(n, true);
        if (!s)
            return false;
        write(s);
    }
    result.set_string(s);
    return true;
}
bool direct_text(CELLULEVM& result, std::string_view text, std::uint32_t capacity);
// The first argument's text, cut to C.
bool direct_first_text(CELLULEVM& result, const DirectArgument* args, std::uint32_t capacity);

} // namespace qx
