// The case file of the standard library's text and conversion functions run
// from compiled code: each case becomes a procedure that pushes its
// arguments and calls the function through opcode 148, by the code that its
// French name resolves to and again by its English name's, so that the
// registry chooses the syntax and converts the arguments.
#include "support/case_file.h"
#include "kit.h"

#include "fields/intl_settings.h"
#include "foundation/built_in_libraries.h"
#include "language/registry/library_registry.h"
#include "layer/codepage.h"
#include "win/profile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace qx::test {
namespace {

// Turns each line of a case file into a small assembled procedure that calls one library function,
// runs it and compares the result or error with the one expected. The function's French and
// English names are looked up in the registry table, and the code found by each is called twice.
// The table must be filled before the lookup, and the decimal and thousands separators can change
// between cases through a callback from the case reader. Totals gathered along the way show at the
// end that the file was really covered.
class StringCasesCalled : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        // The table is created before the libraries are entered in it. A failed assertion here
        // keeps the test body from running against an unusable table.
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        ASSERT_TRUE(QRINTERF_bRemplitTable(built_in_libraries()));
        MASQUE_vInitIntl();
    }
    void TearDown() override {
        QRINTERF_vTermineTable();
        VmTest::TearDown();
    }
    // Both separators are written to the profile before the settings are loaded again, so the
    // cases that follow see the new pair together.
    void set_intl(const std::string& decimal, const std::string& thousands) {
        win::WriteProfileStringA("intl", "sDecimal", decimal.c_str());
        win::WriteProfileStringA("intl", "sThousand", thousands.c_str());
        MASQUE_vInitIntl();
    }
};

// A text of the listing syntax holding exactly these bytes.
std::string quoted(const std::string& bytes) {
    std::string q = "\"";
    // The unsigned type matters: a negative char would be widened to int with its sign and print
    // as FFFFFFE9 instead of E9. Quotes and backslashes are escaped too, so that they can't end or
    // alter the text: a"b becomes "a\x22b".
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            q += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the ending zero.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            q += hex;
        }
    }
    return q + "\"";
}

// The procedure of a case: its arguments pushed (a currency through a local
// it is assigned to), the call by code, its result returned.
std::string listing(std::uint16_t code, const std::vector<std::string>& args) {
    // An argument is a type letter, one separator character and the value, so it must have at
    // least two characters. Declarations are gathered apart from the code because they have to
    // come first in the procedure, while arguments are handled in order.
    std::string decl, body;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string value = a.substr(2);
        switch (a[0]) {
        case 'i':
            body += " PUSHI32 " + value + "\n";
            break;
        case 'h':
            body += " PUSHI16 " + value + "\n";
            break;
        case 'r': {
            // The real is passed as its 64 bits, so the procedure receives exactly the double
            // parsed here: 0.5 is written as 0x3FE0000000000000.
            const double d = std::strtod(value.c_str(), nullptr);
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            char text[40];
            std::snprintf(text, sizeof text, " PUSHR8 bits:0x%016llX\n", static_cast<unsigned long long>(bits));
            body += text;
            break;
        }
        case 'm': {
            // The local is named after the argument's position, so two currency arguments of one
            // call, say the first and third, get M0 and M2.
            const std::string m = "M" + std::to_string(i);
            decl += " .local " + m + " cur\n";
            body += " REF " + m + "\n PUSHSTR " + quoted(value) + "\n ASSIGN\n VAL " + m + "\n";
            break;
        }
        default:
            // The escapes of the case file are undone first, then the bytes are written again in
            // the escapes of the listing.
            body += " PUSHSTR " + quoted(unescape(value)) + "\n";
        }
    }
    // The code is split into its high byte, the library, and its low byte, the function within it:
    // 0x0203 would be written 2:3.
    return ".proc P\n" + decl + body + " CALLF " + std::to_string(code >> 8) + ":" + std::to_string(code & 0xFF) +
           ", " + std::to_string(args.size()) + "\n RESULT\n RETVAL\n END\n.end\n";
}

TEST_F(StringCasesCalled, EveryCaseByBothNames) {
    TABLELIB* table = QRINTERF_pGetTable();
    int runs = 0, skipped = 0;
    std::map<std::string, int> per_function;
    std::set<std::string> direct;
    const auto intl = [this](const std::string& decimal, const std::string& thousands) { set_intl(decimal, thousands); };
    const std::string failure = read_cases(std::string(QX_FIXTURES) + "/functions/string_cases.txt", intl,
                                           [&](const CaseLine& c) {
        // The result buffer of calls from code is the instance's work
        // buffer: cases of a smaller capacity are the handlers' own.
        if (c.capacity != 65520) {
            ++skipped;
            return;
        }
        SCOPED_TRACE("line " + std::to_string(c.number) + ": " + c.text);
        // The file's names are UTF-8 while the table is searched with CP1252 bytes, so an accented
        // letter goes from two bytes to one.
        const std::string names = win::utf8_to_cp1252(c.fields[0]);
        const std::size_t slash = names.find('/');
        ASSERT_NE(slash, std::string::npos);
        const std::string french = names.substr(0, slash), english = names.substr(slash + 1);
        // The first two fields are the names and the syntax and the last is the expected result;
        // the arguments lie between, so a line needs at least three fields.
        const std::vector<std::string> args(c.fields.begin() + 2, c.fields.end() - 1);
        const std::string& expected = c.fields.back();
        const std::string value = expected.substr(2);

        std::uint16_t french_code = 0, english_code = 0;
        // Starts as true so that the check after the French lookup shows the lookup did write
        // false.
        win::BOOL is_english = win::TRUE;
        ASSERT_EQ(QRINTERF_nChercheNom(table, french.c_str(), nullptr, &french_code, &is_english), namekind::Function);
        EXPECT_FALSE(is_english);
        ASSERT_EQ(QRINTERF_nChercheNom(table, english.c_str(), nullptr, &english_code, &is_english), namekind::Function);
        // A function with the same name in both languages is reported as French.
        EXPECT_EQ(is_english, french != english);
        EXPECT_EQ(french_code, english_code);
        EXPECT_EQ(french_code >> 8, libnum::Standard);

        for (const std::uint16_t code : {french_code, english_code}) {
            store.clear();
            store.add(listing(code, args));
            // The second run of the instruction takes what its site kept (a
            // function of texts, integers and reals its direct form): the
            // same result.
            for (int turn = 0; turn < 2; ++turn) {
                SCOPED_TRACE(turn);
                const RunResult r = run("P");
                ++runs;
                switch (expected[0]) {
                case 'e':
                    EXPECT_EQ(r.error_id, std::stoul(value)) << r.error_text;
                    break;
                case 't':
                    // A failed assertion leaves only this case's function: the reader can go on to
                    // the next line, but the case isn't counted in per_function.
                    ASSERT_EQ(r.error_id, 0u) << r.error_text;
                    EXPECT_EQ(r.result.type_word(), type::DynString);
                    EXPECT_EQ(r.text, unescape(value));
                    break;
                case 'i':
                    ASSERT_EQ(r.error_id, 0u) << r.error_text;
                    // Either integer width is accepted, as the case file gives only the value.
                    ASSERT_TRUE(r.result.type_word() == type::I16 || r.result.type_word() == type::I32)
                        << r.result.type_word();
                    EXPECT_EQ(r.result.type_word() == type::I16 ? r.result.i16() : r.result.i32(), std::stoll(value));
                    break;
                case 'r':
                    ASSERT_EQ(r.error_id, 0u) << r.error_text;
                    EXPECT_EQ(r.result.type_word(), type::R8);
                    EXPECT_EQ(r.result.f64(), std::strtod(value.c_str(), nullptr));
                    break;
                default:
                    ADD_FAILURE() << "bad expected result " << expected;
                }
            }
            // The procedure holds a single library call, so its first site is the one just run;
            // its direct form, if any, is noted under the French name and the syntax.
            const CodeBlock* b = store.find("P");
            if (b && !b->builtin_sites.empty() && b->builtin_sites[0].choice.direct)
                direct.insert(french + "/" + c.fields[1]);
        }
        ++per_function[c.fields[0]];
    });
    EXPECT_EQ(failure, "");
    // Each completed case adds four runs, two codes by two turns, so this asks for more than 100
    // cases.
    EXPECT_GT(runs, 400);
    EXPECT_LT(skipped, 20) << "only the few cases of a small capacity are left to the handlers' test";
    EXPECT_GE(per_function.size(), 18u) << "every text and conversion function of the file ran";
    // The whole set is compared, so a syntax that loses its direct form fails the test, and so
    // does one that gains it without being listed.
    EXPECT_EQ(direct, (std::set<std::string>{"Asc/0", "Caract/0", "Complete/0", "Droite/0", "Droite/1",
                                             "ExtraitCha\xeene/0", "ExtraitCha\xeene/1", "Gauche/0", "Gauche/1",
                                             "Inverse/0", "Majuscule/0", "Milieu/0", "Milieu/1", "Milieu/2",
                                             "Minuscule/0", "Num\xe9riqueVersCha\xeene/0",
                                             "Num\xe9riqueVersCha\xeene/1", "Position/0", "Position/1",
                                             "Remplace/0", "R\xe9p\xe8te/0", "SansEspace/0", "Taille/0", "Val/0",
                                             "VersCha\xeene/0", "VersCha\xeene/1"}))
        << "the syntaxes of texts, integers and reals ran in their direct form";
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

} // namespace
} // namespace qx::test
