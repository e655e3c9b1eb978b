// Timers of the language and the automatic closing of message boxes: what
// other subsystems ask of them.
#pragma once

#include "win/types.h"

namespace qx {

// Starts the closing timer of message boxes; `keep` is set for boxes that
// have only an OK button, the only ones that close by themselves. TRUE when
// a closing timer runs.
win::BOOL TIMER_bDebutFermetureAuto(win::BOOL keep);
void TIMER_FinFermetureAuto();

} // namespace qx
