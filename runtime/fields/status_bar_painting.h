// The painting of a window's status bar: its cells inside their 3-D frames,
// or the window's gauge in place of the current cell while the language
// shows it.
#pragma once

#include "win/gdi_types.h"
#include "win/types.h"

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The rectangle of the bar's current cell in the bar; with `look_3d` it
// grows by 2 pixels on every side, without it its right edge moves 1 pixel
// in.
void JAUGE_RectangleBarre(CHAMPOBJET* bar, win::RECT* out, win::BOOL look_3d);
// Draws the status bar into the DC (its own or, viewport set, its parent's):
// the face colour inside a raised frame, then each cell sunken with its
// caption, or the window's gauge in the current cell while it is shown.
void JAUGE_DessineBarreFenetre(win::HDC dc, win::HWND parent, CHAMPOBJET* bar);
// Shows or updates the gauge in the window's current status bar (an MDI
// child's in its frame's): `percentage`, the text (empty: the percentage),
// the fill and background colours. TRUE without drawing when nothing
// changed; FALSE without a bar or a gauge.
win::BOOL JAUGE_bAfficheDansBarre(FENCONTEXTE* window, int percentage, const char* text, win::COLORREF fill,
                                  win::COLORREF back);
// Hides the gauge and shows the current cell's text again; FALSE without a
// bar or a gauge.
win::BOOL JAUGE_bFinDansBarre(FENCONTEXTE* window);

} // namespace qx
