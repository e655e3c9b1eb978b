// WM_DRAWITEM of run-time windows for their fields' owner-drawn controls:
// list and combo items, button faces and the options of option groups.
#pragma once

#include "win/types.h"

namespace qx {

// The owner-draw handler of fields; TRUE when it drew the item, FALSE for a
// control no field of an open window has.
win::BOOL CHAMP_bDessineElement(void* draw_item);

} // namespace qx
