// Failed loads of descriptions and libraries are noted for the window
// editor's test mode: the path under a key of section "TEST" of "Quilex.ini".
#pragma once

namespace qx {

// Writes key=path in test mode only: outside it a failed load writes nothing.
void FEN_vNoteEchecChargement(const char* key, const char* path);

} // namespace qx
