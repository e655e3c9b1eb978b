/*
 * Checks the runtime's system helpers against the win layer, which the tests also drive directly
 * to set up a state or to get the expected answer. The version and clock tests override values
 * that the helpers read, and put them back before the test ends, so that later tests do not
 * inherit them. The clipboard test opens and closes the clipboard itself between helper calls,
 * because the write helper fails while it is open. Failing look-ups must leave their outputs in a
 * known state: null, 0 or an empty string.
 */
#include "foundation/system_utils.h"
#include "foundation/memory.h"
#include "win/clipboard.h"
#include "win/memory.h"
#include "win/gdi_dc.h"
#include "win/module.h"
#include "win/system.h"
#include "win/time.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qx;

TEST(SystemQueries, WindowsFamilyAndClass) {
    struct Case {
        win::DWORD major, minor, platform;
        int family, klass;
        bool w95;
    } cases[] = {
        {5, 1, win::VER_PLATFORM_WIN32_NT, 3, 5, true},
        {3, 51, win::VER_PLATFORM_WIN32_NT, 3, 4, false},
        {4, 0, win::VER_PLATFORM_WIN32_WINDOWS, 1, 2, true},
        {4, 10, win::VER_PLATFORM_WIN32_WINDOWS, 2, 3, true},
        {4, 90, win::VER_PLATFORM_WIN32_WINDOWS, 2, 3, true},
        {3, 95, win::VER_PLATFORM_WIN32s, 1, 0, true},
        {3, 10, win::VER_PLATFORM_WIN32s, 1, 0, false},
    };
    // The platform counts as well as the numbers: 3.95 on Win32s passes for Windows 95 while 3.10
    // does not, and 3.51 on NT answers false although its family is 3, like that of 5.1.
    for (const auto& c : cases) {
        win::system::set_version(c.major, c.minor, 1000, c.platform);
        EXPECT_EQ(UTIL_nVersionWindows(), c.family) << c.major << "." << c.minor << " platform " << c.platform;
        EXPECT_EQ(UTIL_nClasseWindows(), c.klass) << c.major << "." << c.minor << " platform " << c.platform;
        EXPECT_EQ(UTIL_bWindows95() != 0, c.w95) << c.major << "." << c.minor << " platform " << c.platform;
    }
    // The override outlives the loop, so it is dropped here; the check that follows needs the
    // default version, whose family is 3.
    win::system::reset_version();
    EXPECT_EQ(UTIL_nVersionWindows(), 3);
}

TEST(SystemQueries, EntryPointTablesStopAtTheFirstMissingName) {
    win::HMODULE kernel = win::GetModuleHandleA("KERNEL32.DLL");
    ASSERT_NE(kernel, 0u);
    void* first = nullptr;
    // The marker 1 differs from null, so a slot that was written, with an address or with null,
    // can be told from one never touched.
    void* second = reinterpret_cast<void*>(1);
    void* third = reinterpret_cast<void*>(1);
    UTILPOINTENTREE all[] = {{"GetTickCount", &first}, {"Sleep", &second}};
    EXPECT_TRUE(UTIL_bResoutPointsEntree(kernel, all, 2));
    EXPECT_EQ(first, win::GetProcAddress(kernel, "GetTickCount"));
    EXPECT_EQ(second, win::GetProcAddress(kernel, "Sleep"));
    EXPECT_NE(first, nullptr);

    first = second = nullptr;
    // Entries are resolved in table order. The first slot is filled and stays so, the second name
    // is not found and ends the walk with a false result, and the third slot keeps its marker.
    UTILPOINTENTREE gap[] = {{"GetTickCount", &first}, {"NoSuchEntry", &second}, {"Sleep", &third}};
    EXPECT_FALSE(UTIL_bResoutPointsEntree(kernel, gap, 3));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, reinterpret_cast<void*>(1)); // not reached
}

TEST(SystemQueries, ModuleDirectory) {
    char full[300];
    ASSERT_GT(win::GetModuleFileNameA(win::GetModuleHandleA("KERNEL32.DLL"), full, sizeof full), 0u);
    // The + 1 keeps the last backslash inside the range, so the expected directory ends with its
    // separator.
    std::string expected(full, std::strrchr(full, '\\') + 1);
    char buffer[300];
    int n = UTIL_pszRepertoireModule("KERNEL32.DLL", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    // A module not loaded, or a buffer that cannot hold the file name.
    EXPECT_EQ(UTIL_pszRepertoireModule("NOTLOADED.DLL", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // No cut path is given: a failure leaves an empty string and a length of 0.
    EXPECT_EQ(UTIL_pszRepertoireModule("KERNEL32.DLL", buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(SystemQueries, LocalDateAndTimeRecords) {
    // The third field, the day of the week, is 0 and does not match the date; the 4 expected below
    // therefore has to be worked out from the date itself.
    win::SYSTEMTIME st{2024, 2, 0, 29, 13, 14, 15, 678};
    win::FILETIME ft{};
    ASSERT_TRUE(win::SystemTimeToFileTime(&st, &ft));
    win::clock::set_virtual(win::filetime_value(ft));
    // The offset is in minutes: 13:14 plus 90 gives 14:44. The 678 milliseconds become 67
    // hundredths, cut and not rounded.
    win::clock::set_local_offset(90);
    UTILDATE date{};
    UTILHEURE time{};
    UTIL_vGetDate(&date);
    UTIL_vGetHeure(&time);
    // The records are already filled, so the clock can be restored before the checks.
    win::clock::set_local_offset(std::nullopt);
    win::clock::set_real();
    EXPECT_EQ(date.jour, 29);
    EXPECT_EQ(date.mois, 2);
    EXPECT_EQ(date.annee, 2024);
    EXPECT_EQ(date.jour_semaine, 4); // a Thursday
    EXPECT_EQ(time.heure, 14);
    EXPECT_EQ(time.minute, 44);
    EXPECT_EQ(time.seconde, 15);
    EXPECT_EQ(time.centieme, 67);
}

TEST(SystemQueries, MapModeConversionGoesBothWays) {
    win::RECT r{10, 20, 110, 220};
    GDI_vConvertitModeMapping(&r, win::MM_TEXT, win::MM_TEXT);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
    GDI_vConvertitModeMapping(&r, win::MM_TEXT, win::MM_LOMETRIC);
    EXPECT_GT(r.right, r.left);
    EXPECT_LT(r.bottom, r.top); // y goes up in tenths of millimetres
    GDI_vConvertitModeMapping(&r, win::MM_LOMETRIC, win::MM_TEXT);
    // Each direction rounds to whole units, so the way back may be off by one.
    EXPECT_NEAR(r.left, 10, 1);
    EXPECT_NEAR(r.top, 20, 1);
    EXPECT_NEAR(r.right, 110, 1);
    EXPECT_NEAR(r.bottom, 220, 1);
}

} // namespace

namespace {

// The runtime's clipboard helpers on the platform's clipboard: a write
// replaces the format and leaves the others; a read answers a copy.
TEST(ClipboardHelpers, WriteReplacesTheFormatAndReadAnswersACopy) {
    ASSERT_TRUE(win::OpenClipboard(0));
    ASSERT_TRUE(win::EmptyClipboard());
    win::HGLOBAL other = win::GlobalAlloc(win::GMEM_MOVEABLE, 8);
    win::SetClipboardData(win::CF_DIB, other);
    ASSERT_TRUE(win::CloseClipboard());

    std::string big(10000, 'x');
    // A mark among equal letters shows up a misplaced piece of the copy, which a uniform run would
    // hide.
    big[4096] = 'y';
    // Sizes count the terminating zero: 4 bytes for three letters.
    ASSERT_TRUE(qx::UTIL_bEcritPressePapiers(win::CF_TEXT, "old", 4));
    ASSERT_TRUE(qx::UTIL_bEcritPressePapiers(win::CF_TEXT, big.c_str(), static_cast<std::uint32_t>(big.size() + 1)));
    EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_DIB)) << "not emptied";

    std::uint32_t size = 0;
    void* copy = qx::UTIL_bLitPressePapiers(win::CF_TEXT, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, big.size() + 1);
    EXPECT_EQ(std::string(static_cast<const char*>(copy)), big);
    win::HGLOBAL h = win::GlobalHandle(copy);
    ASSERT_TRUE(h) << "a locked global block";
    ASSERT_TRUE(win::OpenClipboard(0));
    EXPECT_NE(win::GetClipboardData(win::CF_TEXT), h) << "a copy, not the clipboard's block";
    ASSERT_TRUE(win::CloseClipboard());
    // The caller owns the copy and has to release it.
    qx::MEM_Libere(copy);

    // Starting from 7 proves that the helper itself writes the 0 when the format is absent.
    size = 7;
    EXPECT_EQ(qx::UTIL_bLitPressePapiers(win::RegisterClipboardFormatA("Nothing here"), &size), nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(win::OpenClipboard(0));
    EXPECT_FALSE(qx::UTIL_bEcritPressePapiers(win::CF_TEXT, "busy", 5)) << "open elsewhere";
    ASSERT_TRUE(win::CloseClipboard());
}

} // namespace
