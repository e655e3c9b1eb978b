// Bitmaps, DIBs and block transfers with ternary raster operations.
#pragma once

#include "win/gdi_types.h"

namespace win {

// Ternary raster operations: the high word's low byte is the truth table over
// pattern (bit 2 of the index), source (bit 1) and destination (bit 0).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD DSna = 0x00220326;
constexpr DWORD DSPDxax = 0x00E20746;

// Compatible bitmaps have the format of the DC's surface: monochrome for a
// memory DC that still holds its initial 1 x 1 monochrome bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height);
LONG GetBitmapBits(HBITMAP bm, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bm, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bm, SIZE* size);
BOOL SetBitmapDimensionEx(HBITMAP bm, int cx, int cy, SIZE* old);

// A module's bitmap resource (a packed DIB) as a bitmap compatible with the
// screen; 0 when there is none or its bytes are not a DIB.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

constexpr DWORD CBM_INIT = 4;
// A bitmap compatible with `dc` (any colour depth of the DIB is converted).
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// The same bitmap as CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits,
// info, usage) gives, made without converting its pixels when it is a colour
// bitmap that uncompressed bits cover whole: they are converted at the first
// call that needs them (drawing on it, reading its bits, any transfer from it
// other than an unstretched SRCCOPY, which reads the DIB's rows directly).
// Until then, or until the bitmap is deleted, the bits stay the caller's: it
// keeps them alive and unchanged.
HBITMAP CreateDIBitmapDeferred(HDC dc, const BITMAPINFO* info, const void* bits, UINT usage);
// A bitmap whose bits the caller reaches through *bits (in the DIB's own
// format, rows bottom-up when biHeight > 0).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
// Rows are numbered from the bottom of the DIB when it is bottom-up. With
// bits NULL, GetDIBits fills the header (biSizeImage and, for depths up to 8,
// the colour table) and answers the scan count.
int GetDIBits(HDC dc, HBITMAP bm, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// Block transfers. Colour to monochrome: a source pixel equal to the source
// DC's background colour becomes 1 (white), any other 0 (black). Monochrome to
// colour: 0 becomes the destination DC's text colour, 1 its background colour.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);

} // namespace win
