// Internal services shared by the file calls of the kernel: path resolution
// through the drive map, directory listings with short names, and the store
// of DOS attributes.
#pragma once

#include "win/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace win::fs {

// A Windows path resolved to Linux.
struct Resolved {
    std::string windows;    // full Windows path, existing components spelt as on disk
    std::string linux;      // the Linux path
    std::string root_linux; // the directory of the drive or share
    std::string name;       // last component (Windows-1252), empty at a root
    bool is_root = false;
    bool exists = false;        // the whole path exists
    bool parent_exists = false; // every component but the last exists as a directory
    DWORD error = 0;            // no resolution at all: bad name, unmapped root, escaping link
};

// Resolves a Windows path. With `wildcards`, the last component may hold '*'
// and '?' (it is then not looked up).
Resolved resolve(std::string_view windows_path, bool wildcards = false);
// The error a call reports for a path that does not exist: the resolution's
// own error, else file not found when the parent exists, else path not found.
DWORD missing_error(const Resolved& r);
// Resolves and sets the last error when the path is unusable or (with
// `must_exist`) missing. Answers nullopt in that case.
std::optional<Resolved> resolve_or_fail(std::string_view windows_path, bool must_exist);

// lstat/stat wrappers answering nullopt on failure.
std::optional<struct stat> stat_of(const std::string& linux_path);

// One entry of a directory, named in Windows-1252.
struct DirEntry {
    std::string linux_name; // as on disk (UTF-8)
    std::string name;       // Windows-1252
    std::string short_name; // the generated 8.3 name; empty when `name` is one
};
// The entries of a directory in a stable order (names without case), leaving
// out "." and "..", names that Windows-1252 cannot spell and the attribute
// store. Empty when the directory cannot be read.
std::vector<DirEntry> list_directory(const std::string& linux_dir);
std::vector<DirEntry> list_directory(int dir_fd); // a directory held open (O_PATH will do)
// The same entries unsorted and without short names: `fn(linux_name, name)`.
void scan_directory(int dir_fd, const std::function<void(std::string, std::string)>& fn);
// True when a name is a valid 8.3 name (either case).
bool is_short_name(std::string_view name);
// Names compared as the file system does: without case, in Windows-1252.
bool same_name(std::string_view a, std::string_view b);
// Characters that a file name cannot hold.
bool is_invalid_name_char(unsigned char c);

// DOS attributes kept beside the file mode: hidden, system and archive live in
// an extended attribute, or in a per-directory store file where the file
// system refuses extended attributes.
constexpr const char* attribute_store_name = ".qx-dosattr";
// The stored bits (hidden 2, system 4, archive 32), or nullopt when none are
// stored. With `fd` (O_PATH will do) the extended attribute is read from the
// file it holds, whatever the name leads to by now.
std::optional<DWORD> stored_attributes(const std::string& linux_path, int fd = -1);
// Stores the bits of a resolved path (of the file `fd` holds, when given).
bool store_attributes(const Resolved& r, DWORD bits, int fd = -1);
// Forgets the stored bits of a directory entry that is deleted, or moves
// them along with it.
struct Entry;
void forget_attributes(const Entry& e);
void move_attributes(const Entry& from, const Entry& to);
// The Windows attribute word of the file `fd` holds (O_PATH will do; -1
// reads the stored bits by `linux_path`), `st` being its status.
DWORD attributes_of(int fd, const struct stat& st, const std::string& linux_path);
// Read-only is the absence of the owner's write permission.
inline bool is_read_only(const struct stat& st) {
    return (st.st_mode & S_IWUSR) == 0;
}

// File times: a Linux time as a FILETIME, and the creation (birth) time of
// a file where the file system records one, else its last write.
FILETIME filetime_of(const struct timespec& ts);
FILETIME creation_time(int fd, const std::string& linux_path, const struct stat& st);

// Whole-file reads and replacements for the layer's own text files
// (profiles, the registry store, the DOS-attribute store).
// `err`, when given, receives the errno value of a failure.
std::optional<std::string> read_whole_file(const std::string& linux_path, int* err = nullptr);
// Appends the whole content of an open file (read from its start) to `out`.
bool read_descriptor(int fd, std::string& out);

// What a change makes of a file: nothing, a new text, or no file at all.
struct FileChange {
    enum Kind { keep, write, remove } kind = keep;
    std::string text;
};
// Called with the file's text, or nullptr when it does not exist.
using FileUpdate = std::function<FileChange(const std::string* old)>;
// Reads the file `name` of a directory and replaces it with what `change`
// makes of its text. Writers of one file take turns; the new text goes to a
// temporary file of its own that then replaces the old one in one step, so a
// failure never leaves half a file. A file that cannot be read (no right to
// read it, no descriptor free, a link, a directory) or is read-only is left
// as it was. Answers 0 when the change landed, else the errno value.
int update_file(int dir_fd, const std::string& name, const FileUpdate& change);
// The same for a path outside the drives (the registry store), a link in
// last place followed.
int update_file(const std::string& linux_path, const FileUpdate& change);

// The Windows directory's Linux form, made on demand.
std::string windows_directory_linux();

} // namespace win::fs
