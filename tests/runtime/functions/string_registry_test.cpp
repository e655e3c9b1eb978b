// The text functions in a started instance, called by their codes through the
// runtime-library registry: the engine converts the arguments as the name
// table says, gives its work buffer as the result buffer, and reports the
// errors the handlers raise in the function's name.
#include "../foundation/host.h"

#include "foundation/bytes.h"
#include "language/dynstring.h"
#include "language/errors.h"
#include "language/library_registry.h"
#include "language/value.h"
#include "language/vm.h"
#include "win/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx {
namespace {

struct Value {
    std::uint8_t type;
    std::string bytes; // texts with their end byte
};
Value i16(std::int16_t v) { return {type::I16, std::string(reinterpret_cast<char*>(&v), 2)}; }
Value r8(double v) { return {type::R8, std::string(reinterpret_cast<char*>(&v), 8)}; }
Value text(const std::string& s) { return {type::ZText, s + '\0'}; }

class StringRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        ASSERT_EQ(host.init(), 1u);
        ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
        ASSERT_TRUE(ctx);
    }
    void TearDown() override {
        release();
        if (ctx)
            VM_bRelacheContexte(ctx);
        EXPECT_EQ(host.fin(), 1u);
        win::msgbox::set_responder(nullptr);
    }

    // Calls function `code` as native code does; answers the message id
    // raised (0 when none). A raise leaves the call: no recovery point here.
    std::uint32_t call(std::uint16_t code, const std::vector<Value>& args) {
        release();
        if (ctx->error)
            ctx->error->Reinitialise();
        frame = QRINTERF_pCreeCadre(static_cast<std::uint16_t>(args.size()));
        for (std::size_t i = 0; i < args.size(); ++i) {
            void* p = win::arena::alloc(std::max<std::size_t>(64, args[i].bytes.size()));
            std::memcpy(p, args[i].bytes.data(), args[i].bytes.size());
            storage.push_back(p);
            QRINTERF_bSetParametre(frame, int(i + 1), p, args[i].type, static_cast<std::uint16_t>(args[i].bytes.size()));
        }
        cadre_set_u32(frame, cadre::Context, frame_object_id(ctx));
        try {
            QRINTERF_vAppelleFonction(code, frame);
        } catch (const VmAbandon& a) {
            EXPECT_EQ(a.ctx, ctx);
        }
        return ctx->error ? ctx->error->message_id : 0;
    }
    std::string result_text() {
        EXPECT_EQ(QRINTERF_nTypeParametre(frame, 0), type::DynString);
        char* s = VAL_pChaineDeSlot(QRINTERF_pParametre(frame, 0));
        std::string out(s ? s : "", VAL_nChaineLongueur(s));
        VAL_vChaineLibere(s);
        return out;
    }
    void release() {
        for (void* p : storage)
            win::arena::free(p);
        storage.clear();
        if (frame)
            QRINTERF_vLibereCadre(frame);
        frame = nullptr;
    }

    qxtest::Host host;
    VMCONTEXTE* ctx = nullptr;
    CADREAPPEL* frame = nullptr;
    std::vector<void*> storage;
};

TEST_F(StringRegistry, TextResultsComeBackAsStrings) {
    struct Case {
        std::uint16_t code;
        std::vector<Value> args;
        std::string expected;
    } cases[] = {
        {0x0101, {text("\xe9t\xe9 \xe1")}, "ETE \xe1"},                      // Majuscule
        {0x0104, {i16(5), i16(3)}, "5  "},                                 // Complete: any value as text
        {0x010B, {text("abcdef"), r8(2.9), i16(-1)}, "bcdef"},             // Milieu: numbers as integers
        {0x010F, {r8(3.14159), text("%5.2f")}, " 3.14"},                   // VersChaine
        {0x010F, {i16(-7)}, "-7"},
        {0x0111, {text("a;b"), i16(2), text(";")}, "b"},                   // ExtraitChaine
        {0x0192, {i16(12345), text("8ds")}, "  12.345"},                   // NumeriqueVersChaine
        {0x0193, {text("a-b-c"), text("-"), text("+")}, "a+b+c"},          // Remplace
    };
    for (const Case& c : cases) {
        ASSERT_EQ(call(c.code, c.args), 0u) << std::hex << c.code;
        EXPECT_EQ(result_text(), c.expected) << std::hex << c.code;
    }
}

TEST_F(StringRegistry, NumbersAndLongTexts) {
    ASSERT_EQ(call(0x010C, {text("abcabc"), text("c"), i16(4)}), 0u); // Position
    EXPECT_EQ(QRINTERF_nTypeParametre(frame, 0), type::I16);
    EXPECT_EQ(bytes::get_i16(QRINTERF_pParametre(frame, 0)), 6);
    ASSERT_EQ(call(0x0107, {text(" 12.5abc")}), 0u); // Val
    EXPECT_EQ(QRINTERF_nTypeParametre(frame, 0), type::R8);
    EXPECT_EQ(bytes::get_f64(QRINTERF_pParametre(frame, 0)), 12.5);
    // The work buffer holds results far longer than a frame's own 50 bytes.
    ASSERT_EQ(call(0x010D, {text("ab"), i16(3000)}), 0u); // Repete
    const std::string long_text = result_text();
    EXPECT_EQ(long_text.size(), 6000u);
    EXPECT_EQ(long_text.substr(5996), "abab");
}

TEST_F(StringRegistry, ErrorsNameTheFunction) {
    EXPECT_EQ(call(0x0108, {i16(256)}), 223u); // Caract
    EXPECT_EQ(ctx->error->during, "Caract/Charact");
    EXPECT_EQ(call(0x010D, {text("ab"), i16(32767)}), 193u); // Repete: beyond the work buffer
    EXPECT_EQ(ctx->error->during, "R\xe9p\xe8te/RepeatString");
    EXPECT_EQ(call(0x0192, {i16(1), text("5q")}), 104u); // NumeriqueVersChaine
    EXPECT_EQ(ctx->error->during, "Num\xe9riqueVersCha\xeene/NumToString");
    EXPECT_EQ(call(0x010F, {i16(1), text("%s")}), 104u); // VersChaine
}

} // namespace
} // namespace qx
