// Dropped files: a WM_DROPFILES message carries a drop handle, a global
// memory block that the receiver releases with DragFinish once it has read
// the names.
#pragma once

#include "win/types.h"

namespace win {

using HDROP = HGLOBAL;

// Releases the drop handle (a null or invalid handle is left alone).
void DragFinish(HDROP drop);

} // namespace win
