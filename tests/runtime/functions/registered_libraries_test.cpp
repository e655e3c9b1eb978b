// The three built-in libraries in a started instance: their names resolve to
// their codes in both languages, and calls reach their handlers through the
// registry.
#include "registry_kit.h"

namespace qx {
namespace {

using test::RegistryTest;

// Looks names up in the table of the started instance, so these tests cover the registration of
// the rows and not just the rows themselves.
class RegisteredLibraries : public RegistryTest {
protected:
    struct Found {
        int kind;
        std::uint16_t code;
        bool english;
    };
    // The fields start at zero, so an unknown name does not show values from an earlier search.
    // The language flag is turned from a BOOL into a bool for the comparison.
    Found find(const char* name) {
        Found f{0, 0, false};
        win::BOOL english = win::FALSE;
        f.kind = QRINTERF_nChercheNom(table, name, nullptr, &f.code, &english);
        f.english = english != win::FALSE;
        return f;
    }
};

TEST_F(RegisteredLibraries, NamesResolveToTheirCodesInBothLanguages) {
    using namekind::Constant, namekind::Function, namekind::Variable;
    // A code is the library number in the high byte and the row in the low byte. GetActiveObject
    // is row 148 of library 1, so 0x0194; webCopyUploadFile is row 163 of library 3, so 0x03A3.
    // Kinds number their rows separately: 0x0401 is a function, a constant and a variable, so a
    // code means nothing without its kind. Max is spelled alike in both languages and is reported
    // as French.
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
        // An unknown name has no code or language to compare.
        if (c.kind == namekind::Unknown)
            continue;
        EXPECT_EQ(f.code, c.code) << c.name;
        EXPECT_EQ(f.english, c.english) << c.name;
    }
    DESCRVARIABLE d{};
    ASSERT_TRUE(QRINTERF_nDecritVariable(nullptr, "_DND.SourceWin", &d));
    // The variable's storage must lie in the low arena, where 32-bit slots can refer to it.
    EXPECT_TRUE(win::arena::contains(d.storage));
    EXPECT_EQ(d.size, 261);
    ASSERT_TRUE(QRINTERF_nDecritVariable(nullptr, "SQL.TitleCol", &d));
    EXPECT_EQ(d.count, 300u);
}

TEST_F(RegisteredLibraries, ConversionFunctionsThroughTheRegistry) {
    // The answer depends on the argument's type and not on its value: a 16-bit integer gives 1.
    ASSERT_EQ(call(0x013D, {i16(-4)}), 0u) << message(); // TypeVariable
    EXPECT_EQ(result_type(), type::I16);
    EXPECT_EQ(bytes::get_i16(result()), 1);

    // Integers and a real together use the syntax for reals, so the result is an R8 whichever
    // argument wins.
    ASSERT_EQ(call(0x0139, {i16(1), r8(3.5), i32(2)}), 0u) << message(); // Max
    EXPECT_EQ(result_type(), type::R8);
    EXPECT_EQ(bytes::get_f64(result()), 3.5);
    // Texts select the second syntax, so the result is a text as well.
    ASSERT_EQ(call(0x013A, {text("b"), text("a"), text("c")}), 0u) << message(); // Min of texts
    EXPECT_EQ(result_string(), "a");

    // ConvertT turns the four bytes of the integer into a text, lowest byte first: 0x12345678
    // becomes 78 56 34 12. ConvertL reads them back, so the pair must return the starting value.
    ASSERT_EQ(call(0x013F, {i32(0x12345678)}), 0u) << message(); // ConvertT
    const std::string raw = result_string();
    EXPECT_EQ(raw, std::string("\x78\x56\x34\x12", 4));
    ASSERT_EQ(call(0x0140, {text(raw)}), 0u) << message(); // ConvertL
    EXPECT_EQ(result_type(), type::I32);
    EXPECT_EQ(bytes::get_i32(result()), 0x12345678);

    // The letter \xe9 of the Windows code page is \x82 in the OEM one; the plain t is the same in
    // both.
    ASSERT_EQ(call(0x013C, {text("\xe9t\xe9")}), 0u) << message(); // AnsiVersOem
    EXPECT_EQ(result_string(), "\x82t\x82");
}

TEST_F(RegisteredLibraries, RowsNotBuiltAndRowsThatFail) {
    // The detail gives both names of the row with a slash between them, or a single name when they
    // are equal, as for SQLExec.
    EXPECT_EQ(call(0x011C, {text("a.txt"), text("b.txt")}), msg::NonDisponible); // fCopieFichier
    EXPECT_EQ(ctx->error->detail, "fCopieFichier/fCopyFile");
    EXPECT_EQ(call(0x0301, {text("LISTE1")}), msg::NonDisponible); // ListeAjoute
    EXPECT_EQ(ctx->error->detail, "ListeAjoute/ListAdd");
    EXPECT_EQ(call(0x042F, {text("SELECT 1"), text("R1")}), msg::NonDisponible); // SQLExec
    EXPECT_EQ(ctx->error->detail, "SQLExec");

    // Empties the journal so that entry 0 below is the box of the next call.
    win::msgbox::clear_journal();
    // Row 72 shares its handler with __sOuvre, yet the message must name the row that was called.
    EXPECT_EQ(call(0x0148, {}), 2720u); // __sLit
    EXPECT_EQ(message(), "__sLit/__sRead, syntaxe n\xb0" "1 non trait\xe9" "e");
    ASSERT_FALSE(win::msgbox::journal().empty());
    EXPECT_EQ(win::msgbox::journal()[0].caption, "erreur");
    EXPECT_EQ(call(0x032B, {text("x")}), 2720u); // Fusionne
    EXPECT_EQ(message(), "Fusionne/Merge, syntaxe n\xb0" "1 non trait\xe9" "e");
    // Two arguments match the second syntax of _qq1, which is why the message says 2.
    EXPECT_EQ(call(0x0423, {i16(1), i16(2)}), 2720u); // _qq1
    EXPECT_EQ(message(), "_qq1, syntaxe n\xb0" "2 non trait\xe9" "e");

    // INIEcrit's placeholders must be 0.
    EXPECT_EQ(call(0x0175, {i16(0), i16(0), i16(5)}), 2718u);
    // Old names kept for compiled code take up to four arguments and do nothing.
    EXPECT_EQ(call(0x0401, {i16(1), text("a"), r8(2), i16(3)}), 0u);
    // The row has five syntaxes and none takes a fifth argument, so the call is refused before the
    // handler runs.
    EXPECT_EQ(call(0x0401, {i16(1), i16(1), i16(1), i16(1), i16(1)}), 2714u);
    // No database engine: the analysis does not open.
    ASSERT_EQ(call(0x041F, {text("GESTION.QXD")}), 0u) << message();
    // The call itself succeeds, and the failure to open is told by a 16-bit result of 0.
    EXPECT_EQ(result_type(), type::I16);
    EXPECT_EQ(bytes::get_i16(result()), 0);
}

} // namespace
} // namespace qx
