// Members of data access that other parts call before they are built, and
// the handler of the SQL library's rows whose functions are not built yet
// (entries in pending.cpp).
#pragma once

#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct EXECONTEXTE;

void ALIAS_vSetFormatBooleen(int form);
void FEN_vRazTableMot(EXECONTEXTE* context);
void MEM_vZoneFinInstance();
// Opens the project's analysis through the database engine; FALSE when it
// cannot be opened.
struct CMDCONTEXTE;
win::BOOL ALIAS_bOuvreAnalyse(CMDCONTEXTE* command_context, const void* analysis);

// Opens a database description with the engine instance (the name, then up
// to four further texts or null); answers the engine status, 0 on success.
int NF_nInitAnalyse(std::uint32_t engine, const char* name, const char* a, const char* b, const char* c,
                    const char* d);

// Handler of the SQL library's rows whose functions this version does not
// have: raises "not available" (2791) naming the function.
win::BOOL SQL_bNonDisponible(CADREAPPEL* frame);

// The connection state of the current SQL request (the kind of its
// driver); 1 when the current SQL object is not a request or there is none.
int SQL_nGetEtatRequete();

// The property handler of tables bound to a data file (answers of
// fields/field_properties.h).
struct CHAMPOBJET;
struct REQPROPRIETE;
std::int16_t TABLE_nTraiteProprieteTable(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);

// The database engine's deferred memo read: the memo that the reference's
// words name, header included, into `block` (`total` bytes); `error`
// non-zero on failure.
win::BOOL QNF_MMOLitDiffere(std::uint32_t word0, std::uint32_t word4, std::uint32_t word6, void* block,
                            std::uint32_t total, std::uint32_t word8, int* error);

// Sets or clears the transfer mark of a window's fields bound to data
// files; binds the columns of a window's tables that are bound to files.
struct FENCONTEXTE;
void ALIAS_vMarqueTransfert(FENCONTEXTE* window, std::uint32_t mark);
void TABLE_vColonnesFichier(FENCONTEXTE* window);

} // namespace qx
