// Display formats of edit values: an edit shows its value through the
// display format of its display type (numbers and currency amounts through
// their display mask, dates and times in the layout of their input mask)
// and gives it back to the program in its stored form. Edit columns of
// tables share these conversions.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <string>

namespace qx {

struct CHAMPOBJET;

// Display types of edits: the kind of their description record.
namespace affichage {
constexpr std::uint16_t Texte = 8, Numerique = 9, Date = 10, Heure = 11, Monetaire = 20;
}

// The display type of an edit from the kind of its description record; a
// record of another kind (or none) makes a text edit.
std::uint16_t CHAMP_nTypeAffichage(std::uint16_t record_kind);

// TRUE when the field's values go through a format: dates and times
// always, numbers and currency amounts when the field has a display mask.
win::BOOL PROP_bColonneFormatee(const CHAMPOBJET* field);
// The text as the field shows it: `form` 1 (the shown form) or 2 (the
// form being typed); any text of a field without format as it is.
std::string PROP_pszFormateColonne(const CHAMPOBJET* field, const char* text, int form);
// The shown text made back into its stored form, in place; `numeric` tells
// whether the value is a number. Answers the field's maximum text length.
int PROP_ConvertitColonne(const CHAMPOBJET* field, std::string& text, bool* numeric);
// The value type of an edit (3 16-bit integer, 4 32-bit integer, 5 and 6
// real, 7 currency, other values texts and dates); 0 for other kinds.
std::uint16_t PROP_nTypeValeur(const CHAMPOBJET* field);

} // namespace qx
