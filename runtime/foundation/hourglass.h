// The nested hourglass of long operations: the first push shows the wait
// cursor and, over a runtime window, captures the mouse; the last pop gives
// back the capture the runtime took and the cursor it replaced.
#pragma once

#include "win/types.h"

namespace qx {

void UTIL_vSablierEmpile();
void UTIL_vSablierDepile();
// Pops every level (around modal dialogs and database waits): answers how
// many there were, with the window holding the capture before.
int UTIL_nSablierSauve(win::HWND* capture);
// Activates the window when one is given, then pushes `levels` times.
void UTIL_vSablierRestaure(win::HWND window, int levels);
// Forgets every level without touching cursor or capture (instance start).
void UTIL_vRazSablier();
// Ends every level at once.
void UTIL_vFinSablierForce();
// The current nesting (0 when no hourglass is shown).
int UTIL_nNiveauSablier();

} // namespace qx
