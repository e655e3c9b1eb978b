// The texts of a window's status bars: the cells of the current bar, the
// cell the bar draws next, and the bar and cell that receive a message.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The window's current status bar; null when it has none.
CHAMPOBJET* FEN_pBarreCourante(const FENCONTEXTE* window);
// The window that shows a message or gauge asked of `window` when it has no
// bar of its own: its MDI frame for an MDI child, else none.
FENCONTEXTE* FEN_pCadreMdiBarre(const FENCONTEXTE* window);
// Cell n of a bar's descriptor (612 bytes); null for a cell it does not have.
std::uint8_t* FEN_pCellule(CHAMPOBJET* bar, int n);

// Makes cell n the bar's current cell and fills the bar's drawing record
// for it: its text, its alignment, the bar's font and colours, and the
// caption rectangle of the cell in the bar's caption layout.
void FEN_vSelectionneCellule(CHAMPOBJET* bar, int cell);

// Sets the text of cell `cell` of the window's current status bar (null:
// empty; at most 599 characters kept) and repaints the bar when it shows.
// FALSE when the window has no current bar or the cell is none of its.
win::BOOL FEN_bSetTexteBarreMessage(FENCONTEXTE* window, int cell, const char* text);

// Shows a text in a cell of bar `bar` of the window, which becomes its
// current bar, and stops showing the window's gauge; an MDI child without
// that bar passes it to its frame. FALSE for a null window or a bar or cell
// that does not exist.
win::BOOL FEN_bAfficheMessageBarre(FENCONTEXTE* window, int bar, int cell, const char* text);

} // namespace qx
