// The SQL library's command entry, its context and variables block, and the
// handlers of its table that belong to the language engine.

#include "data/sql_library.h"

#include "data/pending.h"
#include "foundation/memory.h"
#include "foundation/module_table.h"
#include "foundation/start_block.h"
#include "language/values/dynstring.h"
#include "win/memory.h"
#include "win/user.h"

#include <cstring>

namespace qx {

namespace {

// Sibling modules of the ODBC and Access drivers.
constexpr int kModuleOdbc = 16, kModuleAccess = 18;

// Fills one driver entry. The texts are copied with the size of their fields as limit, and a null
// file name, possible when it comes from the module table, is stored as an empty text. The id and
// module start at 0.
void set_driver(SQLPILOTE& d, const char* file, const char* display, const char* prefix,
                std::uint16_t kind) {
    UTIL_nCopieBornee(d.file, file ? file : "", sizeof d.file);
    UTIL_nCopieBornee(d.display, display, sizeof d.display);
    UTIL_nCopieBornee(d.prefix, prefix, sizeof d.prefix);
    d.kind = kind;
    d.id = 0;
    d.module = 0;
}

// The slot holds a reference to a string, not the string itself. It is zeroed after the release so
// that it no longer refers to freed text.
void free_slot(std::uint32_t* slot) {
    VAL_vChaineLibere(VAL_pChaineDeSlot(slot));
    *slot = 0;
}

} // namespace

// Builds the context with its row buffer and variables block, all zero-filled. The caller gets a
// complete context or null, never a partial one.
SQLCONTEXTE* SQL_pInitContexte() {
    auto* c = static_cast<SQLCONTEXTE*>(MEM_pAlloue(sizeof(SQLCONTEXTE), gmem::MoveableZero));
    if (!c)
        return nullptr;
    c->row_buffer = static_cast<char*>(MEM_pAlloue(kSqlRowBuffer, gmem::MoveableZero));
    c->variables = static_cast<SQLVARIABLES*>(MEM_pAlloue(sizeof(SQLVARIABLES), gmem::MoveableZero));
    // If either block is missing, whatever was allocated is given back, the context last because
    // it holds the pointers to the others.
    if (!c->row_buffer || !c->variables) {
        MEM_Libere(c->row_buffer);
        MEM_Libere(c->variables);
        MEM_Libere(c);
        return nullptr;
    }
    set_driver(c->drivers[0], EXE_pszGetNomModule(kModuleOdbc), "ODBC", "", 2);
    set_driver(c->drivers[1], "QX553ORA.DLL", "Oracle", "ORA:", 3);
    set_driver(c->drivers[2], "QX553SQS.DLL", "Sql Server", "SQLSERVER:", 4);
    set_driver(c->drivers[3], EXE_pszGetNomModule(kModuleAccess), "Access", "ACC:", 5);
    return c;
}

// Releases only the strings the variables refer to; the block itself stays and can be filled
// again.
void SQL_vLibereVariables(SQLCONTEXTE* c) {
    if (!c || !c->variables)
        return;
    SQLVARIABLES& v = *c->variables;
    free_slot(&v.mes_erreur);
    free_slot(&v.base);
    for (std::uint32_t& title : v.titre_col)
        free_slot(&title);
}

// No connection, request, driver or SQL layer can exist yet: the teardown
// frees the memo, the variables, the row buffer and the context.
void SQL_vFinContexte(SQLCONTEXTE* c) {
    if (!c || !win::GlobalHandle(c)) // not a context this library made
        return;
    if (c->memo)
        win::GlobalFree(c->memo);
    // The strings must go before the block, as their slots lie inside it.
    SQL_vLibereVariables(c);
    MEM_Libere(c->variables);
    MEM_Libere(c->row_buffer);
    MEM_Libere(c);
}

void SQL_vInitTampons(VARIABLEPRED* table, SQLCONTEXTE* c) {
    if (!table || !c || !c->variables)
        return;
    // Must precede the reset below, which would wipe the slots and lose the strings they refer to.
    SQL_vLibereVariables(c);
    SQLVARIABLES& v = *c->variables;
    v = SQLVARIABLES{};
    // The order has to match the first twelve rows of the table, since row i receives the address
    // of entry i as its storage.
    void* fields[12] = {v.erreur,      &v.mes_erreur, &v.nb_lig,    &v.en_cours,      &v.nb_col, v.titre_col,
                        &v.en_dehors, &v.connexion,  &v.requete,   &v.environnement, &v.base,   &v.recup_en_cours};
    for (int i = 0; i < 12; ++i)
        table[i].d.storage = fields[i];
}

win::BOOL HOuvreAnalyse(CADREAPPEL* f) {
    const char* texts[5] = {};
    const int last = cadre_u16(f, cadre::LastArgument);
    // Parameters count from 1 and the array from 0. With two arguments, texts[0] and texts[1] are
    // set and the other three stay null; arguments after the fifth are ignored.
    for (int i = 1; i <= last && i <= 5; ++i)
        texts[i - 1] = static_cast<const char*>(QRINTERF_pParametre(f, i));
    const int status = NF_nInitAnalyse(cadre_u32(f, cadre::EngineInstance), texts[0], texts[1], texts[2],
                                       texts[3], texts[4]);
    // Status 0 means success and becomes 1; any other status, such as the 6 that NF_nInitAnalyse
    // answers, becomes 0.
    return QRINTERF_bRenvoieBooleen(f, status == 0 ? 1 : 0);
}

win::BOOL SQL_bRecompiler(CADREAPPEL*) {
    win::MessageBoxA(0, "Recompiler la fen\xea" "tre", "erreur", win::MB_OK);
    return win::FALSE;
}

win::BOOL SQL_bNonSupporte(CADREAPPEL*) { return win::TRUE; }

} // namespace qx

// Single entry point of the library, where the meaning of `value` and `block` depends on the
// command: Close takes the context in `value`, BindVariables takes it in `block`. Unknown commands
// answer 0.
extern "C" std::uintptr_t SQL_bCommande(std::int16_t command, std::uintptr_t value, void* block) {
    using namespace qx;
    switch (command) {
    case libcmd::Open: {
        // the SQL layer is never loaded before its first connection
        SQLCONTEXTE* c = SQL_pInitContexte();
        if (!c)
            return 0;
        // The context is handed back through the caller's library record, and Close later expects
        // the same pointer.
        if (block)
            static_cast<LIBRAIRIE*>(block)->context = c;
        return 1;
    }
    case libcmd::Close:
        SQL_vFinContexte(reinterpret_cast<SQLCONTEXTE*>(value));
        return 1;
    case libcmd::Describe:
        return QRLIB_bDecrit(block, kSqlTables, libnum::Sql, "c:\\qrsql.txt", 0, 0);
    case libcmd::ModuleTable:
        return 1;
    case libcmd::Variable:
        return QRLIB_bCopieVariable(kSqlTables, value, block);
    case libcmd::BindVariables:
        SQL_vInitTampons(kSqlVariables, static_cast<SQLCONTEXTE*>(block));
        return 1;
    default:
        return 0;
    }
}
