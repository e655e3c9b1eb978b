// The current directory and full path names.
#include "kernel/drive_map.h"
#include "kernel/beneath.h"
#include "kernel/file_system.h"
#include "layer/drive_map.h"
#include "win/files.h"
#include "win/last_error.h"

#include <cstring>
#include <sys/stat.h>

namespace win {

// Answers the length without the terminator on success, but the size with it when the buffer is
// missing or too small: "C:\DIR\A.TXT" gives 12, or 13 if size is 12 or less.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part) {
    if (file_part) *file_part = nullptr;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = full_windows_path(name);
    if (full.empty()) {
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }
    if (!buffer || size < full.size() + 1) return DWORD(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    // Points into the caller's buffer, just after the last backslash. A path that ends in one has
    // no file part, and the pointer stays null.
    if (file_part && full.back() != '\\') *file_part = buffer + full.rfind('\\') + 1;
    return DWORD(full.size());
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string cur = current_directory_of(0);
    if (!buffer || size < cur.size() + 1) return DWORD(cur.size() + 1);
    std::memcpy(buffer, cur.c_str(), cur.size() + 1);
    return DWORD(cur.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    auto r = fs::resolve_or_fail(path ? path : std::string_view(), true);
    if (!r) return FALSE;
    auto st = fs::stat_resolved(*r);
    // The directory is checked before the change, so a failure leaves the current one as it was.
    if (!st || !S_ISDIR(st->st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    fs_internal::set_current(r->windows);
    return TRUE;
}

} // namespace win
