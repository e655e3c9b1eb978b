// Members of the foundation that other modules call before they are built:
// the end of the project's analysis and the environment copy. Their entries live in
// pending.cpp and leave it when their modules land.
#pragma once

#include "foundation/library_archive.h"
#include "foundation/library_members.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// Utilities: closes the project's analysis and data files.
void EXE_vFinProjetAnalyse();

// Environment copy of the host.
void EXE_LibereEnvironnement();

} // namespace qx
