// Object names of the language: "W.F,3", "W->F,3", "F,3", resolved to a
// window, a field, its occurrence and its indexes.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct APPELTRAITEMENT;
struct CHAMPOBJET;

// Splits a name in place: the window part (at most 260 characters, before the
// first "->", else the first '.') into window_name (261 bytes), up to n
// indexes (65535 when not given), and the field part (at most 30 characters)
// moved to the start of the name. FALSE when a part is too long or the
// separator is followed by a point.
win::BOOL ARBOR_bDecoupeNomObjet(char* name, char* window_name, std::uint16_t* indices, int n);
// Resolves an object name for the running process of the call record (or
// none): 0 when it designates no field, else 1 or the number of fields of
// that name; the field keeps the indexes of the name.
int ARBOR_bGetChampFromName(APPELTRAITEMENT* call, const char* name, CHAMPOBJET** field);
// A field named from no running process ("WINDOW.FIELD,INDEX"); null when none.
CHAMPOBJET* ARBOR_pChercheChamp(const char* name);
// Two one-based indexes (-1 absent) as one zero-based index.
std::uint16_t CMD_nCombineIndices(int a, int b);

} // namespace qx
