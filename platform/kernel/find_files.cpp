// Directory searches (FindFirstFileA...), wildcard matching, short and long
// forms of paths.
#include "kernel/beneath.h"
#include "kernel/file_system.h"
#include "layer/codepage.h"
#include "layer/handle_table.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/time.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace win {

namespace {

struct Search {
    std::string dir;      // Linux directory
    std::string root;     // the drive's directory
    std::string relative; // the directory below `root` ("" for the root)
    fs::Descriptor held;  // the directory, held open
    std::vector<fs::DirEntry> matches;
    std::size_t next = 0;
};

// Searches from several threads take turns on the table.
std::mutex& searches_lock() {
    static std::mutex m;
    return m;
}

HandleTable<Search>& searches() {
    static HandleTable<Search> t;
    return t;
}

bool same_char(char a, char b) {
    return cp1252_upper(static_cast<unsigned char>(a)) ==
           cp1252_upper(static_cast<unsigned char>(b));
}

bool glob(std::string_view p, std::string_view n) {
    if (p.empty()) return n.empty();
    if (p[0] == '*') {
        for (std::size_t k = 0; k <= n.size(); ++k)
            if (glob(p.substr(1), n.substr(k))) return true;
        return false;
    }
    if (p[0] == '?') {
        // '?' takes one character, or none at the end of a name or before its dot.
        if (!n.empty() && glob(p.substr(1), n.substr(1))) return true;
        return (n.empty() || n[0] == '.') && glob(p.substr(1), n);
    }
    return !n.empty() && same_char(p[0], n[0]) && glob(p.substr(1), n.substr(1));
}

// The path below the drive's directory of an entry of the search.
std::string entry_path(const Search& s, const fs::DirEntry& e) {
    if (e.linux_name == ".") return s.relative;
    if (e.linux_name == "..") {
        auto slash = s.relative.rfind('/');
        return slash == std::string::npos ? std::string() : s.relative.substr(0, slash);
    }
    return s.relative.empty() ? e.linux_name : s.relative + "/" + e.linux_name;
}

void fill(WIN32_FIND_DATAA* data, const Search& s, const fs::DirEntry& e) {
    std::memset(data, 0, sizeof *data);
    std::string linux_path = e.linux_name == "." ? s.dir : s.dir + "/" + e.linux_name;
    // The entry is looked at through a descriptor opened beneath the drive:
    // a link leading off it (or a name swapped for one) shows nothing of the
    // file it names, only the link's own times, as an empty file.
    fs::Descriptor fd(fs::open_beneath(s.root, entry_path(s, e), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (fd && ::fstat(fd.get(), &st) == 0) {
        data->dwFileAttributes = fs::attributes_of(fd.get(), st, linux_path);
        data->ftCreationTime = fs::creation_time(fd.get(), linux_path, st);
    } else {
        ::fstatat(s.held.get(), e.linux_name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        st.st_mode = S_IFREG;
        st.st_size = 0;
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        data->ftCreationTime = fs::filetime_of(st.st_mtim);
    }
    data->ftLastAccessTime = fs::filetime_of(st.st_atim);
    data->ftLastWriteTime = fs::filetime_of(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        data->nFileSizeHigh = DWORD(std::uint64_t(st.st_size) >> 32);
        data->nFileSizeLow = DWORD(std::uint64_t(st.st_size));
    }
    std::strncpy(data->cFileName, e.name.c_str(), MAX_PATH - 1);
    std::strncpy(data->cAlternateFileName, e.short_name.c_str(), 13);
}

bool step(Search& s, WIN32_FIND_DATAA* data) {
    if (s.next >= s.matches.size()) return false;
    auto& e = s.matches[s.next++];
    fill(data, s, e);
    return true;
}

} // namespace

bool match_wildcards(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    // "." and ".." answer every pattern made only of wildcards and dots.
    if (name == "." || name == "..")
        return !pattern.empty() && pattern.find_first_not_of("*?.") == std::string_view::npos;
    // "name." asks for a name without extension.
    if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.')
        return name.find('.') == std::string_view::npos &&
               glob(pattern.substr(0, pattern.size() - 1), name);
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos &&
        glob(pattern.substr(0, pattern.size() - 2), name))
        return true;
    return glob(pattern, name);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto r = fs::resolve(pattern, true);
    if (r.error) {
        SetLastError(r.error);
        return INVALID_HANDLE_VALUE;
    }
    if (!r.parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (r.is_root || r.name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The pattern as written: resolution drops the trailing dot of "*.".
    std::string_view raw = pattern;
    std::size_t cut = raw.find_last_of("\\/:");
    std::string wanted(cut == std::string_view::npos ? raw : raw.substr(cut + 1));
    if (wanted.find_first_of("*?") == std::string::npos) wanted = r.name;
    auto s = std::make_unique<Search>();
    s->dir = r.linux.substr(0, r.linux.rfind('/'));
    std::vector<fs::DirEntry> entries;
    if (s->dir != r.root_linux) {
        entries.push_back({".", ".", {}});
        entries.push_back({"..", "..", {}});
    }
    // Listed through a descriptor opened beneath the drive, whatever links
    // changed since the path was resolved.
    auto parent = fs::parent_of(r);
    if (!parent) {
        SetLastError(error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    for (auto& e : fs::list_directory(parent->dir.get()))
        entries.push_back(std::move(e));
    s->root = r.root_linux;
    s->relative = fs::relative_path(r);
    auto slash = s->relative.rfind('/');
    s->relative = slash == std::string::npos ? std::string() : s->relative.substr(0, slash);
    s->held = std::move(parent->dir);
    for (auto& e : entries)
        if (match_wildcards(wanted, e.name) ||
            (!e.short_name.empty() && match_wildcards(wanted, e.short_name)))
            s->matches.push_back(e);
    if (s->matches.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    step(*s, data);
    SetLastError(ERROR_SUCCESS);
    const std::lock_guard<std::mutex> guard(searches_lock());
    return searches().add(std::move(s));
}

BOOL FindNextFileA(HANDLE h, WIN32_FIND_DATAA* data) {
    const std::lock_guard<std::mutex> guard(searches_lock());
    auto* s = searches().get(h);
    if (!s || !data) {
        SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!step(*s, data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE h) {
    const std::lock_guard<std::mutex> guard(searches_lock());
    if (!searches().erase(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Copies `text` into a caller's buffer: its length when it fits, else the
// size needed (terminator included).
DWORD give(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || size < text.size() + 1) return DWORD(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

// Rebuilds an existing resolved path with each component in its short or long form.
std::string respell(const fs::Resolved& r, bool short_form) {
    std::string out;
    if (r.windows.size() >= 2 && r.windows[1] == ':') {
        out = r.windows.substr(0, 2);
    } else {
        std::size_t at = r.windows.find('\\', r.windows.find('\\', 2) + 1);
        out = r.windows.substr(0, at == std::string::npos ? r.windows.size() : at);
    }
    if (r.is_root) return out + "\\";
    std::string rest = r.windows.substr(out.size() + 1);
    std::string dir; // below the drive's directory
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t j = rest.find('\\', i);
        if (j == std::string::npos) j = rest.size();
        std::string comp = rest.substr(i, j - i);
        i = j + 1;
        std::string spelt = comp, linux_name = cp1252_to_utf8(comp);
        fs::Descriptor listed(fs::open_beneath(r.root_linux, dir, O_RDONLY | O_DIRECTORY));
        for (auto& e : listed ? fs::list_directory(listed.get()) : std::vector<fs::DirEntry>{})
            if (e.name == comp) {
                spelt = short_form && !e.short_name.empty() ? e.short_name : e.name;
                linux_name = e.linux_name;
                break;
            }
        out += "\\" + spelt;
        dir += (dir.empty() ? "" : "/") + linux_name;
    }
    return out;
}

} // namespace

DWORD GetShortPathNameA(LPCSTR long_path, LPSTR buffer, DWORD size) {
    auto r = fs::resolve_or_fail(long_path ? long_path : std::string_view(), true);
    if (!r) return 0;
    return give(respell(*r, true), buffer, size);
}

DWORD GetLongPathNameA(LPCSTR short_path, LPSTR buffer, DWORD size) {
    auto r = fs::resolve_or_fail(short_path ? short_path : std::string_view(), true);
    if (!r) return 0;
    return give(respell(*r, false), buffer, size);
}

} // namespace win
