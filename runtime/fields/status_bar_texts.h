// The texts of a window's status bars: the cells of the current bar, and
// the bar and cell that receive a message.
#pragma once

#include "win/types.h"

namespace qx {

struct FENCONTEXTE;

// Sets the text of cell `cell` of the window's current status bar (null:
// empty; at most 599 characters kept) and repaints the bar when it shows.
// FALSE when the window has no current bar or the cell is none of its.
win::BOOL FEN_bSetTexteBarreMessage(FENCONTEXTE* window, int cell, const char* text);

// Shows a text in a cell of bar `bar` of the window, which becomes its
// current bar; an MDI child without that bar passes it to its frame. FALSE
// for a null window or a bar or cell that does not exist.
win::BOOL FEN_bAfficheMessageBarre(FENCONTEXTE* window, int bar, int cell, const char* text);

} // namespace qx
