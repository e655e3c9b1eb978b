/*
 * Keeps a last error code for each thread and translates errno values into such codes. A failure
 * on one thread leaves the codes of the others alone. error_from_errno only returns its result, so
 * a caller that wants it recorded must pass it to SetLastError.
 */
#include "win/last_error.h"

#include <cerrno>

namespace win {

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

DWORD error_from_errno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP: return ERROR_ACCESS_DENIED; // a link where none may be
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ESPIPE: return ERROR_SEEK;
    case EIO: return ERROR_READ_FAULT;
    // A non-blocking request for a file lock can fail with EAGAIN when the range is already held.
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    // An errno value not listed still gives an error code, not success.
    default: return ERROR_INVALID_FUNCTION;
    }
}

} // namespace win
