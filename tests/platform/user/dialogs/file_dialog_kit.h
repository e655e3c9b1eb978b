// What the file dialogs' tests share: drive C: with a folder of files, the
// dialog's windows and what its list shows, typing and choosing in it.
#pragma once

#include "support/log_window.h"
#include "support/step_driver.h"
#include "support/temp_data_dir.h"

#include "layer/backend.h"
#include "win/combobox.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/listview.h"
#include "win/time.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace test {

// A request for the folder C:\DATA, with a file buffer of 261 bytes.
struct Request {
    // The structure points into this same object, at file, title and the filter's text, so a
    // Request has to stay where it was built and outlive the dialog call. A copy would still point
    // at the original's buffers.
    win::OPENFILENAMEA ofn{};
    char file[261] = {};
    char title[261] = {};
    std::string filter;
    Request(std::string filter_pairs, win::DWORD flags, const char* initial = "") : filter(std::move(filter_pairs)) {
        ofn.lStructSize = sizeof ofn;
        // The pointer is taken after the member has received its text. An empty filter is passed
        // as no filter at all.
        ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
        // Filter pairs are counted from 1, so this selects the first pair.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = "C:\\DATA";
        ofn.lpstrTitle = "Choose";
        ofn.Flags = flags;
        // The name the dialog starts with. Longer text is cut to 260 characters and still ends in
        // a NUL.
        std::snprintf(file, sizeof file, "%s", initial);
    }
};

class FileDialogTest : public TempDataDir {
protected:
    void SetUp() override {
        // The base goes first, since the files below are written under its c_dir().
        TempDataDir::SetUp();
        win::clock::set_virtual(133000000000000000ull);
        // The journal, the responder and the input driver are shared by the whole process, so what
        // an earlier test left in them is cleared.
        win::msgbox::clear_journal();
        win::msgbox::set_responder(nullptr);
        win::backend::set_input_driver(nullptr);
        for (const char* f : {"DATA/CLIENT.TXT", "DATA/NOTES.DOC", "DATA/README", "DATA/SECRET.TXT",
                              "DATA/SUB/INNER.TXT"})
            write_file(c_dir() + "/" + f, "x");
        std::filesystem::create_directories(c_dir() + "/DATA/SUB/DEEP");
        // The name matches *.txt, so its absence from a list shows that the attribute hid it and
        // not the filter.
        win::SetFileAttributesA("C:\\DATA\\SECRET.TXT", win::FILE_ATTRIBUTE_HIDDEN);
        owner = top_window("Owner");
        pump();
    }
    void TearDown() override {
        // The driver and the responder may hold lambdas that refer to locals of the finished test,
        // so they are dropped before messages are pumped again.
        win::backend::set_input_driver(nullptr);
        win::msgbox::set_responder(nullptr);
        win::DestroyWindow(owner);
        pump();
        TempDataDir::TearDown();
    }
    // Call it before the dialog function, which returns only when the dialog has closed. The steps
    // run meanwhile and leave what they see in the test's locals, to be checked afterwards.
    static std::shared_ptr<Steps> drive(std::vector<std::function<void()>> steps) {
        return Steps::drive(std::move(steps));
    }
    // Looks for a top-level window of the dialog class, whatever its caption, and answers 0 if
    // there is none. The tests use that 0 as the sign that the dialog has closed.
    static win::HWND dialog() { return win::FindWindowExA(0, 0, "#32770", nullptr); }
    static win::HWND control(int id) { return win::GetDlgItem(dialog(), id); }
    // The list view is not a direct child of the dialog: it lies inside the SHELLDLL_DefView
    // window, hence two searches.
    static win::HWND list() {
        return win::FindWindowExA(win::FindWindowExA(dialog(), 0, "SHELLDLL_DefView", nullptr), 0,
                                  win::WC_LISTVIEWA, nullptr);
    }
    // Gives the names in the order shown, which the tests compare as well. A name is cut at 63
    // characters.
    static std::vector<std::string> items() {
        std::vector<std::string> out;
        win::HWND l = list();
        int n = static_cast<int>(win::SendMessageA(l, win::LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            win::LVITEMA it{};
            it.pszText = text;
            it.cchTextMax = sizeof text;
            win::SendMessageA(l, win::LVM_GETITEMTEXTA, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(&it));
            out.push_back(text);
        }
        return out;
    }
    static std::string folder() {
        char text[261] = {};
        win::SendMessageA(dialog(), win::CDM_GETFOLDERPATH, sizeof text, reinterpret_cast<win::LPARAM>(text));
        return text;
    }
    static std::string text_of(win::HWND h) {
        char text[261] = {};
        win::GetWindowTextA(h, text, sizeof text);
        return text;
    }
    // Types into the focused control, then Enter.
    static void enter(const std::string& text) {
        // The typed keys go to whatever has the focus, so the name box gets it first, and is
        // emptied so that the text does not join an older name.
        win::SetFocus(control(win::edt1));
        win::SetWindowTextA(control(win::edt1), "");
        win::backend::type_text(text);
        win::backend::key_press(win::VK_RETURN);
    }
    // What the user's choice in a combo box sends.
    static void choose(int combo_id, int index) {
        win::HWND combo = control(combo_id);
        // CB_SETCURSEL changes the choice without telling the parent, so the CBN_SELCHANGE a
        // user's choice would cause is sent by hand. The index counts from 0.
        win::SendMessageA(combo, win::CB_SETCURSEL, static_cast<win::WPARAM>(index), 0);
        win::SendMessageA(dialog(), win::WM_COMMAND, win::MAKELONG(static_cast<win::WORD>(combo_id), win::CBN_SELCHANGE),
                          static_cast<win::LPARAM>(combo));
    }
    static void select(int item, bool on = true) {
        win::LVITEMA st{};
        // The mask limits the change to these two states; on = false clears both. Other items are
        // not touched here, so two calls can select two items.
        st.stateMask = win::LVIS_SELECTED | win::LVIS_FOCUSED;
        st.state = on ? st.stateMask : 0;
        win::SendMessageA(list(), win::LVM_SETITEMSTATE, static_cast<win::WPARAM>(item), reinterpret_cast<win::LPARAM>(&st));
    }
    win::HWND owner = 0;
};

// A filter of pairs, each text ended by a NUL; c_str() adds the last NUL.
inline std::string filter_of(std::initializer_list<const char*> texts) {
    // append stops at the text's own NUL, so one is pushed after it: {"A", "B"} becomes A, NUL, B,
    // NUL.
    std::string out;
    for (const char* t : texts)
        out.append(t).push_back('\0');
    return out;
}
inline const std::string kTypes =
    filter_of({"Texts", "*.txt", "All files", "*.*", "Texts and documents", "*.txt; *.doc"});

} // namespace test
