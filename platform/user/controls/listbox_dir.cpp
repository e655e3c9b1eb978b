// LB_DIR: the names a file pattern finds, added as LB_ADDSTRING adds them.
// Read-write files always come (only the kinds asked for with
// DDL_EXCLUSIVE); read-only, hidden and system files when their kinds are
// asked for; directories as "[name]" with DDL_DIRECTORY; drives as "[-x-]"
// with DDL_DRIVES.
#include "user/controls/listbox_data.h"

#include "win/files.h"

#include <string>

namespace win::user {

namespace {

bool listed(DWORD attributes, UINT asked) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return asked & DDL_DIRECTORY;
    constexpr DWORD special = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (asked & DDL_EXCLUSIVE)
        return attributes & asked & (special | FILE_ATTRIBUTE_ARCHIVE);
    return !(attributes & special & ~asked);
}

} // namespace

LRESULT add_directory(ListBox& lb, UINT asked, LPCSTR pattern) {
    if (!lb.has_strings())
        return LB_ERR;
    HWND self = lb.self;
    LRESULT last = LB_ERR;
    auto add = [&](const std::string& name) {
        ListBox* l = listbox_of(self);
        if (!l)
            return false;
        LRESULT r = add_item(*l, reinterpret_cast<LPARAM>(name.c_str()));
        if (r == LB_ERRSPACE) {
            last = LB_ERRSPACE;
            return false;
        }
        if (r >= 0)
            last = r;
        return true;
    };
    if (pattern && *pattern) {
        WIN32_FIND_DATAA found{};
        HANDLE h = FindFirstFileA(pattern, &found);
        if (h != INVALID_HANDLE_VALUE) {
            bool more = true;
            do {
                std::string name = found.cFileName;
                if (name != "." && listed(found.dwFileAttributes, asked))
                    more = add((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "[" + name + "]" : name);
            } while (more && FindNextFileA(h, &found));
            FindClose(h);
        }
    }
    if (asked & DDL_DRIVES) {
        DWORD drives = GetLogicalDrives();
        for (int d = 0; d < 26; ++d)
            if ((drives & (1u << d)) && !add(std::string("[-") + static_cast<char>('a' + d) + "-]"))
                break;
    }
    return last;
}

} // namespace win::user
