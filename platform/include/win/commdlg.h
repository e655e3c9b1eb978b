// The common file dialogs: GetOpenFileNameA and GetSaveFileNameA, their
// structure, flags, notifications, messages and errors.
#pragma once

#include "win/types.h"

namespace win {

// The header of a WM_NOTIFY notification.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// A hook is the dialog procedure of the dialog's own child (explorer
// style) or of the dialog itself; a non-zero answer means handled.
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance; // the module holding lpTemplateName
    LPCSTR lpstrFilter;  // pairs "description\0patterns\0", ended by a second NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based, in and out
    LPSTR lpstrFile;    // the initial name, then the answer
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // the name alone, out
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // where the name begins in lpstrFile
    WORD nFileExtension; // where the extension begins; 0 when the name ends with "."
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};

// What a hook gets with WM_NOTIFY.
struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN;
    LPSTR pszFile;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Notifications to an explorer-style hook (WM_NOTIFY, OFNOTIFYA).
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5; // a non-zero DWL_MSGRESULT keeps the dialog open
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

// Messages a hook sends to the dialog (the parent of its window):
// wParam the buffer size, lParam the buffer; the answer is the size the
// text needs with its NUL (a smaller buffer gets the text cut).
constexpr UINT CDM_GETSPEC = 0x0400 + 100;       // the typed name
constexpr UINT CDM_GETFILEPATH = 0x0400 + 101;   // the name with the folder
constexpr UINT CDM_GETFOLDERPATH = 0x0400 + 102; // the folder shown

// Dialog window data (the class's extra bytes).
constexpr int DWL_MSGRESULT = 0;

// Controls of the dialog.
constexpr int chx1 = 0x0410; // "Open as read-only"
constexpr int stc2 = 0x0441, stc3 = 0x0442, stc4 = 0x0443; // labels of cmb1, edt1, cmb2
constexpr int lst2 = 0x0461; // the view holding the list of folders and files
constexpr int cmb1 = 0x0470; // the file types
constexpr int cmb2 = 0x0471; // the folder and the drives ("Look in")
constexpr int edt1 = 0x0480; // the typed name
constexpr int ctl_up = 0xA001; // "Up": the parent folder

// CommDlgExtendedError: 0 after a cancel or a success.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003; // the first two bytes of lpstrFile hold the size needed

// The dialog as a modal window of the dialog class "#32770"; TRUE when the
// user chose a file, FALSE on cancel or error (CommDlgExtendedError).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();

} // namespace win
