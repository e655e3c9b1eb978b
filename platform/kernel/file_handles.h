// The open files behind file handles, shared by the kernel's file calls.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace win::fs {

struct LockRange {
    std::uint64_t start, length;
};

struct OpenFile {
    int fd = -1;
    std::string linux, windows;
    DWORD access = 0; // GENERIC_READ and GENERIC_WRITE
    DWORD share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    bool writable_fd = false; // the descriptor itself can write
    bool delete_on_close = false;
    bool archive_marked = false; // the archive bit was set since the open
    std::vector<LockRange> locks;
};

// True when an open handle of the file does not share deletion (a delete or
// a move of the file is then a sharing violation).
bool delete_blocked_by_open(dev_t dev, ino_t ino);
// The open file of a live file handle, or nullptr.
OpenFile* open_file(HANDLE h);
// Closes a file handle (what CloseHandle runs for it).
BOOL close_file_handle(HANDLE h);

} // namespace win::fs
