// System queries and small helpers.
#include "foundation/system_utils.h"

#include "win/gdi_dc.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/system.h"
#include "win/time.h"
#include "win/user.h"
#include "win/window.h"
#include "foundation/pending.h"
#include "windows/description_files.h"
#include "windows/pending.h"
#include "windows/project.h"
#include "windows/window_table.h"

#include <cstring>

namespace qx {

// Requests are resolved in array order, and a request with a null name counts as missing. A
// request with a null slot is still looked up, so it can check that an export exists without
// storing it.
win::BOOL UTIL_bResoutPointsEntree(win::HMODULE module, const UTILPOINTENTREE* requests, int count) {
    for (int k = 0; k < count; ++k) {
        void* p = requests[k].nom ? win::GetProcAddress(module, requests[k].nom) : nullptr;
        if (requests[k].adresse)
            *requests[k].adresse = p;
        if (!p)
            return win::FALSE;
    }
    return win::TRUE;
}

win::BOOL UTIL_bPremierPlan(win::HWND window, win::BOOL on) {
    // Position and size are passed as zeros below, so SWP_NOMOVE and SWP_NOSIZE are what keep the
    // window from jumping to the corner and collapsing. SWP_NOACTIVATE leaves the active window as
    // it is.
    constexpr win::UINT kKeepPlace = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE;
    return win::SetWindowPos(window, on ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
}

void UTIL_vTailleEcran(int* width, int* height) {
    if (width) *width = win::GetSystemMetrics(win::SM_CXSCREEN);
    if (height) *height = win::GetSystemMetrics(win::SM_CYSCREEN);
}

// Both parts are needed: a system menu alone answers FALSE, and so does a box without the system
// menu.
win::BOOL UTIL_bBitStyle19(win::DWORD style) {
    return (style & win::WS_SYSMENU) && (style & (win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX)) ? win::TRUE
                                                                                             : win::FALSE;
}

void UTIL_vInvalideDansParent(win::HWND window) {
    const win::HWND parent = win::GetParent(window);
    win::RECT r{};
    if (!parent || !win::GetWindowRect(window, &r)) return;
    // A RECT is laid out as two consecutive POINTs, so both corners convert in one call.
    // GetWindowRect answers screen coordinates, while InvalidateRect expects the parent's client
    // coordinates.
    win::MapWindowPoints(0, parent, reinterpret_cast<win::POINT*>(&r), 2);
    win::InvalidateRect(parent, &r, win::TRUE);
}

win::BOOL UTIL_bInvalideSiVisible(win::HWND window, const win::RECT* rect, win::BOOL erase) {
    if (!win::IsWindowVisible(window)) return win::FALSE;
    return win::InvalidateRect(window, rect, erase);
}

void UTIL_vRafraichitSiVisible(win::HWND window, const win::RECT* rect, win::BOOL erase) {
    if (!win::IsWindowVisible(window)) return;
    win::InvalidateRect(window, rect, erase);
    // UpdateWindow has the pending paint done now instead of when the message queue runs empty.
    win::UpdateWindow(window);
}

namespace {

bool version_info(win::OSVERSIONINFOA* info) {
    // GetVersionExA checks the size field to know which structure it was given, so it must be set
    // before the call.
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof *info;
    return win::GetVersionExA(info) != 0;
}

} // namespace

int UTIL_nVersionWindows() {
    // The high bit of GetVersion is clear on the NT family, which settles the answer without the
    // detailed query.
    if ((win::GetVersion() & 0x80000000u) == 0)
        return 3;
    win::OSVERSIONINFOA info;
    // Version 4.0 gives 1 and 4.10 gives 2; a failed query also gives 1.
    return version_info(&info) && info.dwMajorVersion == 4 && info.dwMinorVersion >= 10 ? 2 : 1;
}

int UTIL_nClasseWindows() {
    win::OSVERSIONINFOA info;
    if (!version_info(&info))
        return 0;
    // Among NT systems only major version 3 is set apart, so version 4 answers 5 like the later
    // ones.
    if (info.dwPlatformId == win::VER_PLATFORM_WIN32_NT)
        return info.dwMajorVersion == 3 ? 4 : 5;
    if (info.dwPlatformId == win::VER_PLATFORM_WIN32_WINDOWS)
        return info.dwMajorVersion == 4 && info.dwMinorVersion >= 10 ? 3 : 2;
    return 0;
}

win::BOOL UTIL_bWindows95() {
    win::OSVERSIONINFOA info;
    return version_info(&info) && (info.dwMajorVersion >= 4 || info.dwMinorVersion == 95);
}

void UTIL_vGetDate(UTILDATE* date) {
    win::SYSTEMTIME st{};
    win::GetLocalTime(&st);
    *date = {static_cast<std::uint8_t>(st.wDay), static_cast<std::uint8_t>(st.wMonth), st.wYear,
             static_cast<std::uint8_t>(st.wDayOfWeek)};
}

void UTIL_vGetHeure(UTILHEURE* time) {
    win::SYSTEMTIME st{};
    // The clock counts milliseconds and the record holds hundredths, so the division drops the
    // last digit: 987 ms becomes 98, and the result stays within 0 to 99.
    win::GetLocalTime(&st);
    *time = {static_cast<std::uint8_t>(st.wHour), static_cast<std::uint8_t>(st.wMinute),
             static_cast<std::uint8_t>(st.wSecond), static_cast<std::uint8_t>(st.wMilliseconds / 10)};
}

int UTIL_pszRepertoireModule(const char* module_file_name, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // The buffer is emptied first so that a module that is not loaded leaves a valid empty text.
    buffer[0] = 0;
    win::HMODULE module = win::GetModuleHandleA(module_file_name);
    if (!module)
        return 0;
    win::DWORD n = win::GetModuleFileNameA(module, buffer, static_cast<win::DWORD>(size));
    if (n == 0 || n >= static_cast<win::DWORD>(size)) {
        buffer[0] = 0; // a directory cut short would name another one
        return 0;
    }
    char* slash = std::strrchr(buffer, '\\');
    if (!slash) {
        buffer[0] = 0;
        return 0;
    }
    // The cut falls just after the last backslash: "C:\A\B.DLL" becomes "C:\A\" and the answer is
    // 5, the length without the terminator.
    slash[1] = 0;
    return static_cast<int>(slash + 1 - buffer);
}

void GDI_vConvertitModeMapping(win::RECT* rect, int from_mode, int to_mode) {
    if (!rect)
        return;
    win::HDC dc = win::GetDC(0);
    if (!dc)
        return;
    // The mode is saved because the two conversions below each set their own, and it is put back
    // before the context is released.
    int old_mode = win::GetMapMode(dc);
    win::POINT pts[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    win::SetMapMode(dc, from_mode);
    // Device pixels are the common ground: the corners go from logical units of the first mode to
    // pixels, then from pixels to logical units of the second. Without a screen context the
    // rectangle is left unchanged.
    win::LPtoDP(dc, pts, 2);
    win::SetMapMode(dc, to_mode);
    win::DPtoLP(dc, pts, 2);
    win::SetMapMode(dc, old_mode);
    win::ReleaseDC(0, dc);
    *rect = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

void EXE_vFermeFenetresFin() { FEN_vFermeToutes(FEN_pTable()); }

int UTIL_nDixMille() { return 10000; }

// The end of the project's use of data files: its analysis closed, then the
// project description and the libraries opened for it.
void EXE_vFinProjetAnalyse() {
    ALIAS_vFermeAnalyse(nullptr);
    EXE_bOuvreProjet("", win::TRUE, nullptr);
    char none[1] = "";
    BIB_bOuvreBibliotheque(none, win::FALSE, win::TRUE, nullptr);
}

} // namespace qx
