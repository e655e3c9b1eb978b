/*
 * Checks the Windows environment calls against the real process environment, which setenv and
 * getenv reach directly. Values are 1252 on the Windows side and UTF-8 on the Linux side, so
 * accented text shows the conversion in both directions. The tests change state shared by the
 * whole process and put it back before they end.
 */
#include "win/environment.h"
#include "win/last_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Steps over each entry and its zero until it meets an empty one. "A=1", "B=2" and the closing
// zero give two entries.
std::vector<std::string> entries_of(const char* block) {
    std::vector<std::string> out;
    for (const char* p = block; *p; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

TEST(Environment, BlockHasTheWindowsForm) {
    setenv("QX_TEST_ENV", "caf\xC3\xA9", 1); // UTF-8 in Linux, 1252 in the block
    char* block = win::GetEnvironmentStringsA();
    ASSERT_NE(block, nullptr);
    auto entries = entries_of(block);
    std::size_t total = 0;
    for (auto& e : entries) {
        EXPECT_NE(e.find('='), std::string::npos) << e;
        total += e.size() + 1;
    }
    // The block ends with an empty entry: two zeros in a row.
    EXPECT_EQ(block[total], '\0');
    EXPECT_NE(std::find(entries.begin(), entries.end(), "QX_TEST_ENV=caf\xE9"), entries.end());
    EXPECT_TRUE(win::FreeEnvironmentStringsA(block));
    // A block already released is refused with FALSE.
    EXPECT_FALSE(win::FreeEnvironmentStringsA(block));
    unsetenv("QX_TEST_ENV");
}

TEST(Environment, AnEmptyEnvironmentIsTwoZeros) {
    // Copies the strings first, because clearenv empties the list they are read from.
    std::vector<std::string> saved;
    for (char** e = environ; *e; ++e)
        saved.emplace_back(*e);
    clearenv();
    char* block = win::GetEnvironmentStringsA();
    EXPECT_EQ(block[0], '\0');
    EXPECT_EQ(block[1], '\0');
    win::FreeEnvironmentStringsA(block);
    for (auto& s : saved) {
        // Splits at the first '=', so a value that itself contains '=' comes back whole.
        auto eq = s.find('=');
        setenv(s.substr(0, eq).c_str(), s.substr(eq + 1).c_str(), 1);
    }
}

TEST(Environment, VariablesByNameWithoutCase) {
    ASSERT_TRUE(win::SetEnvironmentVariableA("QxDir", "C:\\QUILEX\\\xC9t\xE9"));
    EXPECT_STREQ(std::getenv("QxDir"), "C:\\QUILEX\\\xC3\x89t\xC3\xA9");
    char buf[64];
    EXPECT_EQ(win::GetEnvironmentVariableA("QXDIR", buf, sizeof buf), 13u);
    EXPECT_STREQ(buf, "C:\\QUILEX\\\xC9t\xE9");
    // Too small: the size needed, terminator included, and the buffer untouched.
    char small[4] = "abc";
    // The value has 13 characters; success returns 13 without the terminator, and a short buffer
    // returns 14 with it. A buffer of exactly 14 is therefore enough.
    EXPECT_EQ(win::GetEnvironmentVariableA("qxdir", small, sizeof small), 14u);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(win::GetEnvironmentVariableA("qxdir", buf, 14), 13u);
    // Setting it again without case changes the same variable.
    ASSERT_TRUE(win::SetEnvironmentVariableA("QXDIR", "D:\\"));
    EXPECT_STREQ(std::getenv("QxDir"), "D:\\");
    // getenv respects case, so this shows that no second variable was made.
    EXPECT_EQ(std::getenv("QXDIR"), nullptr);
    // A null value removes the variable, whereas an empty string keeps it with no contents.
    ASSERT_TRUE(win::SetEnvironmentVariableA("qxdir", nullptr));
    win::SetLastError(0);
    EXPECT_EQ(win::GetEnvironmentVariableA("QxDir", buf, sizeof buf), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ENVVAR_NOT_FOUND);

    ASSERT_TRUE(win::SetEnvironmentVariableA("QX_EMPTY", ""));
    // An empty value and a missing variable both return 0, so the last error tells them apart. The
    // 99 shows that the call itself resets it to 0.
    win::SetLastError(99);
    EXPECT_EQ(win::GetEnvironmentVariableA("QX_EMPTY", buf, sizeof buf), 0u);
    EXPECT_EQ(win::GetLastError(), 0u);
    win::SetEnvironmentVariableA("QX_EMPTY", nullptr);

    EXPECT_FALSE(win::SetEnvironmentVariableA("A=B", "x"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(win::SetEnvironmentVariableA("", "x"));
}

} // namespace
