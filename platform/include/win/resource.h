// Resources of modules: string tables, binary resources, cursors and icons,
// version information. They are compiled into a module from a resource file
// kept in the repository (docs/resources.md; CMake qx_resources()).
#pragma once

#include "win/types.h"

#include <cstddef>

namespace win {

// A numbered type or name, usable wherever a resource text is expected
// (constant-initialised, unlike a pointer made from a number).
struct ResourceId {
    WORD id;
    operator LPCSTR() const { return MAKEINTRESOURCEA(id); }
};

// Resource types (numbered).
constexpr ResourceId RT_CURSOR{1};
constexpr ResourceId RT_BITMAP{2};
constexpr ResourceId RT_ICON{3};
constexpr ResourceId RT_MENU{4};
constexpr ResourceId RT_DIALOG{5};
constexpr ResourceId RT_STRING{6};
constexpr ResourceId RT_RCDATA{10};
constexpr ResourceId RT_GROUP_CURSOR{12};
constexpr ResourceId RT_GROUP_ICON{14};
constexpr ResourceId RT_VERSION{16};

// System cursors and icons (LoadCursorA / LoadIconA with module 0).
constexpr ResourceId IDC_ARROW{32512};
constexpr ResourceId IDC_IBEAM{32513};
constexpr ResourceId IDC_WAIT{32514};
constexpr ResourceId IDC_CROSS{32515};
constexpr ResourceId IDC_UPARROW{32516};
constexpr ResourceId IDC_SIZE{32640};
constexpr ResourceId IDC_ICON{32641};
constexpr ResourceId IDC_SIZENWSE{32642};
constexpr ResourceId IDC_SIZENESW{32643};
constexpr ResourceId IDC_SIZEWE{32644};
constexpr ResourceId IDC_SIZENS{32645};
constexpr ResourceId IDC_SIZEALL{32646};
constexpr ResourceId IDC_NO{32648};
constexpr ResourceId IDC_HAND{32649};
constexpr ResourceId IDC_APPSTARTING{32650};
constexpr ResourceId IDC_HELP{32651};
constexpr ResourceId IDI_APPLICATION{32512};
constexpr ResourceId IDI_HAND{32513};
constexpr ResourceId IDI_QUESTION{32514};
constexpr ResourceId IDI_EXCLAMATION{32515};
constexpr ResourceId IDI_ASTERISK{32516};
constexpr ResourceId IDI_WINLOGO{32517};

// Copies string `id` of the module (0 is the program) into `out`: at most
// size - 1 characters and a terminator. Answers the characters copied; 0
// when the id is absent (ERROR_RESOURCE_NAME_NOT_FOUND), empty or size is 0.
int LoadStringA(HINSTANCE module, UINT id, LPSTR out, int size);

// Types and names are numbers (MAKEINTRESOURCEA, or a text "#123") or texts
// matched without case.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes, read-only; null for a handle that is not a loaded
// resource.
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

// A module's cursor or icon by name (the resource file's "cursor" and "icon"
// entries), or with module 0 a system one (IDC_*, IDI_*). Loading the same
// one twice answers the same shared handle.
HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);
HICON LoadIconA(HINSTANCE module, LPCSTR name);
// A cursor of its own (DestroyCursor frees it) from a .cur file, or from the
// first frame of an animated .ani file (a RIFF "ACON" whose "fram" list
// holds .cur or .ico images); 0 when the file is missing or not one
// (ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER).
HCURSOR LoadCursorFromFileA(LPCSTR file);
// The same from the file's bytes.
HCURSOR cursor_from_file_bytes(const BYTE* file, DWORD size);
// Shared cursors and icons are never destroyed: TRUE for a live one.
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// What USER and GDI need of a cursor or icon handle.
struct CursorInfo {
    bool icon;
    WORD system_id;   // IDC_* / IDI_* value, 0 for a module's own
    const BYTE* file; // the .cur / .ico file's bytes (null for a system one)
    DWORD file_size;
    LONG width, height; // of the first image (32 x 32 for a system one)
    POINT hotspot;      // cursors: the first image's hot spot
};
// Null when the handle is not a cursor or icon.
const CursorInfo* cursor_info(HCURSOR cursor);

// Version information.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS, dwFileVersionLS;
    DWORD dwProductVersionMS, dwProductVersionLS;
    DWORD dwFileFlagsMask, dwFileFlags;
    DWORD dwFileOS, dwFileType, dwFileSubtype;
    DWORD dwFileDateMS, dwFileDateLS;
};
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_APP = 1;
constexpr DWORD VFT_DLL = 2;

// The file is a module name ("QX553IMG.DLL", found as LoadLibraryA would,
// without loading it) or a path in Windows form. Answers the size of its
// version block, 0 when it has none (ERROR_RESOURCE_TYPE_NOT_FOUND) or the file
// is not found (ERROR_FILE_NOT_FOUND). *handle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
// Copies at most `size` bytes of the block; a size below 64 is refused
// (ERROR_INVALID_PARAMETER).
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID out);
// Sub-blocks: "\" (a VS_FIXEDFILEINFO), "\VarFileInfo\Translation" (u16
// language and code page pairs), "\StringFileInfo\040C04E4\FileVersion" (a
// text; *length counts its terminator). Keys are matched without case.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* value, UINT* length);

// Compiled resource files register their blob with one of these (generated
// code; see docs/resources.md).
class ResourceRegistration {
public:
    ResourceRegistration(const unsigned char* blob, std::size_t size);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

private:
    const unsigned char* blob_;
};

} // namespace win
