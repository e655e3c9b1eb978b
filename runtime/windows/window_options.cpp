// Notice-word options and the application's end (window_options.h).
#include "windows/window_options.h"

#include "win/user.h"
#include "windows/window.h"

namespace qx {

win::BOOL FEN_bOptionAbsente(const FENCONTEXTE* w, std::uint16_t bits) {
    // One set bit among several asked for is enough to answer FALSE: with notices 1, bits 3 gives
    // FALSE and bits 2 gives TRUE.
    return !w || !(w->notices & bits) ? win::TRUE : win::FALSE;
}

void FEN_vSetOption(FENCONTEXTE* w, std::uint16_t bits, win::BOOL on) {
    if (!w) return;
    if (on)
        w->notices |= bits;
    else
        w->notices &= static_cast<std::uint16_t>(~bits);
}

int EXE_vFinApplication(int ask) {
    // The call only queues the quit request and returns at once.
    if (ask) win::PostQuitMessage(0);
    return 1;
}

} // namespace qx
