// The file, profile and registry calls as exports of the system modules, for
// code that finds them by name (GetProcAddress, calls into outside DLLs).
#include "win/files.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/registry.h"

namespace win {

namespace {

// Each Export registers itself when it is constructed.
#define QX_EXPORT(module, fn) Export(module, #fn, reinterpret_cast<FARPROC>(&fn))

// The array is never read here; what counts is the construction of its elements, which happens
// during static initialisation. Code in another source file's static initialisers cannot rely on
// these names being registered yet. The macro turns the function's identifier into the exported
// name, so the spelling of the C++ function, its A suffix or leading underscore included, is what
// a lookup must ask for. Each address is stored under the one type FARPROC, so a caller has to
// cast it back to the function's real signature, calling convention included, before calling it.
const Export exports[] = {
    QX_EXPORT("KERNEL32.DLL", CreateFileA),
    QX_EXPORT("KERNEL32.DLL", ReadFile),
    QX_EXPORT("KERNEL32.DLL", WriteFile),
    QX_EXPORT("KERNEL32.DLL", SetFilePointer),
    QX_EXPORT("KERNEL32.DLL", SetEndOfFile),
    QX_EXPORT("KERNEL32.DLL", FlushFileBuffers),
    QX_EXPORT("KERNEL32.DLL", GetFileSize),
    QX_EXPORT("KERNEL32.DLL", GetFileTime),
    QX_EXPORT("KERNEL32.DLL", SetFileTime),
    QX_EXPORT("KERNEL32.DLL", LockFile),
    QX_EXPORT("KERNEL32.DLL", UnlockFile),
    QX_EXPORT("KERNEL32.DLL", OpenFile),
    QX_EXPORT("KERNEL32.DLL", _lread),
    QX_EXPORT("KERNEL32.DLL", _lwrite),
    QX_EXPORT("KERNEL32.DLL", _llseek),
    QX_EXPORT("KERNEL32.DLL", _lclose),
    QX_EXPORT("KERNEL32.DLL", DeleteFileA),
    QX_EXPORT("KERNEL32.DLL", MoveFileA),
    QX_EXPORT("KERNEL32.DLL", MoveFileExA),
    QX_EXPORT("KERNEL32.DLL", CopyFileA),
    QX_EXPORT("KERNEL32.DLL", CreateDirectoryA),
    QX_EXPORT("KERNEL32.DLL", RemoveDirectoryA),
    QX_EXPORT("KERNEL32.DLL", GetFileAttributesA),
    QX_EXPORT("KERNEL32.DLL", SetFileAttributesA),
    QX_EXPORT("KERNEL32.DLL", FindFirstFileA),
    QX_EXPORT("KERNEL32.DLL", FindNextFileA),
    QX_EXPORT("KERNEL32.DLL", FindClose),
    QX_EXPORT("KERNEL32.DLL", GetFullPathNameA),
    QX_EXPORT("KERNEL32.DLL", GetShortPathNameA),
    QX_EXPORT("KERNEL32.DLL", GetLongPathNameA),
    QX_EXPORT("KERNEL32.DLL", GetCurrentDirectoryA),
    QX_EXPORT("KERNEL32.DLL", SetCurrentDirectoryA),
    QX_EXPORT("KERNEL32.DLL", GetDriveTypeA),
    QX_EXPORT("KERNEL32.DLL", GetLogicalDrives),
    QX_EXPORT("KERNEL32.DLL", GetVolumeInformationA),
    QX_EXPORT("KERNEL32.DLL", GetDiskFreeSpaceA),
    QX_EXPORT("KERNEL32.DLL", GetDiskFreeSpaceExA),
    QX_EXPORT("KERNEL32.DLL", GetTempPathA),
    QX_EXPORT("KERNEL32.DLL", GetTempFileNameA),
    QX_EXPORT("KERNEL32.DLL", GetWindowsDirectoryA),
    QX_EXPORT("KERNEL32.DLL", GetSystemDirectoryA),
    QX_EXPORT("KERNEL32.DLL", GetPrivateProfileStringA),
    QX_EXPORT("KERNEL32.DLL", GetPrivateProfileIntA),
    QX_EXPORT("KERNEL32.DLL", WritePrivateProfileStringA),
    QX_EXPORT("KERNEL32.DLL", GetProfileStringA),
    QX_EXPORT("KERNEL32.DLL", GetProfileIntA),
    QX_EXPORT("KERNEL32.DLL", WriteProfileStringA),
    QX_EXPORT("MPR.DLL", WNetAddConnectionA),
    QX_EXPORT("MPR.DLL", WNetCancelConnectionA),
    QX_EXPORT("ADVAPI32.DLL", RegOpenKeyExA),
    QX_EXPORT("ADVAPI32.DLL", RegOpenKeyA),
    QX_EXPORT("ADVAPI32.DLL", RegCreateKeyExA),
    QX_EXPORT("ADVAPI32.DLL", RegCreateKeyA),
    QX_EXPORT("ADVAPI32.DLL", RegQueryValueExA),
    QX_EXPORT("ADVAPI32.DLL", RegQueryValueA),
    QX_EXPORT("ADVAPI32.DLL", RegSetValueExA),
    QX_EXPORT("ADVAPI32.DLL", RegSetValueA),
    QX_EXPORT("ADVAPI32.DLL", RegEnumKeyExA),
    QX_EXPORT("ADVAPI32.DLL", RegEnumKeyA),
    QX_EXPORT("ADVAPI32.DLL", RegEnumValueA),
    QX_EXPORT("ADVAPI32.DLL", RegDeleteValueA),
    QX_EXPORT("ADVAPI32.DLL", RegDeleteKeyA),
    QX_EXPORT("ADVAPI32.DLL", RegCloseKey),
    QX_EXPORT("ADVAPI32.DLL", RegFlushKey),
};

#undef QX_EXPORT

} // namespace

} // namespace win
