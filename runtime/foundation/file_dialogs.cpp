/*
 * Runs the Windows open and save dialogs and splits the chosen path into directory, name and
 * extension. FIC_bDialogueFichier picks the starting filter with FIC_nIndexFiltre while the filter
 * text still has its line feeds, fills the system structure, then cuts the result at the offsets
 * the system returns. On request the hook FIC_nCrochetDialogue works while the dialog is open: it
 * posts itself a message to preselect a list item and sends the selected path to the owner. The
 * caller's text buffers serve as input first and are overwritten once the dialog has closed.
 */
#include "foundation/file_dialogs.h"

#include "win/commdlg.h"
#include "win/listview.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {

char FIC_cMajuscule(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

namespace {
// Folds ASCII letters only, so accented letters must be the same bytes to match. The lengths are
// compared first, which lets the loop index both texts with one counter.
bool same_without_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FIC_cMajuscule(a[i]) != FIC_cMajuscule(b[i]))
            return false;
    return true;
}

// True when a pattern of the line ends, after its dot, with the extension.
bool line_matches(std::string_view line, std::string_view extension) {
    while (!line.empty()) {
        std::size_t end = line.find(';');
        std::string_view pattern = line.substr(0, end);
        // The first dot counts, so "*.tar.gz" stands for "tar.gz". Wildcards are plain characters
        // here: "*.*" matches the extension "*" and not "txt".
        std::size_t dot = pattern.find('.');
        if (dot != std::string_view::npos && same_without_case(pattern.substr(dot + 1), extension))
            return true;
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 1);
    }
    return false;
}
} // namespace

int FIC_nIndexFiltre(const char* filter, const char* extension) {
    if (!filter || !extension)
        return 1;
    if (!*filter)
        return 0;
    std::string_view rest(filter);
    // Each turn consumes one description line and one pattern line. With
    // "Text\n*.txt\nWord\n*.doc;*.dot" and "DOT", turn 1 compares "txt" and fails, turn 2 compares
    // "doc" then "dot" and answers 2.
    for (int index = 1; !rest.empty(); ++index) {
        std::size_t description_end = rest.find('\n');
        if (description_end == std::string_view::npos)
            return 1;
        rest.remove_prefix(description_end + 1);
        std::size_t pattern_end = rest.find('\n');
        if (line_matches(rest.substr(0, pattern_end), extension))
            return index;
        // The last pattern line may lack its line feed; it has already been compared, so the
        // search just ends.
        if (pattern_end == std::string_view::npos)
            break;
        rest.remove_prefix(pattern_end + 1);
    }
    return 1;
}

} // namespace qx

#include "win/user.h"

namespace qx {

win::BOOL UTIL_bAide(win::HWND window, const char* help_file, unsigned command, std::uintptr_t data) {
    return win::WinHelpA(window, help_file, command, data);
}

namespace {

constexpr std::size_t kTailleChemin = 261;

// Fills one of the caller's buffers, which must hold kTailleChemin bytes. A null buffer is
// skipped, and a longer text is cut to 260 characters so that the terminator fits.
void put(char* out, std::string_view text) {
    if (!out)
        return;
    std::size_t n = std::min(text.size(), kTailleChemin - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The given name, cut to its last element when its directory is the given
// directory.
std::string initial_name(const char* file_name, const char* directory) {
    std::string name = file_name ? std::string(file_name, strnlen(file_name, kTailleChemin - 1)) : std::string();
    std::size_t slash = name.rfind('\\');
    if (slash == std::string::npos || !directory)
        return name;
    std::string_view dir(directory);
    // Final backslashes go because the part cut from the name has none: "C:\DOCS\A.TXT" with
    // directory "c:\docs\" compares "C:\DOCS" with "c:\docs" and gives "A.TXT".
    while (!dir.empty() && dir.back() == '\\')
        dir.remove_suffix(1);
    std::string_view part = std::string_view(name).substr(0, slash);
    return same_without_case(part, dir) ? name.substr(slash + 1) : name;
}

// The list view is not a direct child of the dialog but sits inside its shell view window, hence
// two searches. The answer is 0 when either window is absent.
win::HWND hook_list(win::HWND dialog) {
    win::HWND view = win::FindWindowExA(dialog, 0, "SHELLDLL_DefView", nullptr);
    return view ? win::FindWindowExA(view, 0, win::WC_LISTVIEWA, nullptr) : 0;
}

// Selects and shows the first list item whose text before its first '.'
// is the typed name, and gives the list the focus.
void preselect() {
    win::HWND dialog = win::FindWindowExA(0, 0, "#32770", nullptr);
    win::HWND list = dialog ? hook_list(dialog) : 0;
    if (!list)
        return;
    char name[kTailleChemin] = {};
    win::GetWindowTextA(win::GetDlgItem(dialog, win::edt1), name, sizeof name);
    const int count = static_cast<int>(win::SendMessageA(list, win::LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[65] = {};
        win::LVITEMA item{};
        item.pszText = text;
        item.cchTextMax = 64;
        // The item index travels in wParam; the zeroed structure leaves the sub-item at 0, which
        // is the item's own label.
        win::SendMessageA(list, win::LVM_GETITEMTEXTA, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(&item));
        if (char* dot = std::strchr(text, '.'))
            *dot = 0;
        if (!same_without_case(text, name))
            continue;
        win::LVITEMA state{};
        // The mask names the bits that the message may change, so it must hold the same two bits
        // as the state or they would be ignored.
        state.state = state.stateMask = win::LVIS_SELECTED | win::LVIS_FOCUSED;
        win::SendMessageA(list, win::LVM_SETITEMSTATE, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(&state));
        win::SendMessageA(list, win::LVM_ENSUREVISIBLE, static_cast<win::WPARAM>(i), win::FALSE);
        win::SetFocus(list);
        break;
    }
}

} // namespace

win::UINT_PTR FIC_nCrochetDialogue(win::HWND hwnd, unsigned msg, win::WPARAM wparam, win::LPARAM lparam) {
    switch (msg) {
    case win::WM_INITDIALOG:
        // Posted, not called directly, so the preselection runs from the message loop after
        // WM_INITDIALOG has returned.
        win::PostMessageA(hwnd, kMessagePreselection, 0, 0);
        win::SetWindowLongPtrA(hwnd, win::GWLP_USERDATA, lparam);
        return 0;
    case win::WM_NOTIFY: {
        const auto* n = reinterpret_cast<const win::OFNOTIFYA*>(lparam);
        if (n && n->hdr.code == win::CDN_SELCHANGE) {
            win::HWND dialog = win::GetParent(hwnd);
            char path[kTailleChemin] = {};
            win::SendMessageA(dialog, win::CDM_GETFILEPATH, kTailleChemin - 1, reinterpret_cast<win::LPARAM>(path));
            // Sent, not posted: the path lives in a local buffer that is valid only until this
            // call returns, so an owner that needs it later must copy it.
            win::SendMessageA(win::GetWindow(dialog, win::GW_OWNER), kMessageSelection, std::strlen(path),
                              reinterpret_cast<win::LPARAM>(path));
        }
        return 0;
    }
    case kMessagePreselection:
        preselect();
        return 0;
    }
    return 0;
}

win::BOOL FIC_bDialogueFichier(const char* module, char* directory, char* filter, char* file_name,
                               const char* title, char* extension, unsigned options, char* full_path) {
    win::HWND owner = win::GetActiveWindow();
    // Without a module name the instance comes from the owner window. It is also where the system
    // looks for template 101 when the Crochet option is set.
    win::HINSTANCE instance = module && *module ? static_cast<win::HINSTANCE>(win::GetModuleHandleA(module))
                                                : static_cast<win::HINSTANCE>(win::GetWindowLongPtrA(owner, win::GWLP_HINSTANCE));
    // Must come before the line feeds are replaced below, since FIC_nIndexFiltre splits the text
    // on them.
    const int index = FIC_nIndexFiltre(filter, extension);
    // The dialog reads pairs of NUL-ended texts up to an empty one: the
    // caller's filter, its line feeds turned into NULs in place, goes to it
    // with a second NUL after its end whether or not it ended with a line
    // feed.
    std::string pairs;
    if (filter) {
        const std::size_t n = std::strlen(filter);
        for (std::size_t i = 0; i < n; ++i)
            if (filter[i] == '\n')
                filter[i] = 0;
        // The explicit length is needed because the text now holds NULs; a plain C string copy
        // would stop after the first description.
        pairs.assign(filter, n);
        if (pairs.empty() || pairs.back() != '\0')
            pairs += '\0'; // c_str() adds the second
    }
    // Serves both ways: the proposed name on entry, the chosen path on return.
    char file[kTailleChemin] = {};
    put(file, initial_name(file_name, directory));

    win::OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = instance;
    // Points into pairs, which must therefore stay alive and unchanged until the dialog returns.
    ofn.lpstrFilter = filter ? pairs.c_str() : nullptr;
    ofn.nFilterIndex = static_cast<win::DWORD>(index);
    ofn.lpstrFile = file;
    ofn.nMaxFile = kTailleChemin - 1;
    ofn.lpstrInitialDir = directory;
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = extension;
    ofn.Flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR;
    // Existe and Ecraser are read together: 0x04 alone asks for an existing path and a replace
    // prompt, 0x06 asks for an existing file, and 0x02 alone adds neither check.
    if (!(options & option_dialogue::Existe)) {
        ofn.Flags |= win::OFN_PATHMUSTEXIST;
        if (options & option_dialogue::Ecraser)
            ofn.Flags |= win::OFN_OVERWRITEPROMPT;
    } else if (options & option_dialogue::Ecraser) {
        ofn.Flags |= win::OFN_FILEMUSTEXIST;
    }
    if (options & option_dialogue::Crochet) {
        ofn.Flags |= win::OFN_ENABLEHOOK | win::OFN_ENABLETEMPLATE | win::OFN_EXPLORER;
        ofn.lpfnHook = FIC_nCrochetDialogue;
        ofn.lpTemplateName = win::MAKEINTRESOURCEA(101);
    }
    const win::BOOL chosen =
        (options & option_dialogue::Ouvrir) ? win::GetOpenFileNameA(&ofn) : win::GetSaveFileNameA(&ofn);
    if (!chosen) {
        win::CommDlgExtendedError();
        put(full_path, "");
        put(file_name, "");
        put(directory, "");
        put(extension, "");
        return win::FALSE;
    }
    const std::string path = file;
    const std::size_t name_at = std::min<std::size_t>(ofn.nFileOffset, path.size());
    // An offset of zero means no extension; one beyond the path is replaced by the path's end, so
    // the substr calls below cannot go out of range.
    const std::size_t ext_at = ofn.nFileExtension && ofn.nFileExtension <= path.size() ? ofn.nFileExtension : path.size();
    put(full_path, path);
    // The name stops before the dot of its extension; the directory before
    // the backslash in front of the name.
    const bool dotted = ofn.nFileExtension && ext_at > name_at && path[ext_at - 1] == '.';
    // For "C:\D\A.TXT" the name starts at 5 and the extension at 7, so the name takes 7 - 5 - 1 =
    // 1 character, "A", and the directory takes the first 4, "C:\D".
    std::string name = path.substr(name_at, dotted ? ext_at - name_at - 1 : std::string::npos);
    put(file_name, name);
    put(directory, path.substr(0, name_at > 0 && path[name_at - 1] == '\\' ? name_at - 1 : name_at));
    const std::string ext = ofn.nFileExtension ? path.substr(ext_at) : std::string();
    put(extension, ext);
    // NomSeul wins when both options are set.
    if (options & option_dialogue::NomSeul)
        put(full_path, name);
    else if (options & option_dialogue::NomEtExtension) {
        // Name and extension come from a path of at most 260 characters, so both with a dot and a
        // terminator fit.
        char both[2 * kTailleChemin + 2];
        std::snprintf(both, sizeof both, "%s.%s", name.c_str(), ext.c_str());
        put(full_path, both);
    }
    return win::TRUE;
}

} // namespace qx
