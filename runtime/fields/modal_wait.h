// The synchronous modal wait of the OLE functions: the runtime's modal loop
// run to its end on the current window while the window is marked as
// yielding without taking events.
#pragma once

#include "win/types.h"

namespace qx {

// Runs one pass of the modal loop on the current window (no timers), the
// window's yield bits set for the time of it; TRUE unless the run failed,
// FALSE without a current window.
win::BOOL FEN_nAttenteModale();

} // namespace qx
