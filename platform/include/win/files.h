// Files with Windows semantics over POSIX: handles, share modes and sharing
// violations kept inside the process, byte-range locks owned by handles, DOS
// attributes, searches, directories, volumes, temporary files and the
// Windows directory. Every name goes through the drive map (layer/drive_map.h).
#pragma once

#include "win/module.h"
#include "win/system.h"
#include "win/types.h"

#include <string>
#include <string_view>

namespace win {

// Access, sharing and creation.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD FILE_SHARE_DELETE = 4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes and flags.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;

// SetFilePointer.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Volumes.
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x01;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x02;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x04;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

// OpenFile, the old call that opens, probes or deletes by name.
using HFILE = INT;
constexpr HFILE HFILE_ERROR = -1;
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_EXIST = 0x4000;
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[128];
};

// Handles. A file handle is never 0; CloseHandle (win/kernel_object.h)
// closes it, releasing its locks and its place in the share table.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE template_file);
// Short counts at the end of the file; a range locked by another handle
// fails with ERROR_LOCK_VIOLATION. `overlapped` must be null.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read, LPVOID overlapped);
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, LPVOID overlapped);
DWORD SetFilePointer(HANDLE h, LONG distance, LPLONG distance_high, DWORD method);
BOOL SetEndOfFile(HANDLE h);
BOOL FlushFileBuffers(HANDLE h);
DWORD GetFileSize(HANDLE h, LPDWORD size_high);
BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* access, FILETIME* write);
BOOL SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* access, const FILETIME* write);
// Locks belong to the handle: another handle of this process, or another
// process, conflicts with them; closing the handle releases them.
BOOL LockFile(HANDLE h, DWORD offset_low, DWORD offset_high, DWORD length_low, DWORD length_high);
BOOL UnlockFile(HANDLE h, DWORD offset_low, DWORD offset_high, DWORD length_low, DWORD length_high);
// True for a live file handle of this layer.
bool is_file_handle(HANDLE h);
HFILE OpenFile(LPCSTR name, OFSTRUCT* info, UINT style);
// The old calls on an HFILE (a file handle as an integer). Counts of -1
// (HFILE_ERROR as UINT) report failure.
UINT _lread(HFILE file, LPVOID buffer, UINT count);
UINT _lwrite(HFILE file, LPCSTR buffer, UINT count);
LONG _llseek(HFILE file, LONG offset, INT origin);
HFILE _lclose(HFILE file);

// Names.
BOOL DeleteFileA(LPCSTR name);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
// With MOVEFILE_REPLACE_EXISTING an existing file `to` is replaced in one
// step (never a directory, a read-only file or one a handle holds without
// FILE_SHARE_DELETE); without it, as MoveFileA.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR name);
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);

// Searches. Names beginning with "." are listed as the file system holds
// them; "." and ".." come first in a directory that is not a root.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE h, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE h);
// Windows wildcard matching ("*.*" matches every name), without case.
bool match_wildcards(std::string_view pattern, std::string_view name);

// Paths and current directories. Sizes count the terminating zero; a buffer
// that is too small gives the size needed.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part);
DWORD GetShortPathNameA(LPCSTR long_path, LPSTR buffer, DWORD size);
DWORD GetLongPathNameA(LPCSTR short_path, LPSTR buffer, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

// Drives and volumes.
UINT GetDriveTypeA(LPCSTR root);
DWORD GetLogicalDrives();
BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
                           LPDWORD max_component, LPDWORD flags, LPSTR fs_name, DWORD fs_name_size);
BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters);
BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* total_free);
// SetErrorMode is in win/module.h, SetHandleCount in win/system.h.

// Network drives: this system has no network provider, so both answer
// ERROR_NO_NETWORK. The password is never kept.
DWORD WNetAddConnectionA(LPCSTR remote, LPCSTR password, LPCSTR local_name);
DWORD WNetCancelConnectionA(LPCSTR name, BOOL force);

// Temporary files and the Windows directory. GetTempPathA answers
// "C:\WINDOWS\TEMP\" (made on demand); GetTempFileNameA with unique 0
// creates its file exclusively, so that two callers never get one name.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
// Puts the Windows directory elsewhere (a Windows path on a mapped drive); it
// is made on demand, with a WIN.INI holding the [intl] defaults.
void set_windows_directory(std::string_view windows_path);

} // namespace win
