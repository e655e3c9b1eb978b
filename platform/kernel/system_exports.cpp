// The platform's functions as exports of the system modules, for code that
// finds them by name (GetProcAddress, calls into outside DLLs): the kernel's
// own but the file, profile and registry calls (file_exports.cpp). USER and
// GDI register theirs beside their own code.
#include "layer/codepage.h"
#include "win/environment.h"
#include "win/heap.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/lstr.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/mutex.h"
#include "win/process.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/time.h"
#include "win/wsprintf.h"

namespace win {

namespace {

// Each Export registers itself when it is constructed.
#define QX_EXPORT(module, fn) Export(module, #fn, reinterpret_cast<FARPROC>(&fn))

// Constructing this array during static initialization does the registering, in the order listed;
// no function here has to be called. QX_EXPORT("KERNEL32.DLL", Sleep) becomes
// Export("KERNEL32.DLL", "Sleep", ...) with the address of Sleep, so the registered name is the
// spelling in the table and renaming a function renames its export. The cast to FARPROC drops the
// signature: whoever fetches the address must cast it back to the right type and calling
// convention, unchecked by the compiler. The module is stated per entry because it does not follow
// from where the function is defined: GetUserNameA belongs to ADVAPI32.DLL.
const Export exports[] = {
    QX_EXPORT("KERNEL32.DLL", GetTickCount),
    QX_EXPORT("KERNEL32.DLL", Sleep),
    QX_EXPORT("KERNEL32.DLL", GetLocalTime),
    QX_EXPORT("KERNEL32.DLL", GetSystemTime),
    QX_EXPORT("KERNEL32.DLL", GetLastError),
    QX_EXPORT("KERNEL32.DLL", SetLastError),
    QX_EXPORT("KERNEL32.DLL", GetVersion),
    QX_EXPORT("KERNEL32.DLL", GetVersionExA),
    QX_EXPORT("KERNEL32.DLL", GetComputerNameA),
    QX_EXPORT("KERNEL32.DLL", GetCommandLineA),
    QX_EXPORT("KERNEL32.DLL", SetHandleCount),
    QX_EXPORT("KERNEL32.DLL", SetErrorMode),
    QX_EXPORT("KERNEL32.DLL", ExitProcess),
    QX_EXPORT("KERNEL32.DLL", FatalAppExitA),
    QX_EXPORT("KERNEL32.DLL", LoadLibraryA),
    QX_EXPORT("KERNEL32.DLL", FreeLibrary),
    QX_EXPORT("KERNEL32.DLL", GetProcAddress),
    QX_EXPORT("KERNEL32.DLL", GetModuleHandleA),
    QX_EXPORT("KERNEL32.DLL", GetModuleFileNameA),
    QX_EXPORT("KERNEL32.DLL", FindResourceA),
    QX_EXPORT("KERNEL32.DLL", LoadResource),
    QX_EXPORT("KERNEL32.DLL", LockResource),
    QX_EXPORT("KERNEL32.DLL", SizeofResource),
    QX_EXPORT("KERNEL32.DLL", FreeResource),
    QX_EXPORT("KERNEL32.DLL", CreateMutexA),
    QX_EXPORT("KERNEL32.DLL", OpenMutexA),
    QX_EXPORT("KERNEL32.DLL", ReleaseMutex),
    QX_EXPORT("KERNEL32.DLL", WaitForSingleObject),
    QX_EXPORT("KERNEL32.DLL", CloseHandle),
    QX_EXPORT("KERNEL32.DLL", GetEnvironmentStringsA),
    QX_EXPORT("KERNEL32.DLL", GetEnvironmentStrings),
    QX_EXPORT("KERNEL32.DLL", FreeEnvironmentStringsA),
    QX_EXPORT("KERNEL32.DLL", GetEnvironmentVariableA),
    QX_EXPORT("KERNEL32.DLL", SetEnvironmentVariableA),
    QX_EXPORT("KERNEL32.DLL", lstrlenA),
    QX_EXPORT("KERNEL32.DLL", lstrcpyA),
    QX_EXPORT("KERNEL32.DLL", lstrcpynA),
    QX_EXPORT("KERNEL32.DLL", lstrcatA),
    QX_EXPORT("KERNEL32.DLL", lstrcmpA),
    QX_EXPORT("KERNEL32.DLL", lstrcmpiA),
    QX_EXPORT("KERNEL32.DLL", MultiByteToWideChar),
    QX_EXPORT("KERNEL32.DLL", WideCharToMultiByte),
    QX_EXPORT("USER32.DLL", wsprintfA),
    QX_EXPORT("USER32.DLL", wvsprintfA),
    QX_EXPORT("USER32.DLL", LoadStringA),
    QX_EXPORT("USER32.DLL", LoadCursorA),
    QX_EXPORT("USER32.DLL", LoadIconA),
    QX_EXPORT("USER32.DLL", CharUpperA),
    QX_EXPORT("USER32.DLL", CharLowerA),
    QX_EXPORT("USER32.DLL", CharUpperBuffA),
    QX_EXPORT("USER32.DLL", CharLowerBuffA),
    QX_EXPORT("USER32.DLL", IsCharAlphaA),
    QX_EXPORT("USER32.DLL", IsCharAlphaNumericA),
    QX_EXPORT("USER32.DLL", IsCharUpperA),
    QX_EXPORT("USER32.DLL", IsCharLowerA),
    QX_EXPORT("ADVAPI32.DLL", GetUserNameA),
    QX_EXPORT("KERNEL32.DLL", GlobalAlloc),
    QX_EXPORT("KERNEL32.DLL", GlobalReAlloc),
    QX_EXPORT("KERNEL32.DLL", GlobalLock),
    QX_EXPORT("KERNEL32.DLL", GlobalUnlock),
    QX_EXPORT("KERNEL32.DLL", GlobalSize),
    QX_EXPORT("KERNEL32.DLL", GlobalFlags),
    QX_EXPORT("KERNEL32.DLL", GlobalFree),
    QX_EXPORT("KERNEL32.DLL", GlobalHandle),
    QX_EXPORT("KERNEL32.DLL", HeapCreate),
    QX_EXPORT("KERNEL32.DLL", HeapDestroy),
    QX_EXPORT("KERNEL32.DLL", HeapAlloc),
    QX_EXPORT("KERNEL32.DLL", HeapReAlloc),
    QX_EXPORT("KERNEL32.DLL", HeapFree),
    QX_EXPORT("KERNEL32.DLL", HeapSize),
    QX_EXPORT("KERNEL32.DLL", GetProcessHeap),
    QX_EXPORT("VERSION.DLL", GetFileVersionInfoSizeA),
    QX_EXPORT("VERSION.DLL", GetFileVersionInfoA),
    QX_EXPORT("VERSION.DLL", VerQueryValueA),
};

#undef QX_EXPORT

} // namespace

} // namespace win
