// Closing windows with their subtrees, deepest first, with their closing
// processes; the display-state word; hiding and showing the windows that go
// with a window.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct FENCONTEXTE;

// Closes the window of a node with its subtree: 0 when no window is open, 2
// with the closing step in the new record (the window to activate afterwards
// made current).
std::int16_t ARBOR_nFermeFenetre(int node, int asked, win::BOOL skip_closing, win::BOOL answer_6,
                                 std::uint32_t argument, APPELDIFFERE* new_record);
std::int16_t ARBOR_nFermeFenetreTravail(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                        std::int16_t previous);
// The node whose window takes over when node n closes.
int ARBOR_nNoeudAActiver(int n);

// Recomputes the display-state word from the Windows window.
void FEN_vMajEtat(FENCONTEXTE* window);
// Shows or hides the window, recording whether on its own request.
void FEN_vAfficheEtat(FENCONTEXTE* window, int command, win::BOOL own_request);
// Hides (or shows again) the windows that go with the window.
void ARBOR_vMasqueFilles(FENCONTEXTE* window, win::BOOL hide);

} // namespace qx
