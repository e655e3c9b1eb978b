// The open and save dialogs as modal windows driven by input: the folders
// and files they list, the typed name, the types, the folders changed, the
// checks the flags ask for, the answer in the caller's structure, the
// errors of bad requests, several files, and the hooks.
#include "file_dialog_kit.h"

#include "win/button.h"
#include "win/edit.h"
#include "win/listbox.h"
#include "win/module.h"
#include "win/resource.h"

#include <cstring>

using namespace win;
using namespace test;
namespace be = win::backend;

namespace {

using Dialog = FileDialogTest;

// The dialog function blocks until the dialog closes, so the first step collects what the open
// dialog shows and the second answers it. The expectations come after the call.
TEST_F(Dialog, ListsFoldersThenTheTypesFilesAndAnswersTheTypedName) {
    Request r(kTypes, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST);
    r.ofn.hwndOwner = owner;
    // The flags start as the opposite of what is expected, so if the step never ran the test would
    // fail instead of passing on the defaults.
    struct Seen {
        std::vector<std::string> items;
        std::string caption, look_in, ok;
        bool owner_enabled = true, edit_focused = false, read_only_box = true;
        HWND owner_of_dialog = 0;
    } seen;
    drive({[&] {
               seen.items = items();
               seen.caption = text_of(dialog());
               seen.owner_enabled = IsWindowEnabled(owner) != 0;
               seen.owner_of_dialog = GetWindow(dialog(), GW_OWNER);
               seen.edit_focused = GetFocus() == control(edt1);
               seen.read_only_box = control(chx1) != 0;
               seen.ok = text_of(control(IDOK));
               char text[64] = {};
               HWND look = control(cmb2);
               // The inner message gives the index of the current choice and the outer one fetches
               // that item's text.
               SendMessageA(look, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageA(look, CB_GETCURSEL, 0, 0)),
                            reinterpret_cast<LPARAM>(text));
               seen.look_in = text;
           },
           [] {
               // Nothing sets the focus here: the keys reach the name box only because the dialog
               // gave it the focus on opening.
               be::type_text("CLIENT.TXT");
               be::key_press(VK_RETURN);
           }});
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // NOTES.DOC and README are missing because the first type is *.txt; the folder is listed
    // although it does not match.
    EXPECT_EQ(seen.items, (std::vector<std::string>{"SUB", "CLIENT.TXT"})) << "a hidden file is not listed";
    EXPECT_EQ(seen.caption, "Choose");
    EXPECT_EQ(seen.look_in, "C:\\DATA");
    EXPECT_EQ(seen.ok, "&Open");
    EXPECT_FALSE(seen.owner_enabled);
    EXPECT_EQ(seen.owner_of_dialog, owner);
    EXPECT_TRUE(seen.edit_focused);
    EXPECT_FALSE(seen.read_only_box) << "OFN_HIDEREADONLY";
    EXPECT_STREQ(r.file, "C:\\DATA\\CLIENT.TXT");
    // "C:\DATA\" has 8 characters, so the name begins at offset 8; "CLIENT." adds 7, so the
    // extension begins at 15.
    EXPECT_EQ(r.ofn.nFileOffset, 8);
    EXPECT_EQ(r.ofn.nFileExtension, 15);
    EXPECT_STREQ(r.title, "CLIENT.TXT");
    EXPECT_EQ(r.ofn.nFilterIndex, 1u);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(dialog(), 0u) << "the dialog is gone";
    // The dialog showed C:\DATA, yet the current directory is still the root.
    char cur[261] = {};
    GetCurrentDirectoryA(sizeof cur, cur);
    EXPECT_STREQ(cur, "C:\\") << "OFN_NOCHANGEDIR";
}

TEST_F(Dialog, AScriptGoesIntoAFolderAndChoosesAFile) {
    // The first item of the list is the folder SUB; the name box lies at
    // (100, 218) of the dialog's client area.
    std::string error;
    auto script = be::ScriptDriver::parse("dblclickin \"Choose\" 30 44\n"
                                          "clickin \"Choose\" 200 229\n"
                                          "type \"inner.txt\"\n"
                                          "key ENTER\n",
                                          "open.qxs", &error);
    ASSERT_TRUE(script) << error;
    // The script takes the place of the steps used elsewhere. It must be in place before the call,
    // since nothing else would answer the modal dialog.
    be::set_input_driver(script);
    Request r(kTypes, OFN_PATHMUSTEXIST);
    r.ofn.hwndOwner = owner;
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    // The file on the disk is INNER.TXT: the name is found without regard to case, but answered in
    // the case it was typed.
    EXPECT_STREQ(r.file, "C:\\DATA\\SUB\\inner.txt") << "the name as typed";
    // "C:\DATA\SUB\" has 12 characters.
    EXPECT_EQ(r.ofn.nFileOffset, 12);
    // No line of the script is left over, so the dialog did not close before the last key.
    EXPECT_EQ(script->remaining(), 0u);
    char cur[261] = {};
    GetCurrentDirectoryA(sizeof cur, cur);
    EXPECT_STREQ(cur, "C:\\DATA\\SUB") << "without OFN_NOCHANGEDIR the folder becomes current";
}

TEST_F(Dialog, CancelAnswersFalseWithoutAnErrorAndLeavesTheName) {
    // Each text is a whole script for one dialog, and they should all end the same way.
    const char* scripts[] = {
        "key ESC\n",
        "clickin \"Choose\" 384 259\n", // the Cancel button
        "close\n",
        "", // nothing left to answer it
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        std::string error;
        auto script = be::ScriptDriver::parse(text, "cancel.qxs", &error);
        ASSERT_TRUE(script) << error;
        be::set_input_driver(script);
        // The caller's buffer starts with a name, so a cancelled dialog that wrote to it would be
        // noticed.
        Request r(kTypes, OFN_HIDEREADONLY, "KEEP.TXT");
        r.ofn.hwndOwner = owner;
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        // FALSE alone could also mean a failure; the error 0 is what tells a cancelled dialog from
        // one.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_STREQ(r.file, "KEEP.TXT");
        EXPECT_EQ(dialog(), 0u);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(Dialog, TypesAndTypedPatternsChooseTheFilesListed) {
    Request r(kTypes, OFN_HIDEREADONLY);
    std::vector<std::vector<std::string>> seen;
    std::vector<bool> open;
    // Runs between the actions and records the list together with whether the dialog is still
    // there, one entry for each of the five rows expected below.
    auto note = [&] {
        seen.push_back(items());
        open.push_back(dialog() != 0);
    };
    // choose counts the types from 0, so 1 is "All files" and 2 is "Texts and documents". After
    // those come two patterns typed as names, and last a plain name, which closes the dialog.
    drive({note, [] { choose(cmb1, 1); }, note, [] { choose(cmb1, 2); }, note, [] { enter("*.doc"); }, note,
           [] { enter("N*;R*"); }, note, [] { enter("NOTES.DOC"); }});
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    // Filters and patterns sift the files only: SUB stays in front in every row. "N*;R*" is two
    // patterns, the first finding NOTES.DOC and the second README.
    const std::vector<std::vector<std::string>> expected = {
        {"SUB", "CLIENT.TXT"},
        {"SUB", "CLIENT.TXT", "NOTES.DOC", "README"},
        {"SUB", "CLIENT.TXT", "NOTES.DOC"},
        {"SUB", "NOTES.DOC"},
        {"SUB", "NOTES.DOC", "README"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(open, std::vector<bool>(5, true)) << "patterns typed as the name keep the dialog open";
    EXPECT_STREQ(r.file, "C:\\DATA\\NOTES.DOC");
    // The index answered counts from 1, so choice 2 of the combo box is 3 here. The patterns typed
    // afterwards do not change it.
    EXPECT_EQ(r.ofn.nFilterIndex, 3u) << "the type chosen last";
}

TEST_F(Dialog, FoldersChangeByNameUpAndLookInWithoutLeavingTheDrives) {
    Request r(kTypes, OFN_HIDEREADONLY);
    std::vector<std::string> folders;
    std::vector<std::string> edits;
    std::vector<std::string> look_in;
    auto note = [&] {
        folders.push_back(folder());
        edits.push_back(text_of(control(edt1)));
    };
    // Sends the dialog what a click on the button would send, so the test does not depend on where
    // the button lies.
    auto up = [] { SendMessageA(dialog(), WM_COMMAND, MAKELONG(ctl_up, BN_CLICKED), static_cast<LPARAM>(control(ctl_up))); };
    // From C:\DATA the steps go down to SUB, back by "..", up to C:\, and up once more, which
    // stays at C:\. The typed "..\..\.." cannot climb above the root either. A path that begins
    // with a backslash starts from the drive's root, not from the current folder.
    drive({[] { enter("SUB"); }, note, [] { enter(".."); }, note, up, note, up, note,
           [] { enter("..\\..\\.."); }, note, [] { enter("\\DATA\\SUB\\DEEP"); }, note,
           [&] {
               // Read while the folder is DEEP, so the chain is at its longest: the drive at index
               // 0, then one item for each folder down to DEEP. Index 1 is therefore C:\DATA,
               // which the next step chooses.
               HWND look = control(cmb2);
               for (int i = 0, n = static_cast<int>(SendMessageA(look, CB_GETCOUNT, 0, 0)); i < n; ++i) {
                   char text[64] = {};
                   SendMessageA(look, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                   look_in.push_back(text);
               }
           },
           [] { choose(cmb2, 1); }, note, [] { be::key_press(VK_ESCAPE); }});
    EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
    EXPECT_EQ(folders, (std::vector<std::string>{"C:\\DATA\\SUB", "C:\\DATA", "C:\\", "C:\\", "C:\\",
                                                 "C:\\DATA\\SUB\\DEEP", "C:\\DATA"}));
    EXPECT_EQ(edits[0], "") << "a folder typed is gone from the name box";
    // The comparison below takes the first four items, so a shorter list has to stop the test
    // here.
    ASSERT_GE(look_in.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(look_in.begin(), look_in.begin() + 4),
              (std::vector<std::string>{"C:\\", "C:\\DATA", "C:\\DATA\\SUB", "C:\\DATA\\SUB\\DEEP"}))
        << "the folder's chain under its drive";
    // The first three characters of an item, such as "C:\", are the root of its drive. Items after
    // the chain are checked too.
    for (const std::string& item : look_in)
        EXPECT_EQ(GetDriveTypeA(item.substr(0, 3).c_str()) == DRIVE_NO_ROOT_DIR, false) << item << ": a mapped drive";
}

TEST_F(Dialog, NamesAreCheckedAsTheFlagsAsk) {
    // Some cases differ in one thing only. NOWHERE\X.TXT is refused with OFN_PATHMUSTEXIST and
    // accepted without it, and NEW.TXT passes because that flag asks for the path and not the
    // file. The overwrite question turns on the button answered. Two quoted names are not valid
    // unless several files are allowed.
    struct Case {
        bool save;
        DWORD flags;
        const char* typed;
        int answer; // of the box
        const char* box; // its text; nullptr: no box
        const char* chosen; // nullptr: the dialog stays open
    } cases[] = {
        {false, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, "NOPE.TXT", IDOK, "NOPE.TXT\nFile not found.\nCheck the file name and try again.", nullptr},
        {false, OFN_PATHMUSTEXIST, "NOWHERE\\X.TXT", IDOK, "NOWHERE\\X.TXT\nPath does not exist.\nCheck the path and try again.", nullptr},
        {false, OFN_PATHMUSTEXIST, "Z:\\X.TXT", IDOK, "Z:\\X.TXT\nPath does not exist.\nCheck the path and try again.", nullptr},
        {false, 0, "A|B", IDOK, "A|B\nThe file name is not valid.", nullptr},
        {false, 0, "\"A.TXT\" \"B.TXT\"", IDOK, "\"A.TXT\" \"B.TXT\"\nThe file name is not valid.", nullptr},
        {false, 0, "NOWHERE\\X.TXT", 0, nullptr, "C:\\DATA\\NOWHERE\\X.TXT"},
        {false, OFN_PATHMUSTEXIST, "NEW.TXT", 0, nullptr, "C:\\DATA\\NEW.TXT"},
        {true, OFN_OVERWRITEPROMPT, "CLIENT.TXT", IDNO, "CLIENT.TXT already exists.\nDo you want to replace it?", nullptr},
        {true, OFN_OVERWRITEPROMPT, "CLIENT.TXT", IDYES, "CLIENT.TXT already exists.\nDo you want to replace it?", "C:\\DATA\\CLIENT.TXT"},
        {true, 0, "CLIENT.TXT", 0, nullptr, "C:\\DATA\\CLIENT.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The journal is emptied for each case, as exactly one box, or none, is expected from it.
        msgbox::clear_journal();
        // Answers the message box at once with the case's button, so the box does not wait for
        // input that the steps do not give.
        msgbox::set_responder([&](const msgbox::Record&) { return c.answer; });
        Request r(kTypes, OFN_HIDEREADONLY | c.flags);
        bool stayed = false;
        // If the name is refused, the second step finds the dialog still open and closes it with
        // Escape, so the call returns FALSE. If it is accepted, stayed keeps its false.
        drive({[&] { enter(c.typed); }, [&] {
                   stayed = dialog() != 0;
                   be::key_press(VK_ESCAPE);
               }});
        BOOL chosen = c.save ? GetSaveFileNameA(&r.ofn) : GetOpenFileNameA(&r.ofn);
        if (c.box) {
            // Stops the test before the journal's first entry is read if there is none.
            ASSERT_EQ(msgbox::journal().size(), 1u);
            EXPECT_EQ(msgbox::journal()[0].text, c.box);
            EXPECT_EQ(msgbox::journal()[0].caption, "Choose");
        } else {
            EXPECT_TRUE(msgbox::journal().empty());
        }
        EXPECT_EQ(chosen != 0, c.chosen != nullptr);
        EXPECT_EQ(stayed, c.chosen == nullptr);
        if (c.chosen) {
            EXPECT_STREQ(r.file, c.chosen);
        }
    }
}

TEST_F(Dialog, TheDefaultExtensionAndWhereTheExtensionBegins) {
    // In the first three cases the extension begins at 8 for the folder, plus 6 for REPORT, plus 1
    // for the dot: 15. A last dot with nothing after it gives 0 and also keeps the default
    // extension from being added.
    struct Case {
        const char* typed;
        const char* chosen;
        WORD extension;
        bool different;
    } cases[] = {
        {"REPORT", "C:\\DATA\\REPORT.txt", 15, false},
        {"REPORT.TXT", "C:\\DATA\\REPORT.TXT", 15, false},
        {"REPORT.DOC", "C:\\DATA\\REPORT.DOC", 15, true},
        {"REPORT.", "C:\\DATA\\REPORT", 0, false}, // a name's last dot goes, as Windows paths drop it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Request r(kTypes, OFN_HIDEREADONLY);
        // Given without its dot, which the dialog adds. It is joined in the case given here, hence
        // REPORT.txt.
        r.ofn.lpstrDefExt = "txt";
        drive({[&] { enter(c.typed); }});
        ASSERT_TRUE(GetSaveFileNameA(&r.ofn));
        EXPECT_STREQ(r.file, c.chosen);
        EXPECT_EQ(r.ofn.nFileExtension, c.extension);
        // The flag is an answer of the dialog, set when the name's extension is not the default
        // one. TXT and txt count as the same.
        EXPECT_EQ((r.ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different);
    }
    // Without a default extension, no extension: the offset of the end.
    Request r(kTypes, OFN_HIDEREADONLY);
    drive({[] { enter("README"); }});
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    EXPECT_STREQ(r.file, "C:\\DATA\\README");
    // 8 for the folder and 6 for README make 14, the place of the closing NUL. A name that ends in
    // a dot gave 0 instead.
    EXPECT_EQ(r.ofn.nFileExtension, 14);
}

TEST_F(Dialog, ABufferTooSmallGivesTheSizeNeeded) {
    Request r(kTypes, OFN_HIDEREADONLY);
    // Only the size told to the dialog shrinks; the array behind it keeps its 261 bytes.
    r.ofn.nMaxFile = 10;
    drive({[] { enter("CLIENT.TXT"); }});
    EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // On this error the first two bytes of the buffer hold a number and not text. They are copied
    // out, since a char array need not be aligned for a WORD.
    WORD need = 0;
    std::memcpy(&need, r.file, 2);
    // sizeof counts the closing NUL: 8 for the folder, 10 for the name and 1 make 19.
    EXPECT_EQ(need, sizeof "C:\\DATA\\CLIENT.TXT");
    EXPECT_EQ(dialog(), 0u);
}

TEST_F(Dialog, BadRequestsFailWithTheirErrorAndShowNothing) {
    // Gives a handle that is not 0 but no longer names a window, for the "owner" case.
    HWND gone = top_window("Gone");
    DestroyWindow(gone);
    struct Case {
        const char* what;
        // Breaks one thing in a request that is otherwise good, so the error can come from that
        // alone. The hook case needs nothing but the flag, as the structure starts with no hook
        // procedure. The template cases go one stage further each time: no instance, no name, a
        // name not found, and a resource that is found but too short.
        std::function<void(OPENFILENAMEA&)> spoil;
        DWORD error;
    } cases[] = {
        {"size", [](OPENFILENAMEA& o) { o.lStructSize = 76; }, CDERR_STRUCTSIZE},
        {"no buffer", [](OPENFILENAMEA& o) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
        {"empty buffer", [](OPENFILENAMEA& o) { o.nMaxFile = 0; }, CDERR_INITIALIZATION},
        {"owner", [&](OPENFILENAMEA& o) { o.hwndOwner = gone; }, CDERR_DIALOGFAILURE},
        {"hook", [](OPENFILENAMEA& o) { o.Flags |= OFN_ENABLEHOOK; }, CDERR_NOHOOK},
        {"instance", [](OPENFILENAMEA& o) { o.Flags |= OFN_ENABLETEMPLATE | OFN_EXPLORER; o.lpTemplateName = MAKEINTRESOURCEA(101); }, CDERR_NOHINSTANCE},
        {"template name", [](OPENFILENAMEA& o) { o.Flags |= OFN_ENABLETEMPLATE | OFN_EXPLORER; o.hInstance = static_cast<HINSTANCE>(GetModuleHandleA(nullptr)); }, CDERR_NOTEMPLATE},
        {"template", [](OPENFILENAMEA& o) { o.Flags |= OFN_ENABLETEMPLATE | OFN_EXPLORER; o.hInstance = static_cast<HINSTANCE>(GetModuleHandleA(nullptr)); o.lpTemplateName = MAKEINTRESOURCEA(999); }, CDERR_FINDRESFAILURE},
        {"short template", [](OPENFILENAMEA& o) { o.Flags |= OFN_ENABLETEMPLATE | OFN_EXPLORER; o.hInstance = static_cast<HINSTANCE>(GetModuleHandleA(nullptr)); o.lpTemplateName = MAKEINTRESOURCEA(102); }, CDERR_LOADRESFAILURE},
        {"name", [](OPENFILENAMEA& o) { std::strcpy(o.lpstrFile, "A<B"); }, FNERR_INVALIDFILENAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request r(kTypes, OFN_HIDEREADONLY);
        c.spoil(r.ofn);
        bool shown = false;
        // Should a dialog open after all, the step notes it and closes it, so the test fails
        // instead of waiting.
        drive({[&] {
            shown = true;
            be::key_press(VK_ESCAPE);
        }});
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        EXPECT_FALSE(shown);
    }
    // With no structure at all there is no size to read, and the error is that of a wrong size.
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(Dialog, SeveralFilesComeAsTheFolderAndTheirNames) {
    struct Case {
        DWORD style;
        // The lengths are given because the text holds NULs, at which a plain literal would end.
        // The first answer is 7 for the folder, 10 and 9 for the names, a NUL after each of the
        // three and one more to close the list: 30. The older style parts them with spaces and has
        // one NUL at the end: 29.
        std::string answer;
    } cases[] = {
        {OFN_EXPLORER, std::string("C:\\DATA\0CLIENT.TXT\0NOTES.DOC\0\0", 30)},
        {OFN_ENABLEHOOK, std::string("C:\\DATA CLIENT.TXT NOTES.DOC\0", 29)}, // the older style
    };
    for (const Case& c : cases) {
        Request r(kTypes, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | c.style);
        // The second type, *.*, is needed for NOTES.DOC to be in the list.
        r.ofn.nFilterIndex = 2;
        // Set for both cases but called only where OFN_ENABLEHOOK asks for it. Its 0 leaves every
        // message to the dialog.
        r.ofn.lpfnHook = [](HWND, UINT, WPARAM, LPARAM) -> UINT_PTR { return 0; };
        std::string shown;
        drive({[] {
                   // Selected from the bottom up, while the names come out in the order of the
                   // list and not of the selection.
                   select(2); // after SUB, CLIENT.TXT, NOTES.DOC, README
                   select(1);
               },
               [&] {
                   shown = text_of(control(edt1));
                   be::key_press(VK_RETURN);
               }});
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(shown, "\"CLIENT.TXT\" \"NOTES.DOC\"");
        // Compares the full length, NULs included; a comparison of C strings would stop after the
        // folder.
        EXPECT_EQ(std::string(r.file, c.answer.size()), c.answer);
        // The folder's 7 characters and one separator, a NUL or a space, put the first name at 8
        // in both styles. With several names there is no single extension, so its offset is 0.
        EXPECT_EQ(r.ofn.nFileOffset, 8);
        EXPECT_EQ(r.ofn.nFileExtension, 0);
    }
    // One quoted name is one file.
    Request r(kTypes, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER);
    drive({[] { enter("\"CLIENT.TXT\""); }});
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    EXPECT_STREQ(r.file, "C:\\DATA\\CLIENT.TXT");
}

// What the hooks saw.
struct HookLog {
    std::vector<UINT> codes; // of WM_NOTIFY
    HWND init_window = 0;
    LPARAM init_data = 0;
    std::string path;
    int refuse = 0; // CDN_FILEOK answers to refuse
};
// Global because the hook is a plain function with no place for a pointer to the test's locals.
// The tests that read it reset it first.
HookLog hook_log;

// Serves both styles. With OFN_EXPLORER hwnd is a child window inside the dialog, without it the
// dialog itself; the notifications come only in the first, so GetParent below does reach the
// dialog.
UINT_PTR explorer_hook(HWND hwnd, UINT msg, WPARAM, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        hook_log.init_window = hwnd;
        hook_log.init_data = lparam;
    } else if (msg == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const OFNOTIFYA*>(lparam);
        hook_log.codes.push_back(n->hdr.code);
        if (n->hdr.code == CDN_SELCHANGE) {
            char path[261] = {};
            // The CDM_ messages are answered by the dialog and not by the hook's child, so this
            // one goes to the parent. Asking during the notification shows that the new selection
            // is already in force.
            SendMessageA(GetParent(hwnd), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
            hook_log.path = path;
        }
        // Counts down with each refusal, so with refuse at 1 the first Enter is turned away and
        // the second goes through.
        if (n->hdr.code == CDN_FILEOK && hook_log.refuse > 0) {
            --hook_log.refuse;
            // A dialog procedure's return value only says that the message was handled; the answer
            // to the sender is what it stores in DWL_MSGRESULT. Both are needed to refuse the
            // file.
            SetWindowLongA(hwnd, DWL_MSGRESULT, 1);
            return TRUE;
        }
    }
    return 0;
}

TEST_F(Dialog, AnExplorerHookHasItsOwnChildAndHearsOfTheDialog) {
    hook_log = HookLog{};
    // The log is fresh from the line above, so this has to follow it.
    hook_log.refuse = 1;
    Request r(kTypes, OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    r.ofn.hInstance = static_cast<HINSTANCE>(GetModuleHandleA(nullptr));
    r.ofn.lpTemplateName = MAKEINTRESOURCEA(101);
    r.ofn.lpfnHook = explorer_hook;
    struct Seen {
        HWND parent = 0;
        RECT child{};
        std::string spec;
        LRESULT spec_size = 0;
        bool open_after_refusal = false;
    } seen;
    // The hook has had its WM_INITDIALOG before the first step runs, so its window can be examined
    // there. The selection fills in the name that the second step reads and accepts with Enter;
    // the third step accepts it again after the refusal.
    drive({[&] {
               seen.parent = GetParent(hook_log.init_window);
               GetClientRect(hook_log.init_window, &seen.child);
               select(1); // CLIENT.TXT
           },
           [&] {
               // Room for four characters and a NUL, fewer than CLIENT.TXT needs. The size
               // answered is still that of the whole name: 10 and the NUL, 11.
               char cut[5] = {};
               seen.spec_size = SendMessageA(dialog(), CDM_GETSPEC, sizeof cut, reinterpret_cast<LPARAM>(cut));
               seen.spec = cut;
               be::key_press(VK_RETURN);
           },
           [&] {
               seen.open_after_refusal = dialog() != 0;
               be::key_press(VK_RETURN);
           }});
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    // The hook is given the caller's own structure, not a copy of it.
    EXPECT_EQ(hook_log.init_data, reinterpret_cast<LPARAM>(&r.ofn));
    EXPECT_NE(hook_log.init_window, 0u);
    EXPECT_NE(seen.parent, 0u);
    // Dialog units are quarters of the base width and eighths of the base height. With base units
    // of 6 by 13, 200 * 6 / 4 = 300 and 40 * 13 / 8 = 65.
    EXPECT_EQ(seen.child.right, 300) << "the template's 200 x 40 dialog units";
    EXPECT_EQ(seen.child.bottom, 65);
    // The order matters as well as the codes: the first folder is reported after CDN_INITDONE, and
    // CDN_FILEOK comes twice, once refused and once accepted.
    EXPECT_EQ(hook_log.codes, (std::vector<UINT>{CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_FILEOK, CDN_FILEOK}));
    EXPECT_EQ(hook_log.path, "C:\\DATA\\CLIENT.TXT");
    EXPECT_EQ(seen.spec, "CLIE") << "cut to the buffer";
    EXPECT_EQ(seen.spec_size, 11) << "the size the name needs";
    EXPECT_TRUE(seen.open_after_refusal) << "a non-zero DWL_MSGRESULT keeps the dialog";
    EXPECT_STREQ(r.file, "C:\\DATA\\CLIENT.TXT");
}

TEST_F(Dialog, WithoutTheExplorerStyleTheHookIsTheDialogsProcedure) {
    hook_log = HookLog{};
    Request r(kTypes, OFN_HIDEREADONLY | OFN_ENABLEHOOK);
    r.ofn.lpfnHook = explorer_hook;
    HWND shown = 0;
    drive({[&] {
        // The handle has to be taken while the dialog is open, to compare it afterwards with the
        // window the hook was given.
        shown = dialog();
        be::key_press(VK_ESCAPE);
    }});
    EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
    // The same window: in this style no child is made for the hook, and WM_INITDIALOG reaches it
    // with the dialog's own handle.
    EXPECT_EQ(hook_log.init_window, shown);
    EXPECT_TRUE(hook_log.codes.empty()) << "no notifications in that style";
}

TEST_F(Dialog, TheReadOnlyBoxGoesIntoTheFlags) {
    // OFN_HIDEREADONLY is left out here, or there would be no box to read. OFN_READONLY makes the
    // box start checked.
    Request r(kTypes, OFN_READONLY);
    bool checked = false;
    drive({[&] {
        checked = SendMessageA(control(chx1), BM_GETCHECK, 0, 0) == BST_CHECKED;
        // BM_SETCHECK sends the dialog no click, so the flag answered has to come from the state
        // of the box itself.
        SendMessageA(control(chx1), BM_SETCHECK, BST_UNCHECKED, 0);
        enter("CLIENT.TXT");
    }});
    ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
    EXPECT_TRUE(checked);
    // Flags is both question and answer: the bit was set going in and is cleared on return.
    EXPECT_EQ(r.ofn.Flags & OFN_READONLY, 0u);
}

} // namespace
