// Small instance-wide flags and values shared across the runtime: those of
// the command context of the external command interface (cleared with it at
// start-up) and a few globals of the instance.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Windows opened by the open sequence and not yet closed; incrementing also
// sets the "a window was opened" flag.
std::uint16_t EXE_nNiveauOuverture();
void EXE_IncNiveauOuverture();
void EXE_DecNiveauOuverture();
win::BOOL EXE_bFenetreOuverte();
// Answers the previous value.
win::BOOL EXE_bSetFenetreOuverte(win::BOOL on);
// The value kept between the open command and the new window's start.
std::uint32_t EXE_dwGetOptionAppel();
void EXE_SetOptionAppel(std::uint32_t value);

// Status of the last external command: its value, and its kind (0 value, 1 key).
std::uint32_t CMD_dwGetValeurStatut();
std::uint16_t CMD_wGetTypeStatut();
// The reply buffer of the running external command.
void CMD_SetBufferRetour(char* buffer);
// The 3-character key of the reply (its bytes 2 to 4), terminated; `out`
// holds 4 bytes.
void CMD_GetToucheRetour(char* out);

// Set after the error box of a command or object function; the setter
// answers the previous value.
win::BOOL EXE_bErreurSignalee();
win::BOOL EXE_bSetErreurSignalee(win::BOOL on);

// The size answered to WM_GETMINMAXINFO while a window's object does not
// exist yet; the getter packs height x 65536 + width.
void FEN_SetTailleCreation(std::uint16_t width, std::uint16_t height);
std::uint32_t FEN_dwGetTailleCreation();

// The instance's work buffer (null when no instance runs); 65520 usable bytes
// stored in `size` when given.
std::uint8_t* EXE_pGetBufferTravail(std::uint32_t* size);
// The runtime's own module, for its resources.
win::HMODULE EXE_pGetContexte3();
win::HMODULE EXE_pGetContexte3Bis();
// The instance check of the look-up exports: every value passes.
win::BOOL EXE_bInstanceValide(std::uint32_t instance);

} // namespace qx
