// The text functions that a CALLF site runs in their direct form once it kept
// the registry's choice: from the second run of an instruction on, the
// result must be the one the call through a frame gave, the argument's own
// text must stay as it was, and every other argument (a reference, another
// type, a choice no longer current) must take the frame.
#include "kit.h"

#include "foundation/built_in_libraries.h"
#include "language/registry/library_registry.h"
#include "support/text_loop_listing.h"

#include <sstream>
#include <string>
#include <vector>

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
    // P(K): the pushes of row K (from 0; the last for any other K), then
    // the call of `code` with `count` arguments, its result returned.
    static std::string listing_by_k(const std::vector<std::string>& pushes, std::uint16_t code, int count) {
        std::string s = ".proc P\n .param K i32\n", cases;
        for (std::size_t k = 0; k < pushes.size(); ++k) {
            const std::string label = "C" + std::to_string(k);
            s += " LD.I32 K\n PUSHI32 " + std::to_string(k) + "\n SUB\n JZ " + label + "\n";
            cases += label + ":\n" + pushes[k] + "\n JMP CALL\n";
        }
        return s + " JMP C" + std::to_string(pushes.size() - 1) + "\n" + cases + "CALL:\n" + call(code, count) +
               " RETVAL\n END\n.end\n";
    }
    // A run's error or result: "error N", "r8 X", "i16 N" or "str TEXT".
    static std::string shown(const RunResult& r) {
        std::ostringstream out;
        if (r.error_id)
            out << "error " << r.error_id;
        else if (r.result.type_word() == type::R8)
            out << "r8 " << r.result.f64();
        else if (r.result.type_word() == type::I16)
            out << "i16 " << r.result.i16();
        else
            out << "str " << r.text;
        return out.str();
    }
    // P(K) run with each row's K: its text result, and whether the site
    // keeps a direct form after it.
    struct SiteRow {
        int k;
        const char* expected;
        bool direct;
    };
    template <std::size_t N> void run_rows(const SiteRow (&rows)[N]) {
        for (const SiteRow& row : rows) {
            SCOPED_TRACE(row.k);
            const RunResult r = run("P", {i32(row.k)});
            ASSERT_EQ(r.error_id, 0u) << r.error_text;
            EXPECT_EQ(r.text, row.expected);
            EXPECT_EQ(site("P").choice.direct != nullptr, row.direct);
        }
        EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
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
    // f(S) + "|" + S, S a local passed by value or by reference: the
    // functions that rewrite their argument in the frame must leave the
    // local's own string alone when they read it where it lies.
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
    for (const Case& c : cases)
        for (const char* pass : {"LD.STR S", "REF S"}) {
            SCOPED_TRACE(std::to_string(c.code) + " " + pass);
            store.clear();
            store.add(".proc P\n .local S str\n PUSHSTR \"  \\xE9t\\xE9 aB\\xE1  \"\n ST.STR S\n " +
                      std::string(pass) + "\n" + call(c.code) +
                      " PUSHSTR \"|\"\n CONCAT\n LD.STR S\n CONCAT\n RETVAL\n END\n.end\n");
            for (int turn = 0; turn < 3; ++turn) {
                const RunResult r = run("P");
                ASSERT_EQ(r.error_id, 0u) << r.error_text;
                EXPECT_EQ(r.text, c.result + "|" + s) << "turn " << turn;
            }
            EXPECT_TRUE(site("P").choice.direct) << "the later turns ran the direct form";
        }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, AnotherTypeAtTheSameSiteTakesTheFrame) {
    // P(K): Majuscule of the local S by value (K 0), by reference (K 1,
    // direct too), or of the 16-bit integer 42 (K 2, which no syntax takes),
    // then S after the call.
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
        std::string pushes;
        std::uint16_t code;
        int count;
        std::string expected; // "str TEXT" or "i16 N"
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
        {" PUSHSTR \"a\\tb\"\n PUSHI16 2", 0x0111, 2, "str b"}, // ExtraitChaîne
        {" PUSHSTR \"a\\tb\"\n PUSHI32 3", 0x0111, 2, "str \x04"},
        {" PUSHSTR \"\"\n PUSHI32 2", 0x0111, 2, "str \x04"},
        {" PUSHSTR \"a;;b\"\n PUSHI16 3\n PUSHSTR \";\"", 0x0111, 3, "str b"},
        {" PUSHSTR \"abc\"\n PUSHI32 1\n PUSHSTR \"\"", 0x0111, 3, "str "},
        // A field past the frame's own 50 bytes is cut to them, as there.
        {" PUSHSTR \"x;" + std::string(60, 'y') + "\"\n PUSHI32 2\n PUSHSTR \";\"", 0x0111, 3,
         "str " + std::string(50, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushes + " " + std::to_string(c.code));
        store.clear();
        store.add(".proc P\n" + c.pushes + "\n" + call(c.code, c.count) +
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

constexpr std::uint16_t kCaract = 0x0108, kRepete = 0x010D, kVersChaine = 0x010F, kRemplace = 0x0193;

TEST_F(DirectForms, FunctionsThatRaiseDeclineTheCallsThatRaise) {
    // Each listing runs three times at one instruction: the first through a
    // frame, the others direct, or through the frame again when the handler
    // would raise (223 out of bounds, 193 a text longer than the 50 bytes of
    // the frame's own result buffer: there is no work buffer here).
    const std::string fifty(50, 'x');
    std::string ab25;
    for (int i = 0; i < 25; ++i)
        ab25 += "ab";
    const struct Case {
        std::string pushes;
        std::uint16_t code;
        int count;
        std::string expected; // "str TEXT" or "error N"
    } cases[] = {
        {" PUSHI16 65", kCaract, 1, "str A"},
        {" PUSHI32 255", kCaract, 1, "str \xff"},
        {" PUSHI32 0", kCaract, 1, std::string("str ") + '\0'},
        {" PUSHI16 256", kCaract, 1, "error 223"},
        {" PUSHI32 -1", kCaract, 1, "error 223"},
        {" PUSHSTR \"ab\"\n PUSHI16 3", kRepete, 2, "str ababab"},
        {" PUSHSTR \"ab\"\n PUSHI32 25", kRepete, 2, "str " + ab25},
        {" PUSHSTR \"ab\"\n PUSHI32 26", kRepete, 2, "error 193"},
        {" PUSHSTR \"ab\"\n PUSHI16 0", kRepete, 2, "str "},
        {" PUSHSTR \"ab\"\n PUSHI32 -7", kRepete, 2, "str "},
        {" PUSHSTR \"\"\n PUSHI32 2147483647", kRepete, 2, "str "},
        {" PUSHSTR \"abcd\"\n PUSHI32 1073741825", kRepete, 2, "error 193"},
        {" PUSHSTR \"a-b-c\"\n PUSHSTR \"-\"\n PUSHSTR \"+\"", kRemplace, 3, "str a+b+c"},
        {" PUSHSTR \"aaaa\"\n PUSHSTR \"aa\"\n PUSHSTR \"a\"", kRemplace, 3, "str aa"},
        {" PUSHSTR \"aaa\"\n PUSHSTR \"aa\"\n PUSHSTR \"b\"", kRemplace, 3, "str ba"},
        {" PUSHSTR \"abcb\"\n PUSHSTR \"b\"\n PUSHSTR \"\"", kRemplace, 3, "str ac"},
        {" PUSHSTR \"abc\"\n PUSHSTR \"\"\n PUSHSTR \"x\"", kRemplace, 3, "str "},
        {" PUSHSTR \"" + fifty + "\"\n PUSHSTR \"x\"\n PUSHSTR \"y\"", kRemplace, 3, "str " + std::string(50, 'y')},
        {" PUSHSTR \"" + fifty + "\"\n PUSHSTR \"xx\"\n PUSHSTR \"xxx\"", kRemplace, 3, "error 193"},
        {" PUSHSTR \"a-b\"\n PUSHSTR \"-\"\n PUSHSTR \"" + fifty + "\"", kRemplace, 3, "error 193"},
        {" PUSHI16 -7", kVersChaine, 1, "str -7"},
        {" PUSHI32 -2147483648", kVersChaine, 1, "str -2147483648"},
        {" PUSHSTR \"abc\"", kVersChaine, 1, "str abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushes + " " + std::to_string(c.code));
        store.clear();
        store.add(".proc P\n" + c.pushes + "\n" + call(c.code, c.count) + " RETVAL\n END\n.end\n");
        for (int turn = 0; turn < 3; ++turn) {
            const RunResult r = run("P");
            const std::string got = r.error_id ? "error " + std::to_string(r.error_id) : "str " + r.text;
            EXPECT_EQ(got, c.expected) << "turn " << turn;
        }
        EXPECT_TRUE(site("P").choice.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

constexpr std::uint16_t kComplete = 0x0104, kMax = 0x0139, kMin = 0x013A, kNumeriqueVersChaine = 0x0192;

TEST_F(DirectForms, NumbersByFormatCompleteMaxAndMin) {
    // Each listing runs three times at one instruction: the first through a
    // frame (the handler), the others direct, or through the frame again
    // for a call the handler raises an error for. The result buffer is the
    // frame's own 50 bytes (there is no work buffer here).
    const std::string sixty(60, 'z');
    const struct Case {
        std::string pushes;
        std::uint16_t code;
        int count;
        std::string expected; // "str TEXT", "r8 X" or "error N"
    } cases[] = {
        {" PUSHSTR \"abc\"\n PUSHI32 5", kComplete, 2, "str abc  "},
        {" PUSHSTR \"abc\"\n PUSHI16 2", kComplete, 2, "str ab"},
        {" PUSHSTR \"abc\"\n PUSHI32 0", kComplete, 2, "str "},
        {" PUSHSTR \"abc\"\n PUSHI32 -1", kComplete, 2, "str "},
        {" PUSHSTR \"\"\n PUSHI16 3", kComplete, 2, "str    "},
        {" PUSHSTR \"ab\"\n PUSHI32 60", kComplete, 2, "str ab" + std::string(48, ' ')},
        {" PUSHR8 3.14159\n PUSHSTR \"%5.2f\"", kVersChaine, 2, "str  3.14"},
        {" PUSHI32 42\n PUSHSTR \"%d\"", kVersChaine, 2, "str 42"},
        {" PUSHI16 255\n PUSHSTR \"%X\"", kVersChaine, 2, "str FF"},
        {" PUSHI32 -5\n PUSHSTR \"%+05d\"", kVersChaine, 2, "str -0005"},
        {" PUSHSTR \"abc\"\n PUSHSTR \"%5d\"", kVersChaine, 2, "str abc"},
        {" PUSHI32 7\n PUSHSTR \"%60d\"", kVersChaine, 2, "str " + std::string(50, ' ')},
        {" PUSHR8 1\n PUSHSTR \"%s\"", kVersChaine, 2, "error 104"},
        {" PUSHI32 1\n PUSHSTR \"%d %d\"", kVersChaine, 2, "error 104"},
        {" PUSHR8 1\n PUSHSTR \"%101d\"", kVersChaine, 2, "error 101"},
        {" PUSHR8 1.5", kVersChaine, 1, "str 1.5"},
        {" PUSHR8 -0.25", kNumeriqueVersChaine, 1, "str -0.25"},
        {" PUSHI16 3\n PUSHSTR \"5d\"", kNumeriqueVersChaine, 2, "str     3"},
        {" PUSHR8 -2.675\n PUSHSTR \".2f\"", kNumeriqueVersChaine, 2, "str -2.68"},
        {" PUSHSTR \"12\"\n PUSHSTR \"5d\"", kNumeriqueVersChaine, 2, "str 12"},
        {" PUSHR8 1\n PUSHSTR \"5q\"", kNumeriqueVersChaine, 2, "error 104"},
        {" PUSHR8 1\n PUSHSTR \".101f\"", kNumeriqueVersChaine, 2, "error 101"},
        {" PUSHR8 1e12\n PUSHSTR \"x\"", kNumeriqueVersChaine, 2, "error 100"},
        {" PUSHI32 1\n PUSHI32 3", kMax, 2, "r8 3"},
        {" PUSHI16 2\n PUSHR8 2.5", kMax, 2, "r8 2.5"},
        {" PUSHR8 -1.5\n PUSHI32 -2\n PUSHI16 -1", kMax, 3, "r8 -1"},
        {" PUSHI32 2147483647\n PUSHR8 1e10", kMax, 2, "r8 1e+10"},
        {" PUSHR8 0.5", kMin, 1, "r8 0.5"},
        {" PUSHI32 4\n PUSHR8 -4\n PUSHI16 -4", kMin, 3, "r8 -4"},
        {" PUSHSTR \"b\"\n PUSHSTR \"a\"\n PUSHSTR \"c\"", kMax, 3, "str c"},
        {" PUSHSTR \"b\"\n PUSHSTR \"a\"\n PUSHSTR \"c\"", kMin, 3, "str a"},
        {" PUSHSTR \"z\"\n PUSHSTR \"\\xE9\"", kMax, 2, "str \xe9"},
        {" PUSHSTR \"ab\"\n PUSHSTR \"a\"", kMin, 2, "str a"},
        {" PUSHSTR \"\"\n PUSHSTR \"\"", kMax, 2, "str "},
        {" PUSHSTR \"a\"\n PUSHSTR \"" + sixty + "\"", kMax, 2, "str " + std::string(50, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushes + " " + std::to_string(c.code));
        store.clear();
        store.add(".proc P\n" + c.pushes + "\n" + call(c.code, c.count) + " RETVAL\n END\n.end\n");
        for (int turn = 0; turn < 3; ++turn)
            EXPECT_EQ(shown(run("P")), c.expected) << "turn " << turn;
        EXPECT_TRUE(site("P").choice.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, MaxOfTextsAndNumbersAtOneSite) {
    // Max(x, y): two integers (K 0), an integer and a real (K 1), two texts
    // (K 2), or a text and an integer (K 3, which the frame converts).
    store.add(listing_by_k({" PUSHI32 5\n PUSHI32 7", " PUSHI32 5\n PUSHR8 7.5", " PUSHSTR \"5\"\n PUSHSTR \"7\"",
                            " PUSHSTR \"5\"\n PUSHI32 7"},
                           kMax, 2));
    const struct Row {
        int k;
        const char* expected;
        bool direct;
    } rows[] = {{0, "r8 7", true},  {0, "r8 7", true},  {1, "r8 7.5", true}, {1, "r8 7.5", true},
                {2, "str 7", true}, {2, "str 7", true}, {3, "str 7", false}, {3, "str 7", false},
                {0, "r8 7", true},  {2, "str 7", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        EXPECT_EQ(shown(run("P", {i32(row.k)})), row.expected);
        EXPECT_EQ(site("P").choice.direct != nullptr, row.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, TextVariablesByReference) {
    // P(K): Taille of a text variable by reference: S (K 0), the empty E
    // that was never given a text (K 1), or the fixed text F of 5 bytes
    // (K 2, which the frame reads); then Gauche, Position and Remplace of S
    // by reference beside values, each site run three times.
    const std::string locals = " .local S str\n .local E str\n .local F fix(5)\n PUSHSTR \"d\\xE9j\\xE0 vu\"\n"
                               " ST.STR S\n REF F\n PUSHSTR \"abc\"\n ASSIGN\n";
    store.add(".proc P\n .param K i32\n" + locals +
              " LD.I32 K\n JZ S\n LD.I32 K\n PUSHI32 1\n SUB\n JZ E\n REF F\n JMP CALL\nS:\n REF S\n JMP CALL\n"
              "E:\n REF E\nCALL:\n" +
              call(kTaille) + " RETVAL\n END\n.end\n");
    const struct Row {
        int k;
        int length;
    } rows[] = {{0, 7}, {0, 7}, {1, 0}, {1, 0}, {2, 5}, {0, 7}, {2, 5}, {1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        const RunResult r = run("P", {i32(row.k)});
        ASSERT_EQ(r.error_id, 0u) << r.error_text;
        EXPECT_EQ(shown(r), "i16 " + std::to_string(row.length));
        EXPECT_TRUE(site("P").choice.direct) << "a fixed text by reference keeps the choice of a text";
    }
    const struct Case {
        std::string pushes;
        std::uint16_t code;
        int count;
        std::string expected;
    } cases[] = {
        {" REF S\n PUSHI16 3", kGauche, 2, "str d\xe9j"},
        {" REF S\n PUSHSTR \"vu\"", 0x010C, 2, "i16 6"},
        {" PUSHSTR \"le d\\xE9j\\xE0 vu\"\n REF S", 0x010C, 2, "i16 4"},
        {" REF S\n PUSHSTR \"\\xE0\"\n PUSHSTR \"a\"", kRemplace, 3, "str d\xe9ja vu"},
        {" PUSHSTR \"abab\"\n PUSHSTR \"b\"\n REF S", kRemplace, 3, "str ad\xe9j\xe0 vuad\xe9j\xe0 vu"},
        {" REF S\n REF S\n PUSHSTR \"x\"", kRemplace, 3, "str x"},
        {" REF E\n PUSHI32 4", kComplete, 2, "str     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushes + " " + std::to_string(c.code));
        store.clear();
        store.add(".proc P\n" + locals + c.pushes + "\n" + call(c.code, c.count) + " RETVAL\n END\n.end\n");
        for (int turn = 0; turn < 3; ++turn)
            EXPECT_EQ(shown(run("P")), c.expected) << "turn " << turn;
        EXPECT_TRUE(site("P").choice.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, AnErrorLeavesTheSiteDirect) {
    // Caract(K) at one site: a good code, one out of bounds (the frame
    // raises, the procedure catches nothing), a good one again.
    store.add(".proc P\n .param K i32\n LD.I32 K\n" + call(kCaract) + " RETVAL\n END\n.end\n");
    const struct Row {
        int k;
        const char* expected; // null: error 223
    } rows[] = {{66, "B"}, {66, "B"}, {300, nullptr}, {67, "C"}, {-5, nullptr}, {68, "D"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        const RunResult r = run("P", {i32(row.k)});
        if (!row.expected) {
            EXPECT_EQ(r.error_id, 223u) << r.error_text;
        } else {
            ASSERT_EQ(r.error_id, 0u) << r.error_text;
            EXPECT_EQ(r.text, row.expected);
        }
        EXPECT_TRUE(site("P").choice.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, VersChaineOfEachTypeAtOneSite) {
    // VersChaîne(x): x the 16-bit 7 (K 0), the 32-bit 70000 (K 1), the text
    // "t" (K 2) or the real 1.5 (K 3).
    store.add(listing_by_k({" PUSHI16 7", " PUSHI32 70000", " PUSHSTR \"t\"", " PUSHR8 1.5"}, kVersChaine, 1));
    const SiteRow rows[] = {{0, "7", true},     {0, "7", true},     {1, "70000", true}, {1, "70000", true},
                {2, "t", true},     {2, "t", true},     {3, "1.5", true},   {3, "1.5", true},
                {0, "7", true},     {2, "t", true},     {1, "70000", true}};
    run_rows(rows);
}

TEST_F(DirectForms, AnotherIntegerWidthAtTheSameSiteIsChosenAgain) {
    // Gauche("abcdef", n): n the 16-bit 2 (K 0), the 32-bit 4 (K 1) or the
    // real 3 (K 2, which the frame converts).
    store.add(listing_by_k({" PUSHSTR \"abcdef\"\n PUSHI16 2", " PUSHSTR \"abcdef\"\n PUSHI32 4",
                            " PUSHSTR \"abcdef\"\n PUSHR8 3.0"},
                           kGauche, 2));
    const SiteRow rows[] = {{0, "ab", true},   {0, "ab", true},   {1, "abcd", true},
                {1, "abcd", true}, {2, "abc", false}, {2, "abc", false},
                {0, "ab", true},   {1, "abcd", true}, {0, "ab", true}};
    run_rows(rows);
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

TEST_F(DirectForms, ArgumentsTooLongForTheScratchTakeTheFrame) {
    // Gauche(S, 1), S of N times "a\xe9", at a site that keeps its direct
    // form: the text and the integer take its length + 1 and 50 bytes of the
    // scratch, which holds 65535; past that the frame raises 2604 (not
    // enough memory), and the direct form leaves the call to it.
    store.add(".proc P" + text_of_pieces_listing("a\\xE9") + " PUSHI32 1\n" + call(kGauche, 2) +
              " RETVAL\n END\n.end\n");
    const struct Row {
        std::int32_t n;
        std::uint32_t error;
    } rows[] = {{1, 0}, {1, 0}, {32742, 0}, {32743, 2604}, {32750, 2604}, {1, 0}, {32750, 2604}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        const RunResult r = run("P", {i32(row.n)});
        EXPECT_EQ(r.error_id, row.error) << r.error_text;
        if (!row.error) {
            EXPECT_EQ(r.text, "a");
        }
        EXPECT_TRUE(site("P").choice.direct);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DirectForms, AResultTakenAtOnceLaterOrNotAtAll) {
    // The direct form puts its result on the stack when RESULT follows the
    // call, into the context's cell otherwise (RESULT later, NORESULT);
    // every way gives what the frame gives on the first turn, a call the
    // handler raises for still raises, and no string is left.
    const struct Case {
        std::string pushes;
        std::uint16_t code;
        std::string after; // between the call and the return
        bool takes;
        std::string expected;
    } cases[] = {
        {" PUSHSTR \"quelques \\xE9crits\"", kMajuscule, " RESULT\n", true, "str QUELQUES ECRITS"},
        {" PUSHSTR \"quelques \\xE9crits\"", kMajuscule, " PUSHI32 7\n DROP\n RESULT\n", false, "str QUELQUES ECRITS"},
        {" PUSHSTR \"quelques\"", kMajuscule, " NORESULT\n PUSHSTR \"x\"\n", false, "str x"},
        {" PUSHSTR \"abc\"", kTaille, " RESULT\n", true, "i16 3"},
        {" PUSHSTR \"abc\"", kTaille, " PUSHI32 7\n DROP\n RESULT\n", false, "i16 3"},
        {" PUSHI16 256", kCaract, " RESULT\n", true, "error 223"},
        {" PUSHI16 256", kCaract, " PUSHI32 7\n DROP\n RESULT\n", false, "error 223"},
        {" PUSHI16 65", kCaract, " NORESULT\n PUSHSTR \"y\"\n", false, "str y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushes + " " + std::to_string(c.code) + " " + c.after);
        store.clear();
        store.add(".proc P\n" + c.pushes + "\n CALLF " + std::to_string(c.code >> 8) + ":" +
                  std::to_string(c.code & 0xFF) + ", 1\n" + c.after + " RETVAL\n END\n.end\n");
        for (int turn = 0; turn < 3; ++turn)
            EXPECT_EQ(shown(run("P")), c.expected) << "turn " << turn;
        EXPECT_TRUE(site("P").choice.direct);
        EXPECT_EQ(site("P").takes_result, c.takes);
    }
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
