// Steps that reset a window's fields (`RAZ`) and initialise a window again
// (`InitFenêtre`), run as resumable calls.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct FENCONTEXTE;

// Property request that resets a field.
constexpr std::uint16_t kRequeteRaz = 80;

// Fills the new record with the reset step over the window's fields (keep:
// keep the values, else back to the initial ones); 3 for a null window.
std::int16_t FEN_nRazFenetre(FENCONTEXTE* window, std::uint16_t keep, std::uint16_t second,
                             std::uint32_t argument, APPELDIFFERE* new_record);
std::int16_t FEN_nEtapeRaz(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                           std::int16_t previous);
// Fills the new record with the re-initialisation step (reset first when
// `reset`).
std::int16_t FEN_nInitFenetre(FENCONTEXTE* window, std::uint16_t reset, std::uint32_t reinit,
                              std::uint32_t argument, APPELDIFFERE* new_record);
std::int16_t FEN_nEtapeInitFenetre(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                   std::int16_t previous);

} // namespace qx
