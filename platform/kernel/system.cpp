/*
 * Answers the Win32 questions about the system and the process: version, computer name, user name
 * and command line. One function-local State holds what can be overridden, the version and the
 * command line; the functions in namespace system write it and the getters read it at each call,
 * so an override takes effect from the next call on. The computer and user names are not stored
 * but asked of the host again each time. State has no lock of its own.
 */
#include "win/system.h"

#include "layer/codepage.h"
#include "layer/drive_map.h"
#include "win/last_error.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace win {

namespace {

struct Version {
    DWORD major = 5, minor = 1, build = 2600, platform = VER_PLATFORM_WIN32_NT;
};

struct State {
    Version version;
    // Empty until GetCommandLineA first builds the text or set_command_line supplies one; after
    // that the process is not asked again.
    std::optional<std::string> command_line;
    // The copy callers get a pointer into, kept apart from command_line so that replacing the line
    // does not at once disturb text already handed out.
    std::string command_line_buffer;
};

State& state() {
    static State s;
    return s;
}

// One argument, quoted when it holds blanks or quotes.
void append_argument(std::string& line, const std::string& arg) {
    if (!line.empty()) line += ' ';
    // An empty argument takes the quoted path too and becomes "", otherwise it would vanish from
    // the line. The text say "hi" becomes "say \"hi\"".
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    for (char c : arg) {
        if (c == '"') line += '\\';
        line += c;
    }
    line += '"';
}

// The program's file in Windows form, then its arguments as they were given.
std::string command_line_of_process() {
    char exe[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length n.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string line;
    if (n > 0)
        append_argument(line, windows_path_of(std::string(exe, static_cast<std::size_t>(n))));
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t start = raw.find('\0'); // past the program's own name
    // Arguments are separated by NULs. For "prog\0a\0b\0" (9 bytes) start goes 4, 6, 8, giving a
    // and b, and stops at 8 because nothing follows the last NUL. Two NULs in a row give an empty
    // argument.
    while (start != std::string::npos && start + 1 < raw.size()) {
        std::size_t end = raw.find('\0', start + 1);
        std::size_t len = (end == std::string::npos ? raw.size() : end) - start - 1;
        append_argument(line, utf8_to_cp1252(std::string_view(raw).substr(start + 1, len)));
        start = end;
    }
    return line;
}

} // namespace

DWORD GetVersion() {
    const Version& v = state().version;
    // The build keeps 15 bits because the top bit marks a platform other than NT. The default
    // 5.1.2600 packs to 0x0A280105: build 0x0A28 above, then minor 1, then major 5.
    DWORD build = v.build & 0x7FFF;
    if (v.platform != VER_PLATFORM_WIN32_NT) build |= 0x8000;
    return (v.major & 0xFF) | (v.minor & 0xFF) << 8 | build << 16;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    // The extended structure adds 8 bytes (service pack numbers, suite, type).
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) + 8)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const Version& v = state().version;
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // info + 1 is the first byte after the base structure, so this touches the extra 8 bytes only
    // when the caller declared them.
    if (info->dwOSVersionInfoSize > sizeof(OSVERSIONINFOA)) std::memset(info + 1, 0, 8);
    return TRUE;
}

BOOL GetComputerNameA(LPSTR out, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::strcpy(host, "localhost");
    std::string name = utf8_to_cp1252(host);
    name = name.substr(0, name.find('.')); // the first label only
    if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
    for (char& c : name)
        c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
    // The two outcomes count differently: a failure stores the size needed with the terminator, a
    // success the length without it. For BOX, a size of 3 fails and becomes 4; a size of 4
    // succeeds and becomes 3.
    if (!out || *size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

BOOL GetUserNameA(LPSTR out, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    // The account of the effective user comes first, then USER; with neither, the name is empty
    // and the call still succeeds. Unlike GetComputerNameA, the size stored on success includes
    // the terminator.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = pw->pw_name;
    else if (const char* u = std::getenv("USER"))
        name = u;
    name = utf8_to_cp1252(name);
    if (!out || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

LPSTR GetCommandLineA() {
    auto& s = state();
    if (!s.command_line) s.command_line = command_line_of_process();
    // Assigning only when the texts differ leaves the pointer alone on repeated calls. A caller
    // that wrote into the buffer gets the original text back at the next call.
    if (s.command_line_buffer != *s.command_line) // keeps earlier answers valid
        s.command_line_buffer = *s.command_line;
    return s.command_line_buffer.data();
}

UINT SetHandleCount(UINT count) {
    return count;
}

namespace system {

void set_version(DWORD major, DWORD minor, DWORD build, DWORD platform) {
    state().version = {major, minor, build, platform};
}

void reset_version() {
    // Assigning {} brings back the default member values of Version, 5.1.2600 on NT.
    state().version = {};
}

void set_command_line(std::string line) {
    state().command_line = std::move(line);
}

} // namespace system

} // namespace win
