// The field events that the procedures and the key filter post: activation
// (22), content changed (20), right click (1).
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Clears (TRUE) or sets (FALSE) the field's activation bit 0x100, then posts
// event 22 for it.
win::BOOL CHAMP_NotifieActif(CHAMPOBJET* field, win::BOOL clear);
// Marks the field modified and posts event 20.
win::BOOL CHAMP_bSignaleModif(CHAMPOBJET* field);
// Posts event 1 for the field when both are given.
void CHAMP_NotifieClicDroit(FENCONTEXTE* window, CHAMPOBJET* field);

} // namespace qx
