// In a started instance the result buffer of the text functions is the work
// buffer (65520 bytes): a text longer than a frame's own 50 bytes that a
// CALLF site hands to a function's direct form comes back whole, as the call
// through a frame gives it.
#include "registry_kit.h"

#include "language/asm/assembler.h"
#include "language/vm/procedure.h"
#include "support/text_loop_listing.h"

#include <memory>

namespace qx::test {
namespace {

class DirectFormsInInstance : public RegistryTest {
protected:
    // Runs the loaded block with the 32-bit argument n; its string result.
    std::string run(std::int32_t n) {
        VMCONTEXTE* c = VM_pNouveauContexte(nullptr, nullptr, block.get());
        EXPECT_TRUE(c);
        if (!c)
            return {};
        c->push()->set_i32(n);
        c->argument_count = 1;
        c->frame_mode = -1;
        c->result_target = &c->result;
        c->AjouteRef();
        VM_pExecuteContexte(c, 0);
        EXPECT_FALSE(c->error && c->error->message_id) << c->error->message_id;
        EXPECT_EQ(c->result.type_word(), type::DynString);
        char* s = c->result.string();
        std::string out(s ? s : "", VAL_nChaineLongueur(s));
        VAL_vLibereCelluleTemporaire(c->result);
        VM_pTermineContexte(c);
        VM_bRelacheContexte(c);
        return out;
    }
    // The block run with each n gives n times `piece`, its site kept a
    // direct form and no string is left behind.
    void expect_pieces(const std::string& piece, std::initializer_list<std::int32_t> ns) {
        const std::size_t strings = VAL_nNbChainesVivantes();
        for (const std::int32_t n : ns) {
            SCOPED_TRACE(n);
            std::string whole;
            for (int i = 0; i < n; ++i)
                whole += piece;
            EXPECT_EQ(run(n), whole);
        }
        ASSERT_FALSE(block->builtin_sites.empty());
        EXPECT_TRUE(block->builtin_sites[0].choice.direct);
        EXPECT_EQ(VAL_nNbChainesVivantes(), strings);
    }
    std::unique_ptr<CodeBlock> block;
};

// Assembles a listing whose CALLF instructions name their functions.
std::unique_ptr<CodeBlock> load(const std::string& listing) {
    AsmOptions options;
    options.function_code = [](std::string_view name) -> std::optional<std::uint16_t> {
        const std::string n(name);
        std::uint16_t code = 0;
        win::BOOL english = win::FALSE;
        if (QRINTERF_nChercheNom(QRINTERF_pGetTable(), n.c_str(), nullptr, &code, &english) != namekind::Function)
            return std::nullopt;
        return code;
    };
    std::vector<AssembledProcedure> procs;
    AsmError e;
    if (!assemble(listing, procs, e, options)) {
        ADD_FAILURE() << e.line << ": " << e.message;
        return nullptr;
    }
    return VM_pChargeProcedure(procs.at(0).bytes.data(), procs.at(0).bytes.size());
}

TEST_F(DirectFormsInInstance, LongTextsComeBackWhole) {
    // Majuscule of n times "a\xe9" made by appends.
    block = load(".proc P" + text_of_pieces_listing("a\\xE9") + R"(    CALLF Majuscule, 1
    RESULT
    RETVAL
    END
.end
)");
    ASSERT_TRUE(block);
    expect_pieces("AE", {26, 32750, 26, 32750, 1000});
}

TEST_F(DirectFormsInInstance, ResultsLongerThanTheirFirstArgumentComeBackWhole) {
    // RepeatString("ab", n): a short first argument, a result past the
    // frame's own 50 bytes up to the string limit, as the work buffer
    // gives it.
    block = load(R"(.proc P
    .param N i32
    PUSHSTR "ab"
    LD.I32 N
    CALLF RepeatString, 2
    RESULT
    RETVAL
    END
.end
)");
    ASSERT_TRUE(block);
    expect_pieces("ab", {26, 26, 32750, 1000, 32750, 3});
}

} // namespace
} // namespace qx::test
