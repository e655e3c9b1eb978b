// The three built-in libraries in a started instance: their names resolve to
// their codes in both languages, and calls reach their handlers through the
// registry.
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

class RegisteredLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        win::msgbox::clear_journal();
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        ASSERT_EQ(host.init(), 1u);
        table = QRINTERF_pGetTable();
        ASSERT_TRUE(table);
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

    struct Found {
        int kind;
        std::uint16_t code;
        bool english;
    };
    Found find(const char* name) {
        Found f{0, 0, false};
        win::BOOL english = win::FALSE;
        f.kind = QRINTERF_nChercheNom(table, name, nullptr, &f.code, &english);
        f.english = english != win::FALSE;
        return f;
    }

    struct Arg {
        std::uint8_t type;
        std::string bytes; // texts with their end byte
    };
    static Arg i16(std::int16_t v) { return {type::I16, std::string(reinterpret_cast<char*>(&v), 2)}; }
    static Arg i32(std::int32_t v) { return {type::I32, std::string(reinterpret_cast<char*>(&v), 4)}; }
    static Arg r8(double v) { return {type::R8, std::string(reinterpret_cast<char*>(&v), 8)}; }
    static Arg text(const std::string& s) { return {type::ZText, s + '\0'}; }

    // Calls function `code`; answers the message id raised (0 when none).
    std::uint32_t call(std::uint16_t code, const std::vector<Arg>& args) {
        release();
        if (ctx->error)
            ctx->error->Reinitialise();
        frame = QRINTERF_pCreeCadre(static_cast<std::uint16_t>(args.size()));
        for (std::size_t i = 0; i < args.size(); ++i) {
            void* p = win::arena::alloc(std::max<std::size_t>(64, args[i].bytes.size()));
            std::memcpy(p, args[i].bytes.data(), args[i].bytes.size());
            storage.push_back(p);
            QRINTERF_bSetParametre(frame, static_cast<int>(i + 1), p, args[i].type,
                                   static_cast<std::uint16_t>(args[i].bytes.size()));
        }
        cadre_set_u32(frame, cadre::Context, frame_object_id(ctx));
        QRINTERF_vAppelleFonction(code, frame);
        return ctx->error ? ctx->error->message_id : 0;
    }
    std::string message() { return ctx->error ? ctx->error->pszMessage() : std::string(); }
    std::uint8_t result_type() { return QRINTERF_nTypeParametre(frame, 0); }
    const void* result() { return QRINTERF_pParametre(frame, 0); }
    std::string result_string() {
        EXPECT_EQ(result_type(), type::DynString);
        char* s = VAL_pChaineDeSlot(result());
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
    TABLELIB* table = nullptr;
    VMCONTEXTE* ctx = nullptr;
    CADREAPPEL* frame = nullptr;
    std::vector<void*> storage;
};

TEST_F(RegisteredLibraries, NamesResolveToTheirCodesInBothLanguages) {
    using namekind::Constant, namekind::Function, namekind::Variable;
    struct Case {
        const char* name;
        int kind;
        std::uint16_t code;
        bool english;
    } cases[] = {
        {"Majuscule", Function, 0x0101, false},
        {"upper", Function, 0x0101, true},
        {"REPETE", Function, 0x010D, false}, // Répète, folded
        {"fCopyFile", Function, 0x011C, true},
        {"Max", Function, 0x0139, false},
        {"DataType", Function, 0x013D, true},
        {"GetActiveObject", Function, 0x0194, true},
        {"ListeAjoute", Function, 0x0301, false},
        {"Merge", Function, 0x032B, true},
        {"webCopyUploadFile", Function, 0x03A3, true},
        {"OLDqeConnect", Function, 0x0401, false},
        {"HOpenAnalysis", Function, 0x041F, true},
        {"SQLReqExiste", Function, 0x044A, false},
        {"FOBinaire", Constant, 0x010E, false},
        {"iDarkYellow", Constant, 0x0128, true},
        {"sqlDebut", Constant, 0x0401, false},
        {"sqlRollBack", Constant, 0x0403, true},
        {"_DDE.Event", Variable, 0x0101, true},
        {"_DND.SourisPosV", Variable, 0x010D, false},
        {"AcceptEndSession", Variable, 0x0309, true},
        {"SQL.Erreur", Variable, 0x0401, false},
        {"SQL.Retrieving", Variable, 0x040C, true},
        {"NoSuchName", namekind::Unknown, 0, false},
    };
    for (const auto& c : cases) {
        const Found f = find(c.name);
        EXPECT_EQ(f.kind, c.kind) << c.name;
        if (c.kind == namekind::Unknown)
            continue;
        EXPECT_EQ(f.code, c.code) << c.name;
        EXPECT_EQ(f.english, c.english) << c.name;
    }
    DESCRVARIABLE d{};
    ASSERT_TRUE(QRINTERF_nDecritVariable(nullptr, "_DND.SourceWin", &d));
    EXPECT_TRUE(win::arena::contains(d.storage));
    EXPECT_EQ(d.size, 261);
    ASSERT_TRUE(QRINTERF_nDecritVariable(nullptr, "SQL.TitleCol", &d));
    EXPECT_EQ(d.count, 300u);
}

TEST_F(RegisteredLibraries, ConversionFunctionsThroughTheRegistry) {
    ASSERT_EQ(call(0x013D, {i16(-4)}), 0u) << message(); // TypeVariable
    EXPECT_EQ(result_type(), type::I16);
    EXPECT_EQ(bytes::get_i16(result()), 1);

    ASSERT_EQ(call(0x0139, {i16(1), r8(3.5), i32(2)}), 0u) << message(); // Max
    EXPECT_EQ(result_type(), type::R8);
    EXPECT_EQ(bytes::get_f64(result()), 3.5);
    ASSERT_EQ(call(0x013A, {text("b"), text("a"), text("c")}), 0u) << message(); // Min of texts
    EXPECT_EQ(result_string(), "a");

    ASSERT_EQ(call(0x013F, {i32(0x12345678)}), 0u) << message(); // ConvertT
    const std::string raw = result_string();
    EXPECT_EQ(raw, std::string("\x78\x56\x34\x12", 4));
    ASSERT_EQ(call(0x0140, {text(raw)}), 0u) << message(); // ConvertL
    EXPECT_EQ(result_type(), type::I32);
    EXPECT_EQ(bytes::get_i32(result()), 0x12345678);

    ASSERT_EQ(call(0x013C, {text("\xe9t\xe9")}), 0u) << message(); // AnsiVersOem
    EXPECT_EQ(result_string(), "\x82t\x82");
}

TEST_F(RegisteredLibraries, RowsNotBuiltAndRowsThatFail) {
    EXPECT_EQ(call(0x011C, {text("a.txt"), text("b.txt")}), msg::NonDisponible); // fCopieFichier
    EXPECT_EQ(ctx->error->detail, "fCopieFichier/fCopyFile");
    EXPECT_EQ(call(0x0301, {text("LISTE1")}), msg::NonDisponible); // ListeAjoute
    EXPECT_EQ(ctx->error->detail, "ListeAjoute/ListAdd");
    EXPECT_EQ(call(0x042F, {text("SELECT 1"), text("R1")}), msg::NonDisponible); // SQLExec
    EXPECT_EQ(ctx->error->detail, "SQLExec");

    win::msgbox::clear_journal();
    EXPECT_EQ(call(0x0148, {}), 2720u); // __sLit
    EXPECT_EQ(message(), "__sLit/__sRead, syntaxe n\xb0" "1 non trait\xe9" "e");
    ASSERT_FALSE(win::msgbox::journal().empty());
    EXPECT_EQ(win::msgbox::journal()[0].caption, "erreur");
    EXPECT_EQ(call(0x032B, {text("x")}), 2720u); // Fusionne
    EXPECT_EQ(message(), "Fusionne/Merge, syntaxe n\xb0" "1 non trait\xe9" "e");
    EXPECT_EQ(call(0x0423, {i16(1), i16(2)}), 2720u); // _qq1
    EXPECT_EQ(message(), "_qq1, syntaxe n\xb0" "2 non trait\xe9" "e");

    // INIEcrit's placeholders must be 0.
    EXPECT_EQ(call(0x0175, {i16(0), i16(0), i16(5)}), 2718u);
    // Old names kept for compiled code take up to four arguments and do nothing.
    EXPECT_EQ(call(0x0401, {i16(1), text("a"), r8(2), i16(3)}), 0u);
    EXPECT_EQ(call(0x0401, {i16(1), i16(1), i16(1), i16(1), i16(1)}), 2714u);
    // No database engine: the analysis does not open.
    ASSERT_EQ(call(0x041F, {text("GESTION.QXD")}), 0u) << message();
    EXPECT_EQ(result_type(), type::I16);
    EXPECT_EQ(bytes::get_i16(result()), 0);
}

} // namespace
} // namespace qx
