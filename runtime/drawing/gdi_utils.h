// Small wrappers over GDI and USER calls that the rest of the runtime uses
// instead of the raw calls: packed origins and extents, the text extent with
// a fallback, one-pixel lines, the page size of scroll bars and the selection
// of edit controls.
#pragma once

#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

// Results packed as (y << 16) | (x & 0xFFFF); 0 when the call fails.
std::uint32_t GDI_dwMoveTo(win::HDC dc, int x, int y);
std::uint32_t GDI_dwSetViewportOrg(win::HDC dc, int x, int y);
std::uint32_t GDI_dwGetViewportOrg(win::HDC dc);
std::uint32_t GDI_dwSetViewportExt(win::HDC dc, int cx, int cy);
std::uint32_t GDI_dwSetWindowExt(win::HDC dc, int cx, int cy);
std::uint32_t GDI_dwSetWindowOrg(win::HDC dc, int x, int y);
std::uint32_t GDI_dwGetWindowOrg(win::HDC dc);

// The extent of `length` characters (-1: the whole string); 0 x 0 when both
// extent calls fail.
void GDI_TailleTexte(win::HDC dc, const char* text, int length, std::uint16_t* width,
                     std::uint16_t* height);
// One-pixel lines from the first to the second coordinate inclusive.
win::BOOL GDI_bLigneH(win::HDC dc, int y, int x1, int x2, win::HBRUSH brush);
win::BOOL GDI_bLigneV(win::HDC dc, int x, int y1, int y2, win::HBRUSH brush);

// SetScrollInfo taken by name from "USER32" (null when the system lacks it);
// start and end of the instance.
void* GDI_pChargeSetScrollInfo();
void GDI_vLibereUser32();
// Sets the page of a scroll bar when SetScrollInfo was found.
void GDI_vSetScrollPage(win::HWND window, int bar, int page, win::BOOL redraw);

// Selection of an edit control (combo 0) or of a combo box's edit zone.
std::uint32_t SAISIE_dwGetSel(win::HWND window, int combo);
void SAISIE_vSetSel(win::HWND window, int combo, int start, int end);
std::uint32_t SAISIE_dwSelectTout(win::HWND window, int combo);

} // namespace qx
