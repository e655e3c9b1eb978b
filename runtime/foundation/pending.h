// Members of the foundation that other modules call before they are built:
// the numbered-file layer, the utilities, the handled-object pools, the
// application library context and the environment copy. Their entries live in
// pending.cpp and leave it when their modules land.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Numbered files: starts the layer with the number of handles (the name of
// the long-name module is passed along and not read).
win::BOOL FIC_bInitFichiers(std::uint16_t handles, const char* long_name_module);
win::BOOL FIC_bTermineFichiers();

// Utilities.
void UTIL_vSablierEmpile();
void UTIL_vRazSablier();
void UTIL_vFinSablierForce();
void UTIL_vAutoriseVideMessages(win::BOOL on);
// The directory of a module's file (up to its last backslash), at most n - 1
// characters; answers out.
char* UTIL_pszRepertoireModule(win::HMODULE module, char* out, int n);
void EXE_vFinProjetAnalyse();

// Handled-object pools of the instance.
void MEM_vInitTablePools();
void MEM_vTermineTablePools();

// Application library context.
struct BIBCONTEXTE {
    std::uint32_t first_library_context = 0;
    win::HMODULE module = 0; // the runtime's own module, for its string table
};
void BIB_vInit();
void BIB_vTermine();
BIBCONTEXTE* BIB_pCreeContexte(std::uint32_t first_library_context, win::HMODULE module);
void BIB_vLibereContexte(BIBCONTEXTE* context);

// Environment copy of the host.
void EXE_LibereEnvironnement();

} // namespace qx
