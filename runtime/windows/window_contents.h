// The contents of a loaded window: its menu bar, pop-up and context menus,
// its fields and the links of its euro fields; the fields of a plane created
// when the plane is first shown; the fields-created flag the field creation
// raises.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct FENCONTEXTE;

// Builds the menus, the fields and the euro links of the loaded description
// (handle, record number). FALSE when the description has no record.
win::BOOL FEN_bCreeContenu(std::uint32_t handle, std::uint16_t number);
// The same for the description a window object keeps.
win::BOOL FEN_bCreeContenu(FENCONTEXTE* window);
// Creates the fields of `plane` of an open window not created yet; 1 when
// at least one was created, else 0.
std::uint16_t FEN_nCreeChampsDescription(FENCONTEXTE* window, std::int16_t plane);

// The fields-created flag: raised by every field creation, cleared by
// FEN_nCreeChampsDescription.
void FEN_vNoteChampCree();
std::uint16_t FEN_nChampsCrees();

} // namespace qx
