// What other subsystems need of data access before it is built. Each entry
// answers as the absent case would: no memory zone, no transfer format kept.

#include "data/pending.h"

#include "foundation/instance.h"

namespace qx {

void ALIAS_vSetFormatBooleen(int) {}

// Clears the scroll-bar re-entry guard of the instance context.
void FEN_vRazTableMot(EXECONTEXTE* context) {
    if (context) context->scroll_guard = 0;
}

void MEM_vZoneFinInstance() {}

} // namespace qx

// ---- The SQL library's entry -----------------------------------------------------
// Until its table is built, the SQL library opens with no context and
// describes itself with no names.

#include "data/sql_library.h"
#include "language/library_protocol.h"

extern "C" std::uintptr_t SQL_bCommande(std::int16_t command, std::uintptr_t, void* block) {
    if (command == qx::libcmd::Describe && block) {
        static_cast<qx::LIBRAIRIE*>(block)->number = qx::libnum::Sql;
        return 1;
    }
    return command == qx::libcmd::Open ? 1 : 0;
}
