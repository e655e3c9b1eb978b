/*
 * Returns a span over a static constant array of library command entries, so the view outlives the
 * call.
 */
#include "foundation/built_in_libraries.h"

#include "data/sql_library.h"
#include "functions/standard_library.h"
#include "functions/window_library.h"

namespace qx {

std::span<const LibraryCommand> built_in_libraries() {
    static constexpr LibraryCommand kEntries[] = {&QRSTD_bCommande, &QRBIB3_bCommande, &SQL_bCommande};
    return kEntries;
}

} // namespace qx
