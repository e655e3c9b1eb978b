// The window engine's runtime modules, started and ended with the instance:
// the window-description library, the style table, the work areas of the
// description readers, the opened-library list and the object pool.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Starts the description layer (fatal message 549 when its library cannot be
// loaded, answering FALSE), then the modules; TRUE when started.
win::BOOL EXE_bDemarreModules();
// The style table, the work areas and the object pool; FALSE when memory fails.
win::BOOL EXE_bInitModules();
// Closes the project description and ends the modules and the description layer.
void EXE_vArreteModules();

// The work areas of the description readers: 18 consecutive areas of one
// zeroed block; null for an index outside 0-17 or before the start.
constexpr int kNbZonesTravail = 18;
std::uint8_t* EXE_pZoneTravail(int index);
std::uint32_t EXE_nTailleZoneTravail(int index);
// The table of 12 style handles.
constexpr int kNbStyles = 12;
void** EXE_pTableStyles();
// The module's object pool (200 entries); 0 before the start.
int EXE_nPoolModules();

} // namespace qx
