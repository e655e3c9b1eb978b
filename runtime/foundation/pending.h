// Members of the foundation that other modules call before they are built:
// the end of the project's analysis, the
// application library context and the environment copy. Their entries live in
// pending.cpp and leave it when their modules land.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Utilities: closes the project's analysis and data files.
void EXE_vFinProjetAnalyse();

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
