// Profile (INI) files with the system's rules.
//
// A bare file name lives in the Windows directory; the Windows profile is
// WIN.INI there. Sections and keys match without case; the default is given
// only when the key is absent (an empty value stays empty); results are cut
// to the buffer; a null section lists the sections and a null key the keys of
// a section, each name followed by a zero and the list by a second zero.
// Writing creates the file when needed and leaves every other line of it as
// it was; a null key deletes the section and a null value the key. Files are
// read and written at every call: there is no cache to flush.
#pragma once

#include "win/types.h"

namespace win {

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                               DWORD size, LPCSTR file);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT default_value);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

} // namespace win
