// The event runner: a pending event taken by the modal loop carried out for
// its window (a focus move, a field's or a window's process, a close, an
// activation step), and the field process runner that runs a field's code for
// a process kind.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct CHAMPOBJET;
struct EVENEMENT;
struct FENCONTEXTE;

// Process kinds of fields that the runners use.
namespace genre_traitement {
constexpr std::uint16_t CLI = 197, LEN = 198, ENT = 199, DBL = 207, CLG = 208, MOD = 209, CLD = 212,
                        ModFenetre = 213, LSO = 214, SOR = 215, PRE = 216, SUI = 217;
}

// Fills the new record with the event step for the event: 2.
std::int16_t FEN_nAppelleEvenementFocus(FENCONTEXTE* window, EVENEMENT* event, win::BOOL option_20,
                                        win::BOOL option_40, std::uint32_t argument, APPELDIFFERE* new_record);
// The event step.
std::int16_t EVT_nEtapeEvenement(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                 std::int16_t previous);

// Runs the field's process of the kind: 0 when there is nothing to run,
// else the answer of the process run (2 with the run in the new record).
std::int16_t CHAMP_nExecuteTraitement(CHAMPOBJET* field, std::uint16_t kind, std::uint32_t argument,
                                      APPELDIFFERE* new_record);
// A test observer takes every call of the field process runner in place of
// the field's code, doing at once what the code would (answering 0) or
// filling a sub-call in the new record (answering 2); null removes it.
using OBSERVATEURTRAITEMENT = std::int16_t (*)(CHAMPOBJET* field, std::uint16_t kind, APPELDIFFERE* new_record,
                                               void* data);
void CHAMP_vObservateurTraitement(OBSERVATEURTRAITEMENT observer, void* data);
// Fills the new record with the step that runs a process of the field (or,
// window flag set, the window's "MOD" for kind 213) and then asks the field
// for the focus again when the window's refusal bit was set: 2.
std::int16_t CHAMP_nLanceTraitementEvenement(FENCONTEXTE* window, void* object, std::uint16_t kind,
                                             win::BOOL window_flag, std::uint32_t argument,
                                             APPELDIFFERE* new_record);

// An edit-menu command (event codes 31 to 35) on a field, as the property
// requests of table rows: the answer of the last request (3 for 31 and 32).
std::int16_t CHAMP_nCommandeEdition(CHAMPOBJET* field, std::uint16_t code);
// The field whose context menu was shown last; null when none or gone.
CHAMPOBJET* MENU_pGetChampMenuContextuel();

} // namespace qx
