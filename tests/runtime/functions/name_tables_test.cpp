// The name tables of the three built-in libraries as data: row counts, names
// that the registry would refuse, syntaxes that it would refuse, and rows
// checked by position (a function's code is its row's place).
#include "data/sql_library.h"
#include "foundation/text_utils.h"
#include "functions/builtin_names.h"
#include "functions/conversion_functions.h"
#include "functions/pending.h"
#include "functions/standard_library.h"
#include "functions/string_functions.h"
#include "functions/window_library.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qx {
namespace {

const std::span<const BuiltinLibrary> kLibraries = builtin_libraries();

// Folds a copy, because the fold writes in place and the tables hand out constant strings. A null
// name becomes an empty one.
std::string folded(const char* name) {
    std::string s = name ? name : "";
    UTIL_vMajusculeSansAccent(s.data());
    return s;
}

// The names a kind of table enters into the registry's index: the folded
// French name and, when it differs, the folded English name.
void add_names(std::map<std::string, std::string>& seen, const char* label, int row, const char* fr,
               const char* en) {
    // ASSERT leaves only this helper, so a row without a name is reported and the caller goes on
    // with the next row.
    ASSERT_TRUE(fr && *fr) << label << " row " << row;
    ASSERT_TRUE(en && *en) << label << " row " << row;
    std::vector<std::string> names{folded(fr)};
    // A row whose two names fold to the same text, such as Max and Max, enters it once. Entering
    // it twice would report the row as a clash with itself.
    if (folded(en) != names[0])
        names.push_back(folded(en));
    for (const auto& n : names) {
        const std::string where = std::string(label) + " row " + std::to_string(row);
        // emplace keeps the entry already there, so on a clash it->second still names the row that
        // took the name earlier.
        auto [it, inserted] = seen.emplace(n, where);
        EXPECT_TRUE(inserted) << "name " << n << " of " << where << " already used by " << it->second;
    }
}

TEST(NameTables, RowCounts) {
    // A row's place is its code, so a row added or dropped in the middle shifts the codes of those
    // after it. The counts catch a change of length; the position tests further down catch an
    // exchange of rows.
    EXPECT_EQ(kQrstdTables.function_count, 148);
    EXPECT_EQ(kQrstdTables.constant_count, 96);
    EXPECT_EQ(kQrstdTables.variable_count, 13);
    EXPECT_EQ(kQrbib3Tables.function_count, 163);
    EXPECT_EQ(kQrbib3Tables.constant_count, 0); // the 105 constant rows are not described yet
    EXPECT_EQ(kQrbib3Tables.variable_count, 9);
    EXPECT_EQ(kSqlTables.function_count, 74);
    EXPECT_EQ(kSqlTables.constant_count, 3);
    EXPECT_EQ(kSqlTables.variable_count, 12);
    // The SQL library also gives out its table through functions, which must agree with the table
    // record.
    EXPECT_EQ(SQL_nGetNbFonctions(), 74);
    EXPECT_EQ(SQL_pGetTableConstantes(), kSqlConstantes);
}

TEST(NameTables, NoNameRepeatsWithinAKindAcrossTheLibraries) {
    // One map per kind, declared outside the library loop: a function and a constant may share a
    // name, but two functions may not, even in different libraries.
    std::map<std::string, std::string> functions, constants, variables;
    for (const auto& lib : kLibraries) {
        const LibraryTables& t = *lib.tables;
        // Rows are passed as i + 1, so messages number them from 1 as the codes do.
        for (int i = 0; i < t.function_count; ++i)
            add_names(functions, lib.name, i + 1, t.functions[i].french, t.functions[i].english);
        for (int i = 0; i < t.constant_count; ++i)
            add_names(constants, lib.name, i + 1, t.constants[i].french, t.constants[i].english);
        for (int i = 0; i < t.variable_count; ++i)
            add_names(variables, lib.name, i + 1, t.variables[i].french, t.variables[i].english);
    }
}

// Two syntaxes are the same when they describe equally many parameters with equal types. Result
// type, rules and the bit of count above the low seven are left out, so syntaxes that differ only
// there count as ambiguous.
bool identical(const SYNTAXE& a, const SYNTAXE& b) {
    // The low seven bits hold the number of described parameters; the flag for further arguments
    // is masked off.
    const int n = a.count & 0x7F;
    if (n != (b.count & 0x7F))
        return false;
    for (int k = 0; k < n; ++k)
        if ((a.params[k].type & 0xFF) != (b.params[k].type & 0xFF))
            return false;
    return true;
}

TEST(NameTables, EverySyntaxIsWellFormedAndNoneIsAmbiguous) {
    for (const auto& lib : kLibraries) {
        const LibraryTables& t = *lib.tables;
        for (int i = 0; i < t.function_count; ++i) {
            const ENTREENOMS& r = t.functions[i];
            const std::string where = std::string(lib.name) + " " + r.french;
            EXPECT_TRUE(r.handler) << where;
            // ASSERT ends the whole test here, since a row without a syntax has nothing for the
            // loops below to examine.
            ASSERT_GE(r.syntax_count, 1) << where;
            for (int s = 0; s < r.syntax_count; ++s) {
                const SYNTAXE& x = r.syntaxes[s];
                const int n = x.count & 0x7F;
                EXPECT_LE(n, kMaxParameters) << where;
                // 12 is the highest result code allowed; ObjetActif uses it for an object.
                EXPECT_LE(x.result, 12) << where;
                // Runs over all the parameter slots and not just the n in use, so that leftovers
                // behind the last parameter are found: an unused slot must have type 0 and no
                // rule.
                for (int k = 0; k < kMaxParameters; ++k) {
                    if (k < n) {
                        EXPECT_LT(x.params[k].type, ptype::FirstExtension) << where << " syntax " << s + 1;
                    } else {
                        EXPECT_TRUE(x.params[k].type == 0 && !x.params[k].rule) << where;
                    }
                }
                // Compares with earlier syntaxes only, so each pair is seen once: three syntaxes
                // give 1-2, 1-3 and 2-3.
                for (int m = 0; m < s; ++m)
                    EXPECT_FALSE(identical(r.syntaxes[m], x)) << where << ": syntaxes " << m + 1 << " and " << s + 1;
            }
        }
    }
}

// One expected row. The number counts from 1, like the low part of a function's code.
struct Row {
    int number;
    const char* french;
    const char* english;
    LibraryHandler handler; // null: not checked
    int syntaxes;
};

// Checks chosen rows against a table. Names are compared byte for byte, so case and code page
// accents count, and a row that moved shows up as a wrong name at its number.
void expect_rows(const LibraryTables& t, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        // Guards the index below. ASSERT leaves the helper, so the remaining rows of the list are
        // not checked after a number that is too large.
        ASSERT_LE(row.number, t.function_count);
        const ENTREENOMS& r = t.functions[row.number - 1];
        EXPECT_STREQ(r.french, row.french) << row.number;
        EXPECT_STREQ(r.english, row.english) << row.number;
        // A null handler in the list skips this check only; names and the number of syntaxes are
        // still compared.
        if (row.handler) {
            EXPECT_EQ(r.handler, row.handler) << row.french;
        }
        EXPECT_EQ(r.syntax_count, row.syntaxes) << row.french;
    }
}

TEST(NameTables, StandardRowsByPosition) {
    // Rows 69, 72 and 75 expect the same handler, so one handler may stand behind several names.
    // The rows near the end, up to 148, prove that nothing before them has shifted.
    expect_rows(kQrstdTables, {
                                  {1, "Majuscule", "Upper", QRSTD_Majuscule, 1},
                                  {13, "R\xe9p\xe8te", "RepeatString", QRSTD_Repete, 1},
                                  {17, "ExtraitCha\xeene", "ExtractString", QRSTD_ExtraitChaine, 2},
                                  {18, "DDEServeur", "DDEServer", QRSTD_bNonDisponible, 2},
                                  {28, "fCopieFichier", "fCopyFile", nullptr, 4},
                                  {32, "fEcrit", "fWrite", nullptr, 6},
                                  {57, "Max", "Max", QRSTD_Max, 2},
                                  {58, "Min", "Min", QRSTD_Min, 2},
                                  {59, "OemVersAnsi", "OemToAnsi", QRSTD_OemVersAnsi, 1},
                                  {61, "TypeVariable", "DataType", QRSTD_TypeVariable, 1},
                                  {65, "ConvertN", "ConvertN", QRSTD_ConvertN, 1},
                                  {69, "__sOuvre", "__sOpen", QRSTD___sOuvre, 1},
                                  {72, "__sLit", "__sRead", QRSTD___sOuvre, 1},
                                  {75, "__sDansFileSortie", "__sInExitQueue", QRSTD___sOuvre, 1},
                                  {76, "dFond", "dBackground", nullptr, 3},
                                  {117, "INIEcrit", "INIWrite", nullptr, 8},
                                  {118, "ChargeQXL", "LoadQXL", nullptr, 1},
                                  {146, "Num\xe9riqueVersCha\xeene", "NumToString", QRSTD_NumeriqueVersChaine, 2},
                                  {147, "Remplace", "Replace", QRSTD_Remplace, 1},
                                  {148, "ObjetActif", "GetActiveObject", nullptr, 1},
                              });
    // Syntaxes as the handlers read them.
    const ENTREENOMS& max = kQrstdTables.functions[56];
    // Index 56 is row 57, Max. It describes one parameter and sets the flag for more, which lets a
    // call pass several values. The first syntax compares reals and the second texts, each with a
    // result of its own kind.
    EXPECT_EQ(max.syntaxes[0].count, kMoreArguments | 1);
    EXPECT_EQ(max.syntaxes[0].params[0].type, ptype::Real);
    EXPECT_EQ(max.syntaxes[0].result, kind::Real);
    EXPECT_EQ(max.syntaxes[1].params[0].type, ptype::Text);
    EXPECT_EQ(max.syntaxes[1].result, kind::Text);
    // Index 3 is row 4: a text parameter followed by a number.
    const ENTREENOMS& complete = kQrstdTables.functions[3];
    EXPECT_EQ(complete.syntaxes[0].params[0].type, ptype::AnyText);
    EXPECT_EQ(complete.syntaxes[0].params[1].type, ptype::Number);
    EXPECT_EQ(kQrstdTables.functions[147].syntaxes[0].result, 12); // an object
    // The placeholders of INIEcrit (section, x, x, file) must be 0.
    const SYNTAXE& ini = kQrstdTables.functions[116].syntaxes[1];
    // This is the second syntax of row 117. The exact count also shows that the flag for more
    // arguments is not set.
    ASSERT_EQ(ini.count, 4);
    EXPECT_FALSE(ini.params[0].rule);
    // Parameters 2 and 3 are the placeholders. ASSERT on the rule comes first because the next two
    // lines read through it.
    for (int k : {1, 2}) {
        ASSERT_TRUE(ini.params[k].rule);
        EXPECT_EQ(ini.params[k].rule->kind, rule::Equal);
        EXPECT_EQ(ini.params[k].rule->minimum.integer, 0);
    }
    EXPECT_FALSE(ini.params[3].rule);
    for (int i = 0; i < kQrstdTables.function_count; ++i)
        EXPECT_EQ(kQrstdTables.functions[i].init_library, 0) << i;
}

TEST(NameTables, StandardConstants) {
    // The type decides how value is read. -32768 is the 16-bit pattern 0x8000 taken as signed. The
    // colours are red, green and blue bytes from the lowest up: 16711680 is 0xFF0000, blue alone,
    // and 32896 is 0x8080, red and green at half strength.
    struct Case {
        int row;
        const char* french;
        const char* english;
        std::uint8_t type;
        std::int32_t value;
    } cases[] = {
        {1, "Vrai", "True", 3, 1},
        {14, "FOBinaire", "FOBinary", 3, -32768},
        {27, "iBlanc", "iWhite", 5, 16777215},
        {33, "iBleuClair", "iLightBlue", 5, 16711680},
        {40, "iJauneFonc\xe9", "iDarkYellow", 5, 32896},
        {46, "iTransparent", "iInvisible", 3, -1},
        {54, "iCouleurDefaut", "iDefaultColor", 5, -3},
        {75, "OLEIgnore", "OLEIgnore", 23, 0},
        {91, "CF_LOCALE", "CF_LOCALE", 3, 16},
        {96, "fdNbCluster", "fdNbCluster", 3, 4},
    };
    for (const auto& c : cases) {
        const CONSTANTE& k = kQrstdTables.constants[c.row - 1];
        EXPECT_STREQ(k.french, c.french) << c.row;
        EXPECT_STREQ(k.english, c.english) << c.row;
        EXPECT_EQ(k.type, c.type) << c.french;
        EXPECT_EQ(k.value, c.value) << c.french;
    }
    // Text constants have type 12 and are reached through address, not value. Indexes 5 and 6,
    // rows 6 and 7, hold the same two characters.
    const CONSTANTE& rc = kQrstdTables.constants[5];
    const CONSTANTE& crlf = kQrstdTables.constants[6];
    EXPECT_EQ(rc.type, 12);
    EXPECT_STREQ(static_cast<const char*>(rc.address), "\r\n");
    EXPECT_STREQ(static_cast<const char*>(crlf.address), "\r\n");
    EXPECT_STREQ(static_cast<const char*>(kQrstdTables.constants[21].address), "\x04"); // EOT
    const CONSTANTE& pi = kQrstdTables.constants[46];
    EXPECT_STREQ(pi.french, "ValPI");
    // The type must be confirmed before address is read as a double, hence ASSERT and not EXPECT.
    ASSERT_EQ(pi.type, 9);
    // An exact comparison is right here: the table must hold the very double that this literal
    // gives, with no rounding on the way.
    EXPECT_EQ(*static_cast<const double*>(pi.address), 3.141592653589793);
}

TEST(NameTables, WindowRowsByPosition) {
    // Rows 12, 43 and 122 share the handler without effect. They keep their place in the table,
    // because removing one would change the code of each later function.
    expect_rows(kQrbib3Tables, {
                                   {1, "ListeAjoute", "ListAdd", QRBIB3_bNonDisponible, 2},
                                   {12, "xxListeColonne", "xxListColumn", QRBIB3_bSansEffet, 1},
                                   {35, "Ouvre", "Open", nullptr, 1},
                                   {38, "Ferme", "Close", nullptr, 2},
                                   {43, "Fusionne", "Merge", QRBIB3_bSansEffet, 1},
                                   {46, "FenTaille", "WinSize", nullptr, 6},
                                   {69, "Message", "Message", nullptr, 2},
                                   {72, "OuiNon", "YesNo", nullptr, 2},
                                   {89, "Son", "Sound", nullptr, 4},
                                   {104, "InfoObjet", "ObjectInfo", nullptr, 8},
                                   {110, "iImprimeEtat", "iPrintReport", nullptr, 1},
                                   {117, "Ev\xe9nement", "Event", nullptr, 4},
                                   {119, "DnDEv\xe9nement", "DnDEvent", nullptr, 1},
                                   {122, "PDI1", "PDI1", QRBIB3_bSansEffet, 1},
                                   {127, "ArbreAjoute", "TreeAdd", nullptr, 7},
                                   {140, "ArbreModifie", "TreeModify", nullptr, 10},
                                   {147, "ChampAlias", "FieldAlias", nullptr, 3},
                                   {154, "EnModeWeb", "InWebMode", nullptr, 1},
                                   {163, "webCopieFichierUpload", "webCopyUploadFile", nullptr, 1},
                               });
    // Index 109 is row 110, iImprimeEtat, the one function of this table that names a library to
    // initialise; the others must hold 0.
    for (int i = 0; i < kQrbib3Tables.function_count; ++i)
        EXPECT_EQ(kQrbib3Tables.functions[i].init_library, i == 109 ? 9 : 0) << i;
    const ENTREENOMS& ouvre = kQrbib3Tables.functions[34];
    // Row 35, Ouvre, describes one parameter and accepts more, as Max does in the standard table.
    EXPECT_EQ(ouvre.syntaxes[0].count, kMoreArguments | 1);
    EXPECT_EQ(ouvre.syntaxes[0].result, 10);
    EXPECT_EQ(kQrbib3Tables.functions[95].syntaxes[0].result, kind::Handle); // Handle()
}

TEST(NameTables, SqlRowsByPosition) {
    // The handlers shared by rows 1, 46 and 66, and by rows 35 and 45, serve names that stay only
    // to hold their codes. SQlPrevious in row 55 is spelled as the table has it, and the
    // comparison minds case.
    expect_rows(kSqlTables, {
                                {1, "OLDqeConnect", "OLDqeConnect", SQL_bNonSupporte, 5},
                                {12, "odConnect", "odConnect", nullptr, 5},
                                {31, "HOuvreAnalyse", "HOpenAnalysis", HOuvreAnalyse, 4},
                                {35, "_qq1", "_qq1", SQL_bRecompiler, 2},
                                {45, "_qq8", "_qq8", SQL_bRecompiler, 2},
                                {46, "HColChar", "HColChar", SQL_bNonSupporte, 5},
                                {47, "SQLExec", "SQLExec", nullptr, 1},
                                {49, "SQLConnecte", "SQLConnect", nullptr, 5},
                                {55, "SQLPrecedent", "SQlPrevious", nullptr, 2},
                                {66, "qeNumCols", "qeNumCols", SQL_bNonSupporte, 5},
                                {70, "SQLLitMemo", "SQLGetMemo", nullptr, 1},
                                {74, "SQLReqExiste", "SQLReqExists", nullptr, 1},
                            });
    // Index 69 is row 70, SQLLitMemo.
    EXPECT_EQ(kSqlTables.functions[69].syntaxes[0].result, kind::Value); // a memo block
    // Index 12 is row 13, the function after odConnect.
    EXPECT_EQ(kSqlTables.functions[12].syntaxes[0].params[0].type, ptype::Long);
    // The literal is split after \xe9 because b is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    const char* names[3][2] = {{"sqlD\xe9" "but", "sqlStart"}, {"sqlFin", "sqlCommit"}, {"sqlAnnule", "sqlRollBack"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(kSqlConstantes[i].french, names[i][0]);
        EXPECT_STREQ(kSqlConstantes[i].english, names[i][1]);
        EXPECT_EQ(kSqlConstantes[i].type, 3);
        // The values run 1, 2, 3 in row order, so exchanging two rows would change what a program
        // passes.
        EXPECT_EQ(kSqlConstantes[i].value, i + 1);
    }
    EXPECT_STREQ(kSqlVariables[0].french, "SQL.Erreur");
    // The sixth variable is an array, and count gives its 300 elements.
    EXPECT_EQ(kSqlVariables[5].d.count, 300u);
}

} // namespace
} // namespace qx
