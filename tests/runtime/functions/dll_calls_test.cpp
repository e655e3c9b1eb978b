// Calls into an outside shared library (bin/testlibs/DllCible.so) through
// the three language functions.
#include "support/test_libs.h"
#include "handler_kit.h"

#include "functions/standard_library.h"
#include "language/dll_calls.h"
#include "language/values/value.h"
#include "win/module.h"

#include <climits>
#include <unistd.h>

namespace {

using namespace qx;
using qx::test::Arg;
using qx::test::Call;

// The value is stored as raw bytes under its type code, the form in which a frame takes an
// argument. The type code matters as much as the bytes: U16 and I16 share a width, and the handler
// chooses the conversion from the code.
Arg u16(std::uint16_t v) {
    std::string b(2, '\0');
    bytes::put_u16(b.data(), 0, v);
    return {type::U16, b};
}
Arg u8(std::uint8_t v) { return {type::U8, std::string(1, static_cast<char>(v))}; }
Arg u32(std::uint32_t v) {
    std::string b(4, '\0');
    bytes::put_u32(b.data(), 0, v);
    return {type::U32, b};
}
Arg r4(float v) {
    std::string b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return {type::R4, b};
}

// Each test names the module as DllCible.dll while the search directories lead to the test
// library. The base SetUp runs first because it starts the interpreter; TearDown undoes the steps
// in reverse, so the directory does not leak into other tests.
class DllCalls : public qx::test::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        win::modules::set_search_directories({::test::test_lib_dir()});
    }
    void TearDown() override {
        win::modules::set_search_directories({});
        HandlerTest::TearDown();
    }
    // The handler takes the module name as argument 1 and the function name as argument 2, so both
    // go in front of the function's own arguments. The list is taken by value, which leaves the
    // caller's copy unchanged.
    static std::vector<Arg> with(const char* function, std::vector<Arg> rest) {
        rest.insert(rest.begin(), {Arg::text("DllCible.dll"), Arg::text(function)});
        return rest;
    }
};

TEST_F(DllCalls, ArgumentsArriveAsTheFunctionExpectsThem) {
    // Each result shows how an argument arrived. 1, 2 and 3 give 100 + 20 + 3 = 123, so order is
    // kept; 4 + 250 + 5 = 259 needs the real and the integers in their own places. 40000 in 16
    // bits comes out as 40000 - 65536 = -25536, but the 8-bit 200 stays 200. 0xFFFFFFFE halves to
    // 0x7FFFFFFF as unsigned, where a signed division would give -1.
    struct Case {
        const char* function;
        std::vector<Arg> args;
        std::int32_t result;
    } cases[] = {
        {"cible_somme3", {Arg::i32(1), Arg::i16(2), u8(3)}, 123},
        {"cible_mixte", {Arg::i32(4), Arg::real(0.25), Arg::i32(5)}, 259},
        {"cible_reel4", {r4(2.5f)}, 25},
        // 16-bit values go sign-extended whatever their signedness.
        {"cible_identite", {u16(40000)}, -25536},
        {"cible_identite", {Arg::i16(-7)}, -7},
        {"cible_identite", {u8(200)}, 200},
        {"cible_non_signe", {u32(0xFFFFFFFEu)}, 0x7FFFFFFF},
        {"cible_longueur", {Arg::text("abcdef")}, 6},
    };
    for (auto& c : cases) {
        // AnyResult leaves the result kind to the handler, so the Long seen below was set by the
        // call itself.
        Call call(0, with(c.function, c.args), kind::AnyResult, 200, ctx);
        auto o = run(&QRSTD_bAppelDll32, call);
        ASSERT_TRUE(o.answered) << c.function;
        EXPECT_TRUE(o.answer);
        EXPECT_EQ(call.result_kind(), kind::Long) << c.function;
        EXPECT_EQ(call.result_long(), c.result) << c.function;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DllCalls, AnOutputBufferGivesTheTextWrittenThere) {
    // The buffer is two lead bytes and 30 spaces, 32 bytes in all, the same limit that cible_ecrit
    // gives snprintf. The function returns 9, the length written, but the language result is the
    // text and not that number.
    Call call(0, with("cible_ecrit", {Arg::text("\x01\x02" + std::string(30, ' ')), Arg::i32(42)}),
              kind::AnyResult, 200, ctx);
    auto o = run(&QRSTD_bAppelDll32, call);
    ASSERT_TRUE(o.answered);
    EXPECT_EQ(call.result_kind(), kind::Text);
    EXPECT_EQ(call.result_text(), "valeur=42");
}

TEST_F(DllCalls, AModuleLoadedForTheCallIsUnloadedAndOneAlreadyLoadedStays) {
    // The module must be absent at the start, or the check after the call could not tell an unload
    // from a module that was never loaded.
    ASSERT_EQ(win::GetModuleHandleA("DllCible.dll"), 0u);
    {
        Call call(0, with("cible_identite", {Arg::i32(1)}), kind::AnyResult, 200, ctx);
        run(&QRSTD_bAppelDll32, call);
        EXPECT_EQ(call.result_long(), 1);
    }
    EXPECT_EQ(win::GetModuleHandleA("DllCible.dll"), 0u) << "loaded for the call only";

    win::HMODULE held = win::LoadLibraryA("DllCible.dll");
    ASSERT_NE(held, 0u) << win::modules::last_load_error();
    // The test holds the one reference. It is still 1 after the call, so the handler neither keeps
    // a reference of its own nor drops the one held here.
    EXPECT_EQ(win::modules::reference_count(held), 1);
    {
        Call call(0, with("cible_identite", {Arg::i32(2)}), kind::AnyResult, 200, ctx);
        run(&QRSTD_bAppelDll32, call);
        EXPECT_EQ(call.result_long(), 2);
    }
    EXPECT_EQ(win::GetModuleHandleA("DllCible.dll"), held);
    EXPECT_EQ(win::modules::reference_count(held), 1);
    // Gives back the test's own reference, so later tests again find the module unloaded.
    win::FreeLibrary(held);
}

TEST_F(DllCalls, FailuresShowTheirBoxAndCallNothing) {
    struct Case {
        LibraryHandler handler;
        std::vector<Arg> args;
        const char* box;
    } cases[] = {
        {&QRSTD_bAppelDll, with("cible_identite", {Arg::i32(1)}), "En mode 32 bits, utilisez AppelDLL32(...)"},
        {&QRSTD_bAppelDllLong, with("cible_identite", {}), "En mode 32 bits, utilisez AppelDLL32(...)"},
        {&QRSTD_bAppelDll32, {Arg::text("ABSENT.DLL"), Arg::text("f")}, "Le module ABSENT.DLL n'a pas"},
        {&QRSTD_bAppelDll32, with("cible_absente", {}),
         "La fonction cible_absente n'a pas \xe9t\xe9 trouv\xe9" "e dans le module DllCible.dll."},
        // Only the module's own exports: a symbol of the C library it uses is not one.
        {&QRSTD_bAppelDll32, with("strlen", {Arg::text("x")}), "La fonction strlen"},
    };
    // A failure here is not a language error: the handler still answers TRUE, shows one box and
    // leaves the result kind at AnyResult. Boxes are cleared per row so that the count of 1
    // belongs to that row.
    for (auto& c : cases) {
        boxes.clear();
        Call call(0, c.args, kind::AnyResult, 200, ctx);
        auto o = run(c.handler, call);
        ASSERT_TRUE(o.answered) << c.box;
        EXPECT_TRUE(o.answer);
        ASSERT_EQ(boxes.size(), 1u) << c.box;
        // Rows give only a part of some messages, hence a search inside the box text and not an
        // equality.
        EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
        EXPECT_EQ(call.result_kind(), kind::AnyResult) << "no result given: " << c.box;
    }
    // Covers the rows where the module loads but the function is not found: that path must unload
    // it too.
    EXPECT_EQ(win::GetModuleHandleA("DllCible.dll"), 0u);
}

TEST_F(DllCalls, AnArgumentOfAnotherTypeRaisesAndReleasesTheModule) {
    // A currency value is not accepted as an argument for the C function. The handler leaves by a
    // raise, so answered stays false and the unload must happen on the unwinding path as well.
    Call call(0, with("cible_identite", {Arg::currency("1.5")}), kind::AnyResult, 200, ctx);
    auto o = run(&QRSTD_bAppelDll32, call);
    EXPECT_FALSE(o.answered);
    EXPECT_EQ(o.error_id, 266u);
    EXPECT_EQ(win::GetModuleHandleA("DllCible.dll"), 0u);
}

TEST_F(DllCalls, OtherSyntaxesAnswerFalse) {
    // The arguments are valid and only the syntax number differs, so FALSE comes from the syntax
    // check. Unlike the failures above, it shows no box.
    Call call(1, with("cible_identite", {Arg::i32(1)}), kind::AnyResult, 200, ctx);
    auto o = run(&QRSTD_bAppelDll32, call);
    ASSERT_TRUE(o.answered);
    EXPECT_FALSE(o.answer);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
