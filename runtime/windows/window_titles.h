// Window titles: the text of a title may also set a graphic caption drawn
// over the title bar, a background colour or a background image; the
// caption's rectangle and its drawing; the colour record of a colour value.
#pragma once

#include "drawing/colours.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// Characters that make a title a command.
constexpr char kTitreGraphique = 4, kTitreFond = 27;

// Sets the title of the window from `text` (null: its aspect block's title):
// character 4 and a graphic string make the graphic caption (nothing after
// it switches the caption off); ESC sets the background colour ("D", a
// digit and ESC first give the colour's defined byte, then "F" and a
// colour) or the background image (a display-mode letter C, E, S, H, M or N
// and a file name, or a file name with a drive letter); any other text is
// the plain title. FALSE when nothing was set.
win::BOOL FEN_bSetTitre(FENCONTEXTE* window, const char* text = nullptr);
// Draws the graphic caption into the window DC; TRUE when drawn.
win::BOOL FEN_bDessineTitre(FENCONTEXTE* window, win::HDC dc);
// The caption's text area, relative to the window rectangle; FALSE when the
// window has no caption or the area is empty.
win::BOOL FEN_bRectangleTitre(win::HWND handle, win::RECT* area);
// Fills a colour record from a value: -1 no colour, -2 the window colour,
// anything else an RGB.
COULEURCHAMP* GDI_pCouleurDepuisValeur(COULEURCHAMP* record, std::int32_t value);

} // namespace qx
