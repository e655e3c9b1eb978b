/*
 * Checks what the system layer reports about the Windows version, the computer and user names, and
 * the command line. The version and the command line can be overridden for the whole process, so
 * the tests that do so put them back before ending. The name tests check how sizes are counted and
 * reported when a buffer is too small.
 */
#include "win/last_error.h"
#include "layer/drive_map.h"
#include "win/system.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(Version, NtFamilyFourOrLater) {
    win::DWORD v = win::GetVersion();
    EXPECT_EQ(v & 0x80000000u, 0u) << "the high bit marks the 9x family";
    EXPECT_GE(win::LOBYTE(v), 4);
    win::OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(win::GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, win::VER_PLATFORM_WIN32_NT);
    // Both version calls must agree: the packed value holds the major number in its low byte, the
    // minor in the next and the build in the high word.
    EXPECT_EQ(info.dwMajorVersion, win::LOBYTE(v));
    EXPECT_EQ(info.dwMinorVersion, win::HIBYTE(v));
    EXPECT_EQ(info.dwBuildNumber, win::HIWORD(v));
    // Twelve bytes is less than the structure needs, so the call must refuse it.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(win::GetVersionExA(&info));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
}

TEST(Version, TestsMayReportAnotherSystem) {
    win::system::set_version(4, 10, 1998, win::VER_PLATFORM_WIN32_WINDOWS);
    win::DWORD v = win::GetVersion();
    EXPECT_NE(v & 0x80000000u, 0u);
    EXPECT_EQ(win::LOBYTE(v), 4);
    EXPECT_EQ(win::HIBYTE(v), 10);
    win::OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(win::GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, win::VER_PLATFORM_WIN32_WINDOWS);
    // Without this the tests that run later would still see the 9x version.
    win::system::reset_version();
    EXPECT_EQ(win::GetVersion() & 0x80000000u, 0u);
}

TEST(Names, ComputerNameSizeRules) {
    win::DWORD size = 0;
    EXPECT_FALSE(win::GetComputerNameA(nullptr, &size));
    EXPECT_EQ(win::GetLastError(), win::ERROR_BUFFER_OVERFLOW);
    ASSERT_GE(size, 2u);
    ASSERT_LE(size, win::MAX_COMPUTERNAME_LENGTH + 1);
    char buf[32];
    // One byte short: room for the name but not its terminator. The failed call writes back the
    // full size needed, whereas success gives the length alone. For a six-letter name these are 7
    // and 6.
    win::DWORD small = size - 1;
    EXPECT_FALSE(win::GetComputerNameA(buf, &small));
    EXPECT_EQ(small, size);
    win::DWORD room = sizeof buf;
    ASSERT_TRUE(win::GetComputerNameA(buf, &room));
    EXPECT_EQ(room, size - 1);
    EXPECT_EQ(std::strlen(buf), room);
    for (char* p = buf; *p; ++p)
        EXPECT_FALSE(*p >= 'a' && *p <= 'z') << buf;
}

TEST(Names, UserNameCountsItsTerminator) {
    char buf[256];
    win::DWORD size = sizeof buf;
    ASSERT_TRUE(win::GetUserNameA(buf, &size));
    EXPECT_EQ(size, std::strlen(buf) + 1);
    win::DWORD small = 1;
    // An empty name would fit in one byte, so the failure is expected only for a longer one.
    if (size > 1) {
        EXPECT_FALSE(win::GetUserNameA(buf, &small));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(small, size);
    }
}

TEST(CommandLine, ProcessArgumentsInWindowsForm) {
    std::string line = win::GetCommandLineA();
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string program = win::windows_path_of(std::string(exe, static_cast<std::size_t>(n)));
    EXPECT_EQ(line.substr(0, program.size()), program) << line;
    win::system::set_command_line("QXRUN.EXE \"C:\\MES APPLIS\\GESTION.QXP\"");
    EXPECT_STREQ(win::GetCommandLineA(), "QXRUN.EXE \"C:\\MES APPLIS\\GESTION.QXP\"");
    // This compares addresses, not text: repeated calls must return the same pointer.
    EXPECT_EQ(win::GetCommandLineA(), win::GetCommandLineA());
    EXPECT_EQ(win::SetHandleCount(40), 40u);
    win::system::set_command_line(line); // the process's own, for the tests after
}

} // namespace
