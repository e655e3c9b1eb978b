// The message of the language and of the external commands shown in a
// window's message bar.
#pragma once

namespace qx {

struct FENCONTEXTE;

// Shows a text (null: empty) in the first cell of the window's message bar,
// or of its parent's when the window has none; nothing without a window.
// Answers 3.
int QRBIB3_nAfficheMessageBarre(FENCONTEXTE* window, const char* text);

} // namespace qx
