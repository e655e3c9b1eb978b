// A field's value set from a text: the text setter that written values and
// the generic property handler use.
#pragma once

#include "win/types.h"

namespace qx {

struct CHAMPOBJET;

// Edit fields get the text (cut to the descriptor's maximum length when it
// has one), marked not modifiable for the time of the change; combos select
// the item of that text; option groups answer FALSE; every other kind
// answers TRUE unchanged.
win::BOOL CHAMP_bSetTexte(CHAMPOBJET* field, const char* text);

} // namespace qx
