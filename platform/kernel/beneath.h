// Opening files beneath a drive's directory, safe against links swapped in
// while a path is being used: every component is resolved from a descriptor
// of the drive's directory, and a link is followed only while it stays
// beneath it. A path checked by fs::resolve and then opened here can never
// reach outside the drive, whatever changes in between.
#pragma once

#include "kernel/file_system.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace win::fs {

// An owned file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& o) noexcept : fd_(o.release()) {}
    Descriptor& operator=(Descriptor&& o) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// `relative` is a path below `root` with '/' between components, none of
// them "." or ".." (as fs::resolve makes them); empty names `root` itself.
// Links inside it are followed while they lead beneath `root` (an absolute
// target is taken as a path from `root` when it starts with `root` or its
// real path); any other link is refused with EXDEV.

// Opens the path with open(2) flags and mode. With O_CREAT | O_EXCL a link
// in last place is not followed (it exists). Answers -1 and sets errno on
// failure.
int open_beneath(const std::string& root, std::string_view relative, int flags, mode_t mode = 0);

// The directory that holds the last component (an O_PATH descriptor) and
// that component's name on disk, for the calls that take a directory and a
// name (unlinkat, renameat, mkdirat...). With `follow_last`, a link in last
// place is followed first. nullopt, with errno set, on failure.
struct Entry {
    Descriptor dir;
    std::string name;
};
std::optional<Entry> parent_beneath(const std::string& root, std::string_view relative,
                                    bool follow_last = false);

// The same for a resolved Windows path.
std::string relative_path(const Resolved& r);
int open_resolved(const Resolved& r, int flags, mode_t mode = 0);
std::optional<Entry> parent_of(const Resolved& r, bool follow_last = false);
// stat(2) of the path (links followed beneath the drive).
std::optional<struct stat> stat_resolved(const Resolved& r);
// The whole text of the file.
std::optional<std::string> read_resolved(const Resolved& r);

} // namespace win::fs
