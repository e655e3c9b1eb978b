// The pop-up context of the pop-up edit menu: the field a right click asked
// the menu (or a table's row menu) for, a flag and the position. Cleared
// before a right click is routed; filled when a row menu is to open.
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;

void MENU_vSetContexte(CHAMPOBJET* field, int flag, int x, int y);
// FALSE when no field is recorded (the outputs are then cleared).
win::BOOL MENU_bGetContexte(CHAMPOBJET** field, int* flag, int* x, int* y);

} // namespace qx
