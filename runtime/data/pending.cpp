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
