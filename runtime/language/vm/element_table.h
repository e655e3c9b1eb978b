// The element statements of a block (the ELEM_SET and ELEM_UPDATE fused
// opcodes, superinstructions.h), decided at load from its stored code so
// that the run loop reads what each instruction is from here instead of
// decoding the code every time (element_statements.h runs them).
#pragma once

#include "language/values/value.h"
#include "language/vm/plain_number.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

// A subscript or the number of an element statement: a local read by
// LD.I32, LD.I16 or LD.R8 (`size` bytes of a plain local at least that
// large), or a constant, as the instruction pushes it; or the text appended
// to an element of texts: a text local read by LD.STR (`size` 4, the value's
// type DynString) or a text constant of PUSHSTR (`text`, its length first).
struct ElementOperand {
    std::uint8_t size = 0;     // 0: the constant `value` (or `text`)
    std::int16_t local = 0;    // a local's index
    std::uint32_t types = 0;   // the type words of the locals the read takes, a bit each
    std::uint16_t word = 0;    // the type word the local is declared with
    ops::PlainNumber value{};  // the constant; for a local, the type it is read as
    const std::uint8_t* text = nullptr; // in the block's name table

    bool is_text() const { return value.type == type::DynString; }
};

// An array local as declared, for the typed form: the first 8 bytes of its
// descriptor (type, dynamic-reference byte, length, first two dimensions),
// the reference bit set, and its third dimension; what they give: the
// subscripts each dimension takes (at most 32767), the dimensions the later
// subscripts step by and the bytes of the whole array (at most 65535).
struct ElementArray {
    std::uint64_t desc = 0;
    std::uint16_t third = 0;
    std::uint16_t bound[3] = {0, 0, 0};
    std::uint16_t dims[3] = {0, 0, 0};
    std::uint16_t whole = 0;
};

// An element of an array local by one to three subscripts: REF a; i;
// IDX.REF; j; IDX.REF; k and the IDX that ends them.
struct ElementReference {
    std::int16_t local = 0;
    std::uint8_t rank = 0; // the subscripts
    ElementOperand subscripts[3];
};

// REF a; i; IDX.REF; x; ASSIGN (ADDEQ, SUBEQ)            a[i] = x (+= x, -= x)
// REF a; i; IDX.REF; REF b; j; IDX.VAL; x; op; ASSIGN    a[i] = b[j] op x
// where each of a[i] and b[j] may take up to three subscripts (a[i, j, k]:
// REF a; i; IDX.REF; j; IDX.REF; k; IDX.REF).
struct ElementStatement {
    enum class Form : std::uint8_t { Assign, AddTo, SubtractFrom, Add, Subtract, Multiply };
    Form form = Form::Assign;
    bool same = false; // a[i] = a[i] op x: b[j] is the instructions of a[i]
    std::uint16_t length = 0; // its bytes, from the fused opcode on
    // Its typed form (element::Typed in element_statements.h), chosen at
    // load when the arrays are declared of 16-bit or 32-bit integers or
    // 8-byte reals with as many dimensions as their subscripts and the
    // number gives an element of that type: it checks that the locals are
    // bound as declared and runs without asking what anything is. 0: only
    // the general form.
    std::uint8_t typed = 0;
    ElementReference a, b;
    ElementOperand x;
    ElementArray declared_a, declared_b;
};

struct ElementStatements {
    std::vector<ElementStatement> entries;
    // By code offset: 1 + index of the statement fused there (0 for none) in
    // the low 16 bits, its length less the fused byte in the high 16; sized
    // to the code once one is. The run loop finds the next instruction from
    // here, so that it does not wait for the entry to be read.
    std::vector<std::uint32_t> at;

    static std::uint32_t index_of(std::uint32_t at) { return at & 0xFFFFu; }
    // From just past the fused byte to the next instruction.
    static std::uint32_t advance_of(std::uint32_t at) { return at >> 16; }
    static std::uint32_t length_of(std::uint32_t at) { return advance_of(at) + 1; }
    const ElementStatement* find(std::size_t offset) const {
        return offset < at.size() && index_of(at[offset]) ? &entries[index_of(at[offset]) - 1u] : nullptr;
    }
};

} // namespace qx
