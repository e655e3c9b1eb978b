// What other subsystems need of the foundation before its own modules exist.
// Each entry answers as the foundation's absent or empty case would; an entry
// leaves this file when its module is built.

#include "foundation/pending.h"
#include "win/module.h"

#include <cstring>

namespace qx {

// ---- Numbered files --------------------------------------------------------------
// Until the numbered-file layer exists: it starts with no file open.

win::BOOL FIC_bInitFichiers(std::uint16_t, const char*) {
    return win::TRUE;
}
win::BOOL FIC_bTermineFichiers() {
    return win::TRUE;
}

// ---- Utilities ---------------------------------------------------------------------
// Until the utilities exist: no hourglass is shown and no message is flushed.

void UTIL_vSablierEmpile() {}
void UTIL_vRazSablier() {}
void UTIL_vFinSablierForce() {}
void UTIL_vAutoriseVideMessages(win::BOOL) {}
void EXE_vFinProjetAnalyse() {}

char* UTIL_pszRepertoireModule(win::HMODULE module, char* out, int n) {
    if (!out || n <= 0) return out;
    out[0] = 0;
    char path[261];
    const win::DWORD length = win::GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) return out;
    const char* slash = std::strrchr(path, '\\');
    const std::size_t keep = slash ? std::size_t(slash - path) : 0;
    const std::size_t copy = keep < std::size_t(n) ? keep : std::size_t(n) - 1;
    std::memcpy(out, path, copy);
    out[copy] = 0;
    return out;
}

// ---- Handled-object pools ----------------------------------------------------------
// Until the pools exist: the instance has no pool.

void MEM_vInitTablePools() {}
void MEM_vTermineTablePools() {}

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
