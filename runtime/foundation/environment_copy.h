// The copy of the process environment that the language's functions read:
// one text, an entry per line (CR LF between lines, none after the last),
// the leading run of letters and digits of each entry upper-cased.
#pragma once

#include "win/types.h"

namespace qx {

// Copies an environment block ("NAME=value\0...\0\0"), replacing the previous
// copy; the copy is sized from the block, whatever its size. FALSE when
// memory fails (no copy is kept then).
win::BOOL EXE_CopieEnvironnement(const char* block);
// The same from the process's own environment.
win::BOOL EXE_CopieEnvironnementProcessus();
void EXE_LibereEnvironnement();
// The copy, null when none.
const char* EXE_pGetEnvironnement();
// Upper-cases `name` in place (a-z only), then copies the first line that
// begins with it (callers pass "TEMP=") into `out`, at most size - 1
// characters and a terminator. FALSE when no copy exists or no line matches;
// `out` is then empty.
win::BOOL EXE_bChercheEnvironnement(char* name, char* out, int size);

} // namespace qx
