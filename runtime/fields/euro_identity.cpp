/*
 * Tells euro edit controls from other windows by their answer to a message sent to them.
 */
#include "fields/euro_identity.h"

#include "win/user.h"
#include "win/window.h"

namespace qx {

win::BOOL EURO_bEstChampEuro(win::HWND window) {
    if (!window || !win::IsWindow(window)) return win::FALSE;
    return win::SendMessageA(window, kMessageIdentiteEuro, 0, 0) == kIdentiteEuro ? win::TRUE : win::FALSE;
}

} // namespace qx
