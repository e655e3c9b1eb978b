// The state of an open or save file dialog while it runs, shared by the
// files of the dialog: the request, the windows, the folder shown and its
// listing, and how the dialog ended.
#pragma once

#include "win/commdlg.h"
#include "win/window.h"

#include <string>
#include <vector>

namespace win::user {

struct FileDialog {
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    // The hook is the procedure of the dialog's child (explorer style), or
    // of the dialog itself (the older style, without OFN_EXPLORER).
    bool child_hook = false;
    bool own_hook = false;
    std::string title;
    std::vector<std::pair<std::string, std::string>> types; // description, patterns
    int type = 0;                                           // 0-based
    std::string typed_patterns; // patterns typed in the name box, in place of the type's
    std::string folder;         // "C:\DIR", "C:\" at a root, "\\SERVER\SHARE\DIR"
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries; // the list's items: folders first, then files
    SIZE child_size{};          // of the child from the template, in pixels

    HWND hwnd = 0, child = 0, view = 0, list = 0, edit = 0, types_combo = 0, look_in = 0, up = 0, ok = 0,
         cancel = 0, read_only = 0;
    WNDPROC dialog_proc = nullptr, child_proc = nullptr;

    bool ended = false;
    BOOL result = FALSE;
    DWORD error = 0;
};

// The dialog a window belongs to (the dialog, its child or a control), or
// nullptr.
FileDialog* file_dialog_of(HWND hwnd);

// Builds the dialog's window and controls; false when it cannot.
bool create_file_dialog_window(FileDialog& d, HWND owner);
// Shows the folder: its listing and the "Look in" list; the hook is told
// when `notify`.
void show_folder(FileDialog& d, const std::string& folder, bool notify = true);
// The Windows path a typed name stands for in the folder shown; empty when
// it cannot be made full.
std::string resolve_name(const FileDialog& d, const std::string& typed);
// GetFullPathNameA's answer, empty when it fails; whether a path is a folder.
std::string full_windows_path(const std::string& path);
bool is_folder(const std::string& path);
// Sends an explorer-style notification to the hook; answers its
// DWL_MSGRESULT when it handled it, else 0.
LRESULT notify_hook(FileDialog& d, UINT code);

// OK pressed (or Enter, or a file double-clicked): goes into a folder, takes
// typed patterns, checks the name as the flags ask, or ends the dialog with
// its answer.
void file_dialog_ok(FileDialog& d);
void end_file_dialog(FileDialog& d, BOOL result, DWORD error);

} // namespace win::user
