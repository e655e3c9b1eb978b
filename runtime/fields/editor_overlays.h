// The overlays a window open in the window editor shows while F5, F6 or F7
// is held: the tab order of its input fields (1), their names (2), their
// outlines (3); one at a time, drawn over the window and removed by
// painting those places again.
#pragma once

#include "win/types.h"

namespace qx {

struct FENCONTEXTE;

namespace surimpression {
constexpr int Aucune = 0, Ordre = 1, Noms = 2, Contours = 3;
}

// Shows (`show`) or removes overlay `mode` of the window: showing while one
// is shown, or removing another mode than the one shown, does nothing;
// removing mode 0 removes the one shown. The number of places drawn (or
// painted again).
int FEN_nSurimpression(FENCONTEXTE* window, int mode, win::BOOL show);
// The window's overlay removed (TRUE when one was shown on it).
win::BOOL FEN_bEffaceSurimpression(FENCONTEXTE* window);
// The overlay shown (0 none).
int FEN_nModeSurimpression();

} // namespace qx
