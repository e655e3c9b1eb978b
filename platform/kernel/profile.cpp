// GetPrivateProfileStringA and the other profile calls over kernel/ini_file.
#include "win/profile.h"

#include "kernel/beneath.h"
#include "kernel/drive_map.h"
#include "kernel/file_system.h"
#include "kernel/ini_file.h"
#include "win/last_error.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace win {

namespace {

constexpr const char* win_ini = "WIN.INI";

// The Linux path of a profile file; a bare name is in the Windows directory.
std::optional<fs::Resolved> profile_path(LPCSTR file) {
    std::string name = file ? file : win_ini;
    if (name.find_first_of("\\/:") == std::string::npos) {
        fs::windows_directory_linux();
        name = fs_internal::drive_map().windows_dir + "\\" + name;
    }
    return fs::resolve_or_fail(name, false);
}

ini::IniFile load(const fs::Resolved& r) {
    auto text = r.exists ? fs::read_resolved(r) : std::nullopt;
    return ini::IniFile::parse(text ? *text : std::string());
}

// Copies a list of names, each ended by a zero, the list by a second zero;
// a list that does not fit is cut and answers size - 2.
DWORD give_list(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (size < 2) {
        if (size) buffer[0] = 0;
        return 0;
    }
    DWORD at = 0;
    for (auto& n : names) {
        if (at + n.size() + 1 > size - 1) {
            DWORD room = size - 2 - at;
            std::memcpy(buffer + at, n.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + at, n.c_str(), n.size() + 1);
        at += DWORD(n.size() + 1);
    }
    buffer[at] = 0;
    return at;
}

DWORD give_text(std::string_view text, LPSTR buffer, DWORD size) {
    DWORD n = DWORD(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                               DWORD size, LPCSTR file) {
    if (!buffer || size == 0) return 0;
    std::string def = default_value ? default_value : "";
    while (!def.empty() && def.back() == ' ')
        def.pop_back();
    auto path = profile_path(file);
    if (!path) return give_text(def, buffer, size);
    ini::IniFile f = load(*path);
    if (!section) return give_list(f.sections(), buffer, size);
    if (!key) return give_list(f.keys(section), buffer, size);
    auto v = f.get(section, key);
    SetLastError(v ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return give_text(v ? *v : def, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
    if (!section || !key) return UINT(default_value);
    auto path = profile_path(file);
    if (!path) return UINT(default_value);
    auto v = load(*path).get(section, key);
    if (!v) return UINT(default_value);
    const char* p = v->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    std::uint32_t n = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p)
            n = n * 16 + UINT(std::isdigit(static_cast<unsigned char>(*p))
                                  ? *p - '0'
                                  : (*p | 0x20) - 'a' + 10);
    } else {
        for (; *p >= '0' && *p <= '9'; ++p)
            n = n * 10 + UINT(*p - '0');
    }
    return negative ? UINT(0u - n) : n;
}

namespace {

// A line break in a name or value would write further lines (another key, a
// new section) into the file; the text stops at the first one, which is all
// that reading the key back would give anyway.
std::string one_line(LPCSTR text) {
    std::string s = text;
    return s.substr(0, s.find_first_of("\r\n"));
}

} // namespace

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) {
        // Flushing the cache: every write already went to the file.
        if (key || value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return TRUE;
    }
    auto path = profile_path(file);
    if (!path) return FALSE;
    if (!path->parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string sec = one_line(section);
    std::optional<std::string> k, v;
    if (key) k = one_line(key);
    if (key && value) v = one_line(value);
    // The file is read and replaced under the writers' lock, so that writers
    // of one file from several processes never lose each other's keys.
    // A link in last place is followed while it stays on the drive.
    auto entry = fs::parent_of(*path, true);
    if (!entry) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        return FALSE;
    }
    int err = fs::update_file(entry->dir.get(), entry->name, [&](const std::string* old) {
        ini::IniFile f = ini::IniFile::parse(old ? *old : std::string());
        if (!k) {
            if (!f.erase_section(sec)) return fs::FileChange{};
        } else if (!v) {
            if (!f.erase_key(sec, *k)) return fs::FileChange{};
        } else {
            f.set(sec, *k, *v);
        }
        return fs::FileChange{fs::FileChange::write, f.text()};
    });
    if (err) {
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(err));
        return FALSE;
    }
    return TRUE;
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                        DWORD size) {
    return GetPrivateProfileStringA(section, key, default_value, buffer, size, win_ini);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT default_value) {
    return GetPrivateProfileIntA(section, key, default_value, win_ini);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, win_ini);
}

} // namespace win
