// The opcode table against the interpreter: every opcode of the set is
// either installed or listed as not built yet, and the names of Op follow
// the mnemonics.
#include "kit.h"

#include "language/vm/opcodes.h"
#include "language/vm/ops.h"
#include "language/vm/superinstructions.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace qx::test {
namespace {

class OpcodeTable : public VmTest {};

TEST_F(OpcodeTable, EveryOpcodeIsInstalledOrListedAsNotBuilt) {
    std::set<int> not_built;
    for (Op op : kOpcodesNotBuilt)
        not_built.insert(op_byte(op));
    for (int op = 0; op < kOpcodeCount; ++op) {
        const bool installed = opcode_installed(static_cast<std::uint8_t>(op));
        const bool listed = not_built.count(op) != 0;
        EXPECT_NE(installed, listed)
            << opcode_info(static_cast<std::uint8_t>(op))->mnemonic << " (" << op << ") "
            << (installed ? "installed and listed" : "neither");
    }
    // Bytes outside the set get the refusing handler, never one of their own,
    // but for the fused opcodes of the run copies, whose entry runs the stored
    // instruction they cover.
    for (int op = kOpcodeCount; op < 256; ++op)
        EXPECT_EQ(opcode_installed(static_cast<std::uint8_t>(op)), op >= fused::First && op < fused::End) << op;
}

TEST_F(OpcodeTable, TheNotBuiltListIsInOrderOfNumbersWithoutRepeats) {
    EXPECT_TRUE(std::is_sorted(std::begin(kOpcodesNotBuilt), std::end(kOpcodesNotBuilt),
                               [](Op a, Op b) { return op_byte(a) <= op_byte(b); }));
}

// NAME is the mnemonic with "." written "_" and ">" written "_TO_".
std::string name_of_mnemonic(std::string m) {
    std::string out;
    for (char c : m) {
        if (c == '.')
            out += '_';
        else if (c == '>')
            out += "_TO_";
        else
            out += c;
    }
    return out;
}

TEST(OpcodeNames, EveryNameIsItsMnemonicSpelledForCode) {
    struct Entry {
        const char* name;
        int number;
        const char* mnemonic;
    };
    const Entry entries[] = {
#define QX_OPCODE_ENTRY(name, number, mnemonic, ...) {#name, number, mnemonic},
        QX_OPCODE_TABLE(QX_OPCODE_ENTRY)
#undef QX_OPCODE_ENTRY
    };
    ASSERT_EQ(std::size(entries), static_cast<std::size_t>(kOpcodeCount));
    for (const Entry& e : entries) {
        EXPECT_EQ(e.name, name_of_mnemonic(e.mnemonic)) << e.number;
        const OpcodeInfo* info = opcode_by_mnemonic(e.mnemonic);
        ASSERT_NE(info, nullptr) << e.mnemonic;
        EXPECT_EQ(info->number, e.number) << e.mnemonic;
    }
    EXPECT_EQ(op_byte(Op::CV_ANY_TO_I16), 28);
    EXPECT_EQ(op_byte(Op::METHCTX), 197);
}

} // namespace
} // namespace qx::test
