// GetOpenFileNameA and GetSaveFileNameA: the request checked, the dialog run
// as a modal window with its own loop (the owner disabled meanwhile), the
// typed name checked as the flags ask, and the answer written back as the
// caller's structure expects. Every path goes through the drive map, so the
// dialog shows and answers only what lies on the configured drives.
#include "user/file_dialog.h"
#include "user/state.h"

#include "win/button.h"
#include "win/combobox.h"
#include "win/edit.h"
#include "win/files.h"
#include "win/listbox.h"
#include "win/lstr.h"
#include "win/resource.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace user {

namespace {

DWORD last_error_code = 0;
std::vector<FileDialog*>& open_dialogs() {
    static std::vector<FileDialog*> open;
    return open;
}

std::size_t name_start(const std::string& path) {
    std::size_t slash = path.find_last_of("\\:");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Characters no file name holds ('*' and '?' are patterns, taken apart).
bool valid_name(const std::string& name) {
    for (unsigned char c : name)
        if (c < 32 || std::strchr("<>|\"", c))
            return false;
    return true;
}

// The filter's pairs, up to the double NUL.
std::vector<std::pair<std::string, std::string>> parse_filter(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!filter)
        return out;
    while (*filter) {
        std::string description = filter;
        filter += description.size() + 1;
        if (!*filter)
            break; // a description without its patterns
        std::string patterns = filter;
        filter += patterns.size() + 1;
        out.emplace_back(description, patterns);
    }
    return out;
}

// The folder the dialog opens on: the directory of the given name, else the
// initial directory, else the current directory.
std::string initial_folder(const OPENFILENAMEA& ofn, const std::string& given) {
    std::size_t cut = name_start(given);
    if (cut) {
        std::string dir = full_windows_path(given.substr(0, cut));
        if (!dir.empty() && is_folder(dir))
            return dir;
    }
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        std::string dir = full_windows_path(ofn.lpstrInitialDir);
        if (!dir.empty() && is_folder(dir))
            return dir;
    }
    char cur[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof cur, cur);
    return cur;
}

// The child dialog's size from the template: a dialog template's header
// (style, extended style, item count, x, y, cx, cy in dialog units).
DWORD read_template(FileDialog& d) {
    const OPENFILENAMEA& ofn = *d.ofn;
    if (!ofn.hInstance)
        return CDERR_NOHINSTANCE;
    if (!ofn.lpTemplateName)
        return CDERR_NOTEMPLATE;
    HRSRC found = FindResourceA(reinterpret_cast<HMODULE>(ofn.hInstance), ofn.lpTemplateName, RT_DIALOG);
    if (!found)
        return CDERR_FINDRESFAILURE;
    HGLOBAL loaded = LoadResource(reinterpret_cast<HMODULE>(ofn.hInstance), found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    if (!bytes || SizeofResource(reinterpret_cast<HMODULE>(ofn.hInstance), found) < 18)
        return CDERR_LOADRESFAILURE;
    auto i16 = [&](int at) { return static_cast<int>(static_cast<SHORT>(bytes[at] | (bytes[at + 1] << 8))); };
    // Dialog units of the dialog font: a quarter of its average width, an
    // eighth of its height.
    d.child_size.cx = std::max(0, i16(14)) * 6 / 4;
    d.child_size.cy = std::max(0, i16(16)) * 13 / 8;
    return 0;
}

DWORD check_request(FileDialog& d) {
    const OPENFILENAMEA* ofn = d.ofn;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA))
        return CDERR_STRUCTSIZE;
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
        return CDERR_INITIALIZATION;
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))
        return CDERR_DIALOGFAILURE;
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook)
        return CDERR_NOHOOK;
    if (ofn->Flags & OFN_ENABLETEMPLATE)
        if (DWORD e = read_template(d))
            return e;
    std::string given(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (!valid_name(given))
        return FNERR_INVALIDFILENAME;
    return 0;
}

// Whether a key message is the dialog's own: Enter, Escape and Tab on the
// dialog or its controls, unless a combo box is dropped down.
bool dialog_key(FileDialog& d, const MSG& m) {
    if (m.message != WM_KEYDOWN || (m.hwnd != d.hwnd && !IsChild(d.hwnd, m.hwnd)))
        return false;
    for (HWND combo : {d.look_in, d.types_combo})
        if (combo && SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0))
            return false;
    switch (m.wParam) {
    case VK_RETURN: SendMessageA(d.hwnd, WM_COMMAND, IDOK, 0); return true;
    case VK_ESCAPE: SendMessageA(d.hwnd, WM_COMMAND, IDCANCEL, 0); return true;
    case VK_TAB: {
        std::vector<HWND> stops;
        for (HWND h : {d.look_in, d.up, d.list, d.edit, d.types_combo, d.read_only, d.ok, d.cancel})
            if (h && IsWindowVisible(h) && IsWindowEnabled(h))
                stops.push_back(h);
        if (stops.empty())
            return true;
        HWND focus = GetFocus();
        auto at = std::find_if(stops.begin(), stops.end(), [&](HWND h) { return h == focus || IsChild(h, focus); });
        std::size_t i = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
        bool back = GetKeyState(VK_SHIFT) < 0;
        std::size_t next = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
        SetFocus(stops[next]);
        if (stops[next] == d.edit)
            SendMessageA(d.edit, EM_SETSEL, 0, -1);
        return true;
    }
    }
    return false;
}

void run_loop(FileDialog& d) {
    while (!d.ended) {
        MSG m;
        if (!GetMessageA(&m, 0, 0, 0)) {
            // A quit cancels the dialog and goes on to the loop outside.
            PostQuitMessage(static_cast<int>(m.wParam));
            end_file_dialog(d, FALSE, 0);
            break;
        }
        if (m.message == WM_NULL && m.hwnd == d.hwnd)
            continue;
        if (dialog_key(d, m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
        if (!IsWindow(d.hwnd))
            end_file_dialog(d, FALSE, 0);
    }
}

BOOL run(OPENFILENAMEA* ofn, bool save) {
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    last_error_code = check_request(d);
    if (last_error_code)
        return FALSE;
    d.own_hook = (ofn->Flags & OFN_ENABLEHOOK) && !(ofn->Flags & OFN_EXPLORER);
    d.child_hook = (ofn->Flags & OFN_EXPLORER) && (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));
    d.title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open";
    d.types = parse_filter(ofn->lpstrFilter);
    d.type = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d.types.size() ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    std::string given(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    d.folder = initial_folder(*ofn, given);
    std::string name = given.substr(name_start(given));
    if (name.find_first_of("*?") != std::string::npos) {
        d.typed_patterns = name; // a pattern given as the name lists what it finds
        name.clear();
    }

    State& s = state();
    HWND owner_top = ofn->hwndOwner ? GetAncestor(ofn->hwndOwner, GA_ROOT) : 0;
    bool disabled = owner_top && IsWindowEnabled(owner_top);
    if (disabled)
        EnableWindow(owner_top, FALSE);
    auto& open = open_dialogs();
    open.push_back(&d);
    struct Cleanup {
        FileDialog& d;
        HWND owner;
        bool disabled;
        std::size_t depth;
        ~Cleanup() {
            State& s = state();
            if (s.modal_waits.size() >= depth && depth)
                s.modal_waits.resize(depth - 1);
            // The owner comes back before the dialog goes, so that it gets
            // the activation again.
            if (disabled && IsWindow(owner))
                EnableWindow(owner, TRUE);
            if (d.hwnd && IsWindow(d.hwnd))
                DestroyWindow(d.hwnd);
            std::erase(open_dialogs(), &d);
            std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == d.hwnd && m.message == WM_NULL; });
        }
    } cleanup{d, owner_top, disabled, 0};

    if (!create_file_dialog_window(d, owner_top)) {
        last_error_code = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    SetWindowTextA(d.edit, name.c_str());
    show_folder(d, d.folder, false);
    if (d.child_hook)
        SendMessageA(d.child, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
    else if (d.own_hook)
        SendMessageA(d.hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
    if (d.child_hook) {
        notify_hook(d, CDN_INITDONE);
        notify_hook(d, CDN_FOLDERCHANGE);
    }
    ShowWindow(d.hwnd, SW_SHOW);
    SetFocus(d.edit);
    SendMessageA(d.edit, EM_SETSEL, 0, -1);
    // With nothing left to answer it, the dialog is cancelled.
    s.modal_waits.push_back(State::ModalWait{nullptr, [&d] {
                                                 if (d.ended)
                                                     return false;
                                                 end_file_dialog(d, FALSE, 0);
                                                 return true;
                                             }});
    cleanup.depth = s.modal_waits.size();
    if (!d.ended)
        run_loop(d);
    last_error_code = d.error;
    return d.result;
}

// Writes the answer: the path (or, for several files, the folder and the
// names), the offsets of the name and the extension, the name alone, the
// type chosen; FNERR_BUFFERTOOSMALL when lpstrFile cannot hold it.
void answer(FileDialog& d, const std::string& folder, const std::vector<std::string>& names, bool dot_typed) {
    OPENFILENAMEA& ofn = *d.ofn;
    std::string out;
    WORD name_offset = 0, extension_offset = 0;
    bool several = names.size() > 1;
    if (several) {
        // The folder, then each name, separated by NULs (a blank in the
        // older style) and ended by two NULs.
        char sep = d.own_hook ? ' ' : '\0';
        out = folder;
        name_offset = static_cast<WORD>(folder.size() + 1);
        for (const std::string& n : names)
            out += sep + n;
        out += '\0';
    } else {
        out = names[0];
        std::size_t start = name_start(out);
        name_offset = static_cast<WORD>(start);
        std::size_t dot = out.rfind('.');
        if (dot_typed)
            extension_offset = 0; // a name typed with a "." at its end has no extension
        else if (dot == std::string::npos || dot < start)
            extension_offset = static_cast<WORD>(out.size());
        else if (dot + 1 < out.size())
            extension_offset = static_cast<WORD>(dot + 1);
    }
    if (out.size() + 1 > ofn.nMaxFile) {
        if (ofn.nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<std::size_t>(out.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &need, 2);
        }
        end_file_dialog(d, FALSE, FNERR_BUFFERTOOSMALL);
        return;
    }
    std::memcpy(ofn.lpstrFile, out.data(), out.size());
    ofn.lpstrFile[out.size()] = 0;
    ofn.nFileOffset = name_offset;
    ofn.nFileExtension = extension_offset;
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle) {
        std::string title = several ? names[0] : out.substr(name_offset);
        std::size_t n = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, title.data(), n);
        ofn.lpstrFileTitle[n] = 0;
    }
    ofn.nFilterIndex = d.types.empty() ? 0 : static_cast<DWORD>(d.type + 1);
    ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (d.read_only && SendMessageA(d.read_only, BM_GETCHECK, 0, 0) == BST_CHECKED)
        ofn.Flags |= OFN_READONLY;
    if (!several && ofn.lpstrDefExt && extension_offset &&
        lstrcmpiA(out.substr(extension_offset).c_str(), ofn.lpstrDefExt) != 0)
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    if (!(ofn.Flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(folder.c_str());
    end_file_dialog(d, TRUE, 0);
}

// A box over the dialog, with its title.
int tell(FileDialog& d, const std::string& text, UINT type) {
    return MessageBoxA(d.hwnd, text.c_str(), d.title.c_str(), type);
}

// The names of a text of quoted names ("a.txt" "b.txt"); one name when the
// text is not quoted.
std::vector<std::string> typed_names(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty() || text[0] != '"')
        return {text};
    std::size_t i = 0;
    while ((i = text.find('"', i)) != std::string::npos) {
        std::size_t end = text.find('"', i + 1);
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(i + 1, end - i - 1));
        i = end + 1;
    }
    return out;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

FileDialog* file_dialog_of(HWND hwnd) {
    for (FileDialog* d : open_dialogs())
        if (d->hwnd && (hwnd == d->hwnd || IsChild(d->hwnd, hwnd)))
            return d;
    return nullptr;
}

void end_file_dialog(FileDialog& d, BOOL result, DWORD error) {
    if (d.ended)
        return;
    d.ended = true;
    d.result = result;
    d.error = error;
    // Wakes the dialog's loop if it waits.
    if (d.hwnd && IsWindow(d.hwnd))
        PostMessageA(d.hwnd, WM_NULL, 0, 0);
}

void file_dialog_ok(FileDialog& d) {
    const OPENFILENAMEA& ofn = *d.ofn;
    // Enter on a folder of the list goes into it.
    if (GetFocus() == d.list) {
        int i = static_cast<int>(SendMessageA(d.list, LB_GETCARETINDEX, 0, 0));
        if (i >= 0 && i < static_cast<int>(d.entries.size()) && d.entries[static_cast<std::size_t>(i)].folder &&
            SendMessageA(d.list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) {
            show_folder(d, resolve_name(d, d.entries[static_cast<std::size_t>(i)].name));
            return;
        }
    }
    char buffer[4096] = {};
    GetWindowTextA(d.edit, buffer, sizeof buffer);
    std::string text = trimmed(buffer);
    if (text.empty())
        return;
    std::vector<std::string> names = typed_names(text);
    if (names.empty())
        return;
    if (names.size() > 1 && !(ofn.Flags & OFN_ALLOWMULTISELECT)) {
        tell(d, text + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<std::string> paths;
    bool dot_typed = false;
    for (std::string& name : names) {
        if (!valid_name(name)) {
            tell(d, name + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (names.size() == 1 && name.find_first_of("*?") != std::string::npos) {
            // Patterns typed as the name list what they find.
            d.typed_patterns = name;
            show_folder(d, d.folder);
            return;
        }
        std::string path = resolve_name(d, name);
        if (path.empty()) {
            tell(d, name + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (names.size() == 1 && is_folder(path)) {
            SetWindowTextA(d.edit, "");
            show_folder(d, path);
            return;
        }
        std::size_t start = name_start(path);
        dot_typed = name.back() == '.';
        if (ofn.lpstrDefExt && *ofn.lpstrDefExt && !dot_typed && path.find('.', start) == std::string::npos)
            path += std::string(".") + ofn.lpstrDefExt;
        std::string dir = path.substr(0, start);
        if (path.back() == '\\' || (!is_folder(dir) && (ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)))) {
            tell(d, name + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        DWORD attributes = GetFileAttributesA(path.c_str());
        bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        if ((ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            tell(d, name + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (d.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
            tell(d, path.substr(start) + " already exists.\nDo you want to replace it?",
                 MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
        paths.push_back(path);
    }
    if (d.child_hook && notify_hook(d, CDN_FILEOK))
        return; // the hook keeps the dialog open
    if (paths.size() == 1) {
        answer(d, paths[0].substr(0, std::max<std::size_t>(name_start(paths[0]) - 1, 3)), paths, dot_typed);
        return;
    }
    // Several files: they lie in the folder shown.
    std::vector<std::string> alone;
    for (const std::string& p : paths)
        alone.push_back(p.substr(name_start(p)));
    answer(d, d.folder, alone, false);
}

} // namespace user

using namespace user;

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return run(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return run(ofn, true); }
DWORD CommDlgExtendedError() { return last_error_code; }

} // namespace win
