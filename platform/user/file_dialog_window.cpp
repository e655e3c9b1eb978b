// The file dialog's window: a dialog of the class "#32770" holding the
// "Look in" list of drives and folders (cmb2) with an "Up" button, the view
// "SHELLDLL_DefView" (lst2) around the list "SysListView32" of the folders
// and files the current type's patterns find, the typed name (edt1), the
// file types (cmb1), "Open as read-only" (chx1) unless OFN_HIDEREADONLY, OK
// and Cancel; and, in the explorer style with a hook or a template, the
// hook's own child dialog below them. docs/input-scripts.md gives the layout.
#include "user/file_dialog.h"
#include "user/state.h"

#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "win/lstr.h"
#include "win/static.h"

#include <algorithm>
#include <cstring>

namespace win::user {

namespace {

// Client sizes in pixels. Without the read-only box the controls take 282 rows, with it 282 + 22 =
// 304, and the hook's child starts right below them.
constexpr int client_w = 430, controls_h = 282, read_only_h = 22;

// Names in the order and the sameness of lstrcmpiA.
bool less_without_case(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }
bool same_without_case(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// A drive's root already ends in a separator, so "C:\" and "A" give "C:\A", while "C:\DIR" and "A"
// give "C:\DIR\A".
std::string join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool is_unc(const std::string& path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

// "C:" or "\\SERVER\SHARE".
std::string root_of(const std::string& folder) {
    // Any path that is not UNC is taken to begin with a drive letter and a colon.
    if (!is_unc(folder))
        return folder.substr(0, 2);
    // The search starts at 2 to pass the two leading backslashes. In "\\SERVER\SHARE\DIR" it finds
    // the separator before SHARE, then the one before DIR, where the root is cut. When either is
    // absent, the whole path is the root.
    std::size_t share = folder.find('\\', 2);
    std::size_t end = share == std::string::npos ? std::string::npos : folder.find('\\', share + 1);
    return folder.substr(0, end);
}

// The folder and the folders above it, the root first.
std::vector<std::string> chain_of(const std::string& folder) {
    std::string root = root_of(folder);
    // A drive's root keeps its backslash, since "C:" alone means the current directory of that
    // drive. A share's root goes without one.
    std::vector<std::string> chain{is_unc(folder) ? root : root + "\\"};
    // For "C:\A\B" the scan starts at 3 and adds "C:\A", then "C:\A\B". A separator at the end
    // adds nothing, so "C:\A\" ends in "C:\A" too; show_folder uses this to bring a folder to its
    // usual form.
    for (std::size_t at = root.size() + 1; at < folder.size();) {
        std::size_t next = folder.find('\\', at);
        chain.push_back(folder.substr(0, next));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return chain;
}

// Typed patterns win over the current type until they are cleared, which choosing another type
// does. With no types at all, every name is found. Otherwise d.type must be a valid index into
// d.types.
std::string patterns_of(const FileDialog& d) {
    if (!d.typed_patterns.empty())
        return d.typed_patterns;
    return d.types.empty() ? "*.*" : d.types[static_cast<std::size_t>(d.type)].second;
}

// Calls `each` for every match that is neither hidden nor a system file. A search that cannot
// start makes no calls, so a folder that cannot be read looks the same as one without matches.
template <class Each>
void find_each(const std::string& folder, const std::string& pattern, Each each) {
    WIN32_FIND_DATAA found{};
    HANDLE h = FindFirstFileA(join(folder, pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            each(found);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// Folders first, then the files that the patterns find, each in name order.
void fill_list(FileDialog& d) {
    std::vector<std::string> folders, files;
    // Folders are searched for on their own with "*.*", so that a type such as "*.txt" does not
    // hide the way into them.
    find_each(d.folder, "*.*", [&](const WIN32_FIND_DATAA& f) {
        std::string name = f.cFileName;
        if ((f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
            folders.push_back(name);
    });
    std::string patterns = patterns_of(d);
    // Walks the parts between semicolons. "*.txt; *.doc" has 12 characters: the first part ends at
    // 5, the second runs from 6 to 12, and `at` becomes 13, which ends the loop.
    for (std::size_t at = 0; at <= patterns.size();) {
        std::size_t end = std::min(patterns.find(';', at), patterns.size());
        std::string pattern = patterns.substr(at, end - at);
        // For a part of spaces only, find_first_not_of gives npos and the erase empties it, so the
        // part is skipped below.
        pattern.erase(0, pattern.find_first_not_of(' '));
        while (!pattern.empty() && pattern.back() == ' ')
            pattern.pop_back();
        if (!pattern.empty())
            find_each(d.folder, pattern, [&](const WIN32_FIND_DATAA& f) {
                std::string name = f.cFileName;
                // Patterns may overlap: "*.txt;a*" finds A.TXT twice, but it is listed once.
                if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    std::none_of(files.begin(), files.end(), [&](const std::string& n) { return same_without_case(n, name); }))
                    files.push_back(name);
            });
        at = end + 1;
    }
    std::sort(folders.begin(), folders.end(), less_without_case);
    std::sort(files.begin(), files.end(), less_without_case);
    // The entries and the list's items are rebuilt together in the same order. selection_changed
    // and open_item use an item's index directly as an index into d.entries, so the two must not
    // get out of step.
    d.entries.clear();
    for (auto& n : folders)
        d.entries.push_back({n, true});
    for (auto& n : files)
        d.entries.push_back({n, false});
    SendMessageA(d.list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = d.entries[i].name.data();
        item.lParam = d.entries[i].folder ? 1 : 0;
        SendMessageA(d.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// The drives, with the folder's chain under its own drive.
void fill_look_in(FileDialog& d) {
    SendMessageA(d.look_in, CB_RESETCONTENT, 0, 0);
    std::vector<std::string> chain = chain_of(d.folder);
    // Stays -1 when the folder's drive is not among the logical drives; CB_SETCURSEL then clears
    // the selection.
    LRESULT current = -1;
    auto add = [&](const std::string& text) {
        return SendMessageA(d.look_in, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    };
    // One bit for each drive: bit 0 is A, bit 2 is C.
    DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(drives & (1u << i)))
            continue;
        std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
        LRESULT at = add(root);
        // The combo box is not sorted, so each string lands after the last. For "C:\A\B" with
        // drives C and D the items are "C:\", "C:\A", "C:\A\B", "D:\", and `current` ends at 2,
        // the folder shown. The items are full paths, which lets the cmb2 handler pass a chosen
        // one straight to show_folder.
        if (!is_unc(d.folder) && same_without_case(chain[0], root)) {
            current = at;
            for (std::size_t c = 1; c < chain.size(); ++c)
                current = add(chain[c]);
        }
    }
    // A UNC folder has no drive to stand under, so its chain follows all the drives.
    if (is_unc(d.folder))
        for (const std::string& c : chain)
            current = add(c);
    SendMessageA(d.look_in, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
}

// Text past 4095 characters is cut off.
std::string text_of(HWND hwnd) {
    char buffer[4096] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The typed name follows the files selected in the list; the hook is told.
void selection_changed(FileDialog& d) {
    // Selected folders are left out. When no file is selected the name box keeps what it held, but
    // the hook is still told.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        if (!d.entries[i].folder && SendMessageA(d.list, LB_GETSEL, i, 0) > 0)
            names.push_back(d.entries[i].name);
    if (names.size() == 1) {
        SetWindowTextA(d.edit, names[0].c_str());
    } else if (names.size() > 1) {
        // Several names are each quoted and parted by a space, as in "A.TXT" "B C.TXT", so that
        // spaces inside a name do not split it.
        std::string quoted;
        for (const std::string& n : names)
            quoted += (quoted.empty() ? "\"" : " \"") + n + "\"";
        SetWindowTextA(d.edit, quoted.c_str());
    }
    notify_hook(d, CDN_SELCHANGE);
}

// Acts on the item with the caret. A file goes through the name box and then file_dialog_ok, so a
// double click gets the same checks as the OK button.
void open_item(FileDialog& d) {
    int i = static_cast<int>(SendMessageA(d.list, LB_GETCARETINDEX, 0, 0));
    if (i < 0 || i >= static_cast<int>(d.entries.size()))
        return;
    // This reference points into d.entries, which show_folder refills; it must not be used after
    // that call.
    const FileDialog::Entry& e = d.entries[static_cast<std::size_t>(i)];
    if (e.folder) {
        show_folder(d, join(d.folder, e.name));
        return;
    }
    SetWindowTextA(d.edit, e.name.c_str());
    file_dialog_ok(d);
}

// The last of the chain is the folder itself and the one before it its parent. At a root the chain
// has one item and nothing happens.
void go_up(FileDialog& d) {
    std::vector<std::string> chain = chain_of(d.folder);
    if (chain.size() > 1)
        show_folder(d, chain[chain.size() - 2]);
}

// Answers the size the full text needs with its terminator, even when the buffer is null or too
// small. "C:\DIR" answers 7; with a size of 4 the buffer gets "C:\" and the terminator.
LRESULT give_text(const std::string& text, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    if (out && size) {
        std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }
    return static_cast<LRESULT>(text.size() + 1);
}

// file_dialog_of also answers for the controls, so the handle is compared to make sure the message
// is for the dialog, or the child, itself.
FileDialog* dialog_with(HWND hwnd, bool child) {
    FileDialog* d = file_dialog_of(hwnd);
    return d && (child ? d->child : d->hwnd) == hwnd ? d : nullptr;
}

LRESULT dialog_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    FileDialog* d = dialog_with(hwnd, false);
    if (!d)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    // In the older style the hook sees each message first, and a non-zero answer ends its handling
    // here, commands such as OK included.
    if (d->own_hook)
        if (UINT_PTR r = d->ofn->lpfnHook(hwnd, msg, wparam, lparam))
            return static_cast<LRESULT>(r);
    switch (msg) {
    case WM_COMMAND: {
        const WORD id = LOWORD(wparam), code = HIWORD(wparam);
        const HWND from = static_cast<HWND>(lparam);
        // The list is matched by its handle before any id is looked at, because its id, 1, is also
        // the value of IDOK.
        if (from && from == d->list) {
            if (code == LBN_SELCHANGE)
                selection_changed(*d);
            else if (code == LBN_DBLCLK)
                open_item(*d);
        } else if (id == IDOK && code == BN_CLICKED) {
            file_dialog_ok(*d);
        } else if (id == IDCANCEL && code == BN_CLICKED) {
            end_file_dialog(*d, FALSE, 0);
        } else if (id == ctl_up && code == BN_CLICKED) {
            go_up(*d);
        } else if (id == cmb1 && code == CBN_SELCHANGE) {
            // CB_GETCURSEL gives -1 when nothing is selected; the type then becomes 0. The typed
            // patterns must go before fill_list, which would otherwise still use them.
            d->type = std::max(0, static_cast<int>(SendMessageA(d->types_combo, CB_GETCURSEL, 0, 0)));
            d->typed_patterns.clear();
            fill_list(*d);
            notify_hook(*d, CDN_TYPECHANGE);
        } else if (id == cmb2 && code == CBN_SELCHANGE) {
            LRESULT i = SendMessageA(d->look_in, CB_GETCURSEL, 0, 0);
            // CB_GETLBTEXT takes no buffer size, so the length is asked first; MAX_PATH characters
            // and the terminator just fit.
            char text[MAX_PATH + 1] = {};
            if (i >= 0 && SendMessageA(d->look_in, CB_GETLBTEXTLEN, i, 0) <= MAX_PATH)
                SendMessageA(d->look_in, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            if (*text && is_folder(text))
                show_folder(*d, text);
            else
                fill_look_in(*d); // a drive that is not ready: the folder stays
        }
        return 0;
    }
    case WM_CLOSE: end_file_dialog(*d, FALSE, 0); return 0;
    case CDM_GETSPEC: return give_text(text_of(d->edit), wparam, lparam);
    case CDM_GETFOLDERPATH: return give_text(d->folder, wparam, lparam);
    case CDM_GETFILEPATH: {
        // An empty name gives the folder itself. A name that cannot be made full is answered
        // joined to the folder as typed.
        std::string typed = text_of(d->edit);
        std::string path = resolve_name(*d, typed);
        return give_text(path.empty() ? join(d->folder, typed) : path, wparam, lparam);
    }
    }
    return CallWindowProcA(d->dialog_proc, hwnd, msg, wparam, lparam);
}

// The explorer-style hook runs as the first handler of the child's messages, the WM_NOTIFY of
// notify_hook among them. With a template but no hook, everything goes to the procedure saved at
// creation.
LRESULT child_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    FileDialog* d = dialog_with(hwnd, true);
    if (!d)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    if (d->ofn->lpfnHook)
        if (UINT_PTR r = d->ofn->lpfnHook(hwnd, msg, wparam, lparam))
            return static_cast<LRESULT>(r);
    return CallWindowProcA(d->child_proc, hwnd, msg, wparam, lparam);
}

struct Box {
    int x, y, w, h;
};

// A parent of 0 means the dialog. The box is in pixels relative to the parent's client area, so
// the list's starts at 0, 0 inside the view.
HWND control(FileDialog& d, const char* cls, const char* text, DWORD style, Box b, int id, HWND parent = 0) {
    HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, b.x, b.y, b.w, b.h,
                             parent ? parent : d.hwnd, static_cast<HMENU>(id), 0,
                             nullptr);
    SendMessageA(h, WM_SETFONT, static_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return h;
}

} // namespace

// The list is a child of the view, not of the dialog, so without this step the dialog would not
// learn of selections and double clicks. The parameters pass unchanged, as dialog_proc needs the
// list's handle in lParam.
LRESULT file_view_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // The list's notifications go on to the dialog.
    if (msg == WM_COMMAND)
        if (HWND parent = GetParent(hwnd))
            return SendMessageA(parent, msg, wparam, lparam);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

std::string full_windows_path(const std::string& path) {
    char out[MAX_PATH + 1] = {};
    DWORD n = GetFullPathNameA(path.c_str(), sizeof out, out, nullptr);
    // GetFullPathNameA answers 0 on failure and the needed size when the buffer is too small; both
    // give an empty string.
    return n && n < sizeof out ? std::string(out) : std::string();
}

bool is_folder(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string resolve_name(const FileDialog& d, const std::string& typed) {
    if (typed.empty())
        return d.folder;
    std::string path;
    // UNC is tested before the single leading backslash, which it also has. In "C:\DIR", "A.TXT"
    // becomes "C:\DIR\A.TXT", "\A.TXT" becomes "C:\A.TXT", and "..\B" becomes "C:\B" once made
    // full.
    if (is_unc(typed) || (typed.size() >= 2 && typed[1] == ':'))
        path = typed; // full, or relative to a drive's own current directory
    else if (typed[0] == '\\')
        path = root_of(d.folder) + typed;
    else
        path = join(d.folder, typed);
    return full_windows_path(path);
}

void show_folder(FileDialog& d, const std::string& folder, bool notify) {
    d.folder = folder;
    std::vector<std::string> chain = chain_of(folder);
    d.folder = chain.back(); // without a separator at its end but at a drive's root
    // Both fills read d.folder, so it is set before them. The hook is told last, so that if it
    // asks for the folder path it gets the new one.
    fill_list(d);
    fill_look_in(d);
    if (notify)
        notify_hook(d, CDN_FOLDERCHANGE);
}

LRESULT notify_hook(FileDialog& d, UINT code) {
    if (!d.child_hook || !d.child || !d.ofn->lpfnHook)
        return 0;
    OFNOTIFYA n{{d.hwnd, 0, code}, d.ofn, nullptr};
    // Cleared first, so that an answer left from an earlier notification is not taken for this
    // one.
    SetWindowLongA(d.child, DWL_MSGRESULT, 0);
    if (!SendMessageA(d.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n)))
        return 0;
    return GetWindowLongA(d.child, DWL_MSGRESULT);
}

// The request, the types and the child's size must already be set in `d`. The dialog is created
// without WS_VISIBLE, so it is not shown here. On false, the handles of the windows made so far
// stay in `d`.
bool create_file_dialog_window(FileDialog& d, HWND owner) {
    State& s = state();
    const bool read_only = !(d.ofn->Flags & OFN_HIDEREADONLY);
    const int base_h = controls_h + (read_only ? read_only_h : 0);
    // The child widens the dialog only when it is wider than the controls, but its height is
    // always added. A child of 500 by 100 with the read-only box gives a client area of 500 by
    // 404.
    const int w = std::max(client_w, static_cast<int>(d.child_size.cx));
    const int h = base_h + (d.child_hook ? static_cast<int>(d.child_size.cy) : 0);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_MODALFRAME;
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    const int outer_w = r.right - r.left, outer_h = r.bottom - r.top;
    RECT area{0, 0, s.screen_cx, s.screen_cy};
    if (owner)
        GetWindowRect(owner, &area);
    // Centred over the owner, or the screen without one, then kept on the screen. With a screen
    // 640 wide, a dialog 436 wide and an owner at 500 that is 100 wide, 500 - 168 = 332 is brought
    // back to 204. The inner max keeps the upper bound from falling below 0 when the dialog is
    // larger than the screen.
    const int x = std::clamp<int>(area.left + (area.right - area.left - outer_w) / 2, 0, std::max(0, s.screen_cx - outer_w));
    const int y = std::clamp<int>(area.top + (area.bottom - area.top - outer_h) / 2, 0, std::max(0, s.screen_cy - outer_h));
    d.hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", d.title.c_str(), style, x, y, outer_w, outer_h, owner, 0,
                             0, nullptr);
    if (!d.hwnd)
        return false;
    // Put in place before the controls exist, so that it receives their notifications from the
    // start.
    d.dialog_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(d.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&dialog_proc)));

    control(d, "Static", "Look &in:", SS_LEFT, {8, 11, 60, 16}, stc4);
    d.look_in = control(d, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {72, 8, 260, 200}, cmb2);
    d.up = control(d, "Button", "Up", BS_PUSHBUTTON | WS_TABSTOP, {338, 7, 40, 23}, ctl_up);
    d.view = control(d, "SHELLDLL_DefView", "", WS_CLIPCHILDREN, {8, 38, 414, 170}, lst2);
    // Without OFN_ALLOWMULTISELECT the list allows one selected item, and the name box then never
    // gets quoted names from it.
    d.list = control(d, WC_LISTVIEWA, "",
                     WS_BORDER | WS_TABSTOP | ((d.ofn->Flags & OFN_ALLOWMULTISELECT) ? 0 : LVS_SINGLESEL),
                     {0, 0, 414, 170}, 1, d.view);
    control(d, "Static", "File &name:", SS_LEFT, {8, 222, 88, 16}, stc3);
    d.edit = control(d, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, {100, 218, 234, 22}, edt1);
    control(d, "Static", d.save ? "Save as &type:" : "Files of &type:", SS_LEFT, {8, 252, 88, 16}, stc2);
    d.types_combo = control(d, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {100, 248, 234, 200}, cmb1);
    for (const auto& t : d.types)
        SendMessageA(d.types_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.first.c_str()));
    // Setting the selection sends no CBN_SELCHANGE, so the list stays empty until a folder is
    // shown.
    SendMessageA(d.types_combo, CB_SETCURSEL, static_cast<WPARAM>(d.type), 0);
    d.ok = control(d, "Button", d.save ? "&Save" : "&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, {347, 218, 75, 23}, IDOK);
    d.cancel = control(d, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {347, 248, 75, 23}, IDCANCEL);
    if (read_only) {
        d.read_only = control(d, "Button", "Open as &read-only", BS_AUTOCHECKBOX | WS_TABSTOP, {100, 278, 200, 18}, chx1);
        if (d.ofn->Flags & OFN_READONLY)
            SendMessageA(d.read_only, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (d.child_hook) {
        // WS_EX_CONTROLPARENT lets the Tab key move into the child's own controls.
        d.child = CreateWindowExA(WS_EX_CONTROLPARENT, "#32770", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, base_h,
                                  static_cast<int>(d.child_size.cx), static_cast<int>(d.child_size.cy), d.hwnd, 0, d.ofn->hInstance, nullptr);
        if (!d.child)
            return false;
        d.child_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(d.child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&child_proc)));
    }
    return d.look_in && d.list && d.edit && d.types_combo && d.ok && d.cancel;
}

} // namespace win::user
