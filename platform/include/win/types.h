// Basic Win32-shaped types of the platform layer.
//
// Handles are small 32-bit values held in validating tables; message
// parameters are pointer-sized so that a pointer can travel in lParam.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using SIZE_T = std::size_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;

// Every handle is a 32-bit id; 0 is no handle.
using HANDLE = std::uint32_t;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HMODULE = HANDLE;
using HINSTANCE = HANDLE;
using HRSRC = HANDLE;
using HWND = HANDLE;
using HMENU = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HPEN = HANDLE;
using HBRUSH = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HPALETTE = HANDLE;
using HRGN = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HMETAFILE = HANDLE;
using HKEY = HANDLE;
using HHOOK = HANDLE;
using HACCEL = HANDLE;
using HDWP = HANDLE;

// BOOL is a plain 32-bit integer and a call may report success with another nonzero value, so
// compare with FALSE rather than with TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// All ones, not 0, so a test for a zero handle does not catch it. HANDLE is unsigned, so widening
// it to 64 bits gives 0x00000000FFFFFFFF and not -1.
constexpr HANDLE INVALID_HANDLE_VALUE = 0xFFFFFFFFu;
constexpr DWORD MAX_PATH = 260;

// The result is unsigned. A signed coordinate packed in lParam must be cast to SHORT first: 0xFFFF
// reads as 65535 here and as -1 after the cast.
inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(std::uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(std::uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// Both halves are widened to DWORD before the shift, because a WORD promotes to signed int and a
// high half of 0x8000 would not fit one. MAKELONG(0x1234, 0x8000) gives 0x80001234.
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
inline constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }
// Carries a number in a pointer's place. The result points at no string and must not be
// dereferenced; IS_INTRESOURCE tells the two apart.
inline constexpr LPCSTR MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
// True when nothing is set above the low 16 bits, which includes a null pointer as id 0.
inline constexpr bool IS_INTRESOURCE(LPCSTR p) {
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}

struct POINT {
    LONG x, y;
};
struct SIZE {
    LONG cx, cy;
};
struct RECT {
    LONG left, top, right, bottom;
};
// Two 32-bit halves, low one first, aligned for 32 bits only. Join them by shifting instead of
// reading the structure through a 64-bit pointer.
struct FILETIME {
    DWORD dwLowDateTime, dwHighDateTime;
};
struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

} // namespace win
