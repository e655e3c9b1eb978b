// Calls on files and directories by name: delete, move, copy, directories,
// attributes, and the old OpenFile.
#include "kernel/beneath.h"
#include "kernel/file_handles.h"
#include "kernel/file_system.h"
#include "layer/codepage.h"
#include "win/files.h"
#include "win/kernel_object.h"
#include "win/last_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Answers false so that a BOOL function can set the last error and leave in one return statement.
// Functions that report failure with another value, such as GetFileAttributesA and OpenFile, set
// the error themselves.
bool fail(DWORD code) {
    SetLastError(code);
    return false;
}

// Refuses the deletion or move of a file that a handle holds without
// FILE_SHARE_DELETE.
bool held_open(const struct stat& st) {
    // Matching goes by device and inode, so a handle opened through another spelling or a hard
    // link of the same file counts too.
    return fs::delete_blocked_by_open(st.st_dev, st.st_ino);
}

// Copies from the current offset of `in` to its end. On false, errno is that of the failed read or
// write, which CopyFileA turns into its error code, so nothing may run in between that changes
// errno.
bool copy_bytes(int in, int out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // One write may take only part of the buffer. With n = 65536 and a first write of 40000,
        // the next pass sends the remaining 25536 bytes from buf + 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

} // namespace

BOOL DeleteFileA(LPCSTR name) {
    // A null name becomes an empty view here, because building a string_view from a null pointer
    // is undefined.
    auto r = fs::resolve_or_fail(name ? name : std::string_view(), true);
    if (!r) return FALSE;
    auto entry = fs::parent_of(*r);
    if (!entry) return fail(error_from_errno(errno));
    auto st = fs::stat_resolved(*r);
    // unlink asks for write permission on the directory, not on the file, so Linux would delete a
    // read-only file. The Windows refusal has to be made here, before the unlink.
    if (!st || S_ISDIR(st->st_mode) || fs::is_read_only(*st)) return fail(ERROR_ACCESS_DENIED);
    if (held_open(*st)) return fail(ERROR_SHARING_VIOLATION);
    if (::unlinkat(entry->dir.get(), entry->name.c_str(), 0) != 0)
        return fail(error_from_errno(errno));
    fs::forget_attributes(*entry);
    return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    if (!from || !to) return fail(ERROR_INVALID_PARAMETER);
    auto src = fs::resolve_or_fail(from, true);
    if (!src) return FALSE;
    auto dst = fs::resolve_or_fail(to, false);
    if (!dst) return FALSE;
    if (src->is_root || dst->is_root) return fail(ERROR_ACCESS_DENIED);
    // A name that differs only by case is the same file being renamed.
    auto st = fs::stat_resolved(*src);
    // The target is compared by inode as well as by path. Renaming readme.txt to README.TXT finds
    // an existing target, but it is the source itself, so the ERROR_ALREADY_EXISTS below does not
    // apply.
    auto dst_st = dst->exists ? fs::stat_resolved(*dst) : std::nullopt;
    bool same = src->linux == dst->linux ||
                (st && dst_st && st->st_ino == dst_st->st_ino && st->st_dev == dst_st->st_dev);
    if (dst->exists && !same) return fail(ERROR_ALREADY_EXISTS);
    if (!dst->parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    if (st && held_open(*st)) return fail(ERROR_SHARING_VIOLATION);
    auto from_entry = fs::parent_of(*src);
    auto to_entry = fs::parent_of(*dst);
    if (!from_entry || !to_entry) return fail(error_from_errno(errno));
    // The directory entry is named in UTF-8 while dst->name is Windows-1252, hence the conversion.
    if (same) to_entry->name = cp1252_to_utf8(dst->name); // keep the new spelling
    if (::renameat(from_entry->dir.get(), from_entry->name.c_str(), to_entry->dir.get(),
                   to_entry->name.c_str()) == 0) {
        fs::move_attributes(*from_entry, *to_entry);
        return TRUE;
    }
    // errno still belongs to renameat at this point. Every failure but EXDEV ends the call; EXDEV
    // goes on to the copy, which handles a single file and so refuses directories.
    if (errno != EXDEV) return fail(error_from_errno(errno));
    // Another file system: copy, then delete.
    if (!st || S_ISDIR(st->st_mode)) return fail(ERROR_NOT_SAME_DEVICE);
    // TRUE makes the copy fail if the target has appeared since it was resolved. The source is
    // unlinked only after the copy has succeeded, so a failed copy leaves it in place.
    if (!CopyFileA(from, to, TRUE)) return FALSE;
    ::unlinkat(from_entry->dir.get(), from_entry->name.c_str(), 0);
    fs::forget_attributes(*from_entry);
    return TRUE;
}

// Replaces an existing file in one rename. Without MOVEFILE_REPLACE_EXISTING, or when the target
// does not exist, MoveFileA does the work, including its copy across file systems. A replacement
// across file systems is refused with ERROR_NOT_SAME_DEVICE.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileA(from, to);
    if (!from || !to) return fail(ERROR_INVALID_PARAMETER);
    auto src = fs::resolve_or_fail(from, true);
    if (!src) return FALSE;
    auto dst = fs::resolve_or_fail(to, false);
    if (!dst) return FALSE;
    if (!dst->exists) return MoveFileA(from, to);
    auto st = fs::stat_resolved(*src);
    auto dst_st = fs::stat_resolved(*dst);
    if (!st || !dst_st) return fail(ERROR_FILE_NOT_FOUND);
    if (src->is_root || dst->is_root || S_ISDIR(st->st_mode) || S_ISDIR(dst_st->st_mode) ||
        fs::is_read_only(*dst_st))
        return fail(ERROR_ACCESS_DENIED);
    // Both files matter: the source loses its name and the target is deleted by the rename, so a
    // handle that denies deletion on either one blocks the call.
    if (held_open(*st) || held_open(*dst_st)) return fail(ERROR_SHARING_VIOLATION);
    auto from_entry = fs::parent_of(*src);
    auto to_entry = fs::parent_of(*dst);
    if (!from_entry || !to_entry) return fail(error_from_errno(errno));
    if (::renameat(from_entry->dir.get(), from_entry->name.c_str(), to_entry->dir.get(),
                   to_entry->name.c_str()) != 0)
        return fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : error_from_errno(errno));
    // The replaced file's bits are dropped before the source's bits move to that name. In the
    // reverse order the bits just moved would be erased.
    fs::forget_attributes(*to_entry);
    fs::move_attributes(*from_entry, *to_entry);
    return TRUE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
    if (!from || !to) return fail(ERROR_INVALID_PARAMETER);
    HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    DWORD attrs = GetFileAttributesA(from);
    // An unusable target path is not reported here. It skips the checks below, and the CreateFileA
    // for the target then sets the error.
    auto dst = fs::resolve(to);
    if (!dst.error && dst.exists) {
        auto st = fs::stat_resolved(dst);
        if (fail_if_exists) {
            CloseHandle(in);
            return fail(ERROR_FILE_EXISTS);
        }
        if (st && fs::is_read_only(*st)) {
            CloseHandle(in);
            return fail(ERROR_ACCESS_DENIED);
        }
    }
    HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    if (out == INVALID_HANDLE_VALUE) {
        // Saved first because closing the source may change the last error.
        DWORD e = GetLastError();
        CloseHandle(in);
        return fail(e);
    }
    FILETIME write{};
    GetFileTime(in, nullptr, nullptr, &write);
    ::lseek(fs::open_file(out)->fd, 0, SEEK_SET);
    bool ok = copy_bytes(fs::open_file(in)->fd, fs::open_file(out)->fd);
    // errno is read before the time and close calls can overwrite it. If it maps to 0,
    // ERROR_WRITE_FAULT is reported below, so a failed copy never ends with a success code.
    DWORD e = ok ? 0 : error_from_errno(errno);
    // The source's write time is set after the last byte, since each write would move it to the
    // present again.
    if (ok) SetFileTime(out, nullptr, nullptr, &write);
    CloseHandle(out);
    CloseHandle(in);
    if (!ok) return fail(e ? e : ERROR_WRITE_FAULT);
    // Attributes come last, so a read-only source makes the copy read-only only once its content
    // is written. The archive bit is added whatever the source had: 0x01 becomes 0x21.
    if (attrs != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(to, (attrs & ~FILE_ATTRIBUTE_DIRECTORY) | FILE_ATTRIBUTE_ARCHIVE);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    auto r = fs::resolve_or_fail(path ? path : std::string_view(), false);
    if (!r) return FALSE;
    if (r->exists) return fail(ERROR_ALREADY_EXISTS);
    if (!r->parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    auto entry = fs::parent_of(*r);
    if (!entry) return fail(error_from_errno(errno));
    // The process umask trims the 0777. EEXIST here means the name appeared after it was resolved,
    // and gets the same error as the earlier check.
    if (::mkdirat(entry->dir.get(), entry->name.c_str(), 0777) != 0)
        return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : error_from_errno(errno));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    auto r = fs::resolve_or_fail(path ? path : std::string_view(), true);
    if (!r) return FALSE;
    if (r->is_root) return fail(ERROR_ACCESS_DENIED);
    auto entry = fs::parent_of(*r);
    if (!entry) return fail(error_from_errno(errno));
    auto st = fs::stat_resolved(*r);
    if (!st || !S_ISDIR(st->st_mode)) return fail(ERROR_DIRECTORY);
    // The attribute store of the directory goes with it.
    fs::Descriptor dir(fs::open_resolved(*r, O_RDONLY | O_DIRECTORY));
    // rmdir refuses a directory that still holds the store file, so the store must go first. The
    // listing leaves the store out, so an empty listing can still mean that it is there.
    if (dir && fs::list_directory(dir.get()).empty())
        ::unlinkat(dir.get(), fs::attribute_store_name, 0);
    if (::unlinkat(entry->dir.get(), entry->name.c_str(), AT_REMOVEDIR) != 0)
        return fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                          : error_from_errno(errno));
    fs::forget_attributes(*entry);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
    auto r = fs::resolve_or_fail(name ? name : std::string_view(), true);
    if (!r) return INVALID_FILE_ATTRIBUTES;
    // Looked at through a descriptor opened beneath the drive, whatever
    // links changed since the path was resolved.
    fs::Descriptor fd(fs::open_resolved(*r, O_PATH));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return fs::attributes_of(fd.get(), st, r->linux);
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
    auto r = fs::resolve_or_fail(name ? name : std::string_view(), true);
    if (!r) return FALSE;
    fs::Descriptor fd(fs::open_resolved(*r, O_PATH));
    if (!fd) return fail(error_from_errno(errno));
    struct stat now;
    if (::fstat(fd.get(), &now) != 0) return fail(ERROR_FILE_NOT_FOUND);
    auto st = &now;
    // Read-only lives in the permission bits. Setting it turns 0644 into 0444; clearing it gives
    // back only the owner's write bit, so 0664 made read-only and then writable ends as 0644.
    mode_t mode = st->st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (fs::is_read_only(*st))
        mode |= S_IWUSR;
    // The file the descriptor holds, whatever its name leads to by now.
    std::string held = "/proc/self/fd/" + std::to_string(fd.get());
    // fchmod does not accept an O_PATH descriptor, so the change goes through its /proc link. An
    // unchanged mode skips chmod, which would fail for a file of another owner.
    if (mode != (st->st_mode & 07777) && ::chmod(held.c_str(), mode) != 0)
        return fail(error_from_errno(errno));
    // Only these three bits are stored. Read-only is already in the mode, and others such as
    // directory or normal are dropped without an error.
    DWORD kept =
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (!fs::store_attributes(*r, kept)) return fail(ERROR_ACCESS_DENIED);
    return TRUE;
}

HFILE OpenFile(LPCSTR name, OFSTRUCT* info, UINT style) {
    if (info) {
        std::memset(info, 0, sizeof *info);
        info->cBytes = sizeof *info;
    }
    // Copies the last error into nErrCode on failure, so the error must be set before this runs.
    // The comma expressions passed to it below do that, as arguments are evaluated before the
    // call.
    auto finish = [&](HFILE result) {
        if (info) info->nErrCode = result == HFILE_ERROR ? WORD(GetLastError()) : 0;
        return result;
    };
    if (!name) return finish((SetLastError(ERROR_INVALID_PARAMETER), HFILE_ERROR));
    auto r = fs::resolve(name);
    if (info && !r.error) {
        // The copy stops one byte short of the array, and the memset above left that byte zero, so
        // a long path is cut but still terminated.
        std::strncpy(info->szPathName, r.windows.c_str(), sizeof info->szPathName - 1);
        info->fFixedDisk = 1;
    }
    if (style & OF_DELETE) return finish(DeleteFileA(name) ? 1 : HFILE_ERROR);
    if (style & OF_EXIST) {
        // A probe: true for any existing name, a directory or a drive root too.
        if (r.error || !r.exists) return finish((SetLastError(fs::missing_error(r)), HFILE_ERROR));
        return finish(1);
    }
    // The low two bits choose the access and bits 0x70 the sharing. For example, 0x12 is
    // OF_READWRITE with OF_SHARE_EXCLUSIVE: read and write access, and a share of 0.
    DWORD access = (style & 3) == OF_WRITE       ? GENERIC_WRITE
                   : (style & 3) == OF_READWRITE ? GENERIC_READ | GENERIC_WRITE
                                                 : GENERIC_READ;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE:
        share = 0;
        break;
    case OF_SHARE_DENY_WRITE:
        share = FILE_SHARE_READ;
        break;
    case OF_SHARE_DENY_READ:
        share = FILE_SHARE_WRITE;
        break;
    default:
        break;
    }
    HANDLE h = CreateFileA(name, access, share, nullptr,
                           (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING, 0, 0);
    return finish(h == INVALID_HANDLE_VALUE ? HFILE_ERROR : HFILE(h));
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
    DWORD n = 0;
    // The count returned may be less than asked for, and 0 at the end of the file is a success.
    // Only HFILE_ERROR, as an unsigned value, means failure.
    return ReadFile(HANDLE(file), buffer, count, &n, nullptr) ? n : UINT(HFILE_ERROR);
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT count) {
    DWORD n = 0;
    return WriteFile(HANDLE(file), buffer, count, &n, nullptr) ? n : UINT(HFILE_ERROR);
}

LONG _llseek(HFILE file, LONG offset, INT origin) {
    DWORD pos = SetFilePointer(HANDLE(file), offset, nullptr, DWORD(origin));
    // INVALID_SET_FILE_POINTER is also a possible low half of a real position, so the last error
    // decides whether the seek failed.
    return pos == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS ? HFILE_ERROR
                                                                              : LONG(pos);
}

HFILE _lclose(HFILE file) {
    return CloseHandle(HANDLE(file)) ? 0 : HFILE_ERROR;
}

} // namespace win
