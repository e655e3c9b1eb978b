// What other subsystems need of the foundation before its own modules exist.
// Each entry answers as the foundation's absent or empty case would; an entry
// leaves this file when its module is built.

#include "foundation/pending.h"

namespace qx {

} // namespace qx
