// The host's look-ups between window handles and object names.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

// Copies an object name into a buffer of size + 1 bytes: TRUE when its
// length is at most `size`, else FALSE with the buffer untouched.
win::BOOL EXE_bCopieNomObjet(const char* name, char* buffer, int size);

} // namespace qx

extern "C" {
// The object name of a window ("WINDOW") or of a control ("WINDOW.FIELD",
// "WINDOW.FIELD,3" in an array).
win::BOOL bEXE_GetQuilexName(std::uint32_t instance, win::HWND handle, char* buffer, std::int16_t size);
// The same over the occupied rows of the instance table.
win::BOOL bEXE_GetQuilexName2(win::HWND handle, char* buffer, std::int16_t size);
// The control window of a named field, else the handle of a named window.
win::HWND hEXE_GetHandleFromQuilexName(std::uint32_t instance, const char* name);
}
