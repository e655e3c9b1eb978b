// The field names of a window: a table sorted by name that gives the first
// field of each name and ties together the fields that share one name
// (indexed fields, whose members are its occurrences).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Bytes a record counts for in the table's limit.
constexpr int kTailleNomChamp = 37;
constexpr int kTailleMaxNoms = 65540;

win::BOOL FEN_bAlloueNomsChamps(FENCONTEXTE* window);
void FEN_LibereNomsChamps(FENCONTEXTE* window);
// Empties the window's table (its fields are being destroyed with it).
void FEN_vVideNomsChamps(FENCONTEXTE* window);
// Enters the field (already on its window's ring) under its name, upper case.
win::BOOL FEN_bAjouteNomChamp(CHAMPOBJET* field);
win::BOOL FEN_bRetireNomChamp(CHAMPOBJET* field);
// The first field of the name in the window (the current window when none
// is given), null when none; the number of fields of the name in *count.
CHAMPOBJET* FEN_pChercheChamp(FENCONTEXTE* window, const char* name, int* count);
// Occurrence i of an indexed field; the field itself when i is out of range.
CHAMPOBJET* CHAMP_pGetOccurrence(CHAMPOBJET* field, int i);
void CHAMP_LibereOccurrences(CHAMPOBJET* field);
// The field of a name with its first index applied (the second one for
// lists, combos, trees and option groups when it is given).
CHAMPOBJET* FEN_pGetChampIndice(FENCONTEXTE* window, const char* name, const std::uint16_t* indices,
                                int n, int* count);

} // namespace qx
