/*
 * Serves the Windows environment calls from the process's own Linux environment, keeping no second
 * copy of the variables. Text is converted between code page 1252 and UTF-8 on the way in and out,
 * and lookups by name share one resolver that prefers the exact spelling before a caseless match.
 * A block is a snapshot that later changes do not reach; it stays registered until
 * FreeEnvironmentStringsA takes it back.
 */
#include "win/environment.h"

#include "kernel/upper_text.h"
#include "layer/codepage.h"
#include "win/last_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

extern char** environ;

namespace win {

namespace {

// The Linux name of a variable: the exact one when set, else the first whose
// name matches without case; empty when none.
std::string linux_name_of(const std::string& name_1252) {
    std::string exact = cp1252_to_utf8(name_1252);
    if (std::getenv(exact.c_str())) return exact;
    std::string want = detail::upper_text(name_1252);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq || eq == *e) continue;
        std::string n(*e, static_cast<std::size_t>(eq - *e));
        if (detail::upper_text(utf8_to_cp1252(n)) == want) return n;
    }
    return {};
}

// Blocks handed out and not yet freed.
std::set<char*>& live_blocks() {
    static std::set<char*> s;
    return s;
}

} // namespace

LPSTR GetEnvironmentStringsA() {
    std::string block;
    for (char** e = environ; e && *e; ++e) {
        if (!std::strchr(*e, '=')) continue;
        block += utf8_to_cp1252(*e);
        block += '\0';
    }
    // The block ends with an empty string after the last entry, so an empty environment still
    // yields two terminators.
    if (block.empty()) block += '\0';
    block += '\0';
    char* out = new char[block.size()];
    std::memcpy(out, block.data(), block.size());
    live_blocks().insert(out);
    return out;
}

LPSTR GetEnvironmentStrings() {
    return GetEnvironmentStringsA();
}

BOOL FreeEnvironmentStringsA(LPSTR block) {
    // Erasing first means a second free, or a pointer from elsewhere, is refused and never reaches
    // delete[].
    if (!live_blocks().erase(block)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    delete[] block;
    return TRUE;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR out, DWORD size) {
    if (!name || !*name) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string n = linux_name_of(name);
    const char* v = n.empty() ? nullptr : std::getenv(n.c_str());
    if (!v) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string value = utf8_to_cp1252(v);
    // The needed size counts the terminator; the success result below does not. A value of 5
    // characters with size 5 returns 6 and writes nothing.
    if (!out || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
    std::memcpy(out, value.c_str(), value.size() + 1);
    // Zero is also the failure result, so the last error tells an empty value from a missing one.
    if (value.empty()) SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (!name || !*name || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string n = linux_name_of(name);
    if (!value) {
        if (n.empty()) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return FALSE;
        }
        unsetenv(n.c_str());
        return TRUE;
    }
    // Only a new variable takes the caller's spelling: setting PATH while just Path exists changes
    // Path.
    if (n.empty()) n = cp1252_to_utf8(name);
    if (setenv(n.c_str(), cp1252_to_utf8(value).c_str(), 1) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

} // namespace win
