// A procedure's listing that makes a long text by appends: its 32-bit
// parameter N, its text local S of N times a piece, left on the stack for
// what the caller's listing does next.
#pragma once

#include <string>
#include <string_view>

namespace qx::test {

inline std::string text_of_pieces_listing(std::string_view piece) {
    return R"(
    .param N i32
    .local I i32
    .local S str
    PUSHI32 1
    ST.I32 I
TOP:
    LD.I32 N
    FOR.TEST.I32 I, 1, DONE
    LD.STR S
    PUSHSTR ")" + std::string(piece) + R"("
    CONCAT
    ST.STR S
    FOR.STEP.I32 I, 1, TOP
DONE:
    LD.STR S
)";
}

} // namespace qx::test
