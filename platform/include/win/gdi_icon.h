// Icons (and cursors, which are icons with a hot spot): an AND mask and an
// XOR colour image, drawn through the DC's mapping. The drawing functions take
// the icons made here and those LoadIconA / LoadCursorA answer (their .ico or
// .cur image, or a built-in picture for the system ones).
#pragma once

#include "win/gdi_types.h"

namespace win {

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;  // with no colour bitmap: AND mask over XOR mask, twice as high
    HBITMAP hbmColor; // may be 0
};

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

// The bitmaps are copied.
HICON CreateIconIndirect(const ICONINFO* info);
// Monochrome AND bits and XOR bits of the given depth (1 or 32), rows
// word-aligned and top-down, as device-dependent bits.
HICON CreateIcon(HINSTANCE inst, int w, int h, BYTE planes, BYTE bpp, const BYTE* and_bits,
                 const BYTE* xor_bits);
// An icon (or, with a .cur file, a cursor) from the first image of the bytes
// of an .ico or .cur file (BMP images); 0 when the bytes are not one. Freed
// by destroy_created_icon.
HICON icon_from_file_bytes(const BYTE* bytes, DWORD size);
HICON CopyIcon(HICON icon);
// Frees an icon made by CreateIconIndirect, CreateIcon or CopyIcon; FALSE for
// any other handle. (DestroyIcon belongs to the resource module, which keeps
// the shared loaded ones.)
BOOL destroy_created_icon(HICON icon);
// New bitmaps that the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// The icon's own size in logical units at (x, y): the mapping scales it.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// cx, cy of 0 give the icon's size (with DI_DEFAULTSIZE too); a brush, when
// given, fills the rectangle first.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH brush,
                UINT flags);

} // namespace win
