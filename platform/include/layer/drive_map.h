// Windows paths over the Linux file system: drive letters and UNC shares
// mapped to directories, backslash and slash separators, per-drive current
// directories, names matched without case.
//
// Every Windows path resolves inside the directory of its drive or share:
// ".." at a root stays at that root, and a symbolic link that leads out of
// the mapped directory is refused, so that no path reaches the rest of the
// Linux file system. Names are Windows-1252; Linux names are UTF-8.
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>

namespace win {

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The directory that holds the layer's own data: $QX_DATA_DIR, else
// $XDG_DATA_HOME/quilex, else ~/.local/share/quilex.
std::string data_directory();
// Puts the data directory elsewhere (tests use a temporary directory) and
// resets everything derived from it: the drive map (C: maps to DIR/c, made on
// demand; P: to the directory of the running program), the current
// directories (C:\), the Windows directory (C:\WINDOWS) and the registry
// store (DIR/registry.qxr). An empty text goes back to the default place.
void set_data_directory(const std::string& linux_dir);

// Maps a drive letter (either case) to a Linux directory, which must exist
// unless it is the default C:. The drive's current directory becomes its
// root. Answers false for a letter outside A-Z or an empty directory.
bool map_drive(char letter, const std::string& linux_dir, UINT type = DRIVE_FIXED);
void unmap_drive(char letter);
// The Linux directory of a drive; empty when the letter is not mapped.
std::string drive_directory(char letter);
// The type given to a mapped drive; DRIVE_NO_ROOT_DIR when it is not mapped.
UINT drive_type(char letter);
// The volume label that GetVolumeInformationA gives for a drive (empty by
// default).
void set_volume_label(char letter, const std::string& label);
std::string volume_label(char letter);

// Maps the share \\SERVER\SHARE (names without case) to a Linux directory.
bool map_unc(std::string_view server, std::string_view share, const std::string& linux_dir);
void unmap_unc(std::string_view server, std::string_view share);

// The Windows form ("C:\DIR\FILE") of a Linux path, through the drive map
// (the drive whose directory holds it most closely), its names converted to
// Windows-1252; empty when the path lies on no mapped drive or share, or when
// a name has no Windows form (bytes that are not UTF-8, a character that
// Windows-1252 lacks, a backslash or another byte no Windows name holds).
std::string windows_path_of(const std::string& linux_path);
// The Linux path of a Windows path (relative ones against the current
// directory of their drive), each existing component spelt as it is on disk;
// empty when it lies on no mapped drive or share or is not a valid name.
std::string linux_path_of(std::string_view windows_path);

// The absolute form of a Windows path: separators made "\", "." and ".."
// applied (never above the root), relative paths joined to the current
// directory of their drive. Nothing is looked up on disk. Empty when the
// path has no valid root (an empty text, "\\server" without a share).
std::string full_windows_path(std::string_view path);

// The current drive letter (upper case) and the current directory of a drive
// ("C:\DIR"); 0 for the current drive.
char current_drive();
std::string current_directory_of(char letter);
// Makes a drive current without changing its directory; false when it is
// not mapped.
bool select_drive(char letter);

} // namespace win
