/*
 * Turns Linux timestamps into FILETIME values and picks a file's birth time when statx reports
 * one, else the last-write time in the caller's stat.
 */
#include "kernel/file_system.h"
#include "win/time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace win::fs {

FILETIME filetime_of(const struct timespec& ts) {
    return make_filetime(filetime_from_unix_ns(std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec));
}

FILETIME creation_time(int fd, const std::string& linux_path, const struct stat& st) {
    struct statx sx {};
    int r = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                    : ::statx(AT_FDCWD, linux_path.c_str(), 0, STATX_BTIME, &sx);
    // statx can succeed without a birth time, so the returned mask is checked before stx_btime is
    // used.
    if (r == 0 && (sx.stx_mask & STATX_BTIME)) {
        struct timespec ts {};
        ts.tv_sec = time_t(sx.stx_btime.tv_sec);
        ts.tv_nsec = long(sx.stx_btime.tv_nsec);
        return filetime_of(ts);
    }
    return filetime_of(st.st_mtim);
}

} // namespace win::fs
