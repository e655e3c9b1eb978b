// The tab order of a window's fields: which field can take the focus, the
// next one in either direction, the first one of a window, and the window's
// refusal bit that an exit process sets to keep the focus.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

win::BOOL CHAMP_bPeutAvoirFocus(const CHAMPOBJET* field);
// Button kinds: validation, help, cancel and a fourth kind; any other value
// is a plain button.
namespace genre_bouton {
constexpr std::uint16_t Validation = 1, Aide = 2, Annulation = 3, Quatrieme = 4;
constexpr std::size_t Octet = 83; // in the button's descriptor
}
// The kind of a button (type 8) from its descriptor; 0 for any other field.
std::uint16_t CHAMP_nGenreBouton(const CHAMPOBJET* field);
// The next field after `field` that can take the focus, walking the ring
// forward or backward, fields skipped by tab walks last; the ring's sentinel
// when none can.
CHAMPOBJET* FOCUS_pGetChampSuivant(FENCONTEXTE* window, CHAMPOBJET* field, win::BOOL forward);
// Keeps the window's default button while it is a live field with none of
// the unavailable states; else the first available validation button of the
// ring, one not skipped by tab walks first; none when there is none.
void FEN_vVerifieBoutonDefaut(FENCONTEXTE* window);
// The field that gets the focus when the window opens; the sentinel when none.
CHAMPOBJET* FOCUS_pGetPremierChamp(FENCONTEXTE* window);

// Sets or clears the refusal bit; answers its previous value.
win::BOOL FEN_bSetBit400000(FENCONTEXTE* window, win::BOOL on);
win::BOOL FEN_bBit400000(const FENCONTEXTE* window);

} // namespace qx
