// The C run-time's file and drive calls over the Win32-shaped calls.
#include "win/crt.h"

#include "kernel/beneath.h"
#include "kernel/file_system.h"
#include "layer/drive_map.h"
#include "win/files.h"
#include "win/last_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Folds Win32 errors into the few errno values used here; a code not listed becomes EINVAL.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_DIR_NOT_EMPTY:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    default:
        return EINVAL;
    }
}

// Must run directly after the failed call, before another one can change the last error. The -1
// lets callers return it as their own result.
int fail_from_last_error() {
    errno = errno_of(GetLastError());
    return -1;
}

} // namespace

// Drives count from 1, so 'A' is 1 and 'C' is 3; _chdrive reverses this.
int _getdrive() {
    return current_drive() - 'A' + 1;
}

int _chdrive(int drive) {
    // The range is checked first, so that select_drive is only given a letter from 'A' to 'Z'.
    if (drive < 1 || drive > 26 || !select_drive(char('A' + drive - 1))) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

char* _getdcwd(int drive, char* buffer, int size) {
    // Drive 0 means the current one and skips the lookup; a numbered drive with no directory
    // behind it is refused.
    if (drive < 0 || drive > 26 || (drive && drive_directory(char('A' + drive - 1)).empty())) {
        errno = EACCES;
        return nullptr;
    }
    std::string dir = current_directory_of(drive ? char('A' + drive - 1) : 0);
    if (!buffer) {
        // With no buffer given, one is allocated with malloc, and the caller frees it. size is
        // then a minimum: a directory of 10 characters with size 4 gets 11 bytes, with size 260 it
        // gets 260.
        std::size_t n = std::max<std::size_t>(dir.size() + 1, size > 0 ? std::size_t(size) : 0);
        buffer = static_cast<char*>(std::malloc(n));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
    } else if (size <= 0 || std::size_t(size) < dir.size() + 1) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return buffer;
}

char* _getcwd(char* buffer, int size) {
    return _getdcwd(0, buffer, size);
}

int _chdir(const char* path) {
    return SetCurrentDirectoryA(path) ? 0 : fail_from_last_error();
}
int _mkdir(const char* path) {
    return CreateDirectoryA(path, nullptr) ? 0 : fail_from_last_error();
}
int _rmdir(const char* path) {
    return RemoveDirectoryA(path) ? 0 : fail_from_last_error();
}
int _unlink(const char* path) {
    return DeleteFileA(path) ? 0 : fail_from_last_error();
}

int _access(const char* path, int mode) {
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return fail_from_last_error();
    // Only the write bit is tested, against the read-only attribute. For other modes it is enough
    // that the attributes could be read.
    if ((mode & 2) && (a & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int _stat(const char* path, struct _stat* out) {
    auto r = fs::resolve_or_fail(path ? path : std::string_view(), true);
    if (!r) return fail_from_last_error();
    auto st = fs::stat_resolved(*r);
    if (!st) {
        errno = ENOENT;
        return -1;
    }
    // Cleared only after both lookups succeed, so a failed call leaves the caller's structure as
    // it was.
    std::memset(out, 0, sizeof *out);
    bool dir = S_ISDIR(st->st_mode);
    out->st_mode = static_cast<unsigned short>((dir ? _S_IFDIR : _S_IFREG) | _S_IREAD |
                                               (fs::is_read_only(*st) ? 0 : _S_IWRITE));
    if (dir) out->st_mode |= 0x0040; // searchable, as the run-time reports directories
    out->st_nlink = short(st->st_nlink);
    // The device is the drive's number from 0, so "C:" gives 2; a path that does not start with a
    // capital drive letter gives 0.
    out->st_dev = out->st_rdev =
        unsigned(r->windows[0] >= 'A' && r->windows[0] <= 'Z' ? r->windows[0] - 'A' : 0);
    out->st_size = dir ? 0 : std::int64_t(st->st_size);
    out->st_atime = st->st_atime;
    out->st_mtime = st->st_mtime;
    // Takes the modification time: Linux's own st_ctime is the time of the last status change.
    out->st_ctime = st->st_mtime;
    return 0;
}

// Replaces the six trailing X's in place and answers the same pointer. No file is created: the
// name was merely free when looked up, and creating it is left to the caller.
char* _mktemp(char* templ) {
    if (!templ) {
        errno = EINVAL;
        return nullptr;
    }
    std::size_t n = std::strlen(templ);
    if (n < 6 || std::strcmp(templ + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Seeded again in a forked process, so that two processes do not try the
    // same names in the same order.
    static std::mt19937 rng;
    // No process sees itself as pid 0, so the first call always seeds.
    static pid_t seeded_in = 0;
    if (seeded_in != ::getpid()) {
        rng.seed(std::random_device{}());
        seeded_in = ::getpid();
    }
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = n - 6; i < n; ++i)
            templ[i] = digits[rng() % 36];
        auto r = fs::resolve(templ);
        // A path that cannot be resolved will not improve with other letters, so the loop ends
        // early. This case and a hundred taken names both restore the X's and report EEXIST.
        if (r.error) break;
        if (!r.exists) return templ;
    }
    std::memset(templ + n - 6, 'X', 6);
    errno = EEXIST;
    return nullptr;
}

} // namespace win
