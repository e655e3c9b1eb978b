// The modal message loop, itself a step run from a window's call stack: each
// pass takes a pending event, or calls the host's idle call-back, or waits
// for a message (or peeks one), until a result ends it. `Multitache` waits
// a given time through it.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct FENCONTEXTE;

// Options of the loop (the frame's first word).
namespace boucle {
constexpr std::uint16_t UnTour = 1, CedeSurFin = 2, Evenements = 4, FiltreEvenements = 16,
                        SansTimers = 32;
}

using RAPPELINACTIF = void (*)();
// The host's idle call-back (null removes it).
void RUN_vSetRappelInactif(RAPPELINACTIF callback);
RAPPELINACTIF RUN_pGetRappelInactif();

// Fills the new record with the modal-loop step; answers 2.
std::int16_t FEN_nBoucleModale(FENCONTEXTE* window, std::uint16_t options, std::uint16_t non_blocking,
                               APPELDIFFERE* new_record);
std::int16_t RUN_nEtapeBoucleModale(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                    std::int16_t previous);

// Hundredths of a second since midnight, local time.
std::uint32_t RUN_nCentiemesDuJour();
// Fills the new record with the `Multitache` step: a wait of `duration`
// hundredths of a second with the message loop running (a: no pending
// events; b: yield on a sub-step's end of program); answers 2.
std::int16_t FEN_nMultitache(FENCONTEXTE* window, FENCONTEXTE* target, std::uint32_t duration,
                             std::uint16_t a, std::uint16_t b, std::uint32_t argument,
                             APPELDIFFERE* new_record);
std::int16_t FEN_nEtapeMultitache(FENCONTEXTE* window, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                  std::int16_t previous);

} // namespace qx
