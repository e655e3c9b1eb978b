// The key filter that every field procedure and the window procedure run
// before the control sees a key: shortcuts, moves between fields on Tab,
// Enter and the arrow keys, buttons clicked by Enter, Escape and space,
// typed characters through input masks, paste and delete.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// TRUE when the key is consumed (the caller answers 0 without the
// control's processing). The field may be null (the window procedure).
win::BOOL CHAMP_bTraiteClavier(FENCONTEXTE* window, CHAMPOBJET* field, win::HWND control, win::UINT message,
                               win::WPARAM key);

// Tab (event 4, with Shift 5) for the field.
win::BOOL CHAMP_bTabulation(FENCONTEXTE* window, CHAMPOBJET* field, std::uint16_t modifiers);
// Enter: a button is clicked, a multi-line edit keeps it, otherwise the
// default button is clicked or Enter acts as Tab.
win::BOOL FEN_bEntree(FENCONTEXTE* window, CHAMPOBJET* field, std::uint16_t modifiers);
// Escape: the window's first cancel button that can take the focus is
// clicked; FALSE without one.
win::BOOL FEN_bEchap(FENCONTEXTE* window);
// Space on a button: its image is marked clicked.
win::BOOL CHAMP_bEspace(FENCONTEXTE* window, CHAMPOBJET* field);
// Arrow and page keys outside tables.
win::BOOL CHAMP_bTouchesDeplacement(CHAMPOBJET* field, std::uint16_t key, std::uint16_t modifiers);
// Ctrl+Break: sets the stop request (5) when none is set; never consumed.
win::BOOL FEN_bInterruption();
// The pending stop request (0: none), and its clearing.
std::uint16_t FEN_nDemandeArret();
void FEN_vEffaceDemandeArret();

// Start-up member: no system key was taken by a shortcut.
void SAISIE_vInitInstance(struct EXECONTEXTE* context);

// Clicks a button as the mouse does (button down, then up, on its control).
void CHAMP_vCliqueBouton(CHAMPOBJET* button);

} // namespace qx
