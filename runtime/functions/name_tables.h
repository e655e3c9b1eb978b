// Writing the name tables of a library of language functions as compile-time
// data, so that each row reads like the library's own list:
//
//     FN("Droite", "Right", QRSTD_Droite, syn(rText, T), syn(rText, T, N)),
//
// A function's code is its row's place in the table (library x 256 + row + 1),
// so rows are never reordered. Identical syntax lists share one array.
#pragma once

#include "language/registry/library_protocol.h"

#include <cstdint>

namespace qx::names {

// "Equal to 0": the rule of the numeric placeholders of some syntaxes.
inline constexpr REGLEVALEUR kRuleZero{rule::Equal, {0}, {0}};

// Parameters, by the kind the handler receives.
inline constexpr PARAMSYNTAXE T{ptype::Text, nullptr};       // text, as a C text
inline constexpr PARAMSYNTAXE N{ptype::Number, nullptr};     // number, as a 32-bit integer
inline constexpr PARAMSYNTAXE NR{ptype::Real, nullptr};      // number, as an 8-byte real
inline constexpr PARAMSYNTAXE I{ptype::Integer, nullptr};    // integer values only
inline constexpr PARAMSYNTAXE R{ptype::RealOnly, nullptr};   // real values only
inline constexpr PARAMSYNTAXE L{ptype::Long, nullptr};       // a 32-bit integer, unchanged
inline constexpr PARAMSYNTAXE Rec{ptype::Record, nullptr};   // a composite variable, whole
inline constexpr PARAMSYNTAXE Blk{ptype::Block, nullptr};    // a binary block, made plain
inline constexpr PARAMSYNTAXE A{ptype::Any, nullptr};        // any value with its type
inline constexpr PARAMSYNTAXE AT{ptype::AnyText, nullptr};   // any value, as a C text
inline constexpr PARAMSYNTAXE Z{ptype::Number, &kRuleZero};  // a placeholder that must be 0

// Results.
inline constexpr std::uint8_t rVoid = kind::None, rInt = kind::Short, rLong = kind::Long, rBool = kind::Boolean,
                              rReal = kind::Real, rHdl = kind::Handle, rText = kind::Text, rBlk = kind::Value,
                              rAny = kind::AnyOrNone, rObj = kind::Object;

template <class... P> constexpr SYNTAXE syn(std::uint8_t result, P... params) {
    static_assert(sizeof...(P) <= kMaxParameters);
    return SYNTAXE{static_cast<std::uint8_t>(sizeof...(P)), result, {params...}};
}
// A syntax that takes these parameters and any further arguments.
template <class... P> constexpr SYNTAXE more(std::uint8_t result, P... params) {
    SYNTAXE s = syn(result, params...);
    s.count |= kMoreArguments;
    return s;
}

template <SYNTAXE... S> inline constexpr SYNTAXE kSyntaxes[] = {S...};
template <SYNTAXE... S> inline constexpr std::uint8_t kSyntaxCount = sizeof...(S);

// Constants.
constexpr CONSTANTE integer(const char* fr, const char* en, std::int16_t v) { return {fr, en, 3, v, nullptr}; }
constexpr CONSTANTE long32(const char* fr, const char* en, std::int32_t v) { return {fr, en, 5, v, nullptr}; }
constexpr CONSTANTE text(const char* fr, const char* en, const char* v) { return {fr, en, 12, 0, v}; }
constexpr CONSTANTE real(const char* fr, const char* en, const double* v) { return {fr, en, 9, 0, v}; }
constexpr CONSTANTE ignored(const char* fr, const char* en) { return {fr, en, 23, 0, nullptr}; }
constexpr std::int32_t rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// Predefined variables: the storage is bound later (command 11).
constexpr VARIABLEPRED variable(const char* fr, const char* en, std::uint8_t type, std::uint16_t size,
                                std::uint32_t count = 1) {
    return {fr, en, {nullptr, type, size, count}};
}

} // namespace qx::names

// A function row, and one whose handler needs library `lib` initialised first.
#define QX_FN(fr, en, handler, ...)                                                                    \
    ::qx::ENTREENOMS {                                                                                 \
        ::qx::names::kSyntaxCount<__VA_ARGS__>, ::qx::names::kSyntaxes<__VA_ARGS__>, fr, en, handler, 0 \
    }
#define QX_FNL(lib, fr, en, handler, ...)                                                                \
    ::qx::ENTREENOMS {                                                                                   \
        ::qx::names::kSyntaxCount<__VA_ARGS__>, ::qx::names::kSyntaxes<__VA_ARGS__>, fr, en, handler, lib \
    }
