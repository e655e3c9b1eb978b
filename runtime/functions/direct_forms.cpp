// The choice of a standard function's direct form for a call site, from the
// forms each module of handlers lists.

#include "functions/direct_forms.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Parameter type p takes an argument of frame type t as it is, or converts
// it without changing its value (an integer to 32 bits or to a real).
bool taken_as_it_is(std::uint8_t p, std::uint8_t t) {
    // Frame types not listed here rule out a direct form. Both integer types fit a real exactly,
    // but a real is not accepted for a Number parameter, as that could change its value.
    switch (t) {
    case type::ZText: return p == ptype::Text || p == ptype::AnyText || p == ptype::Any;
    case type::I16:
    case type::I32: return p == ptype::Number || p == ptype::Real || p == ptype::Any;
    case type::R8: return p == ptype::Real || p == ptype::Any;
    default: return false;
    }
}

// A zero first or count in an entry matches any first type or any number of arguments. The first
// fitting entry wins, so a specific form must be listed before a general one.
const DirectEntry* find_form(std::span<const DirectEntry> forms, const ENTREENOMS* record, std::uint8_t syntax,
                             std::uint8_t result, std::uint8_t first, int count) {
    for (const DirectEntry& e : forms)
        if (e.handler == record->handler && e.syntax == syntax && e.result == result &&
            (!e.first || e.first == first) && (!e.count || e.count == count))
            return &e;
    return nullptr;
}

} // namespace

bool direct_text(CELLULEVM& result, std::string_view text, std::uint32_t capacity) {
    // Cuts the text to the capacity: 12 bytes with room for 8 leave the first 8.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), capacity));
    return direct_written(result, n, [&](char* s) { std::memcpy(s, text.data(), n); });
}

bool direct_first_text(CELLULEVM& result, const DirectArgument* a, std::uint32_t capacity) {
    return direct_text(result, view_of(a[0]), capacity);
}

// Looser than standard_direct_form: result, argument types and count are not compared, so TRUE
// does not promise a form for a particular call.
bool has_direct_form(const ENTREENOMS* record, std::uint8_t syntax) {
    if (!record)
        return false;
    for (const auto forms : {string_direct_forms(), number_text_direct_forms(), conversion_direct_forms()})
        for (const DirectEntry& e : forms)
            if (e.handler == record->handler && e.syntax == syntax)
                return true;
    return false;
}

DirectChoice standard_direct_form(const ENTREENOMS* record, std::uint8_t syntax, const std::uint8_t* types,
                                  int count) {
    if (!record || !record->syntaxes || syntax >= record->syntax_count || count < 1 || count > kDirectArguments)
        return {};
    const SYNTAXE& s = record->syntaxes[syntax];
    // The count carries a flag beside the number. With 2 parameters, the flag accepts 2 or more
    // arguments; without it, exactly 2.
    const int params = s.count & ~kMoreArguments;
    const bool more = (s.count & kMoreArguments) != 0;
    if (params < 1 || (more ? count < params : count != params))
        return {};
    for (int i = 0; i < count; ++i) {
        // Extra arguments are checked against the last parameter: with 2 parameters, the argument
        // at index 3 uses index 1. Its rule was already examined at its own position, hence the
        // test on i. A parameter with a rule excludes the direct form.
        const PARAMSYNTAXE& p = s.params[std::min(i, params - 1)];
        if ((i < params && p.rule) || !taken_as_it_is(static_cast<std::uint8_t>(p.type & 0xFF), types[i]))
            return {};
    }
    // Reading types[0] relies on count being at least 1, checked above. The lists are tried in
    // this order and the search ends at the first fit.
    for (const auto forms : {string_direct_forms(), number_text_direct_forms(), conversion_direct_forms()})
        if (const DirectEntry* e = find_form(forms, record, syntax, s.result, types[0], count))
            return {e->form, e->longer};
    return {};
}

} // namespace qx
