// The modified and modifiable states of a field, and the field events that
// the procedures and the key filter post: activation (22), content changed
// (20), right click (1).
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The modified bit of the state byte; setting it marks the containers too.
void CHAMP_SetModifie(CHAMPOBJET* field, win::BOOL on);
win::BOOL CHAMP_bModifie(const CHAMPOBJET* field);
// Modifiable: the engine is not writing into the control (a table column
// answers for its table). The setter answers the previous state.
win::BOOL CHAMP_bModifiable(const CHAMPOBJET* field);
win::BOOL CHAMP_bSetModifiable(CHAMPOBJET* field, win::BOOL on);

// Clears (TRUE) or sets (FALSE) the field's activation bit 0x100, then posts
// event 22 for it.
win::BOOL CHAMP_NotifieActif(CHAMPOBJET* field, win::BOOL clear);
// Marks the field modified and posts event 20.
win::BOOL CHAMP_bSignaleModif(CHAMPOBJET* field);
// Posts event 1 for the field when both are given.
void CHAMP_NotifieClicDroit(FENCONTEXTE* window, CHAMPOBJET* field);

} // namespace qx
