// The system's identity: version, computer and user names, command line.
#pragma once

#include "win/last_error.h"
#include "win/types.h"

#include <string>

namespace win {

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize; // set by the caller: sizeof(OSVERSIONINFOA)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};

// The NT family, version 5.1 build 2600 unless a test set another: major
// version in the low byte, minor in the next, build in the high word, whose
// top bit is clear for the NT family.
DWORD GetVersion();
// FALSE with ERROR_INSUFFICIENT_BUFFER unless dwOSVersionInfoSize is the
// structure's size.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// The host name, upper-case, cut to 15 characters. *size is the buffer's
// size on entry and the length on return; a buffer too small answers FALSE
// with ERROR_BUFFER_OVERFLOW and the size needed (terminator included).
BOOL GetComputerNameA(LPSTR out, LPDWORD size);
// The login name. *size is the buffer's size on entry and the length with
// its terminator on return; too small: FALSE, ERROR_INSUFFICIENT_BUFFER.
BOOL GetUserNameA(LPSTR out, LPDWORD size);

// The command line: the program's file in Windows form, then its arguments
// (those with blanks or quotes quoted). The host may set it instead
// (set_command_line).
LPSTR GetCommandLineA();
// Accepted and answered unchanged: file handles are not limited here.
UINT SetHandleCount(UINT count);

namespace system {
// Reported version, for tests of code that tells systems apart.
void set_version(DWORD major, DWORD minor, DWORD build, DWORD platform);
void reset_version();
// Replaces the command line (Windows-1252).
void set_command_line(std::string line);
} // namespace system

} // namespace win
