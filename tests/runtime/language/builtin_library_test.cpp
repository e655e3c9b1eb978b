// Built-in functions called from compiled code (opcode 148) through the
// library registry, served by a fake library registered in its table: the
// arguments as handlers see them, outputs written back, results and status.
#include "fake_library.h"
#include "fake_properties.h"
#include "kit.h"
#include "ops_test_kit.h"

#include "language/registry/builtin_call.h"
#include "language/registry/call_frame.h"
#include "language/registry/library_registry.h"

#include <cstring>
#include <functional>

namespace qx::test {
namespace {

// Library 15 (a fake library loaded as a DLL): QxFaux (15:1) gives any kind
// of result, QxRien (15:2) none; both take any arguments, note them and run
// the test's handler.
std::vector<std::pair<std::uint8_t, std::string>> seen; // type and bytes of each argument
std::function<win::BOOL(CADREAPPEL*)> handler;

win::BOOL note_and_run(CADREAPPEL* f) {
    seen.clear();
    for (int i = 1; i <= cadre_u16(f, cadre::LastArgument); ++i) {
        const auto* p = static_cast<const char*>(QRINTERF_pParametre(f, i));
        seen.emplace_back(QRINTERF_nTypeParametre(f, i), std::string(p, QRINTERF_nLongueurParametre(f, i)));
    }
    return handler ? handler(f) : win::TRUE;
}

class BuiltinLibrary : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        previous = VM_pSetMoteurProprietes(&engine);
        fake_reset();
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        FakeLibrary& lib = fake(0);
        lib.number = 15;
        lib.add("QxFaux", "QxFake", {syntax({}, kind::AnyResult, true)}, note_and_run);
        lib.add("QxRien", "QxNothing", {syntax({}, kind::None, true)}, note_and_run);
        int error = 0;
        ASSERT_TRUE(QRINTERF_bChargeLibrairie(fake_module(0).c_str(), &error)) << error;
        seen.clear();
        handler = nullptr;
    }
    void TearDown() override {
        handler = nullptr;
        QRINTERF_vTermineTable();
        fake_reset();
        VM_pSetMoteurProprietes(previous);
        OpsTest::TearDown();
    }
    // Runs the body, then the call of QxRien with `count` arguments, then `after`.
    RunResult call(const std::string& body, int count, const std::string& after = " PUSHI32 0") {
        return eval(body + "\n CALLF 15:2, " + std::to_string(count) + "\n" + after);
    }
    FakeProperties engine;
    PropertyEngine* previous = nullptr;
};

std::string bytes_of(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

TEST_F(BuiltinLibrary, ArgumentsAsTheHandlerSeesThem) {
    std::uint8_t r8[8], i16[2], i32[4];
    bytes::put_i16(i16, 0, -2);
    bytes::put_i32(i32, 0, 70000);
    const struct Case {
        const char* body;
        std::uint8_t type;
        std::string bytes;
    } cases[] = {
        // Texts of every form become zero-terminated texts.
        {"PUSHSTR \"abc\"", type::ZText, std::string("abc\0", 4)},
        {"PUSHSTR \"\"", type::ZText, std::string("\0", 1)},
        {".local S str\n PUSHSTR \"dyn\"\n ST.STR S\n LD.STR S", type::ZText, std::string("dyn\0", 4)},
        {".local S str\n PUSHSTR \"dyn\"\n ST.STR S\n REF S", type::ZText, std::string("dyn\0", 4)},
        {".local F fix(5)\n REF F\n PUSHSTR \"ab\"\n ASSIGN\n REF F", type::ZText, std::string("ab   \0", 6)},
        {".local P pstr(10)\n REF P\n PUSHSTR \"hey\"\n ASSIGN\n REF P", type::ZText, std::string("hey\0", 4)},
        {".local Z cstr(10)\n REF Z\n PUSHSTR \"zed\"\n ASSIGN\n REF Z", type::ZText, std::string("zed\0", 4)},
        // A character is a one-character text.
        {".local C char\n REF C\n PUSHSTR \"xy\"\n ASSIGN\n REF C", type::ZText, std::string("x\0", 2)},
        // Numbers keep their type and size.
        {"PUSHI16 -2", type::I16, bytes_of(i16, 2)},
        {"PUSHI32 70000", type::I32, bytes_of(i32, 4)},
        {".local X i32\n PUSHI32 70000\n ST.I32 X\n REF X", type::I32, bytes_of(i32, 4)},
        // An Automation object: its 4-byte handle (none yet).
        {".local O auto\n REF O", type::Auto, std::string(4, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RunResult r = call(c.body, 1);
        ASSERT_EQ(r.error_id, 0u) << r.error_text;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(int(seen[0].first), int(c.type));
        EXPECT_EQ(seen[0].second.size(), c.bytes.size());
        EXPECT_EQ(seen[0].second, c.bytes);
    }
    // A number text becomes an 8-byte real.
    bytes::put_f64(r8, 0, 12.5);
    RunResult r = call(".local N num(1535)\n REF N\n PUSHR8 12.5\n ASSIGN\n REF N", 1);
    ASSERT_EQ(r.error_id, 0u) << r.error_text;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, type::R8);
    EXPECT_EQ(seen[0].second, bytes_of(r8, 8));
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(BuiltinLibrary, AFieldArgumentIsItsPropertysValue) {
    RunResult r = call(".local F field\n REF.BIND F\n PUSHSTR \"prop\"\n ASSIGN\n REF.BIND F", 1);
    ASSERT_EQ(r.error_id, 0u) << r.error_text;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, type::ZText);
    EXPECT_EQ(seen[0].second, std::string("prop\0", 5));
    EXPECT_EQ(engine.reads, 1);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start) << "the text read was freed once copied";
}

TEST_F(BuiltinLibrary, AnArrayGoesAsItsAddress) {
    // The handler writes through the pointer; the code reads the element back.
    handler = [](CADREAPPEL* f) {
        EXPECT_EQ(QRINTERF_nTypeParametre(f, 1), type::I32 | (1 << type::DimShift)) << "dimensions kept";
        EXPECT_EQ(QRINTERF_nLongueurParametre(f, 1), 4);
        void* array = win::arena::ptr_of(bytes::get_u32(QRINTERF_pParametre(f, 1)));
        EXPECT_TRUE(array);
        if (array)
            bytes::put_i32(array, 4, 77); // element 2
        return win::TRUE;
    };
    RunResult r = call(".local A i32[3]\n REF A", 1, " REF A\n PUSHI16 2\n IDX.VAL");
    EXPECT_EQ(show(r), "i32 77");
}

TEST_F(BuiltinLibrary, FiftyArgumentsAndTextsThatMoveTheScratch) {
    std::string body;
    for (int i = 0; i < 50; ++i)
        body += " PUSHI32 " + std::to_string(i * 3) + "\n";
    RunResult r = call(body, 50);
    ASSERT_EQ(r.error_id, 0u) << r.error_text;
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(bytes::get_i32(seen[i].second.data()), i * 3);
    // Three long texts: the 500-byte scratch grows twice while they are copied.
    const std::string a(900, 'a'), b(1500, 'b'), c(40, 'c');
    r = call(" PUSHSTR \"" + a + "\"\n PUSHSTR \"" + b + "\"\n PUSHSTR \"" + c + "\"", 3);
    ASSERT_EQ(r.error_id, 0u) << r.error_text;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, a + '\0');
    EXPECT_EQ(seen[1].second, b + '\0');
    EXPECT_EQ(seen[2].second, c + '\0');
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

// Writes a text as output argument n, marked written.
void write_text(CADREAPPEL* f, int n, const char* text, std::uint16_t length) {
    char* v = static_cast<char*>(QRINTERF_pParametre(f, n));
    std::memcpy(v, text, length);
    QRINTERF_bSetParametre(f, n, v, type::ZText, length);
    QRINTERF_bMarqueParametre(f, n);
}

TEST_F(BuiltinLibrary, OutputArgumentsGoBackIntoTheirVariables) {
    const struct Case {
        const char* decl;     // declaration of X
        const char* written;  // the text the handler writes (with its end byte)
        std::uint16_t length; // the length it sets
        const char* shown;    // X read back
    } cases[] = {
        {".local X str", "written", 8, "str \"written\""},
        {".local X fix(5)", "abcdefg", 8, "str \"abcde\""},
        {".local X fix(5)", "ab", 3, "str \"ab   \""},
        {".local X pstr(4)", "written", 8, "str \"wri\""},
        {".local X cstr(4)", "written", 8, "str \"wri\""},
        {".local X char", "q", 2, "str \"q\""},
        // A shorter text than its length stops at its end byte.
        {".local X str", "ab\0stale!", 10, "str \"ab\""},
        // A text into a number converts.
        {".local X i32", "123", 4, "i32 123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decl) + " <- " + c.written);
        handler = [&c](CADREAPPEL* f) {
            write_text(f, 1, c.written, c.length);
            return win::TRUE;
        };
        EXPECT_EQ(show(call(std::string(c.decl) + "\n REF X", 1, " VAL X")), c.shown);
    }
    // Numbers of another type than the variable's are converted.
    handler = [](CADREAPPEL* f) {
        auto* v = static_cast<std::uint8_t*>(QRINTERF_pParametre(f, 1));
        bytes::put_f64(v, 0, 2.25);
        QRINTERF_bSetParametre(f, 1, v, type::R8, 8);
        QRINTERF_bMarqueParametre(f, 1);
        return win::TRUE;
    };
    EXPECT_EQ(show(call(".local X r4\n REF X", 1, " VAL X")), "r4 2.25");
    EXPECT_EQ(show(call(".local X i16\n REF X", 1, " VAL X")), "i16 2");
    // A field: through its property.
    handler = [](CADREAPPEL* f) {
        write_text(f, 1, "out", 4);
        return win::TRUE;
    };
    EXPECT_EQ(show(call(".local F field\n REF.BIND F", 1, " VAL.BIND F")), "str \"out\"");
    // A handle goes back byte for byte.
    handler = [](CADREAPPEL* f) {
        bytes::put_u32(QRINTERF_pParametre(f, 1), 0, 0x12345678);
        QRINTERF_bMarqueParametre(f, 1);
        return win::TRUE;
    };
    RunResult handle = call(".local O auto\n REF O", 1, " VAL O");
    EXPECT_EQ(handle.result.type_word(), type::Auto);
    EXPECT_EQ(handle.result.u32(), 0x12345678u);
    // A value (no reference) marked written goes nowhere.
    EXPECT_EQ(show(call(" PUSHSTR \"in\"", 1, " PUSHI32 3")), "i32 3");
    // An argument not marked is not written back.
    handler = [](CADREAPPEL* f) {
        std::memcpy(QRINTERF_pParametre(f, 1), "zz", 3);
        return win::TRUE;
    };
    EXPECT_EQ(show(call(".local X str\n PUSHSTR \"keep\"\n ST.STR X\n REF X", 1, " VAL X")), "str \"keep\"");
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(BuiltinLibrary, TheResultIsTakenByResult) {
    const struct Case {
        std::function<win::BOOL(CADREAPPEL*)> give;
        const char* shown;
    } cases[] = {
        {[](CADREAPPEL* f) { return QRINTERF_bRenvoieChaine(f, "r\xE9sultat", -1); }, "str \"r\xE9sultat\""},
        {[](CADREAPPEL* f) { return QRINTERF_bRenvoieChaine(f, "", 0); }, "str \"\""},
        {[](CADREAPPEL* f) { return QRINTERF_bRenvoieLong(f, 123456); }, "i32 123456"},
        {[](CADREAPPEL* f) { return QRINTERF_bRenvoieEntier(f, 0xFFFF); }, "i16 -1"},
        {[](CADREAPPEL* f) { return QRINTERF_bRenvoieBooleen(f, 9); }, "i16 1"},
        {[](CADREAPPEL* f) {
             double d = -0.75;
             std::uint64_t b;
             std::memcpy(&b, &d, 8);
             return QRINTERF_bRenvoieReel(f, static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32));
         },
         "r8 -0.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        handler = c.give;
        EXPECT_EQ(show(eval(" CALLF 15:1, 0\n RESULT")), c.shown);
    }
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
    // Discarded: a text result is freed.
    handler = [](CADREAPPEL* f) { return QRINTERF_bRenvoieChaine(f, "dropped", -1); };
    EXPECT_EQ(show(eval(" CALLF 15:1, 0\n NORESULT\n PUSHI16 4")), "i16 4");
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(BuiltinLibrary, StatusSuspendsOrStopsTheRun) {
    // Status 8 with 2: nothing written back, no result, state 2.
    handler = [](CADREAPPEL* f) {
        write_text(f, 2, "out", 4);
        QRINTERF_bSetStatut(f, status::Suspend | state::Request);
        return QRINTERF_bRenvoieLong(f, 5);
    };
    RunResult r = eval(".local F field\n PUSHSTR \"first\"\n REF.BIND F\n CALLF 15:1, 2\n RESULT");
    EXPECT_EQ(r.state, state::Request);
    EXPECT_EQ(r.error_id, 0u);
    EXPECT_EQ(r.result.base(), type::None) << "no result";
    EXPECT_TRUE(engine.values.empty()) << "no output written";
    // Status 2 alone: outputs and result are in, then the run stops.
    handler = [](CADREAPPEL* f) {
        write_text(f, 1, "out", 4);
        QRINTERF_bSetStatut(f, state::Request);
        return QRINTERF_bRenvoieLong(f, 5);
    };
    r = eval(".local F field\n REF.BIND F\n CALLF 15:1, 1\n RESULT");
    EXPECT_EQ(r.state, state::Request);
    ASSERT_EQ(engine.values.size(), 1u);
    EXPECT_EQ(engine.values.begin()->second.text, "out");
    // The nested-run mark alone is no request.
    handler = [](CADREAPPEL* f) {
        QRINTERF_bSetStatut(f, status::Nested);
        return QRINTERF_bRenvoieLong(f, 6);
    };
    EXPECT_EQ(show(eval(" CALLF 15:1, 0\n RESULT")), "i32 6");
    // Status 64: the run stops with that state.
    handler = [](CADREAPPEL* f) { return QRINTERF_bSetStatut(f, state::Unwind); };
    r = eval(" CALLF 15:2, 0\n PUSHI16 1");
    EXPECT_EQ(r.state, state::Unwind);
}

TEST_F(BuiltinLibrary, ASuspensionInsideANestedRunIsRefused) {
    // An exit block runs in a nested loop, where the run cannot be left.
    handler = [](CADREAPPEL* f) { return QRINTERF_bSetStatut(f, status::Suspend | state::Request); };
    store.clear();
    store.add(".proc P\n .notfunc\n SETEXIT EXIT\n END\nEXIT:\n CALLF 15:2, 0\n END\n.end\n");
    RunResult r = run("P");
    EXPECT_EQ(r.error_id, msg::FonctionnaliteInterdite);
    EXPECT_EQ(r.state, state::Failed);
}

TEST_F(BuiltinLibrary, AnErrorOfTheCallTakesItsArgumentsAway) {
    handler = [](CADREAPPEL* f) { return QRINTERF_bSetErreur(f, 12); };
    // No handler: the run ends in error, the arguments' texts are freed.
    RunResult r = eval(" PUSHSTR \"a\"\n PUSHSTR \"b\"\n CALLF 15:2, 2\n PUSHI16 0");
    EXPECT_EQ(r.error_id, 15u * 65536 + 12);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
    // Caught in the calling procedure: its handler finds the stack as it was
    // before the arguments were pushed.
    store.clear();
    store.add(".proc P\n PUSHI32 5\n ONERROR SKIP\n RETVAL\n END\n"
              "SKIP:\n PUSHSTR \"a\"\n PUSHSTR \"b\"\n CALLF 15:2, 2\n PUSHI32 0\n RETVAL\n END\n.end\n");
    r = run("P");
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(cell_text(r.result), "i32 5");
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(BuiltinLibrary, TheCallingContextIsPublishedDuringTheCall) {
    VMCONTEXTE* seen_running = nullptr;
    VMCONTEXTE* framed = nullptr;
    handler = [&](CADREAPPEL* f) {
        seen_running = VM_pContexteFonction();
        framed = static_cast<VMCONTEXTE*>(frame_object(cadre_u32(f, cadre::Context)));
        return win::TRUE;
    };
    std::uint32_t id = 0;
    const auto previous = handler;
    handler = [&](CADREAPPEL* f) {
        id = cadre_u32(f, cadre::Context);
        return previous(f);
    };
    EXPECT_EQ(show(eval(" CALLF 15:2, 0\n PUSHI16 1")), "i16 1");
    EXPECT_TRUE(seen_running);
    EXPECT_EQ(seen_running, framed);
    EXPECT_EQ(VM_pContexteFonction(), nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(frame_object(id), nullptr) << "the context's id went with it";
}

TEST_F(BuiltinLibrary, CallsLeaveTheFrameObjectTableAsTheyFoundIt) {
    // Every call names a call record and an id-to-text list of its own, as
    // calls made for different processes would.
    constexpr int kCalls = 300;
    static int records[kCalls];
    static TEXTEID lists[kCalls];
    std::vector<std::size_t> sizes;
    handler = [&](CADREAPPEL* f) {
        const std::size_t n = sizes.size();
        sizes.push_back(frame_object_count());
        if (n < kCalls) {
            QRINTERF_vSetListeTextes(f, 1, &lists[n]);
            VM_pContexteFonction()->call_record = &records[n]; // for the next call
        }
        return win::TRUE;
    };
    const std::size_t before = frame_object_count();
    RunResult r = eval(" .local I i32\n PUSHI32 0\n ST.I32 I\n"
                       "TOP:\n LD.I32 I\n PUSHI32 " + std::to_string(kCalls) + "\n LT.I32\n JZ.I16 DONE\n"
                       " PUSHSTR \"x\"\n CALLF 15:2, 1\n INCL.I32 I\n JMP TOP\n"
                       "DONE:\n PUSHI32 1");
    ASSERT_EQ(r.error_id, 0u) << r.error_text;
    ASSERT_EQ(sizes.size(), std::size_t(kCalls));
    // The context's frame keeps the references of a few objects of its
    // latest calls for the next ones: the table grows to that and no more.
    EXPECT_EQ(sizes.back(), sizes[kCalls / 2]) << "no call leaves an id behind";
    EXPECT_LE(sizes.back(), sizes[1] + 8);
    EXPECT_EQ(frame_object_count(), before) << "nor does the run";
    // Calls that fail, their error reported with the library's texts.
    handler = [](CADREAPPEL* f) {
        static TEXTEID texts[] = {{1, const_cast<char*>("refus\xE9")}};
        QRINTERF_vSetListeTextes(f, 1, texts);
        return QRINTERF_bSetErreur(f, 1);
    };
    for (int i = 0; i < 20; ++i) {
        r = eval(" PUSHSTR \"x\"\n CALLF 15:2, 1\n PUSHI32 0");
        ASSERT_EQ(r.error_id, 15u * 65536 + 1);
        VM_bSetTerminaison(win::FALSE);
    }
    EXPECT_EQ(frame_object_count(), before);
}

// A context's calls one after the other, with the same count or another:
// each finds a frame as new, whatever the call before left in its own.
TEST_F(BuiltinLibrary, EveryCallFindsANewFrame) {
    struct Seen {
        std::uint16_t last;
        char mark;
        std::uint8_t reserved;
        std::int32_t failed;
    };
    std::vector<Seen> seen;
    handler = [&](CADREAPPEL* f) {
        seen.push_back({cadre_u16(f, cadre::LastArgument), QRINTERF_cMarqueParametre(f, 1),
                        f->b[cadre::ErrorTexts + 4], bytes::get_i32(f->b, cadre::FailedArgument)});
        QRINTERF_bMarqueParametre(f, 1);
        f->b[cadre::ErrorTexts + 4] = 0x5A;
        bytes::put_i32(f->b, cadre::FailedArgument, 3);
        return win::TRUE;
    };
    const RunResult r = eval(" PUSHSTR \"x\"\n CALLF 15:2, 1\n PUSHSTR \"y\"\n CALLF 15:2, 1\n"
                             " PUSHSTR \"a\"\n PUSHSTR \"b\"\n CALLF 15:2, 2\n PUSHSTR \"z\"\n CALLF 15:2, 1\n PUSHI32 0");
    ASSERT_EQ(r.error_id, 0u) << r.error_text;
    const std::uint16_t counts[] = {1, 1, 2, 1};
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].last, counts[i]) << "call " << i;
        EXPECT_EQ(seen[i].mark, cadre::Untouched) << "call " << i;
        EXPECT_EQ(seen[i].reserved, 0) << "call " << i;
        EXPECT_EQ(seen[i].failed, -1) << "call " << i;
    }
}

TEST_F(BuiltinLibrary, ACallMadeDuringACallKeepsTheOuterArguments) {
    int depth = 0;
    handler = [&](CADREAPPEL* f) {
        if (depth++ > 0)
            return win::TRUE;
        VMCONTEXTE* ctx = VM_pContexteFonction();
        const std::string before(static_cast<const char*>(QRINTERF_pParametre(f, 1)));
        // A handler that calls another function on the same context.
        for (int i = 0; i < 30; ++i)
            *ctx->push() = text(std::string(200, 'x'));
        VM_vAppelleFonction(ctx, 0x0F02, 30);
        EXPECT_EQ(seen.size(), 30u);
        EXPECT_EQ(std::string(static_cast<const char*>(QRINTERF_pParametre(f, 1))), before);
        EXPECT_EQ(VM_pContexteFonction(), ctx) << "the outer call is published again";
        return win::TRUE;
    };
    EXPECT_EQ(show(eval(" PUSHSTR \"outer\"\n CALLF 15:2, 1\n PUSHI16 2")), "i16 2");
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

} // namespace
} // namespace qx::test
