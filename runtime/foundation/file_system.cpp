// Names, searches, directories, drives, volumes and disk figures.
#include "foundation/file_system.h"

#include "foundation/numbered_files.h"
#include "layer/drive_map.h"
#include "win/crt.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/time.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

// The attribute bits this module reports; other Windows bits are masked out before a caller sees
// them.
constexpr unsigned kRuntimeBits = FIC_ATTR_LECTURE_SEULE | FIC_ATTR_CACHE | FIC_ATTR_SYSTEME |
                                  FIC_ATTR_REPERTOIRE | FIC_ATTR_ARCHIVE;

// Copies a text into a caller's buffer when it fits with its terminator.
bool give(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size))
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool is_shared(const char* path) { return path && path[0] == '\\' && path[1] == '\\'; }

// The root "\\SERVER\SHARE" of a shared path (without its final separator);
// empty when the path names no share.
std::string shared_root(const std::string& path) {
    // The search starts after the two leading backslashes. In "\\SRV\DATA\X" the server ends at 5
    // and the share at 10, giving "\\SRV\DATA".
    std::size_t server_end = path.find('\\', 2);
    if (server_end == std::string::npos || server_end == 2)
        return {};
    std::size_t share_end = path.find('\\', server_end + 1);
    std::string root = path.substr(0, share_end);
    // Requires at least one character after the server's separator: "\\SRV\" has size 6, not more
    // than 5 + 1, so it gives an empty root.
    return root.size() > server_end + 1 ? root : std::string();
}

std::string current_directory() {
    char buffer[win::MAX_PATH + 1] = {};
    win::DWORD n = win::GetCurrentDirectoryA(sizeof buffer, buffer);
    // When the buffer is too small the system answers the size it needs instead of failing, so a
    // count that reaches the buffer size is treated as no directory.
    return n && n < sizeof buffer ? std::string(buffer) : std::string();
}

// The root of a path, with its final separator: a shared root, "X:\" for any
// other path, the current drive or shared root for none.
std::string root_of(const char* path) {
    std::string p = path && *path ? std::string(path) : current_directory();
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        std::string root = shared_root(p);
        return root.empty() ? root : root + "\\";
    }
    if (p.empty())
        return {};
    // The first character is taken as the drive letter, so a path that is not shared must begin
    // with its drive.
    return std::string(1, p[0]) + ":\\";
}

// The drive number of the C run-time (1 = A:) of a letter of either case;
// 0 for 0, -1 outside A-Z.
int drive_number(char letter) {
    if (letter == 0)
        return 0;
    // The cast matters: toupper is undefined for negative values, which accented characters have
    // where char is signed.
    int up = std::toupper(static_cast<unsigned char>(letter));
    return up >= 'A' && up <= 'Z' ? up - 'A' + 1 : -1;
}

// Decides whether a found entry is handed to the caller. The directory bit chooses the kind: with
// it only directories pass, without it only files. Hidden and system are checked for files alone.
bool accepted(const win::WIN32_FIND_DATAA& data, unsigned filter) {
    // Drops "." and "..", and with them other entries whose name starts with a dot.
    if (data.cFileName[0] == '.')
        return false;
    if (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)
        return (filter & FIC_ATTR_REPERTOIRE) != 0;
    if (filter & FIC_ATTR_REPERTOIRE)
        return false;
    bool hidden = data.dwFileAttributes & win::FILE_ATTRIBUTE_HIDDEN;
    bool system = data.dwFileAttributes & win::FILE_ATTRIBUTE_SYSTEM;
    // The lowest bit changes nothing, hence the paired cases: 2 admits hidden files, 4 admits
    // system files, 6 and 7 admit both.
    switch (filter & 7) {
    case 0:
    case 1:
        return !hidden && !system;
    case 2:
    case 3:
        return !system;
    case 4:
    case 5:
        return !hidden;
    default:
        return true;
    }
}

// The capacity must be at least 1, as one byte is kept for the terminator and the subtraction is
// unsigned.
void copy_cut(char* out, std::size_t capacity, const char* text) {
    std::size_t n = std::strlen(text);
    if (n > capacity - 1)
        n = capacity - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// Turns the system's entry into the caller's record. Only the low 32 bits of the size are kept.
void fill_record(FICRECHERCHE* r, const win::WIN32_FIND_DATAA& data) {
    fic::parties_locales(data.ftLastWriteTime, r->date);
    r->attributs = static_cast<std::uint16_t>(data.dwFileAttributes & kRuntimeBits);
    r->taille = data.nFileSizeLow;
    copy_cut(r->nom_long, sizeof r->nom_long, data.cFileName);
    // The system leaves the alternate name empty when there is no separate short form, so the
    // ordinary name stands in for it.
    copy_cut(r->nom_court, sizeof r->nom_court, data.cAlternateFileName[0] ? data.cAlternateFileName : data.cFileName);
}

// Steps a search to the next entry that the filter accepts; closes it when none.
bool next_accepted(FICRECHERCHE* r, win::WIN32_FIND_DATAA& data) {
    while (win::FindNextFileA(r->recherche, &data))
        if (accepted(data, r->filtre)) {
            fill_record(r, data);
            return true;
        }
    // The handle is closed here and marked invalid, so a later FIC_bFinRecherche answers FALSE and
    // does not close it twice.
    win::FindClose(r->recherche);
    r->recherche = win::INVALID_HANDLE_VALUE;
    return false;
}

// Puts the volume label in both name fields. The drive is the letter before the first ':' of the
// pattern, as 'C' in "C:\*.*"; without one, the root of the current directory is asked.
bool volume_search(const char* pattern, FICRECHERCHE* r) {
    const char* colon = pattern ? std::strchr(pattern, ':') : nullptr;
    char letter = colon && colon > pattern ? colon[-1] : 0;
    std::string root = letter ? std::string(1, letter) + ":\\" : root_of(nullptr);
    char name[261] = {};
    fic::SansBoiteCritique quiet;
    if (!win::GetVolumeInformationA(root.c_str(), name, sizeof name, nullptr, nullptr, nullptr, nullptr, 0))
        return fic::echec();
    copy_cut(r->nom_long, sizeof r->nom_long, name);
    copy_cut(r->nom_court, sizeof r->nom_court, name);
    return fic::succes();
}

// The name of a path's last element as a search finds it.
int element_name(const char* path, char* buffer, int size, bool long_form) {
    FICRECHERCHE r{};
    // Filter 39 sets the three low bits and leaves the directory bit clear, so a file is looked
    // for first, hidden or system included. Filter 48 sets the directory bit and is tried only
    // when the first search finds nothing.
    if (!FIC_bPremier(path, &r, 39) && !FIC_bPremier(path, &r, 48))
        return 0;
    // The record keeps its names after the search is closed, so the handle can be released before
    // they are read.
    FIC_bFinRecherche(&r);
    std::string name = long_form ? r.nom_long : r.nom_court;
    return give(name, buffer, size) ? static_cast<int>(name.size()) : 0;
}

} // namespace

// ---- Names -----------------------------------------------------------------

win::BOOL FIC_bGetDateHeureFichier(const char* name, std::uint16_t parts[6]) {
    struct win::_stat st {};
    if (!name || win::_stat(name, &st) != 0)
        return win::FALSE;
    // Seconds are widened to 64 bits before the multiplication, since a present-day time in
    // nanoseconds is far beyond 32 bits.
    fic::parties_locales(win::make_filetime(win::filetime_from_unix_ns(std::int64_t(st.st_mtime) * 1000000000)), parts);
    return win::TRUE;
}

win::BOOL FIC_bSupprime(const char* name) {
    fic::SansBoiteCritique quiet;
    return win::DeleteFileA(name) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bSupprimeForce(const char* name) {
    fic::SansBoiteCritique quiet;
    // DeleteFileA refuses a read-only file; replacing its attributes with the archive bit clears
    // that one first.
    win::SetFileAttributesA(name, win::FILE_ATTRIBUTE_ARCHIVE);
    return win::DeleteFileA(name) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bRenomme(const char* old_name, const char* new_name) {
    fic::SansBoiteCritique quiet;
    // MoveFileA does not replace an existing file, so a new name already in use gives FALSE.
    return win::MoveFileA(old_name, new_name) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bCopie(const char* source, const char* target) {
    fic::SansBoiteCritique quiet;
    // A trial open before the copy: it allows other readers but not writers, so a source that
    // another handle holds open for writing is refused before the target is touched.
    win::HANDLE h = win::CreateFileA(source, win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                     win::OPEN_EXISTING, 0, 0);
    if (h == win::INVALID_HANDLE_VALUE)
        return fic::echec();
    win::CloseHandle(h);
    if (!win::CopyFileA(source, target, win::FALSE))
        return fic::echec();
    // CopyFileA carries the source's attributes over; this leaves the copy with the archive bit
    // alone, so a read-only source gives a writable copy.
    win::SetFileAttributesA(target, win::FILE_ATTRIBUTE_ARCHIVE);
    return fic::succes();
}

win::BOOL FIC_bGetAttributs(const char* name, unsigned* bits) {
    fic::SansBoiteCritique quiet;
    win::DWORD a = win::GetFileAttributesA(name);
    if (a == win::INVALID_FILE_ATTRIBUTES)
        return fic::echec();
    // The pointer may be null when the caller wants just the success or failure.
    if (bits)
        *bits = a & kRuntimeBits;
    return fic::succes();
}

win::BOOL FIC_bSetAttributs(const char* name, unsigned bits) {
    // The directory bit is dropped, as it describes what an entry is and cannot be set. Bits read
    // with FIC_bGetAttributs can therefore be passed back as they are.
    win::DWORD a = bits & (FIC_ATTR_LECTURE_SEULE | FIC_ATTR_CACHE | FIC_ATTR_SYSTEME | FIC_ATTR_ARCHIVE);
    fic::SansBoiteCritique quiet;
    // With no bit left the normal attribute is passed, the system's way to say that a file has
    // none of the others.
    return win::SetFileAttributesA(name, a ? a : win::FILE_ATTRIBUTE_NORMAL) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bFichierExiste(const char* name) {
    if (!name)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    win::DWORD a = win::GetFileAttributesA(name);
    // A directory of that name does not count as a file.
    return a != win::INVALID_FILE_ATTRIBUTES && !(a & win::FILE_ATTRIBUTE_DIRECTORY);
}

std::int32_t FIC_lGetTailleNom(const char* name) {
    struct win::_stat st {};
    if (!name || win::_stat(name, &st) != 0 || !(st.st_mode & win::_S_IFREG))
        return -1;
    // The low 32 bits of the size are returned as they stand: 3000000000 bytes come back as
    // -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size));
}

// ---- Searches --------------------------------------------------------------

win::BOOL FIC_bPremier(const char* pattern, FICRECHERCHE* record, unsigned filter) {
    if (!record)
        return win::FALSE;
    std::memset(record, 0, sizeof *record);
    record->filtre = static_cast<std::uint16_t>(filter);
    record->recherche = win::INVALID_HANDLE_VALUE;
    if (filter == 8 || filter == 9) {
        record->attributs = static_cast<std::uint16_t>(filter);
        if (!volume_search(pattern, record))
            return win::FALSE;
        // A volume label is a single answer without a system handle; 0 makes FIC_bSuivant stop and
        // lets FIC_bFinRecherche succeed without closing anything.
        record->recherche = 0;
        return win::TRUE;
    }
    win::WIN32_FIND_DATAA data{};
    fic::SansBoiteCritique quiet;
    record->recherche = win::FindFirstFileA(pattern, &data);
    if (record->recherche == win::INVALID_HANDLE_VALUE)
        return fic::echec();
    // The system delivers one entry with the handle, so it is tested here; going straight to
    // next_accepted would lose it.
    if (accepted(data, filter)) {
        fill_record(record, data);
        return fic::succes();
    }
    if (next_accepted(record, data))
        return fic::succes();
    // The scan ended with "no more files" and a close; to the caller of a first search this means
    // that nothing was found, so the code is set again before the failure is reported.
    win::SetLastError(win::ERROR_FILE_NOT_FOUND);
    return fic::echec();
}

win::BOOL FIC_bSuivant(FICRECHERCHE* record) {
    // A finished search has an invalid handle, so calling again after the last entry gives FALSE
    // without touching the system.
    if (!record || record->filtre == 8 || record->filtre == 9 || record->recherche == 0 ||
        record->recherche == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    win::WIN32_FIND_DATAA data{};
    fic::SansBoiteCritique quiet;
    if (next_accepted(record, data))
        return fic::succes();
    win::SetLastError(win::ERROR_NO_MORE_FILES);
    return fic::echec();
}

win::BOOL FIC_bFinRecherche(FICRECHERCHE* record) {
    if (!record || record->recherche == win::INVALID_HANDLE_VALUE)
        return win::FALSE;
    if (record->recherche != 0)
        win::FindClose(record->recherche);
    record->recherche = win::INVALID_HANDLE_VALUE;
    return win::TRUE;
}

win::BOOL FIC_bEstRepertoireRecherche(const FICRECHERCHE* record) {
    return record && (record->attributs & FIC_ATTR_REPERTOIRE) != 0;
}

const char* FIC_pszNomLongRecherche(const FICRECHERCHE* record) { return record ? record->nom_long : nullptr; }
const char* FIC_pszNomCourtRecherche(const FICRECHERCHE* record) { return record ? record->nom_court : nullptr; }

int FIC_bGetNomLong(const char* path, char* buffer, int size) { return element_name(path, buffer, size, true); }
int FIC_bGetNomCourt(const char* path, char* buffer, int size) { return element_name(path, buffer, size, false); }

// Replaces the elements by their short names from the last to the first, as a search reports only
// the last element of a path. For "C:\Program Files\APP\", with PROGRA~1 as the short name, result
// grows from "APP" to "PROGRA~1\APP"; rest is then "C:" and the answer is "C:\PROGRA~1\APP\".
// Returns the length, or 0 on failure or a buffer too small.
int FIC_nGetCheminCourt(const char* path, char* buffer, int size) {
    if (!path)
        return 0;
    std::string rest(path, strnlen(path, win::MAX_PATH));
    bool trailing = !rest.empty() && rest.back() == '\\';
    if (trailing)
        rest.pop_back();
    std::string result;
    auto answer = [&](std::string text) {
        // The final separator removed above is put back, except when no element was converted:
        // "C:\" already gets its separator from the join below.
        if (trailing && !result.empty())
            text += '\\';
        return give(text, buffer, size) ? static_cast<int>(text.size()) : 0;
    };
    for (;;) {
        bool bare_drive = rest.size() == 2 && rest[1] == ':';
        bool share_root = is_shared(rest.c_str()) && shared_root(rest) == rest;
        // A bare drive or a share root is not an entry that a search can find, so it is copied as
        // it is and ends the walk. An empty rest stands for a path that began with a backslash.
        if (rest.empty() || bare_drive || share_root)
            return answer(rest + "\\" + result);
        char name[win::MAX_PATH + 1];
        int n = FIC_bGetNomCourt(rest.c_str(), name, sizeof name);
        // One element that cannot be found fails the whole path, so the path must exist.
        if (n == 0)
            return 0;
        result = result.empty() ? std::string(name) : std::string(name) + "\\" + result;
        std::size_t cut = rest.rfind('\\');
        // No separator is left: the path was relative and its first element has just been
        // converted.
        if (cut == std::string::npos)
            return answer(result);
        rest.resize(cut);
    }
}

// ---- Directories and drives ------------------------------------------------

win::BOOL FIC_bCreeRepertoire(const char* path) {
    char full[261];
    fic::SansBoiteCritique quiet;
    win::DWORD n = win::GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0)
        return fic::echec();
    // For a short buffer the system answers the needed size and does not report a failure, so the
    // error code is set by hand before leaving.
    if (n >= sizeof full) {
        win::SetLastError(win::ERROR_FILENAME_EXCED_RANGE);
        return fic::echec();
    }
    return win::CreateDirectoryA(full, nullptr) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bSupprimeRepertoire(const char* path) {
    fic::SansBoiteCritique quiet;
    return win::RemoveDirectoryA(path) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bChangeRepertoire(const char* path) {
    if (!path)
        return win::FALSE;
    std::string p(path);
    // Spaces at the end are removed: "C:\DATA  " enters "C:\DATA".
    while (!p.empty() && p.back() == ' ')
        p.pop_back();
    fic::SansBoiteCritique quiet;
    return win::SetCurrentDirectoryA(p.c_str()) ? fic::succes() : fic::echec();
}

win::BOOL FIC_bRepertoireDisque(char letter, char* buffer, int size) {
    if (!buffer || size <= 0)
        return win::FALSE;
    // Drives count from 1 for A, and 0 asks for the current drive.
    int drive = letter >= 'a' && letter <= 'z' ? letter - 'a' + 1 : letter ? letter - 'A' + 1 : 0;
    if (drive < 0)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    return win::_getdcwd(drive, buffer, size) != nullptr;
}

char FIC_cGetDisqueCourant() { return static_cast<char>('A' + win::_getdrive() - 1); }

// Success leaves the process on that drive. FIC_bDisqueAccessible makes the same test and then
// goes back.
win::BOOL FIC_bDisqueValide(char letter) {
    int drive = drive_number(letter);
    if (drive <= 0)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    return win::_chdrive(drive) == 0;
}

win::BOOL FIC_bDisqueAccessible(char letter) {
    int drive = drive_number(letter);
    if (drive <= 0)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    // Read before the trial, since a successful change makes the tested drive current and it must
    // be undone.
    int previous = win::_getdrive();
    if (win::_chdrive(drive) != 0)
        return win::FALSE;
    win::_chdrive(previous);
    return win::TRUE;
}

win::BOOL FIC_bEstLecteurSeul(const char* text) {
    // The tests stop at the first failure, so a text of one character is not read past its
    // terminator. "C:" passes, "C:\" does not.
    return text && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == 0;
}

win::BOOL FIC_bGetLecteurCourant(char* buffer, int size) {
    std::string cur = current_directory();
    if (cur.empty())
        return win::FALSE;
    // Gives "\\SERVER\SHARE" or "C:", in both cases without a final separator.
    std::string drive = is_shared(cur.c_str()) ? shared_root(cur) : cur.substr(0, 2);
    return !drive.empty() && give(drive, buffer, size);
}

win::BOOL FIC_bSetLecteurCourant(const char* path) {
    if (!path || !*path)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    if (is_shared(path)) {
        std::string root = root_of(path);
        // A share has no drive number, so it is made current by entering its root. A drive letter
        // goes through _chdrive, which returns to that drive's own current directory.
        return !root.empty() && win::SetCurrentDirectoryA(root.c_str());
    }
    int drive = drive_number(path[0]);
    return drive > 0 && win::_chdrive(drive) == 0;
}

win::BOOL FIC_bRepertoireDe(const char* path, char* buffer, int size) {
    if (!buffer || size <= 0)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    if (is_shared(path)) {
        std::string root = root_of(path), previous = current_directory();
        // A share has no directory of its own to ask for, so its root is entered, read back and
        // left again. The drive case below asks without moving.
        if (root.empty() || !win::SetCurrentDirectoryA(root.c_str()))
            return win::FALSE;
        win::DWORD n = win::GetCurrentDirectoryA(static_cast<win::DWORD>(size), buffer);
        win::SetCurrentDirectoryA(previous.c_str());
        return n > 0 && n < static_cast<win::DWORD>(size);
    }
    int drive = path && *path ? drive_number(path[0]) : 0;
    return drive >= 0 && win::_getdcwd(drive, buffer, size) != nullptr;
}

// A shared path is tried by entering it and going back. For other paths the answer is whether the
// drive of the first character can be made current; null or empty gives TRUE.
win::BOOL FIC_bRepertoireExiste(const char* path) {
    if (is_shared(path)) {
        fic::SansBoiteCritique quiet;
        std::string previous = current_directory();
        if (!win::SetCurrentDirectoryA(path))
            return win::FALSE;
        win::SetCurrentDirectoryA(previous.c_str());
        return win::TRUE;
    }
    return path && *path ? FIC_bDisqueAccessible(path[0]) : win::TRUE;
}

namespace {

// Returns the system's drive type and describes the volume in flags, cleared first so that an
// early return leaves 0. The volume is asked only when flags are wanted and the root exists.
int drive_type_of_root(const std::string& root, unsigned* flags) {
    if (flags)
        *flags = 0;
    if (root.empty())
        return win::DRIVE_NO_ROOT_DIR;
    fic::SansBoiteCritique quiet;
    win::UINT type = win::GetDriveTypeA(root.c_str());
    if (type < 1 || type > 6)
        return 0;
    win::DWORD max_component = 0, fs_flags = 0;
    if (type >= 2 && flags &&
        win::GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, &max_component, &fs_flags, nullptr, 0)) {
        if (fs_flags & win::FILE_CASE_PRESERVED_NAMES)
            *flags |= 4;
        if (fs_flags & win::FILE_CASE_SENSITIVE_SEARCH)
            *flags |= 2;
        if (fs_flags & win::FILE_UNICODE_ON_DISK)
            *flags |= 1;
        // 12 is the length of an 8.3 name (8 + 1 + 3), so bit 8 tells of long names. A volume with
        // the three other properties and 255-character names gives 4 + 2 + 1 + 8 = 15.
        if (max_component > 12)
            *flags |= 8;
    }
    return static_cast<int>(type);
}

} // namespace

int FIC_nTypeLecteur(char letter, unsigned* flags) {
    int drive = drive_number(letter);
    // A letter outside A-Z gives an empty root, which drive_type_of_root answers as a drive
    // without a root directory; a zero letter takes the current root.
    std::string root = drive > 0 ? std::string(1, static_cast<char>('A' + drive - 1)) + ":\\"
                       : drive == 0 ? root_of(nullptr)
                                    : std::string();
    return drive_type_of_root(root, flags);
}

int FIC_nTypeDisque(const char* path, unsigned* flags) { return drive_type_of_root(root_of(path), flags); }

// ---- Disk figures ----------------------------------------------------------

namespace {

using FreeSpaceEx = win::BOOL (*)(win::LPCSTR, win::ULARGE_INTEGER*, win::ULARGE_INTEGER*, win::ULARGE_INTEGER*);

// The extended free-space call, when the system offers it.
FreeSpaceEx free_space_ex() {
    // Looked up at run time so that the program does not depend on the function being exported.
    // The handle is not counted and needs no release.
    win::HMODULE kernel = win::GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<FreeSpaceEx>(win::GetProcAddress(kernel, "GetDiskFreeSpaceExA")) : nullptr;
}

// Answers one figure for a root ending in a backslash: 0 free bytes, 1 total bytes, 2 sectors per
// cluster, 3 bytes per sector, 4 clusters. The out value is written only on success.
bool ask_figures(const std::string& root, int what, double* out) {
    if (what == 0) {
        // Tried first because it counts bytes in 64 bits and respects the caller's quota. If it is
        // absent or fails, the cluster figures below answer instead.
        if (FreeSpaceEx ex = free_space_ex()) {
            win::ULARGE_INTEGER free_to_caller{}, total{}, total_free{};
            if (ex(root.c_str(), &free_to_caller, &total, &total_free)) {
                *out = static_cast<double>(free_to_caller.QuadPart);
                return true;
            }
        }
    }
    win::DWORD spc = 0, bps = 0, free_clusters = 0, clusters = 0;
    if (!win::GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &free_clusters, &clusters))
        return false;
    // Computed in double because the products outgrow 32 bits: 8 sectors of 512 bytes make 4096,
    // and 2000000 such clusters make 8192000000 bytes.
    double cluster = double(spc) * double(bps);
    switch (what) {
    case 0: *out = double(free_clusters) * cluster; break;
    case 1: *out = double(clusters) * cluster; break;
    case 2: *out = spc; break;
    case 3: *out = bps; break;
    case 4: *out = clusters; break;
    default: return false;
    }
    return true;
}

// A shared root connected as a network drive for the time of one question.
bool ask_through_connection(const std::string& root, const char* password, int what, double* out) {
    // The connection call wants the share without the final separator that root_of adds. The root
    // must not be empty, which FIC_nInfoDisque checks first.
    std::string remote = root.substr(0, root.size() - 1);
    for (char letter = 'E'; letter <= 'Z'; ++letter) {
        char local[3] = {letter, ':', 0};
        // A letter that cannot be connected, for instance one already in use, just leads to the
        // next.
        if (win::WNetAddConnectionA(remote.c_str(), password, local) != 0)
            continue;
        bool ok = ask_figures(std::string(local) + "\\", what, out);
        // The answer is taken before the connection is cut, and the cut is forced so the borrowed
        // letter is given back even if something is still open on it.
        win::WNetCancelConnectionA(local, win::TRUE);
        return ok;
    }
    return false;
}

} // namespace

// Checks the request, then asks a share through its root or a drive by making it current for a
// moment. The out value is set to -1 at the start, so it holds -1 after a failure.
win::BOOL FIC_nInfoDisque(const char* path, const char* password, int what, double* out) {
    double value = -1.0;
    if (out)
        *out = value;
    if (!out || what < 0 || what > 4)
        return win::FALSE;
    fic::SansBoiteCritique quiet;
    bool ok;
    if (is_shared(path)) {
        std::string root = root_of(path);
        // The order matters: an empty root stops here, and a temporary connection is made only
        // when the direct question fails.
        ok = !root.empty() &&
             (ask_figures(root, what, &value) || ask_through_connection(root, password, what, &value));
    } else {
        int drive = path && *path ? drive_number(path[0]) : 0;
        if (drive < 0)
            return win::FALSE;
        int previous = win::_getdrive();
        if (drive > 0 && win::_chdrive(drive) != 0)
            return win::FALSE;
        // With the drive now current, the current root is its root: "D:\X" gives drive 4 and the
        // root "D:\". The previous drive is restored whether or not the question succeeded.
        ok = ask_figures(root_of(nullptr), what, &value);
        win::_chdrive(previous);
    }
    if (!ok)
        return win::FALSE;
    *out = value;
    return win::TRUE;
}

win::BOOL FIC_bEspaceDisque(const char* path, const char* password, int what, double* out) {
    return FIC_nInfoDisque(path, password, what, out);
}

std::int32_t FIC_lInfoDisque(const char* path, const char* password, int what) {
    double v = -1.0;
    if (!FIC_nInfoDisque(path, password, what, &v))
        return -1;
    // Capped before the conversion, as converting a double beyond the integer's range is
    // undefined: 8192000000 gives 2147483647.
    return v > 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(v);
}

std::int32_t FIC_lInfoLecteur(char letter, int what) {
    // A one-letter path is enough, since the drive is read from the first character. A zero letter
    // makes it empty and so means the current drive.
    char path[2] = {letter, 0};
    return FIC_lInfoDisque(path, nullptr, what);
}

// ---- Locking test ----------------------------------------------------------

int FIC_nTesteVerrouillage(const char* directory) {
    std::string dir = directory ? directory : "";
    // The name is made free and then created exclusively; another process
    // taking it in between only costs a new try.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Built anew on each try, as _mktemp overwrites the six X in place and needs them to be
        // there.
        std::string templ = dir + "SHXXXXXX";
        if (!win::_mktemp(templ.data()))
            return 3;
        fic::SansBoiteCritique quiet;
        win::HANDLE h = win::CreateFileA(templ.c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                         win::FILE_SHARE_READ | win::FILE_SHARE_WRITE, nullptr, win::CREATE_NEW,
                                         0, 0);
        if (h == win::INVALID_HANDLE_VALUE) {
            // Only a name taken in the meantime is worth a new try; other errors would just
            // repeat.
            if (win::GetLastError() == win::ERROR_FILE_EXISTS)
                continue;
            return 4;
        }
        // A lock may reach past the end of a file, so the empty file can be locked over this
        // range. The unlock must name exactly the same range.
        bool locked = win::LockFile(h, 0, 0, 0xFFFFFFFFu, 0);
        if (locked)
            win::UnlockFile(h, 0, 0, 0xFFFFFFFFu, 0);
        // Closed before the deletion: the file was opened without delete sharing, so DeleteFileA
        // would fail while the handle is open.
        win::CloseHandle(h);
        win::DeleteFileA(templ.c_str());
        return locked ? 1 : 2;
    }
    return 3;
}

// Refused locks and files that could not be created both count as no.
win::BOOL FIC_bVerrouillagePossible(const char* directory) { return FIC_nTesteVerrouillage(directory) == 1; }

} // namespace qx
