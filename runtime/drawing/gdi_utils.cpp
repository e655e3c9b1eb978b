// Packed-point wrappers, text extent, lines, scroll page and edit selection.
#include "drawing/gdi_utils.h"

#include "win/combobox.h"
#include "win/edit.h"
#include "win/gdi_dc.h"
#include "win/gdi_draw.h"
#include "win/gdi_text.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/user.h"

#include <cstring>

namespace qx {

namespace {

// Thin calls over GDI and USER that hand their results back as plain 32-bit values. The origin and
// extent functions let the Ex call fill a local POINT or SIZE, then fold it through packed and
// pack: pack(-1, 2) gives 0x0002FFFF, the mask keeping a negative x out of the high word.
// SetScrollInfo is reached through a pointer kept in U, so GDI_pChargeSetScrollInfo must run
// before GDI_vSetScrollPage has any effect, and GDI_vLibereUser32 ends that use.
std::uint32_t pack(int x, int y) {
    return (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF);
}
// A failed call and a true 0, 0 both come back as 0.
std::uint32_t packed(win::BOOL ok, const win::POINT& p) {
    return ok ? pack(p.x, p.y) : 0;
}
std::uint32_t packed(win::BOOL ok, const win::SIZE& s) {
    return ok ? pack(s.cx, s.cy) : 0;
}

using SetScrollInfoFn = int (*)(win::HWND, int, const win::SCROLLINFO*, win::BOOL);

struct User32State {
    win::HMODULE module = 0;
    SetScrollInfoFn set_scroll_info = nullptr;
};
// Holds the module for as long as the pointer taken from it may be called.
User32State U;

} // namespace

std::uint32_t GDI_dwMoveTo(win::HDC dc, int x, int y) {
    win::POINT p{};
    return packed(win::MoveToEx(dc, x, y, &p), p);
}
std::uint32_t GDI_dwSetViewportOrg(win::HDC dc, int x, int y) {
    win::POINT p{};
    return packed(win::SetViewportOrgEx(dc, x, y, &p), p);
}
std::uint32_t GDI_dwGetViewportOrg(win::HDC dc) {
    win::POINT p{};
    return packed(win::GetViewportOrgEx(dc, &p), p);
}
std::uint32_t GDI_dwSetViewportExt(win::HDC dc, int cx, int cy) {
    win::SIZE s{};
    return packed(win::SetViewportExtEx(dc, cx, cy, &s), s);
}
std::uint32_t GDI_dwSetWindowExt(win::HDC dc, int cx, int cy) {
    win::SIZE s{};
    return packed(win::SetWindowExtEx(dc, cx, cy, &s), s);
}
std::uint32_t GDI_dwSetWindowOrg(win::HDC dc, int x, int y) {
    win::POINT p{};
    return packed(win::SetWindowOrgEx(dc, x, y, &p), p);
}
std::uint32_t GDI_dwGetWindowOrg(win::HDC dc) {
    win::POINT p{};
    return packed(win::GetWindowOrgEx(dc, &p), p);
}

void GDI_TailleTexte(win::HDC dc, const char* text, int length, std::uint16_t* width,
                     std::uint16_t* height) {
    *width = 0;
    *height = 0;
    // Null text measures 0 x 0, and strlen is not reached.
    if (!text) return;
    if (length == -1) length = static_cast<int>(std::strlen(text));
    win::SIZE s{};
    if (win::GetTextExtentPoint32A(dc, text, length, &s) ||
        win::GetTextExtentPointA(dc, text, length, &s)) {
        *width = static_cast<std::uint16_t>(s.cx);
        *height = static_cast<std::uint16_t>(s.cy);
    }
}

win::BOOL GDI_bLigneH(win::HDC dc, int y, int x1, int x2, win::HBRUSH brush) {
    // FillRect leaves out the right and bottom edges, hence the + 1: x1 = 3 and x2 = 7 fill 3 to
    // 8, five pixels.
    const win::RECT r{x1, y, x2 + 1, y + 1};
    return win::FillRect(dc, &r, brush) ? win::TRUE : win::FALSE;
}
win::BOOL GDI_bLigneV(win::HDC dc, int x, int y1, int y2, win::HBRUSH brush) {
    const win::RECT r{x, y1, x + 1, y2 + 1};
    return win::FillRect(dc, &r, brush) ? win::TRUE : win::FALSE;
}

void* GDI_pChargeSetScrollInfo() {
    // A repeated call reuses the module, so the single FreeLibrary balances the single
    // LoadLibrary.
    if (!U.module) U.module = win::LoadLibraryA("USER32");
    U.set_scroll_info =
        U.module ? reinterpret_cast<SetScrollInfoFn>(win::GetProcAddress(U.module, "SetScrollInfo"))
                 : nullptr;
    return reinterpret_cast<void*>(U.set_scroll_info);
}

void GDI_vLibereUser32() {
    if (U.module) win::FreeLibrary(U.module);
    // Clearing the pointer with the module turns later GDI_vSetScrollPage calls into no-ops.
    U = User32State{};
}

void GDI_vSetScrollPage(win::HWND window, int bar, int page, win::BOOL redraw) {
    if (!U.set_scroll_info) return;
    win::SCROLLINFO si{};
    si.cbSize = 24;
    // With SIF_PAGE alone the range and the position of the bar stay as they are.
    si.fMask = win::SIF_PAGE;
    si.nPage = static_cast<win::UINT>(page);
    U.set_scroll_info(window, bar, &si, redraw);
}

std::uint32_t SAISIE_dwGetSel(win::HWND window, int combo) {
    // Both messages return the start in the low word and the end in the high word.
    return static_cast<std::uint32_t>(
        win::SendMessageA(window, combo ? win::CB_GETEDITSEL : win::EM_GETSEL, 0, 0));
}

void SAISIE_vSetSel(win::HWND window, int combo, int start, int end) {
    if (combo) {
        // The combo message takes both ends in lParam, start low and end high, which is the order
        // pack gives.
        win::SendMessageA(window, win::CB_SETEDITSEL, 0,
                          static_cast<win::LPARAM>(pack(start, end)));
    } else {
        win::SendMessageA(window, win::EM_SETSEL, static_cast<win::WPARAM>(start),
                          static_cast<win::LPARAM>(end));
        win::SendMessageA(window, win::EM_SCROLLCARET, 0, 0);
    }
}

std::uint32_t SAISIE_dwSelectTout(win::HWND window, int combo) {
    // 32767 is the largest end that stays positive in a 16-bit word; the control stops at its text
    // length, so the value read back holds the real end.
    SAISIE_vSetSel(window, combo, 0, 32767);
    return SAISIE_dwGetSel(window, combo);
}

} // namespace qx
