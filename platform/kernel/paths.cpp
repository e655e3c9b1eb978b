// The drive map: drive letters and UNC shares mapped to Linux directories,
// the current directories, and the resolution of Windows paths to Linux paths.
#include "layer/drive_map.h"

#include "kernel/drive_map.h"
#include "kernel/file_system.h"
#include "layer/codepage.h"
#include "win/last_error.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char upper_letter(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// The first variable that is set and not empty wins. The password database stands in for HOME when
// that is missing, as it can be for a service.
std::string default_data_directory() {
    if (const char* d = std::getenv("QX_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/quilex";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    return home + "/.local/share/quilex";
}

// The real path of a directory, or its lexical form when it does not exist yet.
std::string real_dir(const std::string& dir) {
    char buf[PATH_MAX];
    if (::realpath(dir.c_str(), buf)) return buf;
    return std::filesystem::path(dir).lexically_normal().string();
}

// True when `path` is `dir` or lies below it (both absolute, normalised).
bool is_inside(const std::string& path, const std::string& dir) {
    // The character after the prefix must be a slash, so that /data/cx does not count as lying
    // inside /data/c.
    return path == dir || dir == "/" ||
           (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
            path[dir.size()] == '/');
}

// `dir` must not be empty, since its last character is read. The root "/" gets no second slash.
std::string join(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string strip_trailing_slashes(std::string s) {
    // A lone "/" is kept, as it is the root directory itself.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Upper case by Windows-1252 rules, used to make share keys independent of case.
std::string fold(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = char(cp1252_upper(static_cast<unsigned char>(c)));
    return out;
}

// Applies the components of `rest` ("\"-separated) to `comps`.
void apply_components(std::vector<std::string>& comps, std::string_view rest) {
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t j = rest.find('\\', i);
        if (j == std::string_view::npos) j = rest.size();
        std::string piece(rest.substr(i, j - i));
        i = j + 1;
        // Blanks go before the dot tests, so ".. " still means the parent. For example
        // "a\.\b\..\c. " leaves the components a and c.
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            // Going up from the root stays at the root.
            if (!comps.empty()) comps.pop_back();
            continue;
        }
        // The system drops trailing dots and blanks of a name.
        while (!piece.empty() && (piece.back() == '.' || piece.back() == ' '))
            piece.pop_back();
        // A piece made only of dots, such as "...", has become empty and is dropped.
        if (!piece.empty()) comps.push_back(std::move(piece));
    }
}

std::string format_path(const fs_internal::Parsed& p, bool keep_trailing) {
    std::string out = p.root;
    for (auto& c : p.comps)
        out += '\\' + c;
    // A bare root needs its separator: "C:" alone would mean the current directory of the drive,
    // not its root.
    if (p.comps.empty() || (keep_trailing && p.trailing_separator)) out += '\\';
    return out;
}

} // namespace

namespace fs_internal {

DriveMap& drive_map() {
    static DriveMap m;
    // The drives are set up on first use, from the environment as it is at that moment.
    if (!m.configured) m.reset(default_data_directory());
    return m;
}

// Starts the whole map afresh: drives and shares mapped earlier are dropped, and the current
// directory returns to the root of C:.
void DriveMap::reset(const std::string& dir) {
    configured = true;
    data_dir = strip_trailing_slashes(dir);
    for (auto& d : drives)
        d.reset();
    shares.clear();
    Drive c;
    c.dir = data_dir + "/c";
    c.real = real_dir(c.dir);
    c.type = DRIVE_FIXED;
    // Nothing is created here; fs::resolve makes the directory when a path on C: is first
    // resolved.
    c.make_on_demand = true;
    c.cwd = "C:\\";
    drives['C' - 'A'] = c;
    // The program's own directory is drive P:, so that the program, the
    // modules beside it and the files it ships have a Windows name.
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        Drive p;
        p.dir = std::filesystem::path(std::string(exe, std::size_t(n))).parent_path().string();
        p.real = real_dir(p.dir);
        p.type = DRIVE_FIXED;
        p.cwd = "P:\\";
        drives['P' - 'A'] = p;
    }
    cur_drive = 'C';
    current = "C:\\";
    windows_dir = "C:\\WINDOWS";
}

// The pointer leads into the map itself, so it must not be kept across a call that maps, unmaps or
// resets drives.
const Drive* DriveMap::drive(char letter) const {
    if (!is_letter(letter)) return nullptr;
    auto& d = drives[upper_letter(letter) - 'A'];
    return d ? &*d : nullptr;
}

// Splits a path into a root and cleaned components without looking at the disk: "c:/a/../b" gives
// the root C: and the component b. Partial paths are completed from the current directories.
std::optional<Parsed> parse_full(std::string_view path) {
    std::string s(path);
    for (auto& c : s)
        if (c == '/') c = '\\';
    if (s.empty()) return std::nullopt;
    auto& m = drive_map();
    Parsed p;
    std::string_view rest;
    std::string sv = s;
    if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
        // Both a server and a share are required. In "\\srv\share\x" a is 5 and b is 11, so the
        // root is "\\srv\share" and the rest starts at 12.
        std::size_t a = s.find('\\', 2);
        if (a == std::string::npos || a == 2) return std::nullopt;
        std::size_t b = s.find('\\', a + 1);
        if (b == std::string::npos) b = s.size();
        if (b == a + 1) return std::nullopt;
        p.root = s.substr(0, b);
        p.unc_server = s.substr(2, a - 2);
        p.unc_share = s.substr(a + 1, b - a - 1);
        rest = std::string_view(sv).substr(std::min(b + 1, sv.size()));
    } else if (s.size() >= 2 && is_letter(s[0]) && s[1] == ':') {
        char letter = upper_letter(s[0]);
        if (s.size() > 2 && s[2] == '\\') {
            p.root = std::string(1, letter) + ":";
            p.letter = letter;
            rest = std::string_view(sv).substr(3);
        } else {
            // A letter without a separator is relative to that drive's own directory: with D:\work
            // current on D:, "d:x" means D:\work\x.
            auto base = parse_full(current_directory_of(letter));
            if (!base) return std::nullopt;
            p = *base;
            rest = std::string_view(sv).substr(2);
        }
    } else {
        auto base = parse_full(m.current);
        if (!base) return std::nullopt;
        p = *base;
        // A leading separator keeps the current root, drive or share, and drops the directories
        // below it.
        if (s[0] == '\\') {
            p.comps.clear();
            rest = std::string_view(sv).substr(1);
        } else {
            rest = sv;
        }
    }
    // Set from the text given, since p may be a copy of the current directory with a mark of its
    // own.
    p.trailing_separator = s.back() == '\\';
    apply_components(p.comps, rest);
    return p;
}

} // namespace fs_internal

using namespace fs_internal;

std::string data_directory() {
    return drive_map().data_dir;
}

// An empty name selects the default directory again. Either way, mappings made before are lost.
void set_data_directory(const std::string& linux_dir) {
    drive_map().reset(linux_dir.empty() ? default_data_directory() : linux_dir);
}

bool map_drive(char letter, const std::string& linux_dir, UINT type) {
    struct stat st;
    if (!is_letter(letter) || linux_dir.empty() || ::stat(linux_dir.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    Drive d;
    d.dir = strip_trailing_slashes(linux_dir);
    d.real = real_dir(d.dir);
    d.type = type;
    char up = upper_letter(letter);
    d.cwd = std::string(1, up) + ":\\";
    auto& m = drive_map();
    // Mapping a letter again keeps its volume label.
    if (auto* old = m.drive(up)) d.label = old->label;
    m.drives[up - 'A'] = d;
    // The old current directory may not exist under the new mapping, so the drive goes back to its
    // root. A current directory on a share has no colon in that place and is left alone.
    if (m.cur_drive == up && m.current.size() >= 2 && m.current[1] == ':') m.current = d.cwd;
    return true;
}

void unmap_drive(char letter) {
    if (is_letter(letter)) drive_map().drives[upper_letter(letter) - 'A'].reset();
}

std::string drive_directory(char letter) {
    auto* d = drive_map().drive(letter);
    return d ? d->dir : std::string();
}

UINT drive_type(char letter) {
    auto* d = drive_map().drive(letter);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

void set_volume_label(char letter, const std::string& label) {
    if (!is_letter(letter)) return;
    if (auto& d = drive_map().drives[upper_letter(letter) - 'A']) d->label = label;
}

std::string volume_label(char letter) {
    auto* d = drive_map().drive(letter);
    return d ? d->label : std::string();
}

bool map_unc(std::string_view server, std::string_view share, const std::string& linux_dir) {
    struct stat st;
    // A separator inside either name is refused, because the key joins the two names with one and
    // could then be read in two ways.
    if (server.empty() || share.empty() || linux_dir.empty() ||
        ::stat(linux_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        server.find('\\') != std::string_view::npos || share.find('\\') != std::string_view::npos)
        return false;
    Drive d;
    d.dir = strip_trailing_slashes(linux_dir);
    d.real = real_dir(d.dir);
    d.type = DRIVE_REMOTE;
    drive_map().shares[fold(server) + "\\" + fold(share)] = d;
    return true;
}

void unmap_unc(std::string_view server, std::string_view share) {
    drive_map().shares.erase(fold(server) + "\\" + fold(share));
}

// Null when the letter or share is not mapped, which parse_full does not check.
const Drive* fs_internal::root_drive(const Parsed& p) {
    auto& m = drive_map();
    if (p.letter) return m.drive(p.letter);
    auto it = m.shares.find(fold(p.unc_server) + "\\" + fold(p.unc_share));
    return it == m.shares.end() ? nullptr : &it->second;
}

std::string full_windows_path(std::string_view path) {
    auto p = parse_full(path);
    return p ? format_path(*p, true) : std::string();
}

char current_drive() {
    return drive_map().cur_drive;
}

std::string current_directory_of(char letter) {
    auto& m = drive_map();
    // Letter 0 asks for the current directory itself, which may lie on a share. A drive that is
    // not mapped answers its root.
    if (letter == 0) return m.current;
    auto* d = m.drive(letter);
    if (!d) return std::string(1, upper_letter(letter)) + ":\\";
    return d->cwd;
}

bool select_drive(char letter) {
    auto& m = drive_map();
    auto* d = m.drive(letter);
    if (!d) return false;
    m.cur_drive = upper_letter(letter);
    // Returns to the directory last current on that drive, not to its root.
    m.current = d->cwd;
    return true;
}

// A path on a drive must start with an upper-case letter, because the index is taken from it
// unchanged. A path on a share leaves cur_drive and the directories kept per drive as they were.
void fs_internal::set_current(const std::string& full) {
    auto& m = drive_map();
    m.current = full;
    if (full.size() >= 2 && full[1] == ':') {
        m.cur_drive = full[0];
        if (auto& d = m.drives[full[0] - 'A']) d->cwd = full;
    }
}

std::string windows_path_of(const std::string& linux_path) {
    namespace sfs = std::filesystem;
    std::string lin = linux_path;
    if (lin.empty()) return {};
    if (lin[0] != '/') {
        char buf[PATH_MAX];
        if (!::getcwd(buf, sizeof buf)) return {};
        lin = std::string(buf) + "/" + lin;
    }
    // Both the path as written and its real path are compared with both forms of each mapping, so
    // a link on either side does not hide the drive.
    std::string lexical = strip_trailing_slashes(sfs::path(lin).lexically_normal().string());
    std::string real = real_dir(lexical);
    auto& m = drive_map();
    std::string best_root, best_rest;
    std::size_t best_len = 0;
    auto consider = [&](const std::string& root_name, const Drive& d) {
        for (const std::string* dir : {&d.dir, &d.real}) {
            std::string base = strip_trailing_slashes(sfs::path(*dir).lexically_normal().string());
            for (const std::string* p : {&lexical, &real}) {
                // The deepest mapping wins: with C: at /d/c and P: at /d/c/app, /d/c/app/x gives
                // P:\x. On equal depth the first stays, so letters in order come before shares.
                // The added 1 leaves 0 free to mean no match.
                if (!is_inside(*p, base) || base.size() + 1 <= best_len) continue;
                best_len = base.size() + 1;
                best_root = root_name;
                best_rest = base == "/" ? *p : p->substr(base.size());
            }
        }
    };
    for (int i = 0; i < 26; ++i)
        if (m.drives[i]) consider(std::string(1, char('A' + i)) + ":", *m.drives[i]);
    for (auto& [key, d] : m.shares)
        consider("\\\\" + key, d);
    if (!best_len) return {};
    // A Linux name that has no Windows form is not given another one: bytes
    // that are not UTF-8, a character that Windows-1252 lacks, a backslash
    // (a separator on the Windows side) or another byte no Windows name holds.
    std::string rest = utf8_to_cp1252(best_rest);
    // The conversion must lead back to exactly the same bytes, otherwise the Windows name would
    // not open the same file.
    if (cp1252_to_utf8(rest) != best_rest) return {};
    for (unsigned char c : rest)
        if (c != '/' && fs::is_invalid_name_char(c)) return {};
    std::string out = best_root;
    for (char c : rest)
        out += c == '/' ? '\\' : c;
    // The mapped directory itself leaves nothing after the root and becomes, for example, "C:\".
    if (out.size() == best_root.size()) out += '\\';
    return out;
}

// The file need not exist; an empty answer means that the path could not be resolved at all.
std::string linux_path_of(std::string_view windows_path) {
    auto r = fs::resolve(windows_path);
    return r.error ? std::string() : r.linux;
}

namespace fs {

namespace {

std::optional<std::string> find_entry(const std::string& dir, const std::string& name) {
    std::string exact = dir + "/" + cp1252_to_utf8(name);
    // The exact spelling is tried first and spares a scan of the directory. lstat does not follow
    // links, so a dangling link is found here and left for resolve to judge.
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0) return cp1252_to_utf8(name);
    if (name.find('~') == std::string::npos) {
        // Only generated short names hold '~': this name can match a long
        // name or nothing, and one pass finds the entry the sorted listing
        // would give first (the smallest of the names equal without case).
        int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        std::optional<std::string> found, found_name;
        scan_directory(fd, [&](std::string n, std::string w) {
            if (same_name(w, name) && (!found_name || w < *found_name)) {
                found = std::move(n);
                found_name = std::move(w);
            }
        });
        ::close(fd);
        return found;
    }
    // Long names are compared before short ones, so a file really named with '~' wins over another
    // file's generated short name.
    auto entries = list_directory(dir);
    for (auto& e : entries)
        if (same_name(e.name, name)) return e.linux_name;
    for (auto& e : entries)
        if (!e.short_name.empty() && same_name(e.short_name, name)) return e.linux_name;
    return std::nullopt;
}

} // namespace

Resolved resolve(std::string_view windows_path, bool wildcards) {
    Resolved r;
    auto p = parse_full(windows_path);
    if (!p) {
        r.error = windows_path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_BAD_PATHNAME;
        return r;
    }
    // The length limit is tested on the cleaned path, before the disk is touched.
    r.windows = format_path(*p, false);
    if (r.windows.size() >= MAX_PATH) {
        r.error = ERROR_FILENAME_EXCED_RANGE;
        return r;
    }
    const Drive* d = root_drive(*p);
    if (!d) {
        r.error = p->letter ? ERROR_PATH_NOT_FOUND : ERROR_BAD_NETPATH;
        return r;
    }
    if (d->make_on_demand) {
        // A failure is not reported here; the look-ups below then find nothing and the path counts
        // as missing.
        std::error_code ec;
        std::filesystem::create_directories(d->dir, ec);
    }
    // Names are checked before the walk, so a bad name gives the same error whether or not its
    // directory exists. Wildcards are accepted only in the last component, and only when asked
    // for.
    for (std::size_t i = 0; i < p->comps.size(); ++i) {
        bool last = i + 1 == p->comps.size();
        for (unsigned char c : p->comps[i])
            if (is_invalid_name_char(c) && !(wildcards && last && (c == '*' || c == '?'))) {
                r.error = ERROR_INVALID_NAME;
                return r;
            }
        // The test of the whole path does not cover this: "C:\" with a name of 256 bytes is 259
        // long and passes there.
        if (p->comps[i].size() > 255) {
            r.error = ERROR_FILENAME_EXCED_RANGE;
            return r;
        }
    }
    // Taken after the directory may have been created. Link targets are compared with this form
    // because realpath answers with links resolved, and d->dir may itself lead through one.
    std::string root_real = real_dir(d->dir);
    r.root_linux = d->dir;
    r.is_root = p->comps.empty();
    std::string cur = d->dir;
    std::string win = p->root;
    bool all_exist = true;
    for (std::size_t i = 0; i < p->comps.size(); ++i) {
        const std::string& comp = p->comps[i];
        bool last = i + 1 == p->comps.size();
        std::optional<std::string> found;
        // Nothing can exist below a missing component, so the rest is appended as given. A pattern
        // is not looked up either and stays as the last name.
        if (all_exist && !(wildcards && last && comp.find_first_of("*?") != std::string::npos))
            found = find_entry(cur, comp);
        if (found) {
            std::string next = join(cur, *found);
            struct stat st;
            if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                // A link must lead to something inside the drive; a dangling
                // one is refused too, since creating through it would make a
                // file wherever it points.
                char buf[PATH_MAX];
                if (!::realpath(next.c_str(), buf) || !is_inside(buf, root_real)) {
                    r.error = ERROR_ACCESS_DENIED;
                    return r;
                }
            }
            // A plain file in the middle of a path counts as missing, since nothing can lie below
            // it.
            if (found && !last && (::stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
                found.reset();
        }
        if (found) {
            cur = join(cur, *found);
            // The Windows form takes the spelling on disk: "c:\docs" becomes C:\Docs when the
            // directory is named so.
            win += "\\" + utf8_to_cp1252(*found);
        } else {
            if (!last) all_exist = false;
            cur = join(cur, cp1252_to_utf8(comp));
            win += "\\" + comp;
            // Read before all_exist is cleared, so it tells whether the components before the last
            // one exist. For C:\a\b\c with b missing it is false; with only c missing it is true,
            // which missing_error turns into file not found.
            if (last) r.parent_exists = all_exist;
            all_exist = false;
        }
    }
    if (r.is_root) win += "\\";
    if (all_exist) r.parent_exists = true;
    r.exists = all_exist;
    r.linux = cur;
    r.windows = win;
    // The last name as the caller spelled it, which may differ in case from the end of r.windows.
    r.name = p->comps.empty() ? std::string() : p->comps.back();
    return r;
}

DWORD missing_error(const Resolved& r) {
    if (r.error) return r.error;
    return r.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

std::optional<Resolved> resolve_or_fail(std::string_view windows_path, bool must_exist) {
    // A null pointer is a wrong argument, while an empty text goes on to resolve and becomes a
    // path error.
    if (windows_path.data() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto r = resolve(windows_path);
    // Without must_exist a missing file is still answered, so that the caller can create it at
    // r.linux.
    if (r.error || (must_exist && !r.exists)) {
        SetLastError(missing_error(r));
        return std::nullopt;
    }
    return r;
}

// Follows links, so it describes the target; empty when the file is missing or the link dangles.
std::optional<struct stat> stat_of(const std::string& linux_path) {
    struct stat st;
    if (::stat(linux_path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

} // namespace fs

} // namespace win
