// Window planes: numbered sets of fields of a window's description, created
// when the code first asks for one and placed on a pane pseudo-field named
// "_ONGLET<n>", whose state shows, hides or greys them together; showing a
// pane hides the window's other panes.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct CHAMPOBJET;
struct FENCONTEXTE;

// The plane number of "_ONGLET<n>", "_PLAN<n>" or "_LEVEL<n>" (prefixes
// compared case-sensitively, digits after them); -1 for any other name.
int FEN_nNumeroPlan(const char* name);
// "_ONGLET<n>" into a buffer of at least 16 bytes.
void FEN_vNomPlan(char* buffer, int plane);
// Loads a plane (its fields created, bound, placed on their pane, their
// initialisation run in ring order, then the state applied) as a resumable
// call in the new record; 2. `answer_7` ends the step with 7 (the external
// command is answered after the message loop ran).
std::int16_t FEN_nLanceChangePlan(FENCONTEXTE* window, int plane, std::uint8_t state, win::BOOL answer_7,
                                  std::uint32_t argument, APPELDIFFERE* new_record);
std::int16_t FEN_nEtapeChangePlan(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                  std::int16_t previous);
// A state request on a plane: the state of its pane set at once when the
// plane is loaded (3), else the plane's loading started in the new record
// (2; see FEN_nLanceChangePlan).
std::int16_t FEN_nEtatPlan(FENCONTEXTE* window, int plane, std::uint8_t state, win::BOOL answer_7,
                           std::uint32_t argument, APPELDIFFERE* new_record);
// Sets the state of a pane and of the fields placed on it (0 shown, 1
// hidden, 2 greyed, 4 unavailable), hiding the window's other shown panes
// first when it shows one; `argument` is the reply of the external command
// being run (a slot, 0 when none). TRUE.
win::BOOL FEN_bSetEtatGroupe(CHAMPOBJET* pane, std::uint8_t state, std::uint32_t argument);

} // namespace qx
