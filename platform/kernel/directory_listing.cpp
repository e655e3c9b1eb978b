// Directory listings in Windows-1252 with generated 8.3 names.
//
// Short names are made as the system makes them: the name upper-cased,
// blanks and extra dots dropped, characters a short name cannot hold made
// '_', the first six characters, "~N", and the first three of the extension.
// N counts the entries that share the same stem in the listing's order, so a
// name keeps its short name as long as the directory's other names stay.
#include "kernel/file_system.h"
#include "layer/codepage.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <unistd.h>
#include <utility>

namespace win::fs {

bool is_invalid_name_char(unsigned char c) {
    return c < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (cp1252_upper(static_cast<unsigned char>(a[i])) !=
            cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

bool short_char(unsigned char c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = char(cp1252_upper(static_cast<unsigned char>(c)));
    return out;
}

std::string clean(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == ' ' || c == '.') continue;
        out += short_char(c) ? char(cp1252_upper(c)) : '_';
    }
    return out;
}

std::string make_short(std::string_view name, const std::set<std::string>& taken) {
    std::size_t dot = name.rfind('.');
    std::string_view base = name, ext;
    if (dot != std::string_view::npos && dot > 0) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    std::string b = clean(base), e = clean(ext).substr(0, 3);
    if (b.empty()) b = "_";
    for (int n = 1; n < 1000000; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string cand =
            b.substr(0, std::min<std::size_t>(n < 10 ? 6 : 8 - tail.size(), b.size()));
        cand += tail;
        if (!e.empty()) cand += "." + e;
        if (!taken.count(cand)) return cand;
    }
    return {};
}

} // namespace

bool is_short_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot), ext;
    if (dot != std::string_view::npos) {
        ext = name.substr(dot + 1);
        if (ext.find('.') != std::string_view::npos || ext.empty()) return false;
    }
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (unsigned char c : base)
        if (!short_char(c)) return false;
    for (unsigned char c : ext)
        if (!short_char(c)) return false;
    return true;
}

std::vector<DirEntry> list_directory(const std::string& linux_dir) {
    int fd = ::open(linux_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    auto out = list_directory(fd);
    ::close(fd);
    return out;
}

void scan_directory(int dir_fd, const std::function<void(std::string, std::string)>& fn) {
    // The stream reads its own descriptor, so that the caller's stays open.
    int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
        if (fd >= 0) ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The attribute store, and the temporary file of a writer of it, are
        // the layer's own.
        if (n == "." || n == ".." || n.rfind(attribute_store_name, 0) == 0) continue;
        std::string w = utf8_to_cp1252(n);
        if (cp1252_to_utf8(w) != n) continue; // a name Windows-1252 cannot spell stays out of sight
        fn(std::move(n), std::move(w));
    }
    ::closedir(d);
}

std::vector<DirEntry> list_directory(int dir_fd) {
    std::vector<DirEntry> out;
    scan_directory(dir_fd, [&](std::string n, std::string w) {
        out.push_back({std::move(n), std::move(w), {}});
    });
    // Sorted on names folded once each, not at every comparison.
    std::vector<std::pair<std::string, DirEntry>> keyed;
    keyed.reserve(out.size());
    for (auto& e : out)
        keyed.emplace_back(upper(e.name), std::move(e));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        out[i] = std::move(keyed[i].second);
    std::set<std::string> taken;
    for (auto& e : out)
        if (is_short_name(e.name)) taken.insert(upper(e.name));
    for (auto& e : out)
        if (!is_short_name(e.name)) {
            e.short_name = make_short(e.name, taken);
            taken.insert(e.short_name);
        }
    return out;
}

} // namespace win::fs
