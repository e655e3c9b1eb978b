// A number of the inline arithmetic (op_helpers.h), apart so that the side
// tables of a block can hold one.
#pragma once

#include <cstdint>

namespace qx::ops {

// A number by its type word: a 16-bit or 32-bit integer (in i, a 16-bit one
// sign-extended), an 8-byte real (in f) or a 4-byte real (in f, its value
// widened, which is exact).
struct PlainNumber {
    std::uint16_t type;
    std::int32_t i;
    double f;
};

} // namespace qx::ops
