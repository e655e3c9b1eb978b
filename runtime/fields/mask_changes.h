// Changing an edit field's input mask while it holds a text: the text is
// taken out of the control, the mask replaced, and the text typed again
// under the new mask.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <string>

namespace qx {

struct CHAMPOBJET;

// An edit field's text taken out of its control for a mask change: the
// stored form of the text, the size saved (at least 255) and whether the
// field was modifiable.
struct TEXTESAUVE {
    std::string text;
    int length = 0;
    win::BOOL modifiable = win::FALSE;
    bool saved = false;
    // A date field's returned format, set aside while its text is saved.
    std::uint16_t returned = 0;
};

// Takes the text out of an edit field's control: the field is made not
// modifiable and its control emptied. Nothing for other kinds.
TEXTESAUVE SAISIE_pSauveTexte(CHAMPOBJET* field);
// Types the saved text again through the field's mask, up to the first
// refused character (a date or time is shown again through its format),
// and gives the field its modifiable state back.
void SAISIE_vRestaureTexte(CHAMPOBJET* field, const TEXTESAUVE& saved);

// The French name of standard text mask `code` (0 to 15; others: the first).
const char* SAISIE_pszNomMasque(unsigned code);

// Gives an edit field the input mask `text`, by the field's display type:
// a text field takes a standard mask name (French or English, any case),
// another text as its own mask (at most 50 characters), or an empty text
// for none; a numeric or currency field a valid numeric display mask of at
// most 50 characters; a date or time field one of the date or time
// templates of the machine's separators, in any case. FALSE when the field
// refuses the mask (its text is kept); TRUE for other kinds.
win::BOOL CHAMP_bSetMasqueSaisie(CHAMPOBJET* field, const char* text);

} // namespace qx
