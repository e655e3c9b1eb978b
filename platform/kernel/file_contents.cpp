// Whole-file reads and safe replacements of the layer's own text files
// (profiles, the registry store, the DOS-attribute store).
//
// A replacement is written to a temporary file beside the target, created
// exclusively under a name of its own (TARGET.qx-new-PID-RANDOM), then
// renamed over the target, so that a reader sees the old text or the new one,
// never half of either. Writers of one target take turns on an
// open-file-description lock held on the target while they read, change and
// replace it; a writer that finds the target replaced meanwhile starts again
// on the new file. A target that does not exist yet is made with a hard link,
// which fails when another writer made it first. Temporary files left by a
// killed writer are removed by the next writer of that target.
#include "kernel/beneath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace win::fs {

namespace {

// The byte the writers lock: far beyond any data, so that LockFile ranges a
// program holds on the same file never meet it.
constexpr off_t writer_lock_offset = off_t(1) << 62;

constexpr const char* temp_marker = ".qx-new-";

bool write_all(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

int lock_for_writing(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = writer_lock_offset;
    fl.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes what killed writers of `name` left behind. Called with the
// target's lock held, when no other writer of an existing target is between
// making its temporary file and renaming it.
void sweep_temporaries(int dir_fd, const std::string& name) {
    int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    std::string prefix = name + temp_marker;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(dir_fd, e->d_name, 0);
    ::closedir(d);
}

// Creates a temporary file of its own beside `name`, never following a link
// and never reusing an existing entry.
int make_temporary(int dir_fd, const std::string& name, mode_t mode, std::string& temp_name) {
    static std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, "%ld-%012llx", long(::getpid()),
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        temp_name = name + temp_marker + suffix;
        int fd = ::openat(dir_fd, temp_name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool read_descriptor(int fd, std::string& out) {
    char buf[16384];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, std::size_t(n));
        at += n;
    }
}

std::optional<std::string> read_whole_file(const std::string& linux_path, int* err) {
    Descriptor fd(::open(linux_path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string out;
    if (fd.get() < 0 || !read_descriptor(fd.get(), out)) {
        if (err) *err = errno;
        return std::nullopt;
    }
    return out;
}

int update_file(int dir_fd, const std::string& name, const FileUpdate& change) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Descriptor target(::openat(dir_fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        std::string old;
        bool exists = target.get() >= 0;
        if (!exists) {
            if (errno != ENOENT) return errno; // unreadable, a link, a directory...
        } else {
            if (int e = lock_for_writing(target.get())) return e;
            struct stat now;
            if (::fstat(target.get(), &st) != 0) return errno;
            if (::fstatat(dir_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                !same_file(st, now))
                continue; // replaced while we waited: start again on the new file
            if (is_read_only(st)) return EACCES;
            if (!read_descriptor(target.get(), old)) return errno;
            sweep_temporaries(dir_fd, name);
        }
        FileChange c = change(exists ? &old : nullptr);
        if (c.kind == FileChange::keep) return 0;
        if (c.kind == FileChange::remove) {
            if (!exists) return 0;
            return ::unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
        }
        std::string temp;
        Descriptor out(make_temporary(dir_fd, name, exists ? (st.st_mode & 07777) : 0666, temp));
        if (out.get() < 0) return errno;
        int err = 0;
        // The new file keeps the old one's permissions, which the creation
        // mask may have narrowed when the temporary file was made.
        if (exists && ::fchmod(out.get(), st.st_mode & 07777) != 0) err = errno;
        if (!err && (!write_all(out.get(), c.text) || ::fsync(out.get()) != 0)) err = errno;
        if (!err && ::close(out.release()) != 0) err = errno;
        if (!err) {
            if (exists) {
                if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) == 0) return 0;
                if (errno == ENOENT) continue; // swept by a writer of a newer file
                err = errno;
            } else if (::linkat(dir_fd, temp.c_str(), dir_fd, name.c_str(), 0) == 0) {
                ::unlinkat(dir_fd, temp.c_str(), 0);
                return 0;
            } else if (errno == EEXIST || errno == ENOENT) {
                // Another writer made the file first (or swept our temporary
                // file): start again on its text.
                ::unlinkat(dir_fd, temp.c_str(), 0);
                continue;
            } else {
                err = errno;
            }
        }
        ::unlinkat(dir_fd, temp.c_str(), 0);
        return err;
    }
    return EAGAIN;
}

int update_file(const std::string& configured_path, const FileUpdate& change) {
    // A path the user configured (the registry store) may be a link: the
    // file it leads to is the one replaced.
    std::string linux_path = configured_path;
    char real[PATH_MAX];
    struct stat st;
    if (::lstat(linux_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::realpath(linux_path.c_str(), real))
        linux_path = real;
    auto slash = linux_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : linux_path.substr(0, slash);
    Descriptor dir_fd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() < 0) return errno;
    return update_file(dir_fd.get(), linux_path.substr(slash + 1), change);
}

} // namespace win::fs
