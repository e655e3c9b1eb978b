// DOS attributes over the Linux file mode and extended attributes.
//
// Read-only is the owner's write permission. Hidden, system and archive are
// one decimal number in the extended attribute "user.qx.dosattrib"; where the
// file system refuses extended attributes they go to a store file in the
// same directory (".qx-dosattr", one "bits name" line per file), which the
// listings never show.
#include "kernel/beneath.h"
#include "win/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string_view>
#include <sys/xattr.h>

namespace win::fs {

namespace {

constexpr const char* xattr_name = "user.qx.dosattrib";
constexpr DWORD kept_bits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

std::pair<std::string, std::string> split(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

using StoreMap = std::map<std::string, DWORD>;

StoreMap parse_store(std::string_view text) {
    StoreMap out;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto sp = line.find(' ');
        if (sp == std::string_view::npos || sp == 0) continue;
        DWORD bits = 0;
        bool digits = true;
        for (char c : line.substr(0, sp)) {
            if (c < '0' || c > '9') digits = false;
            bits = bits * 10 + DWORD(c - '0');
        }
        if (digits) out[std::string(line.substr(sp + 1))] = bits & kept_bits; // else damaged: skipped
    }
    return out;
}

StoreMap read_store(const std::string& dir) {
    auto text = read_whole_file(dir + "/" + attribute_store_name);
    return text ? parse_store(*text) : StoreMap{};
}

StoreMap read_store(int dir_fd) {
    Descriptor fd(::openat(dir_fd, attribute_store_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string text;
    return fd && read_descriptor(fd.get(), text) ? parse_store(text) : StoreMap{};
}

// Changes the store of a directory under the writers' lock, so that
// processes marking files of one directory keep each other's entries.
bool change_store(int dir_fd, const std::function<bool(StoreMap&)>& edit) {
    int err = update_file(dir_fd, attribute_store_name, [&](const std::string* old) {
        StoreMap m = old ? parse_store(*old) : StoreMap{};
        if (!edit(m)) return FileChange{};
        if (m.empty()) return FileChange{FileChange::remove, {}};
        std::string text;
        for (auto& [name, bits] : m)
            text += std::to_string(bits) + ' ' + name + '\n';
        return FileChange{FileChange::write, std::move(text)};
    });
    return err == 0;
}

bool store_in_directory(const Entry& e, DWORD bits) {
    return change_store(e.dir.get(), [&](StoreMap& m) {
        auto it = m.find(e.name);
        if (it != m.end() && it->second == bits) return false;
        m[e.name] = bits;
        return true;
    });
}

bool refuses_xattr(int err) {
    return err == ENOTSUP || err == EPERM || err == EACCES;
}

// QX_ATTRIBUTE_STORE=file keeps every attribute in the store files, as on a
// file system without extended attributes.
bool store_files_only() {
    const char* v = std::getenv("QX_ATTRIBUTE_STORE");
    return v && std::string_view(v) == "file";
}

} // namespace

std::optional<DWORD> stored_attributes(const std::string& linux_path, int fd) {
    char buf[16];
    // An O_PATH descriptor takes no fgetxattr: its /proc name reaches the same file.
    std::string held = fd >= 0 ? "/proc/self/fd/" + std::to_string(fd) : linux_path;
    ssize_t n =
        store_files_only() ? -1 : ::getxattr(held.c_str(), xattr_name, buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        return DWORD(std::strtoul(buf, nullptr, 10)) & kept_bits;
    }
    auto [dir, name] = split(linux_path);
    auto m = read_store(dir);
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

bool store_attributes(const Resolved& r, DWORD bits, int fd) {
    bits &= kept_bits;
    std::string text = std::to_string(bits);
    // The file itself, a link in last place followed on the drive.
    auto e = parent_of(r, true);
    if (!e) return false;
    if (!store_files_only()) {
        Descriptor held;
        if (fd < 0) {
            held = Descriptor(::openat(e->dir.get(), e->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!held) return false;
        }
        // The file a descriptor holds, whatever its name leads to by now.
        int rc = fd >= 0 ? ::fsetxattr(fd, xattr_name, text.data(), text.size(), 0)
                         : ::setxattr(("/proc/self/fd/" + std::to_string(held.get())).c_str(),
                                      xattr_name, text.data(), text.size(), 0);
        if (rc == 0) return true;
        if (!refuses_xattr(errno)) return false;
    }
    return store_in_directory(*e, bits);
}

void forget_attributes(const Entry& e) {
    if (read_store(e.dir.get()).count(e.name) == 0) return; // most directories have no store
    change_store(e.dir.get(), [&](StoreMap& m) { return m.erase(e.name) > 0; });
}

void move_attributes(const Entry& from, const Entry& to) {
    // An extended attribute travels with the file; only the store needs care.
    if (read_store(from.dir.get()).count(from.name) == 0) return;
    std::optional<DWORD> bits;
    change_store(from.dir.get(), [&](StoreMap& m) {
        auto it = m.find(from.name);
        if (it == m.end()) return false;
        bits = it->second;
        m.erase(it);
        return true;
    });
    if (bits) store_in_directory(to, *bits);
}

DWORD attributes_of(int fd, const struct stat& st, const std::string& linux_path) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (is_read_only(st)) a |= FILE_ATTRIBUTE_READONLY;
    if (auto s = stored_attributes(linux_path, fd))
        a |= *s;
    else if (!S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_ARCHIVE; // a file nobody has marked is new to backups
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}


} // namespace win::fs
