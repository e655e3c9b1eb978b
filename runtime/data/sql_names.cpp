// The name tables of the SQL library: functions with their syntaxes,
// constants and predefined variables. A function's code is its row's place
// (library 4 x 256 + row + 1), so rows keep their order for ever.

#include "data/pending.h"
#include "data/sql_library.h"
#include "functions/name_tables.h"

#include <iterator>

namespace qx {

namespace {
using namespace names;
} // namespace

// Syntax lists that several rows share, named after the first row that has
// them.
#define QX_ROW1_ANY_UP_TO_4 \
    syn(rVoid), syn(rVoid, A), syn(rVoid, A, A), syn(rVoid, A, A, A), syn(rVoid, A, A, A, A)
// Shared by row 12, odConnect, and row 49, SQLConnecte, so an edit here changes both. The fourth
// argument may be a T or an I, and a fifth, a T, may follow either one.
#define QX_ROW12_CONNECT                                                                           \
    syn(rLong, T, T, T), syn(rLong, T, T, T, T), syn(rLong, T, T, T, I), syn(rLong, T, T, T, T, T), \
        syn(rLong, T, T, T, I, T)
// Shared by rows 22 and 63. Row 61, SQLListeSource, spells out the same three syntaxes itself, so
// a change made here does not reach it.
#define QX_ROW22_SOURCES syn(rText), syn(rText, A), syn(rText, A, T)
// Shared by rows 23 and 62. Arguments can be left out from the right only: the second N needs the
// first, and the first needs the L.
#define QX_ROW23_TABLES syn(rText), syn(rText, L), syn(rText, L, N), syn(rText, L, N, N)
// Shared by rows 24 and 64. Unlike the list of row 23 it has no empty form: L and T are in each
// syntax and just the two N may be left out.
#define QX_ROW24_COLUMNS syn(rText, L, T), syn(rText, L, T, N), syn(rText, L, T, N, N)
// Shared by the eight _qq rows (35, 38, 39 and 41 to 45), which also share the handler
// SQL_bRecompiler. The macros of this group are undefined right after the table, so code below
// cannot use them.
#define QX_ROW35_QQ syn(rBool), more(rBool, A)

// The numbers in the margin count from 1, so a code is 1024 plus that number: HOuvreAnalyse, row
// 31, has code 1055 and the last row, 74, has 1098. Inserting, removing or sorting rows would
// shift the codes after that place, and code already compiled would call other functions. A new
// function therefore goes at the end, and a row no longer served stays in place with a handler
// such as SQL_bNonSupporte. The extern declaration in the header is what gives this const table
// external linkage.
const ENTREENOMS kSqlFonctions[] = {
    /*  1 */ QX_FN("OLDqeConnect", "OLDqeConnect", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  2 */ QX_FN("OLDqeExecSQL", "OLDqeExecSQL", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  3 */ QX_FN("OLDqeFetchNext", "OLDqeFetchNext", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  4 */ QX_FN("OLDqeEndSQL", "OLDqeEndSQL", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  5 */ QX_FN("OLDqeValChar", "OLDqeValChar", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  6 */ QX_FN("OLDqeErr", "OLDqeErr", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  7 */ QX_FN("OLDqeErrMsg", "OLDqeErrMsg", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  8 */ QX_FN("OLDqeDisconnect", "OLDqeDisconnect", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /*  9 */ QX_FN("OLDqeValLine", "OLDqeValLine", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 10 */ QX_FN("OLDqeNumCol", "OLDqeNumCol", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 11 */ QX_FN("OLDqeDBErr", "OLDqeDBErr", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 12 */ QX_FN("odConnect", "odConnect", SQL_bNonDisponible, QX_ROW12_CONNECT),
    /* 13 */ QX_FN("odExecSQL", "odExecSQL", SQL_bNonDisponible, syn(rLong, L, T)),
    /* 14 */ QX_FN("odFetchNext", "odFetchNext", SQL_bNonDisponible, syn(rInt, L)),
    /* 15 */ QX_FN("odEndSQL", "odEndSQL", SQL_bNonDisponible, syn(rInt, L)),
    /* 16 */ QX_FN("odValChar", "odValChar", SQL_bNonDisponible, syn(rText, L, N)),
    /* 17 */ QX_FN("odErr", "odErr", SQL_bNonDisponible, syn(rText, L, A)),
    /* 18 */ QX_FN("odErrMsg", "odErrMsg", SQL_bNonDisponible, syn(rText)),
    /* 19 */ QX_FN("odDisconnect", "odDisconnect", SQL_bNonDisponible, syn(rInt, L)),
    /* 20 */ QX_FN("odValLine", "odValLine", SQL_bNonDisponible, syn(rText, L, A)),
    /* 21 */ QX_FN("odNumCol", "odNumCol", SQL_bNonDisponible, syn(rInt, L)),
    /* 22 */ QX_FN("odDataSource", "odDataSource", SQL_bNonDisponible, QX_ROW22_SOURCES),
    /* 23 */ QX_FN("odTable", "odTable", SQL_bNonDisponible, QX_ROW23_TABLES),
    /* 24 */ QX_FN("odColumn", "odColumn", SQL_bNonDisponible, QX_ROW24_COLUMNS),
    /* 25 */ QX_FN("odColName", "odColName", SQL_bNonDisponible, syn(rText, L, N)),
    /* 26 */ QX_FN("odColType", "odColType", SQL_bNonDisponible, syn(rInt, L, N)),
    /* 27 */ QX_FN("odColSize", "odColSize", SQL_bNonDisponible, syn(rLong, L, N)),
    /* 28 */ QX_FN("OLDqeColName", "OLDqeColName", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 29 */ QX_FN("OLDqeColType", "OLDqeColType", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 30 */ QX_FN("OLDqeColSize", "OLDqeColSize", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 31 */ QX_FN("HOuvreAnalyse", "HOpenAnalysis", HOuvreAnalyse,
                 syn(rBool), syn(rBool, T), syn(rBool, T, T), syn(rBool, T, T, T, T, T)),
    /* 32 */ QX_FN("HLitEnr", "HReadRec", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 33 */ QX_FN("HFetchNext", "HFetchNext", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 34 */ QX_FN("HEndSQL", "HEndSQL", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 35 */ QX_FN("_qq1", "_qq1", SQL_bRecompiler, QX_ROW35_QQ),
    /* 36 */ QX_FN("HErr", "HErr", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 37 */ QX_FN("HErrMsg", "HErrMsg", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 38 */ QX_FN("_qq2", "_qq2", SQL_bRecompiler, QX_ROW35_QQ),
    /* 39 */ QX_FN("_qq3", "_qq3", SQL_bRecompiler, QX_ROW35_QQ),
    /* 40 */ QX_FN("HNumCols", "HNumCols", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 41 */ QX_FN("_qq4", "_qq4", SQL_bRecompiler, QX_ROW35_QQ),
    /* 42 */ QX_FN("_qq5", "_qq5", SQL_bRecompiler, QX_ROW35_QQ),
    /* 43 */ QX_FN("_qq6", "_qq6", SQL_bRecompiler, QX_ROW35_QQ),
    /* 44 */ QX_FN("_qq7", "_qq7", SQL_bRecompiler, QX_ROW35_QQ),
    /* 45 */ QX_FN("_qq8", "_qq8", SQL_bRecompiler, QX_ROW35_QQ),
    /* 46 */ QX_FN("HColChar", "HColChar", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 47 */ QX_FN("SQLExec", "SQLExec", SQL_bNonDisponible, syn(rInt, T, T)),
    /* 48 */ QX_FN("SQLFerme", "SQLClose", SQL_bNonDisponible, syn(rInt, T)),
    /* 49 */ QX_FN("SQLConnecte", "SQLConnect", SQL_bNonDisponible, QX_ROW12_CONNECT),
    /* 50 */ QX_FN("SQLDeconnecte", "SQLDisconnect", SQL_bNonDisponible, syn(rInt)),
    /* 51 */ QX_FN("SQLTable", "SQLTable", SQL_bNonDisponible,
                 syn(rInt, T, T), syn(rInt, T, T, N), syn(rInt, T, T, T, T), syn(rInt, T, T, N, T, T),
                 syn(rInt, N, T, T), syn(rInt, N, T, T, T, T)),
    /* 52 */ QX_FN("SQLPremier", "SQLFirst", SQL_bNonDisponible, syn(rVoid, T), syn(rVoid, N, T)),
    /* 53 */ QX_FN("SQLDernier", "SQLLast", SQL_bNonDisponible, syn(rVoid, T), syn(rVoid, N, T)),
    /* 54 */ QX_FN("SQLSuivant", "SQLNext", SQL_bNonDisponible, syn(rVoid, T), syn(rVoid, N, T)),
    /* 55 */ QX_FN("SQLPrecedent", "SQlPrevious", SQL_bNonDisponible, syn(rVoid, T), syn(rVoid, N, T)),
    /* 56 */ QX_FN("SQLPositionne", "SQLSeek", SQL_bNonDisponible, syn(rVoid, T, N)),
    /* 57 */ QX_FN("SQLInfoGene", "SQLInfo", SQL_bNonDisponible, syn(rVoid), syn(rVoid, T)),
    /* 58 */ QX_FN("SQLModifie", "SQLModify", SQL_bNonDisponible, syn(rInt, T, N, T)),
    /* 59 */ QX_FN("SQLCol", "SQLCol", SQL_bNonDisponible, syn(rText, T, N)),
    /* 60 */ QX_FN("SQLListeTable", "SQLListTable", SQL_bNonDisponible,
                 syn(rText), syn(rText, N), syn(rText, N, N)),
    /* 61 */ QX_FN("SQLListeSource", "SQLListSource", SQL_bNonDisponible,
                 syn(rText), syn(rText, A), syn(rText, A, T)),
    /* 62 */ QX_FN("odTables", "odTables", SQL_bNonDisponible, QX_ROW23_TABLES),
    /* 63 */ QX_FN("odDataSources", "odDataSources", SQL_bNonDisponible, QX_ROW22_SOURCES),
    /* 64 */ QX_FN("odColumns", "odColumns", SQL_bNonDisponible, QX_ROW24_COLUMNS),
    /* 65 */ QX_FN("odNumCols", "odNumCols", SQL_bNonDisponible, syn(rInt, L)),
    /* 66 */ QX_FN("qeNumCols", "qeNumCols", SQL_bNonSupporte, QX_ROW1_ANY_UP_TO_4),
    /* 67 */ QX_FN("SQLTransaction", "SQLTransaction", SQL_bNonDisponible, syn(rInt, N)),
    /* 68 */ QX_FN("SQLFormatColonne", "SQLColumnFormat", SQL_bNonDisponible, syn(rText)),
    /* 69 */ QX_FN("SQLAvance", "SQLFetch", SQL_bNonDisponible, syn(rInt, T)),
    /* 70 */ QX_FN("SQLLitMemo", "SQLGetMemo", SQL_bNonDisponible, syn(rBlk, T, N)),
    /* 71 */ QX_FN("SQLBloque", "SQLLock", SQL_bNonDisponible, syn(rInt, T), syn(rInt, T, T)),
    /* 72 */ QX_FN("SQLLitCol", "SQLGetCol", SQL_bNonDisponible, syn(rText, T, N)),
    /* 73 */ QX_FN("SQLChangeConnexion", "SQLChangeConnection", SQL_bNonDisponible, syn(rInt, L)),
    /* 74 */ QX_FN("SQLReqExiste", "SQLReqExists", SQL_bNonDisponible, syn(rInt, T)),
};

#undef QX_ROW1_ANY_UP_TO_4
#undef QX_ROW12_CONNECT
#undef QX_ROW22_SOURCES
#undef QX_ROW23_TABLES
#undef QX_ROW24_COLUMNS
#undef QX_ROW35_QQ

// The first name is cut into two literals because a hexadecimal escape takes in all the hex digits
// that follow it: in one literal the escape would also swallow the b of "but" and give a value too
// large for a char. The escape itself keeps the letter at one byte, whatever encoding the source
// file is saved in.
const CONSTANTE kSqlConstantes[] = {
    integer("sqlD\xe9" "but", "sqlStart", 1),
    integer("sqlFin", "sqlCommit", 2),
    integer("sqlAnnule", "sqlRollBack", 3),
};

// Bound to the fields of the variables block by command 11.
VARIABLEPRED kSqlVariables[] = {
    variable("SQL.Erreur", "SQL.Error", 15, 6),
    variable("SQL.MesErreur", "SQL.MesError", 12, 4),
    variable("SQL.NbLig", "SQL.NbLine", 5, 4),
    variable("SQL.Encours", "SQL.Current", 5, 4),
    variable("SQL.NbCol", "SQL.NbCol", 4, 2),
    variable("SQL.TitreCol", "SQL.TitleCol", 12, 4, 300),
    variable("SQL.Endehors", "SQL.Outside", 2, 1),
    variable("SQL.Connexion", "SQL.Connection", 5, 4),
    variable("SQL.Requete", "SQL.Query", 5, 4),
    variable("SQL.Environnement", "SQL.Environment", 5, 4),
    variable("SQL.Base", "SQL.Base", 12, 4),
    variable("SQL.RecupEnCours", "SQL.Retrieving", 2, 1),
};

// The counts follow the tables without further edits: now 74 functions, 3 constants and 12
// variables. std::size works because the arrays are defined above; the header declares them
// without a bound, so other files must take the counts from this record or from the functions
// below.
const LibraryTables kSqlTables = {
    kSqlFonctions,  static_cast<std::uint16_t>(std::size(kSqlFonctions)),
    kSqlConstantes, static_cast<std::uint16_t>(std::size(kSqlConstantes)),
    kSqlVariables,  static_cast<std::uint16_t>(std::size(kSqlVariables))};

// Gives the table itself, not a copy. A function code is found at index code - 1025, so 1055 gives
// index 30.
const ENTREENOMS* SQL_pGetTableFonctions() { return kSqlTables.functions; }
// The table has no closing row, so a walk over it must stop at this count.
std::uint16_t SQL_nGetNbFonctions() { return kSqlTables.function_count; }
// These rows hold their values directly, so unlike the variable records they need no context to be
// bound first.
const CONSTANTE* SQL_pGetTableConstantes() { return kSqlTables.constants; }
// Like the other two counts it is cast to 16 bits, so a table must stay within 65535 rows.
std::uint16_t SQL_nGetNbConstantes() { return kSqlTables.constant_count; }
// The one table given out writable, because its records are pointed at the fields of a variables
// block. There is a single table however many contexts exist, so binding it again replaces the
// earlier pointers.
VARIABLEPRED* SQL_pGetTableVariables() { return kSqlTables.variables; }
// Counts records, not elements: the 300 titles of SQL.TitreCol are one record.
std::uint16_t SQL_nGetNbVariables() { return kSqlTables.variable_count; }

} // namespace qx
