// Members of the foundation that other modules call before they are built:
// the end of the project's analysis. Its entry lives in pending.cpp and leaves
// it when its module lands.
#pragma once

#include "foundation/archive_file.h"
#include "foundation/archive_members.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

// Utilities: closes the project's analysis and data files (system_utils.cpp).
void EXE_vFinProjetAnalyse();

} // namespace qx
