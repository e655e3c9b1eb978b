// The switchable flush of the message queue and the runtime's own message box.
#pragma once

#include "win/types.h"

namespace qx {

// Switches the flush off (TRUE) or on again (FALSE).
void UTIL_vAutoriseVideMessages(win::BOOL off);
// Unless switched off: takes, translates and dispatches the waiting
// messages, stopping when the queue is empty or right after a WM_TIMER.
void UTIL_vVideMessages();

// A message box owned by the active window when it is a runtime window, else
// task-modal without owner. Boxes with only an OK button may close by
// themselves (the language's automatic closing). A text longer than 4096
// characters is shown cut there. Answers what MessageBoxA answers.
int UTIL_nMessageBox(const char* text, const char* caption, win::UINT flags);

} // namespace qx
