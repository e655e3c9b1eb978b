// The table of open windows and window objects: what other subsystems ask
// of it. The table belongs to the running instance.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct TABLEFENETRES;
struct FENCONTEXTE;

// The running instance's table of open windows; null when none runs.
TABLEFENETRES* FEN_pGetTable();
// The object of the first live entry whose key is `key`; null for key 0 or none.
FENCONTEXTE* FEN_pTrouveCle(TABLEFENETRES* table, std::uint32_t key);
// Closes every window of the table.
void FEN_vFermeToutes(TABLEFENETRES* table);

} // namespace qx
