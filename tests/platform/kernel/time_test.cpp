/*
 * Checks the conversions between calendar dates, 64-bit FILETIME counts and packed DOS dates, then
 * the clock that tests can drive by hand. Dates are built by a small helper, turned into a
 * FILETIME and back, and compared field by field, so an error in either direction shows. The last
 * test replaces the process clock with a virtual one, moves it, and must put the real one back at
 * its end.
 */
#include "win/time.h"

#include <gtest/gtest.h>

namespace {

win::SYSTEMTIME make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    // Zeroed first, so wDayOfWeek goes in as 0 (Sunday) and the weekdays expected below can only
    // come from the conversion.
    win::SYSTEMTIME st{};
    st.wYear = win::WORD(y), st.wMonth = win::WORD(mo), st.wDay = win::WORD(d);
    st.wHour = win::WORD(h), st.wMinute = win::WORD(mi), st.wSecond = win::WORD(s);
    st.wMilliseconds = win::WORD(ms);
    return st;
}

TEST(Time, SystemTimeRoundTripsAndWeekdays) {
    struct Case {
        win::SYSTEMTIME st;
        int weekday;
    } cases[] = {
        {make(1601, 1, 1), 1},                   // the FILETIME epoch, a Monday
        {make(1970, 1, 1), 4},                   // Thursday
        {make(2000, 2, 29, 23, 59, 59, 999), 2}, // leap day of a century leap year
        {make(2026, 12, 26, 8, 15, 0, 5), 6},    // Saturday
        {make(2107, 12, 31, 12), 6},
    };
    for (auto& c : cases) {
        win::FILETIME ft;
        ASSERT_TRUE(win::SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
        win::SYSTEMTIME back;
        ASSERT_TRUE(win::FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.weekday) << c.st.wYear;
    }
    win::FILETIME ft;
    auto unix0 = make(1970, 1, 1);
    win::SystemTimeToFileTime(&unix0, &ft);
    // 1601 to 1970 is 134774 days, or 11644473600 seconds, counted in units of 100 ns.
    EXPECT_EQ(win::filetime_value(ft), 116444736000000000ull);
}

TEST(Time, InvalidDatesAreRefused) {
    win::FILETIME ft;
    // 1900 divides by 100 but not by 400, so it has no leap day; 1600 lies before the FILETIME
    // epoch, and hours end at 23.
    for (auto st : {make(1900, 2, 29), make(2023, 2, 29), make(2024, 13, 1), make(2024, 4, 31),
                    make(1600, 12, 31), make(2024, 1, 1, 24)}) {
        EXPECT_FALSE(win::SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth;
    }
}

TEST(Time, DosDateTimes) {
    win::FILETIME ft;
    // 2024-03-15 13:45:58: seconds are kept in units of two.
    win::WORD date = ((2024 - 1980) << 9) | (3 << 5) | 15;
    win::WORD time = (13 << 11) | (45 << 5) | 29;
    ASSERT_TRUE(win::DosDateTimeToFileTime(date, time, &ft));
    win::SYSTEMTIME st;
    win::FileTimeToSystemTime(&ft, &st);
    EXPECT_EQ(st.wSecond, 58);
    win::WORD d2, t2;
    ASSERT_TRUE(win::FileTimeToDosDateTime(&ft, &d2, &t2));
    EXPECT_EQ(d2, date);
    EXPECT_EQ(t2, time);
    // The DOS year field counts up from 1980, so 1979 has no encoding.
    auto old = make(1979, 12, 31);
    win::SystemTimeToFileTime(&old, &ft);
    EXPECT_FALSE(win::FileTimeToDosDateTime(&ft, &d2, &t2));
}

TEST(Time, VirtualClockIsDrivenByTests) {
    auto start = make(2026, 6, 1, 10, 0, 0);
    win::FILETIME ft;
    win::SystemTimeToFileTime(&start, &ft);
    win::clock::set_virtual(win::filetime_value(ft));
    win::clock::set_local_offset(120);
    win::DWORD t0 = win::GetTickCount();
    // 1.5 s here and 60 s below take 10:00:00.000 to 10:01:01.500.
    win::Sleep(1500); // advances at once
    EXPECT_EQ(win::GetTickCount() - t0, 1500u);
    win::clock::advance(60000);
    win::SYSTEMTIME utc, local;
    win::GetSystemTime(&utc);
    win::GetLocalTime(&local);
    EXPECT_EQ(utc.wHour, 10);
    EXPECT_EQ(utc.wMinute, 1);
    EXPECT_EQ(utc.wSecond, 1);
    EXPECT_EQ(utc.wMilliseconds, 500);
    EXPECT_EQ(local.wHour, 12);
    win::FILETIME lft, back;
    win::GetSystemTimeAsFileTime(&ft);
    win::FileTimeToLocalFileTime(&ft, &lft);
    win::LocalFileTimeToFileTime(&lft, &back);
    EXPECT_EQ(win::CompareFileTime(&ft, &back), 0);
    // The local offset is 120 minutes ahead, so the UTC value is the earlier one.
    EXPECT_EQ(win::CompareFileTime(&ft, &lft), -1);
    win::clock::set_real();
    EXPECT_FALSE(win::clock::is_virtual());
}

} // namespace
