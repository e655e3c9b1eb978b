// System queries and small helpers: entry-point tables of sibling modules,
// the clipboard in registered formats, the Windows family, local date and
// time records, a module's directory, z-order and map-mode helpers.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// One entry point to fetch from a module: its name and the slot receiving it.
struct UTILPOINTENTREE {
    const char* nom;
    void** adresse;
};
// Fetches each entry point in order; FALSE at the first one missing (its
// slot gets null; earlier slots stay filled).
win::BOOL UTIL_bResoutPointsEntree(win::HMODULE module, const UTILPOINTENTREE* requests, int count);

// Makes a window topmost, or not topmost.
win::BOOL UTIL_bPremierPlan(win::HWND window, win::BOOL on);

// The screen's width and height in pixels.
void UTIL_vTailleEcran(int* width, int* height);
// TRUE when a style has the system menu (bit 19) with a maximise or a
// minimise box (bits 16, 17).
win::BOOL UTIL_bBitStyle19(win::DWORD style);

// Invalidates, with erase, the window's rectangle in its parent's client
// area.
void UTIL_vInvalideDansParent(win::HWND window);
// InvalidateRect only when the window is visible: its answer, 0 when the
// window is hidden (a null rectangle is the whole client area).
win::BOOL UTIL_bInvalideSiVisible(win::HWND window, const win::RECT* rect, win::BOOL erase);
// InvalidateRect then UpdateWindow, only when the window is visible.
void UTIL_vRafraichitSiVisible(win::HWND window, const win::RECT* rect, win::BOOL erase);

// Clipboard in a registered format. Reading answers the locked copy of the
// data in a new moveable global block (the caller frees it), or null.
win::BOOL UTIL_bEcritPressePapiers(win::UINT format, const void* data, std::uint32_t size);
void* UTIL_bLitPressePapiers(win::UINT format, std::uint32_t* size);

// The Windows family: 3 the NT family, 2 version 4.10 and later of the other
// family, 1 otherwise.
int UTIL_nVersionWindows();
// The system class: NT 5 (4 for version 3), the other family 3 from version
// 4.10, else 2; 0 for any other platform.
int UTIL_nClasseWindows();
// TRUE from version 4, or for a minor version 95.
win::BOOL UTIL_bWindows95();

#pragma pack(push, 1)
struct UTILDATE {
    std::uint8_t jour;
    std::uint8_t mois;
    std::uint16_t annee;
    std::uint8_t jour_semaine; // 0 = Sunday
};
struct UTILHEURE {
    std::uint8_t heure;
    std::uint8_t minute;
    std::uint8_t seconde;
    std::uint8_t centieme;
};
#pragma pack(pop)
static_assert(sizeof(UTILDATE) == 5 && sizeof(UTILHEURE) == 4);

// Local date and time.
void UTIL_vGetDate(UTILDATE* date);
void UTIL_vGetHeure(UTILHEURE* time);

// The directory of a loaded module's file, with its final "\"; an empty
// text and 0 when the module is not loaded or its name does not fit.
int UTIL_pszRepertoireModule(const char* module_file_name, char* buffer, int size);

// Converts a rectangle from one map mode to another through the screen.
void GDI_vConvertitModeMapping(win::RECT* rect, int from_mode, int to_mode);

// Closes every window of the running instance.
void EXE_vFermeFenetresFin();

// The scale of the window-description reader.
int UTIL_nDixMille();

} // namespace qx
