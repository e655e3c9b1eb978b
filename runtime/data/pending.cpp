// What other subsystems need of data access before it is built. Each entry
// answers as the absent case would: no memory zone, no transfer format kept,
// no database engine.

#include "data/pending.h"

#include "data/sql_library.h"
#include "foundation/instance.h"

namespace qx {

void ALIAS_vSetFormatBooleen(int) {}

// Clears the scroll-bar re-entry guard of the instance context.
void FEN_vRazTableMot(EXECONTEXTE* context) {
    if (context) context->scroll_guard = 0;
}

void MEM_vZoneFinInstance() {}

// No engine is loaded: the engine's status for a missing engine.
int NF_nInitAnalyse(std::uint32_t, const char*, const char*, const char*, const char*, const char*) {
    return 6;
}

// ---- Rows not built yet ----------------------------------------------------------
// The od* functions, the SQL* functions, SQLListeSource and its compatibility
// rows (odDataSource, odDataSources).
win::BOOL SQL_bNonDisponible(CADREAPPEL* frame) { return QRLIB_bNonDisponible(frame, kSqlTables); }

// Until SQL requests run there is never a current request.
int SQL_nGetEtatRequete() {
    return 1;
}

// No database engine is there to open an analysis with.
win::BOOL ALIAS_bOuvreAnalyse(CMDCONTEXTE*, const void*) {
    return win::FALSE;
}

// Without the database engine no deferred memo can be read.
win::BOOL QNF_MMOLitDiffere(std::uint32_t, std::uint32_t, std::uint32_t, void*, std::uint32_t, std::uint32_t,
                            int* error) {
    if (error) *error = 1;
    return win::FALSE;
}

} // namespace qx

// Until file-bound tables are built, their requests go to the generic
// handler.
#include "fields/field_properties.h"
#include "fields/pending.h"

namespace qx {
QX_GENERIC_PROPERTIES(TABLE_nTraiteProprieteTable)
} // namespace qx

// ---- Fields bound to data files ---------------------------------------------------
// No field is bound to a data file until data access is built: there is no
// mark to set and no column to bind.

namespace qx {
void ALIAS_vMarqueTransfert(FENCONTEXTE*, std::uint32_t) {}
void TABLE_vColonnesFichier(FENCONTEXTE*) {}
} // namespace qx
