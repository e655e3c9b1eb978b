// Members of the language function library that other subsystems call
// before they are built, the handlers of the library rows whose functions
// are not built yet and the window library's constant rows, not described
// yet (entries in pending.cpp).
#pragma once

#include "functions/conversion_functions.h"
#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstddef>

namespace qx {

// Information box with the current box title; answers 3.
int QRBIB3_nBoiteInfo(const char* text);
// The pending title of the next box (at most 600 characters): stored, taken
// once (TRUE, copied within `size` bytes and cleared; FALSE when none) and
// cleared at start-up.
void QRBIB3_nSetTitreSuivant(const char* text);
win::BOOL QRBIB3_bPrendTitreSuivant(char* buffer, std::size_t size);
void QRBIB3_RazTitreSuivant();
// Non-zero in web mode.
win::BOOL WEB_bEnModeWeb();

// Handlers of the rows of the standard library (1) and of the window
// library (3) whose functions this version does not have: each raises
// "not available" (2791) naming the function.
win::BOOL QRSTD_bNonDisponible(CADREAPPEL* frame);
win::BOOL QRBIB3_bNonDisponible(CADREAPPEL* frame);

} // namespace qx

// The drop call-back of fields: runs a field's drag-and-drop procedure for
// one event kind.
namespace qx {
struct CHAMPOBJET;
win::BOOL CHAMP_vSetProcDnD(CHAMPOBJET* field, std::uint16_t event);
} // namespace qx
