// Helpers of the open and save file dialogs: the filter text is pairs of
// lines separated by line feeds, a description line and a pattern line whose
// patterns are separated by ';' (such as "*.txt;*.doc").
#pragma once

#include <cstdint>

namespace qx {

// The 1-based index of the first pair whose pattern line holds a pattern
// whose part after the dot equals the extension without case; 1 when none
// matches, when the text is malformed (a description without its line feed)
// or when either argument is null; 0 for an empty filter.
int FIC_nIndexFiltre(const char* filter, const char* extension);
// A lower-case ASCII letter in upper case; any other character as it is.
char FIC_cMajuscule(char c);

} // namespace qx

#include "win/types.h"

namespace qx {

// Hands the request to the system's help and answers its answer.
win::BOOL UTIL_bAide(win::HWND window, const char* help_file, unsigned command, std::uintptr_t data);

} // namespace qx
