// DOS attributes over the Linux file mode and extended attributes.
//
// Read-only is the owner's write permission. Hidden, system and archive are
// one decimal number in the extended attribute "user.qx.dosattrib"; where the
// file system refuses extended attributes they go to a store file in the
// same directory (".qx-dosattr", one "bits name" line per file), which the
// listings never show.
#include "kernel/file_system.h"
#include "win/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

std::map<std::string, DWORD> read_store(const std::string& dir) {
    std::map<std::string, DWORD> out;
    std::ifstream in(dir + "/" + attribute_store_name);
    std::string line;
    while (std::getline(in, line)) {
        auto sp = line.find(' ');
        if (sp == std::string::npos || sp == 0) continue;
        try {
            out[line.substr(sp + 1)] = DWORD(std::stoul(line.substr(0, sp))) & kept_bits;
        } catch (...) {
            // a damaged line is skipped
        }
    }
    return out;
}

bool write_store(const std::string& dir, const std::map<std::string, DWORD>& m) {
    std::string path = dir + "/" + attribute_store_name;
    if (m.empty()) return std::remove(path.c_str()) == 0 || errno == ENOENT;
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (auto& [name, bits] : m)
            out << bits << ' ' << name << '\n';
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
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

std::optional<DWORD> stored_attributes(const std::string& linux_path) {
    char buf[16];
    ssize_t n =
        store_files_only() ? -1 : ::getxattr(linux_path.c_str(), xattr_name, buf, sizeof buf - 1);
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

bool store_attributes(const std::string& linux_path, DWORD bits) {
    bits &= kept_bits;
    std::string text = std::to_string(bits);
    if (!store_files_only()) {
        if (::setxattr(linux_path.c_str(), xattr_name, text.data(), text.size(), 0) == 0)
            return true;
        if (!refuses_xattr(errno)) return false;
    }
    auto [dir, name] = split(linux_path);
    auto m = read_store(dir);
    m[name] = bits;
    return write_store(dir, m);
}

void forget_attributes(const std::string& linux_path) {
    auto [dir, name] = split(linux_path);
    auto m = read_store(dir);
    if (m.erase(name)) write_store(dir, m);
}

void move_attributes(const std::string& from, const std::string& to) {
    // An extended attribute travels with the file; only the store needs care.
    auto [fdir, fname] = split(from);
    auto m = read_store(fdir);
    auto it = m.find(fname);
    if (it == m.end()) return;
    DWORD bits = it->second;
    m.erase(it);
    write_store(fdir, m);
    store_attributes(to, bits);
}

DWORD attributes_of(const std::string& linux_path) {
    auto st = stat_of(linux_path);
    if (!st) return INVALID_FILE_ATTRIBUTES;
    DWORD a = 0;
    if (S_ISDIR(st->st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (is_read_only(*st)) a |= FILE_ATTRIBUTE_READONLY;
    if (auto s = stored_attributes(linux_path))
        a |= *s;
    else if (!S_ISDIR(st->st_mode))
        a |= FILE_ATTRIBUTE_ARCHIVE; // a file nobody has marked is new to backups
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

} // namespace win::fs
