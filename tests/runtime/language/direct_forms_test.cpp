// The text functions that a CALLF site runs in their direct form once it kept
// the registry's choice: from the second run of an instruction on, the
// result must be the one the call through a frame gave, the argument's own
// text must stay as it was, and every other argument (a reference, another
// type, a choice no longer current) must take the frame.
#include "kit.h"

#include "foundation/built_in_libraries.h"
#include "language/registry/library_registry.h"
#include "support/text_loop_listing.h"

#include <string>

namespace qx::test {
namespace {

class DirectForms : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        ASSERT_TRUE(QRINTERF_bRemplitTable(built_in_libraries()));
    }
    void TearDown() override {
        QRINTERF_vTermineTable();
        VmTest::TearDown();
    }
    static std::string call(std::uint16_t code, int count = 1) {
        return " CALLF " + std::to_string(code >> 8) + ":" + std::to_string(code & 0xFF) + ", " +
               std::to_string(count) + "\n RESULT\n";
    }
    const BuiltinSite& site(const std::string& proc, std::size_t i = 0) {
        CodeBlock* b = store.find(proc);
        EXPECT_TRUE(b && b->builtin_sites.size() > i);
        return b->builtin_sites.at(i);
    }
};

constexpr std::uint16_t kMajuscule = 0x0101, kMinuscule = 0x0102, kSansEspace = 0x0103,
                        kTaille = 0x0105, kDroite = 0x0109, kGauche = 0x010A, kInverse = 0x0110;

TEST_F(DirectForms, TheArgumentStaysAsItWasAndTheResultIsTheFramesOne) {
    // f(S) + "|" + S, S a local: the functions that rewrite their argument in
    // the frame must leave the local's own string alone when they read it
    // where it lies.
    const std::string s = "  \xe9t\xe9 aB\xe1  ";
    const struct Case {
        std::uint16_t code;
        std::string result;
    } cases[] = {
        {kMajuscule, "  ETE AB\xe1  "},
        {kMinuscule, "  \xe9t\xe9 ab\xe1  "},
        {kSansEspace, "\xe9t\xe9 aB\xe1"},
        {kDroite, "\xe9t\xe9 aB\xe1  "},
        {kGauche, "  \xe9t\xe9 aB\xe1"},
        {kInverse, "\xdf\xdf\x16\x8b\x16\xdf\x9e\xbd\x1e\xdf\xdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        store.clear();
        store.add(
            ".proc P\n .local S str\n PUSHSTR \"  \\xE9t\\xE9 aB\\xE1  \"\n ST.STR S\n LD.STR S\n" +
            call(c.code) + " PUSHSTR \"|\"\n CONCAT\n LD.STR S\n CONCAT\n RETVAL\n END\n.end\n");
        for (int turn = 0; turn < 3; ++turn) {
            const RunResult r = run("P");
            ASSERT_EQ(r.error_id, 0u) << r.error_text;
            EXPECT_EQ(r.text, c.result + "|" + s) << "turn " << turn;
        }
        EXPECT_TRUE(site("P").choice.direct) << "the later turns ran the direct form";
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, AReferenceOrAnotherTypeAtTheSameSiteTakesTheFrame) {
    // P(K): Majuscule of the local S by value (K 0), by reference (K 1), or
    // of the 16-bit integer 42 (K 2, which no syntax takes), then S after
    // the call.
    store.add(R"(.proc P
    .param K i32
    .local S str
    PUSHSTR "d\xE9j\xE0"
    ST.STR S
    LD.I32 K
    JZ VALUE
    LD.I32 K
    PUSHI32 1
    SUB
    JZ BYREF
    PUSHI16 42
    JMP CALL
BYREF:
    REF S
    JMP CALL
VALUE:
    LD.STR S
CALL:
)" + call(kMajuscule) +
              R"( PUSHSTR "|"
    CONCAT
    LD.STR S
    CONCAT
    RETVAL
    END
.end
)");
    const struct Row {
        int k;
        const char* expected; // null: the mixed-types error
    } rows[] = {{0, "DEJA|d\xe9j\xe0"}, {0, "DEJA|d\xe9j\xe0"}, {1, "DEJA|d\xe9j\xe0"},
                {0, "DEJA|d\xe9j\xe0"}, {2, nullptr},           {0, "DEJA|d\xe9j\xe0"},
                {1, "DEJA|d\xe9j\xe0"}, {2, nullptr},           {0, "DEJA|d\xe9j\xe0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        const RunResult r = run("P", {i32(row.k)});
        if (!row.expected) {
            EXPECT_EQ(r.error_id, 2719u) << r.error_text;
            continue;
        }
        ASSERT_EQ(r.error_id, 0u) << r.error_text;
        EXPECT_EQ(r.text, row.expected);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, TextsAndIntegersOfEitherWidth) {
    // Each listing runs three times at one instruction: the first through a
    // frame (which converts a 16-bit integer to 32 bits), the others direct.
    const struct Case {
        const char* pushes;
        std::uint16_t code;
        int count;
        const char* expected; // "str TEXT" or "i16 N"
    } cases[] = {
        {" PUSHSTR \"abcdef\"\n PUSHI16 2", 0x010A, 2, "str ab"}, // Gauche
        {" PUSHSTR \"abcdef\"\n PUSHI32 100", 0x010A, 2, "str abcdef"},
        {" PUSHSTR \"abcdef\"\n PUSHI16 -3", 0x010A, 2, "str "},
        {" PUSHSTR \"abcdef\"\n PUSHI32 2", 0x0109, 2, "str ef"}, // Droite
        {" PUSHSTR \"abcdef\"\n PUSHI16 -1", 0x0109, 2, "str "},
        {" PUSHSTR \"abcdef\"\n PUSHI16 0", 0x010B, 2, "str abcdef"}, // Milieu
        {" PUSHSTR \"abcdef\"\n PUSHI32 3", 0x010B, 2, "str cdef"},
        {" PUSHSTR \"abcdef\"\n PUSHI16 2\n PUSHI32 3", 0x010B, 3, "str bcd"},
        {" PUSHSTR \"abcdef\"\n PUSHI32 2\n PUSHI16 -1", 0x010B, 3, "str bcdef"},
        {" PUSHSTR \"abcdef\"\n PUSHI16 9\n PUSHI16 2", 0x010B, 3, "str "},
        {" PUSHSTR \"abcabc\"\n PUSHSTR \"bc\"", 0x010C, 2, "i16 2"}, // Position
        {" PUSHSTR \"abcabc\"\n PUSHSTR \"\"", 0x010C, 2, "i16 0"},
        {" PUSHSTR \"abcabc\"\n PUSHSTR \"bc\"\n PUSHI16 3", 0x010C, 3, "i16 5"},
        {" PUSHSTR \"abc\"\n PUSHSTR \"c\"\n PUSHI32 5", 0x010C, 3, "i16 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pushes) + " " + std::to_string(c.code));
        store.clear();
        store.add(std::string(".proc P\n") + c.pushes + "\n" + call(c.code, c.count) +
                  " RETVAL\n END\n.end\n");
        for (int turn = 0; turn < 3; ++turn) {
            const RunResult r = run("P");
            ASSERT_EQ(r.error_id, 0u) << r.error_text;
            const std::string got = r.result.type_word() == type::I16
                                        ? "i16 " + std::to_string(r.result.i16())
                                        : "str " + r.text;
            EXPECT_EQ(got, c.expected) << "turn " << turn;
        }
        EXPECT_TRUE(site("P").choice.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, AnotherIntegerWidthAtTheSameSiteIsChosenAgain) {
    // Gauche("abcdef", n): n the 16-bit 2 (K 0), the 32-bit 4 (K 1) or the
    // real 3 (K 2, which the frame converts).
    store.add(R"(.proc P
    .param K i32
    PUSHSTR "abcdef"
    LD.I32 K
    JZ SHORT
    LD.I32 K
    PUSHI32 1
    SUB
    JZ LONG
    PUSHR8 3.0
    JMP CALL
LONG:
    PUSHI32 4
    JMP CALL
SHORT:
    PUSHI16 2
CALL:
)" + call(0x010A, 2) +
              " RETVAL\n END\n.end\n");
    const struct Row {
        int k;
        const char* expected;
        bool direct; // the site keeps a direct form after the row
    } rows[] = {{0, "ab", true},   {0, "ab", true},   {1, "abcd", true},
                {1, "abcd", true}, {2, "abc", false}, {2, "abc", false},
                {0, "ab", true},   {1, "abcd", true}, {0, "ab", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        const RunResult r = run("P", {i32(row.k)});
        ASSERT_EQ(r.error_id, 0u) << r.error_text;
        EXPECT_EQ(r.text, row.expected);
        EXPECT_EQ(site("P").choice.direct != nullptr, row.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, TextsAtTheLengthLimit) {
    // S of N times "a\xe9" (up to the 65500 bytes of a string), then
    // Majuscule(S), cut to the 50 bytes of the frame's own result buffer
    // (there is no work buffer here), or Taille(S) as the 16-bit integer the
    // frame gives (65500 is -36).
    const std::string build = text_of_pieces_listing("a\\xE9");
    store.add(".proc U" + build + call(kMajuscule) + " RETVAL\n END\n.end\n");
    store.add(".proc L" + build + call(kTaille) + " RETVAL\n END\n.end\n");
    for (const std::int32_t n : {0, 25, 26, 32749, 32750, 3, 0}) {
        SCOPED_TRACE(n);
        std::string upper;
        for (int i = 0; i < n && upper.size() < 50; ++i)
            upper += "AE";
        for (int turn = 0; turn < 2; ++turn) {
            const RunResult u = run("U", {i32(n)});
            ASSERT_EQ(u.error_id, 0u) << u.error_text;
            EXPECT_EQ(u.text, upper);
            const RunResult l = run("L", {i32(n)});
            ASSERT_EQ(l.error_id, 0u) << l.error_text;
            EXPECT_EQ(l.result.type_word(), type::I16);
            EXPECT_EQ(l.result.i16(), static_cast<std::int16_t>(2 * n));
        }
    }
    EXPECT_TRUE(site("U").choice.direct);
    EXPECT_TRUE(site("L").choice.direct);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, AChoiceNoLongerCurrentIsMadeAgain) {
    store.add(".proc P\n PUSHSTR \"abc\"\n" + call(kTaille) + " RETVAL\n END\n.end\n");
    const auto length = [this] {
        const RunResult r = run("P");
        EXPECT_EQ(r.error_id, 0u) << r.error_text;
        return r.result.i16();
    };
    EXPECT_EQ(length(), 3);
    EXPECT_EQ(length(), 3);
    const std::uint64_t kept = site("P").choice.generation;
    // The libraries registered again: the registry is another one.
    QRINTERF_vTermineTable();
    ASSERT_TRUE(QRINTERF_bInitTable(0));
    ASSERT_TRUE(QRINTERF_bRemplitTable(built_in_libraries()));
    EXPECT_NE(QRINTERF_nGeneration(), kept);
    EXPECT_EQ(length(), 3);
    EXPECT_EQ(site("P").choice.generation, QRINTERF_nGeneration()) << "chosen again";
    EXPECT_TRUE(site("P").choice.direct);
    EXPECT_EQ(length(), 3);
}

} // namespace
} // namespace qx::test
