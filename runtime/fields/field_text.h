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

// The field's value as text into `buffer` (`size` bytes, cut to fit): a
// static text's caption, an edit's text, a scroll bar's position, a list's
// or combo's selection + 1 (a combo with an edit zone: its text), a button's
// caption, an image's name, a radio group's current option + 1, the checked
// byte of check box `index`. FALSE when the kind has no value or it cannot
// be read.
win::BOOL CHAMP_bGetValeur(CHAMPOBJET* field, char* buffer, int size, int index);

} // namespace qx
