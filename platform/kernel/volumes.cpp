// Drives and volumes: types, labels, free space; network connections, which
// this system has no provider for.
#include "kernel/drive_map.h"
#include "kernel/file_system.h"
#include "layer/drive_map.h"
#include "win/files.h"
#include "win/last_error.h"

#include <cstring>
#include <sys/statvfs.h>

namespace win {

namespace {

// The drive or share that a root text ("C:\", "C:", "\\server\share\", or
// null for the current one) names; nullptr when none is mapped.
const fs_internal::Drive* drive_of_root(LPCSTR root, char* letter) {
    std::string r = root ? std::string(root) : current_directory_of(0);
    // A lone letter is completed to a root, so "C" is read as "C:\".
    if (r.size() == 1) r += ":\\";
    auto p = fs_internal::parse_full(r);
    if (!p) return nullptr;
    if (letter) *letter = p->letter;
    return fs_internal::root_drive(*p);
}

// A null buffer means the caller does not want the text and counts as success. Otherwise size must
// cover the terminator too: "NTFS" needs 5.
bool copy_out(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer) return true;
    if (size < text.size() + 1) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Free space comes from the host directory that the Windows path resolves to. A failed statvfs has
// its errno translated into the last error, so callers only return FALSE.
std::optional<struct statvfs> space_of(LPCSTR path) {
    std::string p = path ? std::string(path) : current_directory_of(0);
    auto r = fs::resolve_or_fail(p, true);
    if (!r) return std::nullopt;
    struct statvfs vfs;
    if (::statvfs(r->linux.c_str(), &vfs) != 0) {
        SetLastError(error_from_errno(errno));
        return std::nullopt;
    }
    return vfs;
}

} // namespace

UINT GetDriveTypeA(LPCSTR root) {
    auto* d = drive_of_root(root, nullptr);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

DWORD GetLogicalDrives() {
    DWORD bits = 0;
    for (int i = 0; i < 26; ++i)
        if (fs_internal::drive_map().drives[i]) bits |= DWORD(1) << i;
    return bits;
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size, LPDWORD serial,
                           LPDWORD max_component, LPDWORD flags, LPSTR fs_name,
                           DWORD fs_name_size) {
    char letter = 0;
    auto* d = drive_of_root(root, &letter);
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    fs::resolve(root ? root : current_directory_of(0).c_str()); // makes C: on demand
    // The label is copied first, so it may already be written when the file system name turns out
    // not to fit.
    if (!copy_out(d->label, volume_name, volume_name_size) ||
        !copy_out("NTFS", fs_name, fs_name_size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (serial) {
        // A stable number per mapped directory.
        DWORD h = 2166136261u;
        // An FNV-1a hash over the bytes of the directory's path: the same path gives the same
        // serial in every run, and a drive mapped elsewhere normally gets another.
        for (unsigned char c : d->dir)
            h = (h ^ c) * 16777619u;
        *serial = h;
    }
    if (max_component) *max_component = 255;
    if (flags) *flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters) {
    if (!drive_of_root(root, nullptr)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    auto vfs = space_of(root);
    if (!vfs) return FALSE;
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0.
    std::uint64_t unit = vfs->f_frsize ? vfs->f_frsize : vfs->f_bsize;
    // Sectors are presented as 512 bytes and the cluster is fitted to the host's unit: 4096 gives
    // 8 sectors. A unit below 512 still gives 1 sector, and the counts below are rescaled by unit
    // / cluster.
    DWORD bps = 512, spc = DWORD(std::max<std::uint64_t>(1, unit / 512));
    std::uint64_t cluster = std::uint64_t(bps) * spc;
    // Counts that do not fit in 32 bits stop at the maximum instead of wrapping to a small number.
    // With 4096-byte clusters that happens from 16 TiB up.
    auto cap = [](std::uint64_t v) { return DWORD(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); };
    if (sectors_per_cluster) *sectors_per_cluster = spc;
    if (bytes_per_sector) *bytes_per_sector = bps;
    if (free_clusters) *free_clusters = cap(std::uint64_t(vfs->f_bavail) * unit / cluster);
    if (total_clusters) *total_clusters = cap(std::uint64_t(vfs->f_blocks) * unit / cluster);
    return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* total_free) {
    auto vfs = space_of(directory);
    if (!vfs) return FALSE;
    std::uint64_t unit = vfs->f_frsize ? vfs->f_frsize : vfs->f_bsize;
    // f_bavail leaves out the blocks reserved for privileged users, while f_bfree below counts
    // them, so the caller's figure can be the smaller one. These are 64-bit byte counts and need
    // no cap.
    if (free_to_caller) free_to_caller->QuadPart = std::uint64_t(vfs->f_bavail) * unit;
    if (total) total->QuadPart = std::uint64_t(vfs->f_blocks) * unit;
    if (total_free) total_free->QuadPart = std::uint64_t(vfs->f_bfree) * unit;
    return TRUE;
}

DWORD WNetAddConnectionA(LPCSTR, LPCSTR, LPCSTR) {
    // The WNet functions hand back the error code as their result, so the last error is not set
    // here.
    return ERROR_NO_NETWORK;
}
DWORD WNetCancelConnectionA(LPCSTR, BOOL) {
    return ERROR_NO_NETWORK;
}

} // namespace win
