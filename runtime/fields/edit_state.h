// The shared block of the edit-field procedures: one global-memory block of
// the instance, allocated at start with room for a 200-character text, into
// which window texts are read (FEN_pszGetTexte); it grows on demand and never
// shrinks.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct TEXTEPARTAGE {
    char* block;           // null before the start and after the end
    std::uint16_t capacity; // the longest text it holds
};

// Allocates the block (201 bytes, capacity 200); FALSE when memory fails.
win::BOOL SAISIE_bInitEtatEdition();
// Frees it.
void SAISIE_LibereEtatEdition();
// The block and its capacity, for the readers that grow it.
TEXTEPARTAGE& SAISIE_TextePartage();

} // namespace qx
