// File handles: CreateFileA and the calls on an open file.
//
// Linux has no share modes and its record locks belong to processes, so both
// are kept here. Every open file is known by device and inode; an open that
// the share modes of the other handles of that file forbid fails with
// ERROR_SHARING_VIOLATION. Byte-range locks are recorded per handle, so that
// two handles of one process conflict, and taken as open-file-description
// locks as well, so that other processes see them.
#include "kernel/file_handles.h"

#include "kernel/beneath.h"
#include "kernel/file_system.h"
#include "layer/handle_table.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/time.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Calls from several threads take turns: a share-mode check and the open
// it allows happen as one step.
std::recursive_mutex& layer_lock() {
    // Recursive, so that a call already holding the lock may enter another one that takes it, such
    // as fs::open_file, without blocking itself. As a function-local static it exists from its
    // first use, whatever the order of static initialisation.
    static std::recursive_mutex m;
    return m;
}

// The single record of this process's open files. Share modes, byte-range locks and blocked
// deletes are all decided by walking it and comparing device and inode, so two names of one file
// still meet. Touch it only with layer_lock held.
HandleTable<fs::OpenFile>& files() {
    static HandleTable<fs::OpenFile> t;
    return t;
}

// Ranges are half open, so neighbours do not collide: a lock of 10 bytes at 0 covers 0 to 9 and
// leaves a request starting at 10 alone.
bool overlaps(const fs::LockRange& a, std::uint64_t start, std::uint64_t len) {
    return start < a.start + a.length && a.start < start + len;
}

// Reduces the request to GENERIC_READ and GENERIC_WRITE, the two bits the later checks look at.
// GENERIC_EXECUTE counts as reading. A request with none of the tested bits becomes 0: such a
// handle can neither read nor write and asks nothing of the other handles' share modes, though its
// own share mode is still checked.
DWORD normalise_access(DWORD access) {
    DWORD out = 0;
    if (access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | 0x0001)) out |= GENERIC_READ;
    if (access & (GENERIC_WRITE | GENERIC_ALL | 0x0002 | 0x0004)) out |= GENERIC_WRITE;
    return out;
}

// True when a new open (access, share) may join the opens already on the file.
bool sharing_allows(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    bool ok = true;
    files().for_each([&](HANDLE, const fs::OpenFile& f) {
        if (f.dev != dev || f.ino != ino) return;
        // First the new access against what the earlier handles share. If one of them was opened
        // with FILE_SHARE_READ alone, a new reader passes here and a new writer does not.
        if ((access & GENERIC_READ) && !(f.share & FILE_SHARE_READ)) ok = false;
        if ((access & GENERIC_WRITE) && !(f.share & FILE_SHARE_WRITE)) ok = false;
        // Then the reverse: what the earlier handles already do must be allowed by the new share
        // mode. An open with share 0 therefore fails while another handle of the file reads or
        // writes.
        if ((f.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ok = false;
        if ((f.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) ok = false;
    });
    return ok;
}

// A kernel record lock over [start, start + len); a range past the largest
// offset runs to the end of every file.
struct flock range_lock(short type, std::uint64_t start, std::uint64_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(std::min<std::uint64_t>(start, LLONG_MAX));
    // A length of 0 means "to the end of the file" to the kernel. The second test catches sums
    // that wrap: start 2 with length 2^64 - 1 adds up to 1, which is below start.
    fl.l_len = start + len > std::uint64_t(LLONG_MAX) || start + len < start ? 0 : off_t(len);
    return fl;
}

// True when a range of the file is locked by another handle (of this process
// or, through the kernel, of another one).
bool locked_by_others(const fs::OpenFile& self, std::uint64_t start, std::uint64_t len,
                      bool writing) {
    // This must come before range_lock, where a length of 0 would stand for the rest of the file
    // and make an empty transfer clash with locks further on.
    if (len == 0) return false;
    bool hit = false;
    files().for_each([&](HANDLE, const fs::OpenFile& f) {
        // A handle's own locks do not stand in its way; a second handle of the same process is
        // treated like a stranger.
        if (&f == &self || f.dev != self.dev || f.ino != self.ino) return;
        for (auto& l : f.locks)
            if (overlaps(l, start, len)) hit = true;
    });
    if (hit) return true;
    // A write probe conflicts with any kernel lock, a read probe only with exclusive ones. The
    // call overwrites the structure with the lock it finds, or sets the type to F_UNLCK when there
    // is none. A failing probe counts as no lock.
    struct flock fl = range_lock(writing ? F_WRLCK : F_RDLCK, start, len);
    // The kernel reports the locks of every other open file description,
    // those of other processes included.
    return ::fcntl(self.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// open(2), raising the soft limit on descriptors to the hard one the first
// time it runs out: the runtime keeps a thousand numbered files open.
int open_descriptor(const fs::Resolved& path, int flags) {
    int fd = fs::open_resolved(path, flags, 0666);
    static bool raised = false;
    if (fd < 0 && errno == EMFILE && !raised) {
        // Set before the attempt, so the limit is raised at most once per process; a later EMFILE
        // goes straight back to the caller in errno.
        raised = true;
        struct rlimit rl;
        if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
            rl.rlim_cur = rl.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &rl);
            fd = fs::open_resolved(path, flags, 0666);
        }
    }
    return fd;
}

// The table keeps ownership. The pointer may be used only while layer_lock is held, since a close
// on another thread takes the entry out of the table.
fs::OpenFile* file_of(HANDLE h) {
    auto* f = files().get(h);
    if (!f) SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

// Runs after a successful write or size change, and does its work once per handle. A file without
// stored bits needs no update, because attributes_of already reports such a file as archive.
// Otherwise the bit is added to the ones kept: hidden becomes hidden plus archive.
void mark_archive(fs::OpenFile& f) {
    if (f.archive_marked) return;
    f.archive_marked = true;
    auto bits = fs::stored_attributes(f.linux, f.fd);
    if (bits && !(*bits & FILE_ATTRIBUTE_ARCHIVE))
        fs::store_attributes(fs::resolve(f.windows), *bits | FILE_ATTRIBUTE_ARCHIVE, f.fd);
}

} // namespace

namespace fs {

// One handle opened without FILE_SHARE_DELETE is enough to block; a file with no open handle here
// is never blocked.
bool delete_blocked_by_open(dev_t dev, ino_t ino) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    bool blocked = false;
    files().for_each([&](HANDLE, const OpenFile& f) {
        if (f.dev == dev && f.ino == ino && !(f.share & FILE_SHARE_DELETE)) blocked = true;
    });
    return blocked;
}

// Unlike file_of this leaves the last error alone. The lock ends with the return, so the caller
// must make sure the handle is not closed while it uses the pointer.
OpenFile* open_file(HANDLE h) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    return files().get(h);
}

BOOL close_file_handle(HANDLE h) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    // Taking the entry out first retires the handle, and its share mode and locks stop counting,
    // whatever happens to the file below.
    auto f = files().take(h);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (f->delete_on_close) {
        // The name is resolved again at close time. The stored attributes go only when the unlink
        // worked, so that a later file of the same name does not inherit them.
        if (auto e = parent_of(resolve(f->windows)); e && ::unlinkat(e->dir.get(), e->name.c_str(), 0) == 0)
            forget_attributes(*e);
    }
    ::close(f->fd);
    // Closing the descriptor also released its kernel locks, so ranges still held need no
    // unlocking. A failed delete does not make the close fail.
    return TRUE;
}

} // namespace fs

bool is_file_handle(HANDLE h) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    return files().contains(h);
}

// Refusals that depend on the name and disposition come first, before anything is opened or
// created. The share check needs the open descriptor, because it goes by device and inode, and
// truncation waits for that check so that a refused open never empties the file. The security
// attributes and the template handle are ignored.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flags, HANDLE) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto r = fs::resolve(name);
    if (r.error) {
        SetLastError(r.error);
        return INVALID_HANDLE_VALUE;
    }
    DWORD acc = normalise_access(access);
    // A name that resolves but yields no stat result is handled as missing.
    auto st = r.exists ? fs::stat_resolved(r) : std::nullopt;
    bool exists = st.has_value();
    if (r.is_root || (exists && S_ISDIR(st->st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A missing directory and a missing file are different errors; the second is reported further
    // down, and only for dispositions that do not create.
    if (!exists && !r.parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool truncate = false;
    if (exists) {
        if (disposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (disposition == TRUNCATE_EXISTING && !(acc & GENERIC_WRITE)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        // OPEN_ALWAYS and OPEN_EXISTING keep the contents. Since the other two empty the file, a
        // read-only file refuses CREATE_ALWAYS even when only reading is asked for.
        truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        if (fs::is_read_only(*st) && ((acc & GENERIC_WRITE) || truncate)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // O_TRUNC is left out because it would act before the share check. O_EXCL covers a file that
    // appears after the lookup above: the open then fails with EEXIST instead of adopting it.
    int oflags = O_CLOEXEC | (exists ? 0 : O_CREAT) | (disposition == CREATE_NEW ? O_EXCL : 0);
    // The descriptor is opened for reading and writing whenever the file
    // allows it, so that its locks can be exclusive; the handle's access is
    // enforced here.
    int fd = open_descriptor(r, O_RDWR | oflags);
    bool writable_fd = fd >= 0;
    // Falls back to read-only just for callers that did not ask to write, and just when
    // permissions or a read-only mount were the obstacle.
    if (fd < 0 && !(acc & GENERIC_WRITE) && (errno == EACCES || errno == EROFS))
        fd = open_descriptor(r, O_RDONLY | oflags);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // Identity comes from the descriptor, not from the earlier lookup, whose name may lead to
    // another file by now and which has no data for a file just created.
    struct stat now;
    ::fstat(fd, &now);
    if (!sharing_allows(now.st_dev, now.st_ino, acc, share)) {
        ::close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        // Saved before the close, which may change errno.
        DWORD e = error_from_errno(errno);
        ::close(fd);
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    // OPEN_ALWAYS on an existing file leaves its marks as they were.
    if (!exists || disposition == CREATE_ALWAYS) {
        fs::store_attributes(r,
                             (flags & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) |
                                 FILE_ATTRIBUTE_ARCHIVE,
                             fd);
        // Permissions are tested at open, so this descriptor can still write the contents while
        // later opens find the file read-only. Mode 0644 becomes 0444.
        if (flags & FILE_ATTRIBUTE_READONLY)
            ::fchmod(fd, now.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
    }
    auto f = std::make_unique<fs::OpenFile>();
    f->fd = fd;
    f->linux = r.linux;
    f->windows = r.windows;
    f->access = acc;
    f->share = share;
    f->dev = now.st_dev;
    f->ino = now.st_ino;
    f->writable_fd = writable_fd;
    f->delete_on_close = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    f->archive_marked = !exists || truncate;
    HANDLE h = files().add(std::move(f));
    // The closure holds the handle value, not the OpenFile, so closing always goes through the
    // table lookup.
    register_closable(h, [h] { return fs::close_file_handle(h); });
    // The last error is set on success too: it is how a caller learns that CREATE_ALWAYS or
    // OPEN_ALWAYS met an existing file.
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h;
}

// The open file of a read or write of `count` bytes at the current position,
// after the checks both share: a live handle, sound parameters, the access
// asked for, and no other handle's lock over the range. Null (with the last
// error set) when the transfer must not happen.
static fs::OpenFile* file_for_transfer(HANDLE h, LPCVOID buffer, DWORD count, LPVOID overlapped,
                                bool write) {
    auto* f = file_of(h);
    if (!f) return nullptr;
    // Transfers are synchronous only. A null buffer is accepted when count is 0.
    if (overlapped || (!buffer && count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (write ? !(f->access & GENERIC_WRITE) || !f->writable_fd : !(f->access & GENERIC_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The kernel keeps the position with the descriptor. Writing 50 bytes at position 100 covers
    // 100 to 149, so another handle's lock starting at 149 stops it and one starting at 150 does
    // not.
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (locked_by_others(*f, std::uint64_t(pos), count, write)) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return nullptr;
    }
    return f;
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read, LPVOID overlapped) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    if (read) *read = 0;
    auto* f = file_for_transfer(h, buffer, count, overlapped, false);
    if (!f) return FALSE;
    DWORD total = 0;
    auto* p = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(f->fd, p + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read) *read = total;
            SetLastError(error_from_errno(errno));
            return FALSE;
        }
        // The end of the file is not an error: the call succeeds with a smaller count, or 0.
        if (n == 0) break;
        total += DWORD(n);
    }
    if (read) *read = total;
    return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, LPVOID overlapped) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    if (written) *written = 0;
    auto* f = file_for_transfer(h, buffer, count, overlapped, true);
    if (!f) return FALSE;
    DWORD total = 0;
    auto* p = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t n = ::write(f->fd, p + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress is reported as a full disk; retrying it could loop
        // forever. The bytes already written are still reported.
        if (n <= 0) {
            if (written) *written = total;
            SetLastError(n < 0 ? error_from_errno(errno) : ERROR_DISK_FULL);
            return FALSE;
        }
        total += DWORD(n);
    }
    if (written) *written = total;
    mark_archive(*f);
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, LPLONG distance_high, DWORD method) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return INVALID_SET_FILE_POINTER;
    // With a high part the two halves form one signed 64-bit distance: -1 and 0xFFFFFFF6 give -10.
    // Without it the low part alone is signed, so -10 works there as well.
    std::int64_t d =
        distance_high ? std::int64_t((std::uint64_t(DWORD(*distance_high)) << 32) | DWORD(distance))
                      : std::int64_t(distance);
    std::int64_t base;
    switch (method) {
    case FILE_BEGIN:
        base = 0;
        break;
    case FILE_CURRENT:
        base = ::lseek(f->fd, 0, SEEK_CUR);
        break;
    case FILE_END: {
        struct stat st;
        ::fstat(f->fd, &st);
        base = st.st_size;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = base + d;
    // Tested before lseek, so the position stays put. A target past the end is allowed and does
    // not grow the file by itself.
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(f->fd, off_t(target), SEEK_SET) < 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high) *distance_high = LONG(std::uint64_t(target) >> 32);
    // A low half of 0xFFFFFFFF is a valid result that looks like INVALID_SET_FILE_POINTER; the
    // cleared error tells them apart.
    SetLastError(ERROR_SUCCESS);
    return DWORD(std::uint64_t(target));
}

BOOL SetEndOfFile(HANDLE h) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return FALSE;
    if (!(f->access & GENERIC_WRITE) || !f->writable_fd) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The current position becomes the size, so this can also extend the file, with zeros in the
    // gap.
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (::ftruncate(f->fd, pos) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    mark_archive(*f);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return FALSE;
    if (!(f->access & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // fsync gives EINVAL for a descriptor that does not support syncing, which counts as success
    // here.
    if (::fsync(f->fd) != 0 && errno != EINVAL) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE h, LPDWORD size_high) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_FILE_SIZE;
    }
    if (size_high) *size_high = DWORD(std::uint64_t(st.st_size) >> 32);
    // As with SetFilePointer, a size whose low half is 0xFFFFFFFF is told from failure only by the
    // last error.
    SetLastError(ERROR_SUCCESS);
    return DWORD(std::uint64_t(st.st_size));
}

BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* access, FILETIME* write) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    if (creation) *creation = fs::creation_time(f->fd, f->linux, st);
    if (access) *access = fs::filetime_of(st.st_atim);
    if (write) *write = fs::filetime_of(st.st_mtim);
    return TRUE;
}

// The creation time is accepted and ignored.
BOOL SetFileTime(HANDLE h, const FILETIME*, const FILETIME* access, const FILETIME* write) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return FALSE;
    struct timespec ts[2];
    auto set = [](struct timespec& t, const FILETIME* ft) {
        if (!ft) {
            t.tv_sec = 0;
            // UTIME_OMIT makes futimens leave this stamp unchanged.
            t.tv_nsec = UTIME_OMIT;
            return;
        }
        std::int64_t ns = unix_ns_from_filetime(filetime_value(*ft));
        t.tv_sec = time_t(ns / 1000000000);
        t.tv_nsec = long(ns % 1000000000);
        // Division rounds toward zero, so times before 1970 can leave a negative remainder, which
        // futimens rejects. For -1.5 seconds, -1 and -500000000 become -2 and 500000000.
        if (t.tv_nsec < 0) {
            t.tv_nsec += 1000000000;
            --t.tv_sec;
        }
    };
    set(ts[0], access);
    set(ts[1], write);
    if (::futimens(f->fd, ts) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL LockFile(HANDLE h, DWORD offset_low, DWORD offset_high, DWORD length_low, DWORD length_high) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return FALSE;
    std::uint64_t start = (std::uint64_t(offset_high) << 32) | offset_low;
    std::uint64_t len = (std::uint64_t(length_high) << 32) | length_low;
    // An empty range locks nothing and is not recorded; UnlockFile accepts it in the same way.
    if (len == 0) return TRUE;
    // The handle's own ranges are checked here because locked_by_others skips them. The kernel
    // would merge overlapping locks of one descriptor, and unlocking one would then free part of
    // the other.
    for (auto& l : f->locks)
        if (overlaps(l, start, len)) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
    if (locked_by_others(*f, start, len, true)) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
    }
    // An exclusive kernel lock needs a descriptor open for writing. With a read-only one a shared
    // lock is taken, which other processes can still read through.
    struct flock fl = range_lock(f->writable_fd ? F_WRLCK : F_RDLCK, start, len);
    // Does not wait, and can still fail after the probe above if another process locks the range
    // in between. The range is recorded only once the kernel has granted it.
    if (::fcntl(f->fd, F_OFD_SETLK, &fl) != 0) {
        SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION
                                                        : error_from_errno(errno));
        return FALSE;
    }
    f->locks.push_back({start, len});
    return TRUE;
}

BOOL UnlockFile(HANDLE h, DWORD offset_low, DWORD offset_high, DWORD length_low,
                DWORD length_high) {
    const std::lock_guard<std::recursive_mutex> guard(layer_lock());
    auto* f = file_of(h);
    if (!f) return FALSE;
    std::uint64_t start = (std::uint64_t(offset_high) << 32) | offset_low;
    std::uint64_t len = (std::uint64_t(length_high) << 32) | length_low;
    if (len == 0) return TRUE;
    for (auto it = f->locks.begin(); it != f->locks.end(); ++it) {
        // Start and length must both match a recorded lock. With 100 bytes locked at 0, unlocking
        // the first 50 fails with ERROR_NOT_LOCKED.
        if (it->start != start || it->length != len) continue;
        f->locks.erase(it);
        struct flock fl = range_lock(F_UNLCK, start, len);
        // The handle's ranges never overlap, so this frees exactly this one.
        ::fcntl(f->fd, F_OFD_SETLK, &fl);
        return TRUE;
    }
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
}

} // namespace win
