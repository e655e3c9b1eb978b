// The C run-time's file and drive calls, on Windows paths through the drive
// map. Failures answer -1 (or null) and set errno as the C run-time does.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <ctime>
#include <sys/stat.h>

namespace win {

constexpr int _S_IFDIR = 0x4000;
constexpr int _S_IFREG = 0x8000;
constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;

// The C library defines st_atime, st_mtime and st_ctime as macros naming
// st_atim.tv_sec and its kin, so the times are held that way here too and
// read as st.st_mtime.
struct _stat_time {
    std::time_t tv_sec;
};

struct _stat {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    std::int64_t st_size;
    _stat_time st_atim;
    _stat_time st_mtim;
    _stat_time st_ctim;
};

// Drives are numbered from 1 (A:); 0 is the current drive.
int _getdrive();
// 0, or -1 with errno EACCES for a drive that is not mapped.
int _chdrive(int drive);
// The current directory of a drive ("C:\DIR"); null with errno EACCES for a
// drive that is not mapped, ERANGE when it does not fit. A null buffer gets a
// block from malloc of at least `size` bytes.
char* _getdcwd(int drive, char* buffer, int size);
char* _getcwd(char* buffer, int size);
// 0, or -1 with errno ENOENT.
int _chdir(const char* path);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
// Mode 0 existence, 2 writing, 4 reading, 6 both: 0, or -1 with errno ENOENT
// or EACCES.
int _access(const char* path, int mode);
// Fills the status of a file or directory: 0, or -1 with errno ENOENT.
int _stat(const char* path, struct _stat* out);
// Replaces the six trailing X of a template in place so that it names no
// existing file; null when the template is malformed or no name is free.
// The name is only free when made: create it exclusively (CREATE_NEW).
char* _mktemp(char* templ);

} // namespace win
