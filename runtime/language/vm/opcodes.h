// The one opcode table: number, mnemonic and operand layout of every opcode
// of the compiled code. The block validator, the interpreter's decoder, the
// assembler and the disassembler all read it, so that they cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

// Operand kinds, one character each in an opcode's layout string.
namespace operand {
constexpr char Local = 'l';         // i16 index into the locals table
constexpr char MemberLocal = 'L';   // u16 index into the locals table (members, methods, classes)
constexpr char U16 = 'w';
constexpr char I16 = 's';
constexpr char U8 = 'b';
constexpr char U32 = 'd';
constexpr char F32 = 'r';           // 4 bytes of a 4-byte real
constexpr char F64 = 'q';           // 8 bytes of an 8-byte real
constexpr char Code = 'o';          // u16 offset from the start of the code
constexpr char Text = 'n';          // u16 name-area offset of a string constant {u16 length, bytes}
constexpr char Name = 'z';          // u16 name-area offset of a zero-terminated name
constexpr char Function = 'f';      // u16 built-in function code (library << 8 | record + 1)
constexpr char MethodContext = 'm'; // u8 sub-code of opcode 197, then the sub-code's operands
} // namespace operand

struct OpcodeInfo {
    std::uint8_t number;
    const char* mnemonic;
    const char* operands; // layout string of operand kinds, in the order they follow the opcode
};

constexpr int kOpcodeCount = 207;          // opcodes 0 to 206
constexpr int kMethodContextSubCodes = 7;  // sub-codes 0 to 6 of opcode 197
constexpr int kMaxOperands = 6;

// The entry of an opcode, nullptr for a byte outside the set.
const OpcodeInfo* opcode_info(std::uint8_t op);
// The entry of a mnemonic (case-insensitive), nullptr when unknown.
const OpcodeInfo* opcode_by_mnemonic(std::string_view mnemonic);
// Operand layout of a sub-code of opcode 197, nullptr outside 0..6.
const char* method_context_operands(std::uint8_t sub_code);
// Bytes taken by one operand of the kind (the sub-code byte for MethodContext).
std::size_t operand_size(char kind);

struct DecodedOperand {
    char kind;             // operand kind; the sub-code of 197 has kind MethodContext
    std::size_t at;        // offset of the operand's bytes from the start of the code
    std::uint64_t raw;     // the operand's bytes, little-endian, zero-extended
};

struct Instruction {
    std::uint8_t op = 0;
    std::size_t offset = 0; // of the opcode byte, from the start of the code
    std::size_t length = 0; // opcode byte and operands
    int count = 0;
    DecodedOperand operands[kMaxOperands] = {};
};

enum class DecodeStatus { ok, unknown_opcode, bad_sub_code, truncated };

// Decodes the instruction at `at` of a code area of `size` bytes.
DecodeStatus decode_instruction(const std::uint8_t* code, std::size_t size, std::size_t at,
                                Instruction& out);

} // namespace qx
