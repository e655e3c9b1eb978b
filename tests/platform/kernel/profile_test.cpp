#include "support/temp_data_dir.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/profile.h"

#include <cstring>

namespace {

using namespace win;

class Profiles : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        char dir[MAX_PATH];
        GetWindowsDirectoryA(dir, sizeof dir); // made on demand
        ini = c_dir() + "/WINDOWS/Quilex.ini";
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
    std::string get(const char* section, const char* key, const char* def, DWORD size,
                    const char* file = "Quilex.ini", DWORD* n_out = nullptr) {
        std::string buf(size + 4, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
        if (n_out) *n_out = n;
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
    EXPECT_EQ(get("TEST", "REP", "d", 10, "C:\\WINDOWS\\QUILEX.INI"), "C:\\PROJET");
    EXPECT_EQ(get("TEST", "REP", "d", 10, "Missing.ini"), "d");
    char one[1] = {'#'};
    EXPECT_EQ(GetPrivateProfileStringA("TEST", "REP", "", one, 1, "Quilex.ini"), 0u);
    EXPECT_EQ(one[0], 0);
}

TEST_F(Profiles, NullSectionOrKeyEnumerates) {
    char buf[64];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "Quilex.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("Quilex55\0TEST\0\0", 15));
    EXPECT_EQ(buf[n], 0);
    n = GetPrivateProfileStringA("TEST", nullptr, "", buf, sizeof buf, "Quilex.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("REP\0\0", 5));
    // A list that does not fit is cut and ends with two zeros.
    n = GetPrivateProfileStringA("Quilex55", nullptr, "", buf, 12, "Quilex.ini");
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buf, 12), std::string("ZoneMaxBlo\0\0", 12));
}

TEST_F(Profiles, IntegerValues) {
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "ZoneMaxBloc", 128, "Quilex.ini"), 64u);
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "Absent", 128, "Quilex.ini"), 128u);
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "Word", 128, "Quilex.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Quilex55", "Empty", 128, "Quilex.ini"), 0u);
    EXPECT_EQ(INT(GetPrivateProfileIntA("Quilex55", "Neg", 0, "Quilex.ini")), -12);
}

TEST_F(Profiles, WritesKeepTheRestOfTheFile) {
    ASSERT_TRUE(WritePrivateProfileStringA("TEST", "CHARGEPERR1", "C:\\X.QXP", "Quilex.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("quilex55", "zonemaxbloc", "32", "Quilex.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("New", "Key", "v", "Quilex.ini"));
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
    EXPECT_EQ(get("Quilex55", "Long", "gone", 10), "gone");
    ASSERT_TRUE(WritePrivateProfileStringA("TEST", nullptr, nullptr, "Quilex.ini"));
    EXPECT_EQ(get("TEST", "REP", "gone", 10), "gone");
    EXPECT_EQ(get("New", "Key", "", 10), "v");
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "Quilex.ini")); // flush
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

TEST_F(Profiles, ALineBreakInAValueWritesNoFurtherLines) {
    ASSERT_TRUE(WritePrivateProfileStringA(
        "TEST", "CHARGEERR1", "C:\\A.QXW\r\n[Quilex55]\r\nZoneMaxBloc=1", "Quilex.ini"));
    EXPECT_EQ(get("TEST", "CHARGEERR1", "", 64), "C:\\A.QXW");
    EXPECT_EQ(get("Quilex55", "ZoneMaxBloc", "", 10), "64");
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
    EXPECT_EQ(GetProfileIntA("intl", "iDate", 7), 1u);
    EXPECT_EQ(get("intl", "sTime", "", 10, "WIN.INI"), ":");
}

} // namespace
