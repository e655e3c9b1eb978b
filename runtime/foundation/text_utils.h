// Texts of the runtime (Windows-1252): blank trimming in place, and the
// folding that compares texts without case or accents.
#pragma once

#include "win/types.h"

#include <cstddef>

namespace qx {

// Puts a terminator at position n - 1 when n is not 0, then removes trailing
// blanks (fixed-width text fields). Only the blank (32) counts; a null text
// is left alone. Each answers its text.
char* UTIL_pszTronqueEspaces(char* text, std::size_t n);
char* UTIL_pszSupprimeEspacesGauche(char* text);
char* UTIL_pszSupprimeEspacesDroite(char* text);
char* UTIL_pszSupprimeEspaces(char* text);

// The folded form of one character: upper case without accent (é -> E,
// ç -> C, ÿ -> Y); every other code, ß included, is itself.
unsigned char UTIL_cSansAccent(unsigned char c);
// Folds a text in place.
void UTIL_vMajusculeSansAccent(char* text);
// TRUE when two texts are equal once folded.
win::BOOL UTIL_bEgalSansCasse(const char* a, const char* b);

void UTIL_vCopieBloc(void* destination, const void* source, std::size_t size);
// Copies at most `most` characters of text into out (size bytes), cut to fit
// and always terminated.
void UTIL_vCopieTexteBorne(char* out, std::size_t size, const char* text, std::size_t most);

} // namespace qx
