// A value cell as one line "TYPE VALUE", in the listing syntax of values
// (docs/assembler.md): what qxasm run prints and what the tests compare.
//
//   i16 -7, i32 42, u32 7      integers in decimal
//   r4 0.1, r8 -3.7            reals in plain digits, without exponent: the
//                              shortest that reads back as the same value, so
//                              that two different reals never show alike;
//                              inf, -inf and nan for the others
//   cur 12.5                   currency as the language writes it
//   str "TEXT"                 the text quoted as a listing quotes it
//   void                       no value
//   type N                     any other type code
//
// Texts stay Windows-1252; a program that shows them converts them.
#pragma once

#include "language/values/value.h"

#include <string>
#include <string_view>

namespace qx {

std::string cell_text(const CELLULEVM& c);
// The same, with the text of a string cell given apart (a copy kept after
// the string itself was freed).
std::string cell_text(const CELLULEVM& c, std::string_view string_text);

} // namespace qx
