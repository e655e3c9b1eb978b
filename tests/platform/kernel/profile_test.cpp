/*
 * Checks the INI profile calls on a file in the Windows directory of C:: reading, enumerating and
 * writing, then writes disturbed by other processes, file modes, missing descriptors and links.
 * The fixture writes a known Quilex.ini first; tests then read values back through get(), or
 * compare the whole file to prove that the rest was left alone. A bare file name stands for the
 * Windows directory, so "Quilex.ini" and "C:\WINDOWS\QUILEX.INI" reach the same file. Where a call
 * is refused, GetLastError is read straight afterwards, before another call can change it.
 */
#include "support/access_limits.h"
#include "support/temp_data_dir.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/profile.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace win;

class Profiles : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        char dir[MAX_PATH];
        GetWindowsDirectoryA(dir, sizeof dir); // made on demand
        ini = c_dir() + "/WINDOWS/Quilex.ini";
        // The sample holds one line for each reading rule under test: blanks around the equals
        // sign, an empty value, quotes, a value longer than the buffer, a negative number and a
        // word where a number is asked for.
        write_file(ini, "; settings\r\n"
                        "[Quilex55]\r\n"
                        "ZoneMaxBloc = 64 \r\n"
                        "Empty=\r\n"
                        "Quoted=\"  spaced  \"\r\n"
                        "Long=abcdefghijklmnop\r\n"
                        "Neg=-12\r\n"
                        "Word=abc\r\n"
                        "\r\n"
                        "[TEST]\r\n"
                        "REP=C:\\PROJET\r\n");
    }
    // Returns exactly the n characters the call reports. The buffer is four bytes longer than the
    // size passed and filled with '#', so a wrong count shows up as '#' characters in the result.
    std::string get(const char* section, const char* key, const char* def, DWORD size,
                    const char* file = "Quilex.ini", DWORD* n_out = nullptr) {
        std::string buf(size + 4, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
        if (n_out) *n_out = n;
        // The count leaves out the ending zero and so must stay below the size. For a size of 0
        // the bound becomes 1, which lets only 0 pass.
        EXPECT_LT(n, size ? size : 1);
        return std::string(buf.data(), n);
    }
    std::string ini;
};

TEST_F(Profiles, ReadsFollowTheSystemRules) {
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        const char* expected;
    } cases[] = {
        {"Quilex55", "ZONEMAXBLOC", "128", 10, "64"},  // keys without case, blanks trimmed
        {"quilex55", "zonemaxbloc", "128", 10, "64"},  // sections without case
        {"Quilex55", "Absent", "128", 10, "128"},      // the default when absent
        {"Quilex55", "Absent", "dflt   ", 10, "dflt"}, // its trailing blanks go
        {"Quilex55", "Absent", nullptr, 10, ""},
        {"Quilex55", "Empty", "128", 10, ""},         // an empty value stays empty
        {"Quilex55", "Quoted", "", 20, "  spaced  "}, // one pair of quotes removed
        {"Quilex55", "Long", "", 10, "abcdefghi"},    // cut to the buffer
        {"Quilex55", "Long", "", 11, "abcdefghij"},
        {"Quilex55", "Absent", "0123456789abc", 5, "0123"}, // a default is cut too
        {"NoSection", "REP", "x", 10, "x"},
        {"TEST", "REP", "", 261, "C:\\PROJET"},
        {"; settings", "x", "d", 10, "d"}, // comments are no sections
    };
    for (auto& c : cases)
        EXPECT_EQ(get(c.section, c.key, c.def, c.size), c.expected) << c.section << "/" << c.key;
    // The full path in upper case finds the same file. "C:\PROJET" is 9 characters, so it just
    // fits the 10 bytes with its zero.
    EXPECT_EQ(get("TEST", "REP", "d", 10, "C:\\WINDOWS\\QUILEX.INI"), "C:\\PROJET");
    // A missing file is treated like a missing key: the default comes back.
    EXPECT_EQ(get("TEST", "REP", "d", 10, "Missing.ini"), "d");
    // A buffer of one byte has room for the ending zero and nothing else, so the count is 0
    // although the key has a value.
    char one[1] = {'#'};
    EXPECT_EQ(GetPrivateProfileStringA("TEST", "REP", "", one, 1, "Quilex.ini"), 0u);
    EXPECT_EQ(one[0], 0);
}

TEST_F(Profiles, NullSectionOrKeyEnumerates) {
    char buf[64];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "Quilex.ini");
    // The names follow each other, each with its own zero, and one more zero closes the list:
    // 8+1+4+1+1 = 15 bytes. The count leaves out that last zero, so n is 14. The length is given
    // to std::string because it would otherwise stop at the first zero.
    EXPECT_EQ(std::string(buf, n + 1), std::string("Quilex55\0TEST\0\0", 15));
    EXPECT_EQ(buf[n], 0);
    n = GetPrivateProfileStringA("TEST", nullptr, "", buf, sizeof buf, "Quilex.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("REP\0\0", 5));
    // A list that does not fit is cut and ends with two zeros.
    n = GetPrivateProfileStringA("Quilex55", nullptr, "", buf, 12, "Quilex.ini");
    // 12 bytes less the two zeros leave 10 characters, so "ZoneMaxBloc" loses its last letter.
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buf, 12), std::string("ZoneMaxBlo\0\0", 12));
}

// The default answers for an absent key alone. A key that is present but empty, or holds a word,
// gives 0.
TEST_F(Profiles, IntegerValues) {
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "ZoneMaxBloc", 128, "Quilex.ini"), 64u);
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "Absent", 128, "Quilex.ini"), 128u);
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "Word", 128, "Quilex.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "Empty", 128, "Quilex.ini"), 0u);
    // The call returns an unsigned number; the cast to INT brings back the sign.
    EXPECT_EQ(INT(GetPrivateProfileIntA("Quilex55", "Neg", 0, "Quilex.ini")), -12);
}

TEST_F(Profiles, WritesKeepTheRestOfTheFile) {
    ASSERT_TRUE(WritePrivateProfileStringA("TEST", "CHARGEPERR1", "C:\\X.QXP", "Quilex.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("quilex55", "zonemaxbloc", "32", "Quilex.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("New", "Key", "v", "Quilex.ini"));
    // An update replaces what follows the equals sign: the key keeps its old spelling and the
    // blank before the sign, though the call wrote it in lower case. A new key goes after the last
    // line of its section, and a new section goes to the end after a blank line.
    EXPECT_EQ(read_file(ini), "; settings\r\n"
                              "[Quilex55]\r\n"
                              "ZoneMaxBloc =32\r\n"
                              "Empty=\r\n"
                              "Quoted=\"  spaced  \"\r\n"
                              "Long=abcdefghijklmnop\r\n"
                              "Neg=-12\r\n"
                              "Word=abc\r\n"
                              "\r\n"
                              "[TEST]\r\n"
                              "REP=C:\\PROJET\r\n"
                              "CHARGEPERR1=C:\\X.QXP\r\n"
                              "\r\n"
                              "[New]\r\n"
                              "Key=v\r\n");
    // A null value deletes the key, a null key the section.
    ASSERT_TRUE(WritePrivateProfileStringA("Quilex55", "Long", nullptr, "Quilex.ini"));
    // The default "gone" is a text the file never held, so getting it back proves that the key is
    // absent.
    EXPECT_EQ(get("Quilex55", "Long", "gone", 10), "gone");
    ASSERT_TRUE(WritePrivateProfileStringA("TEST", nullptr, nullptr, "Quilex.ini"));
    EXPECT_EQ(get("TEST", "REP", "gone", 10), "gone");
    EXPECT_EQ(get("New", "Key", "", 10), "v");
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "Quilex.ini")); // flush
    // Without a section there is nowhere to put the key, so this is refused, while three nulls are
    // accepted as a flush.
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", "Quilex.ini"));
}

TEST_F(Profiles, WritingCreatesTheFileButNotItsDirectory) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "C:\\Fresh.ini"));
    EXPECT_EQ(read_file(c_dir() + "/Fresh.ini"), "[S]\r\nK=V\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", "C:\\NoDir\\x.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A read-only profile is refused and left as it was.
    ASSERT_TRUE(SetFileAttributesA("C:\\Fresh.ini", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "W", "C:\\Fresh.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_file(c_dir() + "/Fresh.ini"), "[S]\r\nK=V\r\n");
}

// The value is cut at its first line break. Written in full it would add a second [Quilex55]
// section and a key of its own to the file.
TEST_F(Profiles, ALineBreakInAValueWritesNoFurtherLines) {
    ASSERT_TRUE(WritePrivateProfileStringA(
        "TEST", "CHARGEERR1", "C:\\A.QXW\r\n[Quilex55]\r\nZoneMaxBloc=1", "Quilex.ini"));
    EXPECT_EQ(get("TEST", "CHARGEERR1", "", 64), "C:\\A.QXW");
    EXPECT_EQ(get("Quilex55", "ZoneMaxBloc", "", 10), "64");
    // The fixture's own line has a blank before the equals sign, so this search could match
    // nothing but injected text.
    EXPECT_EQ(read_file(ini).find("ZoneMaxBloc=1"), std::string::npos);
}

TEST_F(Profiles, WinIniHasTheIntlDefaults) {
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"sDate", "/"},       {"sTime", ":"}, {"sThousand", "."}, {"sDecimal", ","},
                 {"iCurrDigits", "0"}, {"iDate", "1"}, {"sCurrency", "F"}};
    for (auto& c : cases) {
        char buf[10];
        GetProfileStringA("intl", c.key, "?", buf, sizeof buf);
        EXPECT_STREQ(buf, c.value) << c.key;
    }
    ASSERT_TRUE(WriteProfileStringA("intl", "sDecimal", "."));
    char buf[10];
    GetProfileStringA("INTL", "SDECIMAL", "?", buf, sizeof buf);
    EXPECT_STREQ(buf, ".");
    // The default of 7 differs from the stored 1, so the answer must come from the file.
    EXPECT_EQ(GetProfileIntA("intl", "iDate", 7), 1u);
    // The calls without a file name and those naming WIN.INI work on the same file.
    EXPECT_EQ(get("intl", "sTime", "", 10, "WIN.INI"), ":");
}

// Three processes add 300 keys each to one section. A write reads the file, changes it and puts it
// back, so two writers that did not wait for each other would lose keys.
TEST_F(Profiles, WritersInSeveralProcessesLoseNothing) {
    constexpr int processes = 3, keys = 300;
    // The pipe is a starting gate. Each child blocks in read until no write end is open any more,
    // which is why the children close their inherited copy as well as the parent its own.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            (void)::read(start[0], &go, 1); // all start together
            // The count of refused writes travels in the exit status, which has 8 bits. It is
            // capped at 255 because 256 would arrive as 0 and look like success. Leaving through
            // _exit keeps the child out of the parent's remaining test code and clean-up.
            int refused = 0;
            for (int k = 0; k < keys; ++k) {
                std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
                if (!WritePrivateProfileStringA("Shared", key.c_str(), std::to_string(k).c_str(),
                                                "Quilex.ini"))
                    ++refused;
            }
            ::_exit(refused > 255 ? 255 : refused);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status to read, so this is checked first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "writes answered FALSE";
    }
    for (int p = 0; p < processes; ++p)
        for (int k = 0; k < keys; ++k) {
            std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
            // "lost" can only come from the default, which separates a missing key from a wrong
            // value.
            ASSERT_EQ(get("Shared", key.c_str(), "lost", 10), std::to_string(k)) << key;
        }
    // The rest of the file is as it was, and no temporary file is left.
    EXPECT_EQ(get("TEST", "REP", "", 20), "C:\\PROJET");
    for (auto& e : std::filesystem::directory_iterator(c_dir() + "/WINDOWS"))
        EXPECT_EQ(e.path().filename().string().find(".qx-new"), std::string::npos)
            << e.path();
}

TEST_F(Profiles, AFileThatCannotBeReadRefusesTheWriteAndKeepsItsBytes) {
    std::string before = read_file(ini);
    // Mode 0 forbids everything, while 0200 still allows writing. The second case matters because
    // a writer that cannot read the old text could only replace it and lose the other keys.
    for (mode_t mode : {mode_t(0), mode_t(0200)}) {
        ASSERT_EQ(::chmod(ini.c_str(), mode), 0);
        {
            FileModesApply modes;
            EXPECT_FALSE(WritePrivateProfileStringA("TEST", "NEW", "1", "Quilex.ini")) << mode;
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << mode;
        }
        // Reading is allowed again before the comparison, since read_file needs it too.
        ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
        EXPECT_EQ(read_file(ini), before) << mode;
    }
    {
        // The inner block ends this object's life before read_file, which needs a descriptor of
        // its own.
        NoFreeDescriptor none;
        EXPECT_FALSE(WritePrivateProfileStringA("TEST", "NEW", "1", "Quilex.ini"));
        EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_OPEN_FILES);
    }
    EXPECT_EQ(read_file(ini), before);
    // The same write succeeds once the obstacles are gone, so a refusal leaves no lasting state
    // behind.
    EXPECT_TRUE(WritePrivateProfileStringA("TEST", "NEW", "1", "Quilex.ini"));
    EXPECT_EQ(get("Quilex55", "Word", "", 10), "abc");
}

TEST_F(Profiles, LinksAtTemporaryNamesAreNeverFollowed) {
    // The links below point at this file. Its known text would change if a writer opened one of
    // them and wrote through it.
    std::string outside = root + "/outside.txt";
    write_file(outside, "outside");
    std::string dir = c_dir() + "/WINDOWS/";
    // The name a writer once used for every write, and one a killed writer
    // of today would leave.
    ASSERT_EQ(::symlink(outside.c_str(), (dir + "Quilex.ini.qx-new").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (dir + "Quilex.ini.qx-new-1-000000000001").c_str()), 0);
    // An ordinary leftover beside the two links: the clean-up has to deal with both kinds.
    write_file(dir + "Quilex.ini.qx-new-2-000000000002", "half a file");
    ASSERT_TRUE(WritePrivateProfileStringA("TEST", "NEW", "1", "Quilex.ini"));
    EXPECT_EQ(read_file(outside), "outside");
    EXPECT_EQ(get("TEST", "NEW", "", 10), "1");
    EXPECT_EQ(get("TEST", "REP", "", 20), "C:\\PROJET");
    // What killed writers left is gone; the link at the old name is not ours.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(dir + "Quilex.ini.qx-new-1-000000000001")));
    EXPECT_FALSE(std::filesystem::exists(dir + "Quilex.ini.qx-new-2-000000000002"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "Quilex.ini.qx-new"));
}

} // namespace
