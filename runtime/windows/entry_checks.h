// The checks of a field's input when the focus leaves it or a validation
// button is clicked: a mandatory field must not be empty, a numeric field
// must lie within its bounds, a date field must hold a valid date. A failing
// check beeps and shows its own box; the caller keeps the focus on the field.
// Also the small housekeeping of leaving a field and of entering one.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct CHAMPOBJET;

// What the checks read of an edit field's descriptor and of a combo box's.
namespace desc_saisie {
constexpr std::size_t Options = 80, TypeValeur = 90, MasquePose = 96, GenreMasque = 98, Masque = 120,
                      TailleMasque = 51, Taille = 171;
}
namespace desc_combo {
constexpr std::size_t Options = 84, Taille = 438;
}
// Bits of the input options word.
namespace option_saisie {
constexpr std::uint16_t SelectionTotale = 0x0800, Obligatoire = 0x1000, SansZero = 0x8000;
}

// A property request of the focus machine carrying a text buffer (1 write
// the value, 3 read it as text, 4 read the displayed text, 37 and 38 show
// it again through the display format), about the field's current item.
std::int16_t FOCUS_nRequeteTexte(CHAMPOBJET* field, std::int16_t code, char* buffer, std::uint32_t capacity);

// TRUE when the field is mandatory and empty, after its box was shown.
win::BOOL SAISIE_bVerifieObligatoire(CHAMPOBJET* field, APPELDIFFERE* sink, std::uint32_t argument);
// TRUE when the field's value lies outside its bounds, after its box.
win::BOOL SAISIE_bVerifieBornes(CHAMPOBJET* field, APPELDIFFERE* sink);
// TRUE when the field is a date field whose text is not a valid date (no box).
win::BOOL SAISIE_bDateInvalide(CHAMPOBJET* field, APPELDIFFERE* sink);

// The first field of a ring (from the one after the head back to the head)
// that fails the mandatory or the bounds check, the columns of a table that
// is not busy-enterable searched in its place; TRUE with it in `*out`.
win::BOOL FOCUS_bChercheErreurSaisie(CHAMPOBJET* head, CHAMPOBJET** out, APPELDIFFERE* sink,
                                     std::uint32_t argument);
// The same walk with the date check.
win::BOOL FOCUS_bChercheDateInvalide(CHAMPOBJET* head, CHAMPOBJET** out, APPELDIFFERE* sink);

// Leaving a field: its status-bar message cleared, its value shown again
// through its display format.
void FOCUS_vQuitteChamp(CHAMPOBJET* field, APPELDIFFERE* sink, std::uint32_t argument);
// Entering a field: its whole text selected when its descriptor asks for it.
void SAISIE_vSelectionneSiDemande(CHAMPOBJET* field);

} // namespace qx
