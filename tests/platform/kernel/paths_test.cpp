/*
 * Checks the translation between Windows and Linux paths in both directions, then the path calls
 * that depend on it: full, short and long names, current directories and the C runtime's drive
 * calls. Every test starts from the fixture's small tree, with C: in the data directory, D: and
 * the share \\srv\share on sibling directories, and C:\DIR as the current directory. The drive map
 * and the current directories live behind free functions, not in the fixture, so a change made in
 * a test affects its later lines. An empty string is the translators' answer for a path with no
 * counterpart.
 */
#include "layer/drive_map.h"
#include "support/temp_data_dir.h"
#include "win/crt.h"
#include "win/files.h"
#include "win/last_error.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <unistd.h>

namespace {

class Paths : public TempDataDir {
protected:
    // The base SetUp goes first because root and c_dir() are used right after it. The files are
    // written before SetCurrentDirectoryA, which refuses a directory that does not exist. C: needs
    // no map_drive call. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        TempDataDir::SetUp();
        write_file(c_dir() + "/DIR/Sub/File.txt", "x");
        write_file(c_dir() + "/Long File Name.text", "y");
        write_file(c_dir() + "/README", "z");
        write_file(root + "/d/data/x.db", "d");
        write_file(root + "/share/doc.txt", "s");
        ASSERT_TRUE(win::map_drive('D', root + "/d"));
        ASSERT_TRUE(win::map_unc("srv", "share", root + "/share"));
        ASSERT_TRUE(win::SetCurrentDirectoryA("c:\\dir"));
    }
};

// Expected paths carry the spelling found on disk, while a component that matches nothing keeps
// the case it was given. For "C:..\readme" the start is C:'s current directory C:\DIR, ".." leads
// to C:\, and "readme" then finds README.
TEST_F(Paths, WindowsPathsResolveInsideTheirDrive) {
    struct Case {
        const char* windows;
        const char* linux; // relative to the test root; null: no Linux path
    } cases[] = {
        {"C:\\DIR\\Sub\\File.txt", "/c/DIR/Sub/File.txt"},
        {"c:/dir/sub/FILE.TXT", "/c/DIR/Sub/File.txt"}, // mixed case, slashes
        {"sub\\file.txt", "/c/DIR/Sub/File.txt"},       // relative to C:\DIR
        {".\\SUB\\.\\file.txt", "/c/DIR/Sub/File.txt"},
        {"\\README", "/c/README"},                             // root of the current drive
        {"C:..\\readme", "/c/README"},                         // drive-relative
        {"C:\\..\\..\\README", "/c/README"},                   // ".." stays at the root
        {"C:\\DIR\\..\\..\\..\\etc\\passwd", "/c/etc/passwd"}, // never reaches /etc
        {"D:data\\X.DB", "/d/data/x.db"},                      // D:'s own current directory
        {"\\\\SRV\\Share\\DOC.TXT", "/share/doc.txt"},         // UNC, names without case
        {"\\\\srv\\share\\..\\..\\doc.txt", "/share/doc.txt"},
        {"C:\\LONGFI~1.TEX", "/c/Long File Name.text"}, // 8.3 name
        {"C:\\longfi~1.tex", "/c/Long File Name.text"},
        {"C:\\DIR\\new file.txt", "/c/DIR/new file.txt"}, // not there yet
        {"C:\\DIR\\trailing. . ", "/c/DIR/trailing"},     // trailing dots and blanks go
        {"Q:\\x", nullptr},                               // unmapped drive
        {"\\\\other\\share\\x", nullptr},                 // unmapped share
        {"\\\\srv", nullptr},                             // no share
        {"C:\\a<b", nullptr},                             // invalid name
        {"", nullptr},
    };
    for (auto& c : cases) {
        std::string got = win::linux_path_of(c.windows);
        if (c.linux)
            EXPECT_EQ(got, root + c.linux) << c.windows;
        else
            EXPECT_EQ(got, "") << c.windows;
    }
}

// Joins one to ten random pieces with nothing added between them, so that separators, drive
// prefixes and dots also meet in places no table of cases would list.
TEST_F(Paths, NoPathLeavesTheMappedDirectories) {
    ASSERT_EQ(::symlink("/etc", (c_dir() + "/DIR/up").c_str()), 0);
    const char* pieces[] = {"..",
                            ".",
                            "...",
                            ".. ",
                            "DIR",
                            "sub",
                            "up",
                            "/",
                            "\\",
                            "\\\\",
                            "C:",
                            "d:",
                            "\\\\srv\\share",
                            " ",
                            "x.",
                            "etc",
                            "%2e%2e"};
    // The standard fixes the sequence of mt19937 and the picks use plain remainders, so each run
    // builds the same 5000 paths and a failure can be repeated.
    std::mt19937 rng(1102);
    std::vector<std::string> roots = {c_dir(), root + "/d", root + "/share"};
    for (int i = 0; i < 5000; ++i) {
        std::string path;
        for (int n = 1 + int(rng() % 10); n > 0; --n)
            path += pieces[rng() % std::size(pieces)];
        std::string lin = win::linux_path_of(path);
        // A refused path cannot leave the mapped directories, so an empty answer passes.
        if (lin.empty()) continue;
        bool inside = false;
        // The slash after the root keeps a sibling such as /d2 from counting as inside /d; the
        // equality covers the root itself. A result shorter than the root compares unequal and
        // does not throw.
        for (auto& r : roots)
            inside |= lin == r || lin.compare(0, r.size() + 1, r + "/") == 0;
        ASSERT_TRUE(inside) << path << " -> " << lin;
        // The prefix test alone would accept root/c/../x, so a parent step within the result is
        // ruled out separately.
        ASSERT_EQ(lin.find("/../"), std::string::npos) << path;
        std::string link = c_dir() + "/DIR/up"; // the link out is refused
        ASSERT_FALSE(lin == link || lin.compare(0, link.size() + 1, link + "/") == 0) << path;
    }
}

TEST_F(Paths, LinuxPathsGetTheirWindowsForm) {
    EXPECT_EQ(win::windows_path_of(c_dir() + "/DIR/Sub"), "C:\\DIR\\Sub");
    EXPECT_EQ(win::windows_path_of(c_dir()), "C:\\");
    EXPECT_EQ(win::windows_path_of(root + "/d/data/x.db"), "D:\\data\\x.db");
    // The share was mapped as "srv" and "share": both names come out in upper case, while the file
    // name keeps its spelling on disk.
    EXPECT_EQ(win::windows_path_of(root + "/share/doc.txt"), "\\\\SRV\\SHARE\\doc.txt");
    EXPECT_EQ(win::windows_path_of("/etc/passwd"), ""); // no drive maps it
    // A Linux name in UTF-8 comes out in Windows-1252.
    EXPECT_EQ(win::windows_path_of(c_dir() + "/\xC3\xA9t\xC3\xA9"), "C:\\\xE9t\xE9");
    // Only a drive mapped there on purpose reaches the Linux root; the
    // closest drive still wins.
    ASSERT_TRUE(win::map_drive('Z', "/"));
    EXPECT_EQ(win::windows_path_of("/etc/passwd"), "Z:\\etc\\passwd");
    EXPECT_EQ(win::windows_path_of("/"), "Z:\\");
    EXPECT_EQ(win::linux_path_of("Z:\\ETC"), "/etc");
    // C: and Z: both contain this directory now. The longer mapped directory decides, otherwise
    // the answer would start with Z:\.
    EXPECT_EQ(win::windows_path_of(c_dir() + "/DIR"), "C:\\DIR");
}

TEST_F(Paths, LinuxNamesWithoutAWindowsFormHaveNone) {
    // A backslash is a character of a Linux name, but a separator on the
    // Windows side: "a\..\..\x" must not become a path that climbs.
    for (const char* name : {"a\\..\\..\\x", "\xCE\xA9mega" /* no Windows-1252 form */, "bad\xC3" /* not UTF-8 */,
                             "what?", "star*", "a:b", "tab\tname", "<x>", "pipe|"}) {
        EXPECT_EQ(win::windows_path_of(c_dir() + "/" + name), "") << name;
        // One component without a Windows form is enough to refuse the whole path, even when it is
        // a directory in the middle.
        EXPECT_EQ(win::windows_path_of(c_dir() + "/" + name + "/below"), "") << name;
    }
    // Bytes outside ASCII are no reason to refuse: C3 A9 has the Windows-1252 byte E9, and E2 82
    // AC, the euro sign, has 80.
    EXPECT_EQ(win::windows_path_of(c_dir() + "/caf\xC3\xA9 \xE2\x82\xAC.txt"), "C:\\caf\xE9 \x80.txt");
}

TEST_F(Paths, AccentedNamesMatchWithoutCase) {
    write_file(c_dir() + "/\xC3\xA9l\xC3\xA8ve.txt", "e"); // élève.txt on disk
    // C9 and C8 are the capitals of E9 and E8 in Windows-1252. The match therefore needs case
    // folding beyond ASCII as well as the conversion from the UTF-8 name on disk.
    EXPECT_EQ(win::linux_path_of("C:\\\xC9L\xC8VE.TXT"), c_dir() + "/\xC3\xA9l\xC3\xA8ve.txt");
}

TEST_F(Paths, LinksLeavingTheDriveAreRefused) {
    ASSERT_EQ(::symlink("/etc", (c_dir() + "/escape").c_str()), 0);
    // This link points at the C: directory itself, so following it stays inside the drive and must
    // be allowed.
    ASSERT_EQ(::symlink(c_dir().c_str(), (c_dir() + "/inside").c_str()), 0);
    EXPECT_EQ(win::linux_path_of("C:\\escape\\passwd"), "");
    // linux_path_of can only answer with an empty string; the reason for the refusal shows in the
    // last error of a call that opens the file.
    win::HANDLE h = win::CreateFileA("C:\\escape\\passwd", win::GENERIC_READ, 0, nullptr,
                                     win::OPEN_EXISTING, 0, 0);
    EXPECT_EQ(h, win::INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    // The result keeps the link's own name in the path and does not put its target in its place.
    EXPECT_EQ(win::linux_path_of("C:\\inside\\README"), c_dir() + "/inside/README");
    // A dangling link would create its file wherever it points.
    ASSERT_EQ(::symlink((root + "/outside.txt").c_str(), (c_dir() + "/dangle").c_str()), 0);
    h = win::CreateFileA("C:\\DANGLE", win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS, 0, 0);
    EXPECT_EQ(h, win::INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(root + "/outside.txt"));
}

// These results come from the text of the path and the current directories. In the second case "."
// drops out, "b\.." cancels itself, and the closing backslash stays.
TEST_F(Paths, FullPathNames) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"sub\\x.txt", "C:\\DIR\\sub\\x.txt"}, // nothing looked up: case as given
        {"C:\\a\\.\\b\\..\\c\\", "C:\\a\\c\\"},
        {"C:/a//b", "C:\\a\\b"},
        {"D:", "D:\\"},
        {"d:x", "D:\\x"},
        {"\\\\srv\\share\\a\\..\\..", "\\\\srv\\share\\"},
        {"..\\..\\..", "C:\\"},
    };
    for (auto& c : cases) {
        char buf[win::MAX_PATH];
        win::LPSTR part = nullptr;
        win::DWORD n = win::GetFullPathNameA(c.in, sizeof buf, buf, &part);
        EXPECT_STREQ(buf, c.out) << c.in;
        // On success the count leaves out the ending zero.
        EXPECT_EQ(n, std::strlen(c.out)) << c.in;
    }
    char small[4];
    // "C:\abcdef" has 9 characters. When the buffer is too small the answer is the size needed
    // with the ending zero, hence 10, so a caller can tell failure by a result larger than its
    // buffer.
    EXPECT_EQ(win::GetFullPathNameA("C:\\abcdef", sizeof small, small, nullptr), 10u);
    char buf[win::MAX_PATH];
    win::LPSTR part = nullptr;
    win::GetFullPathNameA("C:\\DIR\\name.ext", sizeof buf, buf, &part);
    // The part pointer leads into buf itself, at the last component, and is valid for as long as
    // buf is.
    EXPECT_STREQ(part, "name.ext");
}

TEST_F(Paths, ShortAndLongNames) {
    char buf[win::MAX_PATH];
    // The short form drops the blanks, takes six letters of the stem in upper case, adds ~1 and
    // cuts the extension to three letters: "Long File Name.text" gives LONGFI~1.TEX.
    ASSERT_GT(win::GetShortPathNameA("c:\\long file name.TEXT", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "C:\\LONGFI~1.TEX");
    ASSERT_GT(win::GetShortPathNameA("C:\\dir\\sub\\file.txt", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "C:\\DIR\\Sub\\File.txt"); // already 8.3 names
    ASSERT_GT(win::GetLongPathNameA("C:\\LONGFI~1.TEX", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "C:\\Long File Name.text");
    ASSERT_GT(win::GetShortPathNameA("\\\\srv\\share\\DOC.TXT", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "\\\\srv\\share\\doc.txt");
    ASSERT_GT(win::GetShortPathNameA("C:\\", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "C:\\");
    // "C:\LONGFI~1.TEX" has 15 characters, and the ending zero makes 16.
    EXPECT_EQ(win::GetShortPathNameA("C:\\Long File Name.text", buf, 5), 16u); // the size needed
    // Unlike GetFullPathNameA, this call needs the file to exist, since the short name depends on
    // what the directory holds.
    EXPECT_EQ(win::GetShortPathNameA("C:\\nothing here", buf, sizeof buf), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // Two names sharing a stem get ~1 and ~2.
    write_file(c_dir() + "/Long File Number.text", "");
    ASSERT_GT(win::GetShortPathNameA("C:\\Long File Number.text", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "C:\\LONGFI~2.TEX");
}

TEST_F(Paths, CurrentDirectoryPerDrive) {
    char buf[win::MAX_PATH];
    // "C:\DIR" is 6 characters without its zero. The fixture set "c:\dir", so the drive letter is
    // raised and the directory takes its spelling from disk.
    EXPECT_EQ(win::GetCurrentDirectoryA(sizeof buf, buf), 6u);
    EXPECT_STREQ(buf, "C:\\DIR");
    ASSERT_TRUE(win::SetCurrentDirectoryA("D:\\DATA"));
    EXPECT_EQ(win::current_drive(), 'D');
    win::GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_STREQ(buf, "D:\\data");
    EXPECT_EQ(win::current_directory_of('C'), "C:\\DIR"); // C: keeps its own
    // D: is the current drive here, yet "C:sub" starts from the directory remembered for C:.
    EXPECT_EQ(win::linux_path_of("C:sub"), c_dir() + "/DIR/Sub");
    // README exists but is a file, which gives a different error from a name that is missing.
    EXPECT_FALSE(win::SetCurrentDirectoryA("C:\\README"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_DIRECTORY);
    EXPECT_FALSE(win::SetCurrentDirectoryA("C:\\missing"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // A share can be the current directory without any drive letter, and plain relative names then
    // resolve under it.
    ASSERT_TRUE(win::SetCurrentDirectoryA("\\\\srv\\share"));
    win::GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_STREQ(buf, "\\\\srv\\share\\");
    EXPECT_EQ(win::linux_path_of("doc.txt"), root + "/share/doc.txt");
}

// The runtime calls number drives from 1 for A:, so 3 is C:, 4 is D: and 17 is Q:.
TEST_F(Paths, RuntimeDriveCalls) {
    char buf[win::MAX_PATH];
    EXPECT_EQ(win::_getdrive(), 3);
    ASSERT_NE(win::_getdcwd(3, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "C:\\DIR");
    ASSERT_NE(win::_getdcwd(4, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "D:\\");
    // A successful call need not reset errno, so it is cleared first to show that the failing call
    // set it.
    errno = 0;
    EXPECT_EQ(win::_getdcwd(17, buf, sizeof buf), nullptr); // Q: is not mapped
    EXPECT_EQ(errno, EACCES);
    // "C:\DIR" needs 7 bytes with its zero, so 4 are too few.
    EXPECT_EQ(win::_getdcwd(3, buf, 4), nullptr);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(win::_chdrive(4), 0);
    EXPECT_EQ(win::_getdrive(), 4);
    errno = 0;
    EXPECT_EQ(win::_chdrive(17), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(win::_getdrive(), 4);
    // Drive 0 means the current drive, D: by now. A null buffer makes the call allocate the string
    // with malloc, and the caller has to release it with free.
    char* dup = win::_getdcwd(0, nullptr, 0);
    ASSERT_NE(dup, nullptr);
    EXPECT_STREQ(dup, "D:\\");
    std::free(dup);
}

TEST_F(Paths, DefaultDriveIsUnderTheDataDirectoryAndMadeOnDemand) {
    EXPECT_EQ(win::drive_directory('c'), c_dir());
    // A new data directory also discards the mappings and current directories made in SetUp, as
    // the last two checks show.
    win::set_data_directory(root + "/fresh");
    EXPECT_FALSE(std::filesystem::exists(root + "/fresh/c"));
    // Translating a path is enough to create the directory of C:, even though the file X itself
    // does not exist.
    EXPECT_EQ(win::linux_path_of("C:\\X"), root + "/fresh/c/X");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/fresh/c"));
    EXPECT_EQ(win::current_directory_of(0), "C:\\");
    EXPECT_EQ(win::drive_directory('D'), ""); // the map was reset
}

} // namespace
