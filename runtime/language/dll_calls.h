// Calls of any exported function of an outside shared library by name, with
// integer, real and text arguments marshalled through libffi. A module that
// is not loaded yet is loaded for the call and unloaded after it; one already
// loaded stays as it was. Modules come only from the directories that the
// module layer searches.
#pragma once

#include "language/registry/call_frame.h"

#include <cstdint>

namespace qx {

namespace appeldll {
// Modes of the three language functions; only the 32-bit form calls.
constexpr int Mode16 = 0, ModeLong = 1, Mode32 = 2;
// Answers: the function was called; the call was abandoned.
constexpr int Appele = 3, Abandonne = 4;
constexpr int NomMax = 260;
} // namespace appeldll

// Frame argument 1 is the module name, 2 the function name, 3 onward the
// function's arguments. The function's 32-bit result, or the text it wrote
// into an output buffer (a text argument beginning with the characters 1
// and 2 asks for one), becomes the frame's result.
int DLL_nAppelle(int mode, CADREAPPEL* frame);

} // namespace qx
