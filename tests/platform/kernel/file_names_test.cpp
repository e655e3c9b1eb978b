#include "support/temp_data_dir.h"
#include "win/crt.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"
#include "win/module.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace win;

// TempDataDir supplies the host directories (root, c_dir()) and the helpers write_file and
// read_file.
class FileNames : public TempDataDir {
protected:
    // Gives the host path of a file on C:. The host side is taken literally, so a test that opens
    // path("b.txt") also checks the case in which the name was stored.
    std::string path(const std::string& name) const { return c_dir() + "/" + name; }
    // Returns the names in the order the search delivers them, and callers compare whole vectors,
    // so the order is part of what they test. An empty result covers both "no match" and "no such
    // directory"; a caller that needs to tell them apart must call FindFirstFileA itself and read
    // the last error.
    std::vector<std::string> find_all(const char* pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(pattern, &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileA has already filled fd with the first entry, so the name is stored before
        // the search is advanced.
        do
            names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        // FindNextFileA answers FALSE both at the end and on a failure; this code tells the two
        // apart. It is read before FindClose, which might change it.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    }
};

// Pins the DOS matching rules, which differ from a plain glob. "*.*" needs no dot, so it takes
// "README". A "?" at the end of the name part may match nothing ("abc?" takes "abc", "ab?.t" takes
// "ab.t"), but in the middle it needs a character, so "a?c" refuses "ac". "*." takes names without
// an extension. Case is ignored beyond ASCII too: the byte 0xE9 matches 0xC9.
TEST_F(FileNames, WildcardMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README", true},  {"*.*", "a.b.c", true},        {"*", ".x", true},
        {"*.txt", "A.TXT", true}, {"*.txt", "a.txt.bak", false}, {"a?c", "ABC", true},
        {"a?c", "ac", false},     {"abc?", "abc", true},         {"ab?.t", "ab.t", true},
        {"*.", "name", true},     {"*.", "a.txt", false},        {"name.*", "name", true},
        {"n*e", "nose", true},    {"\xE9*", "\xC9t\xE9", true},  {"x*", "y", false},
    };
    // The pattern and name are printed on failure, since the line number alone would not tell
    // which case broke.
    for (auto& c : cases)
        EXPECT_EQ(match_wildcards(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// Covers which entries a search lists, in what order, and what it reports about each one.
TEST_F(FileNames, SearchesListMatchingEntries) {
    for (const char* n : {"dir/a.txt", "dir/B.TXT", "dir/c.doc", "dir/Long name.text", "dir/.x"})
        write_file(path(n), "1234");
    std::filesystem::create_directories(path("dir/sub"));
    // "Long name.text" must stay out: its extension is neither txt in the long name nor in the
    // short one, where it is cut to TEX.
    EXPECT_EQ(find_all("C:\\DIR\\*.txt"), (std::vector<std::string>{"a.txt", "B.TXT"}));
    // The expected order ignores case, so "B.TXT" stands between "a.txt" and "c.doc"; a plain byte
    // order would put the capital first.
    EXPECT_EQ(find_all("c:\\dir\\*.*"),
              (std::vector<std::string>{".", "..", ".x", "a.txt", "B.TXT", "c.doc",
                                        "Long name.text", "sub"}));
    // A search also matches short names. This one comes from "Long name.text" by dropping the
    // space, keeping six letters in capitals, adding ~1 and cutting the extension to three
    // letters.
    EXPECT_EQ(find_all("C:\\DIR\\LONGNA~1.TEX"), (std::vector<std::string>{"Long name.text"}));
    EXPECT_EQ(find_all("C:\\*"), (std::vector<std::string>{"dir"})); // a root has no "." and ".."
    EXPECT_EQ(find_all("C:\\dir\\*."),
              (std::vector<std::string>{".", "..", ".x", "sub"})); // .x by its short name X~1

    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA("C:\\dir\\long*", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cAlternateFileName, "LONGNA~1.TEX");
    // The four bytes of "1234" written above.
    EXPECT_EQ(fd.nFileSizeLow, 4u);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    FindClose(h);
    // A pattern without wildcards finds the directory entry itself, not its contents.
    h = FindFirstFileA("C:\\dir\\sub", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_STREQ(fd.cAlternateFileName, ""); // already a short name
    FindClose(h);

    // Two different failures: here the directory exists and nothing in it matches, while below the
    // directory itself is missing. Callers can tell them apart by the last error alone, as the
    // returned handle is the same.
    EXPECT_EQ(FindFirstFileA("C:\\dir\\*.zip", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\nodir\\*.*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A number that no search handed out must be refused.
    EXPECT_FALSE(FindClose(12345));
}

// Runs the same story for both values of QX_ATTRIBUTE_STORE, so the two ways of keeping attributes
// cannot drift apart in behaviour.
TEST_F(FileNames, AttributesSurviveReopen) {
    for (const char* store : {"xattr", "file"}) {
        SCOPED_TRACE(store);
        ::setenv("QX_ATTRIBUTE_STORE", store, 1);
        // Written anew in each round, because the round before ended by deleting it under its new
        // name.
        write_file(path("f.dat"), "data");
        // The new value replaces the whole set, so the archive bit that a fresh file carries is
        // gone in the next check.
        ASSERT_TRUE(SetFileAttributesA("C:\\F.DAT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        EXPECT_EQ(GetFileAttributesA("C:\\f.dat"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        // A handle opened and closed without writing changes nothing; a write
        // sets the archive bit again.
        HANDLE h = CreateFileA("C:\\f.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
        CloseHandle(h);
        EXPECT_EQ(GetFileAttributesA("C:\\f.dat"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        // OPEN_EXISTING does not truncate, so it is the one-byte write below that brings the
        // archive bit back.
        h = CreateFileA("C:\\f.dat", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
        DWORD n;
        WriteFile(h, "x", 1, &n, nullptr);
        CloseHandle(h);
        EXPECT_EQ(GetFileAttributesA("C:\\f.dat"),
                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        // A move carries them; the store never shows in a listing.
        ASSERT_TRUE(MoveFileA("C:\\f.dat", "C:\\g.dat"));
        // All three bits must arrive under the new name, including the archive bit that the write
        // added.
        EXPECT_EQ(GetFileAttributesA("C:\\g.dat"),
                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        // Lists everything on the drive, so a file kept by the store itself would show up here as
        // a second name.
        EXPECT_EQ(find_all("C:\\*.*"), (std::vector<std::string>{"g.dat"}));
        ASSERT_TRUE(DeleteFileA("C:\\g.dat"));
        // INVALID_FILE_ATTRIBUTES is the failure value, so the last error is needed to learn why.
        EXPECT_EQ(GetFileAttributesA("C:\\g.dat"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    // Looks at the host directory directly, where a leftover store file could not be filtered out
    // as it is in a search.
    EXPECT_TRUE(std::filesystem::is_empty(c_dir())); // the store went with its last entry
    ::unsetenv("QX_ATTRIBUTE_STORE");
}

// Two processes update attributes in the same directory at once. If one rewrote the store from an
// outdated copy, it would drop entries of the other, and the final pass over the names would find
// them missing.
TEST_F(FileNames, AttributeStoreWritersInSeveralProcessesKeepEachOthersEntries) {
    ::setenv("QX_ATTRIBUTE_STORE", "file", 1);
    // Each process has its own files, so the processes compete for the store and not for a single
    // entry.
    constexpr int processes = 2, files = 100;
    // The files exist before the first fork, so a refusal in a child cannot come from a missing
    // file.
    for (int p = 0; p < processes; ++p)
        for (int f = 0; f < files; ++f)
            write_file(path("f" + std::to_string(p) + "_" + std::to_string(f)), "x");
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // The child reports through its exit status, because a failed expectation inside it
            // would not reach the parent. The status holds one byte, and 256 refusals would read
            // as 0, hence the cap at 255. It leaves with _exit so that it does not run on into the
            // parent's checks or the test's cleanup.
            int refused = 0;
            for (int f = 0; f < files; ++f) {
                std::string name = "C:\\f" + std::to_string(p) + "_" + std::to_string(f);
                if (!SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN)) ++refused;
            }
            ::_exit(refused > 255 ? 255 : refused);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the attributes are read; otherwise the check below
    // would race with their writes.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < processes; ++p)
        for (int f = 0; f < files; ++f) {
            // The parent set none of these attributes, so it has to see what the other processes
            // stored.
            std::string name = "C:\\f" + std::to_string(p) + "_" + std::to_string(f);
            EXPECT_EQ(GetFileAttributesA(name.c_str()), DWORD(FILE_ATTRIBUTE_HIDDEN)) << name;
        }
    ::unsetenv("QX_ATTRIBUTE_STORE");
}

// One sequence on one small tree: each step relies on the files and directories that the steps
// before it left.
TEST_F(FileNames, DeleteMoveCopyAndDirectories) {
    write_file(path("a.txt"), "alpha");
    EXPECT_TRUE(CopyFileA("C:\\A.TXT", "C:\\b.txt", TRUE));
    EXPECT_EQ(read_file(path("b.txt")), "alpha");
    // The last argument TRUE forbids overwriting. A refused copy reports ERROR_FILE_EXISTS,
    // whereas a refused move or directory creation further down reports ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // New contents in the source make the overwrite visible in b.txt.
    write_file(path("a.txt"), "beta");
    // The target is given in capitals and read back as "b.txt", so the copy must land in the
    // existing file and not beside it under a second spelling.
    EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\B.TXT", FALSE));
    EXPECT_EQ(read_file(path("b.txt")), "beta");
    EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(CreateDirectoryA("C:\\Sub", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\SUB", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Missing parents are not created along the way.
    EXPECT_FALSE(CreateDirectoryA("C:\\no\\deeper", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(MoveFileA("C:\\b.txt", "C:\\sub\\moved.txt"));
    // The host directory keeps the spelling "Sub" of its creation, though the move named it "sub".
    EXPECT_EQ(read_file(path("Sub/moved.txt")), "beta");
    EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\sub\\moved.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The target name already matches an existing file, the source itself, and that must not count
    // as a collision.
    EXPECT_TRUE(MoveFileA("C:\\a.txt", "C:\\A.TXT")); // a change of case only
    EXPECT_TRUE(std::filesystem::exists(path("A.TXT")));
    // Refused while moved.txt is inside; the same call succeeds once that file has been deleted.
    EXPECT_FALSE(RemoveDirectoryA("C:\\sub"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(DeleteFileA("C:\\SUB\\MOVED.TXT"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\sub"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\"));
    // The directory is gone by now, so the name is simply not found.
    EXPECT_FALSE(DeleteFileA("C:\\sub"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Covers what MOVEFILE_REPLACE_EXISTING permits and the cases it still refuses.
TEST_F(FileNames, MoveWithReplaceSwapsTheFileInOneStep) {
    write_file(path("new.txt"), "new");
    write_file(path("old.txt"), "old");
    EXPECT_FALSE(MoveFileExA("C:\\new.txt", "C:\\old.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The replaced file keeps its old spelling on the host, as the next line reads "old.txt".
    ASSERT_TRUE(MoveFileExA("C:\\new.txt", "C:\\OLD.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_file(path("old.txt")), "new");
    EXPECT_FALSE(std::filesystem::exists(path("new.txt")));
    // Never onto a directory, a read-only file or a file held without
    // FILE_SHARE_DELETE; the source stays.
    write_file(path("src.txt"), "src");
    ASSERT_TRUE(CreateDirectoryA("C:\\dir", nullptr));
    EXPECT_FALSE(MoveFileExA("C:\\src.txt", "C:\\dir", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesA("C:\\old.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(MoveFileExA("C:\\src.txt", "C:\\old.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Clears the read-only bit so that the next refusal can come from the open handle alone.
    ASSERT_TRUE(SetFileAttributesA("C:\\old.txt", FILE_ATTRIBUTE_NORMAL));
    // Sharing for reading does not include delete or rename, so this handle blocks the
    // replacement.
    HANDLE h = CreateFileA("C:\\old.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileExA("C:\\src.txt", "C:\\old.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(h);
    // After three refusals both files still hold their own contents.
    EXPECT_EQ(read_file(path("src.txt")), "src");
    EXPECT_EQ(read_file(path("old.txt")), "new");
    // Without a file to replace, a plain move.
    EXPECT_TRUE(MoveFileExA("C:\\src.txt", "C:\\fresh.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_file(path("fresh.txt")), "src");
}

TEST_F(FileNames, TemporaryNamesAreNeverShared) {
    char dir[MAX_PATH];
    // The length leaves out the terminating zero but includes the final backslash: 10 for
    // "C:\WINDOWS", 1, 4 for "TEMP" and 1 make 16.
    ASSERT_EQ(GetTempPathA(sizeof dir, dir), 16u);
    EXPECT_STREQ(dir, "C:\\WINDOWS\\TEMP\\");
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char name[MAX_PATH];
        // With 0 as the number the call picks one itself and creates the file, which is what
        // reserves the name.
        UINT n = GetTempFileNameA(dir, "QXTEMP", 0, name);
        ASSERT_NE(n, 0u);
        // Only three characters of the prefix are used, so "QXTEMP" becomes "QXT" and the fixed
        // part is 16 + 3 = 19 characters long.
        EXPECT_EQ(std::string(name).substr(0, 19), "C:\\WINDOWS\\TEMP\\QXT");
        EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES); // created
        names.insert(name);
    }
    // A set drops duplicates, so 20 entries mean 20 different names.
    EXPECT_EQ(names.size(), 20u);
    char name[MAX_PATH];
    // A number other than 0 is used as it stands, in hexadecimal, and returned; the name is just
    // composed.
    EXPECT_EQ(GetTempFileNameA("C:\\", "ab", 0x1234, name), 0x1234u);
    EXPECT_STREQ(name, "C:\\ab1234.TMP");
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES); // not created
    EXPECT_EQ(GetTempFileNameA("C:\\nodir", "ab", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileNames, WindowsDirectory) {
    char buf[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 17u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
    EXPECT_TRUE(std::filesystem::is_directory(c_dir() + "/WINDOWS/SYSTEM"));
    // Success returns 10, the length without the terminating zero; a short buffer returns 11, the
    // size with it. A caller that compares the result with its buffer size can so tell the two
    // apart.
    EXPECT_EQ(GetWindowsDirectoryA(buf, 5), 11u); // too small: the size needed
    set_windows_directory("C:\\WIN");
    GetWindowsDirectoryA(buf, sizeof buf);
    // The new directory takes effect at once in later calls, and its WIN.INI is in place on the
    // host.
    EXPECT_STREQ(buf, "C:\\WIN");
    EXPECT_TRUE(std::filesystem::exists(c_dir() + "/WIN/WIN.INI"));
}

TEST_F(FileNames, DrivesAndVolumes) {
    std::filesystem::create_directories(root + "/cd");
    // The drive letter is given in lower case here and must be found under "E:" too.
    ASSERT_TRUE(map_drive('e', root + "/cd", DRIVE_CDROM));
    set_volume_label('C', "QUILEX");
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_NO_ROOT_DIR);
    // A null root stands for the drive of the current directory.
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED);
    // C:, E: and P:, the program's own directory.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 4) | (1u << 15));
    char label[32], fs_name[16];
    DWORD serial = 0, max_len = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &serial, &max_len, &flags,
                                      fs_name, sizeof fs_name));
    EXPECT_STREQ(label, "QUILEX");
    // 12 is the length of a full 8.3 name, so a larger limit announces long names.
    EXPECT_GT(max_len, 12u);
    EXPECT_EQ(flags & FILE_CASE_SENSITIVE_SEARCH, 0u); // names match without case
    EXPECT_NE(flags & FILE_CASE_PRESERVED_NAMES, 0u);
    // The optional outputs may be null; the call fails because Q: is not mapped.
    EXPECT_FALSE(
        GetVolumeInformationA("Q:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    DWORD spc = 0, bps = 0, free_clusters = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &free_clusters, &total));
    EXPECT_EQ(bps, 512u);
    EXPECT_GT(total, 0u);
    // Compared by relation and not by value, since the numbers come from the machine that runs the
    // test.
    EXPECT_LE(free_clusters, total);
    ULARGE_INTEGER avail{}, all{}, free_all{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &avail, &all, &free_all));
    EXPECT_GT(all.QuadPart, 0u);
    EXPECT_LE(avail.QuadPart, all.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceA("Q:\\", &spc, &bps, &free_clusters, &total));
    // The extended call is found by name, as callers look for it.
    HMODULE kernel = LoadLibraryA("kernel32.dll");
    // The exported address must be the very function that is linked here, so both routes reach one
    // implementation.
    EXPECT_EQ(GetProcAddress(kernel, "GetDiskFreeSpaceExA"),
              reinterpret_cast<FARPROC>(&GetDiskFreeSpaceExA));
    EXPECT_EQ(WNetAddConnectionA("\\\\srv\\share", "secret", "E:"), ERROR_NO_NETWORK);
    EXPECT_EQ(WNetCancelConnectionA("E:", TRUE), ERROR_NO_NETWORK);
    OFSTRUCT of;
    // OF_EXIST answers 1 rather than a handle, so there is nothing to close afterwards.
    EXPECT_EQ(OpenFile("C:.", &of, OF_EXIST), 1); // a ready drive
    EXPECT_EQ(OpenFile("Q:.", &of, OF_EXIST), HFILE_ERROR);
}

// Follows one file through the 16-bit style calls: create, write, reopen, read and delete.
TEST_F(FileNames, OldFileCalls) {
    OFSTRUCT of;
    HFILE f = OpenFile("C:\\ole.dat", &of, OF_CREATE | OF_WRITE | OF_SHARE_DENY_NONE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\ole.dat");
    EXPECT_EQ(_lwrite(f, "header", 6), 6u);
    EXPECT_EQ(_lclose(f), 0);
    // The handle is used up by the first close, and a second one must report failure.
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(OpenFile("C:\\OLE.DAT", &of, OF_EXIST), 1);
    f = OpenFile("C:\\ole.dat", &of, OF_READ | OF_SHARE_DENY_NONE);
    char buf[8] = {};
    EXPECT_EQ(_lread(f, buf, 2), 2u);
    // Back to the start after the two-byte read, so that the next read gets the whole text again.
    EXPECT_EQ(_llseek(f, 0, 0), 0);
    // Asks for 8 bytes and gets the 6 the file has. buf was zeroed, so the bytes after them end
    // the string.
    EXPECT_EQ(_lread(f, buf, 8), 6u);
    EXPECT_STREQ(buf, "header");
    EXPECT_EQ(_lwrite(f, "x", 1), UINT(HFILE_ERROR)); // opened for reading
    _lclose(f);
    EXPECT_EQ(OpenFile("C:\\ole.dat", &of, OF_DELETE), 1);
    EXPECT_EQ(OpenFile("C:\\ole.dat", &of, OF_EXIST), HFILE_ERROR);
    // OpenFile leaves its error in the structure as well, which is where this check reads it.
    EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
}

TEST_F(FileNames, RuntimeFileCalls) {
    write_file(path("f.txt"), "12345");
    struct _stat st;
    ASSERT_EQ(_stat("C:\\F.TXT", &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_TRUE(st.st_mode & _S_IFREG);
    EXPECT_GT(st.st_mtime, 0);
    // Cleared first, so that an older ENOENT cannot pass for the one expected here.
    errno = 0;
    EXPECT_EQ(_stat("C:\\none", &st), -1);
    EXPECT_EQ(errno, ENOENT);
    // Mode 0 asks whether the file exists, 2 whether it can be written, and 6 whether it can be
    // read and written.
    EXPECT_EQ(_access("C:\\f.txt", 0), 0);
    EXPECT_EQ(_access("C:\\f.txt", 6), 0);
    // The read-only attribute alone must turn the write check into EACCES.
    SetFileAttributesA("C:\\f.txt", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(_access("C:\\f.txt", 2), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_access("C:\\none", 0), -1);
    EXPECT_EQ(errno, ENOENT);
    // An array and not a pointer to a literal, because _mktemp writes the name into it.
    char templ[] = "C:\\SHXXXXXX";
    ASSERT_NE(_mktemp(templ), nullptr);
    EXPECT_EQ(std::string(templ).substr(0, 5), "C:\\SH");
    EXPECT_NE(std::string(templ), "C:\\SHXXXXXX");
    // The six X are replaced one for one: 3 + 2 + 6 = 11 characters.
    EXPECT_EQ(std::strlen(templ), 11u);
    EXPECT_EQ(GetFileAttributesA(templ), INVALID_FILE_ATTRIBUTES); // a free name
    // Two X are too few for a template.
    char bad[] = "C:\\SHXX";
    EXPECT_EQ(_mktemp(bad), nullptr);
    EXPECT_EQ(_mkdir("C:\\D1"), 0);
    EXPECT_EQ(_chdir("C:\\d1"), 0);
    char buf[MAX_PATH];
    // The directory was entered as "d1" but is reported in its stored spelling.
    EXPECT_STREQ(_getcwd(buf, sizeof buf), "C:\\D1");
    EXPECT_EQ(_rmdir("C:\\D1"), 0);
    EXPECT_EQ(_unlink("C:\\none"), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
