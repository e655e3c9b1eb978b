// Giving the input back to a field: the field becomes its window's input
// field and gets the focus through a pending focus event, the window taking
// the input from the current window when it is another one.
#pragma once

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

void FOCUS_RepriseSaisie(FENCONTEXTE* window, CHAMPOBJET* field);

} // namespace qx
