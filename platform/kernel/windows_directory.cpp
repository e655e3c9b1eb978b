// The Windows directory (with its SYSTEM and TEMP directories and WIN.INI),
// and temporary file names.
#include "kernel/drive_map.h"
#include "kernel/file_system.h"
#include "layer/drive_map.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace win {

namespace {

// The [intl] values written into a new WIN.INI: the same that the runtime
// assumes when a key is missing, so that both give one result.
constexpr const char* default_win_ini = "[intl]\r\n"
                                        "sDate=/\r\n"
                                        "sTime=:\r\n"
                                        "sThousand=.\r\n"
                                        "sDecimal=,\r\n"
                                        "iCurrDigits=0\r\n"
                                        "iDate=1\r\n"
                                        "sCurrency=F\r\n";

// Answers the length without the zero when the text was copied, else the size needed with the
// zero, leaving the buffer alone. For a text of 10 characters, a size of 11 copies it and gives
// 10, while a size of 10 copies nothing and gives 11.
UINT give(const std::string& text, LPSTR buffer, UINT size) {
    if (!buffer || size < text.size() + 1) return UINT(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return UINT(text.size());
}

// Makes a directory given in Windows form, answering its Linux path.
std::string make_directory(const std::string& windows) {
    auto r = fs::resolve(windows);
    if (r.error) return {};
    if (!r.exists) {
        std::error_code ec;
        std::filesystem::create_directories(r.linux, ec);
        // Resolved again because the first answer describes the disk before the directory was
        // made. The error code of create_directories is not looked at; this second answer decides
        // success.
        r = fs::resolve(windows);
    }
    return r.exists ? r.linux : std::string();
}

} // namespace

namespace fs {

std::string windows_directory_linux() {
    auto& m = fs_internal::drive_map();
    // Taken before make_directory, after which the directory exists either way. WIN.INI is written
    // only into a directory that this call has made; one that was already there is left as it is.
    auto before = resolve(m.windows_dir);
    std::string dir = make_directory(m.windows_dir);
    if (!dir.empty() && !before.exists) {
        std::string ini = dir + "/WIN.INI";
        if (!stat_of(ini)) {
            std::ofstream out(ini, std::ios::binary);
            out << default_win_ini;
        }
    }
    return dir;
}

} // namespace fs

void set_windows_directory(std::string_view windows_path) {
    std::string full = full_windows_path(windows_path);
    // Without its last backslash the path can take "\\SYSTEM" or "\\TEMP" behind it. The length
    // test spares a root such as C:\, which is three characters long.
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    if (!full.empty()) fs_internal::drive_map().windows_dir = full;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    // Called for its effect: the directory is there before its name is given out. The result is
    // ignored, so the name is answered even if the directory could not be made.
    fs::windows_directory_linux();
    return give(fs_internal::drive_map().windows_dir, buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    fs::windows_directory_linux();
    std::string sys = fs_internal::drive_map().windows_dir + "\\SYSTEM";
    make_directory(sys);
    return give(sys, buffer, size);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    fs::windows_directory_linux();
    std::string temp = fs_internal::drive_map().windows_dir + "\\TEMP";
    make_directory(temp);
    return give(temp + "\\", buffer, size);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dir = fs::resolve_or_fail(path, true);
    if (!dir) return 0;
    auto st = fs::stat_of(dir->linux);
    if (!st || !S_ISDIR(st->st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::string base = path;
    // After a colon no backslash is added, since "C:" and "C:\" name different directories.
    if (!base.empty() && base.back() != '\\' && base.back() != '/' && base.back() != ':')
        base += '\\';
    // Three characters of prefix, four hex digits and ".TMP" keep the name within 8.3 form:
    // "report" and 0x2A give "rep002A.TMP".
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    auto name_of = [&](UINT n) {
        char num[8];
        std::snprintf(num, sizeof num, "%.4X", n & 0xFFFF);
        return base + pre + num + ".TMP";
    };
    auto give_name = [&](const std::string& name) {
        // MAX_PATH counts the ending zero, so a name of exactly that length no longer fits.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(out, name.c_str(), name.size() + 1);
        return true;
    };
    // With a number from the caller the name is only composed: no file is made, and none is looked
    // for.
    if (unique != 0) {
        UINT n = unique & 0xFFFF;
        return give_name(name_of(n)) ? n : 0;
    }
    // Each candidate is created exclusively, so that a name is never handed
    // out twice, whoever else makes files there at the same time.
    static std::mt19937 rng{std::random_device{}()};
    // Numbers run from 1 to 0xFFFF; 0 is left out because it is the failure result.
    UINT start = UINT(rng() % 0xFFFF) + 1;
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Wraps from 0xFFFF to 1, so the loop tries each number once: with start 0xFFFF, i = 1
        // gives 0xFFFF % 0xFFFF + 1 = 1.
        UINT n = (start + i - 1) % 0xFFFF + 1;
        std::string name = name_of(n);
        // Tested before the file is made, so that a name too long for the caller leaves no file
        // behind.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
        if (h != INVALID_HANDLE_VALUE) {
            // Only the handle goes; the empty file stays and keeps the name taken for the caller.
            CloseHandle(h);
            return give_name(name) ? n : 0;
        }
        // Only a taken name is worth another number. After a different error the search ends, with
        // that error left for the caller.
        if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

} // namespace win
