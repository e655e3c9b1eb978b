// The clipboard: one per process, opened by one caller at a time. The data
// put on it are handles the clipboard then owns: global blocks (moveable, as
// the system asks), or GDI objects for CF_BITMAP and CF_PALETTE. Emptying it,
// or putting a new handle in a format it holds already, frees the old one.
// CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT are made from one another, and
// CF_BITMAP and CF_DIB, when only one of them was put there (docs/user.md).
#pragma once

#include "win/types.h"

namespace win {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;

constexpr UINT WM_RENDERFORMAT = 0x0305;
constexpr UINT WM_RENDERALLFORMATS = 0x0306;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;

// Calls that need the clipboard open fail with this when it is not.
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// FALSE (ERROR_ACCESS_DENIED) while it is open already.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees everything on it; the window that opened it becomes its owner (the
// previous owner gets WM_DESTROYCLIPBOARD).
BOOL EmptyClipboard();
// Answers `data`. A null handle promises the data: GetClipboardData then
// sends WM_RENDERFORMAT to the owner.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` in the order they were put there; 0 starts.
UINT EnumClipboardFormats(UINT format);
// Formats from 0xC000, shared with registered window messages.
UINT RegisterClipboardFormatA(LPCSTR name);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

} // namespace win
