// The start and the end of a project, run as resumable steps on the root
// window object: the project's start code, its first window (modal), its end
// code; then its windows and its root closed. A window opened with no project
// makes a root of its own.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct APPELDIFFERE;
struct FENCONTEXTE;

// The processes and flags of the project's two code objects.
constexpr std::uint16_t kProcessusInitProjet = 210, kOptionsInitProjet = 36;

// Starts a project: answers 2 with the project-start step in `new_record`,
// 4 on failure (reported). With no name, ends the open project instead (2 with
// the project-end step), or answers 3 when none is open.
std::int16_t FEN_nDemarreProjet(const char* name, win::BOOL from_command, void* callback, std::uint32_t value,
                                APPELDIFFERE* new_record);
std::int16_t FEN_nLancePremiereFenetre(FENCONTEXTE* root, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                       std::int16_t previous);
// Fills `new_record` with the project-end step on the root (mode non-zero:
// the root is closed even without a project); answers 2.
std::int16_t FEN_nDebutProjetDiffere(FENCONTEXTE* root, std::uint16_t mode, APPELDIFFERE* new_record);
std::int16_t FEN_nEtapeFinProjet(FENCONTEXTE* root, APPELDIFFERE* record, APPELDIFFERE* new_record,
                                 std::int16_t previous);

// The root without a project, made once for a window opened alone.
win::BOOL FEN_bPremiereFenetre();
void FEN_vFermeRacine(FENCONTEXTE* root);
// Instance start-up: the opening flags cleared.
void FEN_vRazOuverture();
// TRUE when the root was made without a project and no top-level window is open.
win::BOOL EXE_bPlusDeFenetre();
win::BOOL FEN_bApplicationOuverte();

// Call-backs kept with the project layer that answer without any effect.
std::int32_t EXE_nCommandeVide();
std::uint32_t OLEX_dwIdentite(std::uint32_t value);

} // namespace qx
