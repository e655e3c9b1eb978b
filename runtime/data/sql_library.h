// The SQL function library (library 4): its command entry, its context with
// the block of SQL variables, its name tables and the handlers that belong
// to the language engine (HOuvreAnalyse, the obsolete _qq functions) and the
// do-nothing handler of the rows kept for old compiled code.
#pragma once

#include "functions/library_shared.h"
#include "language/registry/call_frame.h"
#include "language/registry/library_protocol.h"
#include "win/types.h"

#include <cstdint>

extern "C" std::uintptr_t SQL_bCommande(std::int16_t command, std::uintptr_t value, void* block);

namespace qx {

// The variables of the SQL functions, as the language reads them. Texts of
// type 12 are 4-byte slots holding a dynamic string.
struct SQLVARIABLES {
    char erreur[6];              // SQL.Erreur: state of the last error, 5 characters
    std::uint32_t mes_erreur;    // SQL.MesErreur
    std::int32_t nb_lig;         // SQL.NbLig
    std::int32_t en_cours;       // SQL.Encours
    std::uint16_t nb_col;        // SQL.NbCol
    std::uint32_t titre_col[300]; // SQL.TitreCol
    std::uint8_t en_dehors;      // SQL.Endehors
    std::int32_t connexion;      // SQL.Connexion
    std::int32_t requete;        // SQL.Requete
    std::int32_t environnement;  // SQL.Environnement
    std::uint32_t base;          // SQL.Base
    std::uint8_t recup_en_cours; // SQL.RecupEnCours
};

// One driver module of the driver table.
struct SQLPILOTE {
    char file[261];
    char display[21];
    std::uint16_t kind; // 2 ODBC, 3 Oracle, 4 Sql Server, 5 Access
    std::uint32_t id;   // 0: not available
    char prefix[21];
    win::HMODULE module;
};

// The SQL library's context, one per instance (command 1 to command 2).
struct SQLCONTEXTE {
    std::int16_t last_status;
    char error_text[513];
    void* connections;        // newest first
    void* requests;           // newest first
    SQLVARIABLES* variables;
    win::HGLOBAL memo;        // the memo last given out, 0 when none
    std::uint16_t drivers_loaded;
    SQLPILOTE drivers[4];
    std::uint16_t info_done;
    char* row_buffer;         // 32767 bytes: the text of one row
    CADREAPPEL* frame;        // the frame of the SQL function being run
    std::uint32_t layer_instance;
};
constexpr std::uint32_t kSqlRowBuffer = 32767;

SQLCONTEXTE* SQL_pInitContexte();
void SQL_vFinContexte(SQLCONTEXTE* context);
// Empties the variables block and points the variable records at its fields.
void SQL_vInitTampons(VARIABLEPRED* table, SQLCONTEXTE* context);
// Frees the dynamic texts of the variables block.
void SQL_vLibereVariables(SQLCONTEXTE* context);

// Handlers.
win::BOOL HOuvreAnalyse(CADREAPPEL* frame);
win::BOOL SQL_bRecompiler(CADREAPPEL* frame);
win::BOOL SQL_bNonSupporte(CADREAPPEL* frame);

// The name tables (sql_names.cpp).
extern const ENTREENOMS kSqlFonctions[];
extern const CONSTANTE kSqlConstantes[];
extern VARIABLEPRED kSqlVariables[];
extern const LibraryTables kSqlTables;
const ENTREENOMS* SQL_pGetTableFonctions();
std::uint16_t SQL_nGetNbFonctions();
const CONSTANTE* SQL_pGetTableConstantes();
std::uint16_t SQL_nGetNbConstantes();
VARIABLEPRED* SQL_pGetTableVariables();
std::uint16_t SQL_nGetNbVariables();

} // namespace qx
