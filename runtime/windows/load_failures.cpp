// Notes of failed loads (load_failures.h).
#include "windows/load_failures.h"

#include "links/debugger.h"
#include "win/profile.h"

namespace qx {

void FEN_vNoteEchecChargement(const char* key, const char* path) {
    if (EXE_bModeTest()) win::WritePrivateProfileStringA("TEST", key, path ? path : "", "Quilex.ini");
}

} // namespace qx
