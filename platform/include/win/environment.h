// The process environment in Windows form and Windows-1252.
//
// The Linux environment is the store: texts are converted at each call, and
// SetEnvironmentVariableA changes the real environment (so that libraries and
// child processes see it). Names are matched without case, an exact match
// first.
#pragma once

#include "win/types.h"

namespace win {

// A copy of the block, "NAME=value\0NAME=value\0\0", to be freed with
// FreeEnvironmentStringsA. An empty environment is "\0\0".
LPSTR GetEnvironmentStringsA();
LPSTR GetEnvironmentStrings();
BOOL FreeEnvironmentStringsA(LPSTR block);

// Answers the value's length when it fits in `size` with its terminator,
// otherwise the size needed (terminator included) and the buffer is left
// alone; 0 with ERROR_ENVVAR_NOT_FOUND when the name is not set (0 with no
// error for an empty value).
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR out, DWORD size);
// A null value removes the variable. A name that is empty or holds "=" is
// refused with ERROR_INVALID_PARAMETER.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

} // namespace win
