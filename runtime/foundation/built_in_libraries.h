// The libraries of language functions that come with the runtime, in the
// order the registry takes them at start: the standard library (1), the
// window, list and table library (3) and the SQL library (4). The instance's
// start list hands them to the registry, so that the registry knows none of
// its clients.
#pragma once

#include "language/registry/library_protocol.h"

#include <span>

namespace qx {

std::span<const LibraryCommand> built_in_libraries();

} // namespace qx
