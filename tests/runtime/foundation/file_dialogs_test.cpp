/*
 * Checks the file dialog call and its two small helpers, and also how the help call fails. The
 * helper cases compare plain function results with constant tables. The dialog cases share a
 * fixture that creates an owner window and two files; each queues its keystrokes with
 * test::Steps::drive, then enters the modal FIC_bDialogueFichier, inside which the steps run. The
 * steps must therefore be queued before the call, and whatever they want to know about the windows
 * must be read while the dialog is still open. The results come back in the caller's four buffers.
 */
#include "foundation/file_dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace qx;

// Indexes count description and pattern pairs from 1. Patterns are split at semicolons and
// compared without regard to case: in lists, "JPEG" fits the third pattern of pair 1 and "TXT" the
// second pattern of pair 2. The pattern *.* is not expanded as a wildcard, so in two "doc" falls
// back to 1 and "*" itself finds pair 2. Only the empty filter answers 0.
TEST(FileDialogs, FilterIndexOfAnExtension) {
    const char* two = "Texts\n*.txt\nAll files\n*.*";
    const char* lists = "Images\n*.bmp;*.PNG;*.jpeg\nDocuments\n*.doc;*.txt\n";
    struct Case {
        const char* filter;
        const char* extension;
        int index;
    } cases[] = {
        {two, "txt", 1},
        {two, "doc", 1}, // no match
        {two, "*", 2},
        {lists, "png", 1},
        {lists, "JPEG", 1},
        {lists, "jpe", 1}, // a prefix is no match
        {lists, "TXT", 2},
        {lists, "doc", 2},
        {"Texts\n*.txt\nAll", "xyz", 1},  // malformed: a description without its line feed
        {"Texts", "txt", 1},              // malformed
        {"", "txt", 0},
        {nullptr, "txt", 1},
        {two, nullptr, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FIC_nIndexFiltre(c.filter, c.extension), c.index)
            << (c.filter ? c.filter : "(null)") << " / " << (c.extension ? c.extension : "(null)");
}

TEST(FileDialogs, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(FIC_cMajuscule('a'), 'A');
    EXPECT_EQ(FIC_cMajuscule('z'), 'Z');
    EXPECT_EQ(FIC_cMajuscule('Q'), 'Q');
    EXPECT_EQ(FIC_cMajuscule('1'), '1');
    // A byte above 0x7F must come back unchanged, even where char is signed and the value is
    // negative.
    EXPECT_EQ(FIC_cMajuscule('\xe9'), '\xe9');
}

} // namespace

#include "win/last_error.h"
#include "win/user.h"

namespace {

TEST(Help, WithoutAHelpViewerEveryRequestFails) {
    for (unsigned command : {win::HELP_CONTEXT, win::HELP_INDEX, win::HELP_KEY, win::HELP_QUIT}) {
        // Reset on each turn, so that the error left by the previous command cannot satisfy the
        // check below.
        win::SetLastError(0);
        EXPECT_FALSE(qx::UTIL_bAide(0, "C:\\APP\\APP.HLP", command, 12)) << command;
        EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND) << command;
    }
}

} // namespace

#include "support/log_window.h"
#include "support/step_driver.h"
#include "support/temp_data_dir.h"

#include "win/combobox.h"
#include "win/commdlg.h"
#include "win/listview.h"
#include "win/time.h"

#include <cstring>
#include <string>

namespace {

using namespace win;
namespace be = win::backend;

// The dialog's four outputs and its full path, 261 bytes each.
struct Outputs {
    char directory[261] = "C:\\D";
    char file_name[261] = "";
    char extension[261] = "";
    // Preset to a visible text, so that a call which forgets to write or clear the full path is
    // noticed.
    char full_path[261] = "untouched";
};

class FileDialog : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        clock::set_virtual(133000000000000000ull);
        msgbox::clear_journal();
        msgbox::set_responder(nullptr);
        write_file(c_dir() + "/D/CLIENT.TXT", "x");
        write_file(c_dir() + "/D/AUTRE.DOC", "x");
        owner = test::top_window("Application");
        // Messages from the creation of the window are handled before the log is cleared, so they
        // do not count as part of a test.
        test::pump();
        test::log().clear();
        test::log().hook = nullptr;
    }
    void TearDown() override {
        // The driver and the hook hold lambdas that refer to locals of the finished test body.
        // They have to go before DestroyWindow, whose messages could still reach them.
        be::set_input_driver(nullptr);
        msgbox::set_responder(nullptr);
        test::log().hook = nullptr;
        DestroyWindow(owner);
        test::pump();
        TempDataDir::TearDown();
    }
    // "#32770" is the window class of Windows dialogs. With no parent given the search covers
    // top-level windows, so it does not return a child dialog.
    static HWND dialog() { return FindWindowExA(0, 0, "#32770", nullptr); }
    static void type_and_enter(const char* text) {
        be::type_text(text);
        be::key_press(VK_RETURN);
    }
    BOOL run(Outputs& o, unsigned options, const char* module = nullptr) {
        // A fresh array for each run, because the call replaces the line feeds in place and a
        // second call would no longer find its separators.
        char filter[] = "Textes\n*.txt\nTous\n*.*\n";
        return FIC_bDialogueFichier(module, o.directory, filter, o.file_name, "Titre", o.extension, options,
                                    o.full_path);
    }
    HWND owner = 0;
};

// Only the full path depends on these options: 0x10 reduces it to the bare name, 0x20 to the name
// with its extension, and without either it stays whole. The other three outputs are the same in
// each case.
TEST_F(FileDialog, TheChosenPathGoesIntoEachOutputAsTheOptionsSay) {
    struct Case {
        unsigned options;
        const char* full_path;
    } cases[] = {{0x01, "C:\\D\\CLIENT.TXT"}, {0x11, "CLIENT"}, {0x21, "CLIENT.TXT"}, {0x00, "C:\\D\\CLIENT.TXT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Outputs o;
        std::string caption;
        test::Steps::drive({[&] {
            caption.resize(64);
            // The returned length excludes the terminator, so the second resize cuts the 64
            // characters down to the 5 of "Titre".
            caption.resize(static_cast<std::size_t>(GetWindowTextA(dialog(), caption.data(), 64)));
            type_and_enter("CLIENT.TXT");
        }});
        ASSERT_TRUE(run(o, c.options));
        EXPECT_EQ(caption, "Titre");
        EXPECT_STREQ(o.full_path, c.full_path);
        EXPECT_STREQ(o.file_name, "CLIENT") << "the name stops before its extension";
        EXPECT_STREQ(o.directory, "C:\\D") << "without the backslash before the name";
        EXPECT_STREQ(o.extension, "TXT");
    }
}

// The outputs start with text in them, so finding them empty proves that the failing call cleared
// them. Option 0x08 asks for the hook and its child template, which is why a module without that
// template makes the call fail.
TEST_F(FileDialog, ACancelOrAFailureEmptiesTheFourOutputs) {
    struct Case {
        const char* what;
        unsigned options;
        const char* module;
    } cases[] = {
        {"cancel", 0x01, nullptr},
        // The child template is looked for in the owner's module, which has no instance here.
        {"no template", 0x09, nullptr},
        {"unknown module", 0x09, "NOSUCH.DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outputs o;
        std::strcpy(o.file_name, "CLIENT.TXT");
        std::strcpy(o.extension, "TXT");
        test::Steps::drive({[] { be::key_press(VK_ESCAPE); }});
        EXPECT_FALSE(run(o, c.options, c.module));
        EXPECT_STREQ(o.full_path, "");
        EXPECT_STREQ(o.file_name, "");
        EXPECT_STREQ(o.directory, "");
        EXPECT_STREQ(o.extension, "");
    }
}

// Bit 0x01 selects the open dialog. There 0x04 demands an existing file and 0x02 drops the path
// check, so X\NOPE.TXT is refused under 0x01 and accepted under 0x03. When saving, 0x04 asks
// before replacing instead.
TEST_F(FileDialog, OptionsChooseTheChecksOfTheName) {
    struct Case {
        unsigned options;
        const char* typed;
        const char* box; // the start of its text; nullptr: chosen without a box
    } cases[] = {
        {0x07, "NOPE.TXT", "NOPE.TXT\nFile not found."},      // open, must exist
        {0x01, "X\\NOPE.TXT", "X\\NOPE.TXT\nPath does not exist."}, // open, path must exist
        {0x03, "X\\NOPE.TXT", nullptr},                       // bit 2 alone: no check
        {0x04, "CLIENT.TXT", "CLIENT.TXT already exists."},  // save, ask before replacing
        {0x00, "CLIENT.TXT", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        msgbox::clear_journal();
        // Answering No to the replace question, and OK to a plain notice, leaves the dialog open
        // with the name refused.
        msgbox::set_responder([](const msgbox::Record& r) { return (r.flags & MB_YESNO) ? IDNO : IDOK; });
        Outputs o;
        // The Escape step closes a dialog that refused the typed name; without it the modal call
        // would not return.
        test::Steps::drive({[&] { type_and_enter(c.typed); }, [] { be::key_press(VK_ESCAPE); }});
        BOOL chosen = run(o, c.options);
        EXPECT_EQ(chosen != 0, c.box == nullptr);
        if (c.box) {
            ASSERT_EQ(msgbox::journal().size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(msgbox::journal()[0].text.rfind(c.box, 0), 0u) << msgbox::journal()[0].text;
        } else {
            EXPECT_TRUE(msgbox::journal().empty());
        }
    }
}

TEST_F(FileDialog, TheFilterComesInPlaceAndTheNameLosesItsDirectory) {
    Outputs o;
    std::strcpy(o.file_name, "c:\\d\\AUTRE.DOC");
    std::strcpy(o.extension, "*");
    std::string shown;
    int type = -1;
    test::Steps::drive({[&] {
        char text[64] = {};
        GetWindowTextA(GetDlgItem(dialog(), edt1), text, sizeof text);
        shown = text;
        // The combo box counts from 0, so pair 2, found through the extension "*", shows as 1.
        type = static_cast<int>(SendMessageA(GetDlgItem(dialog(), cmb1), CB_GETCURSEL, 0, 0));
        be::key_press(VK_RETURN);
    }});
    // No line feed at the end: the dialog still reads two pairs.
    char filter[] = "Textes\n*.txt\nTous\n*.*";
    ASSERT_TRUE(FIC_bDialogueFichier(nullptr, o.directory, filter, o.file_name, "", o.extension, 0x01, o.full_path));
    EXPECT_EQ(shown, "AUTRE.DOC");
    EXPECT_EQ(type, 1) << "the pair whose pattern has the extension";
    // Compared as 22 bytes, the final terminator included, since a string comparison would stop at
    // the first NUL.
    EXPECT_EQ(std::memcmp(filter, "Textes\0*.txt\0Tous\0*.*", sizeof filter), 0) << "line feeds became NULs";
    EXPECT_STREQ(o.full_path, "C:\\D\\AUTRE.DOC");
}

TEST_F(FileDialog, TheHookPreselectsTheTypedNameAndTellsTheOwner) {
    std::vector<std::pair<WPARAM, std::string>> told;
    test::log().hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        if (h == owner && msg == kMessageSelection) {
            // The text is copied during the message, so the checks do not depend on the sender's
            // pointer afterwards. wParam carries its length, 15 for C:\D\CLIENT.TXT.
            told.emplace_back(wp, reinterpret_cast<const char*>(lp));
            handled = true;
        }
        return 0;
    };
    Outputs o;
    std::strcpy(o.file_name, "client");
    // Gathered inside the step, because these windows no longer exist once the call has returned.
    struct Seen {
        std::string selected;
        bool list_focused = false;
        HWND child_parent = 0, dialog = 0;
    } seen;
    test::Steps::drive({[&] {
        HWND list = FindWindowExA(FindWindowExA(dialog(), 0, "SHELLDLL_DefView", nullptr), 0, WC_LISTVIEWA, nullptr);
        // Starting from -1 includes the first item in the search; -1 comes back when nothing is
        // selected.
        int i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        char text[64] = {};
        LVITEMA it{};
        it.pszText = text;
        it.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        seen.selected = text;
        seen.list_focused = GetFocus() == list;
        seen.dialog = dialog();
        // The child has the same class as the dialog itself, so it is searched for under the
        // dialog.
        seen.child_parent = GetParent(FindWindowExA(dialog(), 0, "#32770", nullptr));
        be::key_press(VK_RETURN);
    }});
    ASSERT_TRUE(run(o, 0x09, "QX553EXE.DLL"));
    EXPECT_EQ(seen.selected, "CLIENT.TXT") << "the item whose name before its dot is the typed name";
    EXPECT_TRUE(seen.list_focused);
    // Without this check two null handles would pass the comparison that follows.
    EXPECT_NE(seen.dialog, 0u);
    EXPECT_EQ(seen.child_parent, seen.dialog) << "the hook's child of template 101";
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0].second, "C:\\D\\CLIENT.TXT");
    EXPECT_EQ(told[0].first, told[0].second.size());
    EXPECT_STREQ(o.full_path, "C:\\D\\CLIENT.TXT");
}

} // namespace
