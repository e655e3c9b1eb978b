// The assembler and the disassembler: listings become blocks, blocks become
// listings that assemble back to the same bytes.
#include "kit.h"

#include "language/asm/disassembler.h"
#include "language/vm/opcodes.h"

namespace qx::test {
namespace {

// Failure is recorded without stopping the test, and `out` is returned as assemble() left it. A
// caller that indexes the result must check its size first.
std::vector<AssembledProcedure> assemble_all(const std::string& listing, bool validate = true) {
    std::vector<AssembledProcedure> out;
    AsmError e;
    AsmOptions o;
    o.validate = validate;
    EXPECT_TRUE(assemble(listing, out, e, o)) << "line " << e.line << ": " << e.message;
    return out;
}

// Compares bytes rather than listing text, so the disassembler may write a listing differently
// from its source as long as it assembles to the same block. A failed ASSERT leaves only this
// helper; the calling test goes on.
void expect_round_trip(const std::vector<std::uint8_t>& bytes) {
    std::string listing, error;
    ASSERT_TRUE(disassemble(bytes.data(), bytes.size(), listing, error)) << error << "\n" << listing;
    auto again = assemble_all(listing);
    ASSERT_EQ(again.size(), 1u) << listing;
    EXPECT_EQ(again[0].bytes, bytes) << listing;
}

TEST(Assembler, FixturesRoundTrip) {
    for (const char* f : {"calls.qxa", "loop.qxa", "recursion.qxa", "handler.qxa", "exit_block.qxa",
                          "overflow.qxa", "params.qxa", "strings.qxa", "errinfo.qxa", "every_form.qxa"}) {
        SCOPED_TRACE(f);
        // A fixture may hold several procedures; each one is disassembled alone, which is why the
        // helper expects exactly one back.
        for (const auto& p : assemble_all(read_fixture(f))) {
            SCOPED_TRACE(p.name);
            expect_round_trip(p.bytes);
        }
    }
}

TEST(Assembler, EveryOpcodeRoundTrips) {
    // One procedure gets every opcode in number order. V serves as the operand wherever a local is
    // wanted.
    std::string listing = ".proc ALL\n .local V i32\n";
    for (int op = 0; op < kOpcodeCount; ++op) {
        const OpcodeInfo* info = opcode_info(static_cast<std::uint8_t>(op));
        std::string layout = info->operands;
        // The operands of opcode 197 depend on its leading 'm' operand, so its layout is built for
        // one chosen value: 197 % 7 = 1. The 'm' case below must write that same value, or the
        // operands that follow would not match it.
        if (op == 197)
            layout = std::string("m") + method_context_operands(static_cast<std::uint8_t>(op % 7));
        std::string line = std::string(" ") + info->mnemonic;
        for (std::size_t k = 0; k < layout.size(); ++k) {
            std::string v;
            switch (layout[k]) {
            case 'l': case 'L': v = "V"; break;
            case 'o': v = "END"; break;
            case 'n': v = "\"text\""; break;
            case 'z': v = "\"name\""; break;
            case 'q': v = "-2.5"; break;
            case 'r': v = "0.75"; break;
            case 'm': v = std::to_string(op % 7); break;
            case 's': v = "-3"; break;
            // Numbers vary with opcode and position, so swapped operands show up: opcode 155 gets
            // 156 at k = 1.
            default: v = std::to_string(op + k);
            }
            line += (k ? ", " : " ") + v;
        }
        listing += line + "\n";
    }
    // The label closes the listing so that every 'o' operand is a forward reference to a known
    // place. The instruction after it is one more than the table holds, hence the + 1 in the count
    // below.
    listing += "END:\n END\n.end\n";
    auto procs = assemble_all(listing);
    ASSERT_EQ(procs.size(), 1u);
    BlockError e;
    auto block = VM_pChargeProcedure(procs[0].bytes.data(), procs[0].bytes.size(), &e);
    ASSERT_TRUE(block) << e.text();
    std::size_t count = 0;
    Instruction ins;
    // The step uses the length that the decode in the body has just set. The ASSERT must stay
    // fatal: after a failed decode the length could not be relied on to advance.
    for (std::size_t at = 0; at < block->code_size; at += ins.length, ++count)
        ASSERT_EQ(decode_instruction(block->code, block->code_size, at, ins), DecodeStatus::ok);
    EXPECT_EQ(count, std::size_t(kOpcodeCount) + 1);
    expect_round_trip(procs[0].bytes);
}

TEST(Assembler, OverlappingNameItemsStillRoundTrip) {
    // A string constant {2, "ab"} at 0 and a name "ab" at 2 share bytes; the
    // disassembler gives the name area raw.
    auto bytes = assemble_one(".proc P\n .bytes RAW 0200616200\n PUSHSTR 0\n DROP\n AUTO.METHOD 2\n END\n.end\n");
    expect_round_trip(bytes);
}

TEST(Assembler, OpcodeTableIsComplete) {
    for (int op = 0; op < kOpcodeCount; ++op) {
        const OpcodeInfo* info = opcode_info(static_cast<std::uint8_t>(op));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->number, op);
        // Compares pointers: if two opcodes shared a mnemonic, the lookup could return only one
        // entry and the other would fail here.
        EXPECT_EQ(opcode_by_mnemonic(info->mnemonic), info) << info->mnemonic << " is not unique";
        // A new operand letter must be added to this set, and to the switch in
        // EveryOpcodeRoundTrips unless a plain number suits it.
        for (const char* k = info->operands; *k; ++k)
            EXPECT_NE(std::string("lLwsbdrqonzfm").find(*k), std::string::npos);
    }
    EXPECT_FALSE(opcode_info(207));
    EXPECT_EQ(opcode_by_mnemonic("calln"), opcode_info(155));
}

// Lines count from 1 and messages must match exactly. A duplicate label is reported at its second
// definition, an unclosed procedure at its .proc line.
struct BadListing {
    const char* listing;
    int line;
    const char* message;
};

TEST(Assembler, ErrorsNameTheirLine) {
    const BadListing cases[] = {
        {".proc P\n FOO\n.end\n", 2, "unknown mnemonic FOO"},
        {".proc P\n PUSHI16\n END\n.end\n", 2, "PUSHI16 takes 1 operand(s)"},
        {".proc P\n JMP NOWHERE\n END\n.end\n", 2, "unknown label NOWHERE"},
        {".proc P\n LD.I32 X\n END\n.end\n", 2, "unknown local X"},
        {".proc P\nA:\nA:\n END\n.end\n", 3, "label defined twice: A"},
        {".proc P\n PUSHI16 70000\n END\n.end\n", 2, "bad operand 70000 of PUSHI16"},
        {".proc P\n PUSHSTR \"abc\n END\n.end\n", 2, "unterminated string"},
        {".end\n", 1, ".end outside a procedure"},
        {".proc P\n END\n", 1, "procedure without .end: P"},
        {".proc P\n .local X blob\n END\n.end\n", 2, "bad type: blob"},
        {".proc P\n .frobnicate\n END\n.end\n", 2, "unknown directive .frobnicate"},
        {".proc ABCDEFGHIJABCDEFGHIJABCDEFGHIJK\n", 1, ".proc needs a name of 1 to 30 characters"},
        {".proc P\n CALLF Majuscule, 1\n END\n.end\n", 2, "unknown function Majuscule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing);
        std::vector<AssembledProcedure> out;
        AsmError e;
        // No options are passed, so there is no resolver and a function name such as Majuscule
        // cannot be known.
        EXPECT_FALSE(assemble(c.listing, out, e));
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.message, c.message);
    }
}

TEST(Assembler, FunctionNamesGoThroughTheResolver) {
    AsmOptions o;
    // The code holds the library in its high byte and the function in its low byte: 0x0105 is what
    // 1:5 would give.
    o.function_code = [](std::string_view n) -> std::optional<std::uint16_t> {
        if (n == "Majuscule")
            return 0x0105;
        return std::nullopt;
    };
    std::vector<AssembledProcedure> out;
    AsmError e;
    ASSERT_TRUE(assemble(".proc P\n CALLF Majuscule, 1\n END\n.end\n", out, e, o)) << e.message;
    const auto& b = out[0].bytes;
    // The code starts two bytes past the offset stored at 36.
    const std::size_t code = bytes::get_u16(b.data(), 36) + 2u;
    EXPECT_EQ(b[code], 148);
    EXPECT_EQ(bytes::get_u16(b.data(), code + 1), 0x0105);
    DisasmOptions d;
    d.function_name = [](std::uint16_t c) -> std::optional<std::string> {
        if (c == 0x0105)
            return "Majuscule";
        return std::nullopt;
    };
    std::string listing, error;
    ASSERT_TRUE(disassemble(b.data(), b.size(), listing, error, d)) << error;
    EXPECT_NE(listing.find("CALLF Majuscule, 1"), std::string::npos) << listing;
}

TEST(Assembler, BlockLayout) {
    auto b = assemble_one(".proc NAME\n .fullname \"FEN.NAME\"\n .param A i16\n .line 4\n PUSHI32 1\n RETVAL\n END\n.end\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1])), "NAME");
    EXPECT_EQ(b[32], 49);
    EXPECT_EQ(bytes::get_u16(b.data(), 34), 56) << "locals right after the 56-byte header";
    EXPECT_EQ(bytes::get_u16(b.data(), 56), 49);
    EXPECT_EQ(b[45], 16);
    BlockError e;
    auto block = VM_pChargeProcedure(b.data(), b.size(), &e);
    ASSERT_TRUE(block) << e.text();
    EXPECT_EQ(block->full_name, "FEN.NAME");
    // PUSHI32 takes 5 bytes (opcode and 4-byte value), RETVAL and END one each: 7. The .line
    // directive adds none.
    EXPECT_EQ(block->code_size, 7);
    ASSERT_EQ(block->lines.size(), 1u);
    EXPECT_EQ(block->lines[0].line, 4);
    // A parameter is stored among the locals, told apart by its flag.
    EXPECT_EQ(block->locals[0].flags, varflag::Param);
    EXPECT_EQ(block->locals[0].desc.word(), type::I16);
}

} // namespace
} // namespace qx::test
