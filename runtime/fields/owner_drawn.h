// WM_DRAWITEM of run-time windows for their fields' owner-drawn controls:
// button faces and the options of option groups.
#pragma once

#include "win/types.h"

namespace qx {

// The owner-draw handler of fields; TRUE when it drew the item (list and
// combo items are left to their controls: FALSE).
win::BOOL CHAMP_bDessineElement(void* draw_item);

} // namespace qx
