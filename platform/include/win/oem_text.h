// Texts between Windows-1252 and the OEM code page of the console and of
// CF_OEMTEXT: code page 850 (multilingual Latin 1). A character the other
// page lacks becomes '?'.
#pragma once

#include "win/types.h"

namespace win {

// Source and destination may be the same buffer. FALSE for a null pointer.
BOOL CharToOemA(LPCSTR src, LPSTR dst);
BOOL OemToCharA(LPCSTR src, LPSTR dst);
BOOL CharToOemBuffA(LPCSTR src, LPSTR dst, DWORD length);
BOOL OemToCharBuffA(LPCSTR src, LPSTR dst, DWORD length);

// One character.
unsigned char cp1252_to_oem(unsigned char c);
unsigned char oem_to_cp1252(unsigned char c);

} // namespace win
