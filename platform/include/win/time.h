// Time on the system's clock, which tests can drive.
//
// The clock is real by default. A virtual clock stands still until advanced;
// Sleep on it advances it at once, so that waiting code runs without delay.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <optional>

namespace win {

DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetSystemTime(SYSTEMTIME* st);
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTimeAsFileTime(FILETIME* ft);
void Sleep(DWORD ms);

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
BOOL DosDateTimeToFileTime(WORD dos_date, WORD dos_time, FILETIME* ft);
BOOL FileTimeToDosDateTime(const FILETIME* ft, WORD* dos_date, WORD* dos_time);

// FILETIME as one count of 100-ns intervals since 1601-01-01, and back.
inline std::uint64_t filetime_value(const FILETIME& ft) {
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME make_filetime(std::uint64_t v) {
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
// Between FILETIME values and Unix time in nanoseconds.
std::uint64_t filetime_from_unix_ns(std::int64_t ns);
std::int64_t unix_ns_from_filetime(std::uint64_t ft);

namespace clock {
// Switches to a virtual clock standing at `utc` (a FILETIME value); the tick
// count goes on from its current value.
void set_virtual(std::uint64_t utc);
// Back to the real clock.
void set_real();
bool is_virtual();
// Moves the virtual clock forward (ignored on the real clock).
void advance(DWORD ms);
// Local time is UTC plus this many minutes; without it, the C library's time
// zone rules (TZ) decide.
void set_local_offset(std::optional<int> minutes);
} // namespace clock

} // namespace win
