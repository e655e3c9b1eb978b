// Compiled blocks are validated once at load: every kind of malformed block
// is refused with its fault, never run.
#include "kit.h"

#include "foundation/messages.h"

#include "layer/bytes.h"

#include <functional>

namespace qx::test {
namespace {

// Builds one well-formed compiled block, derives damaged variants from it, and checks that
// VM_pChargeProcedure loads the first and rejects the others with the expected BlockFault. A table
// entry either overwrites or cuts bytes of the assembled kGood, or assembles a faulty listing of
// its own. The tests then look at the same refusal from other sides: the assembler's own check,
// the wording in both languages, and the error recorded in a context. Patches find their target
// through 16-bit offsets in the block header, so a change to kGood's instructions also moves the
// positions written into the table.
const char* kGood = R"(
.proc P
    .local A i32
    .local B str
    .string S "abc"
    .line 1
    PUSHSTR S
    DROP
    LD.I32 A
    DROP
    METHCTX 2
    DROP
    JMP L2
L2:
    .line 2
    END
.end
)";

// The header word at 36 gives the offset of the code area, which opens with its own 16-bit length;
// the first instruction is therefore two bytes further on. Positions in fault messages count from
// here.
std::size_t code_start(const std::vector<std::uint8_t>& b) { return bytes::get_u16(b.data(), 36) + 2u; }

// Holds a function and not finished bytes, so that a block is assembled when a test asks for it
// and not while the static table is being initialised.
struct BadBlock {
    const char* what;
    BlockFault fault;
    std::function<std::vector<std::uint8_t>()> make;
};

// Assembles afresh for each call, so damage done for one entry cannot reach the next.
std::vector<std::uint8_t> good() { return assemble_one(kGood); }

// Applies one change to a new copy of the good block. Because GoodBlockLoads shows the unpatched
// block to be valid, the fault reported comes from that change alone.
std::vector<std::uint8_t> patched(std::function<void(std::vector<std::uint8_t>&)> f) {
    auto b = good();
    f(b);
    return b;
}

// Passes false so that the assembler hands over code it would otherwise refuse: the JMP 1 listing
// below comes through here as bytes, while assemble() rejects the same instructions. The prologue
// gives one local (index 0) and one string, which is what the index and name offset entries are
// measured against.
std::vector<std::uint8_t> listing(const std::string& code) {
    return assemble_one(".proc P\n .local A i32\n .string S \"abc\"\n" + code + "\n.end\n", false);
}

// Tests refer to entry 7 by its index, so a row inserted above "opcode 207" would change what they
// load. Positions follow kGood: PUSHSTR takes bytes 0 to 2, so code_start + 3 is the first DROP,
// and METHCTX at 8 has its sub-code at 9. A local's type byte is at 34 in its record, after the
// two bytes of table length.
const BadBlock kBad[] = {
    {"shorter than its header", BlockFault::too_small, [] { auto b = good(); b.resize(40); return b; }},
    {"code area inside the header", BlockFault::area_in_header,
     [] { return patched([](auto& b) { bytes::put_u16(b.data(), 36, 10); }); }},
    {"name area past the end", BlockFault::area_outside,
     [] { return patched([](auto& b) { bytes::put_u16(b.data(), 38, static_cast<std::uint16_t>(b.size() - 1)); }); }},
    {"code length past the end", BlockFault::area_outside,
     [] { return patched([](auto& b) { bytes::put_u16(b.data(), bytes::get_u16(b.data(), 36), 60000); }); }},
    {"locals table of 48 bytes", BlockFault::locals_length,
     [] { return patched([](auto& b) { bytes::put_u16(b.data(), bytes::get_u16(b.data(), 34), 48); }); }},
    {"local of type 25", BlockFault::local_type,
     [] { return patched([](auto& b) { b[bytes::get_u16(b.data(), 34) + 2 + 34] = 25; }); }},
    {"empty code", BlockFault::code_empty,
     [] { return patched([](auto& b) { bytes::put_u16(b.data(), bytes::get_u16(b.data(), 36), 0); }); }},
    {"opcode 207", BlockFault::unknown_opcode,
     [] { return patched([](auto& b) { b[code_start(b) + 3] = 207; }); }},
    {"opcode 255", BlockFault::unknown_opcode,
     [] { return patched([](auto& b) { b[code_start(b)] = 255; }); }},
    {"sub-code 9 of METHCTX", BlockFault::bad_sub_code,
     [] { return patched([](auto& b) { b[code_start(b) + 9] = 9; }); }},
    {"operands cut by the end of the code", BlockFault::truncated, [] {
         auto b = listing("PUSHI32 1\n END");
         // Cuts the code length to 3, inside the five bytes of PUSHI32 (the opcode and a four-byte
         // operand).
         bytes::put_u16(b.data(), bytes::get_u16(b.data(), 36), 3);
         return b;
     }},
    {"local index 5 of 1", BlockFault::local_index, [] { return listing("LD.I32 5\n DROP\n END"); }},
    {"negative local index", BlockFault::local_index, [] {
         auto b = listing("LD.I32 0\n DROP\n END");
         // The operand follows the one-byte opcode. 0xFFFF is -1 when read as a signed 16-bit
         // index, so a check against the upper bound alone would not be enough in signed
         // arithmetic.
         bytes::put_u16(b.data(), code_start(b) + 1, 0xFFFF);
         return b;
     }},
    {"jump into an instruction", BlockFault::jump_target, [] { return listing("JMP 1\n PUSHI32 7\n END"); }},
    {"jump past the code", BlockFault::jump_target, [] { return listing("JZ.I16 999\n END"); }},
    {"exit block outside the code", BlockFault::jump_target, [] { return listing("SETEXIT 4\n END"); }},
    {"string constant outside the name area", BlockFault::name_offset,
     [] { return listing("PUSHSTR 100\n DROP\n END"); }},
    {"string constant running past the name area", BlockFault::name_offset, [] {
         auto b = listing("PUSHSTR S\n DROP\n END");
         bytes::put_u16(b.data(), bytes::get_u16(b.data(), 38) + 2u, 4);
         return b;
     }},
    {"unterminated name", BlockFault::name_offset, [] { return listing("AUTO.METHOD 2\n END"); }},
    {"code that runs off its end", BlockFault::falls_off_end, [] { return listing("PUSHI32 1\n DROP"); }},
    {"line table of 9 bytes", BlockFault::line_table,
     [] { return patched([](auto& b) { bytes::put_u16(b.data(), bytes::get_u16(b.data(), 40), 9); }); }},
    {"lines out of order", BlockFault::line_table, [] {
         return patched([](auto& b) {
             // Skips the table's length word to reach the first record, whose leading field is its
             // code offset.
             std::size_t t = bytes::get_u16(b.data(), 40) + 2u;
             bytes::put_u16(b.data(), t, 15); // after the second record
         });
     }},
    {"class list entry outside the names", BlockFault::class_list,
     [] { return listing(".classlist 200\n END"); }},
    {"local by reference with storage of its own", BlockFault::local_reference,
     [] { return patched([](auto& b) { b[bytes::get_u16(b.data(), 34) + 2 + 34] = 5 | 0x20; }); }},
};

TEST(Validation, GoodBlockLoads) {
    auto b = good();
    BlockError e;
    auto block = VM_pChargeProcedure(b.data(), b.size(), &e);
    ASSERT_TRUE(block) << e.text();
    EXPECT_EQ(block->name, "P");
    EXPECT_EQ(block->locals.size(), 2u);
    EXPECT_EQ(block->lines.size(), 2u);
}

// Compares the fault as well as the refusal; otherwise a block turned down for an unrelated reason
// would still pass. SCOPED_TRACE names the entry in a failure.
TEST(Validation, EveryKindOfBadBlockIsRefused) {
    for (const BadBlock& bad : kBad) {
        SCOPED_TRACE(bad.what);
        auto b = bad.make();
        BlockError e;
        EXPECT_FALSE(VM_pChargeProcedure(b.data(), b.size(), &e));
        EXPECT_EQ(e.fault, bad.fault) << e.text();
    }
}

TEST(Validation, AssemblerRefusesWhatTheValidatorRefuses) {
    std::vector<AssembledProcedure> out;
    AsmError e;
    EXPECT_FALSE(assemble(".proc P\n JMP 1\n PUSHI32 7\n END\n.end\n", out, e));
    EXPECT_NE(e.message.find("saut hors du code"), std::string::npos) << e.message;
}

// The text is composed when text() is called, not when the fault is recorded: the same BlockError
// reads in French first and in English after the switch.
TEST(Validation, TheFaultIsDescribedInTheEditionsLanguage) {
    auto b = kBad[7].make(); // opcode 207
    BlockError e;
    ASSERT_FALSE(VM_pChargeProcedure(b.data(), b.size(), &e));
    EXPECT_EQ(e.text(), "instruction inconnue (position 3, valeur 207)");
    // Keeps the earlier setting to put back below. The check in between is an EXPECT, which does
    // not leave the test on failure, so the restoring call is still reached.
    const win::BOOL was = MSG_bSetAnglais(win::TRUE);
    EXPECT_EQ(e.text(), "unknown instruction (position 3, value 207)");
    MSG_bSetAnglais(was);
}

class ValidationError : public VmTest {};

// Uses the overload that takes a context: besides returning nothing, it records error 2790 in the
// context and shows a box whose text wraps the validator's own description.
TEST_F(ValidationError, RefusalIsALanguageError) {
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    auto b = kBad[7].make(); // opcode 207
    EXPECT_FALSE(VM_pChargeProcedure(ctx, b.data(), b.size()));
    ASSERT_TRUE(ctx->error);
    EXPECT_EQ(ctx->error->message_id, 2790u);
    ASSERT_EQ(boxes.size(), 1u) << "no code runs, so the error is shown";
    EXPECT_EQ(boxes[0].text, "Code compil\351 invalide (instruction inconnue (position 3, valeur 207))");
    VM_bRelacheContexte(ctx);
}

} // namespace
} // namespace qx::test
