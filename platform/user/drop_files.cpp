// Dropped files (win/shell.h).
#include "win/shell.h"

#include "win/memory.h"

namespace win {

void DragFinish(HDROP drop) {
    if (drop) GlobalFree(drop);
}

} // namespace win
