/*
 * Finds an opcode's row by its byte or its mnemonic, and splits compiled code into instructions
 * with their operands. The rows are expanded from the shared table macro, and compile-time checks
 * tie a row's position to its opcode byte, so the lookup by byte is a plain index.
 * decode_instruction follows the row's layout string, and take reads one operand at a time and
 * moves the position on. No state is kept between calls.
 */
#include "language/vm/opcodes.h"

#include "layer/codepage.h"

namespace qx {

namespace {

constexpr OpcodeInfo kTable[kOpcodeCount] = {
#define QX_OPCODE_INFO(name, number, mnemonic, operands, stack, effect) {number, mnemonic, operands, stack, effect},
    QX_OPCODE_TABLE(QX_OPCODE_INFO)
#undef QX_OPCODE_INFO
};

// Every opcode sits at its own number, with nothing missing.
constexpr bool numbered_in_order() {
    // A table shorter than kOpcodeCount ends in zeroed rows, whose number 0 fails here.
    for (int i = 0; i < kOpcodeCount; ++i)
        if (kTable[i].number != i)
            return false;
    return true;
}
static_assert(numbered_in_order());
static_assert(op_byte(Op::DYN_NEW) == kOpcodeCount - 1);

// Sub-codes of METHCTX: 0 return flag; 1 reference, member; 2 none; 3 class local,
// member; 4 class local, member, reference; 5 member; 6 member, reference.
constexpr const char* kMethodContext[kMethodContextSubCodes] = {"b", "bl", "", "lL", "lLb", "L", "Lb"};

bool same_mnemonic(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (win::cp1252_upper(static_cast<unsigned char>(a[i])) !=
            win::cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together, so "ST" does not match "ST.4".
    return i == a.size() && b[i] == 0;
}

bool take(const std::uint8_t* code, std::size_t size, std::size_t& at, char kind, Instruction& out) {
    std::size_t n = operand_size(kind);
    // Tested before any byte is read: an operand that starts at 9 and takes 4 bytes needs a size
    // of at least 13.
    if (at + n > size || out.count >= kMaxOperands)
        return false;
    std::uint64_t raw = 0;
    for (std::size_t k = 0; k < n; ++k)
        raw |= std::uint64_t(code[at + k]) << (8 * k);
    out.operands[out.count++] = {kind, at, raw};
    at += n;
    return true;
}

} // namespace

const OpcodeInfo* opcode_info(std::uint8_t op) { return op < kOpcodeCount ? &kTable[op] : nullptr; }

const OpcodeInfo* opcode_by_mnemonic(std::string_view mnemonic) {
    for (const auto& e : kTable)
        if (same_mnemonic(mnemonic, e.mnemonic))
            return &e;
    return nullptr;
}

const char* method_context_operands(std::uint8_t sub_code) {
    return sub_code < kMethodContextSubCodes ? kMethodContext[sub_code] : nullptr;
}

std::size_t operand_size(char kind) {
    switch (kind) {
    case operand::U8:
    case operand::MethodContext:
        return 1;
    case operand::U32:
    case operand::F32:
        return 4;
    case operand::F64:
        return 8;
    // The local, offset, name and function kinds all take two bytes, so a new kind of another
    // width needs its own case.
    default:
        return 2;
    }
}

DecodeStatus decode_instruction(const std::uint8_t* code, std::size_t size, std::size_t at,
                                Instruction& out) {
    out = Instruction{};
    if (at >= size)
        return DecodeStatus::truncated;
    const OpcodeInfo* info = opcode_info(code[at]);
    if (!info)
        return DecodeStatus::unknown_opcode;
    out.op = info->number;
    out.offset = at;
    std::size_t pos = at + 1;
    for (const char* k = info->operands; *k; ++k) {
        if (!take(code, size, pos, *k, out))
            return DecodeStatus::truncated;
        if (*k == operand::MethodContext) {
            const char* sub = method_context_operands(static_cast<std::uint8_t>(out.operands[out.count - 1].raw));
            if (!sub)
                return DecodeStatus::bad_sub_code;
            // The operands of the sub-code follow its byte directly and join the same list.
            for (; *sub; ++sub)
                if (!take(code, size, pos, *sub, out))
                    return DecodeStatus::truncated;
        }
    }
    out.length = pos - at;
    return DecodeStatus::ok;
}

} // namespace qx
