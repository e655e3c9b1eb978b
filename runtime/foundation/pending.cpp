// What other subsystems need of the foundation before its own modules exist.
// Each entry answers as the foundation's absent or empty case would; an entry
// leaves this file when its module is built.

#include "foundation/pending.h"

namespace qx {

// ---- Utilities ---------------------------------------------------------------------
// Until the window engine's project closing exists: nothing to close.

void EXE_vFinProjetAnalyse() {}

// ---- Application library context ---------------------------------------------------
// Until the library archive exists: a context that holds no library, only the
// values given at its creation.

void BIB_vInit() {}
void BIB_vTermine() {}

BIBCONTEXTE* BIB_pCreeContexte(std::uint32_t first_library_context, win::HMODULE module) {
    return new BIBCONTEXTE{first_library_context, module};
}

void BIB_vLibereContexte(BIBCONTEXTE* context) {
    delete context;
}

// ---- Environment copy ---------------------------------------------------------------
// Until the exports exist: no copy of the host's environment is ever taken.

void EXE_LibereEnvironnement() {}

} // namespace qx
