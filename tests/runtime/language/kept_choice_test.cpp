// A CALLF instruction keeps the registry's choice of syntax for the types of
// the arguments it passed and uses it again: the kept choice must give what
// the general call gives, and be dropped when the argument types change, when
// the library is unloaded or its function replaced, and hold across errors
// raised by the function.
#include "fake_library.h"
#include "kit.h"

#include "language/registry/builtin_call.h"
#include "language/registry/library_registry.h"

namespace qx::test {
namespace {

// The syntax taken x 100 + the frame type of argument 1.
win::BOOL syntax_and_type(CADREAPPEL* f) {
    return QRINTERF_bRenvoieLong(f, cadre_u16(f, cadre::Syntax) * 100u + QRINTERF_nTypeParametre(f, 1));
}
// Argument 1 (an integer), or the library's error 12 for 0.
win::BOOL integer_or_error(CADREAPPEL* f) {
    const std::int32_t v = bytes::get_i32(QRINTERF_pParametre(f, 1));
    if (v == 0)
        return QRINTERF_bSetErreur(f, 12);
    return QRINTERF_bRenvoieLong(f, static_cast<std::uint32_t>(v));
}
win::BOOL gives_seven(CADREAPPEL* f) { return QRINTERF_bRenvoieLong(f, 7); }
// Points the frame's status word at a word of its own (0) after writing a
// suspension into the frame's word: the end of the call must read the
// status the frame names when the handler returns.
std::uint8_t* own_status = nullptr;
win::BOOL repoints_status(CADREAPPEL* f) {
    bytes::put_u16(win::arena::ptr_of(cadre_u32(f, cadre::Status)), 0, status::Suspend);
    bytes::put_u16(own_status, 0, 0);
    cadre_set_u32(f, cadre::Status, win::arena::slot_of(own_status));
    return QRINTERF_bRenvoieLong(f, 7);
}

const REGLEVALEUR kOneToTen{rule::Between, {1}, {10}};

class KeptChoice : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        fake_reset();
        // The library as it describes itself when loaded.
        FakeLibrary& lib = fake(0);
        lib.number = 15;
        lib.add("Choix", "Choice", {syntax({ptype::Text}, kind::Long), syntax({ptype::Number}, kind::Long)},
                syntax_and_type); // 15:1
        SYNTAXE bounded = syntax({ptype::AnyLong}, kind::Long);
        bounded.params[0].rule = &kOneToTen;
        lib.add("Borne", "Bound", {bounded}, integer_or_error); // 15:2
        lib.add("Echoue", "Fails", {syntax({ptype::Long}, kind::Long)}, integer_or_error); // 15:3
        lib.add("Statut", "Status", {syntax({ptype::Long}, kind::Long)}, repoints_status); // 15:4
        own_status = static_cast<std::uint8_t*>(win::arena::alloc(2));
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        load();
        // P(K, N): with K 0 the text "abc", with K 1 the 32-bit integer N,
        // else the 16-bit integer 5, passed at one CALLF of function F.
        for (int f = 1; f <= 4; ++f)
            store.add(".proc P" + std::to_string(f) + R"(
    .param K i32
    .param N i32
    LD.I32 K
    JZ TEXT
    LD.I32 K
    PUSHI32 1
    SUB
    JZ LONG
    PUSHI16 5
    JMP CALL
LONG:
    LD.I32 N
    JMP CALL
TEXT:
    PUSHSTR "abc"
CALL:
    CALLF 15:)" + std::to_string(f) + R"(, 1
    RESULT
    RETVAL
    END
.end
)");
    }
    void TearDown() override {
        win::arena::free(own_status);
        own_status = nullptr;
        QRINTERF_vTermineTable();
        fake_reset();
        VmTest::TearDown();
    }
    void load() {
        int error = 0;
        ASSERT_TRUE(QRINTERF_bChargeLibrairie(fake_module(0).c_str(), &error)) << error;
    }
    // Runs P<f>(k, n): its result, or minus the error raised.
    std::int64_t call(int f, int k, int n = 0) {
        RunResult r = run("P" + std::to_string(f), {i32(k), i32(n)});
        if (r.error_id)
            return -std::int64_t(r.error_id);
        EXPECT_EQ(r.result.base(), type::I32);
        return r.result.i32();
    }
    const BuiltinSite& site(int f) {
        CodeBlock* b = store.find("P" + std::to_string(f));
        EXPECT_TRUE(b && b->builtin_sites.size() == 1);
        return b->builtin_sites.at(0);
    }
};

TEST_F(KeptChoice, OtherArgumentTypesAtTheSameSiteAreChosenAgain) {
    // Each row runs after the one before at the same instruction: a text
    // takes syntax 0, an integer syntax 1 (a 16-bit one converted to 32).
    const struct Row {
        int k;
        std::int64_t expected;
    } rows[] = {{0, 15}, {0, 15}, {1, 105}, {1, 105}, {2, 105}, {2, 105}, {0, 15}, {2, 105}, {1, 105}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        EXPECT_EQ(call(1, row.k, 9), row.expected);
        EXPECT_EQ(site(1).choice.generation, QRINTERF_nGeneration()) << "a choice is kept";
        const std::uint8_t seen = row.k == 0 ? type::ZText : row.k == 1 ? type::I32 : type::I16;
        EXPECT_EQ(site(1).types[0], seen) << "for the types of the last call";
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(KeptChoice, ValueRulesAreCheckedOnEveryCall) {
    const struct Row {
        int n;
        std::int64_t expected;
    } rows[] = {{5, 5}, {10, 10}, {50, -2718}, {7, 7}, {0, -2718}, {1, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(call(2, 1, row.n), row.expected) << row.n;
    RunResult r = run("P2", {i32(1), i32(11)});
    EXPECT_NE(r.error_text.find("Borne"), std::string::npos) << r.error_text;
}

TEST_F(KeptChoice, AnErrorOfTheFunctionLeavesTheChoiceAndTheStackAsTheyWere) {
    const struct Row {
        int n;
        std::int64_t expected;
    } rows[] = {{1, 1}, {0, -(15 * 65536 + 12)}, {2, 2}, {0, -(15 * 65536 + 12)}, {0, -(15 * 65536 + 12)}, {3, 3}};
    for (const Row& row : rows)
        EXPECT_EQ(call(3, 1, row.n), row.expected) << row.n;
    EXPECT_EQ(site(3).choice.generation, QRINTERF_nGeneration());
    // A type no syntax takes raises the mixed-types error, kept or not.
    EXPECT_EQ(call(3, 0), -2719);
    EXPECT_EQ(call(3, 1, 4), 4);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(KeptChoice, AnUnloadedLibraryOrAReplacedFunctionIsNotCalledThroughTheChoice) {
    EXPECT_EQ(call(1, 1, 3), 105);
    EXPECT_EQ(call(1, 1, 3), 105);
    ASSERT_TRUE(QRINTERF_bDechargeLibrairie(fake_module(0).c_str()));
    EXPECT_NE(site(1).choice.generation, QRINTERF_nGeneration());
    EXPECT_EQ(call(1, 1, 3), -2700) << "the library is not found";
    // Loaded again with another handler and one syntax less for the function.
    fake(0).functions[0].handler = gives_seven;
    fake(0).functions[0].syntax_count = 1;
    load();
    EXPECT_EQ(call(1, 0), 7);
    EXPECT_EQ(call(1, 1, 3), -2719) << "the number's syntax is gone";
    EXPECT_EQ(call(1, 0), 7);
    // The library's record table replaced while loaded, the registry told
    // nothing: the record is not the one chosen, the call is made anew.
    // Its syntaxes come in the other order.
    const SYNTAXE reversed[] = {syntax({ptype::Number}, kind::Long), syntax({ptype::Text}, kind::Long)};
    std::vector<ENTREENOMS> replaced = fake(0).functions;
    replaced[0].handler = syntax_and_type;
    replaced[0].syntax_count = 2;
    replaced[0].syntaxes = reversed;
    QRINTERF_pGetLibrairie(15)->functions.records = replaced.data();
    EXPECT_EQ(call(1, 0), 115);
    EXPECT_EQ(call(1, 1, 3), 5);
    EXPECT_EQ(call(1, 0), 115);
    QRINTERF_pGetLibrairie(15)->functions.records = fake(0).functions.data();
}

TEST_F(KeptChoice, TheEndOfACallReadsTheArraysTheFrameNamesWhenTheHandlerReturns) {
    // The first call chooses, the next ones go through the choice.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(call(4, 1, 1), 7) << "the status the handler left its frame naming: none";
    EXPECT_EQ(site(4).choice.generation, QRINTERF_nGeneration());
}

} // namespace
} // namespace qx::test
