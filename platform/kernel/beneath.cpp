// Resolution beneath a drive's directory: openat2 with RESOLVE_BENEATH where
// the kernel has it, else (and for absolute links inside the drive, which
// RESOLVE_BENEATH refuses) one component at a time with O_NOFOLLOW, reading
// each link and following it ourselves.
#include "kernel/beneath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace win::fs {

Descriptor& Descriptor::operator=(Descriptor&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

constexpr int max_links = 40; // as the kernel allows

std::deque<std::string> components(std::string_view path) {
    std::deque<std::string> out;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Where the kernel has no openat2, the fallback is taken from then on.
// QX_NO_OPENAT2=1 takes it always (the tests run both ways).
bool openat2_missing = false;

int try_openat2(int dir_fd, const std::string& path, int flags, mode_t mode) {
    if (openat2_missing || std::getenv("QX_NO_OPENAT2")) {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = std::uint64_t(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        long fd = ::syscall(SYS_openat2, dir_fd, path.c_str(), &how, sizeof how);
        if (fd >= 0) return int(fd);
        if (errno == ENOSYS) openat2_missing = true;
        if (errno != EAGAIN && errno != EINTR) break; // EAGAIN: a rename raced the walk
    }
    return -1;
}

// The path of a link's absolute target below the drive, or nullopt when it
// lies elsewhere.
std::optional<std::string> below_root(const std::string& target, const std::string& root) {
    std::vector<std::string> forms{root};
    char real[PATH_MAX];
    if (::realpath(root.c_str(), real)) forms.emplace_back(real);
    for (auto& f : forms) {
        std::string base = f;
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        if (base == "/") return target;
        if (target == base) return std::string();
        if (target.size() > base.size() && target.compare(0, base.size(), base) == 0 &&
            target[base.size()] == '/')
            return target.substr(base.size() + 1);
    }
    return std::nullopt;
}

// Walks `relative` beneath `root` one component at a time, never letting the
// kernel follow a link. Stops at the last component (following it first
// when `follow_last`) and answers its directory and name.
std::optional<Entry> walk(const std::string& root, std::string_view relative, bool follow_last) {
    Descriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd) return std::nullopt;
    std::vector<Descriptor> below; // the directories entered, deepest last
    auto here = [&] { return below.empty() ? root_fd.get() : below.back().get(); };
    auto answer = [&](std::string name) -> std::optional<Entry> {
        Entry e{below.empty() ? std::move(root_fd) : std::move(below.back()), std::move(name)};
        return e;
    };
    std::deque<std::string> todo = components(relative);
    int links = 0;
    while (!todo.empty()) {
        std::string c = std::move(todo.front());
        todo.pop_front();
        if (c == ".") continue;
        if (c == "..") { // only from a link's target
            if (below.empty()) {
                errno = EXDEV;
                return std::nullopt;
            }
            below.pop_back();
            continue;
        }
        bool last = todo.empty();
        if (last && !follow_last) return answer(std::move(c));
        Descriptor next(::openat(here(), c.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            if (last && errno == ENOENT) return answer(std::move(c)); // to be made
            return std::nullopt;
        }
        struct stat st;
        if (::fstat(next.get(), &st) != 0) return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            if (++links > max_links) {
                errno = ELOOP;
                return std::nullopt;
            }
            char buf[PATH_MAX];
            ssize_t n = ::readlinkat(next.get(), "", buf, sizeof buf - 1);
            if (n < 0) return std::nullopt;
            std::string target(buf, std::size_t(n));
            if (!target.empty() && target[0] == '/') {
                auto inside = below_root(target, root);
                if (!inside) {
                    errno = EXDEV;
                    return std::nullopt;
                }
                below.clear();
                target = *inside;
            }
            auto more = components(target);
            if (more.empty() && last) return answer(".");
            todo.insert(todo.begin(), more.begin(), more.end());
            continue;
        }
        if (last) return answer(std::move(c));
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        below.push_back(std::move(next));
    }
    return answer(".");
}

// The kernel's own resolution when it can do the whole job, nullopt (errno
// set) when the component walk must decide.
std::optional<int> kernel_open(const std::string& root, const std::string& relative, int flags,
                               mode_t mode) {
    Descriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd) return -1;
    int fd = try_openat2(root_fd.get(), relative.empty() ? "." : relative, flags, mode);
    if (fd >= 0) return fd;
    // EXDEV: a way out, or an absolute link that may stay on the drive; the
    // walk tells them apart. Anything else is the answer.
    if (errno == ENOSYS || errno == EXDEV || errno == EAGAIN || errno == E2BIG)
        return std::nullopt;
    return -1;
}

// A path that leaves the drive is refused as access denied.
int refusing_escapes(int result) {
    if (result < 0 && errno == EXDEV) errno = EACCES;
    return result;
}

int open_walking(const std::string& root, const std::string& relative, int flags, mode_t mode) {
    bool exclusive = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
    // Between the walk's look at the last component and the open, a link
    // may take its place: O_NOFOLLOW then refuses it and the walk looks again.
    for (int attempt = 0; attempt < max_links; ++attempt) {
        auto e = walk(root, relative, !exclusive);
        if (!e) return -1;
        int fd = ::openat(e->dir.get(), e->name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != ELOOP || exclusive) return fd;
    }
    errno = ELOOP;
    return -1;
}

} // namespace

int open_beneath(const std::string& root, std::string_view relative, int flags, mode_t mode) {
    std::string rel(relative);
    if (auto fd = kernel_open(root, rel, flags, mode)) return refusing_escapes(*fd);
    return refusing_escapes(open_walking(root, rel, flags, mode));
}

std::optional<Entry> parent_beneath(const std::string& root, std::string_view relative,
                                    bool follow_last) {
    auto e = walk(root, relative, follow_last);
    if (!e) refusing_escapes(-1);
    return e;
}

std::string relative_path(const Resolved& r) {
    const std::string& root = r.root_linux;
    if (r.linux.size() <= root.size()) return std::string();
    return r.linux.substr(root.size() + (root.back() == '/' ? 0 : 1));
}

int open_resolved(const Resolved& r, int flags, mode_t mode) {
    return open_beneath(r.root_linux, relative_path(r), flags, mode);
}

std::optional<Entry> parent_of(const Resolved& r, bool follow_last) {
    return parent_beneath(r.root_linux, relative_path(r), follow_last);
}

std::optional<struct stat> stat_resolved(const Resolved& r) {
    Descriptor fd(open_resolved(r, O_PATH));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) return std::nullopt;
    return st;
}

std::optional<std::string> read_resolved(const Resolved& r) {
    Descriptor fd(open_resolved(r, O_RDONLY));
    std::string text;
    if (!fd || !read_descriptor(fd.get(), text)) return std::nullopt;
    return text;
}

} // namespace win::fs
