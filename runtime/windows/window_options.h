// The options a window notices once (its notice word: bit 1, the input
// masks' "value too large" message already shown), and the shut-down member
// that ends the application's message loop.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// TRUE when none of the bits is set in the window's notice word (also for
// no window).
win::BOOL FEN_bOptionAbsente(const FENCONTEXTE* window, std::uint16_t bits);
void FEN_vSetOption(FENCONTEXTE* window, std::uint16_t bits, win::BOOL on);
// Posts the quit message when `ask` is not 0; 1.
int EXE_vFinApplication(int ask);

} // namespace qx
