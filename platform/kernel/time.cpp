/*
 * Tells the time, sleeps, and converts between FILETIME, SYSTEMTIME and DOS dates. The readers
 * choose between the host's clocks and a virtual clock in one shared ClockState, which the
 * functions in namespace clock control; while it is virtual, time moves only through set_virtual
 * and advance, and Sleep calls advance instead of waiting. Conversions meet in a 64-bit count of
 * 100 ns units since 1601, split into days and a rest, with the day number turned into a date and
 * back by a pair of calendar functions. ClockState has no lock.
 */
#include "win/time.h"

#include "win/last_error.h"

#include <ctime>
#include <thread>

namespace win {

namespace {

constexpr std::uint64_t unix_epoch_ft = 116444736000000000ull; // 1970-01-01 as FILETIME
constexpr std::uint64_t ft_per_ms = 10000;
constexpr std::uint64_t ft_per_day = 864000000000ull;

// The virtual date and the virtual tick count are separate values, so the date can be set to
// anything without making the ticks jump. local_offset works for the real clock as well as the
// virtual one.
struct ClockState {
    bool is_virtual = false;
    std::uint64_t virtual_utc = 0;   // FILETIME value of the virtual clock
    std::uint64_t virtual_ticks = 0; // milliseconds
    std::optional<int> local_offset;
};
ClockState& state() {
    static ClockState s;
    return s;
}

std::uint64_t real_ticks_ms() {
    timespec ts;
    // The monotonic clock does not jump when the host's date is changed, which differences between
    // tick counts rely on.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000 + std::uint64_t(ts.tv_nsec) / 1000000;
}

std::uint64_t now_utc() {
    if (state().is_virtual)
        return state().virtual_utc;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return filetime_from_unix_ns(std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec);
}

// Minutes east of UTC at the given UTC instant.
std::int64_t local_offset_minutes(std::uint64_t utc) {
    // A fixed offset wins over the host's time zone and holds for every instant, with no daylight
    // saving change.
    if (state().local_offset)
        return *state().local_offset;
    time_t t = static_cast<time_t>(unix_ns_from_filetime(utc) / 1000000000);
    tm lt{};
    localtime_r(&t, &lt);
    return lt.tm_gmtoff / 60;
}

// Days from 1601-01-01 to y-m-d of the proleptic Gregorian calendar.
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end, where it shifts no other month. For 1601-01-01: y = 1600, era =
    // 4, yoe = 0, doy = 306, and 4 * 146097 + 306 - 584694 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 584694; // 0 at 1601-01-01
}

// The inverse of days_from_civil, by the same March-based years and eras of 146097 days. Day 0
// gives era 4, doe 306, yoe 0, mp 10, so January 1; the last line adds the year back for January
// and February, making 1601.
void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 584694;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

std::uint64_t filetime_from_unix_ns(std::int64_t ns) {
    // An instant before 1970 has a negative ns; its cast wraps, and the unsigned sum then lands
    // below the epoch as it should.
    return unix_epoch_ft + static_cast<std::uint64_t>(ns / 100);
}
std::int64_t unix_ns_from_filetime(std::uint64_t ft) {
    return (static_cast<std::int64_t>(ft) - static_cast<std::int64_t>(unix_epoch_ft)) * 100;
}

// Keeps the low 32 bits, so the count returns to 0 after 2^32 ms, about 49.7 days. Unsigned
// differences stay right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
    return state().is_virtual ? state().virtual_ticks : real_ticks_ms();
}

void GetSystemTimeAsFileTime(FILETIME* ft) { *ft = make_filetime(now_utc()); }

void GetSystemTime(SYSTEMTIME* st) {
    FILETIME ft = make_filetime(now_utc());
    FileTimeToSystemTime(&ft, st);
}

void GetLocalTime(SYSTEMTIME* st) {
    FILETIME utc = make_filetime(now_utc()), local;
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, st);
}

void Sleep(DWORD ms) {
    if (state().is_virtual)
        clock::advance(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
    std::uint64_t v = filetime_value(*ft);
    // Values with the top bit set are refused; below that, days is never negative and the signed
    // day arithmetic holds.
    if (v >> 63) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t days = static_cast<std::int64_t>(v / ft_per_day);
    // What is left of the day in whole milliseconds; the finer part of the FILETIME is dropped.
    std::uint64_t rest = v % ft_per_day / ft_per_ms;
    int y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    if (y > 30827) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    // Sunday is 0, so day 0 gives 1 and day 6 gives 0.
    st->wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    st->wHour = static_cast<WORD>(rest / 3600000);
    st->wMinute = static_cast<WORD>(rest / 60000 % 60);
    st->wSecond = static_cast<WORD>(rest / 1000 % 60);
    st->wMilliseconds = static_cast<WORD>(rest % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
    static const unsigned month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes month_days. February gains a day in leap years, so
    // the 29th passes in 2000 and fails in 1900. wDayOfWeek is not looked at.
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 ||
        st->wDay > month_days[st->wMonth - 1] + (st->wMonth == 2 && leap(st->wYear)) ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay);
    std::uint64_t ms = ((std::uint64_t(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * 1000 +
                       st->wMilliseconds;
    *ft = make_filetime(static_cast<std::uint64_t>(days) * ft_per_day + ms * ft_per_ms);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    std::uint64_t v = filetime_value(*utc);
    // Minutes become 100 ns units. A negative shift wraps in the cast and the unsigned addition
    // then subtracts: -300 minutes moves the time back by 180000000000 units, 5 hours.
    std::int64_t shift = local_offset_minutes(v) * 60 * 10000000;
    *local = make_filetime(v + static_cast<std::uint64_t>(shift));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    std::uint64_t v = filetime_value(*local);
    // The offset is the one in force at the instant, found from a first guess.
    std::int64_t shift = local_offset_minutes(v) * 60 * 10000000;
    // The first guess reads the local time as if it were UTC and can fall on the wrong side of a
    // change. Where the offset goes from 60 to 120 minutes at 01:00 UTC, local 01:30 first gets
    // 120, which points to 23:30 UTC the day before; there the offset is 60, and the answer is
    // 00:30.
    shift = local_offset_minutes(v - static_cast<std::uint64_t>(shift)) * 60 * 10000000;
    *utc = make_filetime(v - static_cast<std::uint64_t>(shift));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    std::uint64_t x = filetime_value(*a), y = filetime_value(*b);
    return x < y ? -1 : x > y ? 1 : 0;
}

BOOL DosDateTimeToFileTime(WORD dos_date, WORD dos_time, FILETIME* ft) {
    SYSTEMTIME st{};
    // The date packs 7 bits of years since 1980, 4 of month and 5 of day; the time packs 5 bits of
    // hours, 6 of minutes and 5 of two-second steps. 0x2821 is 2000-01-01. Fields that name no
    // real time, such as month 0 or a seconds field of 30, are refused by SystemTimeToFileTime.
    st.wYear = static_cast<WORD>(1980 + (dos_date >> 9));
    st.wMonth = static_cast<WORD>((dos_date >> 5) & 15);
    st.wDay = static_cast<WORD>(dos_date & 31);
    st.wHour = static_cast<WORD>(dos_time >> 11);
    st.wMinute = static_cast<WORD>((dos_time >> 5) & 63);
    st.wSecond = static_cast<WORD>((dos_time & 31) * 2);
    return SystemTimeToFileTime(&st, ft);
}

BOOL FileTimeToDosDateTime(const FILETIME* ft, WORD* dos_date, WORD* dos_time) {
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(ft, &st))
        return FALSE;
    // Seven bits of years reach from 1980 to 1980 + 127. Seconds are halved below, so 59 comes
    // back as 58.
    if (st.wYear < 1980 || st.wYear > 2107) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *dos_date = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    *dos_time = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    return TRUE;
}

namespace clock {

void set_virtual(std::uint64_t utc) {
    // Entering virtual time carries the ticks on from the real count. Setting the date again while
    // virtual leaves them alone, so the test has to come before the flag is set.
    if (!state().is_virtual)
        state().virtual_ticks = real_ticks_ms();
    state().is_virtual = true;
    state().virtual_utc = utc;
}

void set_real() { state().is_virtual = false; }
bool is_virtual() { return state().is_virtual; }

// Moves date and ticks together by the same time; on the real clock it does nothing.
void advance(DWORD ms) {
    if (!state().is_virtual)
        return;
    state().virtual_utc += std::uint64_t(ms) * ft_per_ms;
    state().virtual_ticks += ms;
}

// nullopt goes back to the host's time zone.
void set_local_offset(std::optional<int> minutes) { state().local_offset = minutes; }

} // namespace clock

} // namespace win
